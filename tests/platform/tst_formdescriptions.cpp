/*
 * Tests forms built from descriptions. A FormDescription lists nodes (grids, frames, fields, tick
 * sets, tooth charts, custom columns) and reactions between controls. DescribedForm builds the
 * window, and FormCodec, made from stored column names and the page descriptions, encodes and
 * decodes it. Small fixtures check one mechanism at a time. The later tests call registerAllForms
 * and loop over every describedRecords entry, checking unique names, button groups, reaction
 * controls, round trips, that every input is held, that typed text reaches the save, and where
 * options stand under their headings. SetUp registers the "fixtureUpper" codec the fixture's
 * custom node names.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include "ClientForms.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"
#include "support/FillForms.h"
#include "support/Printers.h"

namespace tst_formdescriptions {

using namespace platform;
using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A small sheet with one of each mechanism the builder wires.
const FormDescription &fixture()
{
    // Static, so the &fixture() pointers handed to codecs stay valid for the whole run. Reactions:
    // choosing Work element 1 unlocks txtWhy and presets Class to element 2; ticking chkSmoker
    // enables fraLungs; the two chkSum ticks exclude each other.
    static const FormDescription d{
        "frmFixture",
        "Fixture",
        {
            grid(1, {text("txtName", "Name", "Name", 10).asTyped(),
                     flag("Chest", "optChest", "Chest", "Normal", "Findings", "txtChest", "ChestFinding"),
                     indexOptions("optClass", "Class", "Class", {{0, "A"}, {1, "B"}, {2, "C"}}).otherwise(""),
                     options("optWork", "Work", "Work", {{0, "Fit", "F"}, {1, "Unfit", "U"}}),
                     text("txtWhy", "Why unfit", "Why"), check("chkSmoker", "Smoker", "Smoker").flags("1", "0"),
                     text("txtCompany", "Company").locked().fromInquiry("grid:7"),
                     options("optBlood", "Blood", "Blood", {{0, "A", "A"}, {1, "AB", "AB"}})
                         .noneWhenUnknown()
                         .clearedByDoubleClick()}),
            frame("Lungs", {text("txtLungs", "Lungs", "Lungs")}, "fraLungs"),
            ticks("chkSum", {tick(0, "Passed", "Passed"), tick(1, "Findings", "Failed")}).readBack(ReadBack::Truth),
            teeth("fraTeeth", {"txtUR", "txtUL", "txtLR", "txtLL"}, {"UR", "UL", "LR", "LL"}, "X: missing"),
            custom("Stamp", "fixtureUpper"),
        },
        {
            {Reaction::UnlockWhile, "optWork", {1}, {"txtWhy"}},
            {Reaction::EnableWhile, "chkSmoker", {1}, {"fraLungs"}},
            {Reaction::ExclusiveTicks, "chkSum", {0, 1}, {}},
            {Reaction::Preset, "optWork", {1}, {"optClass"}, 2},
        },
    };
    return d;
}

// Twelve named columns plus eight per quadrant (UR1..UR8, UL1..UL8, LR1..LR8, LL1..LL8), so 44
// columns in all.
QStringList fixtureColumns()
{
    QStringList c = {"Name", "Chest", "ChestFinding", "Class", "Work", "Why", "Smoker", "Lungs", "Passed", "Failed", "Stamp", "Blood"};
    for (const char *q : {"UR", "UL", "LR", "LL"})
        for (int i = 1; i <= 8; ++i)
            c << QString::fromLatin1(q) + QString::number(i);
    return c;
}

QWidget *child(QWidget *w, const QString &name)
{
    // Looks up a named control inside w through controls::require.
    return controls::require(w, name);
}

class FormDescriptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The encoder stores txtName in capitals under the custom Stamp column, so " O'Brien " is
        // stored as " O'BRIEN ". No decoder is given.
        registerCodec("fixtureUpper", {[](QWidget *w) { return QVariant(controls::text(w, "txtName").toUpper()); }, {}});
    }
    void TearDown() override { Forms::instance().reset(); }
};

// Reactions run both on clicks and when a stored row is decoded.
TEST_F(FormDescriptionsTest, ReactionsRunOnTypingAndOnReadBack)
{
    DescribedForm w(fixture());
    // Opening state: the presets' reactions ran.
    EXPECT_TRUE(isLocked(child(&w, "txtWhy")));
    EXPECT_FALSE(child(&w, "fraLungs")->isEnabled());

    controls::click(&w, "optWork_1");
    EXPECT_FALSE(isLocked(child(&w, "txtWhy")));
    EXPECT_TRUE(controls::value(&w, "optClass_2").toBool()) << "choosing Unfit presets class C";
    controls::setText(&w, "txtWhy", "Fracture");
    controls::click(&w, "optWork_0");
    EXPECT_TRUE(isLocked(child(&w, "txtWhy")));
    // Locking a box again empties it, so text typed under Unfit is not kept under Fit.
    EXPECT_EQ(controls::text(&w, "txtWhy"), "") << "a box locked again is emptied";

    controls::click(&w, "chkSmoker");
    EXPECT_TRUE(child(&w, "fraLungs")->isEnabled());
    controls::click(&w, "chkSum_0");
    controls::click(&w, "chkSum_1");
    EXPECT_EQ(controls::value(&w, "chkSum_0").toInt(), 0) << "ticks of one set exclude each other";

    // A stored row written back runs the same reactions.
    DescribedForm back(fixture());
    const FormCodec codec(fixtureColumns(), {&fixture()});
    // "U" is Work's code for element 1; decoding it must unlock txtWhy before "Fracture" is
    // written, and Smoker 1 must enable the frame.
    codec.decode({&back}, StoredRow::fromMap({{"Work", "U"}, {"Why", "Fracture"}, {"Smoker", 1}}));
    EXPECT_FALSE(isLocked(child(&back, "txtWhy")));
    EXPECT_EQ(controls::text(&back, "txtWhy"), "Fracture");
    EXPECT_TRUE(child(&back, "fraLungs")->isEnabled());
}

// Each stored value is read back by the rule its node declares. Chest's flag accepts "1", 1 and
// true as element 0. Class takes a number (" 7 " chooses nothing). The Passed tick reads
// truthiness. Blood needs an exact code, so " A" and "a" choose nothing.
TEST_F(FormDescriptionsTest, ReadBackRulesChooseAsTheStoredValueSays)
{
    struct Case {
        const char *name;
        QVariant chest, cls, passed, blood;
        int chestElement;  // chosen element of optChest
        int classElement;  // -1: none chosen
        int passedTicked;
        int bloodElement;  // codes compared exactly; anything else chooses none
    };
    const Case cases[] = {
        {"text one", "1", "2", "1", "AB", 0, 2, 1, 1},
        {"number one", 1, 0, 1, "A", 0, 0, 1, 0},
        {"boolean", true, " 7 ", true, " A", 0, -1, 1, -1},
        {"zero", "0", "", "0", "", 1, -1, 0, -1},
        {"null", QVariant(), QVariant(), QVariant(), QVariant(), 1, -1, 0, -1},
        {"other text", "x", "x", "x", "a", 1, -1, 0, -1},
    };
    const FormCodec codec(fixtureColumns(), {&fixture()});
    for (const Case &c : cases) {
        DescribedForm w(fixture());
        // Choices the read-back must clear when the stored value names none.
        controls::click(&w, "optClass_1");
        controls::click(&w, "optBlood_1");
        codec.decode({&w}, StoredRow::fromMap({{"Chest", c.chest}, {"Class", c.cls}, {"Passed", c.passed},
                                               {"Blood", c.blood}}));
        EXPECT_TRUE(controls::value(&w, controls::indexedName("optChest", c.chestElement)).toBool()) << c.name;
        EXPECT_EQ(selectedElement(&w, "optClass", {0, 1, 2}), c.classElement) << c.name;
        EXPECT_EQ(controls::value(&w, "chkSum_0").toInt(), c.passedTicked) << c.name;
        EXPECT_EQ(selectedElement(&w, "optBlood", {0, 1}), c.bloodElement) << c.name;
    }
}

TEST_F(FormDescriptionsTest, ADoubleClickEmptiesOnlyTheGroupsDescribedSo)
{
    DescribedForm w(fixture());
    w.show();
    // A user's double-click: the first click chooses, the second comes as a double-click.
    auto doubleClick = [&](const char *name) {
        QWidget *b = child(&w, name);
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseDClick(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    };
    const FormCodec codec(fixtureColumns(), {&fixture()});
    controls::click(&w, "optBlood_0");
    doubleClick("optBlood_1");
    // Only optBlood is described as cleared by a double-click, so its group ends with nothing
    // chosen.
    EXPECT_EQ(selectedElement(&w, "optBlood", {0, 1}), -1);
    EXPECT_EQ(codec.table().encodeMap({&w}).value("Blood").toString(), "") << "an empty group sends its otherwise";
    QTest::mouseClick(child(&w, "optBlood_1"), Qt::LeftButton);
    EXPECT_EQ(selectedElement(&w, "optBlood", {0, 1}), 1) << "a click chooses again";

    doubleClick("optWork_1");
    // optWork lacks the rule, so the same gesture leaves element 1 chosen.
    EXPECT_EQ(selectedElement(&w, "optWork", {0, 1}), 1) << "a group without the rule keeps its choice";
}

// Checks the tab order of the tooth chart, the one-character limit of its boxes, untrimmed text,
// the custom codec, and a value handed over from the inquiry grid.
TEST_F(FormDescriptionsTest, ToothChartShowsRowsInOrderAndKeepsWhatIsTyped)
{
    DescribedForm w(fixture());
    w.show();
    // Tab order as shown: UL8 .. UL1, UR1 .. UR8, then the lower row.
    QStringList expected;
    // The left-side quadrants (second letter 'L') run 8 down to 1 and the right-side ones 1 up to
    // 8, matching the order shown on screen.
    for (const char *q : {"UL", "UR", "LL", "LR"})
        for (int i = 1; i <= 8; ++i)
            expected << QStringLiteral("txt%1%2").arg(QString::fromLatin1(q)).arg(q[1] == 'L' ? 9 - i : i);
    QStringList chain;
    // Walks the focus chain from txtUL8 and keeps only the tab-focusable tooth boxes, until 32 are
    // found. The assertion stops the loop if the chain wraps back to the start first.
    for (QWidget *c = child(&w, "txtUL8"); chain.size() < expected.size(); c = c->nextInFocusChain()) {
        if (c->focusPolicy() & Qt::TabFocus && expected.contains(c->objectName()))
            chain << c->objectName();
        ASSERT_NE(c->nextInFocusChain(), child(&w, "txtUL8")) << "chain ends after " << chain.join(' ').toStdString();
    }
    EXPECT_EQ(chain, expected);
    for (const QString &name : expected)
        EXPECT_EQ(platform::fields::typingLimit(child(&w, name)), 1) << name.toStdString();
    // "xy" into a one-character box keeps only "x".
    QTest::keyClicks(child(&w, "txtUR1"), "xy");
    QTest::keyClicks(child(&w, "txtLL8"), " ");
    QTest::keyClicks(child(&w, "txtName"), " O'Brien ");
    const FormCodec codec(fixtureColumns(), {&fixture()});
    const QVariantMap stored = codec.table().encodeMap({&w});
    EXPECT_EQ(stored.value("UR1").toString(), "x") << "one character a box";
    EXPECT_EQ(stored.value("LL8").toString(), " ") << "as typed";
    EXPECT_EQ(stored.value("Name").toString(), " O'Brien ") << "an untrimmed text keeps its blanks";
    EXPECT_EQ(stored.value("Stamp").toString(), " O'BRIEN ") << "a named codec";

    DescribedForm back(fixture());
    // The third argument maps the "grid:7" source to a value; txtCompany is locked and filled from
    // that map, not from the stored row.
    codec.decode({&back}, StoredRow::fromMap(stored), {{"grid:7", "ACME  "}});
    EXPECT_EQ(codec.table().encodeMap({&back}), stored);
    EXPECT_EQ(controls::text(&back, "txtCompany"), "ACME  ") << "a value handed from the inquiry grid, unchanged";
    EXPECT_NE(w.findChild<QWidget *>("fraTeeth"), nullptr);
}

// Boxes typed in capitals, and a finding group that is not stored: a click
// empties its box, and a read-back chooses it from whether the box holds text.
const FormDescription &typingFixture()
{
    // Typed text in the capitals boxes is turned to upper case. optFind has an empty column, so it
    // is not stored itself: on read-back it is chosen from txtFind, element 0 when the box is
    // empty and 1 when it holds text. Any click on optFind empties txtFind.
    static const FormDescription d{
        "frmTyping",
        "Typing",
        {
            grid(1, {text("txtMarks", "Marks", "Mark", 30).capitals(), memo("txtRemarks", "Remarks", "Remarks").capitals(),
                     text("txtPlain", "Plain", "Plain"),
                     options("optFind", "X-ray", "", {{0, "Normal"}, {1, "Findings"}}).preset(0).followsBox("txtFind", 0, 1),
                     text("txtFind", "Finding", "Finding", 30)}),
        },
        {{Reaction::EmptyOnClick, "optFind", {0, 1}, {"txtFind"}}},
    };
    return d;
}

TEST_F(FormDescriptionsTest, CapitalsClickEmptiesAndAGroupThatFollowsItsBox)
{
    DescribedForm w(typingFixture());
    w.show();
    QTest::keyClicks(child(&w, "txtMarks"), "scar 2cm");
    QTest::keyClicks(child(&w, "txtRemarks"), "fit 2");
    QTest::keyClicks(child(&w, "txtPlain"), "as typed");
    EXPECT_EQ(controls::text(&w, "txtMarks"), "SCAR 2CM");
    EXPECT_EQ(controls::text(&w, "txtRemarks"), "FIT 2") << "a multi-line box too";
    EXPECT_EQ(controls::text(&w, "txtPlain"), "as typed");

    // optFind_1 is clicked twice, so clicking the option already chosen must still empty the box.
    for (const char *option : {"optFind_1", "optFind_1", "optFind_0"}) {
        controls::setText(&w, "txtFind", "hilar mass");
        controls::click(&w, option);
        EXPECT_EQ(controls::text(&w, "txtFind"), "") << option << ": the chosen one clicked again empties too";
    }

    const FormCodec codec({"Mark", "Remarks", "Plain", "Finding"}, {&typingFixture()});
    struct Case {
        const char *name;
        QVariant stored;
        int element;
        QString shown;
    };
    // Text of blanks only chooses element 0 like an empty box, yet the box keeps the blanks. A
    // null shows as empty.
    const Case cases[] = {{"text", "hilar mass", 1, "hilar mass"},
                          {"blanks", "   ", 0, "   "},
                          {"empty", "", 0, ""},
                          {"null", QVariant(), 0, ""}};
    for (const Case &c : cases) {
        DescribedForm back(typingFixture());
        controls::click(&back, "optFind_1");
        codec.decode({&back}, StoredRow::fromMap({{"Finding", c.stored}}));
        EXPECT_EQ(selectedElement(&back, "optFind", {0, 1}), c.element) << c.name;
        EXPECT_EQ(controls::text(&back, "txtFind"), c.shown) << c.name << ": the stored text survives the choice";
    }
}

// Boxes a group stores only under one of its options: typing into one
// chooses that option (a memo by its keys), a text written by code does not.
const FormDescription &freeBoxFixture()
{
    // Chest stores its code "N" for Normal and the txtChest text for Findings, or "Findings." when
    // the box is empty. optDrug stores txtPos under element 0 and txtNeg under element 1, in the
    // columns Pos and Neg.
    static const FormDescription d{
        "frmFreeBoxes",
        "Free boxes",
        {
            options("optChest", "Chest", "Chest", {{0, "Normal", "N"}, {1, "Findings"}})
                .preset(0)
                .freeText(1, "txtChest", "Findings."),
            memo("txtChest", "Findings"),
            valuePair("optDrug", "Drug", {Item{0, "Positive"}.with({text("txtPos", "", "", 3)}),
                                           Item{1, "Negative"}.with({text("txtNeg", "", "", 3)})},
                      {"txtPos", "txtNeg"}, {"Pos", "Neg"})
                .preset(0),
        },
        {},
    };
    return d;
}

// Typing keys into a box that its group stores under one option chooses that option; writing the
// text from code does not.
TEST_F(FormDescriptionsTest, TypingIntoABoxItsGroupStoresUnderOneOptionChoosesIt)
{
    const FormCodec codec({"Chest", "Pos", "Neg"}, {&freeBoxFixture()});
    DescribedForm w(freeBoxFixture());
    controls::setText(&w, "txtChest", "by code");
    controls::setText(&w, "txtNeg", "12");
    EXPECT_EQ(selectedElement(&w, "optChest", {0, 1}), 0) << "a text written by code chooses nothing";
    EXPECT_EQ(selectedElement(&w, "optDrug", {0, 1}), 0);

    // The cursors are moved to the end, so the typed keys append to the text set by code.
    qobject_cast<QPlainTextEdit *>(child(&w, "txtChest"))->moveCursor(QTextCursor::End);
    qobject_cast<QLineEdit *>(child(&w, "txtNeg"))->end(false);
    QTest::keyClicks(child(&w, "txtChest"), " hilar mass");
    QTest::keyClicks(child(&w, "txtNeg"), "0");
    const QVariantMap saved = codec.table().encodeMap({&w});
    // Typing chose Findings, so the whole box, including the part written by code, is saved.
    EXPECT_EQ(saved.value("Chest").toString(), "by code hilar mass");
    EXPECT_EQ(saved.value("Neg").toString(), "120");
    // Typing into txtNeg chose Negative, so Pos is stored empty.
    EXPECT_EQ(saved.value("Pos").toString(), "");
}

// What a user's full entry would be: every box typed, every group on an
// element other than its opening one, every box ticked.
void fillEverything(const Pages &pages, const FormCodec &codec)
{
    // Gives every stored box the text "V<n>'", cut to the box's limit: with limit 3 and n 12 it
    // becomes "V12". Locked or disabled boxes are left empty here.
    fillStoredControls(pages, codec, [&](const Field &f, int n, int limit) {
        QWidget *box = controls::require(pages.value(f.page), f.controls.at(0));
        if (isLocked(box) || !box->isEnabled())
            return QString();  // filled by code: written below as a caller would
        return QStringLiteral("V%1'").arg(n).left(limit);
    });
    // Locked text fields are then written by code, as their window would write them, with "L'" and
    // the column name, cut to 15 characters.
    for (const Field &f : codec.table().fields())
        if (f.kind == Kind::Text && isLocked(controls::require(pages.value(f.page), f.controls.at(0))))
            controls::setText(pages.value(f.page), f.controls.at(0), QStringLiteral("L'%1").arg(f.column).left(15));
}

// For every registered record: builds each page and checks control names, button groups, codes and
// reaction controls. Then fills every input, encodes, reopens from the stored row, and requires
// the same encoded texts.
TEST_F(FormDescriptionsTest, EveryDescribedFormIsSound)
{
    registerAllForms();
    ASSERT_FALSE(describedRecords().isEmpty());
    for (const DescribedRecord &record : describedRecords()) {
        SCOPED_TRACE(record.name.toStdString());
        QList<DescribedForm *> windows;
        Pages pages;
        for (const FormDescription *d : record.pages) {
            SCOPED_TRACE(d->name.toStdString());
            windows << new DescribedForm(*d);
            pages << windows.last();
            QWidget *w = windows.last();

            // Unique control names.
            QSet<QString> names;
            for (QWidget *c : w->findChildren<QWidget *>()) {
                const QString name = c->objectName();
                // Empty names and Qt's internal "qt_" children are not controls of the
                // description.
                if (name.isEmpty() || name.startsWith("qt_"))
                    continue;
                EXPECT_FALSE(names.contains(name)) << "control named twice: " << name.toStdString();
                names.insert(name);
            }
            // One exclusive group per option base name, codes unique in it;
            // buttons named apart (pairs of two base names) by their node.
            QSet<QString> namedApart;
            QSet<QButtonGroup *> pairGroups;
            // Buttons named apart (an item with its own control name) must all share one group
            // within their node, and no two nodes may use the same group.
            for (const Node *n : allNodes(d->nodes)) {
                QButtonGroup *shared = nullptr;
                for (const Item &item : n->field.items) {
                    if (item.control.isEmpty())
                        continue;
                    namedApart.insert(item.control);
                    auto *b = w->findChild<QRadioButton *>(item.control);
                    ASSERT_NE(b, nullptr) << item.control.toStdString();
                    if (!shared) {
                        shared = b->group();
                        EXPECT_FALSE(pairGroups.contains(shared)) << "two groups share " << item.control.toStdString();
                        pairGroups.insert(shared);
                    }
                    EXPECT_EQ(b->group(), shared) << n->name.toStdString() << " split at " << item.control.toStdString();
                }
            }
            // A base name two nodes describe (one shown, one never shown) is
            // one exclusive group per node.
            QHash<QString, const Node *> nodeOfButton;
            for (const Node *n : allNodes(d->nodes))
                for (const Item &item : n->field.items)
                    if (item.control.isEmpty())
                        nodeOfButton.insert(controls::indexedName(n->name, item.element), n);
            QHash<QString, QButtonGroup *> groupOf;
            QHash<QPair<QString, const Node *>, QButtonGroup *> groupOfNode;
            for (QRadioButton *b : w->findChildren<QRadioButton *>()) {
                if (namedApart.contains(b->objectName()))
                    continue;
                // Drops the last "_" part: "optWork_1" gives the base "optWork".
                const QString base = b->objectName().section('_', 0, -2);
                QButtonGroup *g = b->group();
                EXPECT_NE(g, nullptr) << b->objectName().toStdString();
                const QPair<QString, const Node *> key{base, nodeOfButton.value(b->objectName())};
                // Buttons with the same base name and node must share a group; the same base under
                // another node may have its own.
                if (groupOfNode.contains(key)) {
                    EXPECT_EQ(groupOfNode.value(key), g) << "two groups share " << base.toStdString();
                }
                groupOfNode.insert(key, g);
                groupOf.insert(base, g);
            }
            // Within each node no two items may store the same code; empty codes are not counted.
            for (const Node *n : allNodes(d->nodes)) {
                QSet<QString> codes;
                for (const Item &item : n->field.items)
                    if (!item.code.isEmpty()) {
                        EXPECT_FALSE(codes.contains(item.code)) << n->name.toStdString() << " code " << item.code.toStdString();
                        codes.insert(item.code);
                    }
            }
            // Reaction sources and targets exist.
            for (const Reaction &r : d->reactions) {
                // A source may be a control, a group's base name, or the base name indexed by the
                // reaction's first element, such as "chkSum_0".
                EXPECT_TRUE(names.contains(r.source) || groupOf.contains(r.source)
                            || names.contains(controls::indexedName(r.source, r.elements.value(0))))
                    << "reaction source " << r.source.toStdString();
                for (const QString &t : r.targets)
                    EXPECT_TRUE(names.contains(t) || groupOf.contains(t)) << "reaction target " << t.toStdString();
            }
        }
        // Each column once, every control present (the codec checks the columns).
        const FormCodec &codec = record.codec();
        // Lists nothing only when every control the table names exists on its page.
        EXPECT_EQ(codec.table().missingControls(pages), QStringList());
        // Encode, decode into fresh windows, encode again: the same values.
        fillEverything(pages, codec);
        const QDateTime now(QDate(2024, 3, 5), QTime(9, 30));
        const QStringList first = codec.encodeTexts(pages, now);
        // Values read back from the inquiry's grid are handed as the grid shows
        // them; a box saved but never read back is the opener's to write.
        const QList<DescribedForm *> again =
            reopenedWindows(record.pages, codec, pages, StoredRow::fromMap(codec.table().encodeMap(pages, now)));
        const Pages fresh(again.begin(), again.end());
        // Compares the encoded texts (a list of strings) rather than the maps, so the round trip
        // is judged on what would be saved.
        EXPECT_EQ(codec.encodeTexts(fresh, now), first);
        qDeleteAll(windows);
        qDeleteAll(again);
    }
}

}  // namespace

// Every control a user can type into or choose on a described form is held
// by its field table (stored, handed over by the re-open, or a group chosen
// from its stored box), so nothing a doctor enters is dropped. A box that
// is none of these is locked: it shows what its window writes.
TEST_F(FormDescriptionsTest, EveryInputOfADescribedFormIsInItsFieldTable)
{
    registerAllForms();
    for (const DescribedRecord &record : describedRecords()) {
        SCOPED_TRACE(record.name.toStdString());
        const FormCodec &codec = record.codec();
        for (int page = 0; page < record.pages.size(); ++page) {
            DescribedForm w(*record.pages.at(page));
            QSet<QString> held;
            for (const QList<Field> &fields : {codec.table().fields(), codec.handed()})
                for (const Field &f : fields)
                    if (f.page == page)
                        for (const QString &name : f.controlNames())
                            held.insert(name);
            for (const QString &name : record.storedApart)
                held.insert(name);
            for (const Node *n : allNodes(record.pages.at(page)->nodes)) {
                if (n->field.readBack == ReadBack::FromBox)
                    for (const Item &item : n->field.items)
                        held.insert(controls::indexedName(n->name, item.element));
                if (n->field.shape == FieldShape::ItemGrid && !n->field.box.isEmpty())
                    held.insert(n->field.box);  // the cell editor of the grid's answers
            }
            // Controls the description makes but never shows (kept for the
            // names code relies on) take no entry.
            QSet<QString> neverShown;
            // A hidden node and all of its descendants are excluded, by node name and by each
            // item's indexed button name.
            for (const Node *n : allNodes(record.pages.at(page)->nodes))
                if (n->hidden) {
                    QList<const Node *> inNode = allNodes(n->children);
                    inNode << n;
                    for (const Node *inside : std::as_const(inNode)) {
                        neverShown.insert(inside->name);
                        for (const Item &item : inside->field.items)
                            neverShown.insert(controls::indexedName(inside->name, item.element));
                    }
                }
            QStringList outside;
            for (QWidget *c : w.findChildren<QWidget *>()) {
                const QString name = c->objectName();
                if (name.isEmpty() || name.startsWith("qt_") || held.contains(name) || neverShown.contains(name)
                    || !(c->focusPolicy() & Qt::TabFocus))
                    continue;
                // A locked box counts only as display, but check boxes, radio buttons and date
                // edits count even when locked.
                const bool typed = (qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c)) && !isLocked(c);
                const bool chosen = qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c)
                                    || qobject_cast<QDateEdit *>(c);
                if (typed || chosen)
                    outside << name;
            }
            EXPECT_EQ(outside, QStringList()) << record.pages.at(page)->name.toStdString();
        }
    }
}

namespace {

// The controls a described page makes but never shows (kept for the names
// code relies on).
QSet<QString> neverShownControls(const FormDescription &d)
{
    QSet<QString> out;
    for (const Node *n : allNodes(d.nodes))
        if (n->hidden) {
            QList<const Node *> inNode = allNodes(n->children);
            inNode << n;
            for (const Node *inside : std::as_const(inNode)) {
                out.insert(inside->name);
                for (const Item &item : inside->field.items)
                    out.insert(item.control.isEmpty() ? controls::indexedName(inside->name, item.element) : item.control);
            }
        }
    return out;
}

// A box a user can type into now: shown, enabled and not locked.
bool takesTyping(QWidget *c)
{
    const bool box = qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c);
    QWidget *owner = c->parentWidget();
    // Line edits inside spin boxes (such as a date edit's editor) and combo boxes are excluded.
    if (!box || (owner && (owner->inherits("QAbstractSpinBox") || owner->inherits("QComboBox"))))
        return false;
    // A line edit with an input mask is skipped; typed marks could not be checked against it.
    if (auto *line = qobject_cast<QLineEdit *>(c); line && !line->inputMask().isEmpty())
        return false;
    return c->isEnabled() && !isLocked(c) && (c->focusPolicy() & Qt::TabFocus);
}

// What a user types into a box, over what it held.
void typeInto(QWidget *box, const QString &text)
{
    // Selects everything first, so the typed text replaces what the box held instead of adding to
    // it.
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        memo->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace

// A box that takes typing keeps it: whatever the choices of its window
// (each option chosen in turn, each check box ticked and cleared), text
// typed into a box that is open then reaches the save: a box its group
// stores only under one option is closed under the others, or typing into
// it chooses that option.
TEST_F(FormDescriptionsTest, TextAnOpenBoxTakesReachesTheSaveWhateverIsChosen)
{
    registerAllForms();
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 30));
    for (const DescribedRecord &record : describedRecords()) {
        SCOPED_TRACE(record.name.toStdString());
        const FormCodec &codec = record.codec();
        std::vector<std::unique_ptr<DescribedForm>> windows;
        Pages pages;
        QList<QSet<QString>> skipped;
        for (const FormDescription *d : record.pages) {
            windows.push_back(std::make_unique<DescribedForm>(*d));
            pages << windows.back().get();
            QSet<QString> skip = neverShownControls(*d);
            for (const QString &name : record.storedApart)
                skip.insert(name);
            // Grid cell editors and boxes a button with an action takes as arguments are skipped,
            // along with hidden and storedApart controls.
            for (const Node *n : allNodes(d->nodes)) {
                if (n->field.shape == FieldShape::ItemGrid)
                    skip.insert(n->field.box);  // a cell editor: its grid holds what it takes
                if (n->type == NodeType::Button && !n->action.isEmpty())
                    for (const QString &box : n->args)
                        skip.insert(box);  // a pick's boxes: typing there searches
            }
            skipped << skip;
        }
        // Each open box typed with a mark of its own; the save must hold
        // every mark. A box too short for a mark is typed alone and must
        // change the save.
        auto joined = [&] { return codec.encodeTexts(pages, now).join(QChar(0x1f)); };
        QMap<QString, QString> dropped;  // box, the first state that dropped its text
        auto drop = [&](const QString &box, const QString &state) {
            if (!dropped.contains(box))
                dropped.insert(box, state);
        };
        auto probe = [&](const QString &state) {
            QList<QPair<QWidget *, QString>> marked, shortBoxes;
            int n = 0;
            for (int p = 0; p < pages.size(); ++p)
                for (QWidget *c : pages.at(p)->findChildren<QWidget *>()) {
                    if (c->objectName().isEmpty() || skipped.at(p).contains(c->objectName()) || !takesTyping(c))
                        continue;
                    const int limit = typingLimit(c);
                    // Boxes limited to 1 to 3 characters cannot take a four-character mark; they
                    // are checked one at a time below.
                    if (limit > 0 && limit < 4) {
                        shortBoxes << qMakePair(c, c->objectName());
                        continue;
                    }
                    // "Z" and the counter in base 36, padded to three digits and put in upper
                    // case: 0 gives "Z000", 37 gives "Z011". Each mark is unique within one probe.
                    const QString mark = QStringLiteral("Z%1").arg(n++, 3, 36, QChar('0')).toUpper();
                    typeInto(c, mark);
                    marked << qMakePair(c, mark);
                }
            QString saved = joined();
            for (const auto &[box, mark] : std::as_const(marked))
                if (takesTyping(box) && !saved.contains(mark))
                    drop(box->objectName(), state);
            for (const auto &[box, name] : std::as_const(shortBoxes)) {
                const QString was = controls::text(box->window(), name);
                // Types "7", or "8" when the box already holds "7", so the typed value always
                // differs from what was there.
                typeInto(box, was == "7" ? "8" : "7");
                const QString now = joined();
                if (takesTyping(box) && now == saved)
                    drop(name, state);
                // The next short box is compared against a save that already includes this one's
                // change.
                saved = now;
            }
        };
        probe("as opened");
        for (int p = 0; p < pages.size(); ++p) {
            QList<QAbstractButton *> choices;
            for (QAbstractButton *b : pages.at(p)->findChildren<QAbstractButton *>())
                if ((qobject_cast<QRadioButton *>(b) || qobject_cast<QCheckBox *>(b)) && b->isEnabled()
                    && !skipped.at(p).contains(b->objectName()))
                    choices << b;
            for (QAbstractButton *b : std::as_const(choices)) {
                // Checked again because an earlier click in this loop may have disabled the
                // button.
                if (!b->isEnabled())
                    continue;
                b->click();
                probe(b->objectName() + (b->isChecked() ? " chosen" : " cleared"));
                // A check box is clicked a second time, so its box states are probed both ticked
                // and cleared.
                if (qobject_cast<QCheckBox *>(b)) {
                    b->click();
                    probe(b->objectName() + (b->isChecked() ? " chosen" : " cleared"));
                }
            }
        }
        QStringList where;
        for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
            where << it.key() + " (" + it.value() + ")";
        EXPECT_EQ(where, QStringList()) << "typing dropped by the save";
    }
}

// An option or tick set under column headings: each element stands below
// its heading and within that heading's column (from the heading's left
// edge to the next heading's), so what it stores is what its heading says.
// The table says which heading each element belongs under, and for the
// fitness for service the caption and the code it stores.
TEST_F(FormDescriptionsTest, EveryOptionUnderAHeadingStandsInThatHeadingsColumn)
{
    struct Under {
        QString form, heading;
        QStringList controls;
        QString caption, code;  // empty: not checked (a tick's caption is its row's)
    };
    auto ticks = [](const QString &base, int first, int last) {
        QStringList names;
        for (int e = first; e <= last; ++e)
            names << controls::indexedName(base, e);
        return names;
    };
    // For the fitness entries the caption and code are checked too: optFitService_4 must read
    // "UNFIT", store "4" and stand under DECK SERVICE.
    const QList<Under> table = {
        {"frmExaminationSeamens3", "DECK SERVICE", {"optFitService_0"}, "FIT", "0"},
        {"frmExaminationSeamens3", "DECK SERVICE", {"optFitService_4"}, "UNFIT", "4"},
        {"frmExaminationSeamens3", "ENGINE SERVICE", {"optFitService_1"}, "FIT", "1"},
        {"frmExaminationSeamens3", "ENGINE SERVICE", {"optFitService_5"}, "UNFIT", "5"},
        {"frmExaminationSeamens3", "CATERING SERVICE", {"optFitService_2"}, "FIT", "2"},
        {"frmExaminationSeamens3", "CATERING SERVICE", {"optFitService_6"}, "UNFIT", "6"},
        {"frmExaminationSeamens3", "OTHER SERVICES", {"optFitService_3"}, "FIT", "3"},
        {"frmExaminationSeamens3", "OTHER SERVICES", {"optFitService_7"}, "UNFIT", "7"},
        {"frmPEOtherCountry", "Normal (checked -- >)", ticks("chkPE", 0, 13), {}, {}},
        {"frmPEOtherCountry", "Normal", ticks("chkPE", 14, 22), {}, {}},
        {"frmExamOtherCountry", "Normal", ticks("chkNormal", 0, 3), {}, {}},
    };
    auto rowOf = [&](const QString &form, const QString &control) -> const Under * {
        for (const Under &u : table)
            if (u.form == form && u.controls.contains(control))
                return &u;
        return nullptr;
    };

    registerAllForms();
    QSet<QString> placed;
    for (const DescribedRecord &record : describedRecords())
        for (const FormDescription *d : record.pages) {
            SCOPED_TRACE(d->name.toStdString());
            DescribedForm w(*d);
            w.show();
            // Lets the shown window apply its layout, so the positions read below are final.
            QCoreApplication::processEvents();
            for (const Node *n : allNodes(d->nodes)) {
                const FieldSpec &f = n->field;
                // Options laid out in line are left out; only option or value-pair nodes that are
                // not in line, and tick sets, are checked.
                const bool options = n->type == NodeType::Field
                                     && (f.shape == FieldShape::Options || f.shape == FieldShape::ValuePair) && !f.inLine;
                const bool ticked = n->type == NodeType::Field && f.shape == FieldShape::Ticks;
                if (f.headings.isEmpty() || !(options || ticked))
                    continue;
                QList<QLabel *> headings;
                for (QLabel *label : w.findChildren<QLabel *>())
                    if (label->objectName().startsWith(n->name + "Heading_"))
                        headings << label;
                // The x position of a control's top-left corner in the window's coordinates, so
                // controls in different parents compare.
                auto leftOf = [&](QWidget *c) { return c->mapTo(&w, QPoint(0, 0)).x(); };
                for (const Item &item : f.items) {
                    if (item.hidden)
                        continue;
                    const QString name = item.control.isEmpty() ? controls::indexedName(n->name, item.element) : item.control;
                    const Under *row = rowOf(d->name, name);
                    if (!row) {
                        ADD_FAILURE() << name.toStdString() << " stands under headings the table does not list";
                        continue;
                    }
                    placed << d->name + "/" + name;
                    QLabel *under = nullptr;
                    for (QLabel *h : headings)
                        if (h->text() == row->heading)
                            under = h;
                    ASSERT_TRUE(under) << "no heading " << row->heading.toStdString();
                    // The column runs to the next heading on the right, else to the set's edge.
                    const int left = leftOf(under);
                    // The column ends at the right edge of the heading's parent unless a heading
                    // further right starts earlier.
                    int right = leftOf(under->parentWidget()) + under->parentWidget()->width();
                    for (QLabel *h : headings)
                        if (leftOf(h) > left)
                            right = std::min(right, leftOf(h));
                    QWidget *b = child(&w, name);
                    EXPECT_GE(leftOf(b), left) << name.toStdString() << " under " << row->heading.toStdString();
                    EXPECT_LE(leftOf(b) + b->width(), right) << name.toStdString() << " under " << row->heading.toStdString();
                    EXPECT_GT(b->mapTo(&w, QPoint(0, 0)).y(), under->mapTo(&w, QPoint(0, 0)).y())
                        << name.toStdString() << " below " << row->heading.toStdString();
                    if (!row->caption.isEmpty()) {
                        EXPECT_EQ(qobject_cast<QAbstractButton *>(b)->text(), row->caption) << name.toStdString();
                        EXPECT_EQ(item.code, row->code) << name.toStdString();
                    }
                }
            }
        }
    // Fails for any table entry whose control was never found under headings, so the table cannot
    // outlive the forms it describes.
    for (const Under &u : table)
        for (const QString &control : u.controls)
            EXPECT_TRUE(placed.contains(u.form + "/" + control)) << control.toStdString() << " not found under headings";
}

}  // namespace tst_formdescriptions
