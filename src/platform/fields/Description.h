#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// An examination window described once, as data: a tree of frames, tabs,
// grids and field nodes. One builder (FormBuilder.h) makes the window from
// it, and one codec (FormCodec.h) derives from it the field table that
// encodes the window's values for a save and writes stored values back as
// a user's typing would. Descriptions hold no code: a rare encoding is a
// named codec, a button's work a named action or the window's own slot.
namespace platform::fields {

enum class NodeType {
    Frame,    // a titled box (QGroupBox) around its children, one under the other
    Tabs,     // a tab panel; its children are Tab nodes
    Tab,      // one page of a tab panel
    Grid,     // its children in `columns` columns; a field takes its caption's cell and its control's
    Row,      // its children side by side (in a grid, with a caption: see describe::cells)
    Column,   // its children one under the other
    Label,    // a caption alone
    Field,    // a data control (see FieldShape)
    Button,   // a command button
    Stretch,  // space that takes what is left
};

// The closed set of field shapes. Each owns its build, encoding and read-back.
enum class FieldShape {
    Text,      // one-line box: its text, trimmed unless asTyped()
    Memo,      // multi-line box with a scroll bar
    Date,      // date picker: a date, "MM/dd/yyyy" in a save's text form
    Check,     // check box: `on` ticked, `off` clear
    Options,   // option group base_N: the code of the chosen element, `otherwise` for none
    Finding,   // caption, option group and findings box on one row (normal/abnormal + remarks)
    Question,  // caption and an option group of answers (a yes/no question row), optional remarks box
    Ticks,     // check-box array base_N: each box its own column, or the set one column (first ticked code)
    BoxGrid,   // boxes under column headings beside row captions (vision, hearing blocks)
    Teeth,     // the 32-tooth chart
    Constant,  // a stored constant, no control
    SaveTime,  // the time of the save, no control
    Custom,    // a named codec (registerCodec)
    ValuePair, // option group of two with a value box each, each box its own column: the chosen
               // element's box is stored, the other column empty (positive and negative values)
    ItemGrid,  // a grid whose rows are the items of a database list; row n's answer is stored in columns[n-1]
};

// How a stored value is written back into its control.
enum class ReadBack {
    Code,        // the stored code chooses its element; a text as stored
    Truth,       // a truth value: true chooses element 0 (ticks), anything else element 1 (clear)
    Digit,       // a whole number n chooses element n; anything else leaves no element chosen
    NowWhenNull, // a date; a null one shows today
    Inquiry,     // the value handed to the read-back under `source` (an inquiry grid's cell); a
                 // field with a column is saved too, never read back from it
    Never,       // saved, not read back
    FromBox,     // an option group not stored: after the stored row, the box `source` left
                 // blank chooses element `blankElement`, any other text `filledElement`
    DateOrKeep,  // a date other than noDate() is shown; anything else leaves the picker's date
    NoDateWhenNull,  // a date; a null or unreadable one shows noDate()
};

// A typed reaction, wired once on the change signals, so that a read-back
// runs it as typing does.
struct Reaction {
    enum Kind {
        UnlockWhile,     // targets (boxes) unlocked while an element of `elements` is chosen, else emptied and locked
        EnableWhile,     // targets (frames, controls) enabled while ..., else disabled
        ExclusiveTicks,  // ticking a box of the tick set `source` (elements) clears the others
        Preset,          // choosing an element of `elements` chooses element `value` of the group targets[0]
        EmptyOnClick,    // a click on an element of `elements` (the chosen one too), or its choice by
                         // code, empties the target boxes
        UnlockOnFocusWhileAnswer,  // each time a target gets the focus it is unlocked while the answer of
                                   // row `value` of the item grid `source` is `text`, else locked (text kept)
        ClearChoice,     // choosing an element of `elements` takes the choice off the option buttons
                         // `targets` (control names), leaving their groups with none chosen
    };
    Kind kind = UnlockWhile;
    QString source;        // the option group's (or tick set's) base name, or a check box
    QList<int> elements;   // of the source; a check box's element 1 is "ticked"
    QStringList targets;
    int value = 0;
    QString text;
    // Runs only when an element of the source is chosen, never when one is
    // left (a group emptied by code keeps its boxes as they are); at the
    // start only when the source has an element chosen. A Preset whose
    // element is chosen already runs the reactions of its group again.
    bool onChoice = false;

