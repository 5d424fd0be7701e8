/*
 * Checks clsSearchRecord against every backend that testBackends() returns. It covers saving with
 * AddNew, loading the newest record for a hospital number with SearchRecord, listing by name with
 * RequestList, and the error each member raises. The kSaved table of member pointers lets filled()
 * give every saved field a distinct value, and lets the tests compare records field by field. The
 * fixture sets a session user before each test, and raised() turns a thrown VbError into a
 * comparable pair of number and source.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/modErrorHandling.h"
#include "platform/db/Database.h"
#include "registration/clsSearchRecord.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_searchrecord {

using platform::DbConfig;

namespace {

// Every saved value of a record, by member, each distinct.
struct Member {
    // Printed with a failed comparison, so the failure names the member.
    const char *name;
    QString clsSearchRecord::*field;
};
// HospNum is left out because it is the lookup key, and each test sets it on its own.
const Member kSaved[] = {
    {"IDNum", &clsSearchRecord::IDNum},           {"ControlNum", &clsSearchRecord::ControlNum},
    {"LastName", &clsSearchRecord::LastName},     {"FirstName", &clsSearchRecord::FirstName},
    {"MiddleName", &clsSearchRecord::MiddleName}, {"Sex", &clsSearchRecord::Sex},
    {"CivilStatus", &clsSearchRecord::CivilStatus}, {"Birthdate", &clsSearchRecord::Birthdate},
    {"Age", &clsSearchRecord::Age},               {"Street", &clsSearchRecord::Street},
    {"Barangay", &clsSearchRecord::Barangay},     {"Town", &clsSearchRecord::Town},
    {"Nationality", &clsSearchRecord::Nationality}, {"TelNumber", &clsSearchRecord::TelNumber},
    {"Spouse", &clsSearchRecord::Spouse},         {"Father", &clsSearchRecord::Father},
    {"Mother", &clsSearchRecord::Mother},         {"WorkStatus", &clsSearchRecord::WorkStatus},
    {"SSS", &clsSearchRecord::SSS},               {"CompanyCode", &clsSearchRecord::CompanyCode},
    {"RequestNum", &clsSearchRecord::RequestNum}, {"OPDNum", &clsSearchRecord::OPDNum},
    {"OPDDate", &clsSearchRecord::OPDDate},       {"TransNum", &clsSearchRecord::TransNum},
    {"Transdate", &clsSearchRecord::Transdate},   {"RequestDoctor", &clsSearchRecord::RequestDoctor},
    {"ReqStatus", &clsSearchRecord::ReqStatus},   {"RecStatus", &clsSearchRecord::RecStatus},
    {"RefNum", &clsSearchRecord::RefNum},         {"ItemCode", &clsSearchRecord::ItemCode},
    {"ItemDesc", &clsSearchRecord::ItemDesc},
};

// Each field becomes tag plus member name, so "old " gives IDNum "old IDNum". Values differ
// between members and between records made with different tags.
clsSearchRecord filled(const QString &hospNum, const QString &tag)
{
    clsSearchRecord r;
    r.HospNum = hospNum;
    for (const Member &m : kSaved)
        r.*m.field = tag + QString::fromLatin1(m.name);
    // Every filled record shares this apostrophe-bearing last name, so the list search for "o'b"
    // matches all of them.
    r.LastName = QStringLiteral("O'BRIEN");
    r.ControlNum = QStringLiteral("C-1");
    return r;
}

// The error a member raises: its number and source.
std::pair<int32_t, QString> raised(const std::function<void()> &member)
{
    try {
        member();
    } catch (const VbError &e) {
        // Checked inside the catch, so every error raised must carry this generic description.
        EXPECT_EQ(e.description(), QStringLiteral("An unknown error has occurred!"));
        return {e.number(), e.source()};
    }
    // Returns 0 and an empty source when nothing is thrown, so a comparison with an expected error
    // fails instead of passing.
    return {0, QString()};
}

}  // namespace

class SearchRecordTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // The save test later reads this user back from the stored row's UserID.
    void SetUp() override { t.db().setSessionUser(QStringLiteral("EMP07")); }
    // A fresh database is built for each test on the parameter's backend.
    TestDatabase t{GetParam()};
};

TEST_P(SearchRecordTest, ASavedRecordLoadsBackIntoAnotherObjectAndIsListedByName)
{
    // Two records share 100002, saved in this order, so the load must pick the second one.
    clsSearchRecord older = filled(QStringLiteral("100002"), QStringLiteral("old "));
    older.AddNew();
    clsSearchRecord saved = filled(QStringLiteral("100002"), QStringLiteral("new "));
    saved.AddNew();
    filled(QStringLiteral("100001"), QStringLiteral("other ")).AddNew();

    clsSearchRecord loaded;
    loaded.HospNum = QStringLiteral("100002");
    // ControlNum and Amount are set beforehand to show that a load leaves them untouched.
    loaded.ControlNum = QStringLiteral("mine");
    loaded.Amount = 12.5;
    loaded.SearchRecord();
    for (const Member &m : kSaved) {
        if (m.field == &clsSearchRecord::ControlNum)
            continue;
        EXPECT_EQ(loaded.*m.field, saved.*m.field) << m.name;  // the latest record of the number
    }
    EXPECT_EQ(loaded.ControlNum, "mine");  // not loaded
    EXPECT_EQ(loaded.HospNum, "100002");
    EXPECT_EQ(loaded.Amount, 12.5);
    // The newest row for the number records the session user set in SetUp.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT UserID FROM Vestrel.tbVesRequestRecord WHERE HospNum = '100002' "
                                           "ORDER BY RecordID DESC")).toString(), "EMP07");

    clsSearchRecord list;
    // This lower-case prefix matches all three stored O'BRIEN records, including both saved for
    // 100002.
    list.LastName = QStringLiteral("o'b");
    list.RequestList();
    EXPECT_EQ(list.Rows().recordCount(), 3);
    EXPECT_EQ(list.FirstName, "");  // a list changes no value
}

// A failed load must leave every field as it was, including fields that would be copied before the
// failure.
TEST_P(SearchRecordTest, ALoadCopiesAllOrNothing)
{
    // A stored record with nulls where the client never sends them.
    auto store = [&](const QVariant &birthdate) {
        t.db().exec(QStringLiteral("INSERT INTO Vestrel.tbVesRequestRecord (HospNum, IDNum, LastName, FirstName, "
                                   "MiddleName, Age, Street, Birthdate, ItemCode) VALUES ('100005', '500005B', 'NUÑEZ', "
                                   "'ANA', NULL, NULL, NULL, ?, 'XR01')"),
                    {birthdate});
    };
    // The "before " tag makes any overwritten field easy to spot.
    clsSearchRecord r = filled(QStringLiteral("100005"), QStringLiteral("before "));
    const clsSearchRecord before = r;

    r.SearchRecord();  // no record for the number: nothing changes
    for (const Member &m : kSaved)
        EXPECT_EQ(r.*m.field, before.*m.field) << m.name;

    // A NULL birth date makes the load raise, and the loop below shows no field was changed.
    store(QVariant());  // a null birth date fails after the columns before it
    EXPECT_EQ(raised([&] { r.SearchRecord(); }),
              std::make_pair(kObjectErrorBase + 9999, QStringLiteral("clsSearchRecord:SearchRecord Method")));
    for (const Member &m : kSaved)
        EXPECT_EQ(r.*m.field, before.*m.field) << m.name;

    // A second row for the same number with a date. Loading now succeeds and takes this newer row.
    store(QStringLiteral("05/06/1999"));
    r.SearchRecord();
    EXPECT_EQ(r.LastName, "NUÑEZ");
    EXPECT_EQ(r.Birthdate, "05/06/1999");
    // Columns stored as NULL, and Spouse, which the insert never sets, load as empty strings.
    for (QString clsSearchRecord::*empty : {&clsSearchRecord::MiddleName, &clsSearchRecord::Age, &clsSearchRecord::Street,
                                            &clsSearchRecord::Spouse})
        EXPECT_EQ(r.*empty, "");
}

TEST_P(SearchRecordTest, EachMemberRaisesItsOwnErrorWhenItFails)
{
    // With an empty tag, each field holds just its member name.
    clsSearchRecord r = filled(QStringLiteral("100001"), QString());
    r.Update();  // does nothing, raises nothing

    // Without the table the list and the load fail; the save's reason is
    // shown first (covered with its text below), so it fails here on a
    // procedure the server does not have.
    t.db().exec(QStringLiteral("DROP TABLE Vestrel.tbVesRequestRecord"));
    struct Case { const char *source; std::function<void()> member; };
    const Case cases[] = {
        {"clsSearchRecord:RequestList Method", [&] { r.RequestList(); }},
        {"clsSearchRecord:SearchRecord Method", [&] { r.SearchRecord(); }},
    };
    // Every member raises the same number but reports its own method as the source.
    for (const Case &c : cases)
        EXPECT_EQ(raised(c.member), std::make_pair(kObjectErrorBase + 9999, QString::fromLatin1(c.source)));
}

TEST_P(SearchRecordTest, ASaveThatIsRefusedSaysWhyAndStoresNothing)
{
    // Each case refuses the save for one reason, shown as a message before the error is raised.
    struct Case { const char *name; QString hospNum; QString user; const char *reason; };
    const Case cases[] = {
        {"no hospital number", QStringLiteral(" "), QStringLiteral("EMP07"), "A hospital number is needed: nothing was stored."},
        {"nobody logged in", QStringLiteral("100001"), QString(), "Nobody is logged in: the change was not stored."},
    };
    for (const Case &c : cases) {
        // An empty user means nobody is logged in.
        t.db().setSessionUser(c.user);
        // Registers the refusal text that the save is expected to show.
        ScriptedMessages script;
        script.expect(QString::fromLatin1(c.reason));
        clsSearchRecord r = filled(c.hospNum, QString());
        EXPECT_EQ(raised([&] { r.AddNew(); }),
                  std::make_pair(kObjectErrorBase + 9999, QStringLiteral("clsSearchRecord:AddNew Method")))
            << c.name;
    }
    // After both refusals the table is still empty.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVesRequestRecord")).toInt(), 0);
}

// Runs every test once per backend, naming each run with backendName.
INSTANTIATE_TEST_SUITE_P(Backends, SearchRecordTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_searchrecord
