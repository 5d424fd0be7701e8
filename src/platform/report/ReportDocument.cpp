#include "platform/report/ReportDocument.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QVector>
#include <algorithm>
#include <vector>
#include <cmath>

#include "platform/Money.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/Recordset.h"

namespace platform::report {

static QFont makeFont(Style style);

namespace {

// The text with each match of `re` replaced by what `replacement` makes of it.
template <typename Replacement>
QString replaceMatches(const QString &text, const QRegularExpression &re, Replacement replacement)
{
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        out += replacement(m);
    }
    out += text.mid(last);
    return out;
}

constexpr double kMargin = 360;        // half an inch round the page
constexpr double kFooterZone = 240;    // page footer above the bottom margin
constexpr double kPad = 30;            // inner padding of a cell
constexpr double kBodyRow = 125;
constexpr double kBodyLineStep = 100;  // from one wrapped line of a cell to the next
constexpr double kHeadingRow = 170;
constexpr double kGroupHeaderRow = 185;
constexpr double kGroupHeaderLineStep = 115;  // from one wrapped line of a group's header to the next
constexpr double kGroupFooterRow = 150;
constexpr double kSummaryRow = 200;

int pixelSize(Style style)
{
    switch (style) {
    case Style::Company: return 150;
    case Style::Address: return 90;
    case Style::Title: return 125;
    case Style::Subtitle: return 92;
    case Style::Heading: return 82;
    case Style::Body: return 82;
    case Style::GroupHeader: return 92;
    case Style::GroupFooter: return 82;
    case Style::Total: return 88;
    case Style::Footer: return 72;
    case Style::Empty: return 92;
    }
    return 82;
}

bool isBold(Style style)
{
    return style == Style::Company || style == Style::Title || style == Style::Heading || style == Style::GroupHeader
           || style == Style::GroupFooter || style == Style::Total;
}

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

constexpr int kStyleCount = int(Style::Empty) + 1;

// Font metrics are costly to make; a report measures thousands of cells.
const QFontMetricsF &metricsOf(Style style);

QString elide(const QString &text, Style style, double width)
{
    const QFontMetricsF &fm = metricsOf(style);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

// How much smaller than its style a figure prints to fit `width` whole
// (1: it fits as it is). An amount is never cut or wrapped: "1,000,000,0…"
// or a total broken over two lines reads as another amount.
double fitOf(const QString &text, Style style, double width)
{
    const double advance = metricsOf(style).horizontalAdvance(text);
    if (advance <= width || advance <= 0)
        return 1.0;
    return std::max(0.01, width / advance * 0.98);
}

bool isFigure(Format format)
{
    return format == Format::Money || format == Format::Integer;
}

const QFontMetricsF &metricsOf(Style style)
{
    static const std::vector<QFontMetricsF> metrics = [] {
        std::vector<QFontMetricsF> m;
        for (int i = 0; i < kStyleCount; ++i)
            m.emplace_back(styleFont(Style(i)));
        return m;
    }();
    return metrics[int(style)];
}

// A cell's text as the lines it takes in `width`: broken between words (a
// word wider than the cell between characters) and at the line breaks it
// holds, so nothing of it is cut.
QStringList wrapLines(const QString &text, Style style, double width)
{
    const QFontMetricsF &fm = metricsOf(style);
    QStringList lines;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (fm.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, styleFont(style));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A group's text as the lines it takes in `width`: its parts (the runs of
// text between gaps of two blanks or more, "Hosp. No. 100001") side by side
// while they fit, a part that does not fit on the line begun starting the
// next, and one wider than a line broken between words; so no number is
// cut at the page's edge, whatever the names before it.
QStringList partLines(const QString &text, Style style, double width)
{
    static const QRegularExpression gapRe(QStringLiteral(" {2,}"));
    const QFontMetricsF &fm = metricsOf(style);
    QStringList lines;
    for (const QString &paragraph : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))) {
        if (fm.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        qsizetype from = 0;
        auto place = [&](const QString &part, const QString &gap) {
            if (part.isEmpty())
                return;
            if (!line.isEmpty() && fm.horizontalAdvance(line + gap + part) <= width) {
                line += gap + part;
                return;
            }
            if (!line.isEmpty())
                lines << line;
            QStringList wrapped = wrapLines(part, style, width);
            line = wrapped.takeLast();
            lines << wrapped;
        };
        QString gap;
        for (auto it = gapRe.globalMatch(paragraph); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            place(paragraph.mid(from, m.capturedStart() - from), gap);
            gap = m.captured(0);
            from = m.capturedEnd();
        }
        place(paragraph.mid(from), gap);
        lines << line;
    }
    return lines;
}

constexpr double kPictureWidth = 800;    // 1.1 inch
constexpr double kPictureHeight = 940;   // 1.3 inch

// A framed picture at the top right of a page; the bottom of its frame.
double placePicture(Page &page, const RenderContext &ctx, double right, double top)
{
    const QRectF box(right - kPictureWidth, top, kPictureWidth, kPictureHeight);
    for (const QLineF &edge : {QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
                               QLineF(box.bottomRight(), box.bottomLeft()), QLineF(box.bottomLeft(), box.topLeft())})
        page.lines << LineItem{edge, 4};
    if (ctx.picture.isNull()) {
        page.texts << TextItem{box, QStringLiteral("No picture"), Style::Footer, Align::Center};
    } else {
        const QSizeF fitted = QSizeF(ctx.picture.size()).scaled(box.size() - QSizeF(2 * kPad, 2 * kPad), Qt::KeepAspectRatio);
        const QRectF at(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
        page.images << ImageItem{at, ctx.picture};
    }
    return box.bottom();
}

// Starts a page with the hospital's name and address, the titles and (first
// page) the picture; gives where the body may start.
double pageHeader(ReportDocument &doc, const ReportTemplate &t, const RenderContext &ctx, double left, double right)
{
    doc.pages.append(Page{});
    Page &page = doc.pages.last();
    auto add = [&](const QRectF &rect, const QString &text, Style style) {
        if (!text.isEmpty())
            page.texts << TextItem{rect, elide(text, style, rect.width()), style, Align::Center};
    };
    double y = kMargin;
    const double w = right - left;
    add(QRectF(left, y, w, 200), ctx.company, Style::Company);
    y += 200;
    if (!ctx.address.isEmpty()) {
        add(QRectF(left, y, w, 130), ctx.address, Style::Address);
        y += 130;
    }
    // The picture frame stands at the right of the first page's titles,
    // which keep to the middle clear of it.
    double inset = 0, pictureBottom = 0;
    if (!t.picture.isEmpty() && doc.pages.size() == 1) {
        pictureBottom = placePicture(page, ctx, right, y + 50);
        inset = kPictureWidth + kPad;
    }
    if (!t.title.isEmpty()) {
        y += 50;
        add(QRectF(left + inset, y, w - 2 * inset, 180), doc.title, Style::Title);
        y += 180;
    }
    for (const QString &s : t.subtitles) {
        add(QRectF(left + inset, y, w - 2 * inset, 135), expandText(s, ctx), Style::Subtitle);
        y += 135;
    }
    y = std::max(y, pictureBottom);
    return y + 90;
}

// "Printed ..." and "Page n of m" under every page.
void addPageFooters(ReportDocument &doc, const RenderContext &ctx, double left, double right)
{
    const int n = int(doc.pages.size());
    const double footerY = doc.pageSize.height() - kMargin - 150;
    for (int i = 0; i < n; ++i) {
        Page &p = doc.pages[i];
        p.lines << LineItem{QLineF(left, footerY, right, footerY), 4};
        const QHash<QString, QString> extra{{QStringLiteral("page"), QString::number(i + 1)},
                                            {QStringLiteral("pages"), QString::number(n)}};
        const double w = (right - left) / 2;
        p.texts << TextItem{QRectF(left, footerY + 10, w, 140), expandText(QStringLiteral("Printed {printed}"), ctx, extra),
                            Style::Footer, Align::Left};
        p.texts << TextItem{QRectF(left + w, footerY + 10, w, 140), expandText(QStringLiteral("Page {page} of {pages}"), ctx, extra),
                            Style::Footer, Align::Right};
    }
}

QSizeF letterPage(bool landscape)
{
    const QSizeF letter = QPageSize(QPageSize::Letter).size(QPageSize::Inch) * kUnitsPerInch;
    return landscape ? letter.transposed() : letter;
}

// The page a layout fills: its size, its margins and the document it makes.
struct PageGeometry {
    PageGeometry(const ReportTemplate &t, const RenderContext &ctx)
    {
        doc.landscape = t.landscape;
        doc.title = expandText(t.title, ctx);
        doc.pageSize = letterPage(t.landscape);
        left = kMargin;
        right = doc.pageSize.width() - kMargin;
        bottomLimit = doc.pageSize.height() - kMargin - kFooterZone;
    }
    ReportDocument doc;
    double left = 0, right = 0, bottomLimit = 0;
};

struct Accumulator {
    int count = 0;
    QVector<double> sums;
    QVector<qint64> cents;  // per money column: its sum in whole cents, exact
    QVector<int> filled;  // per column: the rows where it holds a value
};

// A money value in cents: exactly as stored, else the nearest cent of the
// number; nothing for a number too large to be summed, and `number` false
// for a value that is no number at all ("NaN", "abc").
std::optional<qint64> centsOf(const QVariant &v, bool &number)
{
    number = true;
    try {
        return Money::fromValue(v).cents();
    } catch (const DbError &) {
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    number = ok && !std::isnan(d);
    if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.0e16)
        return std::nullopt;
    return std::llround(d * 100.0);
}

class Layout : PageGeometry {
public:
    Layout(const ReportTemplate &t, const Recordset &rows, const RenderContext &ctx)
        : PageGeometry(t, ctx), t(t), rows(rows), ctx(ctx)
    {
        double total = 0;
        for (const Column &c : t.columns)
            total += c.width;
        double x = left;
        for (const Column &c : t.columns) {
            const double w = (right - left) * c.width / total;
            colX << x;
            colW << w;
            x += w;
        }
    }

    ReportDocument run()
    {
        resolveFields();
        newPage();
        const int levels = int(t.groups.size());
        acc.resize(levels + 1);
        for (Accumulator &a : acc) {
            a.sums.fill(0.0, t.columns.size());
            a.cents.fill(0, t.columns.size());
            a.filled.fill(0, t.columns.size());
        }
        QStringList keys;
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList rowKeys;
            for (int g = 0; g < levels; ++g)
                rowKeys << formatValue(rows.at(r, groupField[g]), t.groups.at(g).format);
            int changed = r == 0 ? 0 : levels;
            for (int g = 0; g < levels && r > 0; ++g)
                if (rowKeys.at(g) != keys.at(g)) {
                    changed = g;
                    break;
                }
            if (r > 0)
                for (int g = levels - 1; g >= changed; --g)
                    groupFooter(g, keys.at(g));
            keys = rowKeys;
            openKeys = rowKeys;
            currentRow = r;
            for (int g = changed; g < levels; ++g)
                groupHeader(g, false);
            bodyRow(r);
        }
        for (int g = levels - 1; g >= 0 && rows.recordCount() > 0; --g)
            groupFooter(g, keys.at(g));
        if (rows.recordCount() == 0) {
            ensure(kSummaryRow);
            addText(QRectF(left, y, right - left, kSummaryRow), expandText(t.emptyText, ctx), Style::Empty, Align::Center);
            y += kSummaryRow;
        }
        if (t.hasSummary)
            summary();
        pageFooters();
        return doc;
    }

private:
    void resolveFields()
    {
        auto require = [&](const QString &field) {
            const int i = rows.fieldIndex(field);
            if (i < 0)
                throw ReportError(QStringLiteral("The report template \"%1\" shows the field %2, which its query does not return.")
                                      .arg(t.fileName, field));
            return i;
        };
        for (const Column &c : t.columns)
            columnField << require(c.field);
        for (const Group &g : t.groups) {
            groupField << require(g.field);
            for (const QString &text : QStringList{g.header} + g.lines)
                requireTokens(text);
        }
    }

    // A group's texts name parameters, the page's values or fields of the query.
    void requireTokens(const QString &text) const
    {
        static const QRegularExpression tokenRe(QStringLiteral("\\{([^}|]*)(\\|[^}]*)?\\}"));
        static const QSet<QString> known{QStringLiteral("company"), QStringLiteral("address"), QStringLiteral("printed"),
                                         QStringLiteral("page"),    QStringLiteral("pages"),   QStringLiteral("value"),
                                         QStringLiteral("number")};
        for (auto it = tokenRe.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1).trimmed();
            if (!known.contains(name.toLower()) && !ctx.parameters.contains(name.toLower()) && rows.fieldIndex(name) < 0)
                throw ReportError(QStringLiteral("The report template \"%1\" names {%2} in a group, which is neither a "
                                                 "parameter nor a field of its query.")
                                      .arg(t.fileName, name));
        }
    }

    Page &page() { return doc.pages.last(); }

    void addText(const QRectF &rect, const QString &text, Style style, Align align)
    {
        if (text.isEmpty())
            return;
        page().texts << TextItem{rect, elide(text, style, rect.width()), style, align};
    }
    // A total: whole on its line, smaller when wider than its column.
    void addFigure(const QRectF &rect, const QString &text, Style style, Align align)
    {
        if (!text.isEmpty())
            page().texts << TextItem{rect, text, style, align, fitOf(text, style, rect.width())};
    }
    void addLine(double x1, double x2, double atY, double width)
    {
        page().lines << LineItem{QLineF(x1, atY, x2, atY), width};
    }

    void newPage()
    {
        y = pageHeader(doc, t, ctx, left, right);
        addLine(left, right, y, 10);
        for (int i = 0; i < t.columns.size(); ++i)
            addText(QRectF(colX[i] + kPad, y, colW[i] - 2 * kPad, kHeadingRow), t.columns[i].heading, Style::Heading,
                    t.columns[i].align);
        y += kHeadingRow;
        addLine(left, right, y, 10);
        y += 30;
        bodyTop = y;
    }

    // Starts a new page when `height` does not fit (never on an empty body:
    // an item taller than a page goes where it is).
    void ensure(double height)
    {
        if (y + height <= bottomLimit || y <= bodyTop)
            return;
        breakPage();
    }
    // The next page, the groups still open named again on it.
    void breakPage()
    {
        newPage();
        const int open = openLevels;
        for (int g = 0; g < open; ++g)
            groupHeader(g, true);
    }

    void groupHeader(int level, bool continued)
    {
        const Group &g = t.groups.at(level);
        if (!continued) {
            openLevels = level;
            // A group stays on one page: one that does not fit under what
            // stands on the page starts the next; only one taller than a
            // page is carried on, "(continued)".
            const double height = groupHeight(level);
            if (y + height > bottomLimit && y > bodyTop && height <= bottomLimit - bodyTop)
                breakPage();
            ensure(kGroupHeaderRow + kBodyRow);
        }
        if (!continued) {
            groupNumbers.resize(t.groups.size());
            ++groupNumbers[level];
            for (int deeper = level + 1; deeper < groupNumbers.size(); ++deeper)
                groupNumbers[deeper] = 0;
        }
        const GroupTexts texts = groupTexts(level, currentRow, continued);
        if (!continued) {
            doc.bookmarks << Bookmark{level, texts.label, int(doc.pages.size()) - 1};
            acc[level].count = 0;
            acc[level].sums.fill(0.0);
            acc[level].cents.fill(0);
            acc[level].filled.fill(0);
        }
        // Wrapped, never cut: each line was made to fit its width.
        const double x = left + kPad + texts.indent;
        const double width = right - left - 2 * kPad - texts.indent;
        for (int i = 0; i < texts.header.size(); ++i) {
            if (i > 0) {
                y += kGroupHeaderLineStep;
                ensure(kGroupHeaderRow);
            }
            placeWhole(QRectF(x, y, width, kGroupHeaderRow), texts.header.at(i), Style::GroupHeader);
        }
        y += kGroupHeaderRow;
        for (const QStringList &line : texts.lines)
            for (int i = 0; i < line.size(); ++i) {
                ensure(kBodyRow);
                placeWhole(QRectF(x, y, width, kBodyRow), line.at(i), Style::Body);
                y += i + 1 < line.size() ? kBodyLineStep : kBodyRow;
            }
        openLevels = std::max(openLevels, level + 1);
    }

    // A line made to fit its width: placed as it is, never elided.
    void placeWhole(const QRectF &rect, const QString &text, Style style)
    {
        if (!text.isEmpty())
            page().texts << TextItem{rect, text, style, Align::Left};
    }

    // A group's header and lines (the lines only where it opens, not where
    // it is carried on to a page) as the row r opening it fills them, each
    // as the lines it wraps to, and the height they take.
    struct GroupTexts {
        QString label;  // the header's text, for the group tree
        QStringList header;
        QList<QStringList> lines;
        double indent = 0;
        double height = 0;
    };
    GroupTexts groupTexts(int level, int r, bool continued) const
    {
        const Group &g = t.groups.at(level);
        GroupTexts texts;
        texts.indent = level * 120;
        const double width = right - left - 2 * kPad - texts.indent;
        QHash<QString, QString> values = rowFields(r);
        values.insert(QStringLiteral("value"), r < 0 ? QString() : keyOf(r, level));
        values.insert(QStringLiteral("number"), QString::number(groupNumbers.value(level)));
        texts.label = expandText(g.header, ctx, values);
        texts.header = partLines(continued ? texts.label + QStringLiteral(" (continued)") : texts.label, Style::GroupHeader, width);
        texts.height = kGroupHeaderRow + (texts.header.size() - 1) * kGroupHeaderLineStep;
        if (continued)
            return texts;
        for (const QString &line : g.lines) {
            texts.lines << partLines(expandText(line, ctx, rowFields(r)), Style::Body, width);
            texts.height += kBodyRow + (texts.lines.last().size() - 1) * kBodyLineStep;
        }
        return texts;
    }

    // The fields of row r, by lower-cased name, for the {Field} tokens of
    // group headers and lines.
    QHash<QString, QString> rowFields(int r) const
    {
        QHash<QString, QString> fields;
        if (r < 0)
            return fields;
        for (int c = 0; c < rows.fieldCount(); ++c)
            fields.insert(rows.columns().at(c).toLower(), formatValue(rows.at(r, c), Format::Text));
        return fields;
    }

    // The width a totals row leaves its label, left of its first total.
    double labelWidth(const QList<Total> &totals) const
    {
        int first = int(t.columns.size());
        for (const Total &total : totals)
            first = std::min(first, t.columnIndex(total.field));
        return (first < t.columns.size() ? colX[first] : right) - left - 2 * kPad;
    }
    // A totals row's label as the lines it wraps to beside its totals
    // ("Total for <a long company name>: 12 examinee(s)" keeps its count).
    QStringList labelLines(const QString &label, const QList<Total> &totals, Style style) const
    {
        const double width = labelWidth(totals);
        return width > 0 ? partLines(label, style, width) : QStringList();
    }

    // The label's lines one under the other, the totals beside the last,
    // where the label ends with its count.
    void totalsRow(const QStringList &label, const QList<Total> &totals, const Accumulator &a, Style style, double height)
    {
        for (int i = 0; i < label.size(); ++i)
            placeWhole(QRectF(left + kPad, y + i * kBodyLineStep, labelWidth(totals), height), label.at(i), style);
        const double figuresY = y + std::max<qsizetype>(0, label.size() - 1) * kBodyLineStep;
        for (const Total &total : totals) {
            const int c = t.columnIndex(total.field);
            QString text;
            if (total.kind == Total::Count)
                text = formatValue(a.count, Format::Integer);
            else if (t.columns[c].format == Format::Money)
                text = Money::fromCents(a.cents[c]).format(QStringLiteral("#,##0.00"));
            else
                text = formatValue(a.sums[c], Format::Integer);
            addFigure(QRectF(colX[c] + kPad, figuresY, colW[c] - 2 * kPad, height), text, style, t.columns[c].align);
        }
    }

    void groupFooter(int level, const QString &key)
    {
        const Group &g = t.groups.at(level);
        if (g.footer.isEmpty() && g.totals.isEmpty()) {
            openLevels = level;
            return;
        }
        QHash<QString, QString> counts = countTokens(acc[level]);
        counts.insert(QStringLiteral("value"), key);
        const QStringList label = labelLines(expandText(g.footer, ctx, counts), g.totals, Style::GroupFooter);
        const double extra = std::max<qsizetype>(0, label.size() - 1) * kBodyLineStep;
        ensure(kGroupFooterRow + extra);
        int first = int(t.columns.size());
        for (const Total &total : g.totals)
            first = std::min(first, t.columnIndex(total.field));
        if (first < t.columns.size())
            addLine(colX[first], right, y + 10, 4);
        totalsRow(label, g.totals, acc[level], Style::GroupFooter, kGroupFooterRow);
        y += kGroupFooterRow + extra + 50;
        openLevels = level;
    }

    // The cells of row r as the lines they wrap to.
    QVector<QStringList> rowCells(int r) const
    {
        QVector<QStringList> cells(t.columns.size());
        for (int i = 0; i < t.columns.size(); ++i) {
            const QString text = formatValue(rows.at(r, columnField[i]), t.columns[i].format);
            // A figure keeps its one line (drawn smaller when it must).
            cells[i] = isFigure(t.columns[i].format) ? QStringList{text}
                                                     : wrapLines(text, Style::Body, colW[i] - 2 * kPad);
        }
        return cells;
    }
    static int lineCount(const QVector<QStringList> &cells)
    {
        int lines = 1;
        for (const QStringList &c : cells)
            lines = std::max(lines, int(c.size()));
        return lines;
    }
    QString keyOf(int r, int level) const { return formatValue(rows.at(r, groupField[level]), t.groups.at(level).format); }

    // The height of the group of `level` opening at the current row: its
    // header and lines, its rows with the groups inside it, their footers
    // and its own.
    double groupHeight(int level) const
    {
        auto headerHeight = [&](int g, int r) { return groupTexts(g, r, false).height; };
        auto footerHeight = [&](int g) {
            const Group &group = t.groups.at(g);
            return group.footer.isEmpty() && group.totals.isEmpty() ? 0.0 : kGroupFooterRow + 50;
        };
        const int levels = int(t.groups.size());
        double height = 0;
        for (int g = level; g < levels; ++g)
            height += headerHeight(g, currentRow);
        int r = currentRow;
        for (; r < rows.recordCount(); ++r) {
            if (r > currentRow) {
                int changed = levels;
                for (int g = 0; g < levels; ++g)
                    if (keyOf(r, g) != keyOf(r - 1, g)) {
                        changed = g;
                        break;
                    }
                if (changed <= level)
                    break;
                for (int g = changed; g < levels; ++g)
                    height += footerHeight(g) + headerHeight(g, r);
            }
            height += kBodyRow + (lineCount(rowCells(r)) - 1) * kBodyLineStep;
            if (height > bottomLimit - bodyTop)
                return height;  // taller than a page: carried on whatever its rest
        }
        for (int g = level; g < levels; ++g)
            height += footerHeight(g);
        return height;
    }

    // A row grows by the lines its longest cell wraps to. It starts a new page
    // when it does not fit on this one; a row taller than a page is carried
    // on, line by line, so nothing of it is cut.
    void bodyRow(int r)
    {
        const QVector<QStringList> cells = rowCells(r);
        const int lines = lineCount(cells);
        const double height = kBodyRow + (lines - 1) * kBodyLineStep;
        ensure(height <= bottomLimit - bodyTop ? height : kBodyRow);
        for (int line = 0; line < lines; ++line) {
            if (line > 0) {
                y += kBodyLineStep;
                ensure(kBodyRow);
            }
            for (int i = 0; i < t.columns.size(); ++i)
                if (line < cells[i].size() && !cells[i][line].isEmpty()) {
                    const QRectF rect(colX[i] + kPad, y, colW[i] - 2 * kPad, kBodyRow);
                    page().texts << TextItem{rect, cells[i][line], Style::Body, t.columns[i].align,
                                             isFigure(t.columns[i].format) ? fitOf(cells[i][line], Style::Body, rect.width()) : 1.0};
                }
        }
        for (int i = 0; i < t.columns.size(); ++i) {
            const QVariant v = rows.at(r, columnField[i]);
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                for (Accumulator &a : acc)
                    a.sums[i] += d;
            if (t.columns[i].format == Format::Money && !v.isNull() && !v.toString().trimmed().isEmpty()) {
                bool number = true;
                const std::optional<qint64> cents = centsOf(v, number);
                if (!number)
                    throw ReportError(QStringLiteral("The %1 of %2 is \"%3\", which is not a number: the report template "
                                                     "\"%4\" cannot sum it. Correct it where it is stored.")
                                          .arg(t.columns[i].field, whereRow(r), v.toString(), t.fileName));
                for (Accumulator &a : acc)
                    if (!cents || __builtin_add_overflow(a.cents[i], *cents, &a.cents[i]))
                        throw ReportError(QStringLiteral("The report template \"%1\" sums %2, whose total is beyond what "
                                                         "it can print.")
                                              .arg(t.fileName, t.columns[i].field));
            }
            if (!v.isNull() && !v.toString().isEmpty())
                for (Accumulator &a : acc)
                    ++a.filled[i];
        }
        for (Accumulator &a : acc)
            ++a.count;
        y += kBodyRow;
    }

    // Row r as a reader finds it: its text cells and the groups it stands
    // in ("the line LB01  COMPLETE BLOOD COUNT (204, LABORATORY)").
    QString whereRow(int r) const
    {
        QStringList cells;
        for (int i = 0; i < t.columns.size(); ++i)
            if (!isFigure(t.columns[i].format))
                if (const QString text = formatValue(rows.at(r, columnField[i]), t.columns[i].format); !text.isEmpty())
                    cells << text;
        QStringList groups;
        for (int g = 0; g < t.groups.size(); ++g)
            if (const QString key = keyOf(r, g); !key.isEmpty())
                groups << key;
        QString where = QStringLiteral("the line %1").arg(cells.isEmpty() ? QString::number(r + 1) : cells.join(QStringLiteral("  ")));
        if (!groups.isEmpty())
            where += QStringLiteral(" (") + groups.join(QStringLiteral(", ")) + QLatin1Char(')');
        return where;
    }

    void summary()
    {
        openLevels = 0;
        const QStringList label = labelLines(expandText(t.summaryLabel, ctx, countTokens(acc.last())), t.summaryTotals, Style::Total);
        const double extra = std::max<qsizetype>(0, label.size() - 1) * kBodyLineStep;
        ensure(kSummaryRow + extra + 40);
        y += 20;
        addLine(left, right, y, 6);
        addLine(left, right, y + 25, 6);
        y += 25;
        totalsRow(label, t.summaryTotals, acc.last(), Style::Total, kSummaryRow);
        y += kSummaryRow + extra;
    }

    void pageFooters() { addPageFooters(doc, ctx, left, right); }

    // {count}: the rows; {count:Field}: the rows where that column holds a value.
    QHash<QString, QString> countTokens(const Accumulator &a) const
    {
        QHash<QString, QString> tokens{{QStringLiteral("count"), formatValue(a.count, Format::Integer)}};
        for (int i = 0; i < t.columns.size(); ++i)
            tokens.insert(QStringLiteral("count:") + t.columns[i].field.toLower(), formatValue(a.filled[i], Format::Integer));
        return tokens;
    }

    const ReportTemplate &t;
    const Recordset &rows;
    const RenderContext &ctx;
    QVector<double> colX, colW;
    QVector<int> columnField, groupField;
    QVector<Accumulator> acc;
    QVector<int> groupNumbers;  // the running number of each level's group
    QStringList openKeys;
    int openLevels = 0;  // groups whose header is drawn and footer not yet
    int currentRow = -1;  // the row whose groups are being opened
    double y = 0, bodyTop = 0;
};

// A [record] template: each row of the query printed as a form, its
// sections framed one under the other, their labelled lines side by side.
class RecordLayout : PageGeometry {
public:
    RecordLayout(const ReportTemplate &t, const Recordset &rows, const RenderContext &ctx)
        : PageGeometry(t, ctx), t(t), rows(rows), ctx(ctx)
    {
    }