    Reaction &onChoiceOnly() { onChoice = true; return *this; }
};

// How a node appears on paper (for the form printer).
struct PrintHints {
    QString caption;             // printed instead of the screen caption
    int paperColumns = 0;        // a frame's columns on paper; 0: as on screen
    bool pageBreakBefore = false;
    bool notPrinted = false;
    QStringList signatureLines;  // captions of signature/date lines under the node
};

struct Node;

// An element of an option group or a box of a tick set.
struct Item {
    int element = 0;
    QString caption;
    QString code;          // Options: stored for it; Ticks: the code of a one-column set
    // Ticks: the box's own column (stores on/off); optionColumns: the
    // element's own column (its code, or `on`, while chosen).
    QString column;
    QString print;         // caption on paper when it differs
    QList<Node> beside;    // controls that go with it, placed after it
    QString control;       // the button's own name where it is not base_N (pairs named apart)
    bool hidden = false;   // made (and stored) but never shown

    Item &with(const QList<Node> &nodes) { beside = nodes; return *this; }
    Item &as(const QString &name) { control = name; return *this; }
    Item &hide() { hidden = true; return *this; }
};

struct FieldSpec {
    FieldShape shape = FieldShape::Text;
    QString column;        // stored column; empty: not stored
    int maxLength = 0;
    bool locked = false;
    bool trimmed = true;
    bool capitals = false; // Text, Memo: typed letters become capitals
    int preset = -1;       // Options, Finding, Question: element chosen at start; Check: 1 ticked; Ticks: 1 all ticked
    int fallback = -1;     // Options: element chosen for a stored code none of them has (-1: left as it is)
    bool noneWhenUnknown = false;  // Options: a stored code none of them has leaves no element chosen
    bool doubleClickClears = false;  // option group: a double-click on an element leaves none chosen
    QList<Item> items;     // Options, Finding, Question, Ticks
    QString otherwise;     // stored when no element is chosen
    bool noneKeeps = false;  // Options: no element chosen gives no value, so a record keeps what it held
    QString on = QStringLiteral("Y"), off = QStringLiteral("N");  // Check and per-box Ticks
    QString box;           // Finding, Question: the remarks box; Options: the box of `freeElement`
    QString boxColumn;     // its column; empty: the group's `freeElement` stores the box's text in `column`
    int freeElement = -1;
    QString freeDefault;   // stored for `freeElement` when its box is empty
    // Options: the free element stores this prefix followed by the trimmed
    // text of `box` ("OTHERS-" and the method typed); read back, a value
    // beginning with the prefix's stem (the prefix less its last character)
    // chooses the free element and fills the box with what follows the prefix.
    QString freePrefix;
    bool codesTrimmed = false;  // read back: codes compared with the stored value trimmed
    bool codesNumeric = false;  // read back: a stored number chooses the code of its whole value
    bool today = false;         // Date: shows the day the window opens
    // Finding with an unstored group: the element the read-back chooses
    // when the box's stored text is empty, and when it is not.
    int emptyBoxElement = -1, filledBoxElement = -1;
    int boxMaxLength = 0;
    int lines = 0;         // Ticks: boxes per column (filled column by column); 0: one row
                           // Options shown one under the other: elements per column; Memo: its height in lines
                           // (headings: over the set's grid columns, a tick and its box each one)
    bool vertical = false; // Options: elements one under the other
    QList<int> optionRows; // Options: how many elements each row holds, top to bottom; empty: one row
    bool inLine = false;   // Options: elements side by side, each followed by its `beside` nodes
    ReadBack readBack = ReadBack::Code;
    QString source;        // ReadBack::Inquiry: the key of the handed value ("grid:7"); FromBox: the box
    int blankElement = -1, filledElement = -1;  // ReadBack::FromBox
    QString note;          // a label after the control
    QVariant constant;     // Constant; Date: the date shown at start (none: noDate())
    QString codec;         // Custom
    // BoxGrid: the headings over the columns, the captions of the rows, and
    // row by row each box's name and column (an empty column: not stored).
    // Teeth: `boxes` are the control-name prefixes of the quadrants UR, UL,
    // LR, LL; `columns` the column prefixes; `note` the legend.
    QStringList headings, rows, boxes, columns;
    int shown = 0;              // Text: characters kept in sight however the layout is squeezed
    QStringList alsoColumns;    // Text: further columns that store the same value (saved only)
    bool leftNumberedAsShown = false;  // Teeth: a left half's columns counted from its outer end (UL8 is UL column 1)
    // ItemGrid: its rows are the items of `itemTable` (SequenceNum, Description,
    // and the default answer in `itemDefault`) in SequenceNum order, one empty
    // row after the last; there is a row for every stored answer even when
    // the list is shorter. `headings` are the three column headings.
    QString itemTable;
    QString itemDefault;
    int descriptionColumn = 2;
    int answerColumn = 1;
    bool yesNoAnswers = false;  // Y, N, Delete and a double-click answer; else the cell editor `box`
    QString editorTab;          // the control Tab in the cell editor moves to; empty: Tab does nothing
    bool shownWhole = false;    // every row and column in sight: the layout gives the grid room for them all
};

struct Node {
    NodeType type = NodeType::Column;
    QString name;          // objectName: frame, tab panel, control, or an option group's base
    QString caption;
    int columns = 1;       // Grid
    bool hidden = false;
    bool bold = false;     // Label
    bool large = false;    // Label: a window's title line
    bool centred = false;  // Label
    QString colour;        // Label: a colour name ("red"); empty: the window's
    bool scrolled = false; // Frame, Column, Row: shown in a scroll area (see scrolls())
    QString scrollArea;    // its name
    QString scrollBar;     // the name of its vertical scroll bar
    QString action;        // Button: a named action (registerAction); empty: the window wires it
    QStringList args;      // Button: the action's arguments
    FieldSpec field;
    PrintHints print;
    QList<Node> children;

