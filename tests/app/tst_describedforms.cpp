#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>

#include "ClientForms.h"
#include "app/ClientFamily.h"
#include "app/ReportService.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDocument.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"
#include "support/FillForms.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace tst_describedforms {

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

// Where a laid-out text's ink falls: as wide as the text in its style,
// placed in its box by its alignment, as high as the font, centred.
QRectF inkOf(const report::TextItem &item)
{
    const QFontMetricsF fm(report::styleFont(item.style));
    const double width = fm.horizontalAdvance(item.text);
    double x = item.rect.left();
    if (item.align == report::Align::Center)
        x = item.rect.center().x() - width / 2;
    else if (item.align == report::Align::Right)
        x = item.rect.right() - width;
    return QRectF(x, item.rect.center().y() - fm.height() / 2, width, fm.height());
}

// The right edge of a left-aligned text's ink as the viewer draws it, on a
// screen of `dpi` at 100%: hinted small glyphs must not push a label into
// the value beside it.
double screenInkRight(const report::TextItem &item, double dpi)
{
    const double scale = dpi / report::kUnitsPerInch;
    const double margin = 400;  // room for ink beyond the box
    QImage image(int(std::ceil((item.rect.width() + 2 * margin) * scale)), int(std::ceil(item.rect.height() * scale)) + 2,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(margin - item.rect.left(), -item.rect.top());
        report::ReportDocument one;
        one.pages << report::Page{{item}, {}, {}};
        one.paintPage(painter, 0);
    }
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160)
                return item.rect.left() - margin + (x + 1) / scale;
    return item.rect.left();
}

// The height the section or group headed by a text at `top` takes on page
// `p`: down to the last text above the next heading.
double spanFrom(const report::ReportDocument &doc, int p, double top)
{
    double next = doc.pageSize.height(), bottom = top;
    for (const report::TextItem &item : doc.pages.at(p).texts)
        if (item.style == report::Style::GroupHeader && item.rect.top() > top)
            next = std::min(next, item.rect.top());
    for (const report::TextItem &item : doc.pages.at(p).texts)
        if (item.rect.top() >= top && item.rect.top() < next && item.style != report::Style::Footer)
            bottom = std::max(bottom, item.rect.bottom());
    return bottom - top;
}

// Whether the section or group `title`, continued on page p at `top`, is
// taller than the page's body, where it would stand whole.
bool tallerThanAPage(const report::ReportDocument &doc, int p, double top, const QString &title)
{
    double before = -1;
    for (const report::TextItem &item : doc.pages.at(p - 1).texts)
        if (item.style == report::Style::GroupHeader && (item.text == title || item.text == title + QLatin1String(" (continued)")))
            before = item.rect.top();
    if (before < 0)
        return false;
    const double bodyBottom = doc.pageSize.height() - 360 - 240;  // above the footer
    return spanFrom(doc, p - 1, before) + spanFrom(doc, p, top) > bodyBottom - top;
}

// What is wrong with the paper's layout: a text running out of its box or
// over another, a section or group cut by a page break, a page holding
// nothing but its header and footer, and (`blank`) a value of an empty row
// printed as the punctuation between its fields.
QStringList layoutFaults(const report::ReportDocument &doc, bool blank)
{
    using report::Style;
    QStringList faults;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QList<report::TextItem> &texts = doc.pages.at(p).texts;
        bool body = false;
        for (int i = 0; i < texts.size(); ++i) {
            const report::TextItem &a = texts.at(i);
            const QRectF ink = inkOf(a);
            body = body || a.style == Style::Body || a.style == Style::Heading || a.style == Style::GroupHeader
                   || a.style == Style::Empty;
            if (ink.width() > a.rect.width() + 0.5)
                faults << QStringLiteral("page %1: \"%2\" runs out of its box").arg(p + 1).arg(a.text);
            else if (a.align == report::Align::Left && a.style != Style::Footer && a.style != Style::Company)
                for (const double dpi : {72.0, 96.0, 150.0})
                    if (screenInkRight(a, dpi) > a.rect.right() + 2 * report::kUnitsPerInch / dpi) {
                        faults << QStringLiteral("page %1: \"%2\" runs out of its box at %3 dpi").arg(p + 1).arg(a.text).arg(dpi);
                        break;
                    }
            if (a.text.endsWith(QLatin1String(" (continued)")) && !tallerThanAPage(doc, p, a.rect.top(), a.text.chopped(12)))
                faults << QStringLiteral("page %1: \"%2\" is cut by the page break, yet fits a page").arg(p + 1).arg(a.text);
            // A rule to sign on is no value.
            if (blank && a.style == Style::Body && !a.text.contains(QRegularExpression(QStringLiteral("^_+$")))
                && !a.text.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))))
                faults << QStringLiteral("page %1: an empty value prints \"%2\"").arg(p + 1).arg(a.text);
            for (int j = i + 1; j < texts.size(); ++j)
                if (ink.adjusted(0.5, 0.5, -0.5, -0.5).intersects(inkOf(texts.at(j))))
                    faults << QStringLiteral("page %1: \"%2\" overlaps \"%3\"").arg(p + 1).arg(a.text, texts.at(j).text);
        }
        if (!body)
            faults << QStringLiteral("page %1 holds only its header and footer").arg(p + 1);
    }
    return faults;
}

