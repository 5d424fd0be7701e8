/*
 * Turns form descriptions into lists of Field objects, and keeps the process-wide registries of
 * named codecs and described records. fieldsOf maps one Field-type node, by its shape and
 * read-back rule, into three lists: fields stored in a row column, fields read back from values
 * handed in under their column key (ReadBack::Inquiry), and derived fields that run only after the
 * row is written (ReadBack::FromBox). finish copies the spec's read-back flags onto each field.
 * FormCodec collects these over every page and orders the stored ones by the row's columns. On
 * decode it writes the table first, then the derived fields, then the handed ones. A Custom node's
 * codec must be registered under its name before any description using it is collected.
 */
#include "platform/fields/FormCodec.h"

#include <QHash>
#include <stdexcept>

#include "platform/ui/Controls.h"
#include "platform/fields/Groups.h"

namespace platform::fields {

namespace {

// Built on first use as a function-local static, so registration from any static initialiser finds
// it ready. QHash::insert overwrites, so a second registerCodec under the same name replaces the
// first.
QHash<QString, Codec> &codecs()
{
    static QHash<QString, Codec> registry;
    return registry;
}

// Pairs each item's element number with its code, in the items' order; an empty item list gives an
// empty choice list.
QList<Choice> choicesOf(const FieldSpec &f)
{
    QList<Choice> out;
    for (const Item &item : f.items)
        out << Choice{item.element, item.code};
    return out;
}

// Truth and Digit map one to one; every other ReadBack value, Never and the date rules included,
// reads back as a code.
Field::Reading readingOf(ReadBack r)
{
    switch (r) {
    case ReadBack::Truth:
        return Field::Reading::Truth;
    case ReadBack::Digit:
        return Field::Reading::Digit;
    default:
        return Field::Reading::Code;
    }
}

// Takes the field by value and returns the changed copy, so callers wrap a constructor's result in
// it. Only the rule matching spec.readBack sets its flag, and a negative spec.fallback leaves the
// field's own fallback element. Element-to-control names are recorded only for Options and
// Findings fields, and only for items that name a control.
Field finish(Field f, const FieldSpec &spec)
{
    f.reading = readingOf(spec.readBack);
    if (spec.readBack == ReadBack::Never)
        f.loaded = false;
    if (spec.readBack == ReadBack::NowWhenNull)
        f.nullIsNow = true;
    if (spec.readBack == ReadBack::DateOrKeep)
        f.noDateKeeps = true;
    if (spec.readBack == ReadBack::NoDateWhenNull)
        f.nullIsNoDate = true;
    if (spec.fallback >= 0)
        f.fallbackElement = spec.fallback;
    f.unknownClears = spec.noneWhenUnknown;
    if (f.kind == Kind::Options || f.kind == Kind::Findings) {
        f.noneIsNull = spec.noneKeeps;
        for (const Item &item : spec.items)
            if (!item.control.isEmpty())
                f.elementNames.insert(item.element, item.control);
    }
    if (spec.codesTrimmed)
        f.trimmedCompare = true;
    if (spec.codesNumeric)
        f.numericCompare = true;
    return f;
}

// Copies the spec's trimmed flag onto a plain text field built by text().
Field textField(int page, const QString &column, const QString &box, bool trimmed)
{
    Field f = text(page, column, box);
    f.trimmed = trimmed;
    return f;
}

// An option group chosen by whether a box holds text, once the row is written.
Field followingBox(const Node &n, int page)
{
    // Copied into locals so the [=] lambda holds its own values and does not refer back to the
    // node.
    const QString base = n.name, box = n.field.source;
    const int blank = n.field.blankElement, filled = n.field.filledElement;
    // Has no column and no encoder, so nothing is saved for it. FormCodec::decode runs its decoder
    // after the whole table is written, with an empty value.
    return custom(page, QString(), {}, [=](const Pages &pages, const QVariant &, const StoredRow &) {
        QWidget *w = pages.value(page);
        const QString held = controls::text(w, box);
        // A box holding only spaces counts as blank: "  " trimmed is empty, so the blank element
        // is chosen.
        selectElement(w, base, held.trimmed().isEmpty() ? blank : filled);
        // The choice may empty the box (a click's reaction); it keeps the stored text.
        if (controls::text(w, box) != held)
            controls::setText(w, box, held);
    });
}

// The fields of one node (not of its children).
void fieldsOf(const Node &n, int page, QList<Field> &stored, QList<Field> &handed, QList<Field> &derived)
{
    // Group and layout nodes add nothing here; collect reaches their children through allNodes.
    if (n.type != NodeType::Field)
        return;
    // Derived only: no stored column is read for this node.
    if (n.field.readBack == ReadBack::FromBox) {
        derived << followingBox(n, page);
        return;
    }
    FieldSpec spec = n.field;
    // An inquiry node is always read back from the handed value keyed by spec.source. When it also
    // names a column it is saved there too, but its stored read-back is switched off, so only the
    // handed value fills the box.
    if (spec.readBack == ReadBack::Inquiry) {
        handed << textField(page, spec.source, n.name, spec.trimmed);
        if (spec.column.isEmpty())
            return;
        spec.readBack = ReadBack::Never;  // saved too, but read back from the handed value alone
    }
    // s refers to the local copy, so the Inquiry change above holds in every case below.
    const FieldSpec &s = spec;
    switch (s.shape) {
    case FieldShape::Text:
    case FieldShape::Memo:
        if (!s.column.isEmpty())
            stored << finish(textField(page, s.column, n.name, s.trimmed), s);
        // Each extra column receives the same box's text but is marked saveOnly, so only the main
        // column carries the read-back rules.
        for (const QString &also : s.alsoColumns)
            stored << textField(page, also, n.name, s.trimmed).saveOnly();
        return;
    case FieldShape::ItemGrid:
        // One cell field per answer column, with i + 1 as its row: columns.at(0) is row 1, just
        // below the headings row of the grid.
        for (int i = 0; i < s.columns.size(); ++i)
            stored << finish(cell(page, s.columns.at(i), n.name, i + 1, s.answerColumn), s);
        return;
    case FieldShape::Date:
        if (!s.column.isEmpty())
            stored << finish(date(page, s.column, n.name), s);
        return;
    case FieldShape::Check:
        if (!s.column.isEmpty())
            stored << finish(check(page, s.column, n.name, s.on, s.off), s);
        return;
    case FieldShape::Options:
        // A free-text choice (a prefix, or a free element with its box) becomes a findings field
        // that holds both the choice and the box in one column. Without either, a plain options
        // field stores the chosen code.
        if (!s.column.isEmpty() && (!s.freePrefix.isEmpty() || (s.freeElement >= 0 && !s.box.isEmpty()))) {
            Field f = findings(page, s.column, n.name, s.box, choicesOf(s), s.freeElement, s.freeDefault);
            f.freePrefix = s.freePrefix;
            f.otherwise = s.otherwise;
            stored << finish(f, s);
            return;
        }
        if (!s.column.isEmpty()) {
            stored << finish(options(page, s.column, n.name, choicesOf(s), s.otherwise), s);
            return;
        }
        for (const Item &item : s.items)  // a column per element: its own code, or `on`
            if (!item.column.isEmpty()) {
                // A button without its own control name is found by the indexed name base_element.
                const QString button = item.control.isEmpty() ? controls::indexedName(n.name, item.element) : item.control;
                Field f = finish(check(page, item.column, button, item.code.isEmpty() ? s.on : item.code, s.off), s);
                f.onlyChooses = true;
                stored << f;
            }
        return;
    case FieldShape::ValuePair: {
        // value(0) and value(1) give default Items when fewer than two exist. lead is always the
        // first item's element, so column 0 is built with (lead, other, lead) and column 1 with
        // (other, lead, lead).
        const int lead = s.items.value(0).element, other = s.items.value(1).element;
        for (int i = 0; i < 2; ++i)
            if (!s.columns.value(i).isEmpty()) {
                Field f = valuePair(page, s.columns.at(i), n.name, s.boxes.value(i), i == 0 ? lead : other,
                                    i == 0 ? other : lead, lead);
                f.trimmed = s.trimmed;
                stored << finish(f, s);
            }
        return;
    }
    case FieldShape::Finding:
    case FieldShape::Question:
        if (s.column.isEmpty()) {
            // The group is not stored; the box may be, and then chooses the group when read back.
            if (!s.boxColumn.isEmpty()) {
                Field box = textField(page, s.boxColumn, s.box, s.trimmed);
                // Only when emptyBoxElement is 0 or more does the box carry the node's group name
                // and its empty and filled elements. Otherwise it stays a plain text field.
                if (s.emptyBoxElement >= 0) {
                    box.boxGroup = n.name;
                    box.emptyElement = s.emptyBoxElement;
                    box.filledElement = s.filledBoxElement;
                }
                // Finished with an empty spec, so none of the group's read-back rules reach the
                // box.
                stored << finish(box, FieldSpec{});
            }
            return;
        }
        // Without a separate box column, the box's text shares the group's column as a findings
        // field.
        if (!s.box.isEmpty() && s.boxColumn.isEmpty() && s.freeElement >= 0) {
            stored << finish(findings(page, s.column, n.name, s.box, choicesOf(s), s.freeElement, s.freeDefault), s);
            return;
        }
        // Otherwise the choice and the box are two stored fields, the box with default rules since
        // boxSpec is empty.
        stored << finish(options(page, s.column, n.name, choicesOf(s), s.otherwise), s);
        if (!s.boxColumn.isEmpty()) {
            FieldSpec boxSpec;
            stored << finish(textField(page, s.boxColumn, s.box, s.trimmed), boxSpec);
        }
        return;
    case FieldShape::Ticks:
        if (!s.column.isEmpty()) {
            // One column holds the ticked codes. Without it, each item that has its own column
            // becomes a separate check named base_element.
            Field f = ticks(page, s.column, n.name, choicesOf(s));
            f.otherwise = s.otherwise;
            stored << finish(f, s);
            return;
        }
        for (const Item &item : s.items)
            if (!item.column.isEmpty())
                stored << finish(check(page, item.column, controls::indexedName(n.name, item.element), s.on, s.off), s);
        return;
    case FieldShape::BoxGrid:
        // A pair whose box or column is empty is skipped, and columns.value(i) tolerates fewer
        // columns than boxes.
        for (int i = 0; i < s.boxes.size(); ++i)
            if (!s.boxes.at(i).isEmpty() && !s.columns.value(i).isEmpty())
                stored << finish(textField(page, s.columns.at(i), s.boxes.at(i), s.trimmed), s);
        return;
    case FieldShape::Teeth:
        // One text field per tooth that teethShown returns for the node, each with its own column
        // and box.
        for (const Tooth &t : teethShown(n))
            stored << finish(textField(page, t.column, t.box, s.trimmed), s);
        return;
    case FieldShape::Constant:
        // fixed and stamp fields skip finish, so no read-back rule of the spec reaches them.
        stored << fixed(s.column, s.constant);
        return;
    case FieldShape::SaveTime:
        stored << stamp(s.column);
        return;
    case FieldShape::Custom: {
        // A missing codec is a description error: it fails at collection time, naming both the
        // codec and the column.
        const Codec *c = findCodec(s.codec);
        if (!c)
            throw std::logic_error("No codec named " + s.codec.toStdString() + " for column " + s.column.toStdString());
        // Copied by value so both lambdas hold their own codec, not a pointer into the hash that a
        // later insert may rehash.
        const Codec codec = *c;
        std::function<void(const Pages &, const QVariant &, const StoredRow &)> decoder;
        // A codec without decode leaves the decoder empty, and its field is then marked not
        // loaded.
        if (codec.decode)
            decoder = [page, codec](const Pages &p, const QVariant &v, const StoredRow &row) {
                codec.decode(p.value(page), v, row);
            };
        stored << finish(custom(page, s.column, [page, codec](const Pages &p) { return codec.encode(p.value(page)); },
                                decoder),
                         s);
        if (!codec.decode)
            stored.last().loaded = false;
        // The controls the codec handles are recorded on the one field that owns them.
        stored.last().controls = codec.controls;
        return;
    }
    }
}

// derived defaults to null for callers that want only the stored and handed lists; the local
// unused list then absorbs FromBox fields. Fields are appended in the order allNodes visits the
// nodes.
void collect(const QList<Node> &nodes, int page, QList<Field> &stored, QList<Field> &handed,
             QList<Field> *derived = nullptr)
{
    QList<Field> unused;
    for (const Node *n : allNodes(nodes))
        fieldsOf(*n, page, stored, handed, derived ? *derived : unused);
}

}  // namespace

void registerCodec(const QString &name, Codec codec)
{
    codecs().insert(name, std::move(codec));
}

const Codec *findCodec(const QString &name)
{
    const auto it = codecs().constFind(name);
    // The pointer points into the registry and holds only until the registry next changes.
    return it == codecs().constEnd() ? nullptr : &*it;
}

// This and handedFields collect both lists and return one; derived FromBox fields are dropped.
QList<Field> storedFields(const FormDescription &description, int page)
{
    QList<Field> stored, handed;
    collect(description.nodes, page, stored, handed);
    return stored;
}

QList<Field> handedFields(const FormDescription &description, int page)
{
    QList<Field> stored, handed;
    collect(description.nodes, page, stored, handed);
    return handed;
}

// {node} makes a one-node list that collect walks as it would a description's nodes.
QList<Field> storedFields(const Node &node, int page)
{
    QList<Field> stored, handed;
    collect({node}, page, stored, handed);
    return stored;
}

// Only ValuePair nodes with items are checked. For example, caption "Dose :" with the first item
// chosen and box 0 holding "  " yields "Dose".
QStringList emptyChosenValues(const FormDescription &description, QWidget *window)
{
    QStringList out;
    for (const Node *n : allNodes(description.nodes)) {
        if (n->type != NodeType::Field || n->field.shape != FieldShape::ValuePair || n->field.items.isEmpty())
            continue;
        const int first = n->field.items.first().element;
        QList<int> elements;
        for (const Item &item : n->field.items)
            elements << item.element;
        if (selectedElement(window, n->name, elements) == first
            && controls::text(window, n->field.boxes.value(0)).trimmed().isEmpty()) {
            QString caption = n->caption.trimmed();
            if (caption.endsWith(QLatin1Char(':')))
                caption = caption.chopped(1).trimmed();
            out << caption;
        }
    }
    return out;
}

// A field's page is its index in pages, so it indexes the Pages later passed to encode and decode.
// Handed and derived fields keep collection order across pages; only stored ones are reordered by
// column.
FormCodec::FormCodec(const QStringList &columns, const QList<const FormDescription *> &pages)
{
    QList<Field> stored;
    for (int page = 0; page < pages.size(); ++page) {
        collect(pages.at(page)->nodes, page, stored, m_handed, &m_derived);
    }
    m_table = FieldTable::inColumnOrder(columns, stored);
}

QStringList FormCodec::encodeTexts(const Pages &pages, const QDateTime &now) const
{
    return m_table.encodeTexts(pages, now);
}

// The order matters: derived fields read boxes the table has just written, and handed values come
// last.
void FormCodec::decode(const Pages &pages, const StoredRow &row, const QVariantMap &handed) const
{
    m_table.decode(pages, row);
    for (const Field &f : m_derived)
        f.decoder(pages, QVariant(), row);
    // Handed keys are looked up as column names, so a handed field's column serves as its key.
    const StoredRow given = StoredRow::fromMap(handed);
    for (const Field &f : m_handed)
        decodeField(pages, f, given);
}

// A function-local static, like the codec registry, so it exists before the first registration.
static QList<DescribedRecord> &records()
{
    static QList<DescribedRecord> list;
    return list;
}

// Re-registering a name replaces the record in place and keeps its position. A new name is
// appended, so the list keeps first-registration order.
void registerDescribedRecord(const DescribedRecord &record)
{
    for (DescribedRecord &r : records())
        if (r.name == record.name) {
            r = record;
            return;
        }
    records() << record;
}

const QList<DescribedRecord> &describedRecords()
{
    return records();
}

}  // namespace platform::fields
