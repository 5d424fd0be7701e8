#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace platform {
class Recordset;
}

// A stored record described as data: for each column the control(s) it is
// entered on and how the controls' state becomes the stored value and back.
// One table per form drives saving (encode), loading (decode), the schema
// and checks that every control exists; no window copies values by hand.
namespace platform::fields {

// The windows one stored row is entered on, by page number (an examination
// sheet is page 0, its result companion page 1).
using Pages = QList<QWidget *>;

// One stored row being loaded. `has` is false for a column the row lacks
// (nothing is written for it); `value` gives a null QVariant for NULL.
struct StoredRow {
    std::function<bool(const QString &column)> has;
    std::function<QVariant(const QString &column)> value;

    static StoredRow fromRecordset(const Recordset &rs);  // its current row
    static StoredRow fromMap(const QVariantMap &values);  // names without regard to case
};

enum class Kind {
    Text,      // a box's text, trimmed
    Options,   // an option group: each listed element stores its code
    Findings,  // an option group whose free element stores the text of a findings box
    Check,     // a check box: one code ticked, another clear
    Ticks,     // check boxes base_N: the code of the first ticked one
    Date,      // a date picker (optionally only while a check box is ticked)
    Fixed,     // a constant, no control
    Stamp,     // the time of the save
    Custom,    // the form's own encoder and decoder
    ValuePair, // one box of a two-option group with a value box each: the box while its option
               // is chosen (see valuePair)
    Cell,      // one cell of a grid (row, cellColumn), as the grid holds it
};

// An element of a group and the code stored for it.
struct Choice {
    int element;
    QString code;
};

struct Field {
    QString column;
    Kind kind = Kind::Text;
    int page = 0;
    // Text: the box. Options, Ticks: the group's base name. Findings: the
    // group and the findings box. Check: the box. Date: the picker and,
    // optionally, the check box that must be ticked for a date to be stored.
    QStringList controls;
    QList<Choice> choices;
    QString otherwise;          // stored when no listed element is selected, or the box is clear
    int fallbackElement = -1;   // Options: selected on load for an unlisted code (-1: group left as it is)
    bool unknownClears = false; // Options: an unlisted code leaves no element selected
    int freeElement = -1;       // Findings: the element that stores the box's text
    QString freeDefault;        // Findings: stored when that box is empty
    // Findings: the free element stores this prefix and the box's text; read
    // back, only a value beginning with the prefix's stem chooses it (its
    // box gets what follows the prefix, trimmed), and a value no code
    // matches chooses the fallback element or nothing.
    QString freePrefix;
    bool trimmedCompare = false;  // load compares the stored code trimmed
    bool numericCompare = false;  // load reads a stored number (" 0", "0.0") as the code of its whole value
    bool loaded = true;         // false: saved, never loaded back
    bool nullIsNoDate = false;  // Date: a stored null/no date shows noDate(); otherwise the picker is left
    bool nullIsNow = false;     // Date: a stored null/no date shows today
    bool noDateKeeps = false;   // Date: a stored noDate() leaves the picker as it is, like any text that is no date
    int row = 0, cellColumn = 0;  // Cell
    bool trimmed = true;        // Text: false stores the text as typed
    bool onlyChooses = false;   // Check: loading `on` ticks (chooses) it, anything else leaves it as it is
    bool noneIsNull = false;    // Options: no element chosen encodes as null (nothing to store)
    // Options, Findings: buttons named apart from base_N, by element.
    QHash<int, QString> elementNames;
    // Text: an option group the read-back sets from the text, element
    // `emptyElement` for an empty one, else `filledElement` (the group itself
    // is not stored).
    QString boxGroup;
    int emptyElement = -1, filledElement = -1;
    // How a stored value chooses back: by its code, as a truth value (true
    // chooses the first listed element or ticks the box, anything else the
    // second element or no tick) or as a whole number naming the element
    // (anything else chooses `fallbackElement`, or leaves no element chosen
    // without one).
    enum class Reading { Code, Truth, Digit } reading = Reading::Code;
    QVariant constant;          // Fixed
    std::function<QVariant(const Pages &)> encoder;                                   // Custom
    std::function<void(const Pages &, const QVariant &, const StoredRow &)> decoder;  // Custom; empty: not loaded

