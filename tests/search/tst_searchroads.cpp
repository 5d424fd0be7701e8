#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "app/Dispatch.h"
#include "search/SearchWindows.h"
#include "search/SearchControls.h"
#include "search/frmSearcher.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_searchroads {

using namespace searchtest;
using platform::DbConfig;
using platform::MsgResult;
using platform::controls::text;

namespace {

// The result inquiry of a run bound to the seafarer windows: it lists the seafarer store.
platform::Form *seafarerInquiry()
{
    // The slots are bound before the inquiry is dispatched, so the window it builds gets the
    // seafarer set that the argument true selects.
    bindFormSlots(true);
    return app::dispatch::inquiry();
}

// The patient search on the department's own procedures and demo data, on
// each engine, entered the way the main menu enters it.
class SearchRoadTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Forms are unloaded after each test, so windows left open by one test or backend cannot be
    // found by the next one's lookups.
    void TearDown() override { platform::Forms::instance().unloadAll(); }

    // The first data row whose column holds `value`, or -1.
    static int rowWith(platform::Grid *g, int column, const QString &value)
    {
        // Row 0 is the heading row, so the scan starts at 1. A miss returns -1, and the callers'
        // ASSERT_GT(…, 0) fails on it before the row is ever used.
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, column) == value)
                return r;
        return -1;
    }

    static void doubleClick(platform::Grid *g, int row)
    {
        // The current row is set before the signal is emitted, so a handler that reads the grid's
        // current row and one that reads the signal's argument both see the same row.
        g->setRow(row);
        emit g->rowDoubleClicked(row);
    }

    // A member, so each test gets its own database for the backend it is parameterised with. It is
    // built before the test body runs and destroyed after TearDown.
    TestDatabase t{GetParam()};
    // Tests queue expected messages and modal handlers on this before acting, then call done() to
    // confirm that each one was consumed in order.
    ScriptedMessages script;
};

}  // namespace

TEST_P(SearchRoadTest, PostPackageFindsTheExamineeAndOpensRegistrationOrEditing)
{
    // The client starts with an empty task mode; postPackage sets it, and the next check reads it
    // back.
    freshClient(QString());
    platform::Form *w = app::dispatch::postPackage(true);  // "&Post Package", "SeaFarer" ticked
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchPatient"));
    // In the patient grid, column 1 is the last name, column 5 the hospital number and column 13
    // the admission number, matching the headings checked further down.
    platform::Grid *patients = grid(w, "grdPatient");

    // An apostrophe is searched as typed.
    typeInto(w, "txtLastname", "o'brien");
    // Enter in the box runs the search.
    pressEnter(w, "txtLastname");
    const int visit = rowWith(patients, 13, "500002B");
    ASSERT_GT(visit, 0);
    EXPECT_EQ(patients->textMatrix(visit, 1), QStringLiteral("O'BRIEN"));
    // The count label shows the number of data rows: the grid's rows minus the heading row.
    EXPECT_EQ(text(w, "lblNumber"), QString::number(patients->rows() - 1));

    // Charged with the seafarer package: asked, and edited on Yes.
    script.expect("Package SEAFARER PRE-EMPLOYMENT PACKAGE was already charged to this patient.", MsgResult::OK)
        .expect("Do you want to edit information?", "Message", MsgResult::Yes)
        .onModal("frmPERegisterEditing", [](QDialog *d) { d->reject(); });
    // A double-click on a row already charged with a package raises the notice and then the Yes/No
    // question, in that order. The Yes opens the editing form, which the handler rejects so the
    // test can go on. done() shows that all three steps happened.
    doubleClick(patients, visit);
    EXPECT_TRUE(script.done());
    // Each entry is "control=value" and shows what the editing window was filled with.
    const QStringList editing = standins::entriesOf("frmPERegisterEditing");
    EXPECT_TRUE(editing.contains("txtSname=O'BRIEN"));
    EXPECT_TRUE(editing.contains("txtAdmNo=500002B"));
    EXPECT_TRUE(editing.contains("txtHospNo=100002"));

    // A walk-in row of somebody without a walk-in package is not another
    // walk-in's charge: the registration opens directly.
    standins::clearLog();
    // The log was cleared just before, so the frmPERegister check below sees only this opening.
    typeInto(w, "txtLastname", "DELA CRUZ");
    pressEnter(w, "txtLastname");
    // "WALKIN" in the admission column marks a walk-in row, which every walk-in shares.
    const int walkIn = rowWith(patients, 13, "WALKIN");
    ASSERT_GT(walkIn, 0);
    EXPECT_EQ(patients->textMatrix(walkIn, 5), QStringLiteral("100001"));
    // Only a modal handler is queued, with no message, because the registration form is expected
    // to open straight away.
    script.onModal("frmPERegister", [](QDialog *d) { d->reject(); });
    doubleClick(patients, walkIn);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(standins::entriesOf("frmPERegister").contains("txtBirth=03/14/1985"));
}

