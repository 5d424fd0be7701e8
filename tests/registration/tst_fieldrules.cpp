/*
 * Exercises frmRegistration's per-field checks on a new-patient window. Each check runs when the
 * focus leaves a field, and leave() triggers it with a click into the middle-name box. A test
 * tells success by whether the focus arrived there. Most tests walk a table of cases under
 * SCOPED_TRACE, with a fresh ScriptedMessages per case that expects the refusal text, and can also
 * answer any list dialog that opens. Cases share one window and run in order, so each starts from
 * what the previous case left.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "registration/RegistrationFixture.h"

namespace tst_fieldrules {

using namespace platform;
using registration::frmRegistration;

namespace {

// Leaves `field` by a click into the middle-name box (which has no check of
// its own); true when the focus moved there.
bool leave(frmRegistration *r, QWidget *field)
{
    // The field needs the focus first so that the click counts as leaving it.
    field->setFocus();
    QTest::mouseClick(r->txtMiddleName, Qt::LeftButton);
    // A refusing check keeps the focus in the field, which makes this false.
    return r->focusWidget() == r->txtMiddleName;
}

}  // namespace

using FieldRuleTest = VisitTest;

TEST_F(FieldRuleTest, BirthDates)
{
    frmRegistration *r = openNewPatient();
    const QDate today = QDate::currentDate();
    // Pins the server date to today, which is what the "after the server's date" case is compared
    // with.
    gServerDate = QDateTime(today, QTime(9, 0));
    struct Case {
        const char *name;
        QString birth;
        QDate admitted;
        QString refusal;  // empty: accepted
        QString age;
    };
    const auto mdy = [](const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    // Example: "twenty years ago" is a birth date 20 years and 10 days before an admission today,
    // so the age box shows 20. "today" gives 0.
    const QList<Case> cases = {
        {"empty", MaskedDateEdit::emptyText(), today, QStringLiteral("Please enter the patient's Birthdate"), {}},
        {"after the admission", mdy(today.addDays(-1)), today.addDays(-2), QStringLiteral("Invalid date..."), {}},
        {"after the server's date", mdy(today.addDays(1)), today.addDays(2),
         QStringLiteral("Birthdate must not be greater than the date today!"), {}},
        {"today", mdy(today), today, {}, QStringLiteral("0")},
        {"twenty years ago", mdy(today.addYears(-20).addDays(-10)), today, {}, QStringLiteral("20")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The admission date is set first because the birth-date check compares against it.
        r->dtpAdmDate->setDate(c.admitted);
        r->txtBirthDate->setMaskedText(c.birth);
        ScriptedMessages script;
        if (!c.refusal.isEmpty())
            script.expect(c.refusal);
        // Accepted exactly when no refusal is expected. An accepted date also fills the age.
        EXPECT_EQ(leave(r, r->txtBirthDate), c.refusal.isEmpty());
        if (c.refusal.isEmpty())
            EXPECT_EQ(r->txtAge->text(), c.age);
    }
}

TEST_F(FieldRuleTest, ChildOnlyUpToFourteen)
{
    frmRegistration *r = openNewPatient();
    // Child is allowed up to age 14. At 15, leaving the civil status is refused.
    r->cboCivilStatus->setCurrentText(QStringLiteral("Child"));
    r->txtAge->setText(QStringLiteral("14"));
    EXPECT_TRUE(leave(r, r->cboCivilStatus));
    r->txtAge->setText(QStringLiteral("15"));
    ScriptedMessages script;
    script.expect(QStringLiteral("Child is not allowed for patient's above pediatric age..."));
    EXPECT_FALSE(leave(r, r->cboCivilStatus));
}

TEST_F(FieldRuleTest, AdmissionDates)
{
    frmRegistration *r = openNewPatient();
    gServerDate = QDateTime(QDate::currentDate(), QTime(9, 0));
    struct Case {
        QDate admitted;
        QString birth;
        QString refusal;
    };
    // 1980-01-01 is the earliest admission accepted and the day before is refused. An empty birth
    // date skips the birth comparison, and a birth after the admission or an admission tomorrow is
    // refused.
    const QList<Case> cases = {
        {QDate(1979, 12, 31), QStringLiteral("01/01/1950"), QStringLiteral("Invalid admission date...")},
        {QDate(1980, 1, 1), QStringLiteral("01/01/1950"), {}},
        {QDate(1980, 1, 1), MaskedDateEdit::emptyText(), {}},
        {QDate(1990, 1, 1), QStringLiteral("01/01/1995"),
         QStringLiteral("Admission date must not be earlier than the patient's birthdate...")},
        {QDate::currentDate().addDays(1), QStringLiteral("01/01/1950"),
         QStringLiteral("Admission must not be later than the current date...")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.admitted.toString().toStdString());
        // Here the birth date is set first, because leaving the admission date is what gets
        // checked.
        r->txtBirthDate->setMaskedText(c.birth);
        r->dtpAdmDate->setDate(c.admitted);
        ScriptedMessages script;
        if (!c.refusal.isEmpty())
            script.expect(c.refusal);
        EXPECT_EQ(leave(r, r->dtpAdmDate), c.refusal.isEmpty());
    }
}

TEST_F(FieldRuleTest, CodeBoxesFillTheirNamesOrKeepTheFocus)
{
    // A company of class "S" that can still be picked.
    db().exec(QStringLiteral("UPDATE BUILD_FILE.tbCoCompany SET Status = 'A' WHERE CompanyID = 'OLD'"));
    frmRegistration *r = openNewPatient();
    r->txtAge->setText(QStringLiteral("30"));
    struct Case {
        const char *name;
        QLineEdit *code;
        QString typed;
        bool moves;
        QString codeAfter, nameAfter;
        QStringList messages;
    };
    // Index 2 is the service code box. Its name box is found two steps further on in the focus
    // chain.
    QLineEdit *service = r->txtService[2];
    const QList<Case> cases = {
        {"service chosen", service, "med", true, "MED", "INTERNAL MEDICINE", {}},
        {"a service refused for a male keeps the row", service, "9", false, "9", "INTERNAL MEDICINE",
         {"Cannot use this service for male patient..."}},
        {"service emptied", service, "", true, "", "", {}},
        {"doctor", r->txtDoctor[2], "D003", true, "D003", "HALVORSEN, ERIK", {}},
        {"zip code", r->txtZipcode, "4101", true, "4101", "SAN ROQUE, VELMAR", {}},
        {"account", r->txtAccount[0], "NSM", true, "AR-1002", "NORTHSTAR MARINE", {}},
        {"account number, as the box keeps it", r->txtAccount[0], "ar-1003", true, "AR-1003", "HARBOUR FOODS INC.", {}},
        {"account of class S", r->txtAccount[0], "OLD", false, "AR-0900", "OLDPORT TRADING (CLOSED)",
         {"Invalid Account Code..."}},
    };
    // The second hospital plan enables the account lookup, which the account cases need.
    r->optHospPlan[1]->setChecked(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.code->setFocus();
        // setText leaves the name from the preceding "med" row in place, so a refused code keeps
        // the old name, as codeAfter and nameAfter expect.
        if (c.typed == QLatin1String("9"))
            c.code->setText(c.typed);  // over the row chosen before
        else {
            c.code->clear();
            QTest::keyClicks(c.code, c.typed);
        }
        ScriptedMessages script;
        for (const QString &m : c.messages)
            script.expect(m);
        EXPECT_EQ(leave(r, c.code), c.moves);
        // done() confirms that every expected message was actually shown.
        EXPECT_TRUE(script.done());
        EXPECT_EQ(c.code->text(), c.codeAfter);
        // The zip code and the account have their own name boxes. Every other code box's name
        // comes two steps on in the focus chain.
        QLineEdit *name = c.code == r->txtZipcode ? r->txtZipCodeName
                          : c.code == r->txtAccount[0] ? r->txtAccount[1]
                                                       : qobject_cast<QLineEdit *>(c.code->nextInFocusChain()->nextInFocusChain());
        EXPECT_EQ(name->text(), c.nameAfter);
    }
    // With "Personal" the account is not looked up, and an emptied one keeps the name.
    r->optHospPlan[0]->setChecked(true);
    // Switching to the first plan disables the account box.
    EXPECT_FALSE(r->txtAccount[0]->isEnabled());
}

TEST_F(FieldRuleTest, ThePackageCodeIsLookedUpOnLeavingItsBox)
{
    frmRegistration *r = openNewPatient();
    struct Case {
        const char *name;
        QString typed;
        bool listShown, moves;
        QString codeAfter, nameAfter;
        QString refusal;  // said instead of a list that would list nothing
    };
    // An exact code in lower case is upper-cased and named. A prefix opens the list, and
    // cancelling that list keeps the focus. An unknown code is refused, and an empty box passes.
    const QList<Case> cases = {
        {"a package's code, as Enter takes it", "pkg-basic", false, true, "PKG-BASIC", "BASIC PRE-EMPLOYMENT PACKAGE", {}},
        {"a code's beginning: its list, cancelled", "PKG-B", true, false, "PKG-B", "", {}},
        {"no package", "ZZZ", false, false, "ZZZ", "",
         "There is no package ZZZ. Choose the package from its list (Enter or \"...\")."},
        {"emptied", "", false, true, "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        r->txtPackageCode->setFocus();
        r->txtPackageCode->clear();
        QTest::keyClicks(r->txtPackageCode, c.typed);
        ScriptedMessages script;
        // onModal answers the frmHelpSearch dialog when it opens by clicking its Cancel.
        if (c.listShown)
            script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdCancel")); });
        if (!c.refusal.isEmpty())
            script.expect(c.refusal);
        EXPECT_EQ(leave(r, r->txtPackageCode), c.moves);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r->txtPackageCode->text(), c.codeAfter);
        EXPECT_EQ(r->txtPackageName->text(), c.nameAfter);
    }
}

TEST_F(FieldRuleTest, TheDotsButtonOpensTheWholeListAndCancelKeepsTheFocus)
{
    frmRegistration *r = openNewPatient();
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdCancel")); });
    // cmdSearch[2] is the dots button for the service whose code box is txtService[4]. Cancelling
    // its list leaves the focus there and leaves LookupAll cleared.
    r->cmdSearch[2]->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r->focusWidget(), r->txtService[4]);
    EXPECT_FALSE(registration::registrationState().LookupAll);

    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
        auto *grid = d->findChild<Grid *>();
        ASSERT_NE(grid, nullptr);
        int row = 1;
        // Starts below row 0 and stops at the first row with "SUR" in column 0 or 1.
        while (row < grid->rows() && grid->textMatrix(row, 1) != QLatin1String("SUR") && grid->textMatrix(row, 0) != QLatin1String("SUR"))
            ++row;
        grid->setRow(row);
        controls::click(d, QStringLiteral("cmdOK"));
    });
    // Confirming a row fills the code and its name and moves the focus on from the code box.
    r->cmdSearch[2]->click();
    EXPECT_EQ(r->txtService[4]->text(), QStringLiteral("SUR"));
    EXPECT_EQ(r->txtService[5]->text(), QStringLiteral("SURGERY"));
    EXPECT_NE(r->focusWidget(), r->txtService[4]);
}

TEST_F(FieldRuleTest, KeyPreviewCapitalisesUntilTheRemarks)
{
    frmRegistration *r = openNewPatient();
    r->txtHousestreet->setFocus();
    // Typing is upper-cased in ordinary boxes but left as typed in the remarks.
    QTest::keyClicks(r->txtHousestreet, QStringLiteral("o'neil st."));
    EXPECT_EQ(r->txtHousestreet->text(), QStringLiteral("O'NEIL ST."));
    r->txtRemarks->setFocus();
    QTest::keyClicks(r->txtRemarks, QStringLiteral("Pt's note"));
    EXPECT_EQ(r->txtRemarks->text(), QStringLiteral("Pt's note"));
    // Enter in the remarks turns to the second tab, the focus on the responsible person.
    QTest::keyClick(r->txtRemarks, Qt::Key_Return);
    EXPECT_EQ(r->tabOPD->currentIndex(), 1);
    EXPECT_EQ(r->focusWidget(), r->txtGuarantor[0]);
    EXPECT_TRUE(registration::registrationState().FocusOnTab);
    QTest::keyClicks(r->txtGuarantor[0], QStringLiteral("ana"));
    EXPECT_EQ(r->txtGuarantor[0]->text(), QStringLiteral("ANA"));
}

}  // namespace tst_fieldrules