    // Modifiers, for writing descriptions as one expression.
    Node &locked() { field.locked = true; return *this; }
    Node &hide() { hidden = true; return *this; }
    Node &asTyped() { field.trimmed = false; return *this; }
    Node &preset(int element) { field.preset = element; return *this; }
    Node &readBack(ReadBack r) { field.readBack = r; return *this; }
    Node &fromInquiry(const QString &key) { field.readBack = ReadBack::Inquiry; field.source = key; return *this; }
    Node &capitals() { field.capitals = true; return *this; }
    // An option group without a column, read back from whether `box` holds text.
    // Options: element `element` stores the text of `box` (a box the
    // description places apart), `whenEmpty` when it holds none; read back,
    // a value no code matches chooses it and fills the box.
    Node &freeText(int element, const QString &box, const QString &whenEmpty)
    {
        field.freeElement = element;
        field.box = box;
        field.freeDefault = whenEmpty;
        return *this;
    }
    Node &followsBox(const QString &box, int blankElement, int filledElement)
    {
        field.readBack = ReadBack::FromBox;
        field.source = box;
        field.blankElement = blankElement;
        field.filledElement = filledElement;
        return *this;
    }
    Node &note(const QString &text) { field.note = text; return *this; }
    Node &otherwise(const QString &code) { field.otherwise = code; return *this; }
    Node &otherwiseElement(int element) { field.fallback = element; return *this; }
    Node &noneWhenUnknown() { field.noneWhenUnknown = true; return *this; }
    Node &clearedByDoubleClick() { field.doubleClickClears = true; return *this; }
    Node &keptWhenNone() { field.noneKeeps = true; return *this; }
    Node &startsOn(const QVariant &value) { field.constant = value; return *this; }
    Node &startsToday() { field.today = true; return *this; }
    Node &codesTrimmed() { field.codesTrimmed = true; return *this; }
    Node &codesNumeric() { field.codesNumeric = true; return *this; }
    Node &boxLimit(int maxLength) { field.boxMaxLength = maxLength; return *this; }
    Node &limit(int maxLength) { field.maxLength = maxLength; return *this; }  // every box of a box grid
    // Text: the box is kept wide enough for `characters` capitals.
    Node &shows(int characters) { field.shown = characters; return *this; }
    Node &alsoStoredIn(const QStringList &columns) { field.alsoColumns = columns; return *this; }
    Node &leftHalvesFromOuterEnd() { field.leftNumberedAsShown = true; return *this; }
    // ItemGrid: answered by Y, N, Delete and a double-click in the answer column.
    Node &answeredYesNo() { field.yesNoAnswers = true; return *this; }
    // ItemGrid: answered in a cell editor `box` over the answer cell (typing limited to maxLength).
    Node &cellEditor(const QString &box, int maxLength, const QString &tabTo = QString())
    {
        field.box = box;
        field.boxMaxLength = maxLength;
        field.editorTab = tabTo;
        return *this;
    }
    Node &itemDefaults(const QString &itemColumn) { field.itemDefault = itemColumn; return *this; }
    // ItemGrid: kept large enough to show every row and column, no scroll bars.
    Node &shownWhole() { field.shownWhole = true; return *this; }
    Node &flags(const QString &on, const QString &off) { field.on = on; field.off = off; return *this; }
    Node &vertical() { field.vertical = true; return *this; }
    Node &inRows(const QList<int> &counts) { field.optionRows = counts; return *this; }
    Node &inLine() { field.inLine = true; return *this; }
    Node &lines(int n) { field.lines = n; return *this; }
    Node &named(const QString &objectName) { name = objectName; return *this; }
    // Shown in a scroll area (a part taller than a small screen), the area
    // and its vertical bar named as given.
    Node &scrolls(const QString &area = QString(), const QString &bar = QString())
    {
        scrolled = true;
        scrollArea = area;
        scrollBar = bar;
        return *this;
    }
    Node &printed(const PrintHints &hints) { print = hints; return *this; }
    Node &coloured(const QString &name) { colour = name; return *this; }
    Node &centre() { centred = true; return *this; }
    // Grid: the headings over each column's caption, control and box cells.
    // Options: a heading over each column, element i in column i modulo
    // their number ("FIT" under each heading, "UNFIT" under it again).
    Node &headed(const QStringList &cells) { field.headings = cells; return *this; }
    // A group with nothing chosen stores the code of its last element.
    Node &otherwiseLast()
    {
        field.otherwise = field.items.isEmpty() ? QString() : field.items.last().code;
        return *this;
    }
    // Finding whose group is not stored: reading the box's column back
    // chooses `whenEmpty` for an empty text, else `whenFilled`.
    Node &chosenByBox(int whenEmpty, int whenFilled)
    {
        field.emptyBoxElement = whenEmpty;
        field.filledBoxElement = whenFilled;
        return *this;
    }
    // Finding, Question: the description box beside the group, its limit and column.
    Node &withBox(const QString &name, const QString &boxColumn, int maxLength = 0)
    {
        field.box = name;
        field.boxColumn = boxColumn;
        field.boxMaxLength = maxLength;
        return *this;
    }
};

struct FormDescription {
    QString name;            // the window's name
    QString title;
    QList<Node> nodes;       // top to bottom
    QList<Reaction> reactions;
    int width = 0, height = 0;  // opening size; 0: what the layout asks
    // The entry order where it differs from the layout's: these controls
    // first, in this order; the others follow in layout order.
    QStringList tabOrder = {};
};

// --- Node makers -----------------------------------------------------------
// In a namespace of their own: the field makers of FieldTable.h share names.
namespace describe {

Node frame(const QString &title, const QList<Node> &children, const QString &name = QString());
Node tabs(const QString &name, const QList<Node> &pages);
Node tab(const QString &caption, const QList<Node> &children);
Node grid(int columns, const QList<Node> &children);
Node row(const QList<Node> &children);
Node column(const QList<Node> &children);
Node label(const QString &text, const QString &name = QString());
Node heading(const QString &text);
// A window's title line: large, bold and centred.
Node title(const QString &text);
Node stretch();
// One line of a grid: its caption in the caption cell, `control` in the
// control cell and `box` (a remarks box) in the box cell; a stretch leaves
// a cell empty. Only a grid lays it out so.
Node cells(const QString &caption, const Node &control, const Node &box);
Node button(const QString &name, const QString &caption, const QString &action = QString(),
            const QStringList &args = {});

Node text(const QString &name, const QString &caption, const QString &column = QString(), int maxLength = 0);
Node memo(const QString &name, const QString &caption, const QString &column = QString(), int maxLength = 0);
Node date(const QString &name, const QString &caption, const QString &column = QString());
Node check(const QString &name, const QString &caption, const QString &column = QString());
// Elements with their codes; "1"/"0" flags: codes "1" and "0" with ReadBack::Truth.
Node options(const QString &base, const QString &caption, const QString &column, const QList<Item> &items);
// Elements 0..n-1 stored as their index digit; none chosen stores `otherwise`.
Node indexOptions(const QString &base, const QString &caption, const QString &column, const QList<Item> &items);
// An option group whose every element has a column of its own (the item's
// `column`): `on` (or the item's own code) while it is chosen, `off`
// otherwise (flags "Y"/"N" unless set). Loading chooses each element whose
// column holds it, in element order, and leaves the others, so of several
// the last stays chosen; with noneWhenUnknown() it takes the others' choice off.
Node optionColumns(const QString &base, const QString &caption, const QList<Item> &items);
// A finding row: the group's column holds its code, the box's column the findings.
Node finding(const QString &caption, const QString &base, const QString &column, const QList<Item> &items,
             const QString &box = QString(), const QString &boxColumn = QString());
// "Yes" (element 0, stored "Y") and "No" (element 1, "N").
const QList<Item> &yesNoItems();
// A body region's finding row: "Yes" chosen at start, "N" sent for
// anything but "Yes", and only an exact "Y" read back as "Yes"; its
// findings box holds `boxLimit` characters.
Node yesNoFinding(const QString &caption, const QString &base, const QString &column, const QString &box,
                  const QString &boxColumn, int boxLimit);
// A "1"/"0" flag row: element 0 (`normal`, chosen at start) stores "1",
// anything else "0"; read back as a truth value. An optional findings box
// with its own column.
Node flag(const QString &caption, const QString &base, const QString &column, const QString &normal,
          const QString &other, const QString &box = QString(), const QString &boxColumn = QString());
Node question(const QString &caption, const QString &base, const QString &column, const QList<Item> &items,
              const QString &box = QString(), const QString &boxColumn = QString());
// An option group whose element `element` stores `prefix` followed by the
// trimmed text of `box` (a box the description places, usually beside that
// element); the other elements store their codes.
Node prefixed(const QString &base, const QString &caption, const QString &column, const QList<Item> &items,
              int element, const QString &prefix, const QString &box);
// Two options (items 0 and 1), each with its value box (`boxes`, placed by
// the items' `beside`) stored in its own column (`columns`): the box of the
// chosen option goes out, the other column empty. Read back, both boxes are
// written; the first option is chosen when its box holds more than blanks,
// else the second.
Node valuePair(const QString &base, const QString &caption, const QList<Item> &items, const QStringList &boxes,
               const QStringList &columns);
// A tick of a tick set with its own column.
Item tick(int element, const QString &caption, const QString &column);
// Check boxes base_N; each item's `column` stores on/off (flags "1"/"0" unless set otherwise).
Node ticks(const QString &base, const QList<Item> &items);
Node boxGrid(const QString &name, const QStringList &headings, const QStringList &rows, const QStringList &boxes,
             const QStringList &columns = {});
Node teeth(const QString &name, const QStringList &quadrantBoxes, const QStringList &quadrantColumns,
           const QString &legend = QString());
Node constant(const QString &column, const QVariant &value);
Node saveTime(const QString &column);
Node custom(const QString &column, const QString &codec);
// A grid of the items of a database list (SequenceNum order): `headings` of
// its three columns, the description column and the answer column, and the
// columns that store the answers of rows 1, 2, ...
Node itemGrid(const QString &name, const QString &itemTable, const QStringList &headings, int descriptionColumn,
              int answerColumn, const QStringList &answerColumns);

}  // namespace describe

// The teeth of a chart in the order shown: the upper row UL8 ... UL1, UR1 ...
// UR8, then the lower row LL8 ... LR8, as (control name, column) pairs.
struct Tooth {
    QString box;
    QString column;
};
QList<Tooth> teethShown(const Node &chart);

// Every node of a tree (depth first, an option's `beside` nodes after it).
QList<const Node *> allNodes(const QList<Node> &nodes);

}  // namespace platform::fields
