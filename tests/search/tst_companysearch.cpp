#include <gtest/gtest.h>

#include "app/Dispatch.h"
#include "search/SearchWindows.h"
#include "search/frmSearchCompany.h"
#include "search/frmSearchCompanyResult.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_companysearch {

using namespace searchtest;
using platform::controls::text;

namespace {

// At load the first argument sent here is "3", and for a search by name it is "4"; the company
// code comes last, and the typed last name second.
const QString kRequests = QStringLiteral("VESTREL..spVes_SearchRequest");
// A first argument of "0" lists patients by last name, and "1" lists one patient's results by the
// hospital number in the fourth place; the company code is always second.
const QString kResults = QStringLiteral("VESTREL..spVes_SearchCompanyResult");
// The ISO text of the day the tests run, as the client forms log their examination date.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// The re-opening the client-company subsystem hooks in: what it was given,
// in the task mode of that moment.
QStringList reopened;
// row.value(1) is the text the results grid shows in column 1, so reopening "R-H0009" under mode M
// logs "M:R-H0009".
void recordReopening(const QStringList &row)
{
    reopened << gTaskMode + QLatin1Char(':') + row.value(1);
}

// Two patients share the last name REYES, so a search for "REY" lists both and lblNumber shows 2;
// their hospital numbers, H0002 and H0009, then pick their results.
platform::Recordset patientsWithResults()
{
    return rowsOf({"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum"},
                  {{"REYES", "ANA", "CRUZ", "C-0002", "H0002"}, {"REYES", "BEN", "", "C-0009", "H0009"}});
}

// The result's ID number carries the hospital number, so the results grid shows which patient's
// list was fetched last.
platform::Recordset resultsOf(const QString &hospNum)
{
    return rowsOf({"IDNum", "TransDate", "Remarks", "Examiner", "ExaminerCode", "DeptHead", "DeptHeadCode"},
                  {{"R-" + hospNum, "2026-11-02", "FIT", "VILLA, ROSA", "D001", "CRUZ, JO", "D009"}});
}

class CompanySearchTest : public testing::Test {
protected:
    void TearDown() override
    {
        platform::Forms::instance().unloadAll();
        // The result test points the hook at recordReopening; without this, a later test would
        // still call into this file's log.
        gReopenClientResultHook = nullptr;
    }

    // The hidden menu item of the mode, as the main menu runs it.
    platform::Form *open(const char *menuItem)
    {
        const app::dispatch::TaskItem *item = app::dispatch::taskItem(QString::fromLatin1(menuItem));
        EXPECT_NE(item, nullptr) << menuItem;
        // Runs the item as the main menu would and hands back the window it opened, which the
        // tests then drive.
        return app::dispatch::runTaskItem(*item);
    }

    // Each test gets its own database, message script and procedure spy, and gives the spy its
    // answers before the step that starts each search.
    TestDatabase t;
    ScriptedMessages script;
    ProcedureSpy spy;
};

}  // namespace

TEST_F(CompanySearchTest, ListsTheCompanysRequestsUnderTheModeAndNarrowsByLastName)
{
    freshClient(QString());
    // Two copies of one request, so lblNumber reads 2 after the load.
    spy.answer(kRequests, requestRows({reyes(), reyes()}));
    platform::Form *w = open("mnuDunmor");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Search Company ( Dunmor )"));
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"3", "", "", "", "", "D2"}));
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));

    // The search sends the trimmed capitals; finding nobody empties the list.
    spy.answer(kRequests, requestRows({}));
    spy.clear();
    // The blanks around " rey " are trimmed and the text is put in capitals before it is sent:
    // "REY".
    typeInto(w, "txtLastname", " rey ");
    pressEnter(w, "txtLastname");
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"4", "REY", "", "", "", "D2"}));
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("0"));
    // An empty cell in the first data row shows the old rows were cleared, not left in place.
    EXPECT_TRUE(grid(w, "grdPatient")->textMatrix(1, 1).isEmpty());

    // Nothing at load: the design heading stays, with the hospital number.
    platform::Forms::instance().unloadAll();
    // The client is rebuilt, so the Selbrook item opens a new window instead of reusing the Dunmor
    // one.
    freshClient(QString());
    platform::Form *empty = open("mnuSBH");
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("Search Company ( SBH )"));
    // The Selbrook menu sets no company: the family's own code lists its requests.
    EXPECT_EQ(spy.calls().last().args, (QStringList{"3", "", "", "", "", "S9"}));
    EXPECT_EQ(grid(empty, "grdPatient")->textMatrix(0, 5).trimmed(), QStringLiteral("Hosp. No."));
    EXPECT_EQ(text(empty, "lblNumber"), QStringLiteral("0"));
}

