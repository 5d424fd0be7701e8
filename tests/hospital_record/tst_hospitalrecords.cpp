/*
 * Tests the three hospital-record definitions, clsMedHistTVN, clsPhyExamTVN and
 * clsPhyExamTVNOthers. app::TextRecord uses them to save members in a fixed order and read them
 * back by ID number. The file also tests the seeded item lists and the stored procedures the
 * examination window relies on. Each test runs once per backend against its own TestDatabase with
 * DOC/TEST logged in, and checks results through SQL or Recordset columns.
 */
#include <gtest/gtest.h>

#include "app/TextRecord.h"
#include "hospital_record/HospitalRecords.h"
#include "platform/db/Procedures.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_hospitalrecords {

using namespace platform;
using namespace hospital_record;

namespace {

// Logs in DOC/TEST before each test and clears the user after it.
class HospitalRecordsTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST")); }
    void TearDown() override { suite::currentUser().clear(); }

    // Calls a procedure on the test database and returns its Recordset.
    Recordset call(const char *procedure, const QVariantList &args)
    {
        return t.db().call(QString::fromLatin1(procedure), args);
    }

    TestDatabase t{GetParam()};
};

TEST_P(HospitalRecordsTest, EachRecordSendsItsMembersInTheProceduresOrder)
{
    struct Place {
        const app::TextRecordDef &def;
        int count;
        int number;
        const char *member;
    };
    // Numbers are 1-based positions in the saved list; for clsMedHistTVN, IDNum at 1 and Result1
    // to Result30 at 2 to 31 leave Others at 32.
    const Place places[] = {
        {clsMedHistTVN(), 32, 1, "IDNum"},         {clsMedHistTVN(), 32, 2, "Result1"},
        {clsMedHistTVN(), 32, 31, "Result30"},     {clsMedHistTVN(), 32, 32, "Others"},
        {clsPhyExamTVN(), 71, 7, "BodyBuilt"},     {clsPhyExamTVN(), 71, 9, "FarVision2"},
        {clsPhyExamTVN(), 71, 17, "HearingAS"},    {clsPhyExamTVN(), 71, 18, "HearingAD"},
        {clsPhyExamTVN(), 71, 20, "Result1"},      {clsPhyExamTVN(), 71, 38, "Findings"},
        {clsPhyExamTVN(), 71, 39, "DentalUpL1"},   {clsPhyExamTVN(), 71, 47, "DentalUpR1"},
        {clsPhyExamTVN(), 71, 55, "DentalLowL1"},  {clsPhyExamTVN(), 71, 70, "DentalLowR8"},
        {clsPhyExamTVN(), 71, 71, "DentalFindings"}, {clsPhyExamTVNOthers(), 18, 4, "ResultA2"},
        {clsPhyExamTVNOthers(), 18, 13, "ResultJ"}, {clsPhyExamTVNOthers(), 18, 17, "MedicalExamineer"},
        {clsPhyExamTVNOthers(), 18, 18, "ExamDate"},
    };
    for (const Place &p : places) {
        // Asserted first so the at() below stays in range.
        ASSERT_EQ(p.def.saved.size(), p.count) << p.def.name.toStdString();
        EXPECT_EQ(p.def.saved.at(p.number - 1), QString::fromLatin1(p.member)) << p.def.name.toStdString() << " " << p.number;
    }
}