    ReportDocument run()
    {
        checkFields();
        if (rows.recordCount() == 0) {
            newPage();
            addText(QRectF(left, y, right - left, kSummaryRow), expandText(t.emptyText, ctx), Style::Empty, Align::Center);
        }
        for (int r = 0; r < rows.recordCount(); ++r) {
            newPage();
            fields = rowFields(r);
            for (const RecordSection &s : t.record)
                section(s);
        }
        addPageFooters(doc, ctx, left, right);
        return doc;
    }

private:
    static constexpr double kSectionRow = 150;
    static constexpr double kToothRow = 140;
    static constexpr double kSignatureHeight = 330;
    static constexpr double kSectionGap = 40;

    Page &page() { return doc.pages.last(); }

    // While a section is measured, nothing is placed.
    void addText(const QRectF &rect, const QString &text, Style style, Align align)
    {
        if (!text.isEmpty() && !measuring)
            page().texts << TextItem{rect, elide(text, style, rect.width()), style, align};
    }
    // A line wrapLines made to fit: never elided, so nothing of it is lost.
    void addWrapped(const QRectF &rect, const QString &line, Style style, Align align)
    {
        if (!line.isEmpty() && !measuring)
            page().texts << TextItem{rect, line, style, align};
    }
    void addLine(double x1, double y1, double x2, double y2, double width = 4)
    {
        if (!measuring)
            page().lines << LineItem{QLineF(x1, y1, x2, y2), width};
    }