// The cells of an exported paper, each simplified.
QStringList cellsOf(const QString &text)
{
    QStringList cells;
    for (const QString &cell : text.split(QRegularExpression(QStringLiteral("[\\t\\n\\f]")), Qt::SkipEmptyParts))
        cells << cell.simplified();
    return cells;
}

// The captions a printed form joins to its values: each cell of the paper
// holding one of the `typed` values, with the values taken out ("Right
// 20/L12 ME  Left 20/L13 ME" gives "Right 20/ Left 20/"). A cell holding no
// typed value, or nothing but values, gives none.
QStringList captionsOfValues(const QString &text, QStringList typed)
{
    std::sort(typed.begin(), typed.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (QString &value : typed)
        value = QRegularExpression::escape(value);
    // Each value whole, the longest first: "L9" is not taken out of "L90".
    const QRegularExpression values(QStringLiteral("(?<![A-Za-z0-9])(?:%1)(?![A-Za-z0-9])").arg(typed.join(QLatin1Char('|'))));
    QStringList captions;
    for (const QString &cell : cellsOf(text)) {
        const QString rest = QString(cell).remove(values).simplified();
        if (rest != cell && rest.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))))
            captions << rest;
    }
    return captions;
}

// The captions of `captions` a paper prints as a whole cell: a row that
// holds no value printed the caption of each.
QStringList captionsPrinted(const QString &text, const QStringList &captions)
{
    QStringList printed;
    for (const QString &cell : cellsOf(text))
        if (captions.contains(cell))
            printed << QStringLiteral("an empty value prints its caption \"%1\"").arg(cell);
    return printed;
}