TEST_P(SearchRoadTest, ResultEntryFindsOpenRequestsAndOpensTheOnlyOneWithItsExaminer)
{
    freshClient(QString());
    platform::Form *w = app::dispatch::resultEntry(false, nullptr);  // "&P.E. Result Entry", not ticked
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchRequest"));
    platform::Grid *patients = grid(w, "grdPatient");

    // "-ANT": the letters anywhere in the last name.
    typeInto(w, "txtLastname", "-ANT");
    // In the request grid, column 9 holds the admission number.
    pressEnter(w, "txtLastname");
    EXPECT_GT(rowWith(patients, 9, "500003B"), 0);
    // Several matches only fill the list; nothing opens.
    EXPECT_GT(text(w, "lblNumber").toInt(), 1);

    // The handler is queued before the search because a single match opens the result entry form
    // at once. The lower-case control number typed below still finds its request.
    script.onModal(gFormSlots.resultEntryForm, [](QDialog *d) { d->reject(); });
    typeInto(w, "txtControlNo", "c-26005");
    pressEnter(w, "txtControlNo");
    EXPECT_TRUE(script.done());
    // One match, so the label shows 1.
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("1"));
    const QStringList sheet = standins::entriesOf(gFormSlots.resultEntryForm);
    EXPECT_TRUE(sheet.contains(QString::fromUtf8("txtSname=NUÑEZ")));
    EXPECT_TRUE(sheet.contains("txtIDNum=500005B"));
    // Opening the only request also fills the global examiner code and name from that request.
    EXPECT_EQ(gExaminerCode, QStringLiteral("D002"));
    EXPECT_TRUE(gExaminerName.startsWith(QStringLiteral("VILLANUEVA, CARMEN")));

    // Nothing found: the list is emptied and nothing opens again.
    typeInto(w, "txtLastname", "NOBODY");
    // The search runs from the same window, with the result entry form from the last search
    // already rejected.
    pressEnter(w, "txtLastname");
    EXPECT_EQ(text(w, "lblNumber"), QStringLiteral("0"));
    // No message is shown for an empty result.
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_P(SearchRoadTest, ResultEntryReachesTheGeneralExaminationSheet)
{
    freshClient(QString(), QString(), false);
    platform::Form *w = app::dispatch::resultEntry(false, nullptr);
    ASSERT_NE(w, nullptr);
    // The handler below is keyed by this slot's form name, so the name has to be a registered form
    // for the dialog to be caught.
    ASSERT_TRUE(platform::Forms::instance().isRegistered(gFormSlots.resultEntryForm));
    QMap<QString, QVariant> seen;
    // The values are read inside the handler while the dialog is still shown, and only then is the
    // dialog rejected.
    script.onModal(gFormSlots.resultEntryForm, [&seen](QDialog *d) {
        for (const char *control : {"txtSname", "txtContNo", "txtHospNo", "txtIDNum", "txtCode", "txtCompany",
                                    "txtTransNo", "dtExamDate"})
            seen.insert(QString::fromLatin1(control), platform::controls::value(d, QString::fromLatin1(control)));
        d->reject();
    });
    typeInto(w, "txtControlNo", "C-26005");
    pressEnter(w, "txtControlNo");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(seen.value("txtSname").toString(), QString::fromUtf8("NUÑEZ"));
    EXPECT_EQ(seen.value("txtContNo").toString(), QStringLiteral("C-26005"));
    EXPECT_EQ(seen.value("txtHospNo").toString(), QStringLiteral("100005"));
    EXPECT_EQ(seen.value("txtIDNum").toString(), QStringLiteral("500005B"));
    EXPECT_EQ(seen.value("txtCode").toString(), QStringLiteral("AR-1003"));
    EXPECT_EQ(seen.value("txtCompany").toString(), QStringLiteral("HARBOUR FOODS INC."));
    EXPECT_EQ(seen.value("txtTransNo").toString(), QStringLiteral("105"));
    // The examination date defaults to today on the client's clock.
    EXPECT_EQ(seen.value("dtExamDate").toDate(), QDate::currentDate());
}