    void newPage()
    {
        y = pageHeader(doc, t, ctx, left, right);
        addLine(left, y, right, y, 10);
        y += 40;
        bodyTop = y;
    }

    // Every {token} of the record's texts names a field of the query, a
    // parameter or a value every report knows; a misspelt field would print
    // nothing without a word.
    void checkFields() const
    {
        static const QRegularExpression tokenRe(QStringLiteral("\\{([^}|]*)(\\|[^}]*)?\\}"));
        static const QStringList always{QStringLiteral("company"), QStringLiteral("address"), QStringLiteral("printed")};
        auto check = [&](const QString &text) {
            for (auto it = tokenRe.globalMatch(text); it.hasNext();) {
                QString name = it.next().captured(1).trimmed();
                if (name.endsWith(QLatin1String(":date"), Qt::CaseInsensitive))
                    name.chop(5);
                if (rows.fieldIndex(name) < 0 && t.parameterIndex(name) < 0 && !always.contains(name.toLower()))
                    throw ReportError(QStringLiteral("The report template \"%1\" shows the field %2, which its query does not return.")
                                          .arg(t.fileName, name));
            }
        };
        for (const RecordSection &s : t.record) {
            check(s.title);
            for (const RecordItem &item : s.items) {
                check(item.label);
                check(item.text);
                if (item.kind == RecordItem::Teeth)
                    for (const QString &prefix : item.quadrants)
                        for (int n = 1; n <= 8; ++n)
                            check(QStringLiteral("{%1%2}").arg(prefix).arg(n));
            }
        }
    }

