/*
 * Tests clsPhysicalExam's named texts and flags and its SearchRecord. The search is first run
 * against a ProcedureSpy that answers spVesSearchPhyExam with rows built by rows(), then against a
 * real database on each backend. The selector decides which keys a search sends, and a row found
 * fills every property from the first row. A bad row raises kSearchError and leaves the record as
 * before() made it, which expectUnchanged checks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/modErrorHandling.h"
#include "general_exam/clsPhysicalExam.h"
#include "platform/db/Database.h"
#include "server/records/EarlierExamination.h"
#include "support/ProcedureSpy.h"
#include "support/TestDatabase.h"

namespace tst_physicalexamrecord {

using namespace platform;

namespace {

// Procedure name the spy answers for every search in these tests.
const QString kSearch = QStringLiteral("spVesSearchPhyExam");

// The error a search raises: its number and source (the text checked on the
// way).
std::pair<int32_t, QString> raised(const std::function<void()> &search)
{
    // Runs the search and catches only VbError, checking its fixed description on the way; if
    // nothing is thrown it returns {0, empty}, so a comparison with kSearchError fails rather than
    // passing.
    try {
        search();
    } catch (const VbError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("An unknown error has occurred!"));
        return {e.number(), e.source()};
    }
    return {0, QString()};
}
// Expected error: number kObjectErrorBase + 9999, with the class and method as source.
const std::pair<int32_t, QString> kSearchError{kObjectErrorBase + 9999, "clsPhysicalExam:SearchRecord Method"};

// Rows as the procedure gives them: every property a column; each text
// "<tag><name>", each flag 1, Transdate a date; `changes` overrides by name.
Recordset rows(const QList<QVariantMap> &changes)
{
    // Column names and each row's values both follow earlierProperties() order, so every value
    // sits under its own name.
    QStringList names;
    for (const auto &p : server::records::earlierProperties())
        names << p.name;
    QVector<QVector<QVariant>> out;
    for (const QVariantMap &change : changes) {
        QVector<QVariant> row;
        for (const auto &p : server::records::earlierProperties()) {
            // Defaults: a flag is 1 and a text is tag plus name, so tag "a:" gives "a:HospNum" and
            // "a:CompName".
            QVariant v = p.kind == server::records::EarlierProperty::Flag
                             ? QVariant(1)
                             : QVariant(change.value("tag").toString() + p.name);
            // Transdate gets a valid date by default; a case that wants it null must override it.
            if (p.name == QLatin1String("Transdate"))
                v = QStringLiteral("12/01/2026");
            // An override wins even when it is a null QVariant, which is how the null cases are
            // built.
            row << (change.contains(p.name) ? change.value(p.name) : v);
        }
        out << row;
    }
    // rows({}) gives the columns with no row at all, which is the answer for nothing found.
    return Recordset(names, out);
}

// A record with every property set apart from what a search gives.
clsPhysicalExam before()
{
    // Texts read "old <name>" and only Skin is set, so any change a search makes shows up.
    clsPhysicalExam r;
    for (const QString &name : clsPhysicalExam::textProperties())
        r.setText(name, "old " + name);
    r.setFlag("Skin", true);
    return r;
}

void expectUnchanged(const clsPhysicalExam &r)
{
    for (const QString &name : clsPhysicalExam::textProperties())
        EXPECT_EQ(r.text(name), "old " + name) << name.toStdString();
    for (const QString &name : clsPhysicalExam::flagProperties())
        EXPECT_EQ(r.flag(name), name == "Skin") << name.toStdString();
}

}  // namespace

// A new record has every text empty and every flag false; names match without regard to case,
// values are kept as given with their spaces, and a name of the wrong kind or of no property
// throws std::invalid_argument.
TEST(PhysicalExamRecord, PropertiesAreTextsAndFlagsByName)
{
    clsPhysicalExam r;
    EXPECT_EQ(clsPhysicalExam::textProperties().size(), 96);
    EXPECT_EQ(clsPhysicalExam::flagProperties().size(), 21);
    EXPECT_EQ(clsPhysicalExam::textProperties().first(), "CompName");
    EXPECT_EQ(clsPhysicalExam::textProperties().last(), "HospNum");
    for (const QString &name : clsPhysicalExam::textProperties())
        EXPECT_EQ(r.text(name), "");
    for (const QString &name : clsPhysicalExam::flagProperties())
        EXPECT_FALSE(r.flag(name));
    r.setText("lastname",
              "  O'Brien ");  // names without regard to case, values unchanged
    EXPECT_EQ(r.text("LastName"), "  O'Brien ");
    r.setFlag("U_CAdeq", true);
    EXPECT_TRUE(r.flag("u_cadeq"));
    EXPECT_THROW(r.text("Skin"), std::invalid_argument);
    EXPECT_THROW(r.setFlag("HospNum", true), std::invalid_argument);
    EXPECT_THROW(r.text("Nobody"), std::invalid_argument);
}

class PhysicalExamSearch : public testing::TestWithParam<DbConfig::Backend> {
protected:
    TestDatabase t{GetParam()};
};

TEST_P(PhysicalExamSearch, SelectorsSendTheirKeysAndOthersSendNothing)
{
    struct Case {
        const char *selector;
        QStringList sent;  // empty: no call
    };
    // Selector "1" sends HospNum, an empty text, Transdate and "1"; "2" sends an empty text,
    // LastName, an empty text and "2"; any other selector, even "1" or "2" with a space, calls
    // nothing. The apostrophe in "H'1" goes unchanged.
    const Case cases[] = {
        {"1", {"H'1", "", "12/01/2026", "1"}},
        {"2", {"", "O'BRIEN", "", "2"}},
        {"", {}},
        {" 1", {}},
        {"3", {}},
        {"2 ", {}},
    };
    for (const Case &c : cases) {
        ProcedureSpy spy;
        spy.answer(kSearch, rows({}));
        clsPhysicalExam r = before();
        r.setText("HospNum", "H'1");
        r.setText("Transdate", "12/01/2026");
        r.setText("LastName", "O'BRIEN");
        r.SearchRecord(c.selector);
        ASSERT_EQ(spy.calls().size(), c.sent.isEmpty() ? 0 : 1) << c.selector;
        if (!c.sent.isEmpty())
            EXPECT_EQ(spy.calls().first().args, c.sent) << c.selector;
        // The spy answers with no row, so the record keeps the key it searched by.
        EXPECT_EQ(r.text("LastName"), "O'BRIEN") << "no row changes nothing";
    }
    // Empty keys go as empty texts.
    ProcedureSpy spy;
    spy.answer(kSearch, rows({}));
    // A fresh record's keys are empty, and they are still sent as empty texts.
    clsPhysicalExam empty;
    empty.SearchRecord("1");
    empty.SearchRecord("2");
    ASSERT_EQ(spy.calls().size(), 2);
    EXPECT_EQ(spy.calls().at(0).args, QStringList({"", "", "", "1"}));
    EXPECT_EQ(spy.calls().at(1).args, QStringList({"", "", "", "2"}));
}

TEST_P(PhysicalExamSearch, FirstRowFillsEveryPropertyOrAFailureChangesNone)
{
    struct Case {
        const char *name;
        QList<QVariantMap> answer;
        bool fails;
    };
    // The first row wins and a null text reads as empty. Flags take 0, "0" and true/false words in
    // any case. A null Transdate, a null flag, a flag such as "Y" or a row lacking the expected
    // columns raises the search error.
    const Case cases[] = {
        {"several rows: the first", {{{"tag", "a:"}, {"Back", 0}, {"C_CDef", "0"}}, {{"tag", "b:"}}}, false},
        {"a null text", {{{"tag", "a:"}, {"Back", 0}, {"C_CDef", "0"}, {"Remarks", QVariant()}}}, false},
        {"flags as true/false texts",
         {{{"tag", "a:"}, {"Back", "False"}, {"C_CDef", "false"}, {"Skin", "True"}}},
         false},
        {"a null Transdate", {{{"tag", "a:"}, {"Transdate", QVariant()}}}, true},
        {"a null flag", {{{"tag", "a:"}, {"Skin", QVariant()}}}, true},
        {"a flag that is no truth value", {{{"tag", "a:"}, {"U_CAdeq", "Y"}}}, true},
        {"a missing column", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProcedureSpy spy;
        // The missing-column case: a row holding only HospNum.
        if (c.answer.isEmpty())
            spy.answer(kSearch, Recordset({"HospNum"}, {{"100"}}));
        else
            spy.answer(kSearch, rows(c.answer));
        clsPhysicalExam r = before();
        if (c.fails) {
            EXPECT_EQ(raised([&] { r.SearchRecord("2"); }), kSearchError);
            // No property is half-filled: the record still equals before().
            expectUnchanged(r);
            continue;
        }
        r.SearchRecord("2");
        EXPECT_EQ(r.text("HospNum"), "a:HospNum") << "the row's keys replace the search's";
        EXPECT_EQ(r.text("CompName"), "a:CompName");
        EXPECT_EQ(r.text("Transdate"), "12/01/2026");
        // Remarks is null only in the case that sets it, and then reads as empty.
        EXPECT_EQ(r.text("Remarks"), c.answer.first().contains("Remarks") ? "" : "a:Remarks");
        // Skin and Dental keep the default 1 from rows() (or "True" for Skin), while Back and
        // C_CDef were given 0, "0", "False" or "false".
        EXPECT_TRUE(r.flag("Skin"));
        EXPECT_TRUE(r.flag("Dental"));
        EXPECT_FALSE(r.flag("Back"));
        EXPECT_FALSE(r.flag("C_CDef"));
    }
}

// The 114 values go by position to spVes_SavePEResult; a search by a last name typed in another
// case must then find the stored row.
TEST_P(PhysicalExamSearch, FindsAStoredExaminationAndSearchesAgain)
{
    // Stored as the earlier sheet sends it: regions "Y"/"N", colour "Y"/"".
    QStringList values(114);
    const QStringList identity{"100002", "500002B", "C-26002", "O'BRIEN", "PATRICK", "", "AR-1001"};
    for (int i = 0; i < identity.size(); ++i)
        values[i] = identity.at(i);
    // Indices used: 0 to 6 identity and 20 adequate. The loop sets 24, 26, … 60 to "Y". Index 25 +
    // 26 - 1 = 50 is Back's "N" and 51 holds its finding.
    values[20] = "Y";  // adequate
    for (int v = 25; v <= 61; v += 2)
        values[v - 1] = "Y";
    values[25 + 26 - 1] = "N";  // Back (region 14)
    values[26 + 26 - 1] = "sprain";
    values[62] = "see ortho";
    values[63] = "x";         // UpperR1
    values[86] = "f";         // LowerR8
    values[107] = "giardia";  // other tests' findings
    values[109] = "U";
    values[111] = "D001";
    values[113] = "12/01/2026";
    Database &db = t.db();
    // Written through the procedure so the search reads what the sheet stores.
    db.call("VESTREL..spVes_SavePEResult", QVariantList(values.begin(), values.end()));

    clsPhysicalExam r;
    r.setText("LastName", "O'Brien");
    r.SearchRecord("2");
    EXPECT_EQ(r.text("IDNum"), "500002B");
    EXPECT_EQ(r.text("LastName"), "O'BRIEN");
    EXPECT_EQ(r.text("Transdate"), "12/01/2026");
    EXPECT_EQ(r.text("BackFind"), "sprain");
    EXPECT_EQ(r.text("PRemarks"), "see ortho");
    EXPECT_EQ(r.text("UpperR1"), "x");
    EXPECT_EQ(r.text("LowerR8"), "f");
    EXPECT_EQ(r.text("FOther"), "giardia");
    EXPECT_EQ(r.text("Recommend"), "U");
    EXPECT_EQ(r.text("Examiner"), "D001");
    // These two are only required to be filled.
    EXPECT_FALSE(r.text("DocName").isEmpty());
    EXPECT_FALSE(r.text("CompName").isEmpty());
    EXPECT_TRUE(r.flag("Skin"));
    EXPECT_FALSE(r.flag("Back"));
    // Index 20's "Y" must read as U_CAdeq true, while C_CDef, never set, reads false.
    EXPECT_TRUE(r.flag("U_CAdeq"));
    EXPECT_FALSE(r.flag("C_CDef"));

    // The same instance searches again, by the keys the first search left.
    r.setText("IDNum", "");
    // IDNum was just cleared; selector "1" searches by the HospNum and Transdate the first search
    // copied in and must bring the ID back.
    r.SearchRecord("1");
    EXPECT_EQ(r.text("IDNum"), "500002B");
    clsPhysicalExam other;
    other.setText("HospNum", "100002");
    other.setText("Transdate", "12/02/2026");
    other.SearchRecord("1");
    // A search on another Transdate matches no row, and an empty answer changes nothing.
    EXPECT_EQ(other.text("IDNum"), "") << "another day finds nothing";
}

// Runs each search test once per backend given by testBackends().
INSTANTIATE_TEST_SUITE_P(Backends, PhysicalExamSearch, testing::ValuesIn(testBackends()));

}  // namespace tst_physicalexamrecord
