/*
 * Reads the sectioned text of a report template into a ReportTemplate, checking it as it goes, and
 * turns field values into display text. parseTemplate builds a Parser, which walks the lines once.
 * A bracketed line switches the current section, and comment and blank lines are skipped. Every
 * other line goes to the handler of its section, and any error throws ReportError. After the last
 * line, validate checks the whole template: query, binds against parameters and placeholders,
 * table aliases, tokens and totals. formatValue renders a value by its Format, with a fixed US
 * English locale for numbers and fixed month/day/year and 12-hour patterns.
 */
#include "platform/report/ReportTemplate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"

namespace platform::report {

// Case-insensitive linear search; the first declared match wins and -1 means no parameter has that
// name. The parser uses it for duplicate checks, and validate uses it to resolve binds and tokens.
int ReportTemplate::parameterIndex(const QString &name) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Same rule for columns by field name; checkTotals treats -1 as an error.
int ReportTemplate::columnIndex(const QString &field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Holds only the file name and the current line number, which fail puts into every message.
class Parser {
public:
    Parser(const QString &fileName) : m_file(fileName) {}

    // While reading, m_line is the 1-based line. parse sets it back to 0 before validate, so
    // errors found there name the file only.
    [[noreturn]] void fail(const QString &what) const
    {
        if (m_line > 0)
            throw ReportError(QStringLiteral("The report template \"%1\" is not valid (line %2): %3").arg(m_file).arg(m_line).arg(what));
        throw ReportError(QStringLiteral("The report template \"%1\" is not valid: %2").arg(m_file, what));
    }

    ReportTemplate parse(const QString &text)
    {
        ReportTemplate t;
        t.fileName = m_file;
        // Lower-cased name of the current section; it stays empty until the first header, and any
        // key line before that fails.
        QString section;
        QStringList sqlLines;
        bool sawQuery = false;
        // Splits on LF only; the CR of CRLF endings is chopped from each line below.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString trimmed = line.trimmed();
            // A line whose trimmed text starts with # is a comment in every section, [query]
            // included.
            if (trimmed.startsWith(QLatin1Char('#')))
                continue;
            // Headers are tested before the blank check. The name is trimmed and lower-cased, so
            // "[ Group ]" is the same as "[group]".
            if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
                section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
                // Each [group] appends a fresh Group, and its keys go to t.groups.last(), so
                // groups keep their written order. [summary] only sets a flag. A second [query]
                // fails, while other known sections may repeat and keep adding to the same fields.
                if (section == QLatin1String("group"))
                    t.groups.append(Group{});
                else if (section == QLatin1String("summary"))
                    t.hasSummary = true;
                else if (section == QLatin1String("query")) {
                    if (sawQuery)
                        fail(QStringLiteral("a template has one [query]"));
                    sawQuery = true;
                } else if (section != QLatin1String("report") && section != QLatin1String("parameters")
                           && section != QLatin1String("tables") && section != QLatin1String("columns")
                           && section != QLatin1String("record"))
                    fail(QStringLiteral("unknown section [%1]").arg(section));
                continue;
            }
            if (trimmed.isEmpty())
                continue;
            if (section.isEmpty())
                fail(QStringLiteral("text before the first section"));
            // SQL lines are kept untrimmed so the query keeps its layout. Only a line beginning
            // with "bind =" (any case, optional spaces) is read as binds, and several such lines
            // append in order.
            if (section == QLatin1String("query")) {
                static const QRegularExpression bindLine(QStringLiteral("^bind\\s*="), QRegularExpression::CaseInsensitiveOption);
                if (bindLine.match(trimmed).hasMatch())
                    parseBinds(t, valueOf(trimmed));
                else
                    sqlLines << line;
                continue;
            }
            // Column lines are pipe-separated rather than key = value, so they bypass keyOf.
            if (section == QLatin1String("columns")) {
                parseColumn(t, trimmed);
                continue;
            }
            // keyOf throws on a line with no '=', so valueOf below always finds one.
            const QString key = keyOf(trimmed);
            const QString value = valueOf(trimmed);
            if (section == QLatin1String("record"))
                recordKey(t, key, value);
            else if (section == QLatin1String("report"))
                reportKey(t, key, value);
            else if (section == QLatin1String("parameters"))
                parameter(t, trimmed, key, value);
            else if (section == QLatin1String("tables"))
                table(t, key, value);
            else if (section == QLatin1String("group"))
                groupKey(t.groups.last(), key, value);
            else if (section == QLatin1String("summary"))
                summaryKey(t, key, value);
        }
        // From here on, errors carry no line number.
        m_line = 0;
        // With no [query], or one holding only bind lines, this is empty and validate rejects it.
        t.sql = sqlLines.join(QLatin1Char('\n')).trimmed();
        validate(t);
        return t;
    }

private:
    // Text before the first '=', trimmed and lower-cased, so keys match any case and values may
    // themselves contain '='.
    QString keyOf(const QString &line) const
    {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            fail(QStringLiteral("\"key = value\" expected"));
        return line.left(eq).trimmed().toLower();
    }
    // Everything after the first '=', trimmed.
    static QString valueOf(const QString &line) { return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed(); }