    // The row's values by lower-cased field name, as text and as a date.
    QHash<QString, QString> rowFields(int r) const
    {
        QHash<QString, QString> out;
        for (int f = 0; f < rows.fieldCount(); ++f) {
            const QString name = rows.fieldName(f).toLower();
            const QVariant v = rows.at(r, f);
            out.insert(name, formatValue(v, Format::Text));
            out.insert(name + QLatin1String(":date"), formatValue(v, Format::Date));
        }
        return out;
    }
    QString expand(const QString &text) const { return expandText(text, ctx, fields); }
    // Whether a text names a field (or token) and none of them has a value.
    bool allEmpty(const QString &text) const
    {
        static const QRegularExpression tokenRe(QStringLiteral("\\{[^}]*\\}"));
        bool named = false;
        for (auto it = tokenRe.globalMatch(text); it.hasNext();) {
            named = true;
            if (!expand(it.next().captured(0)).trimmed().isEmpty())
                return false;
        }
        return named;
    }
    // A line's or signature's value: nothing when every field it names is
    // empty, so "{BP_Sistolic} / {BP_Diastolic}" of a blank row prints no "/".
    QString value(const QString &text) const { return allEmpty(text) ? QString() : guarded(text).trimmed(); }
    // A text with its parts in brackets, "[AS 15/ {HearAS}]", kept only
    // with a value of their own.
    QString guarded(const QString &text) const
    {
        static const QRegularExpression partRe(QStringLiteral("\\[([^\\]]*)\\]"));
        return expand(replaceMatches(text, partRe, [this](const QRegularExpressionMatch &m) {
            return allEmpty(m.captured(1)) ? QString() : m.captured(1);
        }));
    }

