#include "packages/PackageFixture.h"
#include "support/ProcedureSpy.h"

using namespace platform;
using packages::frmPERegisterEditing;

namespace {

const QString kEdit = QStringLiteral("Vestrel..spVes_SaveEditedRegistration");
const QString kSaved = QStringLiteral("Data successfully saved. Do you want to print chargeslips?");

// DELA ROSA's admission, registered as "OCW" under C-26004 on slip 104.
QStringList delaRosa(const QString &idNum = QStringLiteral("500004B"))
{
    return {QString(), QStringLiteral("DELA ROSA"), QStringLiteral("PEDRO"), QStringLiteral("GARCIA"), QStringLiteral("X-1"),
            QStringLiteral("100004"), QStringLiteral("2"), QStringLiteral("M"), QStringLiteral("1980-02-29"),
            QStringLiteral("ENGINEER"), QString(), QStringLiteral("AR-1002"), QStringLiteral("NORTHSTAR MARINE"), idNum};
}

}  // namespace

using EditingTest = PackageTest;

TEST_F(EditingTest, OpensWithTheStoredCaseTypeControlNumberAndExaminer)
{
    openEditing(delaRosa(), [](frmPERegisterEditing *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Registration Entry Editing"));
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26004"));
        EXPECT_TRUE(w->optCase[4]->isChecked()) << "OCW";
        EXPECT_EQ(w->txtDoctorID->text(), QStringLiteral("D003"));
        EXPECT_EQ(w->txtExaminer->text(), QStringLiteral("HALVORSEN, ERIK"));
        EXPECT_EQ(w->RefNum, QStringLiteral("104"));
        // Escape closes it, as Cancel does.
        QTest::keyClick(w->txtControlNo, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    });
}

TEST_F(EditingTest, AnUnknownLetterOrNoRegistrationKeepsPreEmployment)
{
    db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET CaseType = 'Z' WHERE IDNum = '500004B'"));
    openEditing(delaRosa(), [](frmPERegisterEditing *w) {
        EXPECT_TRUE(w->optCase[0]->isChecked());
        EXPECT_EQ(w->caseTypeLetter(), QStringLiteral("P"));
    });
    addVisit(QStringLiteral("500043B"), QStringLiteral("100004"), QString(), QString());
    openEditing(delaRosa(QStringLiteral("500043B")), [](frmPERegisterEditing *w) {
        EXPECT_EQ(w->txtControlNo->text(), QString());
        EXPECT_TRUE(w->optCase[0]->isChecked());
        EXPECT_EQ(w->txtExaminer->text(), QString());
        EXPECT_TRUE(w->cmdSave->isEnabled()) << "enabled at opening, whatever the examiner";
    });
}

TEST_F(EditingTest, SaveSendsTheSixValuesAndReprintsTheRegistrationsSlip)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    suite::currentUser().setLoggedIn(QStringLiteral("CLK "), QStringLiteral("TEST"));
    Shown slip;
    openEditing(delaRosa(), [&](frmPERegisterEditing *w) {
        w->optCase[1]->setChecked(true);
        typeInto(w->txtControlNo, QStringLiteral("c-26100 "));
        w->txtDoctorID->setText(QStringLiteral("D001 "));
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    ASSERT_EQ(spy.calls().size(), 1);
    // The last three: the control number, case type and examiner as loaded.
    EXPECT_EQ(spy.calls().first().args,
              (QStringList{"500004B", "100004", "C-26100", "A", "D001", "CLK", "C-26004", "O", "D003"}));
    const Recordset stored =
        db().query(QStringLiteral("SELECT ControlNum, CaseType, DoctorID FROM Vestrel.tbVestrelRequest WHERE IDNum = '500004B'"));
    EXPECT_EQ(stored.row(0), (QVector<QVariant>{"C-26100", "A", "D001"}));
    EXPECT_EQ(slip.parameters, (QStringList{gCompanyName, gCompanyAddress, "104", "500004B", "0"}));
    EXPECT_TRUE(slip.text.contains(QStringLiteral("Charge Slip No. 104"))) << slip.text.toStdString();
    EXPECT_TRUE(slip.text.contains(QStringLiteral("Control No. C-26100"))) << slip.text.toStdString();
}

TEST_F(EditingTest, ABlankOrTakenControlNumberOrABlankExaminerIsRefused)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    const struct {
        const char *name;
        std::function<void(frmPERegisterEditing *)> change;
        const char *message;
    } cases[] = {
        {"control number", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral(" ")); },
         "Cannot proceed if CONTROL No. is blank"},
        {"examiner", [](frmPERegisterEditing *w) { w->txtExaminer->clear(); w->cmdSave->setEnabled(true); },
         "Cannot proceed if MEDICAL EXAMINER is blank"},
        {"taken", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral("C-26003")); },
         "You have entered a duplicate Control No.\n(SANTOS, MARIA)"},
    };
    // After the refusal the clerk leaves by each way in turn: Cancel, Escape, the close box.
    const std::function<void(frmPERegisterEditing *)> leave[] = {
        [](frmPERegisterEditing *w) { w->cmdCancel->click(); },
        [](frmPERegisterEditing *w) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
        },
        [](frmPERegisterEditing *w) { w->close(); },
    };
    int way = 0;
    for (const auto &c : cases) {
        openEditing(delaRosa(), [&](frmPERegisterEditing *w) {
            c.change(w);
            script.expect(QString::fromUtf8(c.message), QStringLiteral("Message"), MsgResult::OK);
            w->cmdSave->click();
            EXPECT_TRUE(script.done()) << c.name;
            EXPECT_TRUE(w->isVisible()) << c.name;
            leave[way % 3](w);
            EXPECT_FALSE(w->isVisible()) << c.name << ": the window stays open after the refusal";
        });
        ++way;
    }
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE IDNum = '500004B'")).toString(),
              QStringLiteral("C-26004"));
}