TEST_P(SearchRoadTest, CompanyPaneListsTheCompanysVisits)
{
    freshClient(QString());
    platform::Form *w = app::dispatch::postPackage(true);
    // Clicking the label fills the company grid, whose column 1 holds the company name.
    platform::controls::click(w, "lblGo");
    platform::Grid *companies = grid(w, "grdCompany");
    const int northstar = rowWith(companies, 1, "NORTHSTAR MARINE");
    ASSERT_GT(northstar, 0);
    companies->setRow(northstar);
    // Return on a company row lists that company's visits in the patient grid without opening any
    // form.
    QTest::keyClick(companies, Qt::Key_Return);
    platform::Grid *patients = grid(w, "grdPatient");
    EXPECT_GT(rowWith(patients, 13, "500003B"), 0);
    EXPECT_GT(rowWith(patients, 13, "500004B"), 0);
    EXPECT_EQ(text(w, "lblNumber"), QString::number(patients->rows() - 1));
    EXPECT_TRUE(standins::log().isEmpty()) << "a company's list opens nothing by itself";
}

TEST_P(SearchRoadTest, OutPatientSearchSearchesWhatEachBoxNames)
{
    struct Case {
        const char *box;
        const char *typed;
        QStringList lastNames;  // as listed; one opens the out-patient request at once
    };
    // Each case names the box that is searched. A single expected name means the out-patient
    // request form opens at once; an empty list means nothing is found.
    const QList<Case> cases = {
        {"txtLastname", "dela", {"DELA CRUZ", "DELA ROSA"}},
        {"txtFirstname", "pedro", {"DELA ROSA"}},
        {"txtFirstname", "ma", {"SANTOS"}},
        {"txtHospNo", "100005", {QString::fromUtf8("NUÑEZ")}},
        {"txtFirstname", "nobody", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts with a fresh client and sets the task mode before frmSearcher is shown,
        // because the task mode decides which search the window runs.
        freshClient(QStringLiteral("SearchOutPatient"));
        gTaskMode = QStringLiteral("SearchOutPatient");
        platform::Form *w = app::dispatch::showWindow(QStringLiteral("frmSearcher"));
        ASSERT_NE(w, nullptr);
        standins::clearLog();
        // The handler is queued only when exactly one row is expected, since only that case opens
        // a form.
        if (c.lastNames.size() == 1)
            script.onModal(QStringLiteral("frmOutRequest"), [](QDialog *d) { d->reject(); });
        typeInto(w, c.box, QString::fromLatin1(c.typed));
        pressEnter(w, c.box);
        platform::Grid *patients = grid(w, "grdPatient");
        QStringList listed;
        // Rows with an empty last name are skipped, so blank padding rows in the grid do not count
        // as matches.
        for (int r = 1; r < patients->rows(); ++r)
            if (!patients->textMatrix(r, 1).isEmpty())
                listed << patients->textMatrix(r, 1);
        EXPECT_EQ(listed, c.lastNames);
        EXPECT_EQ(text(w, "lblNumber"), QString::number(c.lastNames.size()));
        if (c.lastNames.size() == 1)
            EXPECT_TRUE(standins::entriesOf("frmOutRequest").contains(QStringLiteral("txtSname=") + c.lastNames.at(0)));
        EXPECT_TRUE(script.done());
        // Unloading here keeps this case's searcher and forms away from the next case.
        platform::Forms::instance().unloadAll();
    }
}

// A patient whose zip code has no row in the address list keeps the
// province of the master record in the out-patient search's list and in
// the consultation it opens, as the zip code's pick list would show it.
TEST_P(SearchRoadTest, AProvinceKeptWithoutAnAddressRowIsListedAndHandedOn)
{
    // Deleting the zip code's address row and pointing the master record at that zip with its own
    // province leaves a patient whose province exists only on the master record.
    t.db().exec(QStringLiteral("DELETE FROM BUILD_FILE.tbCoAddress WHERE ZipCode = '4999'"));
    t.db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET ZipCode = '4999', Province = 'NORTH VELMAR' "
                               "WHERE HospNum = '100003'"));
    freshClient(QStringLiteral("SearchOutConsultation"), QString(), false);
    platform::Form *w = app::dispatch::showWindow(QStringLiteral("frmSearcher"));
    ASSERT_NE(w, nullptr);
    QString town;
    // The town box is read while the consultation dialog is open, before it is rejected.
    script.onModal(QStringLiteral("frmOutConsultation"), [&town](QDialog *d) {
        town = text(d, QStringLiteral("txtTown"));
        d->reject();
    });
    typeInto(w, "txtHospNo", QStringLiteral("100003"));
    pressEnter(w, "txtHospNo");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(town, QStringLiteral("NORTH VELMAR"));
    platform::Grid *patients = grid(w, "grdPatient");
    // Heading row plus exactly one data row.
    ASSERT_EQ(patients->rows(), 2);
    QStringList listed;
    // The province's column is not fixed here, so every column of the one data row is collected
    // and searched.
    for (int c = 1; c < patients->cols(); ++c)
        listed << patients->textMatrix(1, c);
    EXPECT_TRUE(listed.contains(QStringLiteral("NORTH VELMAR"))) << listed.join(QLatin1Char('|')).toStdString();
}