    // Each subtitle line appends another subtitle. Every other key overwrites, so the last one
    // written wins.
    void reportKey(ReportTemplate &t, const QString &key, const QString &value)
    {
        if (key == QLatin1String("title"))
            t.title = value;
        else if (key == QLatin1String("subtitle"))
            t.subtitles << value;
        else if (key == QLatin1String("empty"))
            t.emptyText = value;
        else if (key == QLatin1String("file"))
            t.saveAs = value;
        else if (key == QLatin1String("picture")) {
            // A bare file name: a template never reaches outside the picture folder.
            if (value.isEmpty() || value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\'))
                || value.startsWith(QLatin1Char('.')))
                fail(QStringLiteral("a picture is a file name without a folder"));
            // Set only after the check above: empty values, any slash or backslash, and a leading
            // dot fail. So "logo.png" passes, while "../logo.png" and ".logo" do not.
            t.picture = value;
        }
        else if (key == QLatin1String("orientation")) {
            // Matched case-insensitively; any word other than portrait or landscape fails.
            if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                t.landscape = true;
            else if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                t.landscape = false;
            else
                fail(QStringLiteral("orientation is portrait or landscape"));
        } else
            fail(QStringLiteral("unknown key \"%1\" in [report]").arg(key));
    }

    // "section =" opens a new RecordSection titled with its value. Any other key seen before the
    // first one first creates an untitled section, so items always land in t.record.last().
    void recordKey(ReportTemplate &t, const QString &key, const QString &value)
    {
        if (key == QLatin1String("section")) {
            t.record.append(RecordSection{});
            t.record.last().title = value;
            return;
        }
        if (t.record.isEmpty())
            t.record.append(RecordSection{});
        RecordSection &s = t.record.last();
        // The value must parse as an int and lie in the inclusive range. For example, columns = 7
        // fails against 1..6, and labels = 50 passes against 5..95.
        auto number = [&](int low, int high) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < low || n > high)
                fail(QStringLiteral("%1 is a whole number from %2 to %3").arg(key).arg(low).arg(high));
            return n;
        };
        // "Label | text": the label never holds a "|", the text may.
        auto labelled = [&](RecordItem::Kind kind) {
            // Splits at the first bar only. "Name | {first} | x" gives label "Name" and text
            // "{first} | x". With no bar, the whole value is the label and the text is empty.
            const int bar = value.indexOf(QLatin1Char('|'));
            RecordItem item{kind, bar < 0 ? value : value.left(bar).trimmed(), bar < 0 ? QString() : value.mid(bar + 1).trimmed(), {}};
            s.items << item;
        };
        if (key == QLatin1String("columns"))
            s.columns = number(1, 6);
        else if (key == QLatin1String("labels"))
            s.labelShare = number(5, 95);
        else if (key == QLatin1String("line"))
            labelled(RecordItem::Line);
        else if (key == QLatin1String("signature"))
            labelled(RecordItem::Signature);
        else if (key == QLatin1String("note"))
            s.items << RecordItem{RecordItem::Note, QString(), value, {}};
        else if (key == QLatin1String("page")) {
            // Compared case-sensitively: only the exact word "new" is accepted.
            if (value != QLatin1String("new"))
                fail(QStringLiteral("page is new"));
            s.newPage = true;
        } else if (key == QLatin1String("blank")) {
            // Likewise only the exact word "omit".
            if (value != QLatin1String("omit"))
                fail(QStringLiteral("blank is omit"));
            s.omitBlank = true;
        }
        else if (key == QLatin1String("teeth")) {
            // Before the bar come four comma-separated column prefixes, and after it the label,
            // kept in the item's first string with the text left empty. "UR, UL, LR, LL | Chart"
            // gives four quadrants and the label "Chart". Empty entries are skipped, so
            // "UR,,UL,LR,LL" still counts four.
            const int bar = value.indexOf(QLatin1Char('|'));
            RecordItem item{RecordItem::Teeth, bar < 0 ? QString() : value.mid(bar + 1).trimmed(), QString(), {}};
            for (const QString &prefix : (bar < 0 ? value : value.left(bar)).split(QLatin1Char(','), Qt::SkipEmptyParts))
                item.quadrants << prefix.trimmed();
            if (item.quadrants.size() != 4)
                fail(QStringLiteral("teeth names the column prefixes of four quadrants (UR, UL, LR, LL)"));
            // Each prefix is checked with a 1 appended, as the start of a column name such as UR1,
            // rather than as a name on its own.
            for (const QString &prefix : item.quadrants)
                if (!isIdentifier(prefix + QLatin1Char('1')))
                    fail(QStringLiteral("\"%1\" is not a column prefix").arg(prefix));
            s.items << item;
        } else
            fail(QStringLiteral("unknown key \"%1\" in [record]").arg(key));
    }

    // keyOf lower-cased the key, so the name is read again from the raw line to keep its written
    // case. The type word is matched case-insensitively, and duplicates are caught by the
    // case-insensitive parameterIndex.
    void parameter(ReportTemplate &t, const QString &line, const QString &key, const QString &value)
    {
        Q_UNUSED(line);
        if (!isIdentifier(key))
            fail(QStringLiteral("\"%1\" is not a parameter name").arg(key));
        ParameterField f;
        f.name = line.left(line.indexOf(QLatin1Char('='))).trimmed();  // keep the written case
        const QString kind = value.toLower();
        if (kind == QLatin1String("date"))
            f.isDate = true;
        else if (kind != QLatin1String("text"))
            fail(QStringLiteral("a parameter is text or date, not \"%1\"").arg(value));
        if (t.parameterIndex(f.name) >= 0)
            fail(QStringLiteral("parameter %1 is declared twice").arg(f.name));
        t.parameters << f;
    }

    // The alias arrives lower-cased from keyOf. The location must be dot-separated identifiers,
    // e.g. Database.table, and each part is checked separately.
    void table(ReportTemplate &t, const QString &alias, const QString &location)
    {
        if (!isIdentifier(alias))
            fail(QStringLiteral("\"%1\" is not a table alias").arg(alias));
        for (const QString &part : location.split(QLatin1Char('.')))
            if (!isIdentifier(part))
                fail(QStringLiteral("\"%1\" is not a table location (Database.table)").arg(location));
        for (const TableRef &r : t.tables)
            if (r.alias == alias)
                fail(QStringLiteral("table %1 is declared twice").arg(alias));
        t.tables << TableRef{alias, location};
    }

    // A comma list of Name or Name plus or minus whole days. "From, To+1" yields From with offset
    // 0 and To with +1, and "To - 3" yields -3. Binds keep their order, and validate requires one
    // per placeholder.
    void parseBinds(ReportTemplate &t, const QString &value)
    {
        static const QRegularExpression bindRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*(?:([+-])\\s*(\\d+))?$"));
        for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto m = bindRe.match(item.trimmed());
            if (!m.hasMatch())
                fail(QStringLiteral("\"%1\" is not a bind (Name or Name+days)").arg(item.trimmed()));
            Bind b;
            b.parameter = m.captured(1);
            // The offset is set only when digits were captured; otherwise it keeps its default.
            if (m.capturedLength(3) > 0)
                b.dayOffset = m.captured(3).toInt() * (m.captured(2) == QLatin1String("-") ? -1 : 1);
            t.binds << b;
        }
    }

    // An empty name or "text" means Text. An unknown name clears *ok and returns Text, and callers
    // turn that into an error.
    static Format formatOf(const QString &name, bool *ok)
    {
        const QString n = name.trimmed().toLower();
        *ok = true;
        if (n.isEmpty() || n == QLatin1String("text")) return Format::Text;
        if (n == QLatin1String("date")) return Format::Date;
        if (n == QLatin1String("time")) return Format::Time;
        if (n == QLatin1String("datetime")) return Format::DateTime;
        if (n == QLatin1String("money")) return Format::Money;
        if (n == QLatin1String("integer")) return Format::Integer;
        *ok = false;
        return Format::Text;
    }

    // Two to five bar-separated fields. "Amount | Total | 12 | | money" gives width 12, format
    // Money, and right alignment, because the alignment field is blank.
    void parseColumn(ReportTemplate &t, const QString &line)
    {
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() < 2 || parts.size() > 5)
            fail(QStringLiteral("a column is \"field | heading | width | align | format\""));
        Column c;
        c.field = parts.at(0).trimmed();
        if (!isIdentifier(c.field))
            fail(QStringLiteral("\"%1\" is not a field name").arg(c.field));
        c.heading = parts.at(1).trimmed();
        // A blank or missing width keeps the Column default; a zero, negative or non-numeric width
        // fails.
        if (parts.size() > 2 && !parts.at(2).trimmed().isEmpty()) {
            bool ok = false;
            c.width = parts.at(2).trimmed().toDouble(&ok);
            if (!ok || c.width <= 0)
                fail(QStringLiteral("a column width is a positive number"));
        }
        // The format is read before the alignment because the default alignment depends on it.
        if (parts.size() > 4) {
            bool ok = false;
            c.format = formatOf(parts.at(4), &ok);
            if (!ok)
                fail(QStringLiteral("unknown format \"%1\"").arg(parts.at(4).trimmed()));
        }
        // Amounts and counts stand right unless the template says otherwise.
        c.align = (c.format == Format::Money || c.format == Format::Integer) ? Align::Right : Align::Left;
        // An explicit alignment replaces the default, matched case-insensitively.
        if (parts.size() > 3 && !parts.at(3).trimmed().isEmpty()) {
            const QString a = parts.at(3).trimmed().toLower();
            if (a == QLatin1String("left")) c.align = Align::Left;
            else if (a == QLatin1String("right")) c.align = Align::Right;
            else if (a == QLatin1String("center")) c.align = Align::Center;
            else fail(QStringLiteral("an alignment is left, right or center"));
        }
        t.columns << c;
    }

    // A comma list such as "Amount:sum, Id:count". With no colon, parts.value(1) is empty and the
    // size check fails, so every entry needs exactly one kind.
    QList<Total> parseTotals(const QString &value)
    {
        QList<Total> totals;
        for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(':'));
            const QString kind = parts.value(1).trimmed().toLower();
            if (parts.size() != 2 || (kind != QLatin1String("sum") && kind != QLatin1String("count")))
                fail(QStringLiteral("a total is Field:sum or Field:count"));
            totals << Total{parts.at(0).trimmed(), kind == QLatin1String("sum") ? Total::Sum : Total::Count};
        }
        return totals;
    }

    // The field must be an identifier. Each "line" key appends a line, and every other key
    // overwrites, so the last one wins.
    void groupKey(Group &g, const QString &key, const QString &value)
    {
        if (key == QLatin1String("field")) {
            if (!isIdentifier(value))
                fail(QStringLiteral("\"%1\" is not a field name").arg(value));
            g.field = value;
        } else if (key == QLatin1String("format")) {
            bool ok = false;
            g.format = formatOf(value, &ok);
            if (!ok)
                fail(QStringLiteral("unknown format \"%1\"").arg(value));
        } else if (key == QLatin1String("header"))
            g.header = value;
        else if (key == QLatin1String("line"))
            g.lines << value;
        else if (key == QLatin1String("footer"))
            g.footer = value;
        else if (key == QLatin1String("totals"))
            g.totals = parseTotals(value);
        else
            fail(QStringLiteral("unknown key \"%1\" in [group]").arg(key));
    }

    // Both keys overwrite, so a second totals line replaces the first rather than adding to it.
    void summaryKey(ReportTemplate &t, const QString &key, const QString &value)
    {
        if (key == QLatin1String("label"))
            t.summaryLabel = value;
        else if (key == QLatin1String("totals"))
            t.summaryTotals = parseTotals(value);
        else
            fail(QStringLiteral("unknown key \"%1\" in [summary]").arg(key));
    }

    // Each {token} of a text must be one the renderer knows.
    void checkTokens(const ReportTemplate &t, const QString &text, const QSet<QString> &extra, const QString &where)
    {
        // Captures the name up to a closing brace or a bar, so in {Amount|x} only "Amount" is
        // checked. The fixed names and the extra names are compared lower-cased, and parameters
        // through the case-insensitive lookup.
        static const QRegularExpression tokenRe(QStringLiteral("\\{([^}|]*)(\\|[^}]*)?\\}"));
        static const QSet<QString> always{QStringLiteral("company"), QStringLiteral("address"), QStringLiteral("printed"),
                                          QStringLiteral("page"), QStringLiteral("pages")};
        for (auto it = tokenRe.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1).trimmed();
            if (!always.contains(name.toLower()) && !extra.contains(name.toLower()) && t.parameterIndex(name) < 0)
                fail(QStringLiteral("%1 names {%2}, which is neither a parameter nor a known field").arg(where, name));
        }
    }

    // {count} and {count:Field} of every column.
    QSet<QString> countTokens(const ReportTemplate &t)
    {
        // "count" plus "count:<field>" for each column, lower-cased to match the lower-cased
        // lookup in checkTokens.
        QSet<QString> tokens{QStringLiteral("count")};
        for (const Column &c : t.columns)
            tokens << QStringLiteral("count:") + c.field.toLower();
        return tokens;
    }

    void checkTotals(const ReportTemplate &t, const QList<Total> &totals, const QString &where)
    {
        for (const Total &total : totals)
            if (t.columnIndex(total.field) < 0)
                fail(QStringLiteral("%1 totals %2, which is not a column").arg(where, total.field));
    }

    // Runs after the whole text is read, so the order of sections does not matter to these checks.
    void validate(const ReportTemplate &t)
    {
        if (t.sql.isEmpty())
            fail(QStringLiteral("the [query] section is missing or empty"));
        // A template is either a record or a table: a record must not have columns, groups or a
        // summary, and a table must have columns.
        if (t.isRecord()) {
            if (!t.columns.isEmpty() || !t.groups.isEmpty() || t.hasSummary)
                fail(QStringLiteral("a [record] template has no [columns], [group] or [summary]"));
        } else if (t.columns.isEmpty())
            fail(QStringLiteral("the [columns] section is missing or empty"));
        // Every bind must name a declared parameter, and a day offset is allowed only on a date
        // parameter.
        for (const Bind &b : t.binds) {
            const int p = t.parameterIndex(b.parameter);
            if (p < 0)
                fail(QStringLiteral("the query binds %1, which is not a parameter").arg(b.parameter));
            if (b.dayOffset != 0 && !t.parameters.at(p).isDate)
                fail(QStringLiteral("days can be added to a date parameter only (%1)").arg(b.parameter));
        }
        // Count the placeholders outside quoted literals and check the table names.
        int marks = 0;
        // Each single quote flips the state. In 'it''s ?' the doubled quote flips twice, so the ?
        // is still inside the literal and not counted. An unquoted brace must open a [tables]
        // alias, and the scan jumps to the closing brace.
        bool quoted = false;
        for (int i = 0; i < t.sql.size(); ++i) {
            const QChar c = t.sql.at(i);
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('?'))
                ++marks;
            else if (!quoted && c == QLatin1Char('{')) {
                const int end = t.sql.indexOf(QLatin1Char('}'), i);
                const QString alias = end < 0 ? QString() : t.sql.mid(i + 1, end - i - 1);
                bool known = false;
                for (const TableRef &r : t.tables)
                    known = known || r.alias == alias;
                if (!known)
                    fail(QStringLiteral("the query names {%1}, which is not a table of [tables]").arg(alias));
                i = end;
            }
        }
        // Placeholders and binds pair up by count; for example, "WHERE d >= ? AND d < ?" needs
        // exactly two binds.
        if (marks != t.binds.size())
            fail(QStringLiteral("the query has %1 placeholder(s) and %2 bind(s)").arg(marks).arg(t.binds.size()));
        // The title, subtitles, empty text and file name may use only the fixed names and
        // parameters.
        for (const QString &s : t.subtitles)
            checkTokens(t, s, {}, QStringLiteral("a subtitle"));
        checkTokens(t, t.title, {}, QStringLiteral("the title"));
        checkTokens(t, t.emptyText, {}, QStringLiteral("the empty text"));
        checkTokens(t, t.saveAs, {}, QStringLiteral("the file name"));
        // Every group needs a field. Footers may add {value} and the count tokens, and group
        // totals must name columns.
        for (const Group &g : t.groups) {
            if (g.field.isEmpty())
                fail(QStringLiteral("a [group] has no field"));
            // Other names of a header are the query's fields, known when it runs.
            Q_UNUSED(g.header);
            checkTokens(t, g.footer, countTokens(t) << QStringLiteral("value"), QStringLiteral("a group footer"));
            checkTotals(t, g.totals, QStringLiteral("a group"));
        }
        // The summary label gets the count tokens but not {value}, which belongs to groups.
        checkTokens(t, t.summaryLabel, countTokens(t), QStringLiteral("the summary"));
        checkTotals(t, t.summaryTotals, QStringLiteral("the summary"));
    }

    QString m_file;
    int m_line = 0;
};

