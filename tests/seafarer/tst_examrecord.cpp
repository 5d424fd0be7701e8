/*
 * Tests physicalExamRecord(), the field table mapping both examination pages to the record from
 * server::records::physicalExamination(). It covers column order, controls present on fresh pages,
 * what a new examination encodes, the codes companion choices store, restriction descriptions and
 * how stored codes load back. Field i pairs with record column i, which the first test checks and
 * fullRow and the store test rely on. Round trips encode pages, decode the result into fresh pages
 * and encode again. The parameterised store test also inserts the values into a real table on each
 * backend and loads them back from the recordset.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "seafarer/Module.h"
#include "seafarer/PhysicalExamRecord.h"
#include "server/records/PhysicalExamination.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace tst_examrecord {

using namespace platform;
using namespace platform::fields;
using seafarer::physicalExamRecord;

namespace {

// Unparameterised fixture; ExamRecordStoreTest derives from it to add a backend. Forms are reset
// around each test.
class ExamRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        seafarer::registerForms();
        bindFormSlots(true);
    }
    void TearDown() override { Forms::instance().reset(); }

    // Both pages as a new examination opens them.
    Pages freshPages()
    {
        Forms::instance().unloadAll();
        return seafarer::examPages();
    }
    // The tests click and type only on the page at kCompanionPage.
    QWidget *companion(const Pages &p) { return p.at(seafarer::kCompanionPage); }
    // Setting true serves option buttons and check boxes alike.
    static void choose(QWidget *w, const QString &name) { controls::setValue(w, name, true); }

    // Fixed timestamp passed to every encode, so the stored TransDate never depends on the clock.
    const QDateTime now{QDate(2026, 4, 5), QTime(9, 15)};
};

// The text "V<place>'" a box shows for the record's column at that place
// of its write order, cut to what the box takes.
QString placeText(const Pages &pages, const Field &f, int place)
{
    // A field's first control is its box; a non-QLineEdit, or a box with no positive typing limit,
    // is taken to hold 100 characters.
    auto *box = qobject_cast<QLineEdit *>(controls::find(pages.at(f.page), f.controls.at(0)));
    const int limit = box && platform::fields::typingLimit(box) > 0 ? platform::fields::typingLimit(box) : 100;
    // Place 7 gives "V7'", cut to "V7" by a limit of 2; the apostrophe makes every round trip
    // carry a quote character.
    return QStringLiteral("V%1'").arg(place).left(limit);
}

// A value for every loaded column that the windows can show and give back,
// named by the record (not by the field table under test): the text of its
// place in the write order.
QVariantMap fullRow(const Pages &pages)
{
    const server::records::RecordDef &record = server::records::physicalExamination();
    QVariantMap row;
    const QList<Field> &fields = physicalExamRecord().fields();
    // Stops at the shorter list; the column name comes from the record at index i, the kind,
    // loaded flag and box from field i.
    for (int i = 0; i < fields.size() && i < record.columns.size(); ++i) {
        const Field &f = fields.at(i);
        // Only loaded text fields get place text; option, check and date columns come from
        // `coded`.
        if (f.kind == Kind::Text && f.loaded)
            row.insert(record.columns.at(i).def.name, placeText(pages, f, i + 1));
    }
    row.insert("Height", "175");
    row.insert("Weight", "70");
    row.insert("BMI", "22.9");
    // Inserted after the place texts, these replace any entry of the same name.
    const QVariantMap coded = {
        {"Rhythm", "Y"}, {"Vision", "D"}, {"Speech", "D"}, {"Skin", "N"}, {"SPine", "N"}, {"Appearance", "N"},
        {"Glasses", "Y"}, {"RightEar", "I"}, {"LeftEar", "A"}, {"IDChecked", "N"}, {"HearingAid", "Y"},
        {"XrayType", "2"}, {"XrayFindings", "hilar shadow"}, {"ECGFindings", "O"}, {"CBCFindings", "N"},
        {"UrineFindings", "Significant findings."}, {"StoolFindings", "n/a"}, {"VDRLFindings", "n/a"},
        {"HepaFindings", "O"}, {"AidsFindings", "N"}, {"PsychoFindings", "1"}, {"Recommendation", "US"},
        {"DrugFindings", "2"}, {"Summary1", "Y"}, {"Summary2", "X"}, {"Summary3", ""},
        {"ValidityDate", QDate(2027, 4, 5)}, {"FitForDuty", "E"}, {"FitService", "6"}, {"Restriction", "N"},
        {"RestrictionCode", "14"}, {"RestrictionDesc", "Coastal waters only, up to 12 miles from shore"},
        {"Restrictionvalue", "12"}, {"isReleased", "Y"}, {"ReleasedDate", QDate(2026, 4, 6)},
    };
    for (auto it = coded.begin(); it != coded.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

}  // namespace

TEST_F(ExamRecordTest, ColumnsAreNumberedInWriteOrderAndEachHasItsControls)
{
    const server::records::RecordDef &record = server::records::physicalExamination();
    // 181 columns: 180 numbered 1 to 180, plus TransDate at position 0.
    ASSERT_EQ(record.columns.size(), 181);
    int expected = 0;
    for (const server::records::RecordColumn &c : record.columns) {
        // TransDate is listed right after position 109, so `expected` is 109 when it is reached
        // and Examiner next gets 110; it is skipped without advancing the count.
        if (c.def.name == QLatin1String("TransDate")) {
            EXPECT_EQ(c.position, 0);
            EXPECT_EQ(expected, 109) << "TransDate is written between positions 109 and 110";
            continue;
        }
        EXPECT_EQ(c.position, ++expected) << c.def.name.toStdString();
        // Only positions 1 and 2 are keys on insert.
        EXPECT_EQ(c.keyOnInsert, expected <= 2) << c.def.name.toStdString();
    }
    EXPECT_EQ(expected, 180);
    struct Spot { int position; const char *column; };
    // Looking columns up by name pins some to their positions, including the two on either side of
    // TransDate.
    for (const Spot &s : {Spot{1, "HospNum"}, Spot{12, "Rhythm"}, Spot{51, "Back"}, Spot{65, "UpperR1"},
                          Spot{96, "LowerL8"}, Spot{109, "Recommendation"}, Spot{110, "Examiner"},
                          Spot{134, "ValidityDate"}, Spot{139, "SPine"}, Spot{149, "PsychiatricFIndings"},
                          Spot{174, "Restrictionvalue"}, Spot{180, "ReleasedDate"}})
        EXPECT_EQ(record.column(QString::fromLatin1(s.column))->position, s.position) << s.column;

    // The field table follows the record column by column...
    const FieldTable &table = physicalExamRecord();
    ASSERT_EQ(table.fields().size(), record.columns.size());
    for (int i = 0; i < record.columns.size(); ++i)
        EXPECT_EQ(table.fields().at(i).column, record.columns.at(i).def.name);
    // ...and every control it names is on its page.
    EXPECT_EQ(table.missingControls(freshPages()), QStringList());
}

TEST_F(ExamRecordTest, NewExaminationStoresTheOpeningState)
{
    // Columns with a non-empty opening value; ReleasedDate expects a null value and every unlisted
    // column an empty string.
    const QVariantMap opening = {
        {"Rhythm", "N"},      {"Vision", "A"},       {"Speech", "A"},          {"RightEar", "A"},
        {"LeftEar", "A"},     {"Glasses", "N"},      {"HearingAid", "N"},      {"IDChecked", "Y"},
        {"MedCondition", "N"}, {"FitService", "0"},  {"isReleased", "N"},      {"ValidityDate", QDate(1900, 1, 1)},
        {"ReleasedDate", QVariant()}, {"TransDate", now},
    };
    // The 26 columns from seafarer::systemRows() open as normal and encode Y, overriding both the
    // map above and the empty default.
    QStringList normalRows;
    for (const seafarer::SystemRow &row : seafarer::systemRows())
        normalRows << row.column;
    ASSERT_EQ(normalRows.size(), 26);

    // encode returns one StoredValue per column and every one is checked, so no unlisted column
    // may hold anything.
    const QList<StoredValue> stored = physicalExamRecord().encode(freshPages(), now);
    for (const StoredValue &v : stored) {
        QVariant expected = opening.contains(v.column) ? opening.value(v.column) : QVariant(QString());
        if (normalRows.contains(v.column))
            expected = QStringLiteral("Y");
        EXPECT_EQ(v.value, expected) << v.column.toStdString();
    }
}

TEST_F(ExamRecordTest, CompanionChoicesStoreTheirCodes)
{
    // A case chooses controls in order, optionally types into a box, then expects one column's
    // stored text.
    struct Case {
        QStringList chosen;  // option buttons and check boxes, in order
        QString box;         // then this box receives `typed`
        QString typed;
        const char *column;
        QString stored;
    };
    QList<Case> cases;
    // Each group gives five cases. Element 0 stores N, and element 1 stores the typed text trimmed
    // ("  nodular density " gives "nodular density"). Element 1 with no text or only blanks stores
    // "Significant findings.". Element 2 stores the group's not-applicable code, which is O for
    // optECG.
    const struct { const char *group, *box, *column, *na; } findingGroups[] = {
        {"optXrayFind", "txtXrayFind", "XrayFindings", "n/a"},      {"optECG", "txtECGFindings", "ECGFindings", "O"},
        {"optCBC", "txtCBCFindings", "CBCFindings", "n/a"},         {"optUrinalysis", "txtUrinalysisFindings", "UrineFindings", "n/a"},
        {"optStool", "txtStool", "StoolFindings", "n/a"},
    };
    for (const auto &g : findingGroups) {
        const QString base = QString::fromLatin1(g.group);
        cases << Case{{base + "_0"}, {}, {}, g.column, "N"}
              << Case{{base + "_1"}, g.box, "  nodular density ", g.column, "nodular density"}
              << Case{{base + "_1"}, {}, {}, g.column, "Significant findings."}
              << Case{{base + "_1"}, g.box, "   ", g.column, "Significant findings."}
              << Case{{base + "_2"}, {}, {}, g.column, g.na};
    }
    // Element e stores codes[e], e.g. optFitforDuty_2 stores E.
    const struct { const char *group, *column; QStringList codes; } coded[] = {
        {"optXray", "XrayType", {"1", "2"}},          {"optVDRL", "VDRLFindings", {"R", "N", "n/a"}},
        {"optHepa", "HepaFindings", {"R", "N", "O"}}, {"optAids", "AidsFindings", {"R", "N", "O"}},
        {"optPsycho", "PsychoFindings", {"1", "2", "3"}}, {"optDrug", "DrugFindings", {"1", "2", "3"}},
        {"optFitforDuty", "FitForDuty", {"Y", "N", "E"}}, {"optRestrictions", "Restriction", {"Y", "N"}},
        {"optFitService", "FitService", {"0", "1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto &c : coded)
        for (int e = 0; e < c.codes.size(); ++e)
            cases << Case{{controls::indexedName(QString::fromLatin1(c.group), e)}, {}, {}, c.column, c.codes.at(e)};
    cases << Case{{"optDrug_5"}, {}, {}, "DrugFindings", ""}  // the hidden drug and alcohol group is not stored
          << Case{{"optRecommend_0"}, {}, {}, "Recommendation", ""}
          << Case{{"optRecommend_0", "OPTSUB_0"}, {}, {}, "Recommendation", "FW"}
          << Case{{"optRecommend_0", "OPTSUB_1"}, {}, {}, "Recommendation", "FS"}
          << Case{{"optRecommend_1"}, {}, {}, "Recommendation", "UW"}
          << Case{{"optRecommend_1", "OPTSUB_0"}, {}, {}, "Recommendation", "UW"}
          << Case{{"optRecommend_1", "OPTSUB1_1"}, {}, {}, "Recommendation", "US"}
          << Case{{"optRecommend_2"}, {}, {}, "Recommendation", "P"}
          << Case{{"optRecommend_3"}, {}, {}, "Recommendation", "R"}
          << Case{{"optRecommend_6"}, {}, {}, "Recommendation", "R"}
          << Case{{"chkSummary1_0"}, {}, {}, "Summary1", "Y"}
          << Case{{"chkSummary2_1"}, {}, {}, "Summary2", "X"}
          << Case{{"chkSummary3_0", "chkSummary3_1"}, {}, {}, "Summary3", "X"}
          << Case{{"optMedCondition_0"}, {}, {}, "MedCondition", "Y"}
          << Case{{"chkReleased"}, {}, {}, "isReleased", "Y"};

    for (const Case &c : cases) {
        // Fresh pages per case keep one case's choices out of the next.
        const Pages pages = freshPages();
        for (const QString &name : c.chosen)
            choose(companion(pages), name);
        if (!c.box.isEmpty())
            controls::setText(companion(pages), c.box, c.typed);
        const QVariantMap stored = physicalExamRecord().encodeMap(pages, now);
        const QString what = c.chosen.join('+') + " " + c.typed;
        EXPECT_EQ(stored.value(QString::fromLatin1(c.column)), QVariant(c.stored)) << what.toStdString();

        // Loading what was stored shows the same choice again (the hidden
        // medical-condition answer is saved but never loaded).
        const Pages again = freshPages();
        physicalExamRecord().decode(again, StoredRow::fromMap(stored));
        QVariantMap reloaded = physicalExamRecord().encodeMap(again, now), expected = stored;
        reloaded.remove("MedCondition");
        expected.remove("MedCondition");
        EXPECT_EQ(reloaded, expected) << what.toStdString();
    }
}

TEST_F(ExamRecordTest, EveryRestrictionStoresItsDescriptionAndDetail)
{
    // The description each optDRes element stores, with the typed detail already placed as 15.
    const char *descriptions[] = {
        "No solo watchkeeping",
        "Not fit for emergency duties",
        "Not fit for lookoutduties",
        "Only fit for lookout during daylight hours",
        "Not fit for work with colour coded cables equipments",
        "Not to be away from (home) port overnight",
        "Not to be away from (home) port for periods over 24 hours/7days",
        "Not to lift items weighing over 5/10/20/40kg or 15",
        "Protective gloves to be worn for work with 15",
        "Eye protection to be worn",
        "Not to work with 15",
        "Not fit for food handling",
        "Within 15 miles from a safe haven",
        "Near - coastal only",
        "Coastal waters only, up to 15 miles from shore",
        "Not-tropical waters only",
        "Not fit for service on stand-by vessels",
        "Fit for service only on vessels with ship's doctor",
        "Toilet/washing facilities in private cabin required",
        "Special needs... in emergencies 15",
    };
    // Elements whose description takes a detail from a box; the other fourteen store an empty
    // Restrictionvalue.
    const QMap<int, QString> boxes = {{7, "txtSpecifyNotWeiht"}, {8, "txtSpecifyPG"}, {10, "txtSpecifyNotWork"},
                                      {12, "txtSpecifyMiles"},   {14, "txtCoastalWater"}, {19, "txtSpecifyNeeds"}};
    for (int e = 0; e < 20; ++e) {
        const Pages pages = freshPages();
        choose(companion(pages), "optRestrictions_1");
        choose(companion(pages), controls::indexedName("optDRes", e));
        // The detail is typed with a leading blank that Restrictionvalue drops; in the description
        // it goes at the end for element 7 and inside the sentence for elements 12 and 14.
        if (boxes.contains(e))
            controls::setText(companion(pages), boxes.value(e), " 15");
        const QVariantMap stored = physicalExamRecord().encodeMap(pages, now);
        // Choosing optRestrictions_1 stores N, and RestrictionCode is the element number unpadded,
        // e.g. 7 rather than 07.
        EXPECT_EQ(stored.value("Restriction"), QStringLiteral("N")) << e;
        EXPECT_EQ(stored.value("RestrictionCode"), QString::number(e));
        EXPECT_EQ(stored.value("RestrictionDesc"), QString::fromLatin1(descriptions[e])) << e;
        EXPECT_EQ(stored.value("Restrictionvalue"), boxes.contains(e) ? QStringLiteral("15") : QString()) << e;

        // Loading and encoding again must reproduce every stored value, description included.
        const Pages again = freshPages();
        physicalExamRecord().decode(again, StoredRow::fromMap(stored));
        EXPECT_EQ(physicalExamRecord().encodeMap(again, now), stored) << "restriction " << e;
    }

    // An empty detail leaves no trailing blank.
    const Pages pages = freshPages();
    choose(companion(pages), "optRestrictions_1");
    choose(companion(pages), "optDRes_7");
    const QVariantMap stored = physicalExamRecord().encodeMap(pages, now);
    EXPECT_EQ(stored.value("RestrictionDesc"), QStringLiteral("Not to lift items weighing over 5/10/20/40kg or"));
    EXPECT_EQ(stored.value("Restrictionvalue"), QString());
}

TEST_F(ExamRecordTest, LoadingFollowsTheStoredCodes)
{
    struct Case {
        const char *what;
        QVariantMap row;
        std::function<void(QWidget *physical, QWidget *companion)> check;
    };
    // Options read as true or false, check boxes as 0 or 1.
    auto is = [](QWidget *w, const char *name) { return controls::value(w, QString::fromLatin1(name)); };
    // The cases pin load rules. A null Rhythm selects element 1 while a null Skin keeps element 0.
    // X-ray text is shown as stored but the blood count compares trimmed, and N/A or n/a in a
    // findings column is a text finding. Summary N checks neither box, Recommendation matches only
    // its stored case, and a detail box is filled only for restriction elements that have one.
    const Case cases[] = {
        {"null rhythm is normal, null skin leaves the row", {{"Rhythm", QVariant()}, {"Skin", QVariant()}},
         [&](QWidget *p, QWidget *) {
             EXPECT_EQ(is(p, "optRhythm_1"), true);
             EXPECT_EQ(is(p, "optSkin_0"), true);
         }},
        {"X-ray N/A in capitals is a finding", {{"XrayFindings", "N/A"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "optXrayFind_1"), true);
             EXPECT_EQ(is(c, "txtXrayFind"), QStringLiteral("N/A"));
             EXPECT_FALSE(isLocked(controls::find(c, "txtXrayFind")));
         }},
        {"ECG n/a is a finding", {{"ECGFindings", "n/a"}},
         [&](QWidget *, QWidget *c) { EXPECT_EQ(is(c, "txtECGFindings"), QStringLiteral("n/a")); }},
        {"blood count compared trimmed, X-ray as stored", {{"CBCFindings", " N "}, {"XrayFindings", " N "}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "optCBC_0"), true);
             EXPECT_EQ(is(c, "txtXrayFind"), QStringLiteral(" N "));
         }},
        {"summary N leaves both boxes", {{"Summary2", "N"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "chkSummary2_0"), 0);
             EXPECT_EQ(is(c, "chkSummary2_1"), 0);
         }},
        {"UW is UNFIT alone; uw is nothing", {{"Recommendation", "UW"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "optRecommend_1"), true);
             EXPECT_EQ(is(c, "OPTSUB1_1"), false);
         }},
        {"lower-case code selects nothing", {{"Recommendation", "uw"}},
         [&](QWidget *, QWidget *c) { EXPECT_EQ(selectedElement(c, "optRecommend", {0, 1, 2, 3, 6, 7}), -1); }},
        {"fit service 6", {{"FitService", "6"}}, [&](QWidget *, QWidget *c) { EXPECT_EQ(is(c, "optFitService_6"), true); }},
        {"restriction 9 fills no box", {{"RestrictionCode", "9"}, {"Restrictionvalue", "x"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "optDRes_9"), true);
             for (const char *box : {"txtSpecifyMiles", "txtCoastalWater", "txtSpecifyNeeds"})
                 EXPECT_EQ(is(c, box), QString()) << box;
         }},
        {"restriction 12 fills its box", {{"Restriction", "N"}, {"RestrictionCode", "12"}, {"Restrictionvalue", "20"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "optDRes_12"), true);
             EXPECT_EQ(is(c, "txtSpecifyMiles"), QStringLiteral("20"));
         }},
        {"released with a stored date", {{"isReleased", "Y"}, {"ReleasedDate", "2026-01-15 00:00:00"}},
         [&](QWidget *, QWidget *c) {
             EXPECT_EQ(is(c, "chkReleased"), 1);
             EXPECT_EQ(is(c, "dtpReleaseDate"), QDate(2026, 1, 15));
         }},
        {"no release date", {{"isReleased", "N"}, {"ReleasedDate", "1/1/1900"}},
         [&](QWidget *, QWidget *c) { EXPECT_EQ(is(c, "dtpReleaseDate"), QDate(1900, 1, 1)); }},
        {"stored names replace the typed ones", {{"LastName", "DELA CRUZ"}},
         [&](QWidget *p, QWidget *) { EXPECT_EQ(is(p, "txtSname"), QStringLiteral("DELA CRUZ")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Pages pages = freshPages();
        // TYPED goes into txtSname before every decode, so the last case shows a stored LastName
        // replacing it.
        controls::setText(pages.at(0), "txtSname", "TYPED");
        physicalExamRecord().decode(pages, StoredRow::fromMap(c.row));
        c.check(pages.at(0), pages.at(1));
    }
}

// `t` is built from the backend parameter at construction, before the inherited SetUp.
class ExamRecordStoreTest : public ExamRecordTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    TestDatabase t{GetParam()};
};

TEST_P(ExamRecordStoreTest, StoredRowLoadsBackIntoBothPages)
{
    const Pages first = freshPages();
    // Built from these same pages, so each place text is already cut to what its box holds.
    const QVariantMap row = fullRow(first);
    physicalExamRecord().decode(first, StoredRow::fromMap(row));
    // Each box shows the column of its place in the record's write order
    // (but those given a value of their own).
    const QList<Field> &fields = physicalExamRecord().fields();
    const server::records::RecordDef &written = server::records::physicalExamination();
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields.at(i);
        // Only boxes whose column still holds place text are checked; columns overridden by coded
        // values or measurements are skipped.
        if (f.kind == Kind::Text && f.loaded && row.value(written.columns.at(i).def.name) == placeText(first, f, i + 1)) {
            EXPECT_EQ(controls::text(first.at(f.page), f.controls.at(0)), placeText(first, f, i + 1))
                << f.controls.at(0).toStdString();
        }
    }
    const QList<StoredValue> values = physicalExamRecord().encode(first, now);
    const QVariantMap encoded = physicalExamRecord().encodeMap(first, now);
    for (auto it = row.begin(); it != row.end(); ++it)
        EXPECT_EQ(encoded.value(it.key()), it.value()) << it.key().toStdString();

    // Through the table and back, with bound values only.
    const server::records::RecordDef &record = server::records::physicalExamination();
    QStringList columns, marks;
    QVariantList params;
    // One placeholder per value, all bound rather than spliced into the SQL, so the apostrophes
    // need no quoting.
    for (const StoredValue &v : values) {
        columns << v.column;
        marks << QStringLiteral("?");
        params << v.value;
    }
    t.db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(record.qualifiedTable(), columns.join(", "), marks.join(", ")),
                params);
    const Recordset rs = t.db().query(QStringLiteral("SELECT * FROM %1 WHERE IDNum = ?").arg(record.qualifiedTable()),
                                      {row.value("idnum")});
    // Exactly one row must come back for the inserted IDNum.
    ASSERT_EQ(rs.recordCount(), 1);
    // TransDate is written from `now` and must read back as the same date and time.
    EXPECT_EQ(toDateTime(rs.value("TransDate")), now);

    const Pages second = freshPages();
    // Decoding from the recordset and encoding again must give back every inserted value.
    physicalExamRecord().decode(second, StoredRow::fromRecordset(rs));
    QVariantMap reloaded = physicalExamRecord().encodeMap(second, now);
    for (const StoredValue &v : values)
        EXPECT_EQ(reloaded.value(v.column), v.value) << v.column.toStdString();
}

// One store-test instance per backend from testBackends().
INSTANTIATE_TEST_SUITE_P(Backends, ExamRecordStoreTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_examrecord
