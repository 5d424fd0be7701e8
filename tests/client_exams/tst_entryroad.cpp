#include "client_exams/FamilyFixture.h"

#include <tuple>

#include "app/ExamKey.h"
#include "app/ReportService.h"
#include "platform/report/Report.h"
#include "search/TaskDispatch.h"

namespace tst_entryroad {

using namespace platform;
using namespace family_tests;

namespace {

// The company entry list's road, as the user takes it twice: a request is
// opened, a box typed into and saved; opened again, it shows what was
// stored, and an untouched save keeps it. Two walk-ins of the same name
// ("WALKIN" both, told apart by their requests' charge slips) keep their
// own examinations.
class EntryRoadTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        client_exams::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        gResultEntryOpened = 0;
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
        gResultEntryOpened = 0;
    }

    // A company entry list row: 1-3 names, 4 control, 5 hospital number,
    // 6-7 company, 8 the charge slip, 9 the admission number, 10-11 examiner.
    static QStringList requestRow(const QString &hosp, const QString &slip, const QString &id = "WALKIN")
    {
        return {"", "O'BRIEN", "PATRICK", "", "C-1", hosp, "", "", slip, id, "D001", "REYES, ANTONIO LIM"};
    }

    // Opens the row through the route; `work` types on the sheet, then the
    // examination is saved.
    void openAndSave(const app::ClientFamily &f, const QStringList &row, std::function<void(QDialog *)> work)
    {
        ScriptedMessages script;
        script.onModal(f.sheet, [&](QDialog *d) {
            work(d);
            if (f.gated)
                controls::click(d, "cmdNext");
            controls::click(d, "cmdSave");
        });
        if (f.gated)
            script.onModal(f.companion, [](QDialog *c) { controls::click(c, "cmdOk"); });
        script.expect(kSaved);
        ASSERT_TRUE(search::runRoute(*search::companyRoute(f.entryMode), row));
        EXPECT_TRUE(script.done());
    }

    QString stored(const app::ClientFamily &f, const char *column, const QString &slip)
    {
        const Recordset rs = t.db().call("VESTREL..spVes_ViewResult", {f.resultFormType, "WALKIN", slip});
        return rs.isEmpty() ? QStringLiteral("<none>") : rs.text(QString::fromLatin1(column));
    }

    TestDatabase t{GetParam()};
};