TEST_P(HospitalRecordsTest, ASavedRecordLoadsBackAsTypedUnderItsTrimmedKey)
{
    for (const app::TextRecordDef *def : {&clsMedHistTVN(), &clsPhyExamTVN(), &clsPhyExamTVNOthers()}) {
        SCOPED_TRACE(def->name.toStdString());
        app::TextRecord r(*def);
        for (int i = 0; i < def->saved.size(); ++i)
            r.set(def->saved.at(i), QStringLiteral(" it's v%1 ").arg(i + 1));
        // The key is padded; it must be stored trimmed and found by "700001B".
        r.set("IDNum", " 700001B ");
        ASSERT_TRUE(r.Save_Data());

        app::TextRecord back(*def);
        ASSERT_TRUE(back.Search_Data("700001B"));
        EXPECT_EQ(back.get("IDNum"), "700001B");
        // Members after the first come back exactly as typed, spaces included.
        for (int i = 1; i < def->saved.size(); ++i)
            EXPECT_EQ(back.get(def->saved.at(i)), QStringLiteral(" it's v%1 ").arg(i + 1));

        // Saving the key again replaces its row; another key has none.
        r.set(def->saved.last(), "second");
        // A second save under the same key updates that key's row, so the search reads the new
        // value.
        ASSERT_TRUE(r.Save_Data());
        ASSERT_TRUE(back.Search_Data("700001B"));
        EXPECT_EQ(back.get(def->saved.last()), "second");
        // A failed search returns false and empties the members rather than keeping the last
        // record's values.
        EXPECT_FALSE(back.Search_Data("700002B"));
        EXPECT_EQ(back.get(def->saved.last()), "");
    }
}

TEST_P(HospitalRecordsTest, AnEmptyKeyIsRefusedWithTheLowerCaseErrorPrefix)
{
    app::TextRecord r(clsPhyExamTVN());
    r.set("Height", "170");
    ScriptedMessages msgs;
    // Refused before any write: the message has the lower-case "error : " prefix and the procedure
    // name, Save_Data returns false, and the table stays empty.
    msgs.expect("error : spVes_SavePhysicalExamTVN: the examination has no ID number; nothing was saved.", "Message",
                MsgResult::OK);
    EXPECT_FALSE(r.Save_Data());
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhyExamTVN").toInt(), 0);
}

TEST_P(HospitalRecordsTest, TheItemListsHoldTheQuestionnaireFindingsAndExaminations)
{
    struct List {
        const char *table;
        int items;
        const char *last;
    };
    // Each list table, read in SequenceNum order, has its fixed item count and last description.
    for (const List &l : {List{"tbFileMedHistory", 30, "Others"}, List{"tbFileFindings", 18, "Lymph Nodes"},
                          List{"tbFileOthers", 12, "Pregnancy Test"}}) {
        const Recordset rs = t.db().query(QStringLiteral("SELECT * FROM Vestrel.%1 ORDER BY SequenceNum").arg(l.table));
        ASSERT_EQ(rs.recordCount(), l.items) << l.table;
        EXPECT_EQ(rs.textAt(l.items - 1, "Description"), QString::fromLatin1(l.last)) << l.table;
    }
    // Every finding starts from a default.
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbFileFindings WHERE COALESCE(Results, '') = ''").toInt(), 0);

    // A file from before the lists gets them on upgrade; a list the site filled keeps its rows.
    t.db().exec("DELETE FROM Vestrel.tbFileMedHistory");
    // Makes the file look older than the lists: one list empty, one cut to a single row, schema
    // version 10. Reopening must refill only the empty one.
    t.db().exec("DELETE FROM Vestrel.tbFileFindings WHERE SequenceNum > 1");
    t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 10");  // before the lists
    t.close();
    t.open();
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbFileMedHistory").toInt(), 30);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbFileFindings").toInt(), 1);
}

