/*
 * Runs one clerk end to end through the real main window rather than through the package fixture.
 * It opens a test database, resets and re-registers the forms, starts the application as a user,
 * and drives the menu, the searcher grid and two modal windows with ScriptedMessages. The first
 * double-click on the new visit's row registers the package and prints the slip. The second
 * double-click on that row, now charged, goes through two prompts into the editing window. The
 * test changes process-wide state (form registry, seafarer setting, company name, current user),
 * so it resets the registry and clears the user at the end.
 */
#include <QAction>
#include <QLabel>

#include "app/frmOstrevanic.h"
#include "packages/PackageFixture.h"
#include "platform/start/Settings.h"
#include "support/ClientStart.h"

namespace tst_mainroad {

using namespace platform;

namespace {

int rowWith(Grid *g, int column, const QString &value)
{
    // The scan starts at row 1 to skip the header row. It returns the first row whose cell in the
    // given column equals the value, or -1 when none does, which ASSERT_GT(visit, 0) rejects.
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, column) == value)
            return r;
    return -1;
}

}  // namespace

// A clerk new to the department: logs in, "&Post Package", finds the
// examinee, registers the package with its examiner, prints the slip, and
// then corrects the registration from the same search.
TEST(PackageRoad, PostPackageRegistersPrintsAndEditsTheExaminee)
{
    TestDatabase t;
    Forms::instance().reset();
    registerAllForms();
    // The seafarer setting and the cleared company name are set before the main window starts;
    // both persist beyond this test.
    Settings::setSeafarer(true);
    gCompanyName.clear();
    // Adds a fresh visit 500050B for hospital number 100004, dated now with an empty OPD status,
    // so the search lists it in a row of its own.
    t.db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, OPDStatus) VALUES (?, ?, ?, '')"),
                {QStringLiteral("500050B"), QStringLiteral("100004"), QDateTime::currentDateTime()});
    ScriptedMessages script;
    app::frmOstrevanic *main = startAsUser(t.db(), script, {QStringLiteral("NEW"), QStringLiteral("Lim"), QStringLiteral("Tess"), {}},
                                           QStringLiteral("clerk-Passw0rd"));
    ASSERT_NE(main, nullptr);

    // The menu action is triggered by its object name. The searcher it opens is then fetched from
    // the form registry.
    main->menuItem(QStringLiteral("mnuPERegister"))->trigger();
    Form *searcher = Forms::instance().existing(QStringLiteral("frmSearcher"));
    ASSERT_TRUE(searcher && searcher->isVisible());
    auto *name = qobject_cast<QLineEdit *>(controls::find(searcher, QStringLiteral("txtLastname")));
    name->setFocus();
    // The name is typed in lower case, and Return runs the search.
    QTest::keyClicks(name, QStringLiteral("dela rosa"));
    QTest::keyClick(name, Qt::Key_Return);
    auto *patients = searcher->findChild<Grid *>(QStringLiteral("grdPatient"));
    // Column 13 holds the admission number, so this finds the new visit's row rather than another
    // visit of the same patient.
    const int visit = rowWith(patients, 13, QStringLiteral("500050B"));
    ASSERT_GT(visit, 0);

    PackageTest::Shown slip;
    // This handler must be installed before the double-click below, which opens the registration
    // window modally.
    script.onModal(QStringLiteral("frmPERegister"), [&](QDialog *d) {
        auto *w = qobject_cast<packages::frmPERegister *>(d);
        EXPECT_EQ(w->txtSname->text(), QStringLiteral("DELA ROSA"));
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26009"));
        // Save is disabled on opening. It is enabled once examiner, package and case have been
        // set.
        EXPECT_FALSE(w->cmdSave->isEnabled());
        script.onModal(QStringLiteral("frmCodeSearch"), PackageTest::choose(QStringLiteral("D002")));
        w->cmdExaminer->click();
        PackageTest::typeInto(w->txtPackageCode, QStringLiteral("pkg-basic"));
        PackageTest::enter(w->txtPackageCode);
        EXPECT_EQ(PackageTest::lines(w->grdDetails),
                  (QStringList{"MD|MD01|PHYSICAL EXAMINATION|500.00", "LB|LB01|COMPLETE BLOOD COUNT|180.00"}));
        // The total label carries a leading blank.
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 680.00"));
        // Option 1 is stored as the letter A, which the query below reads back.
        w->optCase[1]->setChecked(true);
        script.expect(QStringLiteral("Data successfully saved. Do you want to print chargeslips?"), MsgResult::Yes)
            .onModal(QStringLiteral("frmReportView"), PackageTest::capture(slip));
        ASSERT_TRUE(w->cmdSave->isEnabled());
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    // setRow followed by emitting rowDoubleClicked stands in for a double-click on that row.
    patients->setRow(visit);
    emit patients->rowDoubleClicked(visit);
    EXPECT_TRUE(script.done());
    for (const char *expected : {"Examinee: DELA ROSA, PEDRO GARCIA", "Adm. No. 500050B", "Package: PKG-BASIC",
                                 "Control No. C-26009", "Examiner: D002  VILLANUEVA, CARMEN ORTIZ", "Prepared by: NEW",
                                 "TOTAL: 2 item(s)\t680.00"})
        EXPECT_TRUE(slip.text.contains(QString::fromUtf8(expected))) << expected << "\n" << slip.text.toStdString();
    const Recordset request = t.db().query(
        QStringLiteral("SELECT ControlNum, CaseType, DoctorID, Category, UserID FROM Vestrel.tbVestrelRequest WHERE IDNum = '500050B'"));
    ASSERT_EQ(request.recordCount(), 1);
    EXPECT_EQ(request.row(0), (QVector<QVariant>{"C-26009", "A", "D002", "PKG-BASIC", "NEW"}));

    // The same examinee again: charged, so the registration is edited instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The package is now charged, so the second double-click shows an information message and then
    // a Yes/No prompt. Yes leads to the editing window.
    script.expect(QStringLiteral("Package BASIC PRE-EMPLOYMENT PACKAGE was already charged to this patient."))
        .expect(QStringLiteral("Do you want to edit information?"), QStringLiteral("Message"), MsgResult::Yes)
        .onModal(QStringLiteral("frmPERegisterEditing"), [&](QDialog *d) {
            auto *w = qobject_cast<packages::frmPERegisterEditing *>(d);
            EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26009"));
            EXPECT_TRUE(w->optCase[1]->isChecked());
            // Option 3 is stored as the letter C, which is checked after the save.
            w->optCase[3]->setChecked(true);
            // No to the print prompt, so no viewer handler is needed.
            script.expect(QStringLiteral("Data successfully saved. Do you want to print chargeslips?"), MsgResult::No);
            w->cmdSave->click();
        });
    emit patients->rowDoubleClicked(visit);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT CaseType FROM Vestrel.tbVestrelRequest WHERE IDNum = '500050B'")).toString(),
              QStringLiteral("C"));
    Forms::instance().reset();
    suite::currentUser().clear();
}

}  // namespace tst_mainroad
