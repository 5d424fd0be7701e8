#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>

#include "ClientForms.h"
#include "app/ClientFamily.h"
#include "app/ReportService.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"
#include "platform/report/Report.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"
#include "support/FillForms.h"
#include "support/TestDatabase.h"

// Readable values in failure messages.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QVariant &v, std::ostream *os) { *os << '"' << v.toString().toStdString() << '"'; }

using namespace platform;
using namespace platform::fields;

namespace {

// The store a described record saves into: the one whose record has its columns.
const server::results::ResultStore *storeOf(const FormCodec &codec)
{
    QStringList columns;
    for (const Field &f : codec.table().fields())
        columns << f.column;
    for (const QList<server::results::ResultStore> *stores :
         {&server::results::resultStores(), &server::results::recordStores()})
        for (const server::results::ResultStore &store : *stores)
            if (store.record->columnNames() == columns)
                return &store;
    return nullptr;
}

// The printed form of a stored result and its parameters: the family's
// first report, else the general sheets' own forms.
struct Printed {
    QStringList files;
    QVariantList parameters;
};
Printed printedForm(const QString &sheet, const QString &key)
{
    for (const app::ClientFamily &family : app::clientFamilies())
        if (family.sheet == sheet && !family.reports.isEmpty()) {
            Printed p{{}, {family.resultFormType, key}};
            for (const app::FamilyReport &r : family.reports)
                p.files << r.file;
            return p;
        }
    if (sheet == QLatin1String("frmPhysicalExaminationA"))
        return {{QStringLiteral("GeneralForm.rpt")}, {QStringLiteral("0"), key}};
    if (sheet == QLatin1String("frmPhyExam"))
        return {{QStringLiteral("LocalForm.rpt")}, {QStringLiteral("0"), key}};
    return {};
}

// The caption a box is entered under on its window: its own, or that of the
// finding row whose remarks box it is; its caption on paper where the
// description gives one.
QString captionOf(const FormDescription &d, const QString &box)
{
    for (const Node *n : allNodes(d.nodes))
        if ((n->name == box || n->field.box == box) && !n->print.caption.trimmed().isEmpty())
            return n->print.caption;
    for (const Node *n : allNodes(d.nodes))
        if ((n->name == box || n->field.box == box) && !n->caption.trimmed().isEmpty())
            return n->caption;
    return {};
}

// The words of a caption that tell it apart ("Any Mental Disease in Family ?"
// gives mental, disease, family; "C.T.D." ctd). A caption that only says
// where a box sits beside its row ("Details", "Left", "D") gives none.
QSet<QString> wordsOf(const QString &caption)
{
    static const QSet<QString> plain = {"any", "the", "and", "of", "in", "details", "left", "right"};
    QSet<QString> words;
    for (const QString &w :
         caption.toLower().remove(QLatin1Char('.')).split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts))
        if (w.size() >= 2 && !plain.contains(w))
            words.insert(w);
    return words;
}

// The label printed before the cell that holds `value`, or "" when the value
// is not in a labelled cell (a note, a chart, a wrapped line). A row that
// prints a choice between its caption and the value ("Ears", "Not normal",
// the findings) is labelled by its first cell: the cell before the value
// shares no word with any box's caption (`captionWords`).
QString printedLabelOf(const QString &text, const QString &value, const QSet<QString> &captionWords)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int i = 1; i < cells.size(); ++i)
            if (cells.at(i).contains(value))
                return i > 1 && !wordsOf(cells.at(i - 1)).intersects(captionWords) ? cells.at(0) : cells.at(i - 1);
    }
    return {};
}

class DescribedFormsTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        registerAllForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
    }
    TestDatabase t{GetParam()};
};

