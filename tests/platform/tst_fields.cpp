/*
 * Tests a FieldTable, which maps the controls of a form to stored columns and back. frmSheet lays
 * out one control group of each kind, and sheetTable describes a column for each group, all on
 * page 0. The fixture registers a factory for frmSheet with the Forms singleton and resets the
 * singleton around every test. fresh() discards any existing sheet so that each case starts from
 * the opening state. The tests cover encoding an untouched sheet, encoding and decoding each kind,
 * decoding odd stored values, column matching errors, and the behaviour of groups, boxes and
 * pickers.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Builder.h"
#include "platform/fields/FieldTable.h"
#include "support/Printers.h"

namespace tst_fields {

using namespace platform;
using namespace platform::fields;

namespace {

// A sheet with one control group of each kind the field tables use.
class frmSheet : public Form {
public:
    frmSheet() : Form(QStringLiteral("frmSheet"))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(textBox(QStringLiteral("txtName"), 10));
        // Yes/no group with elements 0 and 1 (buttons optNormal_0 and optNormal_1), preset to
        // element 0, so an untouched sheet encodes it as "Y".
        layout->addWidget(optionGroup(QStringLiteral("optNormal"), {{0, QStringLiteral("Yes")}, {1, QStringLiteral("No")}}, 0));
        // No preset: the group opens with nothing chosen, which encodes as an empty text. Elements
        // are listed out of order; the element numbers, not the list order, link buttons to codes.
        layout->addWidget(optionGroup(QStringLiteral("optKind"),
                                      {{2, QStringLiteral("N/A")}, {0, QStringLiteral("A")}, {1, QStringLiteral("B")}}));
        layout->addWidget(optionGroup(QStringLiteral("optXray"),
                                      {{0, QStringLiteral("Normal")}, {1, QStringLiteral("Findings")}, {2, QStringLiteral("N/A")}}));
        layout->addWidget(memoBox(QStringLiteral("txtXray"), 30));
        layout->addWidget(checkBox(QStringLiteral("chkDone"), QStringLiteral("Done")));
        // chkSum_0 and chkSum_1 form the tick set whose base name is "chkSum".
        layout->addWidget(checkBox(QStringLiteral("chkSum_0"), QStringLiteral("Passed")));
        layout->addWidget(checkBox(QStringLiteral("chkSum_1"), QStringLiteral("Findings")));
        // Built without a date; an untouched picker reads as noDate(), 1 Jan 1900 per the last
        // test.
        layout->addWidget(datePicker(QStringLiteral("dtValid")));
        layout->addWidget(datePicker(QStringLiteral("dtDone")));
    }
};

// The first argument of each field is its page index: page 0 is the only page, as p.value(0) and
// the "0:" prefix in missingControls show. Kind stores codes and compares stored text trimmed on
// decode. Xray's element 1 stores its box text, or "Significant findings." when the box is empty.
// DoneDate is null unless chkDone is ticked. Spare always stores an empty text, TransDate the
// timestamp passed in, and Initial the first character of the trimmed name.
FieldTable sheetTable()
{
    return FieldTable({
        text(0, QStringLiteral("Name"), QStringLiteral("txtName")),
        yesNo(0, QStringLiteral("Normal"), QStringLiteral("optNormal")),
        options(0, QStringLiteral("Kind"), QStringLiteral("optKind"),
                {{0, QStringLiteral("A")}, {1, QStringLiteral("B")}, {2, QStringLiteral("n/a")}})
            .comparedTrimmed(),
        findings(0, QStringLiteral("Xray"), QStringLiteral("optXray"), QStringLiteral("txtXray"),
                 {{0, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}, 1, QStringLiteral("Significant findings.")),
        check(0, QStringLiteral("Done"), QStringLiteral("chkDone")),
        ticks(0, QStringLiteral("Summary"), QStringLiteral("chkSum"), {{0, QStringLiteral("Y")}, {1, QStringLiteral("X")}}),
        date(0, QStringLiteral("ValidUntil"), QStringLiteral("dtValid")),
        dateWhenTicked(0, QStringLiteral("DoneDate"), QStringLiteral("dtDone"), QStringLiteral("chkDone")),
        fixed(QStringLiteral("Spare"), QString()),
        stamp(QStringLiteral("TransDate")),
        custom(0, QStringLiteral("Initial"),
               [](const Pages &p) { return QVariant(controls::text(p.value(0), QStringLiteral("txtName")).trimmed().left(1)); }),
    });
}

class FieldsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears factories and windows left by an earlier test before registering this one.
        Forms::instance().reset();
        Forms::instance().registerForm(QStringLiteral("frmSheet"), [] { return new frmSheet; });
    }
    void TearDown() override { Forms::instance().reset(); }

    Form *fresh()
    {
        // Deletes any existing sheet so the next form() call cannot return a window an earlier
        // case already changed.
        if (Form *f = Forms::instance().existing(QStringLiteral("frmSheet")))
            delete f;
        return Forms::instance().form(QStringLiteral("frmSheet"));
    }
    // A fixed timestamp, so the TransDate column can be compared exactly.
    const QDateTime now{QDate(2026, 3, 4), QTime(10, 30)};
};

}  // namespace

TEST_F(FieldsTest, UntouchedSheetEncodesItsOpeningState)
{
    // encodeMap takes the list of pages, here the one sheet, and the time for stamp fields.
    const QVariantMap v = sheetTable().encodeMap({fresh()}, now);
    EXPECT_EQ(v.value("Name"), QString());
    EXPECT_EQ(v.value("Normal"), QStringLiteral("Y"));  // preset element 0
    EXPECT_EQ(v.value("Kind"), QString());              // nothing chosen
    EXPECT_EQ(v.value("Xray"), QString());
    EXPECT_EQ(v.value("Done"), QStringLiteral("N"));
    EXPECT_EQ(v.value("Summary"), QString());
    // An untouched picker encodes as noDate(), whereas DoneDate below is null because chkDone is
    // clear.
    EXPECT_EQ(v.value("ValidUntil"), QVariant(noDate()));
    EXPECT_FALSE(v.value("DoneDate").isValid());  // null while the box is clear
    EXPECT_EQ(v.value("TransDate"), QVariant(now));
    EXPECT_EQ(v.value("Initial"), QString());
}

// For each case: a fresh sheet, one entry made through controls, then encode and check one column.
// The row is then decoded into another fresh sheet and re-encoded, and the whole map must match,
// so decoding loses nothing encoding kept.
TEST_F(FieldsTest, EncodesEachKindAndDecodesItBack)
{
    struct Case {
        const char *name;
        std::function<void(Form *)> enter;
        const char *column;
        QVariant stored;
    };
    // Worked values: "  ANA  " is stored as "ANA", and Findings chosen with an empty box stores
    // the field's default text instead.
    const Case cases[] = {
        {"text is trimmed", [](Form *f) { controls::setText(f, "txtName", "  ANA  "); }, "Name", QStringLiteral("ANA")},
        {"yes/no other element", [](Form *f) { controls::setValue(f, "optNormal_1", true); }, "Normal", QStringLiteral("N")},
        {"option code", [](Form *f) { controls::setValue(f, "optKind_1", true); }, "Kind", QStringLiteral("B")},
        {"option n/a", [](Form *f) { controls::setValue(f, "optKind_2", true); }, "Kind", QStringLiteral("n/a")},
        {"findings normal", [](Form *f) { controls::setValue(f, "optXray_0", true); }, "Xray", QStringLiteral("N")},
        {"findings text",
         [](Form *f) {
             controls::setValue(f, "optXray_1", true);
             controls::setText(f, "txtXray", " hilar nodes ");
         },
         "Xray", QStringLiteral("hilar nodes")},
        {"findings empty box", [](Form *f) { controls::setValue(f, "optXray_1", true); }, "Xray",
         QStringLiteral("Significant findings.")},
        {"check", [](Form *f) { controls::setValue(f, "chkDone", 1); }, "Done", QStringLiteral("Y")},
        {"first tick", [](Form *f) { controls::setValue(f, "chkSum_0", 1); }, "Summary", QStringLiteral("Y")},
        {"second tick", [](Form *f) { controls::setValue(f, "chkSum_1", 1); }, "Summary", QStringLiteral("X")},
        {"date", [](Form *f) { controls::setValue(f, "dtValid", QDate(2027, 2, 28)); }, "ValidUntil", QDate(2027, 2, 28)},
        {"date while ticked",
         [](Form *f) {
             controls::setValue(f, "chkDone", 1);
             controls::setValue(f, "dtDone", QDate(2026, 5, 6));
         },
         "DoneDate", QDate(2026, 5, 6)},
    };
    const FieldTable table = sheetTable();
    for (const Case &c : cases) {
        Form *f = fresh();
        c.enter(f);
        const QVariantMap stored = table.encodeMap({f}, now);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.column)), c.stored) << c.name;

        Form *g = fresh();
        // StoredRow::fromMap turns the encoded map back into a row that decode accepts.
        table.decode({g}, StoredRow::fromMap(stored));
        EXPECT_EQ(table.encodeMap({g}, now), stored) << c.name << ": decoding gives back another state";
    }
}

// Decodes a row with odd values into a sheet that already holds choices, to show what decoding
// changes and what it leaves alone.
TEST_F(FieldsTest, DecodingLeavesUnlistedCodesAloneAndKeepsFindingsText)
{
    const FieldTable table = sheetTable();
    Form *f = fresh();
    controls::setValue(f, "optKind_0", true);
    controls::setValue(f, "chkSum_1", 1);
    controls::setValue(f, "dtValid", QDate(2030, 1, 1));
    // The column names are matched ignoring case ("KIND" sets Kind). " N " does not equal the code
    // "N", so it is taken as finding text, chooses element 1 and fills the box untrimmed.
    table.decode({f}, StoredRow::fromMap({{"normal", "maybe"},     // unlisted: group unchanged
                                          {"KIND", " n/a "},       // compared trimmed
                                          {"Xray", " N "},         // compared as stored: a finding text
                                          {"Summary", "Q"},        // ticks are never cleared
                                          {"ValidUntil", QVariant()},  // null leaves the picker
                                          {"DoneDate", QVariant()},
                                          {"Done", "y"}}));        // only "Y" ticks; anything else clears
    EXPECT_EQ(controls::value(f, "optNormal_0"), true);
    EXPECT_EQ(controls::value(f, "optKind_2"), true);
    EXPECT_EQ(controls::value(f, "optXray_1"), true);
    EXPECT_EQ(controls::text(f, "txtXray"), QStringLiteral(" N "));
    EXPECT_EQ(controls::value(f, "chkSum_1"), 1);
    EXPECT_EQ(controls::value(f, "dtValid"), QDate(2030, 1, 1));
    // A null DoneDate clears its picker to noDate(), while a null ValidUntil left its picker on
    // 2030-01-01.
    EXPECT_EQ(controls::value(f, "dtDone"), noDate());
    EXPECT_EQ(controls::value(f, "chkDone"), 0);

    // A column the row does not have writes nothing; a null text empties the box.
    controls::setText(f, "txtName", "KEPT");
    // An empty row: no column is present, so no control is written.
    table.decode({f}, StoredRow::fromMap({}));
    EXPECT_EQ(controls::text(f, "txtName"), QStringLiteral("KEPT"));
    // A null text empties the box; "1/1/1900" is read as noDate(); ISO text "2026-07-08" is parsed
    // into a date.
    table.decode({f}, StoredRow::fromMap({{"Name", QVariant()}, {"DoneDate", "1/1/1900"}, {"ValidUntil", "2026-07-08"}}));
    EXPECT_EQ(controls::text(f, "txtName"), QString());
    EXPECT_EQ(controls::value(f, "dtDone"), noDate());
    EXPECT_EQ(controls::value(f, "dtValid"), QDate(2026, 7, 8));
}

// inColumnOrder reorders the fields to the stored columns and matches them ignoring case, so field
// "a" takes the stored spelling "A". Every mismatch is reported in one std::logic_error.
TEST_F(FieldsTest, TableFollowsTheStoredColumnsAndNamesEveryMismatch)
{
    const QList<Field> fields = {text(0, "B", "txtB"), text(0, "a", "txtA")};
    const FieldTable ordered = FieldTable::inColumnOrder({"A", "B"}, fields);
    ASSERT_EQ(ordered.fields().size(), 2);
    EXPECT_EQ(ordered.fields().at(0).column, QStringLiteral("A"));  // the stored spelling
    EXPECT_EQ(ordered.fields().at(1).controls, QStringList{"txtB"});

    try {
        // Three faults at once: "A" and "a" describe the same column, column C has no field, and
        // field B has no column. The message must name all three.
        FieldTable::inColumnOrder({"A", "C"}, {text(0, "A", "x"), text(0, "a", "y"), text(0, "B", "z")});
        ADD_FAILURE() << "a mismatch must be reported";
    } catch (const std::logic_error &e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains("described twice: a")) << e.what();
        EXPECT_TRUE(message.contains("no field for column C")) << e.what();
        EXPECT_TRUE(message.contains("no column for field B")) << e.what();
    }

    Form *f = fresh();
    EXPECT_TRUE(sheetTable().missingControls({f}).isEmpty());
    const FieldTable wrong({yesNo(0, "X", "optMissing"), text(0, "Y", "txtName")});
    // Each entry reads "page:control". A yes/no group expands to both its buttons, so a missing
    // group gives two entries.
    EXPECT_EQ(wrong.missingControls({f}), (QStringList{"0:optMissing_0", "0:optMissing_1"}));
}

TEST_F(FieldsTest, GroupsClearAndBoxesKeepTheirLimits)
{
    // Checks group behaviour, the memo's typing limit, locking, and the opening value of a picker.
    Form *f = fresh();
    // The selected button of an exclusive group can still be cleared from code.
    unselect(f, "optNormal_0");
    EXPECT_EQ(selectedElement(f, "optNormal", {0, 1}), -1);
    selectElement(f, "optNormal", 1);
    EXPECT_EQ(selectedElement(f, "optNormal", {0, 1}), 1);
    // Groups built side by side do not exclude each other.
    controls::setValue(f, "optKind_0", true);
    EXPECT_EQ(selectedElement(f, "optNormal", {0, 1}), 1);

    auto *memo = static_cast<MemoBox *>(controls::find(f, "txtXray"));
    memo->setFocus();
    f->showModeless();
    // 34 digits typed into a box limited to 30 keep only the first 30.
    QTest::keyClicks(memo, QStringLiteral("1234567890123456789012345678901234"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("123456789012345678901234567890"));
    // A longer text written by code stays whole: the limit stops typing only.
    controls::setText(f, "txtXray", QString(40, QLatin1Char('x')));
    EXPECT_EQ(controls::text(f, "txtXray").size(), 40);
    // isLocked must read back the state that setLocked wrote.
    setLocked(memo, true);
    EXPECT_TRUE(isLocked(memo));
    // An untouched picker reads 1 Jan 1900, the value the opening-state test expects as noDate().
    EXPECT_EQ(controls::value(f, "dtValid"), QDate(1900, 1, 1));
}

}  // namespace tst_fields
