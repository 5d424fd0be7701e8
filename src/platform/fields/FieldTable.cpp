/*
 * Converts between a form's controls and the values of one stored row, driven by `Field`
 * descriptions. The field makers fill a `Field` for each `Kind`. `encodeField` reads that field's
 * controls on the window picked by its page number and yields a `QVariant`; `decodeField` writes a
 * `StoredRow`'s value back into the same controls. `FieldTable` keeps the fields in stored-column
 * order: it encodes them all in that order and decodes them page by page. `StoredRow` hides
 * whether the values come from a `Recordset` or a map, and `saveText`, `storedTruth` and
 * `storedDate` convert between stored forms and Qt types.
 */
#include "platform/fields/FieldTable.h"

#include <QDateEdit>
#include <QHash>
#include <QSet>
#include <stdexcept>

#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/fields/ItemGrid.h"
#include "platform/db/Recordset.h"
#include "platform/fields/Groups.h"

namespace platform::fields {

StoredRow StoredRow::fromRecordset(const Recordset &rs)
{
    // Both lambdas capture `rs` by reference, so the `StoredRow` must not outlive it, and each
    // lookup reads whatever row `rs` is on at the moment of the call.
    return {[&rs](const QString &c) { return rs.hasField(c); }, [&rs](const QString &c) { return rs.value(c); }};
}

StoredRow StoredRow::fromMap(const QVariantMap &values)
{
    // Keys are lowered once here and every lookup lowers its column too, so "Name" finds "NAME".
    // If two keys differ only in case, the one later in the map's key order wins.
    QHash<QString, QVariant> lower;
    for (auto it = values.begin(); it != values.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    // The hash is captured by value, so the row stays usable after `values` is gone.
    return {[lower](const QString &c) { return lower.contains(c.toLower()); },
            [lower](const QString &c) { return lower.value(c.toLower()); }};
}

QList<int> Field::elements() const
{
    // Listed choice elements come first, in order. The free and fallback elements follow only when
    // set (>= 0) and not already present: choices {0,1}, free 2 and fallback 1 give {0,1,2}.
    QList<int> out;
    for (const Choice &c : choices)
        out << c.element;
    if (freeElement >= 0 && !out.contains(freeElement))
        out << freeElement;
    if (fallbackElement >= 0 && !out.contains(fallbackElement))
        out << fallbackElement;
    return out;
}

QString Field::elementName(int element) const
{
    const auto it = elementNames.constFind(element);
    // An explicit name in `elementNames` wins. Otherwise the name is built by
    // `controls::indexedName` from the first control, the group's base, and the element.
    return it != elementNames.constEnd() ? *it : controls::indexedName(controls.value(0), element);
}

QStringList Field::controlNames() const
{
    // Each case lists the names that encode and decode touch: the buttons for Options and Ticks;
    // the buttons plus the box (second control) for Findings and ValuePair; for every other kind,
    // the listed controls.
    switch (kind) {
    case Kind::Options:
    case Kind::Ticks: {
        QStringList out;
        for (int e : elements())
            out << elementName(e);
        return out;
    }
    case Kind::Findings:
    case Kind::ValuePair: {
        QStringList out;
        for (int e : elements())
            out << elementName(e);
        out << controls.value(1);
        return out;
    }
    default: {
        QStringList out = controls;
        // The `boxGroup` buttons are indexed on the group name directly, not through
        // `elementName`, so `elementNames` never renames them.
        if (!boxGroup.isEmpty())
            for (int e : {emptyElement, filledElement})
                out << controls::indexedName(boxGroup, e);
        return out;
    }
    }
}

static Field make(Kind kind, int page, const QString &column, const QStringList &controls)
{
    // Only the shared members are set here; every other member keeps the default from the
    // declaration of `Field`.
    Field f;
    f.kind = kind;
    f.page = page;
    f.column = column;
    f.controls = controls;
    return f;
}

Field text(int page, const QString &column, const QString &box)
{
    return make(Kind::Text, page, column, {box});
}

Field options(int page, const QString &column, const QString &group, const QList<Choice> &choices, const QString &otherwise)
{
    Field f = make(Kind::Options, page, column, {group});
    f.choices = choices;
    f.otherwise = otherwise;
    return f;
}

Field yesNo(int page, const QString &column, const QString &group, const QString &yes, const QString &no)
{
    // `otherwise` is `no`, so with no element selected the encoded value is `no` as well.
    return options(page, column, group, {{0, yes}, {1, no}}, no);
}

Field findings(int page, const QString &column, const QString &group, const QString &box, const QList<Choice> &codes,
               int freeElement, const QString &freeDefault)
{
    Field f = make(Kind::Findings, page, column, {group, box});
    f.choices = codes;
    f.freeElement = freeElement;
    f.freeDefault = freeDefault;
    return f;
}

Field check(int page, const QString &column, const QString &box, const QString &on, const QString &off)
{
    Field f = make(Kind::Check, page, column, {box});
    // Only element 1 is listed, matching encode's test of the box's value against 1.
    f.choices = {{1, on}};
    f.otherwise = off;
    return f;
}

Field ticks(int page, const QString &column, const QString &base, const QList<Choice> &codes)
{
    Field f = make(Kind::Ticks, page, column, {base});
    f.choices = codes;
    return f;
}

Field date(int page, const QString &column, const QString &picker)
{
    return make(Kind::Date, page, column, {picker});
}

Field dateWhenTicked(int page, const QString &column, const QString &picker, const QString &guard)
{
    // The second control is the guard; encode stores null unless its value is 1.
    Field f = make(Kind::Date, page, column, {picker, guard});
    f.nullIsNoDate = true;
    return f;
}

Field valuePair(int page, const QString &column, const QString &group, const QString &box, int element, int other,
                int lead)
{
    Field f = make(Kind::ValuePair, page, column, {group, box});
    // The codes are empty because only the elements matter: `choices[0]` is this field's own
    // element, `choices[1]` the other one, and `freeElement` holds the lead.
    f.choices = {{element, QString()}, {other, QString()}};
    f.freeElement = lead;
    return f;
}

Field cell(int page, const QString &column, const QString &grid, int row, int col)
{
    Field f = make(Kind::Cell, page, column, {grid});
    f.row = row;
    f.cellColumn = col;
    f.trimmed = false;
    return f;
}

Field fixed(const QString &column, const QVariant &value)
{
    Field f = make(Kind::Fixed, 0, column, {});
    f.constant = value;
    // Fixed and Stamp fields are save-only, and `decodeField` returns early for them anyway.
    f.loaded = false;
    return f;
}

Field stamp(const QString &column)
{
    Field f = make(Kind::Stamp, 0, column, {});
    f.loaded = false;
    return f;
}

Field custom(int page, const QString &column, std::function<QVariant(const Pages &)> encoder,
             std::function<void(const Pages &, const QVariant &, const StoredRow &)> decoder)
{
    Field f = make(Kind::Custom, page, column, {});
    f.encoder = std::move(encoder);
    f.decoder = std::move(decoder);
    // A custom field with no decoder is save-only.
    f.loaded = bool(f.decoder);
    return f;
}

QString saveText(const QVariant &value)
{
    // Null and invalid values give empty text. `QDate` and `QDateTime` become month/day/year,
    // dropping any time. Everything else goes through `toText`.
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    if (type == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    return toText(value);
}

bool storedTruth(const QVariant &value)
{
    // A Bool is taken as is. Otherwise the text is trimmed and lowered: any number is true when
    // non-zero (so "-1" is true, "0.0" false), and other text is true only as "true" or "yes", so
    // " Yes " is true and "Y" false.
    if (value.isNull() || !value.isValid())
        return false;
    const int type = value.metaType().id();
    if (type == QMetaType::Bool)
        return value.toBool();
    const QString t = toText(value).trimmed().toLower();
    bool number = false;
    const double n = t.toDouble(&number);
    if (number)
        return n != 0;
    return t == QLatin1String("true") || t == QLatin1String("yes");
}

QDate storedDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Whatever `toDateTime` accepts is used first. Only if that fails are the text formats tried,
    // in order, against the trimmed string.
    const QDateTime dt = toDateTime(value);
    if (dt.isValid())
        return dt.date();
    const QString text = value.toString().trimmed();
    for (const char *format : {"M/d/yyyy", "MM/dd/yyyy", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm:ss"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed.date();
    }
    return {};
}

static QWidget *pageOf(const Pages &pages, const Field &f)
{
    QWidget *w = pages.value(f.page);
    // A field whose page has no window is a setup error, reported by naming the page and the
    // column.
    if (!w)
        throw std::logic_error(QStringLiteral("No window for page %1 of column %2").arg(f.page).arg(f.column).toStdString());
    return w;
}

static QString codeOf(const Field &f, int element)
{
    // The first choice with the element wins. An unlisted element, including -1 for nothing
    // selected, gives `otherwise`.
    for (const Choice &c : f.choices)
        if (c.element == element)
            return c.code;
    return f.otherwise;
}

static QVariant encodeValue(const Pages &pages, const Field &f, const QDateTime &now);

// The element of the field's group chosen among `elements`, or -1.
static int chosenElement(QWidget *window, const Field &f, const QList<int> &elements)
{
    // The first selected element in the given order wins.
    for (int e : elements)
        if (isSelected(window, f.elementName(e)))
            return e;
    return -1;
}

static Grid *gridOf(const Pages &pages, const Field &f)
{
    QWidget *w = controls::require(pageOf(pages, f), f.controls.at(0));
    auto *grid = qobject_cast<Grid *>(w);
    // The first control must be a `Grid`; any other widget raises `ControlError` with the page's
    // object name and the control name.
    if (!grid)
        throw ControlError(pageOf(pages, f)->objectName(), f.controls.at(0));
    return grid;
}

// An empty text is stored as the empty text, never as null: readers of the
// row (reports, the hospital's own queries) tell "not answered" by ''.
QVariant encodeField(const Pages &pages, const Field &f, const QDateTime &now)
{
    // Only a null `QString` is replaced. An invalid `QVariant` (noneIsNull, an unticked date
    // guard, an invalid date) passes through and stays null.
    const QVariant v = encodeValue(pages, f, now);
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

static QVariant encodeValue(const Pages &pages, const Field &f, const QDateTime &now)
{
    switch (f.kind) {
    case Kind::Text: {
        const QString typed = controls::text(pageOf(pages, f), f.controls.at(0));
        return f.trimmed ? typed.trimmed() : typed;
    }
    case Kind::Options: {
        QList<int> listed;
        for (const Choice &c : f.choices)
            listed << c.element;
        // Only the listed choices are tested. With none selected, the -1 becomes `otherwise`,
        // unless `noneIsNull` asks for null.
        const int chosen = chosenElement(pageOf(pages, f), f, listed);
        if (chosen < 0 && f.noneIsNull)
            return QVariant();
        return codeOf(f, chosen);
    }
    case Kind::Findings: {
        QWidget *w = pageOf(pages, f);
        const int selected = chosenElement(w, f, f.elements());
        // With `freePrefix` set, the prefix is stored even when the box is empty; without one, an
        // empty box stores `freeDefault`. Any other selection, or none, goes through `codeOf`.
        if (selected >= 0 && selected == f.freeElement) {
            const QString found = controls::text(w, f.controls.at(1)).trimmed();
            if (!f.freePrefix.isEmpty())
                return f.freePrefix + found;
            return found.isEmpty() ? f.freeDefault : found;
        }
        return codeOf(f, selected);
    }
    case Kind::ValuePair: {
        QWidget *w = pageOf(pages, f);
        const int own = f.choices.at(0).element;
        // The box is stored only when "lead is selected" agrees with "own element is the lead".
        // With lead 0 and own 1, selecting element 0 makes `leadChosen` true and own-is-lead
        // false, so empty text is stored.
        const bool leadChosen = selectedElement(w, f.controls.at(0), f.elements()) == f.freeElement;
        if (leadChosen != (own == f.freeElement))
            return QStringLiteral("");
        const QString typed = controls::text(w, f.controls.at(1));
        return f.trimmed ? typed.trimmed() : typed;
    }
    case Kind::Check:
        // Ticked means the control's value converts to the int 1.
        return controls::value(pageOf(pages, f), f.controls.at(0)).toInt() == 1 ? f.choices.at(0).code : f.otherwise;
    case Kind::Ticks: {
        QWidget *w = pageOf(pages, f);
        // The first ticked box in choice order wins; with none ticked the result is `otherwise`,
        // which `ticks()` leaves unset.
        for (const Choice &c : f.choices)
            if (controls::value(w, f.elementName(c.element)).toInt() == 1)
                return c.code;
        return f.otherwise;
    }
    case Kind::Date: {
        QWidget *w = pageOf(pages, f);
        // With a guard, any value but 1 stores null without reading the picker.
        if (f.controls.size() > 1 && controls::value(w, f.controls.at(1)).toInt() != 1)
            return QVariant();
        const QDate d = controls::value(w, f.controls.at(0)).toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case Kind::Fixed:
        return f.constant;
    case Kind::Stamp:
        // Every Stamp field in one `encode` call gets this same `now`.
        return now;
    case Kind::Custom:
        return f.encoder ? f.encoder(pages) : QVariant();
    case Kind::Cell: {
        Grid *grid = gridOf(pages, f);
        // What is being typed over a cell belongs to it.
        if (auto *items = qobject_cast<ItemGrid *>(grid))
            items->commitEdit();
        return grid->textMatrix(f.row, f.cellColumn);
    }
    }
    return {};
}

// A findings group whose free element stores a prefix and its box: the
// prefix is looked for in the value as stored, the codes as `code` has it.
static void decodePrefixed(QWidget *w, const Field &f, const QString &asText, const QString &code)
{
    // `decodePrefixed` is only called with a non-empty prefix. The stem is the prefix minus its
    // last character; with prefix "P: ", a stored "P: foo" selects the free element and its box
    // gets "foo".
    const QString stem = f.freePrefix.chopped(1);
    if (asText.startsWith(stem)) {
        selectElement(w, f.controls.at(0), f.freeElement);
        controls::setText(w, f.controls.at(1), asText.mid(f.freePrefix.size()).trimmed());
        return;
    }
    // Other values are matched against the normalised `code`, skipping the free element. With no
    // match, the fallback element is chosen if set; otherwise the group is left as it is.
    for (const Choice &c : f.choices)
        if (c.element != f.freeElement && c.code == code) {
            selectElement(w, f.controls.at(0), c.element);
            return;
        }
    if (f.fallbackElement >= 0)
        selectElement(w, f.controls.at(0), f.fallbackElement);
}

void decodeField(const Pages &pages, const Field &f, const StoredRow &row)
{
    // Save-only fields and columns the row lacks leave the controls untouched; a present NULL
    // still goes through with `toText` of it.
    if (!f.loaded || !row.has(f.column))
        return;
    const QVariant stored = row.value(f.column);
    const QString asText = toText(stored);
    // `code` is the form compared with choice codes, while `asText` is what boxes receive. With
    // `numericCompare`, " 0" and "0.0" become "0", but "1.5" is kept because it is not whole.
    QString code = f.trimmedCompare ? asText.trimmed() : asText;
    if (f.numericCompare) {
        bool number = false;
        const double value = asText.trimmed().toDouble(&number);
        if (number && value == double(qint64(value)))
            code = QString::number(qint64(value));
    }

    switch (f.kind) {
    case Kind::Text:
        controls::setText(pageOf(pages, f), f.controls.at(0), asText);
        if (!f.boxGroup.isEmpty())
            selectElement(pageOf(pages, f), f.boxGroup, asText.isEmpty() ? f.emptyElement : f.filledElement);
        return;
    case Kind::Options: {
        QWidget *w = pageOf(pages, f);
        auto noneChosen = [&] {
            for (int e : f.elements())
                unselect(w, f.elementName(e));
        };
        // Truth reading selects the first choice's element when true and the second otherwise.
        // With fewer than two choices it falls through to matching by code.
        if (f.reading == Field::Reading::Truth && f.choices.size() >= 2) {
            selectNamed(w, f.elementName(f.choices.at(storedTruth(stored) ? 0 : 1).element));
            return;
        }
        if (f.reading == Field::Reading::Digit) {
            bool whole = false;
            // Digit reading: the trimmed text as an integer names the element, so "2" with
            // elements {0,1,2} selects element 2.
            const int n = asText.trimmed().toInt(&whole);
            if (whole && f.elements().contains(n))
                selectNamed(w, f.elementName(n));
            else if (f.fallbackElement >= 0)
                selectNamed(w, f.elementName(f.fallbackElement));
            else
                noneChosen();
            return;
        }
        for (const Choice &c : f.choices)
            if (c.code == code) {
                selectNamed(w, f.elementName(c.element));
                return;
            }
        // `unknownClears` takes precedence over `fallbackElement`; with neither set, the group
        // keeps its state.
        if (f.unknownClears)
            noneChosen();
        else if (f.fallbackElement >= 0)
            selectNamed(w, f.elementName(f.fallbackElement));
        return;
    }
    case Kind::Findings: {
        if (!f.freePrefix.isEmpty()) {
            decodePrefixed(pageOf(pages, f), f, asText, code);
            return;
        }
        // An empty value leaves the group as it is.
        if (code.isEmpty())
            return;
        QWidget *w = pageOf(pages, f);
        for (const Choice &c : f.choices)
            if (c.code == code) {
                selectNamed(w, f.elementName(c.element));
                return;
            }
        // Any other text is what was found: the free element first, since
        // selecting it unlocks the box.
        selectNamed(w, f.elementName(f.freeElement));
        controls::setText(w, f.controls.at(1), asText);
        return;
    }
    case Kind::Check: {
        // The box is on either by `storedTruth` or when the code equals the single choice's code.
        // With `onlyChooses`, an off value writes nothing unless `unknownClears` unselects it.
        const bool on = f.reading == Field::Reading::Truth ? storedTruth(stored) : code == f.choices.at(0).code;
        if (on || !f.onlyChooses)
            controls::setValue(pageOf(pages, f), f.controls.at(0), on ? 1 : 0);
        else if (f.unknownClears)
            unselect(pageOf(pages, f), f.controls.at(0));  // an element of a group with a column each
        return;
    }
    case Kind::Ticks:
        // Only the first matching box is ticked, and other boxes are never cleared.
        for (const Choice &c : f.choices)
            if (c.code == code) {
                controls::setValue(pageOf(pages, f), f.elementName(c.element), 1);
                return;
            }
        return;
    case Kind::Date: {
        const QDate d = storedDate(stored);
        // With `noDateKeeps`, both an unreadable value and `noDate()` leave the picker alone.
        // Otherwise a missing date gives today when `nullIsNow` (checked first), `noDate()` when
        // `nullIsNoDate`, and with neither the picker is left unchanged.
        if (f.noDateKeeps && (!d.isValid() || d == noDate()))
            return;
        if (d.isValid())
            controls::setValue(pageOf(pages, f), f.controls.at(0), d);
        else if (f.nullIsNow)
            controls::setValue(pageOf(pages, f), f.controls.at(0), QDate::currentDate());
        else if (f.nullIsNoDate)
            controls::setValue(pageOf(pages, f), f.controls.at(0), noDate());
        return;
    }
    case Kind::ValuePair: {
        QWidget *w = pageOf(pages, f);
        // The box is written untrimmed. Only the lead's own field sets the group: blank text
        // chooses the other element, anything else the lead.
        controls::setText(w, f.controls.at(1), asText);
        const int own = f.choices.at(0).element;
        if (own == f.freeElement)
            selectElement(w, f.controls.at(0), asText.trimmed().isEmpty() ? f.choices.at(1).element : own);
        return;
    }
    case Kind::Custom:
        // The decoder gets the raw stored value and the whole row, so it can read other columns
        // too.
        if (f.decoder)
            f.decoder(pages, stored, row);
        return;
    case Kind::Cell: {
        Grid *grid = gridOf(pages, f);
        // The grid grows to `row+1` rows when it is too short, and is never shrunk.
        if (grid->rows() <= f.row)
            grid->setRows(f.row + 1);
        grid->setTextMatrix(f.row, f.cellColumn, asText);
        return;
    }
    case Kind::Fixed:
    case Kind::Stamp:
        return;
    }
}

FieldTable FieldTable::inColumnOrder(const QStringList &columns, const QList<Field> &fields)
{
    // Fields are keyed by lowered column, so columns match them without regard to case. All
    // problems are collected and thrown together at the end.
    QHash<QString, int> byColumn;
    QStringList problems;
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields.at(i).column.toLower();
        if (byColumn.contains(key))
            problems << QStringLiteral("described twice: %1").arg(fields.at(i).column);
        byColumn.insert(key, i);
    }
    QList<Field> ordered;
    QSet<QString> seen;
    for (const QString &column : columns) {
        const auto it = byColumn.constFind(column.toLower());
        if (it == byColumn.constEnd()) {
            problems << QStringLiteral("no field for column %1").arg(column);
            continue;
        }
        seen.insert(column.toLower());
        Field f = fields.at(*it);
        // The column's spelling from `columns` replaces the field's, so encoded output uses the
        // stored names.
        f.column = column;  // the stored spelling
        ordered << f;
    }
    // Any field whose lowered column never appeared in `columns` is reported.
    for (const Field &f : fields)
        if (!seen.contains(f.column.toLower()))
            problems << QStringLiteral("no column for field %1").arg(f.column);
    if (!problems.isEmpty())
        throw std::logic_error(problems.join(QStringLiteral("; ")).toStdString());
    return FieldTable(ordered);
}

const Field *FieldTable::field(const QString &column) const
{
    // A linear search that returns the first field matching without regard to case.
    for (const Field &f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QList<StoredValue> FieldTable::encode(const Pages &pages, const QDateTime &now) const
{
    QList<StoredValue> out;
    out.reserve(m_fields.size());
    for (const Field &f : m_fields)
        out << StoredValue{f.column, encodeField(pages, f, now)};
    return out;
}

QVariantMap FieldTable::encodeMap(const Pages &pages, const QDateTime &now) const
{
    QVariantMap out;
    // The map is keyed by column with case kept, and iterates in key order, not table order.
    for (const StoredValue &v : encode(pages, now))
        out.insert(v.column, v.value);
    return out;
}

QStringList FieldTable::encodeTexts(const Pages &pages, const QDateTime &now) const
{
    QStringList out;
    for (const StoredValue &v : encode(pages, now))
        out << saveText(v.value);
    return out;
}

void FieldTable::decode(const Pages &pages, const StoredRow &row) const
{
    // Pages are visited from 0 to the highest page any field uses.
    int lastPage = 0;
    for (const Field &f : m_fields)
        lastPage = std::max(lastPage, f.page);
    for (int page = 0; page <= lastPage; ++page)
        for (const Field &f : m_fields)
            if (f.page == page)
                decodeField(pages, f, row);
}

QStringList FieldTable::missingControls(const Pages &pages) const
{
    QStringList out;
    // Each missing name is reported as "page:name", using the same names `controlNames` lists.
    for (const Field &f : m_fields)
        for (const QString &name : f.controlNames())
            if (!controls::exists(pages.value(f.page), name))
                out << QStringLiteral("%1:%2").arg(f.page).arg(name);
    return out;
}

}  // namespace platform::fields
