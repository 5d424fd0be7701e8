/*
 * End-to-end tests that start the whole application through app::startUp and drive its forms with
 * the controls helpers and QTest key input. Modal dialogs and message boxes are answered by
 * ScriptedMessages handlers, each registered before the action that opens its dialog. Every test
 * builds its own TestDatabase, resets the Forms registry, registers all forms, turns on the
 * seafarer setting, and resets the forms and the current user at its end. The first two run on
 * each backend; the third runs on SQLite with demo visits dated from today. Results are checked
 * both in the widgets and by querying the REGISTER tables directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "ClientForms.h"
#include "app/Globals.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "app/frmReportView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/start/Settings.h"
#include "platform/fields/Groups.h"
#include "platform/report/Report.h"
#include "seafarer/Globals.h"
#include "suite/CurrentUser.h"
#include "suite/Users.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_mainroad {

using namespace platform;
using platform::MsgResult;

namespace {

// The password used both to create the user and to type into the login dialog.
const QString kSecret = QStringLiteral("road-Passw0rd");
// The text and title the save steps give to script.expect for the confirmation box.
const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kTitle = QStringLiteral("Messsage");

// Types through QTest key clicks rather than setting the text, so the box's key handlers see each
// key. A control that is not a QLineEdit fails the assertion, which returns only from this helper.
void type(QWidget *window, const char *control, const QString &text)
{
    auto *box = qobject_cast<QLineEdit *>(controls::find(window, QString::fromLatin1(control)));
    ASSERT_NE(box, nullptr) << control;
    box->clear();
    QTest::keyClicks(box, text);
}

// An empty fixture whose only role is to carry the backend parameter.
class MainRoadOnEngine : public testing::TestWithParam<DbConfig::Backend> {};

}  // namespace

// The clinic's main road, as a physician's clerk walks it: log in, open the
// result-entry worklist with "SeaFarer" ticked, find the examinee by the
// beginning of the name, pick the visit, fill both pages, pick the examiner,
// answer and save the medical history, save the examination, print it; then
// the stored examination loads back.
TEST_P(MainRoadOnEngine, ResultEntryFromLoginToPrintAndLoadBack)
{
    TestDatabase t(GetParam());
    // Report pictures go to a temporary folder for this test; the folder setting is cleared again
    // at the end.
    QTemporaryDir pictures;
    report::setPictureFolder(pictures.path());
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(true);
    // Creates EMP01 with the same password passed twice.
    suite::users::createUser(t.db(), {QStringLiteral("EMP01"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}}, kSecret,
                             kSecret, QStringLiteral("VQ"));
    // The update is keyed on EmployeeID, so it must come after createUser has written the user's
    // row.
    t.db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = ? WHERE EmployeeID = ?"), {"S", "EMP01"});

    ScriptedMessages script;
    // Registered before startUp, because startUp shows the login dialog modally and this handler
    // fills it in and confirms.
    script.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
        controls::setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("EMP01"));
        controls::setText(d, QStringLiteral("txtPassword"), kSecret);
        controls::click(d, QStringLiteral("cmdOK"));
    });
    // startUp returns the main window, or null, which the assertion catches.
    app::frmOstrevanic *main = app::startUp();
    ASSERT_NE(main, nullptr);

    // "&P.E. Result Entry" opens the worklist in the seafarer road.
    main->menuItem(QStringLiteral("mnuAnnualPE"))->trigger();
    // The menu item sets the global task mode that the pages read.
    EXPECT_EQ(gTaskMode, QStringLiteral("POSTENTRY"));
    Form *worklist = Forms::instance().existing(QStringLiteral("frmSearchPost"));
    ASSERT_NE(worklist, nullptr);
    controls::setText(worklist, QStringLiteral("txtDate"), QStringLiteral("12/01/2026"));
    // Typed, then Return runs the search for names beginning with "san"; lblNumber then shows a
    // count of one.
    type(worklist, "txtPatname", QStringLiteral("san"));
    QTest::keyClick(controls::find(worklist, QStringLiteral("txtPatname")), Qt::Key_Return);
    EXPECT_EQ(controls::text(worklist, QStringLiteral("lblNumber")), QStringLiteral("1"));
    auto *grid = worklist->findChild<Grid *>(QStringLiteral("grdPatient"));
    // Row 0 is left out here; column 6 of row 1 holds the examination number.
    ASSERT_EQ(grid->textMatrix(1, 6), QStringLiteral("500003B"));
    // The signal is emitted directly, as a double click on the row would.
    emit grid->rowDoubleClicked(1);

    Form *page1 = gPhysicalExamForm();
    Form *page2 = gExamForm();
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtSname")), QStringLiteral("SANTOS"));
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtIDNum")), QStringLiteral("500003B"));
    EXPECT_TRUE(page1->isVisible());
    // The page's timer opens the result companion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page2->isVisible(); }, 10000));

    type(page1, "txtHt", QStringLiteral("160"));
    type(page1, "txtWt", QStringLiteral("55"));
    // Index 1 of the optSkin group is chosen.
    fields::selectElement(page1, QStringLiteral("optSkin"), 1);
    type(page1, "txtSkinFind", QStringLiteral("Scar on the cook's right hand"));

    // The examiner, picked from the doctors' listing.
    script.onModal(QStringLiteral("frmListingSeamens"), [](QDialog *d) {
        // Types "VILL" to narrow the listing; column 4 of the first row must then hold the
        // doctor's code D002.
        type(d, "txtSearchStr", QStringLiteral("VILL"));
        auto *list = d->findChild<Grid *>(QStringLiteral("grdList"));
        ASSERT_EQ(list->textMatrix(1, 4), QStringLiteral("D002"));
        list->setRow(1);
        controls::click(d, QStringLiteral("cmdSelect"));
    });
    // This click opens the listing, so the handler above must already be registered.
    controls::click(page2, QStringLiteral("cmdExaminer"));
    EXPECT_EQ(controls::text(page2, QStringLiteral("txtECode")), QStringLiteral("D002"));

    // The medical history answers and saves itself.
    script.onModal(QStringLiteral("frmMedicalHistory"), [&script](QDialog *d) {
        fields::selectElement(d, QStringLiteral("optTB"), 0);
        controls::setText(d, QStringLiteral("txtComments"), QStringLiteral("Treated in 2019"));
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(d, QStringLiteral("cmdSave"));
        // Cancel closes the dialog after the save, returning control to cmdView.
        controls::click(d, QStringLiteral("cmdCancel"));
    });
    controls::click(page1, QStringLiteral("cmdView"));

    // The confirmation is expected before the click that raises it.
    script.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(page1, QStringLiteral("cmdSave"));

    int viewers = 0;
    // Three handlers, one for each report viewer the print opens; viewers counts how many actually
    // appeared.
    for (int i = 0; i < 3; ++i)
        script.onModal(QStringLiteral("frmReportView"), [&viewers](QDialog *d) {
            ++viewers;
            d->close();
        });
    // Printing opens the viewer three times in a row, each closed by one handler.
    controls::click(page1, QStringLiteral("cmdPrintOnly"));
    EXPECT_EQ(viewers, 3);
    EXPECT_TRUE(script.done());

    Recordset exam = t.db().query(QStringLiteral("SELECT * FROM REGISTER.tbPhysicalExamination WHERE idnum = ?"), {"500003B"});
    ASSERT_EQ(exam.recordCount(), 1);
    // The hospital number was taken from the visit picked in the worklist, not typed.
    EXPECT_EQ(exam.text(QStringLiteral("HospNum")), QStringLiteral("100003"));
    EXPECT_EQ(exam.text(QStringLiteral("Height")), QStringLiteral("160"));
    EXPECT_EQ(exam.text(QStringLiteral("SkinFind")), QStringLiteral("Scar on the cook's right hand"));
    EXPECT_EQ(exam.text(QStringLiteral("Examiner")), QStringLiteral("D002"));
    Recordset history = t.db().query(QStringLiteral("SELECT * FROM REGISTER.tbMedicalHistory WHERE idnum = ?"), {"500003B"});
    ASSERT_EQ(history.recordCount(), 1);
    EXPECT_EQ(history.text(QStringLiteral("Comments")), QStringLiteral("Treated in 2019"));

    // Another examinee, then this one again: the stored examination comes back.
    Globals_LoadPhysicalExam(QStringLiteral("500001B"));
    // Loading another examinee clears the height box, so the value seen next comes from the stored
    // row.
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtHt")), QString());
    Globals_LoadPhysicalExam(QStringLiteral("500003B"));
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtHt")), QStringLiteral("160"));
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtSkinFind")), QStringLiteral("Scar on the cook's right hand"));
    EXPECT_EQ(controls::text(page2, QStringLiteral("txtECode")), QStringLiteral("D002"));
    // The examiner's name is looked up by the stored code D002.
    EXPECT_TRUE(controls::text(page2, QStringLiteral("txtExaminer")).contains(QStringLiteral("VILLANUEVA")));

    Forms::instance().reset();
    suite::currentUser().clear();
    report::setPictureFolder(QString());
}

// "Result" of the Selected Patient panel opens the pages for result entry
// before any menu set a task mode, so the examiner picked is written.
TEST_P(MainRoadOnEngine, ExaminerPickedOnTheResultRoadIsWritten)
{
    TestDatabase t(GetParam());
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(true);
    // gTaskMode is global; clearing it makes sure no menu left a mode set before the pages open.
    gTaskMode.clear();
    // The user is logged in directly, so startUp needs no login dialog handler.
    suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("REYES, ANA"));
    app::frmOstrevanic *main = nullptr;
    {
        // This ScriptedMessages lives only while startUp runs and is gone before the test's own
        // script is built.
        ScriptedMessages quiet;
        main = app::startUp();
    }
    ASSERT_NE(main, nullptr);
    // Typing the examination number on the main window and clicking cmdPE opens the pages without
    // any worklist.
    controls::setText(main, QStringLiteral("txtIDNum"), QStringLiteral("500003B"));
    controls::click(main, QStringLiteral("cmdPE"));
    Form *page2 = gExamForm();
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmListingSeamens"), [](QDialog *d) {
        type(d, "txtSearchStr", QStringLiteral("VILL"));
        // Row 1 is chosen without checking its code; the check on txtECode below covers it.
        d->findChild<Grid *>(QStringLiteral("grdList"))->setRow(1);
        controls::click(d, QStringLiteral("cmdSelect"));
    });
    controls::click(page2, QStringLiteral("cmdExaminer"));
    EXPECT_EQ(controls::text(page2, QStringLiteral("txtECode")), QStringLiteral("D002"));
    EXPECT_TRUE(controls::text(page2, QStringLiteral("txtExaminer")).contains(QStringLiteral("VILLANUEVA")));
    Forms::instance().reset();
    suite::currentUser().clear();
}

// Each test in the suite runs once per backend from testBackends().
INSTANTIATE_TEST_SUITE_P(Backends, MainRoadOnEngine, testing::ValuesIn(testBackends()), backendName);

// A new installation's demo visits fall on the day it is made and the days
// before, so the first worklist and the first daily reports a newcomer opens,
// on today's date, show rows.
TEST(MainRoad, ANewInstallationShowsTheDaysDemoVisits)
{
    // DemoDates::Today dates the demo visits from the day the database is made.
    TestDatabase t(DbConfig::Backend::Sqlite, TestDatabase::DemoDates::Today);
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(true);
    suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("REYES, ANA"));
    app::frmOstrevanic *main = nullptr;
    {
        ScriptedMessages quiet;
        main = app::startUp();
    }
    ASSERT_NE(main, nullptr);

    main->menuItem(QStringLiteral("mnuAnnualPE"))->trigger();
    Form *worklist = Forms::instance().existing(QStringLiteral("frmSearchPost"));
    ASSERT_NE(worklist, nullptr);
    // The worklist opens on today's date, in MM/dd/yyyy.
    EXPECT_EQ(controls::text(worklist, QStringLiteral("txtDate")), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(controls::text(worklist, QStringLiteral("lblNumber")), QStringLiteral("2"));
    auto *grid = worklist->findChild<Grid *>(QStringLiteral("grdPatient"));
    // Two visits fall today, in this order in column 6.
    EXPECT_EQ(QStringList({grid->textMatrix(1, 6), grid->textMatrix(2, 6)}), QStringList({"500031B", "500005B"}));
    // The older visits lie in the days before.
    controls::setText(worklist, QStringLiteral("txtDate"), QDate::currentDate().addDays(-9).toString(QStringLiteral("MM/dd/yyyy")));
    controls::click(worklist, QStringLiteral("cmdSearch"));
    EXPECT_EQ(controls::text(worklist, QStringLiteral("lblNumber")), QStringLiteral("6"));

    // Pairs each menu item with the date dialog it opens and a text the shown report must contain.
    struct DailyReport { const char *menuItem; const char *dialog; const char *row; };
    const DailyReport reports[] = {
        {"mnuDailyCensus", "frmReportDate", "500005B"},
        {"mnuDaily", "frmReportDateRange", "105"},
    };
    for (const DailyReport &r : reports) {
        QString text;
        // A fresh script per report, so no handler carries over from one report to the next.
        ScriptedMessages script;
        // onModal returns the script, so the viewer's handler is chained on; cmdOptions(0)
        // confirms the date dialog.
        script.onModal(QString::fromLatin1(r.dialog), [](QDialog *d) { controls::click(d, QStringLiteral("cmdOptions(0)")); })
            .onModal(QStringLiteral("frmReportView"), [&text](QDialog *d) {
                // A viewer without a report leaves text empty, which makes the contains check
                // fail.
                if (report::Report *shown = qobject_cast<frmReportView *>(d)->report())
                    text = shown->document().toText();
                d->close();
            });
        main->menuItem(QString::fromLatin1(r.menuItem))->trigger();
        EXPECT_TRUE(script.done()) << r.menuItem;
        EXPECT_TRUE(text.contains(QLatin1String(r.row))) << r.menuItem << ": " << text.toStdString();
    }
    Forms::instance().reset();
    suite::currentUser().clear();
}

}  // namespace tst_mainroad