// Every box the user types into gets a value of its own that its column can
// hold (a number for a number column, a date for a date column); every
// group its last element, every check box ticked. Returns what each stored
// box holds, by column.
QHash<QString, QString> fillEverything(const Pages &pages, const FormCodec &codec, const RowTable &table)
{
    fillStoredControls(pages, codec, [&](const Field &f, int n, int limit) {
        const ColumnDef *column = table.column(f.column);
        QString value = QStringLiteral("V%1'").arg(n);
        if (column && (column->type == ColType::Int || column->type == ColType::Real))
            value = QString::number(100 + n);
        else if (column && (column->type == ColType::Date || column->type == ColType::DateTime))
            value = QDate(2024, 1, 1).addDays(n).toString(QStringLiteral("MM/dd/yyyy"));
        if (column && column->size > 0)
            limit = std::min(limit, column->size);
        return value.size() > limit ? QString::number(n % 10).left(limit) : value;  // a tooth: one character
    });
    QHash<QString, QString> typed;
    // What the boxes hold once every reaction ran (a later choice may have emptied one).
    for (const Field &f : codec.table().fields())
        if (f.kind == Kind::Text) {
            const QString held = controls::text(pages.value(f.page), f.controls.at(0));
            typed.insert(f.column, f.trimmed ? held.trimmed() : held);
        }
    return typed;
}

// Every stored control's state, by name, as the user sees it. Groups a box
// chooses on read-back (blank: the first answer, text: the other) follow
// the box, and are left out.
QVariantMap stateOf(const Pages &pages, const FormCodec &codec, const QList<const FormDescription *> &descriptions)
{
    QSet<QString> followers;
    for (const FormDescription *d : descriptions)
        for (const Node *n : allNodes(d->nodes))
            if (n->field.readBack == ReadBack::FromBox || n->field.emptyBoxElement >= 0)
                followers.insert(n->name);
    for (const Field &f : codec.table().fields())
        if (!f.boxGroup.isEmpty())
            followers.insert(f.boxGroup);
    QVariantMap state;
    for (const Field &f : codec.table().fields())
        for (const QString &name : f.controlNames()) {
            QWidget *page = pages.value(f.page);
            if (followers.contains(name.section(QLatin1Char('_'), 0, -2)) || !page || !controls::exists(page, name))
                continue;
            state.insert(QStringLiteral("%1/%2").arg(f.page).arg(name), controls::value(page, name));
        }
    return state;
}