TEST_P(HospitalRecordsTest, TheMasterLookUpFollowsTheRequestToThePatient)
{
    // 500002B has an open and a cancelled request; the open one's patient is read.
    Recordset rs = call("Vestrel..spVes_LoadMasterPatientInformation", {"500002B"});
    // The request with IDNum 500002B leads to its patient; the cancelled request adds no second
    // row.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Sex"), "MALE");
    EXPECT_EQ(rs.text("Age"), "36");
    EXPECT_EQ(rs.text("CivilStatus"), "SINGLE");
    EXPECT_EQ(rs.text("TelNumber"), "0917-555-0102");
    EXPECT_EQ(rs.text("Occupation"), "OILER");
    EXPECT_EQ(rs.text("Employer"), "BLUEWAVE SHIPPING");

    // The request's employer first, the master's while the request has none.
    t.db().exec("UPDATE Patient_Data.tbMaster SET Sex = 'F', CivilStatus = '2', Employer = 'HOME CO' WHERE HospNum = '100003'");
    // Sex 'F' and status '2' come back as words, the master's Employer shows because the request's
    // is null, and the padded key still matches.
    t.db().exec("UPDATE Vestrel.tbVestrelRequest SET Employer = NULL WHERE IDNum = '500003B'");
    rs = call("Vestrel..spVes_LoadMasterPatientInformation", {" 500003B "});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Sex"), "FEMALE");
    EXPECT_EQ(rs.text("CivilStatus"), "MARRIED");
    EXPECT_EQ(rs.text("Employer"), "HOME CO");
    // Every status in the words the Taiwan sheet shows.
    const std::pair<const char *, const char *> words[] = {{"0", "CHILD"},     {"1", "SINGLE"},   {"2", "MARRIED"},
                                                           {"3", "WIDOW"},     {"4", "SEPARATED"}, {"5", "DIVORCED"},
                                                           {"9", ""},          {nullptr, ""}};
    // Codes 0 to 5 map to words; 9 and a null status give an empty text.
    for (const auto &[code, word] : words) {
        t.db().exec("UPDATE Patient_Data.tbMaster SET CivilStatus = ? WHERE HospNum = '100003'",
                    {code ? QVariant(QString::fromLatin1(code)) : QVariant()});
        EXPECT_EQ(call("Vestrel..spVes_LoadMasterPatientInformation", {"500003B"}).text("CivilStatus"), word)
            << (code ? code : "null");
    }

    // Unknown and empty IDs give no row.
    for (const char *unknown : {"NOSUCH", ""})
        EXPECT_EQ(call("Vestrel..spVes_LoadMasterPatientInformation", {unknown}).recordCount(), 0) << unknown;
}

TEST_P(HospitalRecordsTest, SelectorNineListsThePatientsStoredRecordsWithTheTransactionNumber)
{
    // Selector 9 takes the hospital number as its fourth argument; before any save there is
    // nothing to list.
    const Recordset none = call("VESTREL..spVes_SearchResult", {"9", "", "", "100002", "", ""});
    EXPECT_EQ(none.recordCount(), 0);

    app::TextRecord others(clsPhyExamTVNOthers());
    others.set("IDNum", "500002B");
    others.set("MedicalExamineer", "REYES, ANTONIO LIM");
    others.set("ExamDate", "12/02/2026");
    ASSERT_TRUE(others.Save_Data());
    // Saved under another patient's ID, so it must not appear for 100002.
    others.set("IDNum", "500003B");  // another patient's
    ASSERT_TRUE(others.Save_Data());

    // The padded hospital number still matches. Columns are read by position: 0 the ID, 1 the
    // date, 3 the examiner, 11 the control number, 12 the transaction number.
    const Recordset rs = call("VESTREL..spVes_SearchResult", {"9", "", "", " 100002 ", "", ""});
    ASSERT_EQ(rs.recordCount(), 1);
    const QStringList columns = rs.columns();
    ASSERT_GE(columns.size(), 13);
    EXPECT_EQ(rs.textAt(0, columns.at(0)), "500002B");
    EXPECT_EQ(rs.textAt(0, columns.at(1)), "12/02/2026");
    EXPECT_EQ(rs.textAt(0, columns.at(3)), "REYES, ANTONIO LIM");
    EXPECT_EQ(rs.textAt(0, columns.at(11)), "C-26002");
    EXPECT_EQ(rs.textAt(0, columns.at(12)), "102");  // the open request's charge slip
    // An empty hospital number lists nothing.
    EXPECT_EQ(call("VESTREL..spVes_SearchResult", {"9", "", "", "", "", ""}).recordCount(), 0);
}

// backendName labels each instance by its backend.
INSTANTIATE_TEST_SUITE_P(Backends, HospitalRecordsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_hospitalrecords