    // A new page when `height` does not fit; the section's title again on
    // it, unless the section is only starting.
    void ensure(double height, bool continuing = true)
    {
        if (measuring || y + height <= bottomLimit || y <= bodyTop)
            return;
        newPage();
        if (continuing)
            sectionTitle(true);
    }

    void sectionTitle(bool continued)
    {
        if (current->title.isEmpty())
            return;
        QString title = expand(current->title);
        if (continued)
            title += QStringLiteral(" (continued)");
        addText(QRectF(left + kPad, y, right - left - 2 * kPad, kSectionRow), title, Style::GroupHeader, Align::Left);
        y += kSectionRow;
        addLine(left, y, right, y, 6);
        y += 25;
    }

    // A section stays on one page: one that does not fit under what stands
    // on the page starts the next; only one taller than a page is carried
    // on, its title again with "(continued)".
    void section(const RecordSection &s)
    {
        current = &s;
        if (s.newPage && y > bodyTop)
            newPage();
        const double height = measure(s);
        if (y + height > bottomLimit && y > bodyTop && height <= bottomLimit - bodyTop)
            newPage();
        ensure(kSectionRow + kBodyRow + 25, false);
        place(s);
        y += kSectionGap;
    }

    // The height `s` takes from where it starts to its last row.
    double measure(const RecordSection &s)
    {
        const double top = y;
        measuring = true;
        place(s);
        measuring = false;
        const double height = y - top;
        y = top;
        return height;
    }