    Field &comparedTrimmed() { trimmedCompare = true; return *this; }
    Field &saveOnly() { loaded = false; return *this; }
    Field &loadsOtherwiseAs(int element) { fallbackElement = element; return *this; }
    Field &clearsOnUnknown() { unknownClears = true; return *this; }
    Field &asTyped() { trimmed = false; return *this; }
    Field &readAs(Reading r) { reading = r; return *this; }

    QList<int> elements() const;
    // The control name of an element of the field's group.
    QString elementName(int element) const;
    // Every control name the field reads or writes (indexed names expanded).
    QStringList controlNames() const;
};

// Field makers, one per kind.
Field text(int page, const QString &column, const QString &box);
Field options(int page, const QString &column, const QString &group, const QList<Choice> &choices,
              const QString &otherwise = QString());
// Element 0 stores `yes`, anything else `no`; loading `yes` selects element 0 and `no` element 1.
Field yesNo(int page, const QString &column, const QString &group, const QString &yes = QStringLiteral("Y"),
            const QString &no = QStringLiteral("N"));
Field findings(int page, const QString &column, const QString &group, const QString &box,
               const QList<Choice> &codes, int freeElement, const QString &freeDefault);
Field check(int page, const QString &column, const QString &box, const QString &on = QStringLiteral("Y"),
            const QString &off = QStringLiteral("N"));
Field ticks(int page, const QString &column, const QString &base, const QList<Choice> &codes);
Field date(int page, const QString &column, const QString &picker);
// The date while `guard` is ticked, else null; a stored null or no date loads as noDate().
Field dateWhenTicked(int page, const QString &column, const QString &picker, const QString &guard);
// The value box `box` of element `element` of a two-option group whose
// positive element is `lead`: stored while `element` is chosen (the
// negative box while the positive one is not), else empty. Read back, the
// box is written; the positive box's field then chooses `lead` when it
// holds more than blanks, else the other element.
Field valuePair(int page, const QString &column, const QString &group, const QString &box, int element, int other,
                int lead);
// A grid's cell (row and column in grid coordinates, headings included).
Field cell(int page, const QString &column, const QString &grid, int row, int col);
Field fixed(const QString &column, const QVariant &value);
Field stamp(const QString &column);
Field custom(int page, const QString &column, std::function<QVariant(const Pages &)> encoder,
             std::function<void(const Pages &, const QVariant &, const StoredRow &)> decoder = {});

struct StoredValue {
    QString column;
    QVariant value;  // QString, QDate, QDateTime, or an invalid QVariant for NULL
};

class FieldTable {
public:
    FieldTable() = default;
    explicit FieldTable(QList<Field> fields) : m_fields(std::move(fields)) {}

    // The fields put in the order of the stored columns. Throws
    // std::logic_error naming every column without a field, every field
    // without a column and every column described twice.
    static FieldTable inColumnOrder(const QStringList &columns, const QList<Field> &fields);

    const QList<Field> &fields() const { return m_fields; }
    const Field *field(const QString &column) const;  // without regard to case

    // Every column's stored value, in the table's order. `now` is the value
    // of Stamp columns.
    QList<StoredValue> encode(const Pages &pages, const QDateTime &now = QDateTime::currentDateTime()) const;
    QVariantMap encodeMap(const Pages &pages, const QDateTime &now = QDateTime::currentDateTime()) const;
    // Every column's value in the text form a save procedure takes (see saveText).
    QStringList encodeTexts(const Pages &pages, const QDateTime &now = QDateTime::currentDateTime()) const;
    // Writes a stored row into the controls page by page, each page in the
    // table's order, so that an option is set before the box it unlocks.
    void decode(const Pages &pages, const StoredRow &row) const;

    // Control names of the table that the pages lack ("page:name").
    QStringList missingControls(const Pages &pages) const;

private:
    QList<Field> m_fields;
};

QVariant encodeField(const Pages &pages, const Field &field, const QDateTime &now = QDateTime::currentDateTime());
void decodeField(const Pages &pages, const Field &field, const StoredRow &row);

// A value in the text form of a save procedure's arguments: dates as
// "MM/dd/yyyy", null as "", anything else its text.
QString saveText(const QVariant &value);

// A stored truth value: a non-zero number, "true", "yes" or "-1"/"1"; null
// and anything else are false.
bool storedTruth(const QVariant &value);

// A stored date of any form the engines or older rows give (typed, ISO,
// "M/d/yyyy"); an invalid date when it is none.
QDate storedDate(const QVariant &value);

}  // namespace platform::fields
