/*
 * Drives the result inquiry window, created through app::dispatch::inquiry, under each task mode
 * and checks which procedure it calls, with which arguments, and which loader reopens a chosen
 * result. The fixture's open() registers a main window that carries the checkable mSeafarer action
 * and points the four load hooks at local recorders that append to the shared reopened list. It
 * also binds the seafarer window slots and answers the search procedures through ProcedureSpy. It
 * sets gTaskMode only after the window exists, then clears the spy so each test counts only its
 * own calls. TearDown resets the forms and nulls every hook, so no recorder outlives its test. One
 * test skips open() and searches rows inserted into the test database.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include "app/Dispatch.h"
#include "platform/db/Database.h"
#include "search/SearchWindows.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "search/SearchControls.h"
#include "search/frmSearchResultSeamens.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_resultinquiry {

using namespace searchtest;
using platform::controls::text;
using search::frmSearchResultSeamens;
using search::rowTexts;

namespace {

// Procedure names the spy matches calls against. The REGISTER ones serve the seafarer mode;
// kSearchResult serves the other modes, and its first argument selects which list is returned.
const QString kSearchResult = QStringLiteral("VESTREL..spVes_SearchResult");
const QString kExaminees = QStringLiteral("REGISTER..spReg_SearchExaminees");
const QString kPrevious = QStringLiteral("REGISTER..spReg_PreviousResults");

// What the loaders of the other roads were given, in the mode of that moment.
QStringList reopened;
// Records key and slip exactly as passed, so the expected strings keep the blanks around the
// padded key from resultsOf.
void seafarerLoader(const QString &key, const QString &slip) { reopened << "seafarer:" + key + "/" + slip; }
// Receives a grid row, one column ahead of resultsOf's fields. Values 1, 4 and 7 are therefore the
// key, the medical examiner's name and the company.
void generalLoader(const QStringList &row) { reopened << "general:" + row.value(1) + "/" + row.value(4) + "/" + row.value(7); }
void quayloLoader(const QStringList &row) { reopened << "quaylo:" + row.value(1); }
// The general windows' examinee search; open() answers it with the same rows as kExaminees.
const QString kGeneralExaminees = QStringLiteral("VESTREL..spVes_SearchGeneralExaminees");
// Value 5 of the grid row is the examiner code column, which resultsOf fills with D001.
void taiwanLoader(const QStringList &row) { reopened << "taiwan:" + row.value(1) + "/" + row.value(5); }

// Two examinees. The second has hospital number 100002 and lands on grid row 2, the row findObrien
// chooses; lblNumber reads 2 after any search answered with these rows.
platform::Recordset examinees()
{
    return rowsOf({"Lastname", "Firstname", "Middlename", "ControlNum", "HospNum", "TransDate"},
                  {{"SANTOS", "MARIA", "REYES", "C-26003", "100003", "2026-12-03"},
                   {"O'BRIEN", "PATRICK", "", "C-26007", "100002", "2026-12-10"}});
}

// A results list of one hospital number: key, date, status, examiner and
// its code, account, company, ... column 13 the transaction number.
platform::Recordset resultsOf(const QString &hospNum)
{
    // The key is padded with a blank on both sides so tests can tell which paths trim it. Only the
    // hospital number follows the argument; every other field is fixed.
    return rowsOf({"IDNum", "Examination date", "Status", "Medical Examiner", "Examiner", "AccountNum", "Company",
                   "Hospnum", "Lastname", "Firstname", "Middlename", "ControlNum", "TransNum"},
                  {{" R-" + hospNum + " ", "2026-12-01", "FIT", "REYES, ANTONIO", "D001", "AR-1001", "BLUEWAVE SHIPPING",
                    hospNum, "SANTOS", "MARIA", "REYES", "C-26003", "T-77"}});
}

// A user's click on a cell.
void clickCell(platform::Grid *g, int row, int col = 1)
{
    // Clicks through the viewport at the cell's centre, so the grid's own mouse handling runs
    // instead of a direct setRow.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRect(row, col).center()));
}

// The main window's "SeaFarer" item, as far as the inquiry reads it.
class TickHolder : public platform::Form {
public:
    // Registered under frmOstrevanic, the name setTick looks up through platform::Forms.
    TickHolder() : Form(QStringLiteral("frmOstrevanic"))
    {
        // Parented to the form so findChild in setTick reaches it. Only its checkable state
        // matters, so no menu holds it.
        auto *item = new QAction(this);
        item->setObjectName(QStringLiteral("mSeafarer"));
        item->setCheckable(true);
    }
};

void setTick(bool ticked)
{
    // Relies on open() having registered the TickHolder factory under this name before any test
    // calls setTick.
    platform::Form *main = platform::Forms::instance().form(QStringLiteral("frmOstrevanic"));
    main->findChild<QAction *>(QStringLiteral("mSeafarer"))->setChecked(ticked);
}

class ResultInquiryTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The hooks are global function pointers. Left set, a later test could write into the
        // shared reopened list through a stale loader.
        platform::Forms::instance().reset();
        gLoadPhysicalExamHook = nullptr;
        gLoadPEResultHook = nullptr;
        gLoadTaiwanResultHook = nullptr;
        gReopenClientResultHook = nullptr;
    }

    // The inquiry window in `mode`, as the main menu opens it; every
    // search and list answered by the stand-in rows.
    platform::Form *open(const QString &mode)
    {
        // Starts with an empty mode; the mode that matters is the gTaskMode set after the window
        // is created.
        freshClient(QString());
        platform::Forms::instance().registerForm(QStringLiteral("frmOstrevanic"), [] { return new TickHolder; });
        // The other roads' loaders, which registering their windows set.
        reopened.clear();
        // Each reopen path writes into reopened with its own prefix, so a test can tell which
        // loader ran and with what values.
        gLoadPhysicalExamHook = &seafarerLoader;
        gLoadPEResultHook = &generalLoader;
        gLoadTaiwanResultHook = &taiwanLoader;
        gReopenClientResultHook = &quayloLoader;
        // Unless a test says otherwise, the run is bound to the seafarer windows.
        bindFormSlots(true);
        spy.answer(kExaminees, examinees());
        spy.answer(kGeneralExaminees, examinees());
        // Previous results take the hospital number as their only argument, so the returned row
        // carries that number in its Hospnum column.
        spy.answer(kPrevious, [](const QStringList &args) { return resultsOf(args.value(0)); });
        // Selectors 2, 3 and 5 are examinee searches by name or company and get the two examinees.
        // Any other selector lists the results for the hospital number in argument 3.
        spy.answer(kSearchResult, [](const QStringList &args) {
            const QString selector = args.value(0);
            if (selector == "2" || selector == "3" || selector == "5")
                return examinees();
            return resultsOf(args.value(3));
        });
        // The window exists before gTaskMode is set. spy.clear() then drops any call made while
        // opening, so the tests check behaviour only on later events.
        platform::Form *w = app::dispatch::inquiry();
        gTaskMode = mode;
        spy.clear();
        return w;
    }

    // Searches by last name and chooses the examinee of hospital number 100002.
    void findObrien(platform::Form *w)
    {
        // Typed in small letters, which the box turns into capitals.
        typeInto(w, "txtLastname", "o'b");
        pressEnter(w, "txtLastname");
        // Moving to row 2 lists that examinee's results itself. That is the second call the tests
        // count after the name search.
        grid(w, "grdPatient")->setRow(2);
    }

    TestDatabase t;
    ScriptedMessages script;
    ProcedureSpy spy;
};

}  // namespace

TEST_F(ResultInquiryTest, OpensOnTheCompaniesWithBothDesignHeadings)
{
    platform::Form *w = open(QStringLiteral("SearchResult"));
    EXPECT_EQ(w, gSearchResultForm());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Search Result"));
    // Opening only fills the company list; no examinee or result procedure is called until the
    // user searches.
    EXPECT_TRUE(spy.calls().isEmpty()) << "nothing is searched at load";
    EXPECT_FALSE(w->findChild<QWidget *>("pctCompany")->isVisible());
    platform::Grid *companies = grid(w, "grdCompany");
    EXPECT_GT(companies->rows(), 2);
    EXPECT_EQ(companies->textMatrix(0, 2), QStringLiteral("Account No."));
    EXPECT_EQ(grid(w, "grdPatient")->textMatrix(0, 4).trimmed(), QStringLiteral("Control No."));

    // The headings are static and compared as whole strings, because their blanks fix the column
    // widths.
    EXPECT_EQ(frmSearchResultSeamens::statusHeading(),
              QStringLiteral("   |IDNum         |Examination Date                         |Status             |"
                             "Medical Examiner                      "));
    EXPECT_EQ(frmSearchResultSeamens::remarksHeading(),
              QStringLiteral("   |IDNum         |Examination Date                             |"
                             "Remarks                                                         "));
    // With no search yet, the results grid shows the status heading, not the remarks one.
    EXPECT_EQ(grid(w, "grdResults")->textMatrix(0, 3).trimmed(), QStringLiteral("Status"));

    // "Search By Company >>" shows the list, " Search By Company <<" hides it.
    platform::controls::click(w, "lblGo");
    EXPECT_TRUE(w->findChild<QWidget *>("pctCompany")->isVisible());
    platform::controls::click(w, "lblBack");
    EXPECT_FALSE(w->findChild<QWidget *>("pctCompany")->isVisible());
}

TEST_F(ResultInquiryTest, EachModeSearchesItsWayAndClearsTheResultsToItsHeading)
{
    struct Case {
        QString mode;
        QString procedure;      // empty: nothing is searched
        QStringList args;
        QString resultsHeading;  // column 3 of grdResults afterwards
    };
    // Each case expects exactly one call, or none for POSTENTRY, and names the column 3 heading
    // left after the search.
    const QList<Case> cases = {
        // The seafarer store: names as typed, a blank at the end kept; the control number plays no part.
        {"SearchResult", kExaminees, {"O'B ", "PAT", " 100002"}, "Status"},
        // A run bound to the general windows searches both general sheets' stores.
        {"SearchResult general", kGeneralExaminees, {"O'B ", "PAT", " 100002"}, "Status"},
        {"QuayloResult", kSearchResult, {"5", "O'B", "PAT", "100002", "C-1", ""}, "Status"},
        {"TaiwanResult", kSearchResult, {"2", "O'B", "PAT", "100002", "C-1", ""}, "Remarks"},
        {"SearchResultTVN", kSearchResult, {"2", "O'B", "PAT", "100002", "C-1", ""}, "Status"},
        {"POSTENTRY", QString(), {}, "Status"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // section takes the first word, so "SearchResult general" opens in SearchResult and the
        // suffix only changes the binding.
        platform::Form *w = open(c.mode.section(' ', 0, 0));
        if (c.mode.endsWith(" general"))
            bindFormSlots(false);
        platform::Grid *results = grid(w, "grdResults");
        // Five rows with one stale cell let the test see the results grid cut back to a heading
        // plus one empty row.
        results->setRows(5);
        results->setTextMatrix(1, 1, QStringLiteral("stale"));
        typeInto(w, "txtLastname", "o'b ");
        typeInto(w, "txtFirstname", "pat");
        typeInto(w, "txtHospNo", " 100002");
        typeInto(w, "txtControlNo", "c-1");
        EXPECT_EQ(text(w, "txtLastname"), QStringLiteral("O'B ")) << "typed letters come out in capitals";
        // Enter in the control number box searches too, even in the seafarer mode whose arguments
        // leave that number out.
        pressEnter(w, "txtControlNo");
        if (c.procedure.isEmpty()) {
            EXPECT_TRUE(spy.calls().isEmpty());
            EXPECT_EQ(results->textMatrix(1, 1), QStringLiteral("stale")) << "a mode without a search changes nothing";
            continue;
        }
        ASSERT_EQ(spy.calls().size(), 1) << "listing the patients is no choice of a patient";
        EXPECT_EQ(spy.calls().at(0).procedure, c.procedure);
        EXPECT_EQ(spy.calls().at(0).args, c.args);
        // Two rows found. Column 5 of row 2 holds the hospital number, one column ahead of
        // examinees()' HospNum field.
        EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));
        EXPECT_EQ(grid(w, "grdPatient")->textMatrix(2, 5), QStringLiteral("100002"));
        EXPECT_EQ(results->rows(), 2);
        EXPECT_EQ(results->textMatrix(1, 1), QString());
        EXPECT_EQ(results->textMatrix(0, 3).trimmed(), c.resultsHeading);
    }
}

TEST_F(ResultInquiryTest, AnEmptyAnswerEmptiesTheListExceptInTheTaiwanMode)
{
    for (const QString mode : {"SearchResult", "TaiwanResult", "SearchResultTVN"}) {
        SCOPED_TRACE(mode.toStdString());
        platform::Form *w = open(mode);
        findObrien(w);
        // Both procedures answer with a heading and no rows, whichever one the mode calls.
        spy.answer(kExaminees, rowsOf({"Lastname"}, {}));
        spy.answer(kSearchResult, rowsOf({"Lastname"}, {}));
        pressEnter(w, "txtLastname");
        // Only TaiwanResult keeps the earlier list and count; the other modes empty the list and
        // show 0.
        const bool kept = mode == QLatin1String("TaiwanResult");
        EXPECT_EQ(grid(w, "grdPatient")->textMatrix(2, 5), kept ? QStringLiteral("100002") : QString());
        EXPECT_EQ(text(w, "lblNumber"), kept ? QStringLiteral("2") : QStringLiteral("0"));
    }
}

TEST_F(ResultInquiryTest, ACompanyListsItsExamineesWhateverTheMode)
{
    for (const QString mode : {"SearchResult", "POSTENTRY"}) {
        SCOPED_TRACE(mode.toStdString());
        platform::Form *w = open(mode);
        platform::Grid *results = grid(w, "grdResults");
        results->setRows(4);
        results->setTextMatrix(1, 1, QStringLiteral("stale"));
        platform::controls::click(w, "lblGo");
        platform::Grid *companies = grid(w, "grdCompany");
        // A letter key moves to the first company starting with that capital.
        QTest::keyClick(companies, Qt::Key_B);
        ASSERT_TRUE(companies->textMatrix(companies->row(), 1).startsWith('B'));
        const QString account = companies->textMatrix(companies->row(), 2).trimmed();
        // Emitting the signal runs the double-click handler without a mouse event.
        emit companies->rowDoubleClicked(companies->row());
        ASSERT_EQ(spy.calls().size(), 1);
        // Selector 3 with all name and number arguments blank and the chosen row's trimmed account
        // number last, in both modes.
        EXPECT_EQ(spy.calls().at(0).args, (QStringList{"3", "", "", "", "", account}));
        EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));
        EXPECT_EQ(results->rows(), 2);
        EXPECT_EQ(results->textMatrix(1, 1), QString());
    }
}

TEST_F(ResultInquiryTest, ThePatientRowListsItsPreviousResultsByMode)
{
    struct Case {
        QString mode;
        QString procedure;  // empty: nothing is listed
        QStringList args;
    };
    const QList<Case> cases = {
        {"SearchResult", kPrevious, {"100002"}},
        {"SearchResult general", kSearchResult, {"4", "", "", "100002", "", ""}},
        {"QuayloResult", kSearchResult, {"6", "", "", "100002", "", ""}},
        {"TaiwanResult", kSearchResult, {"8", "", "", "100002", "", ""}},
        {"SearchResultTVN", kSearchResult, {"9", "", "", "100002", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        platform::Form *w = open(c.mode.section(' ', 0, 0));
        if (c.mode.endsWith(" general"))
            bindFormSlots(false);
        findObrien(w);
        // Two calls after findObrien: the name search and the listing triggered by moving to row
        // 2.
        EXPECT_EQ(spy.calls().size(), 2) << "moving to the row lists its results";
        platform::Grid *patients = grid(w, "grdPatient");
        // A click and Enter on the row list them again.
        spy.clear();
        // The click and the Enter each list the row again. The second call is checked against the
        // mode's procedure and arguments.
        clickCell(patients, 2);
        QTest::keyClick(patients, Qt::Key_Return);
        ASSERT_EQ(spy.calls().size(), 2);
        EXPECT_EQ(spy.calls().at(1).procedure, c.procedure);
        EXPECT_EQ(spy.calls().at(1).args, c.args);
        // The results grid holds the key as answered, blanks included.
        EXPECT_EQ(grid(w, "grdResults")->textMatrix(1, 1), QStringLiteral(" R-100002 "));
    }

    // The hospital edition's empty answer leaves the status heading; a mode without results lists nothing.
    platform::Form *w = open(QStringLiteral("SearchResultTVN"));
    findObrien(w);
    spy.answer(kSearchResult, rowsOf({"IDNum", "TransDate", "Remarks"}, {}));
    grid(w, "grdPatient")->setRow(1);
    EXPECT_EQ(grid(w, "grdResults")->textMatrix(0, 3).trimmed(), QStringLiteral("Status"));
    EXPECT_EQ(grid(w, "grdResults")->rows(), 2);
    // With gTaskMode set to "Taiwan", moving to another examinee calls no procedure at all.
    gTaskMode = QStringLiteral("Taiwan");
    spy.clear();
    grid(w, "grdPatient")->setRow(2);
    EXPECT_TRUE(spy.calls().isEmpty());
}

TEST_F(ResultInquiryTest, AResultReopensByModeAndTheWindowsBoundAtStart)
{
    struct Case {
        QString mode;
        bool seafarerBinding;
        bool ticked;
        QStringList reopened;
        QString relisted;  // selector of the list read afterwards; empty: none
    };
    // In every SearchResult case the loader follows seafarerBinding, whatever the tick; Taiwan and
    // Quaylo ignore both.
    const QList<Case> cases = {
        // The seafarer loader takes the key untrimmed and nothing is listed again.
        {"SearchResult", true, true, {"seafarer: R-100002 /T-77"}, QString()},
        {"SearchResult", false, false, {"general: R-100002 /REYES, ANTONIO/BLUEWAVE SHIPPING"}, "4"},
        // The tick turned since start: the windows bound then decide.
        {"SearchResult", true, false, {"seafarer: R-100002 /T-77"}, QString()},
        {"SearchResult", false, true, {"general: R-100002 /REYES, ANTONIO/BLUEWAVE SHIPPING"}, "4"},
        {"TaiwanResult", false, true, {"taiwan: R-100002 /D001"}, "8"},
        {"QuayloResult", false, false, {"quaylo: R-100002 "}, "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.mode + (c.seafarerBinding ? " seafarer" : " general") + (c.ticked ? " ticked" : "")).toStdString());
        platform::Form *w = open(c.mode);
        // Binding and tick are set after open(); reopened is cleared afterwards so only the
        // double-click's loader shows.
        bindFormSlots(c.seafarerBinding);
        setTick(c.ticked);
        reopened.clear();
        findObrien(w);
        platform::Grid *results = grid(w, "grdResults");
        results->setRow(1);
        spy.clear();
        // The double-click reopens through one hook. Every mode except the seafarer one then
        // relists with its own selector.
        emit results->rowDoubleClicked(1);
        EXPECT_EQ(reopened, c.reopened);
        if (c.relisted.isEmpty()) {
            EXPECT_TRUE(spy.calls().isEmpty());
        } else {
            ASSERT_EQ(spy.calls().size(), 1);
            EXPECT_EQ(spy.calls().at(0).args, (QStringList{c.relisted, "", "", "100002", "", ""}));
            // The examiner code in column 5 comes from the relisted answer's row.
            EXPECT_EQ(results->textMatrix(1, 5), QStringLiteral("D001")) << "the procedure's list replaces the one shown";
        }
    }
}

TEST_F(ResultInquiryTest, TheHospitalEditionRecordGetsThePatientAndTheResult)
{
    platform::Form *w = open(QStringLiteral("SearchResultTVN"));
    findObrien(w);
    platform::Grid *results = grid(w, "grdResults");
    results->setRow(1);
    standins::clearLog();
    script.onModal(QStringLiteral("frmPETolmaven"), [](QDialog *d) { d->reject(); });
    emit results->rowDoubleClicked(1);
    EXPECT_TRUE(script.done());
    // Names, control number and hospital number come from the chosen patient row. The key,
    // untrimmed, and the transaction number come from the result row.
    EXPECT_EQ(standins::entriesOf(QStringLiteral("frmPETolmaven")),
              (QStringList{"load", "txtSname=O'BRIEN", "txtFname=PATRICK", "txtContNo=C-26007", "txtHospNo=100002",
                           "txtIDNum= R-100002 ", "txtTransNo=T-77", "activate"}));
}

TEST_F(ResultInquiryTest, TheEmptyRowOpensNothingAndAModeChangeChangesOnlyTheNextAction)
{
    platform::Form *w = open(QStringLiteral("SearchResult"));
    bindFormSlots(true);
    findObrien(w);
    platform::Grid *results = grid(w, "grdResults");
    // A search leaves the results list with its empty row only.
    pressEnter(w, "txtLastname");
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    EXPECT_TRUE(reopened.isEmpty());

    // The lists shown stay when the main menu sets another mode; the next double-click follows it.
    grid(w, "grdPatient")->setRow(2);
    // Changing gTaskMode redraws nothing; the key listed under SearchResult is still in row 1.
    gTaskMode = QStringLiteral("TaiwanResult");
    EXPECT_EQ(results->textMatrix(1, 1), QStringLiteral(" R-100002 "));
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    EXPECT_EQ(reopened, QStringList{"taiwan: R-100002 /D001"});
    reopened.clear();
    // Switching back sends the next double-click to the seafarer loader with the key and
    // transaction number.
    gTaskMode = QStringLiteral("SearchResult");
    emit results->rowDoubleClicked(1);
    EXPECT_EQ(reopened, QStringList{"seafarer: R-100002 /T-77"});
}

// The window over the seafarer store itself: statuses, examiners and
// registrations as stored, an apostrophe in the name included.
TEST_F(ResultInquiryTest, FindsStoredSeafarerExaminationsAndListsThemWithTheirRegistrations)
{
    // open() is not used, so no hooks or scripted answers are set; the window finds the rows
    // inserted below.
    freshClient(QString());
    // Two visits share hospital number 100001 to check ordering. The four recommendations cover
    // fit, unfit, pending and one the window does not recognise.
    const QList<QStringList> exams = {{"100002", "500002B", "O'BRIEN", "PATRICK", "F", "D003", "2026-12-02 10:00:00"},
                                      {"100001", "500001B", "DELA CRUZ", "JUAN", "U", "D999", "2026-12-01 10:00:00"},
                                      {"100001", "500031B", "DELA CRUZ", "JUAN", "P", "D001", "2026-12-10 11:00:00"},
                                      {"100003", "500003B", "SANTOS", "MARIA", "X", "D002", "2026-12-03 15:00:00"}};
    bindFormSlots(true);
    for (const QStringList &e : exams)
        t.db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, "
                                   "Recommendation, Examiner, TransDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {e[0], e[1], e[2], e[3], e[4], e[5], QDateTime::fromString(e[6], "yyyy-MM-dd HH:mm:ss")});
    platform::Form *w = app::dispatch::inquiry();
    typeInto(w, "txtLastname", "o'brien");
    pressEnter(w, "txtLastname");
    platform::Grid *patients = grid(w, "grdPatient");
    // Exactly one match for a name with an apostrophe typed in small letters.
    ASSERT_EQ(text(w, "lblNumber"), QStringLiteral("1"));
    // The open registration of his admission, not the cancelled one.
    EXPECT_EQ(patients->textMatrix(1, 4), QStringLiteral("C-26002"));
    clickCell(patients, 1);
    platform::Grid *results = grid(w, "grdResults");
    // The date cell is compared against its stored text, since what the grid shows is reformatted.
    // Status, examiner and company come from the exam and its registration.
    EXPECT_EQ(rowTexts(results, 1).mid(1, 7),
              (QStringList{"500002B", results->storedText(1, 2), "FIT", "HALVORSEN, ERIK", "D003", "AR-1001",
                           "BLUEWAVE SHIPPING"}));

    box(w, "txtLastname")->clear();
    typeInto(w, "txtLastname", "dela");
    pressEnter(w, "txtLastname");
    clickCell(patients, 1);
    // A heading plus the two visits of hospital number 100001.
    ASSERT_EQ(results->rows(), 3);  // oldest first
    EXPECT_EQ(rowTexts(results, 1).mid(1, 5), (QStringList{"500001B", results->storedText(1, 2), "UNFIT", "", "D999"}));
    EXPECT_EQ(results->textMatrix(1, 2), QStringLiteral("12/01/2026")) << "shown as the forms write dates";
    EXPECT_EQ(results->textMatrix(1, 6), QStringLiteral("AR-1001"));
    EXPECT_EQ(results->textMatrix(2, 3), QStringLiteral("PENDING"));
    EXPECT_EQ(results->textMatrix(2, 4), QStringLiteral("REYES, ANTONIO"));
    // The second visit has no registration, so its account, company and transaction number columns
    // stay blank.
    for (int col : {6, 7, 12})
        EXPECT_EQ(results->textMatrix(2, col), QString()) << "no registration for that visit, column " << col;

    box(w, "txtLastname")->clear();
    // The last name is cleared so the hospital number alone selects the third examinee.
    typeInto(w, "txtHospNo", "100003");
    pressEnter(w, "txtHospNo");
    clickCell(patients, 1);
    EXPECT_EQ(results->textMatrix(1, 3), QString()) << "an unknown recommendation shows no status";
}

}  // namespace tst_resultinquiry

namespace search {
// The earlier seafarer loader, which nothing in the client calls.
struct EarlierSeafarerLoader {
    // Casts the widget to frmSearchResultSeamens to reach LoadSeafarerResult directly; the caller
    // must pass the inquiry window.
    static void run(QWidget *inquiry) { static_cast<frmSearchResultSeamens *>(inquiry)->LoadSeafarerResult(); }
};
}  // namespace search

namespace tst_resultinquiry {

TEST_F(ResultInquiryTest, TheEarlierSeafarerLoaderShowsPageOneModalThenListsTheGeneralResults)
{
    platform::Form *w = open(QStringLiteral("SearchResult"));
    bindFormSlots(true);
    // Names the exam window in the slots; the test later reads optRelease from gExamForm().
    gFormSlots.examForm = QStringLiteral("frmExaminationSeamens");
    findObrien(w);
    grid(w, "grdResults")->setRow(1);
    // Only type 0 with the trimmed key returns a row. The recorded call shows the blanks around
    // the grid's key are removed before the view is read.
    spy.answer(QStringLiteral("VESTREL..spVes_ViewResult"), [](const QStringList &args) {
        if (args != QStringList{"0", "R-100002"})
            return rowsOf({"IDNum"}, {});
        // The view names the store a type "0" row came from; this is the live sheet's.
        return rowsOf({"LastName", "IDNum", "XrayFindings", "DateReleased", "ResultStore"},
                      {{"O'BRIEN", "R-100002", "N", "12/05/2026", "tbVestrelPhysicalExam"}});
    });
    // Filled inside the modal callback, because page 1 is closed by the time the loader returns.
    struct Seen {
        QString name, released;
        bool timerRunning = true;
    } seen;
    auto look = [&seen](QDialog *page1) {
        seen.name = text(page1, "txtSname");
        seen.timerRunning = static_cast<seafarer::frmPhysicalExamSeamens *>(page1)->timer()->isActive();
        seen.released = platform::controls::value(gExamForm(), "optRelease").toString();
        page1->close();
    };
    spy.clear();
    script.onModal(QStringLiteral("frmPhysicalExamSeamens"), look);
    // Expects page 1 shown modally with the stored name, its timer stopped, and the release option
    // set on the exam form.
    search::EarlierSeafarerLoader::run(w);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(seen.name, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(seen.released, QStringLiteral("true"));
    EXPECT_FALSE(seen.timerRunning) << "page 2 waits for its button";
    ASSERT_EQ(spy.calls().size(), 2);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"0", "R-100002"}));
    // The second call relists with selector 4 for the chosen hospital number, the same list the
    // general binding reads.
    EXPECT_EQ(spy.calls().at(1).args, (QStringList{"4", "", "", "100002", "", ""}));

    // A key without a stored result opens page 1 with nothing of the examinee before.
    grid(w, "grdResults")->setTextMatrix(1, 1, QStringLiteral("R-404"));
    script.onModal(QStringLiteral("frmPhysicalExamSeamens"), look);
    search::EarlierSeafarerLoader::run(w);
    EXPECT_EQ(seen.name, QString());
}

}  // namespace tst_resultinquiry