    void place(const RecordSection &s)
    {
        sectionTitle(false);
        QList<const RecordItem *> cells;  // lines and signatures waiting for their row
        for (const RecordItem &item : s.items) {
            if (item.kind == RecordItem::Line && s.omitBlank && value(item.text).isEmpty())
                continue;
            if (item.kind == RecordItem::Line || item.kind == RecordItem::Signature) {
                cells << &item;
                if (cells.size() == s.columns) {
                    cellRow(cells);
                    cells.clear();
                }
                continue;
            }
            if (!cells.isEmpty()) {
                cellRow(cells);
                cells.clear();
            }
            if (item.kind == RecordItem::Note)
                note(item);
            else
                teeth(item);
        }
        if (!cells.isEmpty())
            cellRow(cells);
    }

    // One row of labelled values (or signatures), each cell as high as the
    // lines its value wraps to.
    void cellRow(const QList<const RecordItem *> &cells)
    {
        const double cellWidth = (right - left) / current->columns;
        const double labelWidth = cellWidth * current->labelShare / 100.0;
        QList<QStringList> values, labels;
        int lines = 1;
        bool signatures = false;
        for (const RecordItem *item : cells) {
            const bool signature = item->kind == RecordItem::Signature;
            signatures = signatures || signature;
            const double width = signature ? cellWidth - 4 * kPad : cellWidth - labelWidth - 2 * kPad;
            values << wrapLines(value(item->text), Style::Body, width);
            labels << (signature ? QStringList() : wrapLines(expand(item->label), Style::Heading, labelWidth - 2 * kPad));
            lines = std::max({lines, int(values.last().size()), int(labels.last().size())});
        }
        const double height = signatures ? kSignatureHeight : kBodyRow + (lines - 1) * kBodyLineStep;
        ensure(height);
        for (int i = 0; i < cells.size(); ++i) {
            const double x = left + i * cellWidth;
            if (cells.at(i)->kind == RecordItem::Signature) {
                // The name over a rule, the caption under it.
                const double rule = y + kSignatureHeight - 150;
                addText(QRectF(x + 2 * kPad, rule - kBodyRow, cellWidth - 4 * kPad, kBodyRow), values.at(i).join(QLatin1Char(' ')),
                        Style::Body, Align::Center);
                addLine(x + 2 * kPad, rule, x + cellWidth - 2 * kPad, rule);
                addText(QRectF(x + 2 * kPad, rule + 10, cellWidth - 4 * kPad, 120), expand(cells.at(i)->label), Style::Footer,
                        Align::Center);
                continue;
            }
            for (int line = 0; line < labels.at(i).size(); ++line)
                addWrapped(QRectF(x + kPad, y + line * kBodyLineStep, labelWidth - kPad, kBodyRow), labels.at(i).at(line),
                           Style::Heading, Align::Left);
            for (int line = 0; line < values.at(i).size(); ++line)
                addWrapped(QRectF(x + labelWidth, y + line * kBodyLineStep, cellWidth - labelWidth - kPad, kBodyRow),
                           values.at(i).at(line), Style::Body, Align::Left);
        }
        y += height;
    }

