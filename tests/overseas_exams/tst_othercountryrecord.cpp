/*
 * Tests the overseas examination record built from clsOtherCountry's definition, once for each
 * database backend. The checks cover the definition's saved member list against the save
 * procedure's argument order, and a save that sends the values unaltered while a load reads them
 * back with names looked up. They also cover a load that finds no row and clears the saved
 * members, and the revision each save carries, so that a stale or duplicate save is refused.
 * Failing saves must show one error message and leave both the store and the record unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "app/TextRecord.h"
#include "overseas_exams/clsOtherCountry.h"
#include "platform/db/Procedures.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_othercountryrecord {

using namespace platform;
using overseas_exams::clsOtherCountry;

namespace {

// The save procedure under the name the spy watches and the Procedures registry holds; the "could
// not find" reason in the failure test is built from it too.
const QString kSave = QStringLiteral("VesTrel..spVes_SavePEOtherCountry");

class OtherCountryRecordTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // A user is logged in before each case and cleared after it, so no case sees another's login.
    void SetUp() override { suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST")); }
    void TearDown() override { suite::currentUser().clear(); }

    // A record holding a distinct text in every saved member: "v1" ... "v133",
    // with the key, the date and a few texts as a user would type them.
    static app::TextRecord filled(const QString &id)
    {
        app::TextRecord r(clsOtherCountry());
        const QStringList saved = clsOtherCountry().saved;
        // Member i (counted from zero) gets "v" and i + 1, so index 0 holds "v1" and AccountNum,
        // the fourth, holds "v4", which the empty-load test reads back.
        for (int i = 0; i < saved.size(); ++i)
            r.set(saved.at(i), QStringLiteral("v%1").arg(i + 1));
        // These overwrite the numbered texts; ResultDate must be MM/dd/yyyy, as the "not a date"
        // case shows.
        r.set("HospNum", "100002");
        r.set("IDNum", id);
        r.set("Remarks", "  O'Brien's  remark ");
        r.set("Examiner", "D001");
        r.set("DeptHead", "D003");
        r.set("ResultDate", "03/05/2026");
        return r;
    }
    // Counts every row of the table whatever its key, so a count of 1 after two saves of one key
    // means the second replaced the first.
    int storedRows() { return t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEOtherCountry").toInt(); }

    // Built per test from the backend parameter, so each case starts on its own database.
    TestDatabase t{GetParam()};
};

TEST_P(OtherCountryRecordTest, DefinitionListsTheSavedMembersInArgumentOrder)
{
    const QStringList saved = clsOtherCountry().saved;
    ASSERT_EQ(saved.size(), 133);
    struct Place {
        int number;
        const char *member;
    };
    // Numbers count arguments from 1; the loop subtracts one, so {131, "Examiner"} checks
    // saved.at(130).
    const Place places[] = {{1, "HospNum"},     {4, "AccountNum"},  {16, "VisualAcuity"}, {25, "ColorVision1"},
                            {28, "Hearing2"},    {29, "PE1"},        {51, "PE23"},         {52, "PEFindings1"},
                            {74, "PEFindings23"}, {75, "UpperR1"},   {83, "UpperL1"},      {91, "LowerR1"},
                            {106, "LowerL8"},    {107, "XrayChest"}, {113, "UnrineFindings"}, {127, "PsychologicalTest"},
                            {131, "Examiner"},   {132, "DeptHead"},  {133, "ResultDate"}};
    for (const Place &p : places)
        EXPECT_EQ(saved.at(p.number - 1), QString::fromLatin1(p.member)) << p.number;
    // The names are members a record can read but never sends to the procedure.
    for (const char *unsent : {"LastName", "FirstName", "MiddleName", "ExaminerName", "DeptHeadName"})
        EXPECT_FALSE(saved.contains(QString::fromLatin1(unsent))) << unsent;

    app::TextRecord r(clsOtherCountry());
    // An unsent member still reads, empty at first, while a name outside the definition throws
    // logic_error on both set and get.
    EXPECT_EQ(r.get("ExaminerName"), "");
    EXPECT_THROW(r.set("Nickname", "x"), std::logic_error);
    EXPECT_THROW(r.get("Nickname"), std::logic_error);
}

TEST_P(OtherCountryRecordTest, SaveSendsTheValuesUntouchedAndALoadReadsThemBack)
{
    // The spaces around the ID show the store trims the key, while the values sent stay as typed.
    app::TextRecord r = filled("  OC-1 ");
    r.set("ExaminerName", "not sent");
    {
        ProcedureSpy spy;
        spy.watch(kSave);
        ASSERT_TRUE(r.Save_Data());
        ASSERT_EQ(spy.calls().size(), 1);
        // The values, then the request's slip and the revision loaded (none).
        EXPECT_EQ(spy.calls().at(0).args, (r.savedValues() + QStringList{"", ""}));
        // Index 128 (argument 129) is Remarks, which still carries its leading, inner and trailing
        // spaces and its apostrophe.
        EXPECT_EQ(spy.calls().at(0).args.value(128), "  O'Brien's  remark ");
    }
    // Saving leaves a member it does not send as it was.
    EXPECT_EQ(r.get("ExaminerName"), "not sent");

    app::TextRecord back(clsOtherCountry());
    // Set beforehand so the check below proves the load overwrote it.
    back.set("LastName", "EARLIER");
    ASSERT_TRUE(back.Search_Data("OC-1"));
    const QStringList saved = clsOtherCountry().saved;
    for (const QString &member : saved) {
        // Both are skipped because they come back changed: the key trimmed, the date read back
        // starting "2026-03-05" rather than as typed.
        if (member == "IDNum" || member == "ResultDate")
            continue;
        EXPECT_EQ(back.get(member), r.get(member)) << member.toStdString();
    }
    EXPECT_EQ(back.get("IDNum"), "OC-1");  // the store keys the trimmed ID No.
    EXPECT_TRUE(back.get("ResultDate").startsWith("2026-03-05"));
    // The names come from the patient file and the doctor table.
    EXPECT_EQ(back.get("LastName"), "O'BRIEN");
    EXPECT_EQ(back.get("FirstName"), "PATRICK");
    EXPECT_EQ(back.get("MiddleName"), "");
    EXPECT_EQ(back.get("ExaminerName"), "REYES, ANTONIO LIM");
    // The doctor table's trailing space survives the load.
    EXPECT_EQ(back.get("DeptHeadName"), "HALVORSEN, ERIK ");

    // A second save of the key replaces its row.
    r.set("Remarks", "second");
    r.set("Examiner", "D999");
    ASSERT_TRUE(r.Save_Data());
    // Still one row: the second save of OC-1 replaced the first.
    EXPECT_EQ(storedRows(), 1);
    ASSERT_TRUE(back.Search_Data("OC-1"));
    EXPECT_EQ(back.get("Remarks"), "second");
    EXPECT_EQ(back.get("ExaminerName"), "");  // a code the doctor table does not know
}

TEST_P(OtherCountryRecordTest, ALoadWithoutARowEmptiesAllButTheNames)
{
    app::TextRecord stored = filled("OC-2");
    // The hospital number is not in the patient file, yet the save stands.
    stored.set("HospNum", "NOSUCH");
    ASSERT_TRUE(stored.Save_Data());

    app::TextRecord r(clsOtherCountry());
    // A hospital number the patient file does not hold: the names go empty, the load stands.
    r.set("LastName", "EARLIER");
    ASSERT_TRUE(r.Search_Data("OC-2"));
    EXPECT_EQ(r.get("LastName"), "");
    EXPECT_EQ(r.get("AccountNum"), "v4");

    r.set("LastName", "KEPT");
    // One unknown key and one empty key; stale values set before each load prove that a failed
    // load clears them.
    for (const QString &key : {QStringLiteral("OC-404"), QString()}) {
        r.set("AccountNum", "stale");
        r.set("ExaminerName", "stale");
        ProcedureSpy spy;
        spy.watch("Vestrel..spVes_ViewResult").watch("Vestrel..spVes_SearchPatientsInfo");
        EXPECT_FALSE(r.Search_Data(key));
        // An empty key asks nothing; neither looks the names up.
        EXPECT_EQ(spy.calls().size(), key.isEmpty() ? 0 : 1);
        for (const QString &member : clsOtherCountry().saved)
            EXPECT_EQ(r.get(member), "") << member.toStdString();
        EXPECT_EQ(r.get("ExaminerName"), "");
        // A failed load leaves the names alone; only the saved members and ExaminerName are
        // emptied.
        EXPECT_EQ(r.get("LastName"), "KEPT");
    }
}

// A save sends the revision read for the examination the record names now:
// a key typed with spaces is the same examination, another key a new one.
TEST_P(OtherCountryRecordTest, ASaveCarriesTheRevisionOfTheExaminationItWasOpenedFor)
{
    ASSERT_TRUE(filled("OC-1").Save_Data());
    app::TextRecord spaced(clsOtherCountry()), other(clsOtherCountry()), empty(clsOtherCountry()),
        moved(clsOtherCountry());
    ASSERT_TRUE(spaced.Search_Data(" OC-1 "));
    ASSERT_TRUE(other.Search_Data("OC-1"));
    ASSERT_TRUE(moved.Search_Data("OC-1"));
    // The failed load gives empty no revision, so a save of it counts as a new examination.
    ASSERT_FALSE(empty.Search_Data("OC-404"));
    for (app::TextRecord *r : {&spaced, &other, &moved})
        r->set("ResultDate", "03/05/2026");  // as the window gives it back

    QString failure;
    spaced.set("Remarks", "first");
    EXPECT_TRUE(spaced.Save_Data(&failure)) << failure.toStdString();
    // The second save succeeds only because the first moved spaced's revision on to the new one.
    EXPECT_TRUE(spaced.Save_Data(&failure)) << "its own save moved its revision on: " << failure.toStdString();

    other.set("Remarks", "stale");
    // other read the same revision as spaced, but spaced has since saved twice, so other's
    // revision is stale.
    EXPECT_FALSE(other.Save_Data(&failure));
    EXPECT_TRUE(failure.contains("was changed at another workstation")) << failure.toStdString();

    // empty copies every saved member, key OC-1 included, but loaded nothing, so its save as new
    // meets the stored row.
    for (const QString &member : clsOtherCountry().saved)
        empty.set(member, filled("OC-1").get(member));
    EXPECT_FALSE(empty.Save_Data(&failure));
    EXPECT_TRUE(failure.contains("is stored already")) << failure.toStdString();

    // Opened on OC-1, saved as OC-2: a new examination, OC-1 untouched.
    moved.set("IDNum", "OC-2");
    EXPECT_TRUE(moved.Save_Data(&failure)) << failure.toStdString();
    // OC-2 was added as a second row, not moved over OC-1.
    EXPECT_EQ(storedRows(), 2);
    app::TextRecord back(clsOtherCountry());
    ASSERT_TRUE(back.Search_Data("OC-1"));
    // OC-1 still holds spaced's "first", so neither the stale save nor the moved save touched it.
    EXPECT_EQ(back.get("Remarks"), "first");
}

TEST_P(OtherCountryRecordTest, AFailedSaveIsShownAndChangesNothing)
{
    struct Case {
        const char *what;
        QString id;
        QString date;
        bool dropProcedure;
        QString reason;
    };
    // Each reason is shown after the "ERROR : " prefix added below, titled "Message" and answered
    // OK.
    const Case cases[] = {
        {"empty key", "", "03/05/2026", false, "spVes_SavePEOtherCountry: the examination has no ID number; nothing was saved."},
        {"not a date", "OC-3", "yesterday", false,
         "spVes_SavePEOtherCountry: value 133 (ResultDate) is not a date (MM/dd/yyyy): \"yesterday\"."},
        {"procedure missing", "OC-3", "03/05/2026", true, "Could not find stored procedure '" + kSave + "'."},
    };
    for (const Case &c : cases) {
        app::TextRecord r = filled(c.id);
        r.set("ResultDate", c.date);
        const QStringList before = r.savedValues();
        std::optional<Procedures::Entry> saved;
        // The registry entry is copied before removal so it can be put back right after the save,
        // with its Writes/Reads access restored; later cases and tests need it.
        if (c.dropProcedure) {
            saved = *Procedures::instance().find(kSave);
            Procedures::instance().remove(kSave);
        }
        ScriptedMessages msgs;
        msgs.expect("ERROR : " + c.reason, "Message", MsgResult::OK);
        const bool ok = r.Save_Data();
        if (saved)
            Procedures::instance().add(kSave, saved->body, saved->writes ? Procedures::Access::Writes : Procedures::Access::Reads);
        EXPECT_FALSE(ok) << c.what;
        // A failed save leaves the record's values as they were.
        EXPECT_EQ(r.savedValues(), before);
        EXPECT_EQ(storedRows(), 0) << c.what;
    }
}

// Runs every case once per backend that testBackends returns, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, OtherCountryRecordTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_othercountryrecord