// What each search window lists, shown as the forms show it on either
// engine: headings in words, sex and civil status as words, dates as
// mm/dd/yyyy, and the company's name under "Company".
TEST_P(SearchRoadTest, ListsShowHeadingsCodesAndDatesAsTheFormsDo)
{
    // This examination gives the seafarer inquiry something to list for "santos"; the bound date
    // parameter fills TransDate.
    t.db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, "
                               "Recommendation, TransDate) VALUES ('100003', '500003B', 'SANTOS', 'MARIA', 'F', ?)"),
                {QDateTime(QDate(2026, 12, 2), QTime(10, 0))});
    // Kind chooses how each cell is checked below; Text cells are not checked.
    enum Kind { Text, Date, Sex, CivilStatus, CompanyName };
    struct Column {
        const char *heading;
        Kind kind;
    };
    struct Case {
        const char *name;
        std::function<platform::Form *()> open;
        const char *typed;
        const char *grid;
        bool clickPatient;  // the list is the one a click on the first patient fills
        QList<Column> columns;  // from grid column 1
        const char *box = "txtLastname";  // where the name is typed
    };
    // Returns an opener that sets the task mode before showing frmSearcher, so each case builds
    // the search it names.
    const auto searcher = [](const char *mode) {
        return [mode] {
            gTaskMode = QString::fromLatin1(mode);
            return app::dispatch::showWindow(QStringLiteral("frmSearcher"));
        };
    };
    const QList<Column> patientColumns{{"Last Name", Text},   {"First Name", Text},    {"Middle Name", Text},
                                       {"Control No.", Text}, {"Hospital #", Text},    {"Civil Status", CivilStatus},
                                       {"Sex", Sex},          {"Birth Date", Date},    {"Nature of Work", Text},
                                       {"SSS No.", Text},     {"Account No.", Text},   {"Company", CompanyName},
                                       {"Admission No.", Text}};
    const QList<Case> cases{
        {"patient search", [] { return app::dispatch::postPackage(true); }, "dela", "grdPatient", false, patientColumns},
        {"out-patient search", searcher("SearchOutPatient"), "dela", "grdPatient", false,
         {{"Last Name", Text}, {"First Name", Text}, {"Middle Name", Text}, {"Hospital #", Text},
          {"Civil Status", CivilStatus}, {"Sex", Sex}, {"Birth Date", Date}, {"Age", Text}, {"Admission No.", Text},
          {"Company Code", Text}, {"Company", CompanyName}, {"Street", Text}, {"Barangay", Text}, {"Town", Text}}},
        {"request search", [] { return app::dispatch::resultEntry(false, nullptr); }, "-an", "grdPatient", false,
         {{"Last Name", Text}, {"First Name", Text}, {"Middle Name", Text}, {"Control No.", Text},
          {"Hospital #", Text}, {"Account No.", Text}, {"Company", CompanyName}, {"Trans. No.", Text},
          {"Admission No.", Text}, {"Examiner Code", Text}, {"Examiner", Text}}},
        {"inquiry examinees", [] { return seafarerInquiry(); }, "santos", "grdPatient", false,
         {{"Last Name", Text}, {"First Name", Text}, {"Middle Name", Text}, {"Control No.", Text},
          {"Hospital #", Text}, {"Examination Date", Date}}},
        {"inquiry results", [] { return seafarerInquiry(); }, "santos", "grdResults", true,
         {{"Admission No.", Text}, {"Examination Date", Date}, {"Status", Text}, {"Medical Examiner", Text},
          {"Examiner", Text}, {"Account No.", Text}, {"Company", CompanyName}, {"Hospital #", Text},
          {"Last Name", Text}, {"First Name", Text}, {"Middle Name", Text}, {"Control No.", Text},
          {"Trans. No.", Text}}},
        {"post charges", [] { return app::dispatch::showWindow(QStringLiteral("frmPostCharge")); }, "dela", "grdPatient",
         false,
         {{"Last Name", Text}, {"First Name", Text}, {"Middle Name", Text}, {"Control No.", Text}, {"Hospital #", Text},
          {"Admission No.", Text}, {"Sex", Sex}, {"Package Code", Text}, {"RefNum", Text}, {"Examination Date", Date}},
         "txtPatname"},
    };
    // Two-digit month, two-digit day and four-digit year, e.g. "03/14/1985". An empty date cell is
    // allowed below.
    const QRegularExpression mmddyyyy(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    // An empty civil status is allowed; sex must be one of the two words.
    const QStringList sexes{"Male", "Female"}, civilStatuses{"", "Single", "Married", "Separated", "Widow/er"};
    // The company of each account code; any other code (the hospital
    // number of a patient who pays) names none.
    const platform::Recordset companies =
        t.db().query(QStringLiteral("SELECT AccountNum, Company FROM BUILD_FILE.tbCoCompany"));
    // QHash::value returns an empty string for an unknown code, so a patient's own hospital number
    // in the account column expects an empty company.
    QHash<QString, QString> companyOf;
    for (int r = 0; r < companies.recordCount(); ++r)
        companyOf.insert(companies.textAt(r, QStringLiteral("AccountNum")), companies.textAt(r, QStringLiteral("Company")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshClient(QString());
        platform::Form *w = c.open();
        ASSERT_NE(w, nullptr);
        typeInto(w, c.box, QString::fromLatin1(c.typed));
        pressEnter(w, c.box);
        // This list is filled by clicking the first patient. The click goes to the viewport at the
        // centre of cell (1, 1), mapped from grid to viewport coordinates.
        if (c.clickPatient) {
            platform::Grid *patients = grid(w, "grdPatient");
            QTest::mouseClick(patients->viewport(), Qt::LeftButton, {},
                              patients->viewport()->mapFrom(patients, patients->cellRect(1, 1).center()));
        }
        platform::Grid *g = grid(w, c.grid);
        ASSERT_GE(g->rows(), 2);
        // Checked after the row count, so an empty grid fails here before the cell loop runs.
        ASSERT_TRUE(search::rowHasData(g, 1)) << "something is listed";
        QStringList headings, expected;
        // Headings start at grid column 1, skipping column 0, and are trimmed before comparing.
        for (int col = 1; col < g->cols(); ++col)
            headings << g->textMatrix(0, col).trimmed();
        for (const Column &col : c.columns)
            expected << QString::fromLatin1(col.heading);
        EXPECT_EQ(headings, expected);
        // indexOf returns -1 for a missing heading, so max picks whichever of the two headings the
        // list has, and +1 turns the heading index into a grid column. For example, "Company Code"
        // at index 9 in the out-patient list gives grid column 10. Lists with neither heading have
        // no CompanyName column, so the resulting 0 is never read.
        const int account = std::max(headings.indexOf("Account No."), headings.indexOf("Company Code")) + 1;
        for (int r = 1; r < g->rows(); ++r)
            for (int col = 0; col < c.columns.size(); ++col) {
                const QString shown = g->textMatrix(r, col + 1);
                SCOPED_TRACE(QStringLiteral("row %1, %2: \"%3\"").arg(r).arg(c.columns[col].heading, shown).toStdString());
                switch (c.columns[col].kind) {
                case Date: EXPECT_TRUE(shown.isEmpty() || mmddyyyy.match(shown).hasMatch()); break;
                case Sex: EXPECT_TRUE(sexes.contains(shown)); break;
                case CivilStatus: EXPECT_TRUE(civilStatuses.contains(shown)); break;
                // The company is checked against the account cell's stored text, trimmed, rather
                // than against what that cell shows.
                case CompanyName: EXPECT_EQ(shown, companyOf.value(g->storedText(r, account).trimmed())); break;
                case Text: break;
                }
            }
        // Unloaded per case, so the next opener builds its window afresh.
        platform::Forms::instance().unloadAll();
    }
}

TEST_P(SearchRoadTest, AListStopsAtItsLengthAndSaysThatMoreMatched)
{
    // A thousand examinations of ZETA beside the demo's own few.
    t.db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, TransDate) "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                               "SELECT 'Z' || i, 'Z' || i || 'B', 'ZETA', 'ANA', ? FROM n"),
                {QDateTime(QDate(2026, 12, 1), QTime(10, 0))});
    // One exam row named SANTOS, so "sant" finds exactly one row and the name order puts it before
    // the ZETA rows.
    t.db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, TransDate) "
                               "VALUES ('100003', '500003B', 'SANTOS', 'MARIA', ?)"),
                {QDateTime(QDate(2026, 12, 2), QTime(10, 0))});
    freshClient(QString());
    platform::Form *w = seafarerInquiry();
    ASSERT_NE(w, nullptr);
    platform::Grid *patients = grid(w, "grdPatient");
    struct Case {
        const char *typed;
        int rows;
        const char *count;
    };
    // With empty boxes more than a thousand rows match, so the list stops at 1000 and the label
    // adds "+". "zeta" matches exactly 1000 rows, so the label shows no "+".
    const Case cases[] = {
        {"", 1000, "1000+"},  // empty boxes: every examination, the first thousand by name
        {"zeta", 1000, "1000"},
        {"sant", 1, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The box is emptied first, so each case's text is searched on its own.
        platform::controls::setText(w, QStringLiteral("txtLastname"), QString());
        typeInto(w, "txtLastname", QString::fromLatin1(c.typed));
        pressEnter(w, "txtLastname");
        EXPECT_EQ(patients->rows() - 1, c.rows);
        EXPECT_EQ(text(w, "lblNumber"), QString::fromLatin1(c.count));
    }
    // Checked after the last case, whose single row is that name.
    EXPECT_EQ(patients->textMatrix(1, 1), QStringLiteral("SANTOS")) << "by name";
}

// One instantiation per backend from testBackends, each named by backendName.
INSTANTIATE_TEST_SUITE_P(Engines, SearchRoadTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_searchroads