// Built once, so numbers read the same on every system; for example, money shows as 1,234.50.
const QLocale &numberLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

// The stored form "yyyy-MM-dd HH:mm:ss" read without the general parser,
// which is slow on reports of thousands of rows.
QDateTime readDateTime(const QVariant &value)
{
    // Fast path for strings of exactly this shape; everything else falls through to toDateTime.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        // A non-digit clears *ok and yields 0. Nothing sets ok back to true, so one bad field
        // rejects the whole string.
        auto digits = [&](int at, int n, bool *ok) {
            int v = 0;
            for (int i = at; i < at + n; ++i) {
                const QChar c = s.at(i);
                if (!c.isDigit()) {
                    *ok = false;
                    return 0;
                }
                v = v * 10 + c.digitValue();
            }
            return v;
        };
        // Length 19, with separators at positions 4, 7, 10, 13 and 16, as in "yyyy-MM-dd
        // HH:mm:ss".
        if (s.size() == 19 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') && s.at(10) == QLatin1Char(' ')
            && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
            bool ok = true;
            // Out-of-range fields such as month 13 or hour 25 make the date or time invalid, and
            // the value then goes to toDateTime.
            const QDate d(digits(0, 4, &ok), digits(5, 2, &ok), digits(8, 2, &ok));
            const QTime t(digits(11, 2, &ok), digits(14, 2, &ok), digits(17, 2, &ok));
            // UTC: only the fields are shown, and local time would ask the
            // system's zone files on every value.
            if (ok && d.isValid() && t.isValid())
                return QDateTime(d, t, Qt::UTC);
        }
    }
    // Non-string values and strings of any other shape.
    return toDateTime(value);
}

