#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// The report template format: a text file of sections.
//
//   # a comment
//   [report]        title = ..., subtitle = ... (repeatable), orientation =
//                   portrait|landscape, empty = text shown when no row comes back,
//                   picture = File.bmp (a file of pictureFolder(), drawn framed at
//                   the top right of the first page; an empty frame when missing),
//                   file = the name a saved PDF is offered, with {Name} tokens
//                   (default: the title and the report's dates)
//   [parameters]    Name = text|date         (the parameter fields, in order)
//   [tables]        alias = Database.table   (relocated to the caller's database)
//   [query]         bind = Name, Name+1, ... then the SQL; {alias} names a table,
//                   each ? takes the next bind (a date parameter plus N days)
//   [columns]       field | heading | width | align | format
//   [group]         field =, format =, header =, line = (repeatable), footer =,
//                   totals = Field:sum, Field:count
//   [summary]       label =, totals =
//   [record]        instead of [columns], [group] and [summary]: each row of
//                   the query printed as a form, section by section:
//                     section = TITLE            starts a framed section
//                     columns = N                labelled lines side by side (1)
//                     labels = P                 a label's share of its cell, % (40)
//                     line = Label | text        a labelled value
//                     note = text                a paragraph across the section
//                     teeth = UR, UL, LR, LL | legend
//                                                the 32-tooth chart: the column
//                                                prefixes of the quadrants, 1-8 added
//                     signature = Caption | text a name over a rule, captioned
//                     page = new                 the section starts a new page
//                     blank = omit               a line whose value prints nothing
//                                                is left out, its label too (a
//                                                result not entered)
//                   A text names the row's fields as {Field}, {Field:date},
//                   {Field|A=Class A|B=Class B}, besides the tokens below.
//                   A line's or signature's value whose fields are all empty
//                   prints nothing, not the text between them ("20/ /"). A
//                   part of a line's, signature's or note's text in brackets,
//                   "[corrected {C_FarOD}]", prints (without its brackets)
//                   only when a field it names has a value, so a caption
//                   never stands over an empty value. A
//                   section is kept on one page: one that does not fit below
//                   the sections before it starts the next page; only one
//                   taller than a page is carried on, "(continued)".
//
// Texts may hold {company}, {address}, {printed}, {page}, {pages}, a
// parameter's {Name}, or {Name|O=Out-patients|I=In-patients} (a value
// mapped to a caption); group texts also {value} and {count}, and group
// footers and the summary {count:Field}, the rows where that column holds
// a value (not null, not empty); and group
// headers {number}, the group's place among its level's groups (1, 2, ...),
// so sections left out number without a gap. A group's header and lines
// may also name any field of the query, {Field}: its value in the group's
// first row.
namespace platform::report {

// A template that cannot be found, read or understood, a parameter value the
// report refuses, or a query that fails: the text names the template file.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class Align { Left, Center, Right };
enum class Format { Text, Date, Time, DateTime, Money, Integer };

struct ParameterField {
    QString name;
    bool isDate = false;
};

struct TableRef {
    QString alias;
    QString location;  // "Database.table" as the template writes it
};

struct Bind {
    QString parameter;
    int dayOffset = 0;  // date parameters: days added before binding
};

struct Column {
    QString field;
    QString heading;
    double width = 10;  // relative to the other columns
    Align align = Align::Left;
    Format format = Format::Text;
};

struct Total {
    enum Kind { Sum, Count };
    QString field;  // a column of [columns]: the total stands under it
    Kind kind = Sum;
};

struct Group {
    QString field;
    Format format = Format::Text;
    QString header = QStringLiteral("{value}");
    QStringList lines;  // further lines under the header, one per "line =" (a slip's particulars)
    QString footer;
    QList<Total> totals;
};

// One printed element of a [record] section.
struct RecordItem {
    enum Kind { Line, Note, Teeth, Signature };
    Kind kind = Line;
    QString label;          // Line, Signature: the caption; Teeth: the legend
    QString text;           // Line, Signature, Note: the value with its {tokens}
    QStringList quadrants;  // Teeth: column prefixes of UR, UL, LR, LL
};

struct RecordSection {
    QString title;
    int columns = 1;
    int labelShare = 40;  // percent of a cell
    bool newPage = false;  // "page = new": the section starts a page (the back of a two-page paper)
    bool omitBlank = false;  // "blank = omit": a line whose value prints nothing is left out, label and all
    QList<RecordItem> items;
};

struct ReportTemplate {
    QString fileName;
    QString title;
    QStringList subtitles;
    bool landscape = false;
    QString emptyText = QStringLiteral("No records found.");
    QString picture;  // a file name in pictureFolder(); empty: no picture frame
    QString saveAs;   // the offered PDF name; empty: the title and the dates
    QList<ParameterField> parameters;
    QList<TableRef> tables;
    QString sql;
    QList<Bind> binds;
    QList<Column> columns;
    QList<Group> groups;
    bool hasSummary = false;
    QString summaryLabel;
    QList<Total> summaryTotals;
    QList<RecordSection> record;  // not empty: a form of one row, not a table

    bool isRecord() const { return !record.isEmpty(); }

    int parameterIndex(const QString &name) const;  // case-insensitive; -1 when absent
    int columnIndex(const QString &field) const;
};

// Parses a template's text; fileName only names it in error messages.
ReportTemplate parseTemplate(const QString &text, const QString &fileName);

// The display text of a value in a column format ("12/01/2026", "1,420.00").
QString formatValue(const QVariant &value, Format format);

}  // namespace platform::report
