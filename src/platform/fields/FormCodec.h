#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/fields/Description.h"
#include "platform/fields/FieldTable.h"
#include "platform/fields/UpdatableRow.h"

namespace platform {
class Database;
}

// The one codec of described windows: the field table derived from the
// descriptions of the windows one stored row is entered on, in the order of
// the row's columns (the save's value order).
namespace platform::fields {

// A named codec for a value no shape covers; the window is the page the
// Custom node stands on.
struct Codec {
    std::function<QVariant(QWidget *window)> encode;
    std::function<void(QWidget *window, const QVariant &stored, const StoredRow &row)> decode;  // empty: not read back
    // The controls it reads and writes no other field holds: its field holds them.
    QStringList controls = {};
};
void registerCodec(const QString &name, Codec codec);
const Codec *findCodec(const QString &name);

// The fields of one description on page `page`: those stored in a column
// (`stored`) and those read back from values handed to the read-back
// (ReadBack::Inquiry), whose column is their key.
QList<Field> storedFields(const FormDescription &description, int page);
QList<Field> handedFields(const FormDescription &description, int page);
// The same for one node (a chart on a hand-built page).
QList<Field> storedFields(const Node &node, int page);

// The captions (less a trailing " :") of the value pairs of `window` whose
// first option is chosen while its box holds only blanks: stored so, the
// choice would read back as the second option.
QStringList emptyChosenValues(const FormDescription &description, QWidget *window);

class FormCodec {
public:
    FormCodec() = default;
    // Throws std::logic_error naming every column without a field, every
    // field without a column and every column described twice.
    FormCodec(const QStringList &columns, const QList<const FormDescription *> &pages);

    const FieldTable &table() const { return m_table; }
    const QList<Field> &handed() const { return m_handed; }
    int count() const { return int(m_table.fields().size()); }

    // The values in column order, in the text form of a save's arguments.
    QStringList encodeTexts(const Pages &pages, const QDateTime &now = QDateTime::currentDateTime()) const;
    // Writes a stored row back as a user's typing would, page by page in
    // column order, then the groups that follow a box (followsBox), then
    // the handed values (keys as in fromInquiry).
    void decode(const Pages &pages, const StoredRow &row, const QVariantMap &handed = {}) const;

private:
    FieldTable m_table;
    QList<Field> m_handed;
    QList<Field> m_derived;
};

// A record its windows save by column name (UpdatableRow) rather than
// through a store's procedure: its table (whose column() gives each
// column's type), the column its row is found by, its save and its printed
// forms.
struct SavedByName {
    RowTable table;
    QString key;
    // Stores filled windows into `db` as their Save does, for a user holding
    // every right the save asks; the reason when nothing was stored.
    std::function<QString(Database &db, const Pages &pages)> save;
    QString reportDatabase;
    QStringList reports;  // each printed with the key as its one parameter
};

// A stored record entered on described windows: its windows in page order
// and its codec. Every family registers its records (in its registerForms),
// so one test walks every described form.
struct DescribedRecord {
    QString name;
    QList<const FormDescription *> pages;
    std::function<const FormCodec &()> codec;
    // Boxes the window stores itself, outside the record (the patient's
    // master data a record window also writes).
    QStringList storedApart = {};
    // Set for a record saved by column name; else a store's procedure saves it.
    std::optional<SavedByName> savedByName = {};
};
void registerDescribedRecord(const DescribedRecord &record);
const QList<DescribedRecord> &describedRecords();

}  // namespace platform::fields