// Pads to at least two digits: 7 becomes "07", while 2024 stays as it is.
QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Month/day/year, e.g. month 3, day 5 and year 2024 give "03/05/2024".
QString dateText(const QDate &d)
{
    return twoDigits(d.month()) + QLatin1Char('/') + twoDigits(d.day()) + QLatin1Char('/') + QString::number(d.year());
}

QString timeText(const QTime &t)
{
    // Hour 0 shows as 12 AM, 12 as 12 PM, and 13 as 01 PM; seconds are not shown.
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return twoDigits(h) + QLatin1Char(':') + twoDigits(t.minute()) + (t.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
}

}  // namespace

// A fresh Parser per call, so no line number or file name carries over between templates; errors
// throw ReportError.
ReportTemplate parseTemplate(const QString &text, const QString &fileName)
{
    return Parser(fileName).parse(text);
}

// Null or invalid values print as an empty string, whatever the format.
QString formatValue(const QVariant &value, Format format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (format) {
    case Format::Text:
        break;
    case Format::Date:
    case Format::Time:
    case Format::DateTime: {
        // A value that cannot be read as a date and time falls through to the plain text below.
        const QDateTime dt = readDateTime(value);
        if (!dt.isValid())
            break;
        if (format == Format::Date)
            return dateText(dt.date());
        if (format == Format::Time)
            return timeText(dt.time());
        return dateText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
    }
    case Format::Money:
    case Format::Integer: {
        bool ok = false;
        // Money shows two decimals with thousands grouping. Integer rounds to the nearest whole
        // number, e.g. 2.5 shows as 3. Non-numeric values fall through to plain text.
        const double d = value.toDouble(&ok);
        if (!ok)
            break;
        if (format == Format::Money)
            return numberLocale().toString(d, 'f', 2);
        return numberLocale().toString(qlonglong(qRound64(d)));
    }
    }
    // Text values and failed conversions: the generic text form, trimmed.
    return toText(value).trimmed();
}

}  // namespace platform::report