TEST_F(CompanySearchTest, TheChosenRequestFillsTheClientFormOfTheModeAndItsExaminer)
{
    const QStringList identity = {"load", "txtSname=REYES", "txtFname=ANA", "txtMname=CRUZ", "txtContNo=C-0002",
                                  "txtHospNo=H0002", "txtTransNo=T-9", "txtIDNum=ADM-2"};
    // The examination window opened beside the client form, which gets the examiner's code and
    // name from the row's last two columns.
    auto companion = [](const char *window) {
        const QString w = QString::fromLatin1(window);
        return QStringList{w + " load", w + " txtECode=D001", w + " txtExaminer=VILLA, ROSA M"};
    };
    auto on = [](const char *window, const QStringList &entries) {
        QStringList out;
        for (const QString &e : entries)
            out << QString::fromLatin1(window) + QLatin1Char(' ') + e;
        return out;
    };
    struct Case {
        const char *menuItem;
        QString form;  // empty: nothing opens
        QStringList log;
    };
    // Only the Dunmor, Selbrook and Brask forms get today's examination date.
    const QString date = "dtExamDate=" + kToday;
    const QList<Case> cases = {
        {"mnuDunmor", "frmPEDunmor", on("frmPEDunmor", identity + QStringList{date}) + companion("frmExamDunmor")},
        {"mnuQuaylo", "frmPEQuaylo", on("frmPEQuaylo", identity) + companion("frmExamQuaylo")},
        {"mnuSBH", "frmPESelbrook",
         on("frmPESelbrook", identity + QStringList{"txtECode=D001", "txtExaminer=VILLA, ROSA M", date})},
        {"mnuBrask", "frmPEBrask", on("frmPEBrask", identity + QStringList{date}) + companion("frmExamBrask")},
        {"mnuOtherCountry", "frmPEOtherCountry", on("frmPEOtherCountry", identity) + companion("frmExamOtherCountry")},
        {"mnuTaiwan", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuItem);
        freshClient(QString());
        spy.answer(kRequests, requestRows({reyes(), reyes()}));
        // Every case loads under the Dunmor item; only the mode changes before the row is chosen.
        platform::Form *w = open("mnuDunmor");
        // A later menu choice decides which form the open window fills.
        const app::dispatch::TaskItem *item = app::dispatch::taskItem(QString::fromLatin1(c.menuItem));
        // The mode read when the row is chosen picks the form; the caption keeps the mode the
        // window was loaded under.
        gTaskMode = item->mode;
        // This drops the entries written during the load, so the log holds only what the chosen
        // row fills.
        standins::clearLog();
        QStringList atShow;
        if (!c.form.isEmpty())
            script.onModal(c.form, [&atShow](QDialog *d) {
                atShow = standins::log();
                d->reject();
            });
        platform::Grid *patients = grid(w, "grdPatient");
        // Row 0 is the heading, so row 1 is the first request.
        patients->setRow(1);
        QTest::keyClick(patients, Qt::Key_Return);
        EXPECT_TRUE(script.done());
        if (!c.form.isEmpty())
            EXPECT_EQ(atShow, c.log + QStringList{c.form + " activate"});
        else
            EXPECT_TRUE(standins::log().isEmpty());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Search Company ( Dunmor )")) << "the caption keeps the mode of the load";
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(CompanySearchTest, AnEmptyListOpensNothingAndClosingEmptiesTheCompanyCode)
{
    freshClient(QString());
    spy.answer(kRequests, requestRows({}));
    platform::Form *w = open("mnuBrask");
    // The Brask item sets its own company code, B19.
    EXPECT_EQ(gCompanyCode, QStringLiteral("B19"));
    platform::Grid *patients = grid(w, "grdPatient");
    // With no rows listed, a double-click on row 1 fills no form.
    emit patients->rowDoubleClicked(1);
    EXPECT_TRUE(standins::log().isEmpty());

    // Escape closes the window, and closing empties the company code.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(platform::Forms::instance().existing("frmSearchCompany"), nullptr);
    EXPECT_EQ(gCompanyCode, QString());
}

TEST_F(CompanySearchTest, ResultSearchListsPreviousResultsAgainAfterEachReopening)
{
    for (const char *menuItem : {"mnuDunmorResult", "mnuSBHResult", "mnuQuayloResult", "mnuBraskResult", "mnuOtherResult"}) {
        SCOPED_TRACE(menuItem);
        freshClient(QString());
        gReopenClientResultHook = &recordReopening;  // in place of the client families' own
        reopened.clear();
        // The first argument picks the answer: "0" gives the two patients, and anything else gives
        // the results of the hospital number in the fourth argument.
        spy.answer(kResults, [](const QStringList &args) {
            return args.value(0) == QLatin1String("0") ? patientsWithResults() : resultsOf(args.value(3));
        });
        spy.clear();
        platform::Form *w = open(menuItem);
        // This is read after the open because each result item sets its own code.
        const QString code = gCompanyCode;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Search Patients"));
        EXPECT_TRUE(spy.calls().isEmpty()) << "nothing is listed before the first search";
        EXPECT_EQ(grid(w, "grdResults")->textMatrix(0, 3).trimmed(), QStringLiteral("Status"));

        typeInto(w, "txtLastname", "rey");
        pressEnter(w, "txtLastname");
        EXPECT_EQ(spy.calls().last().args, (QStringList{"0", code, "REY", ""}));
        EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));

        platform::Grid *patients = grid(w, "grdPatient");
        platform::Grid *results = grid(w, "grdResults");
        patients->setRow(2);
        // The row is made current before the double-click, as a mouse double-click would do.
        emit patients->rowDoubleClicked(2);
        EXPECT_EQ(spy.calls().last().args, (QStringList{"1", code, "", "H0009"}));
        EXPECT_EQ(results->textMatrix(1, 1), QStringLiteral("R-H0009"));

        // Re-opening a result, then the list of the patient row current at that moment.
        patients->setRow(1);
        results->setRow(1);
        spy.clear();
        emit results->rowDoubleClicked(1);
        EXPECT_EQ(reopened, QStringList{gTaskMode + ":R-H0009"});
        ASSERT_EQ(spy.calls().size(), 1);
        EXPECT_EQ(spy.calls().at(0).args, (QStringList{"1", code, "", "H0002"}));
        EXPECT_EQ(results->textMatrix(1, 1), QStringLiteral("R-H0002"));

        // A search that finds nobody leaves both lists as they were.
        spy.answer(kResults, rowsOf({"LastName"}, {}));
        typeInto(w, "txtLastname", "ZZZ");
        pressEnter(w, "txtLastname");
        EXPECT_EQ(patients->textMatrix(2, 5), QStringLiteral("H0009"));
        EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));
        EXPECT_EQ(results->textMatrix(1, 1), QStringLiteral("R-H0002"));
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(CompanySearchTest, ClosingTheExaminationSearchEmptiesTheCodeTheResultSearchUses)
{
    freshClient(QString());
    spy.answer(kRequests, requestRows({}));
    spy.answer(kResults, rowsOf({"LastName"}, {}));
    platform::Form *results = open("mnuDunmorResult");
    // The result window is opened first, so it shares the company code that the request window
    // then clears.
    platform::Form *requests = open("mnuDunmor");
    platform::controls::click(requests, "cmdClose");
    typeInto(results, "txtLastname", "REY");
    platform::controls::click(results, "cmdSearch");
    // The second argument is empty because the result search reads the company code at each
    // search, after cmdClose has emptied it.
    EXPECT_EQ(spy.calls().last().args, (QStringList{"0", "", "REY", ""}));
}

}  // namespace tst_companysearch
