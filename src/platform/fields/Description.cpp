/*
 * Builds the node trees of a window description. Two static helpers make a bare container node or
 * a field node, and each maker in describe fills in what its shape needs, often by starting from a
 * simpler maker and then overriding the shape, codes or read-back: finding from options, question
 * and yesNoFinding from finding. teethShown turns a Teeth node's quadrant prefixes into 32 (box,
 * column) pairs in display order. allNodes flattens a tree depth first and returns pointers into
 * the list it was given, so they are valid only while that list lives unchanged.
 */
#include "platform/fields/Description.h"

namespace platform::fields {

namespace describe {

// Sets only type, caption, children and an optional name; every other Node member keeps its
// default (for example columns 1). Labels, buttons and stretches come from here with no children.
static Node container(NodeType type, const QString &caption, const QList<Node> &children, const QString &name = QString())
{
    Node n;
    n.type = type;
    n.caption = caption;
    n.name = name;
    n.children = children;
    return n;
}

// Every field node has type Field; only shape, name, caption and stored column are set, so the
// rest of FieldSpec keeps its defaults: trimmed, on "Y" / off "N", ReadBack::Code, no preset.
static Node field(FieldShape shape, const QString &name, const QString &caption, const QString &column)
{
    Node n;
    n.type = NodeType::Field;
    n.name = name;
    n.caption = caption;
    n.field.shape = shape;
    n.field.column = column;
    return n;
}

Node frame(const QString &title, const QList<Node> &children, const QString &name)
{
    return container(NodeType::Frame, title, children, name);
}

Node tabs(const QString &name, const QList<Node> &pages)
{
    return container(NodeType::Tabs, QString(), pages, name);
}

Node tab(const QString &caption, const QList<Node> &children)
{
    return container(NodeType::Tab, caption, children);
}

Node grid(int columns, const QList<Node> &children)
{
    Node n = container(NodeType::Grid, QString(), children);
    n.columns = columns;
    return n;
}

Node row(const QList<Node> &children)
{
    return container(NodeType::Row, QString(), children);
}

Node column(const QList<Node> &children)
{
    return container(NodeType::Column, QString(), children);
}

Node label(const QString &text, const QString &name)
{
    return container(NodeType::Label, text, {}, name);
}

Node heading(const QString &text)
{
    // Title builds on heading, which builds on label, so a title line is bold as well as large and
    // centred.
    Node n = label(text);
    n.bold = true;
    return n;
}

Node title(const QString &text)
{
    Node n = heading(text);
    n.large = true;
    n.centred = true;
    return n;
}

Node stretch()
{
    return container(NodeType::Stretch, QString(), {});
}

Node cells(const QString &caption, const Node &control, const Node &box)
{
    // The two children are kept in this order, control first and box second, which is how a grid
    // tells the control cell from the box cell.
    return container(NodeType::Row, caption, {control, box});
}

Node button(const QString &name, const QString &caption, const QString &action, const QStringList &args)
{
    // A button has no children; an empty action leaves its wiring to the window.
    Node n = container(NodeType::Button, caption, {}, name);
    n.action = action;
    n.args = args;
    return n;
}

Node text(const QString &name, const QString &caption, const QString &column, int maxLength)
{
    Node n = field(FieldShape::Text, name, caption, column);
    n.field.maxLength = maxLength;
    return n;
}

Node memo(const QString &name, const QString &caption, const QString &column, int maxLength)
{
    Node n = field(FieldShape::Memo, name, caption, column);
    n.field.maxLength = maxLength;
    return n;
}

Node date(const QString &name, const QString &caption, const QString &column)
{
    return field(FieldShape::Date, name, caption, column);
}

Node check(const QString &name, const QString &caption, const QString &column)
{
    return field(FieldShape::Check, name, caption, column);
}

Node options(const QString &base, const QString &caption, const QString &column, const QList<Item> &items)
{
    Node n = field(FieldShape::Options, base, caption, column);
    n.field.items = items;
    return n;
}

Node indexOptions(const QString &base, const QString &caption, const QString &column, const QList<Item> &items)
{
    // Any codes passed in are replaced by the element number in decimal, so element 2 stores "2".
    // ReadBack::Digit then makes a stored "2" choose element 2 again. otherwise stays empty unless
    // a modifier sets it.
    Node n = options(base, caption, column, items);
    for (Item &item : n.field.items)
        item.code = QString::number(item.element);
    n.field.readBack = ReadBack::Digit;
    return n;
}

Node optionColumns(const QString &base, const QString &caption, const QList<Item> &items)
{
    // The group itself has no column; each item's own column does the storing.
    return options(base, caption, QString(), items);
}

Node finding(const QString &caption, const QString &base, const QString &column, const QList<Item> &items,
             const QString &box, const QString &boxColumn)
{
    // The items and their codes come from options unchanged; only the shape switches to Finding
    // and the remarks box is attached.
    Node n = options(base, caption, column, items);
    n.field.shape = FieldShape::Finding;
    n.field.box = box;
    n.field.boxColumn = boxColumn;
    return n;
}

const QList<Item> &yesNoItems()
{
    // A function-local static is built once, on the first call, and every caller shares the same
    // list by reference.
    static const QList<Item> items{Item{0, QStringLiteral("Yes"), QStringLiteral("Y")},
                                   Item{1, QStringLiteral("No"), QStringLiteral("N")}};
    return items;
}

Node yesNoFinding(const QString &caption, const QString &base, const QString &column, const QString &box,
                  const QString &boxColumn, int boxLimit)
{
    // Each modifier returns a reference to the same temporary, which is then copied out. "Yes" is
    // chosen at start, and no choice sends "N". A stored code that matches neither element falls
    // back to element 1 ("No").
    return finding(caption, base, column, yesNoItems(), box, boxColumn)
        .preset(0)
        .otherwise(QStringLiteral("N"))
        .otherwiseElement(1)
        .boxLimit(boxLimit);
}

Node flag(const QString &caption, const QString &base, const QString &column, const QString &normal,
          const QString &other, const QString &box, const QString &boxColumn)
{
    // The normal element stores "1" and the other stores "0". With nothing chosen the otherwise
    // value "0" is sent, and ReadBack::Truth reads the stored value back as a truth value.
    Node n = finding(caption, base, column, {Item{0, normal, QStringLiteral("1")}, Item{1, other, QStringLiteral("0")}}, box,
                     boxColumn);
    n.field.preset = 0;
    n.field.otherwise = QStringLiteral("0");
    n.field.readBack = ReadBack::Truth;
    return n;
}

Node prefixed(const QString &base, const QString &caption, const QString &column, const QList<Item> &items,
              int element, const QString &prefix, const QString &box)
{
    Node n = options(base, caption, column, items);
    // boxColumn is left empty, so the prefix and box text go into the group's own column.
    n.field.freeElement = element;
    n.field.freePrefix = prefix;
    n.field.box = box;
    return n;
}

Node valuePair(const QString &base, const QString &caption, const QList<Item> &items, const QStringList &boxes,
               const QStringList &columns)
{
    // The group has no column of its own. boxes[i] and columns[i] pair with item i, for items 0
    // and 1.
    Node n = options(base, caption, QString(), items);
    n.field.shape = FieldShape::ValuePair;
    n.field.boxes = boxes;
    n.field.columns = columns;
    return n;
}

Item tick(int element, const QString &caption, const QString &column)
{
    // The code stays empty: a tick made here is stored only through its own column.
    Item item;
    item.element = element;
    item.caption = caption;
    item.column = column;
    return item;
}

Node question(const QString &caption, const QString &base, const QString &column, const QList<Item> &items,
              const QString &box, const QString &boxColumn)
{
    Node n = finding(caption, base, column, items, box, boxColumn);
    n.field.shape = FieldShape::Question;
    return n;
}

Node ticks(const QString &base, const QList<Item> &items)
{
    Node n = field(FieldShape::Ticks, base, QString(), QString());
    n.field.items = items;
    // Replaces the field default of "Y"/"N" with "1"/"0"; the flags modifier can set other values
    // later.
    n.field.on = QStringLiteral("1");
    n.field.off = QStringLiteral("0");
    return n;
}

Node boxGrid(const QString &name, const QStringList &headings, const QStringList &rows, const QStringList &boxes,
             const QStringList &columns)
{
    Node n = field(FieldShape::BoxGrid, name, QString(), QString());
    n.field.headings = headings;
    n.field.rows = rows;
    n.field.boxes = boxes;
    n.field.columns = columns;
    return n;
}

Node teeth(const QString &name, const QStringList &quadrantBoxes, const QStringList &quadrantColumns, const QString &legend)
{
    Node n = field(FieldShape::Teeth, name, QString(), QString());
    n.field.boxes = quadrantBoxes;
    n.field.columns = quadrantColumns;
    n.field.note = legend;
    // The limit applies to each tooth box.
    n.field.maxLength = 1;
    n.field.trimmed = false;  // one character a box, stored as typed
    return n;
}

Node constant(const QString &column, const QVariant &value)
{
    // Has no name or caption, so no control is built; only the column and its value matter.
    Node n = field(FieldShape::Constant, QString(), QString(), column);
    n.field.constant = value;
    return n;
}

Node saveTime(const QString &column)
{
    return field(FieldShape::SaveTime, QString(), QString(), column);
}

Node itemGrid(const QString &name, const QString &itemTable, const QStringList &headings, int descriptionColumn,
              int answerColumn, const QStringList &answerColumns)
{
    Node n = field(FieldShape::ItemGrid, name, QString(), QString());
    n.field.itemTable = itemTable;
    n.field.headings = headings;
    n.field.descriptionColumn = descriptionColumn;
    n.field.answerColumn = answerColumn;
    // The answer columns go into columns, so row n's answer is stored in columns[n-1].
    n.field.columns = answerColumns;
    n.field.trimmed = false;  // an answer is stored as the grid holds it
    return n;
}

Node custom(const QString &column, const QString &codec)
{
    Node n = field(FieldShape::Custom, QString(), QString(), column);
    n.field.codec = codec;
    return n;
}

}  // namespace describe

QList<Tooth> teethShown(const Node &chart)
{
    // Quadrants UR, UL, LR, LL; each row shows its left quadrant from 8 down
    // to 1, then its right one from 1 up to 8.
    QList<Tooth> out;
    const QStringList &boxes = chart.field.boxes;
    const QStringList &columns = chart.field.columns;
    // q indexes the prefix lists in the order UR, UL, LR, LL. QList::value gives an empty prefix
    // when a list holds fewer than four.
    auto quadrant = [&](int q, bool descending) {
        for (int i = 1; i <= 8; ++i) {
            // Descending runs n from 8 down to 1, so a left quadrant is shown from its outer tooth
            // inwards.
            const int n = descending ? 9 - i : i;
            // With leftNumberedAsShown, the left halves count columns from the outer end. For i=1
            // and prefixes "UL": the box is "UL8" and the column is the UL column prefix followed
            // by "1", instead of "8".
            const int stored = descending && chart.field.leftNumberedAsShown ? i : n;
            out << Tooth{boxes.value(q) + QString::number(n), columns.value(q) + QString::number(stored)};
        }
    };
    quadrant(1, true);   // UL8 .. UL1
    quadrant(0, false);  // UR1 .. UR8
    quadrant(3, true);   // LL8 .. LL1
    quadrant(2, false);  // LR1 .. LR8
    return out;
}

static void walk(const QList<Node> &nodes, QList<const Node *> &out)
{
    // Order: the node first, then the beside nodes of each of its items (recursively), then its
    // children. The pointers address elements of the given lists and are not copies.
    for (const Node &n : nodes) {
        out << &n;
        for (const Item &item : n.field.items)
            walk(item.beside, out);
        walk(n.children, out);
    }
}

QList<const Node *> allNodes(const QList<Node> &nodes)
{
    // Thin wrapper so callers get a fresh list; walk appends to the list it is given.
    QList<const Node *> out;
    walk(nodes, out);
    return out;
}

}  // namespace platform::fields