// Every printed examination form, from a row filled with distinct long
// values and from a row holding only its keys: no text runs over another
// or out of its box, no section or group is cut across pages, no page
// stands empty, and an empty value prints nothing: neither the punctuation
// between its fields nor the captions the filled row printed its values with.
TEST_P(DescribedFormsTest, EveryPrintedFormKeepsItsTextsApartAndItsSectionsWhole)
{
    Database &db = t.db();
    for (const DescribedRecord &record : describedRecords()) {
        const FormCodec &codec = record.codec();
        const server::results::ResultStore *store = storeOf(codec);
        if (!store && !record.savedByName)
            continue;
        const RowTable table = store ? store->record->rowTable() : record.savedByName->table;
        const QString keyColumn = store ? store->key : record.savedByName->key;
        QStringList typed;  // the filled row's values, as typed
        // By file: the captions the filled row printed its values with,
        // whichever element each group has chosen (a group's own words, "N"
        // or "Findings:" beside its findings, are no caption of the findings).
        QHash<QString, QStringList> captions;
        // Filled with each group on its last element, again on its first, then only the keys.
        for (const int fill : {0, 1, 2}) {
            const bool blank = fill == 2;
            SCOPED_TRACE(record.name.toStdString() + (blank ? ", empty" : fill == 0 ? ", filled" : ", filled, first choices"));
            db.exec(QStringLiteral("DELETE FROM %1").arg(table.qualifiedTable()));
            QList<DescribedForm *> windows;
            Pages pages;
            for (const FormDescription *d : record.pages) {
                windows << new DescribedForm(*d);
                pages << windows.last();
            }
            const QString key = QStringLiteral("500009B");
            fillStoredControls(pages, codec, [&](const Field &f, int n, int limit) -> QString {
                if (f.column.compare(keyColumn, Qt::CaseInsensitive) == 0)
                    return key;
                if (f.column.compare(QLatin1String("HospNum"), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("100009");
                if (blank)
                    return QString();
                const ColumnDef *column = table.column(f.column);
                if (column && (column->type == ColType::Int || column->type == ColType::Real))
                    return QString::number(100 + n);
                if (column && (column->type == ColType::Date || column->type == ColType::DateTime))
                    return QDate(2024, 1, 1).addDays(n).toString(QStringLiteral("MM/dd/yyyy"));
                if (column && column->size > 0)
                    limit = std::min(limit, column->size);
                // Distinct, as long as the box takes, with a long unbroken word.
                const QString text = QStringLiteral("L%1 MEASUREMENTS RECORDED BY THE EXAMINER, HEMATOCRITVALUES "
                                                    "WITHIN THE REFERENCE RANGE OF THE LABORATORY AND NOTED")
                                         .arg(n);
                // A tooth takes one character; a short box (an acuity, a hearing) a word of its own.
                const QString value = limit < 2 ? QString::number(n % 10).left(limit) : text.left(limit);
                if (fill == 0 && value.trimmed().size() > 1)
                    typed << value.trimmed();
                return value;
            });
            if (fill == 1)
                for (const Field &f : codec.table().fields())
                    if ((f.kind == Kind::Options || f.kind == Kind::Findings) && !f.choices.isEmpty())
                        selectNamed(pages.value(f.page), f.elementName(f.choices.first().element));
            if (blank) {
                // Only the keys: every choice and tick undone.
                for (const Field &f : codec.table().fields()) {
                    if (f.kind == Kind::Check)
                        controls::setValue(pages.value(f.page), f.controls.at(0), 0);
                    if (f.kind == Kind::Options || f.kind == Kind::Findings)
                        for (const Choice &c : f.choices)
                            unselect(pages.value(f.page), f.elementName(c.element));
                }
            }
            if (store) {
                const QStringList sent = codec.encodeTexts(pages, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
                db.call(store->saveProcedure, QVariantList(sent.begin(), sent.end()));
            } else {
                ASSERT_EQ(record.savedByName->save(db, pages), QString());
            }
            Printed printed = printedForm(record.pages.first()->name, key);
            QString database = QStringLiteral("VesTrel");
            if (record.savedByName) {
                printed = {record.savedByName->reports, {key}};
                database = record.savedByName->reportDatabase;
            }
            for (const QString &file : printed.files) {
                QString db2 = database;
                const auto report = app::prepareReport(db2, programFolder() + QStringLiteral("\\") + file, printed.parameters);
                const QString text = report->document().toText();
                if (fill == 1) {
                    const QStringList first = captionsOfValues(text, typed);
                    QStringList both;
                    for (const QString &caption : captions.value(file))
                        if (first.contains(caption))
                            both << caption;
                    captions.insert(file, both);
                    continue;
                }
                EXPECT_EQ(layoutFaults(report->document(), blank), QStringList()) << file.toStdString();
                if (!blank)
                    captions.insert(file, captionsOfValues(text, typed));
                else
                    EXPECT_EQ(captionsPrinted(text, captions.value(file)), QStringList()) << file.toStdString();
                // For a person to look at the pages: OSTREVANIC_PRINTED_FORMS names a folder.
                if (const QString folder = qEnvironmentVariable("OSTREVANIC_PRINTED_FORMS"); !folder.isEmpty())
                    report->document().exportPdf(QStringLiteral("%1/%2-%3-%4.pdf")
                                                     .arg(folder, QString(file).remove(QStringLiteral(".rpt")),
                                                          blank ? QStringLiteral("empty") : QStringLiteral("filled"),
                                                          backendName(testing::TestParamInfo<DbConfig::Backend>(GetParam(), 0))
                                                              .c_str()));
            }
            qDeleteAll(windows);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DescribedFormsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_describedforms