// Every described form: filled whole, saved through its store's procedure,
// each stored column read back by name holds what its box held, the row
// re-opened into fresh windows shows every control as it was, and the
// printed form shows every value under a label that shares a word with the
// box's caption on the window (a box bound to its neighbour's column
// prints under the neighbour's label and fails).
TEST_P(DescribedFormsTest, EveryFormStoresReopensAndPrintsEveryValue)
{
    Database &db = t.db();
    int stores = 0;
    for (const DescribedRecord &record : describedRecords()) {
        SCOPED_TRACE(record.name.toStdString());
        const FormCodec &codec = record.codec();
        const server::results::ResultStore *store = storeOf(codec);
        if (!store && !record.savedByName)
            continue;  // a questionnaire or record class saved by its own road
        ++stores;
        const RowTable table = store ? store->record->rowTable() : record.savedByName->table;
        const QString keyColumn = store ? store->key : record.savedByName->key;
        QList<DescribedForm *> windows;
        Pages pages;
        for (const FormDescription *d : record.pages) {
            windows << new DescribedForm(*d);
            pages << windows.last();
        }
        const QHash<QString, QString> typed = fillEverything(pages, codec, table);
        QString key;
        for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
            if (it.key().compare(keyColumn, Qt::CaseInsensitive) == 0)
                key = it.value();
        ASSERT_FALSE(key.isEmpty()) << "the key box " << keyColumn.toStdString();

        if (store) {
            // Saved by position, the values in the record's column order.
            const QStringList sent = codec.encodeTexts(pages, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
            ASSERT_EQ(sent.size(), store->record->columnNames().size());
            db.call(store->saveProcedure, QVariantList(sent.begin(), sent.end()));
        } else {
            // Saved by column name, as the window's Save writes it.
            ASSERT_EQ(record.savedByName->save(db, pages), QString());
        }
        // Each column read by name holds its box's text.
        const Recordset row =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table.qualifiedTable(), keyColumn), {key});
        ASSERT_EQ(row.recordCount(), 1);
        for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
            const ColumnDef *column = table.column(it.key());
            const bool unkept = store && store->record->column(it.key()) && !store->record->column(it.key())->kept;
            if (!column || unkept || it.value().isEmpty())
                continue;
            QString held = row.text(it.key());
            if (column->type == ColType::Date || column->type == ColType::DateTime)
                held = storedDate(row.value(it.key())).toString(QStringLiteral("MM/dd/yyyy"));
            else if (column->type == ColType::Int || column->type == ColType::Real)
                held = QString::number(row.value(it.key()).toInt());
            EXPECT_EQ(held, it.value()) << it.key().toStdString();
        }

        // Re-opened from the stored row: every control as the user left it.
        const QList<DescribedForm *> again = reopenedWindows(record.pages, codec, pages, StoredRow::fromRecordset(row));
        const Pages fresh(again.begin(), again.end());
        const QVariantMap before = stateOf(pages, codec, record.pages), after = stateOf(fresh, codec, record.pages);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        // Each box shows what it holds from its start.
        for (QWidget *page : fresh)
            for (QLineEdit *box : page->findChildren<QLineEdit *>())
                if (!box->objectName().isEmpty() && !box->text().isEmpty())
                    EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString() << " shows its end";

        // Printed: every stored box's value is on the paper.
        Printed printed = printedForm(record.pages.first()->name, key);
        QString reportDatabase = QStringLiteral("VesTrel");
        if (record.savedByName) {
            printed = {record.savedByName->reports, {key}};
            reportDatabase = record.savedByName->reportDatabase;
        }
        if (!printed.files.isEmpty()) {
            QString text;
            for (const QString &file : printed.files) {
                QString database = reportDatabase;
                text += app::prepareReport(database, programFolder() + QStringLiteral("\\") + file, printed.parameters)
                            ->document()
                            .toText();
            }
            // Codes printed as names (the company's, the doctors') are not on the paper as typed.
            QStringList named = {keyColumn, QStringLiteral("AccountNum")};
            if (store)
                named << store->viewedExaminer << store->viewedDeptHead;
            QSet<QString> captionWords;
            for (const Field &f : codec.table().fields())
                if (f.kind == Kind::Text)
                    captionWords += wordsOf(captionOf(*record.pages.at(f.page), f.controls.value(0)));
            for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
                if (it.value().size() < 3 || named.contains(it.key(), Qt::CaseInsensitive))
                    continue;  // a one-character tooth is checked by the chart's tests
                const Field *f = codec.table().field(it.key());
                QWidget *box = controls::require(pages.value(f->page), f->controls.value(0));
                if (!box->isVisibleTo(pages.value(f->page)))
                    continue;  // never shown, so never entered
                EXPECT_NE(text.indexOf(it.value()), -1) << printed.files.join(' ').toStdString() << ": "
                                                         << it.key().toStdString() << " " << it.value().toStdString();
                // Printed under a label that shares a word with the box's caption on
                // the window: a box bound to its neighbour's column prints under the
                // neighbour's label.
                const QString caption = captionOf(*record.pages.at(f->page), f->controls.value(0));
                const QString label = printedLabelOf(text, it.value(), captionWords);
                if (!wordsOf(caption).isEmpty() && !label.isEmpty())
                    EXPECT_TRUE(wordsOf(caption).intersects(wordsOf(label)))
                        << it.key().toStdString() << ": typed under \"" << caption.toStdString() << "\", printed under \""
                        << label.toStdString() << "\"";
            }
        }
        qDeleteAll(windows);
        qDeleteAll(again);
    }
    EXPECT_GE(stores, 8) << "every examination store and the seafarer record are walked";
}

INSTANTIATE_TEST_SUITE_P(Backends, DescribedFormsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace
