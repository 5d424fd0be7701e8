/*
 * Drives the patient search window frmSearcher, opened through app::dispatch::showWindow after
 * gTaskMode is set. It checks which controls each mode shows or enables, how entering a box picks
 * the search code, and which procedure each mode calls with which arguments. Calls go through
 * ProcedureSpy; answerNothing gives every search an empty recordset so no result window opens.
 * Each case calls freshClient with its mode before open() and unloads all forms afterwards,
 * because an already loaded frmSearcher is reused. The company pane and its letter jump run on the
 * BUILD_FILE.tbCoCompany table of the test database.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/Dispatch.h"
#include "platform/db/Database.h"
#include "search/frmSearcher.h"
#include "search/SearchWindows.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_searcher {

using namespace searchtest;
using platform::controls::click;
using platform::controls::text;

namespace {

// The five procedures the window calls. The patient search, the request search (also used by
// Taiwan and Quaylo), the out-patient search (also used by consultations), and the two company
// lists.
const QString kPatients = QStringLiteral("VESTREL..spVes_SearchPatient_New");
const QString kRequests = QStringLiteral("VESTREL..spVes_SearchRequestForResult");
const QString kOutPatients = QStringLiteral("VESTREL..spVes_SearchOutPatient");
const QString kByCompany = QStringLiteral("VESTREL..spVes_SearchByCompany");
const QString kCompanyRequests = QStringLiteral("VESTREL..spVes_SearchRequest");

class SearcherTest : public testing::Test {
protected:
    // Unloading matters because opening an already loaded frmSearcher brings the old window
    // forward instead of making a new one.
    void TearDown() override { platform::Forms::instance().unloadAll(); }

    // The main menu's way in: the mode, then the window shown modeless.
    search::frmSearcher *open(const QString &mode)
    {
        gTaskMode = mode;
        // qobject_cast gives null if the dispatcher returns another window type; EXPECT_NE reports
        // that.
        auto *w = qobject_cast<search::frmSearcher *>(app::dispatch::showWindow(QStringLiteral("frmSearcher")));
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Every search and company procedure answers with nothing.
    void answerNothing()
    {
        // Each answer is a heading with no rows, so a search never opens a result window and
        // counts stay at zero.
        for (const QString &p : {kPatients, kRequests, kOutPatients, kByCompany, kCompanyRequests})
            spy.answer(p, platform::Recordset(QStringList{"LastName"}));
    }

    QStringList headingOf(platform::Grid *g)
    {
        QStringList h;
        for (int c = 0; c < g->cols(); ++c)
            h << g->textMatrix(0, c).trimmed();  // the design heading's blanks set the widths
        return h;
    }

    TestDatabase t;
    ScriptedMessages script;
    ProcedureSpy spy;
};

bool shown(QWidget *window, const char *name)
{
    // isHidden reports the control's own hidden flag, so the check holds even when the window is
    // not on screen.
    return !platform::controls::require(window, QString::fromLatin1(name))->isHidden();
}

bool enabled(QWidget *window, const char *name)
{
    return platform::controls::require(window, QString::fromLatin1(name))->isEnabled();
}

}  // namespace

TEST_F(SearcherTest, OpensWithTheChoicesOfItsModeAndTheLastNameBoxReady)
{
    struct Case {
        const char *mode;
        bool patientKinds;  // "IN PATIENT", "OUT PATIENT", "Receivable"
        bool controlNumber;
        bool newRecord;
    };
    const QList<Case> cases = {
        {"SearchPatient", true, true, true},      {"SearchRequest", false, true, false},
        {"SearchOutPatient", false, false, false}, {"SearchOutConsultation", false, true, true},
        {"Taiwan", false, true, false},           {"Quaylo", false, true, false},
    };
    // Counted from the table, so the companies grid must hold one row per active company plus the
    // heading.
    const int activeCompanies =
        t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoCompany WHERE Status = 'A'")).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // freshClient runs with the same mode the window then opens in.
        freshClient(c.mode);
        search::frmSearcher *w = open(c.mode);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Search Patients"));
        for (const char *choice : {"optInPatient", "optOutPatient", "chkReceivable"})
            EXPECT_EQ(shown(w, choice), c.patientKinds) << choice;
        EXPECT_EQ(enabled(w, "txtControlNo"), c.controlNumber);
        EXPECT_EQ(enabled(w, "cmdNew"), c.newRecord);
        // cmdNew is hidden in every mode, even where it is enabled.
        EXPECT_FALSE(shown(w, "cmdNew"));
        EXPECT_FALSE(shown(w, "pctCompany"));
        EXPECT_EQ(w->findChild<QRadioButton *>("optOutPatient")->text(), QStringLiteral("OUT PATIENT"));
        // OUT PATIENT is chosen at load, which is why patient searches end in the out-patient
        // arguments.
        EXPECT_TRUE(platform::controls::value(w, "optOutPatient").toBool());

        EXPECT_EQ(w->searchBy(), QStringLiteral("0"));
        EXPECT_EQ(text(w, "txtLastname"), QString());
        EXPECT_EQ(text(w, "txtFirstname"), QString());
        // The number boxes start as "-", the mark a search sends for a value not given.
        EXPECT_EQ(text(w, "txtHospNo"), QStringLiteral("-"));
        EXPECT_EQ(text(w, "txtControlNo"), QStringLiteral("-"));

        platform::Grid *patients = grid(w, "grdPatient");
        EXPECT_EQ(patients->rows(), 2);
        EXPECT_EQ(headingOf(patients),
                  (QStringList{"", "Lastname", "Firstname", "Middlename", "Control No.", "", ""}));
        platform::Grid *companies = grid(w, "grdCompany");
        EXPECT_EQ(companies->rows() - 1, activeCompanies);
        EXPECT_EQ(headingOf(companies), (QStringList{"Code", "Company", "Account No."}));
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(SearcherTest, WindowLoadedForRequestsKeepsItsChoicesHiddenInPatientMode)
{
    freshClient("SearchRequest");
    search::frmSearcher *w = open("SearchRequest");
    answerNothing();
    // The window loaded for requests keeps its choices hidden. Its search still sends the patient
    // mode's out-patient, no-receivable arguments.
    open("SearchPatient");  // the switch turned and "&Post Package" chosen: the open window comes forward
    EXPECT_EQ(platform::Forms::instance().existing("frmSearcher"), w);
    EXPECT_FALSE(shown(w, "optOutPatient"));
    EXPECT_FALSE(shown(w, "chkReceivable"));
    typeInto(w, "txtLastname", "cruz");
    pressEnter(w, "txtLastname");
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).procedure, kPatients);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"0", "CRUZ", "", "-", "-", "O", "0"}));
}

TEST_F(SearcherTest, EnteringABoxChoosesTheSearchAndMarksTheOthersNotGiven)
{
    struct Case {
        const char *box;
        Qt::FocusReason reason;
        QStringList expected;  // search code, last, first, hospital, control
    };
    // Entering a box empties it and marks the other boxes "-", except the first name box, which is
    // never marked. Each box sets its own search code.
    const QList<Case> cases = {
        {"txtLastname", Qt::TabFocusReason, {"0", "", "FIRST", "-", "-"}},
        {"txtFirstname", Qt::MouseFocusReason, {"2", "LAST", "FIRST", "-", "-"}},
        {"txtHospNo", Qt::TabFocusReason, {"0", "-", "FIRST", "", "-"}},
        {"txtControlNo", Qt::BacktabFocusReason, {"1", "-", "FIRST", "-", ""}},
        // Coming back from another window is no new choice: what was typed stays.
        {"txtHospNo", Qt::ActiveWindowFocusReason, {"1", "LAST", "FIRST", "HOSP", "CTRL"}},
    };
    freshClient("SearchPatient");
    search::frmSearcher *w = open("SearchPatient");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " reason " + std::to_string(c.reason));
        platform::controls::setText(w, "txtLastname", "LAST");
        platform::controls::setText(w, "txtFirstname", "FIRST");
        platform::controls::setText(w, "txtHospNo", "HOSP");
        platform::controls::setText(w, "txtControlNo", "CTRL");
        // Sent directly so the focus reason can be chosen. In the ActiveWindow case nothing
        // changes, so the code is still the 1 left by the case before.
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(box(w, c.box), &in);
        EXPECT_EQ((QStringList{w->searchBy(), text(w, "txtLastname"), text(w, "txtFirstname"), text(w, "txtHospNo"),
                               text(w, "txtControlNo")}),
                  c.expected);
    }
}

TEST_F(SearcherTest, EachModeAndBoxSendsItsProcedureAndArguments)
{
    struct Case {
        const char *name;
        const char *mode;
        const char *box;
        QString typed;
        QString procedure;  // empty: no statement at all
        QStringList args;
        bool inPatientReceivable = false;
    };
    // The hyphen rules: a leading hyphen sets code 5 and is stripped, while a hyphen alone is sent
    // as the "-" mark with code 0.
    const QList<Case> cases = {
        {"patient by last name, typed small", "SearchPatient", "txtLastname", "san", kPatients,
         {"0", "SAN", "", "-", "-", "O", "0"}},
        {"in-patient receivables", "SearchPatient", "txtLastname", "SAN", kPatients,
         {"0", "SAN", "", "-", "-", "I", "1"}, true},
        {"patient by hospital number", "SearchPatient", "txtHospNo", "H0001", kPatients,
         {"0", "-", "", "H0001", "-", "O", "0"}},
        {"patient by control number", "SearchPatient", "txtControlNo", "C-1", kPatients,
         {"1", "-", "", "-", "C-1", "O", "0"}},
        {"request with a leading hyphen", "SearchRequest", "txtLastname", "-ABC", kRequests,
         {"5", "ABC", "", "-", "-", ""}},
        {"request with a hyphen alone", "SearchRequest", "txtLastname", "-", kRequests, {"0", "-", "", "-", "-", ""}},
        {"an apostrophe goes as typed", "SearchRequest", "txtLastname", "O'BRIEN", kRequests,
         {"0", "O'BRIEN", "", "-", "-", ""}},
        {"blanks around a name are trimmed", "Taiwan", "txtLastname", "  DE LA  ", kRequests,
         {"0", "DE LA", "", "-", "-", ""}},
        {"Quaylo by control number", "Quaylo", "txtControlNo", "Q-7", kRequests, {"1", "-", "", "-", "Q-7", ""}},
        {"out-patient by hospital number", "SearchOutPatient", "txtHospNo", "H1", kOutPatients, {"0", "-", "", "H1", ""}},
        {"consultation by last name", "SearchOutConsultation", "txtLastname", "LIM", kOutPatients,
         {"0", "LIM", "", "-", ""}},
        {"no search in the worklist's mode", "POSTENTRY", "txtLastname", "LIM", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshClient(c.mode);
        search::frmSearcher *w = open(c.mode);
        answerNothing();
        spy.clear();
        if (c.inPatientReceivable) {
            click(w, "optInPatient");
            click(w, "chkReceivable");
        }
        // Each case types into one box; clicking cmdSearch then sends the code that entering the
        // box chose.
        typeInto(w, c.box, c.typed);
        click(w, "cmdSearch");
        if (c.procedure.isEmpty()) {
            EXPECT_TRUE(spy.calls().isEmpty());
        } else {
            ASSERT_EQ(spy.calls().size(), 1);
            EXPECT_EQ(spy.calls().at(0).procedure, c.procedure);
            EXPECT_EQ(spy.calls().at(0).args, c.args);
        }
        // Unloaded so the next case's open() builds the window in that case's mode.
        platform::Forms::instance().unloadAll();
    }
    // A first-name search also sends the last name typed before it.
    freshClient("SearchPatient");
    search::frmSearcher *w = open("SearchPatient");
    answerNothing();
    spy.clear();
    typeInto(w, "txtLastname", "SAN");
    typeInto(w, "txtFirstname", "MARIA");
    // Enter in the first name box sends code 2 and keeps the last name typed before it.
    pressEnter(w, "txtFirstname");
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"2", "SAN", "MARIA", "-", "-", "O", "0"}));
}

TEST_F(SearcherTest, CountsTheRowsAndOpensTheOnlyOneAtOnce)
{
    freshClient("SearchRequest");
    search::frmSearcher *w = open("SearchRequest");
    platform::Grid *patients = grid(w, "grdPatient");

    // Two rows are counted and listed, but no window opens.
    spy.answer(kRequests, requestRows({reyes(), reyes()}));
    typeInto(w, "txtLastname", "REYES");
    pressEnter(w, "txtLastname");
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("2"));
    EXPECT_TRUE(standins::log().isEmpty()) << "two rows open nothing";
    EXPECT_EQ(patients->textMatrix(0, 9), QStringLiteral("Admission No.")) << "the heading names the columns in words";

    spy.answer(kRequests, requestRows({reyes()}));
    // A single row opens frmPhysicalExaminationA at once, filled from that row; the callback
    // rejects it to end the modal.
    script.onModal("frmPhysicalExaminationA", [](QDialog *d) { d->reject(); });
    pressEnter(w, "txtLastname");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("1"));
    EXPECT_EQ(standins::entriesOf("frmPhysicalExaminationA").value(1), QStringLiteral("txtSname=REYES"));

    // Nothing found: the list is emptied, so the examinee before does not open again.
    spy.answer(kRequests, requestRows({}));
    pressEnter(w, "txtLastname");
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("0"));
    // What is left is a heading plus one empty row.
    EXPECT_EQ(patients->rows(), 2);
    EXPECT_EQ(patients->textMatrix(0, 1).trimmed(), QStringLiteral("Lastname"));
    EXPECT_TRUE(patients->textMatrix(1, 1).isEmpty());

    // A double-click or Enter on that empty row opens nothing either.
    standins::clearLog();
    emit patients->rowDoubleClicked(1);
    patients->setRow(1);
    QTest::keyClick(patients, Qt::Key_Return);
    EXPECT_TRUE(standins::log().isEmpty());
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(SearcherTest, CompanyPaneListsTheChosenCompanysPeopleByMode)
{
    struct Case {
        const char *mode;
        QString procedure;  // empty: nothing is listed
        QStringList args;
    };
    const QList<Case> cases = {
        {"SearchPatient", kByCompany, {"AR-2002"}},
        {"SearchRequest", kCompanyRequests, {"3", "", "", "", "", "AR-2002"}},
        {"SearchOutPatient", kOutPatients, {"2", "", "", "", "AR-2002"}},
        {"SearchOutConsultation", QString(), {}},
        {"Taiwan", QString(), {}},
        {"Quaylo", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        freshClient(c.mode);
        search::frmSearcher *w = open(c.mode);
        answerNothing();
        // One row found through a company is listed, not opened.
        spy.answer(c.procedure.isEmpty() ? kByCompany : c.procedure, patientRows({santos()}));
        spy.clear();
        // After typing in the first name and opening the pane, the boxes read code 2 and the
        // others are marked "-".
        typeInto(w, "txtFirstname", "ANA");
        click(w, "lblGo");
        EXPECT_TRUE(shown(w, "pctCompany"));
        EXPECT_EQ((QStringList{text(w, "txtLastname"), text(w, "txtFirstname"), text(w, "txtHospNo"),
                               text(w, "txtControlNo")}),
                  (QStringList{"-", "ANA", "-", "-"}));
        EXPECT_EQ(w->searchBy(), QStringLiteral("2"));

        platform::Grid *companies = grid(w, "grdCompany");
        int dunmor = -1;
        // The company is found by name, so the test does not depend on the table's order.
        for (int r = 1; r < companies->rows(); ++r)
            if (companies->textMatrix(r, 1) == QLatin1String("DUNMOR INDUSTRIES"))
                dunmor = r;
        ASSERT_GT(dunmor, 0);
        companies->setRow(dunmor);
        emit companies->rowDoubleClicked(dunmor);
        if (c.procedure.isEmpty()) {
            EXPECT_TRUE(spy.calls().isEmpty());
            EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("0")) << "only the rows shown are counted";
        } else {
            ASSERT_EQ(spy.calls().size(), 1);
            EXPECT_EQ(spy.calls().at(0).procedure, c.procedure);
            EXPECT_EQ(spy.calls().at(0).args, c.args);
            EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("1"));
        }
        // Even the single row found through a company opens no window.
        EXPECT_TRUE(standins::log().isEmpty());
        click(w, "lblBack");
        EXPECT_FALSE(shown(w, "pctCompany"));
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(SearcherTest, ALetterJumpsToTheFirstCompanyOfThatCapital)
{
    // The table is emptied and refilled so BETA's place is fixed: thirty ALPHA rows after the
    // heading put it at grid row 31.
    t.db().exec(QStringLiteral("DELETE FROM BUILD_FILE.tbCoCompany"));
    QStringList names;
    for (int i = 1; i <= 30; ++i)
        names << QStringLiteral("ALPHA %1").arg(i, 2, 10, QLatin1Char('0'));
    names << "BETA" << "BRAVO" << "charlie";
    for (int i = 1; i <= 30; ++i)  // room below BETA to scroll it to the top
        names << QStringLiteral("delta %1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < names.size(); ++i)
        t.db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status) "
                                   "VALUES (?, ?, ?, 'A')"),
                    {QString::number(i), names.at(i), QStringLiteral("AR-%1").arg(i)});
    freshClient("SearchPatient");
    search::frmSearcher *w = open("SearchPatient");
    click(w, "lblGo");
    platform::Grid *companies = grid(w, "grdCompany");
    const int beta = 31;
    ASSERT_EQ(companies->textMatrix(beta, 1), QStringLiteral("BETA"));

    // Starting at row 1 makes the B jump a move forward.
    companies->setRow(1);
    QTest::keyClick(companies, Qt::Key_B);
    EXPECT_EQ(companies->row(), beta);
    // With thirty rows below it, BETA can be scrolled to the top of the view.
    EXPECT_EQ(companies->topRow(), beta) << "BETA is the top row shown";
    EXPECT_EQ(companies->selectionModel()->selectedIndexes().size(), companies->cols()) << "selected to the last column";

    for (Qt::Key key : {Qt::Key_Z, Qt::Key_C}) {  // no capital Z; "charlie" is never matched
        QTest::keyClick(companies, key);
        EXPECT_EQ(companies->row(), beta);
    }
    // Shift with A still matches the capital A of the first ALPHA company, row 1.
    QTest::keyClick(companies, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(companies->row(), 1);
}

TEST_F(SearcherTest, ArrowsLeadToTheListAndEscapeClosesForAFreshStart)
{
    freshClient("SearchPatient");
    search::frmSearcher *w = open("SearchPatient");
    typeInto(w, "txtLastname", "SAN");
    // Down in a box moves focus to the patients grid.
    QTest::keyClick(box(w, "txtLastname"), Qt::Key_Down);
    EXPECT_EQ(w->focusWidget(), grid(w, "grdPatient"));
    // Escape unloads the window, so the next open() builds a new one with empty boxes.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(platform::Forms::instance().existing("frmSearcher"), nullptr);
    w = open("SearchPatient");
    EXPECT_EQ(text(w, "txtLastname"), QString());
}

}  // namespace tst_searcher
