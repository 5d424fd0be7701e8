#pragma once

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "platform/report/ReportTemplate.h"

class QPainter;
class QPrinter;

namespace platform {
class Recordset;
}

namespace platform::report {

// Page coordinates are in decipoints: 720 to the inch, on any device.
constexpr double kUnitsPerInch = 720.0;

enum class Style { Company, Address, Title, Subtitle, Heading, Body, GroupHeader, GroupFooter, Total, Footer, Empty };

// The font of a style, sized in page units (pixel size = units).
QFont styleFont(Style style);

struct TextItem {
    QRectF rect;
    QString text;
    Style style = Style::Body;
    Align align = Align::Left;
    // Below 1: the style's font made this much smaller, so that a figure
    // wider than its column prints whole on its line.
    double fit = 1.0;
};

struct LineItem {
    QLineF line;
    double width = 5;
};

struct ImageItem {
    QRectF rect;
    QImage image;
};

struct Page {
    QList<TextItem> texts;
    QList<LineItem> lines;
    QList<ImageItem> images;
};

// An entry of the group tree: a group's caption and the page it starts on.
struct Bookmark {
    int level = 0;
    QString label;
    int page = 0;
};

// The rendered report: pages of positioned texts and lines, drawn the same
// way on screen, on paper and into a PDF.
class ReportDocument {
public:
    QSizeF pageSize;  // page units
    bool landscape = false;
    QString title;
    QList<Page> pages;
    QList<Bookmark> bookmarks;

    int pageCount() const { return int(pages.size()); }
    // Draws one page; the painter's transform must map page units to the device.
    void paintPage(QPainter &painter, int index) const;
    // One page as a picture, `pixelsPerInch` wide per inch of paper.
    QImage pageImage(int index, double pixelsPerInch) const;
    // Writes every page to a PDF file; false (and the reason) when it cannot.
    bool exportPdf(const QString &path, QString *error = nullptr) const;
    // Prints the pages the printer's range asks for (all when none).
    bool print(QPrinter *printer) const;
    // What a reader sees, page by page (pages end with a form feed), the
    // cells of a row separated by tabs.
    QString toText() const;
};

// Values the texts of a template may name.
struct RenderContext {
    QString company;
    QString address;
    QHash<QString, QString> parameters;  // lower-cased name -> display text
    QDateTime printed;
    QImage picture;  // the template's picture, read when the report runs (null: none)
};

// Lays the rows out on pages: header, column headings, groups with their
// totals, the summary and the page footers.
ReportDocument layoutReport(const ReportTemplate &templ, const Recordset &rows, const RenderContext &context);

// A text with its {tokens} replaced; `extra` adds values (value, count, page).
QString expandText(const QString &text, const RenderContext &context, const QHash<QString, QString> &extra = {});

}  // namespace platform::report