TEST_P(EntryRoadTest, AReopenedRequestShowsItsStoredResultAndTwoWalkInsKeepTheirOwn)
{
    struct Case {
        const char *family, *box, *column;
    };
    const Case cases[] = {{"Dunmor", "txtPosition", "Position"},
                          {"Brask", "txtPosition", "Position"},
                          {"Selbrook", "txtMarks", "Mark"},
                          {"Quaylo", "txtBuilt", "Built"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const app::ClientFamily &f = app::clientFamily(QString::fromLatin1(c.family));
        gTaskMode = f.entryMode;
        gCompanyCode = f.companyCode;
        const QString box = QString::fromLatin1(c.box);
        openAndSave(f, requestRow("100002", "7001"), [&](QDialog *d) { controls::setText(d, box, "FIRST"); });
        openAndSave(f, requestRow("100003", "7002"), [&](QDialog *d) { controls::setText(d, box, "SECOND"); });
        // Opened again from the list: the stored result, not an empty sheet; saved untouched, it stays.
        QString shown;
        openAndSave(f, requestRow("100002", "7001"), [&](QDialog *d) { shown = controls::text(d, box); });
        EXPECT_EQ(shown, "FIRST");
        EXPECT_EQ(stored(f, c.column, "7001"), "FIRST");
        EXPECT_EQ(stored(f, c.column, "7002"), "SECOND");
        EXPECT_EQ(stored(f, "Revision", "7001"), "2");
        // Each walk-in's printed form is his own.
        for (const auto &[slip, own, other] : {std::tuple{"7001", "FIRST", "SECOND"}, std::tuple{"7002", "SECOND", "FIRST"}}) {
            QString database = QStringLiteral("VesTrel");
            const QString text = app::prepareReport(database, programFolder() + QLatin1Char('\\') + f.reports.first().file,
                                                    {f.resultFormType, "WALKIN", slip})
                                     ->document()
                                     .toText();
            EXPECT_TRUE(text.contains(QLatin1String(own))) << slip;
            EXPECT_FALSE(text.contains(QLatin1String(other))) << slip;
        }
    }
}

TEST_P(EntryRoadTest, ASheetOpenedBeforeAnotherWorkstationSavedIsRefusedAndKeepsItsEntries)
{
    const app::ClientFamily &f = app::clientFamily("Selbrook");
    gTaskMode = f.entryMode;
    gCompanyCode = f.companyCode;
    ScriptedMessages script;
    script.onModal(f.sheet, [&](QDialog *d) {
        // Meanwhile another workstation stores this walk-in's examination.
        t.openAnother()->exec("INSERT INTO Vestrel.tbVestrelPESelbrook (IDNum, TransNum, Revision, Mark) "
                              "VALUES ('WALKIN', '7001', 1, 'THEIRS')");
        controls::setText(d, "txtMarks", "MINE");
        controls::click(d, "cmdSave");
        EXPECT_EQ(controls::text(d, "txtMarks"), "MINE") << "the entries stay";
        controls::click(d, "cmdCancel");
    });
    script.expect("Data NOT saved: A result of ID No. WALKIN, Transaction No. 7001 is stored already (saved since this "
                  "sheet was opened empty). Nothing was saved: open the examination again to see the stored result.");
    ASSERT_TRUE(search::runRoute(*search::companyRoute(f.entryMode), requestRow("100002", "7001")));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(stored(f, "Mark", "7001"), "THEIRS");
}

// A walk-in's request listed without its charge slip: the save is refused
// in the sheet's own words (its boxes "ID No." and "Transaction No."),
// never by the name of the store behind it.
TEST_P(EntryRoadTest, AWalkInWithoutItsTransactionNoIsRefusedInTheSheetsWords)
{
    const app::ClientFamily &f = app::clientFamily("Dunmor");
    gTaskMode = f.entryMode;
    gCompanyCode = f.companyCode;
    ScriptedMessages script;
    script.onModal(f.sheet, [&](QDialog *d) {
        controls::setText(d, "txtPosition", "WELDER");
        if (f.gated)
            controls::click(d, "cmdNext");
        controls::click(d, "cmdSave");
        d->reject();
    });
    if (f.gated)
        script.onModal(f.companion, [](QDialog *c) { controls::click(c, "cmdOk"); });
    script.expect("Data NOT saved: Every walk-in has the ID No. \"WALKIN\"; without the Transaction No. of the walk-in's "
                  "request the examination cannot be told from another's. Nothing was saved.");
    ASSERT_TRUE(search::runRoute(*search::companyRoute(f.entryMode), requestRow("100002", "")));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEDunmor").toInt(), 0);
}

// A walk-in's examination stored before each walk-in's was kept under its
// own slip opens from no request: the doctor is told it exists and where it
// opens; another walk-in's request tells nothing of it.
TEST_P(EntryRoadTest, AnEarlierWalkInResultWithoutASlipIsToldOfOnItsPatientsRequest)
{
    const app::ClientFamily &f = app::clientFamily("Selbrook");
    gTaskMode = f.entryMode;
    gCompanyCode = f.companyCode;
    t.db().exec("INSERT INTO Vestrel.tbVestrelPESelbrook (IDNum, TransNum, HospNum, Mark) VALUES ('WALKIN', '', '100002', 'EARLIER')");
    t.db().exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, RefNum) VALUES ('WALKIN', '100002', '7001'), "
                "('WALKIN', '100003', '7002')");
    auto open = [&](const QStringList &row, bool told) {
        ScriptedMessages script;
        if (told)
            script.expect(app::walkInResultWithoutSlipText());
        script.onModal(f.sheet, [&](QDialog *d) {
            EXPECT_EQ(controls::text(d, "txtMarks"), "") << "the earlier result is not shown as this request's";
            controls::click(d, "cmdCancel");
        });
        ASSERT_TRUE(search::runRoute(*search::companyRoute(f.entryMode), row));
        EXPECT_TRUE(script.done());
    };
    open(requestRow("100002", "7001"), true);
    open(requestRow("100003", "7002"), false);
    EXPECT_TRUE(app::walkInResultWithoutSlipText().contains("Inquiry/Update of Patient's Result"));
    // Where it is said to open, it opens: the inquiry's list shows it without a slip.
    EXPECT_EQ(stored(f, "Mark", ""), "EARLIER");
}

INSTANTIATE_TEST_SUITE_P(Backends, EntryRoadTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_entryroad