    void note(const RecordItem &item)
    {
        for (const QString &line : wrapLines(guarded(item.text), Style::Body, right - left - 2 * kPad)) {
            ensure(kBodyRow);
            addWrapped(QRectF(left + kPad, y, right - left - 2 * kPad, kBodyRow), line, Style::Body, Align::Left);
            y += kBodyLineStep;
        }
        y += kBodyRow - kBodyLineStep;
    }

    // The chart as the windows show it: numbers 8 to 1 and 1 to 8 over the
    // upper row (left quadrant first), the lower row, the numbers again.
    void teeth(const RecordItem &item)
    {
        ensure(4 * kToothRow + kBodyRow + 40);
        const double captionWidth = 600;
        const double box = std::min(200.0, (right - left - captionWidth - 2 * kPad - 60) / 16);
        auto boxX = [&](int i) { return left + captionWidth + i * box + (i >= 8 ? 60 : 0); };
        auto numbers = [&] {
            for (int i = 0; i < 16; ++i)
                addText(QRectF(boxX(i), y, box, kToothRow), QString::number(i < 8 ? 8 - i : i - 7), Style::Heading, Align::Center);
            y += kToothRow;
        };
        // UL8 ... UL1, UR1 ... UR8 on the upper row; the lower row likewise.
        const QStringList &q = item.quadrants;
        const QList<QPair<QString, QPair<QString, QString>>> jaws{{QStringLiteral("UPPER"), {q.at(1), q.at(0)}},
                                                                  {QStringLiteral("LOWER"), {q.at(3), q.at(2)}}};
        numbers();
        for (const auto &jaw : jaws) {
            addText(QRectF(left + kPad, y, captionWidth - 2 * kPad, kToothRow), jaw.first, Style::Heading, Align::Left);
            for (int i = 0; i < 16; ++i) {
                const QString column = i < 8 ? jaw.second.first + QString::number(8 - i) : jaw.second.second + QString::number(i - 7);
                const QRectF cell(boxX(i), y, box, kToothRow);
                addLine(cell.left(), cell.top(), cell.right(), cell.top(), 3);
                addLine(cell.left(), cell.bottom(), cell.right(), cell.bottom(), 3);
                addLine(cell.left(), cell.top(), cell.left(), cell.bottom(), 3);
                addLine(cell.right(), cell.top(), cell.right(), cell.bottom(), 3);
                addText(cell, fields.value(column.toLower()), Style::Body, Align::Center);
            }
            y += kToothRow;
        }
        numbers();
        if (!item.label.isEmpty())
            note(RecordItem{RecordItem::Note, QString(), item.label, {}});
    }

    const ReportTemplate &t;
    const Recordset &rows;
    const RenderContext &ctx;
    QHash<QString, QString> fields;
    const RecordSection *current = nullptr;
    double y = 0, bodyTop = 0;
    bool measuring = false;  // a section laid out only to learn its height
};

}  // namespace

QFont styleFont(Style style)
{
    static const std::vector<QFont> fonts = [] {
        std::vector<QFont> f;
        for (int i = 0; i < kStyleCount; ++i)
            f.push_back(makeFont(Style(i)));
        return f;
    }();
    return fonts[int(style)];
}

static QFont makeFont(Style style)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize(style));
    font.setBold(isBold(style));
    font.setItalic(style == Style::Empty);
    return font;
}

QString expandText(const QString &text, const RenderContext &context, const QHash<QString, QString> &extra)
{
    static const QRegularExpression tokenRe(QStringLiteral("\\{([^}|]*)((?:\\|[^}]*)?)\\}"));
    return replaceMatches(text, tokenRe, [&](const QRegularExpressionMatch &m) {
        const QString name = m.captured(1).trimmed().toLower();
        QString value;
        if (extra.contains(name))
            value = extra.value(name);
        else if (name == QLatin1String("company"))
            value = context.company;
        else if (name == QLatin1String("address"))
            value = context.address;
        else if (name == QLatin1String("printed"))
            value = context.printed.toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
        else
            value = context.parameters.value(name);
        // {Name|A=caption|B=caption}: a value shown as its caption.
        const QStringList choices = m.captured(2).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString &choice : choices) {
            const int eq = choice.indexOf(QLatin1Char('='));
            if (eq > 0 && choice.left(eq) == value) {
                value = choice.mid(eq + 1);
                break;
            }
        }
        return value;
    });
}

ReportDocument layoutReport(const ReportTemplate &templ, const Recordset &rows, const RenderContext &context)
{
    if (templ.isRecord())
        return RecordLayout(templ, rows, context).run();
    return Layout(templ, rows, context).run();
}

void ReportDocument::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pages.size())
        return;
    const Page &p = pages.at(index);
    painter.save();
    for (const LineItem &l : p.lines) {
        painter.setPen(QPen(Qt::black, l.width));
        painter.drawLine(l.line);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ImageItem &image : p.images)
        painter.drawImage(image.rect, image.image);
    painter.setPen(Qt::black);
    int current = -1;
    for (const TextItem &item : p.texts) {
        if (item.fit < 1.0) {
            QFont smaller = styleFont(item.style);
            smaller.setPixelSize(std::max(1, int(std::floor(smaller.pixelSize() * item.fit))));
            painter.setFont(smaller);
            current = -1;
        } else if (int(item.style) != current) {
            current = int(item.style);
            painter.setFont(styleFont(item.style));
        }
        painter.drawText(item.rect, int(qtAlign(item.align) | Qt::AlignVCenter | Qt::TextSingleLine), item.text);
    }
    painter.restore();
}

QImage ReportDocument::pageImage(int index, double pixelsPerInch) const
{
    const double scale = pixelsPerInch / kUnitsPerInch;
    QImage image(std::max(1, int(std::ceil(pageSize.width() * scale))), std::max(1, int(std::ceil(pageSize.height() * scale))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintPage(painter, index);
    return image;
}

bool ReportDocument::exportPdf(const QString &path, QString *error) const
{
    // Patient data: the user's alone, and an earlier file of the name stays
    // whole until the new one is complete.
    return writePrivateFile(
        path,
        [this](QIODevice &file, QString *why) {
            constexpr int dpi = 600;
            QPdfWriter writer(&file);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(dpi);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("Ostrevanic Medicine"));
            QPainter painter;
            if (!painter.begin(&writer)) {
                *why = QStringLiteral("the PDF could not be started");
                return false;
            }
            for (int i = 0; i < pages.size(); ++i) {
                if (i > 0)
                    writer.newPage();
                painter.save();
                painter.scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);
                paintPage(painter, i);
                painter.restore();
            }
            return painter.end();
        },
        error);
}

bool ReportDocument::print(QPrinter *printer) const
{
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setFullPage(true);
    if (printer->docName().isEmpty())
        printer->setDocName(title);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // Shrink to the paper when it is smaller than the report's page.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const double scale = std::min({printer->resolution() / kUnitsPerInch, paper.width() / pageSize.width(),
                                   paper.height() / pageSize.height()});
    const int from = printer->fromPage() > 0 ? printer->fromPage() : 1;
    const int to = printer->toPage() > 0 ? std::min(printer->toPage(), pageCount()) : pageCount();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer->newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i - 1);
        painter.restore();
    }
    return painter.end();
}

QString ReportDocument::toText() const
{
    QString out;
    for (const Page &p : pages) {
        QList<TextItem> items = p.texts;
        std::stable_sort(items.begin(), items.end(), [](const TextItem &a, const TextItem &b) {
            if (std::abs(a.rect.top() - b.rect.top()) > 0.5)
                return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left();
        });
        QStringList line;
        double top = -1;
        for (const TextItem &item : items) {
            if (!line.isEmpty() && std::abs(item.rect.top() - top) > 0.5) {
                out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
                line.clear();
            }
            top = item.rect.top();
            line << item.text;
        }
        if (!line.isEmpty())
            out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
        out += QLatin1Char('\f');
    }
    return out;
}

}  // namespace platform::report
