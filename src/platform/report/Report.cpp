/*
 * Finds a report template, keeps the table locations and parameter values chosen for it, and turns
 * them into laid-out pages. open() resolves the path with findTemplate, reads the file as UTF-8,
 * parses it and wraps it in a Report through fromTemplate. The caller then sets locations and adds
 * parameter values. run() binds those values, substitutes the locations into the SQL, queries the
 * database and hands the rows, with a render context of header texts, parameter texts and the
 * picture, to layoutReport.
 */
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QStandardPaths>

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

namespace platform::report {

QString templateFileName(const QString &path)
{
    // lastIndexOf gives -1 when neither separator occurs, so the whole path is kept; "C:\r\X.rpt"
    // and "r/X.rpt" both give "X.rpt".
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1).trimmed();
}

QString findTemplate(const QString &path)
{
    const QString name = templateFileName(path);
    if (name.isEmpty())
        return {};
    // A set override folder that lacks the file does not stop the search; the later places are
    // still tried.
    const QString overrideDir = qEnvironmentVariable("OSTREVANIC_REPORTS");
    if (!overrideDir.isEmpty()) {
        const QString candidate = QDir(overrideDir).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    const QString asGiven = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A bare name with no folder part is never looked up relative to the working folder, only in
    // the override folder and the built-in resources.
    if (asGiven.contains(QLatin1Char('/')) && QFileInfo(asGiven).isFile())
        return asGiven;
    const QString builtIn = QStringLiteral(":/reports/") + name;
    if (QFileInfo(builtIn).isFile())
        return builtIn;
    return {};
}

QString relocateTable(const QString &location, const QString &database)
{
    const int dot = location.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return database + QLatin1Char('.') + location;
    // Everything from the first dot is kept, so "a.b.c" moved to "d" gives "d.b.c".
    return database + location.mid(dot);
}

static QString &pictureFolderSetting()
{
    // A function-local static: one setting for the whole process, and empty means the default
    // folder below.
    static QString folder;
    return folder;
}

QString pictureFolder()
{
    if (!pictureFolderSetting().isEmpty())
        return pictureFolderSetting();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("pictures"));
}

void setPictureFolder(const QString &folder)
{
    pictureFolderSetting() = folder;
}

QDate parseParameterDate(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried in order and the first that yields a valid date wins; empty or unmatched
    // text falls through to an invalid QDate.
    for (const char *format : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

Report::Report(ReportTemplate templ) : m_templ(std::move(templ))
{
    // m_locations and m_values are sized here to match the template's tables and parameters, one
    // entry per index, and are never resized afterwards.
    for (const TableRef &t : m_templ.tables)
        m_locations << t.location;
    for (int i = 0; i < m_templ.parameters.size(); ++i)
        m_values << QVariantList{};
}

std::shared_ptr<Report> Report::fromTemplate(ReportTemplate templ)
{
    // The constructor is private, so std::make_shared cannot reach it and plain new is used
    // instead.
    return std::shared_ptr<Report>(new Report(std::move(templ)));
}

std::shared_ptr<Report> Report::open(const QString &path)
{
    const QString name = templateFileName(path);
    const QString found = findTemplate(path);
    if (found.isEmpty())
        throw ReportError(QStringLiteral("The report template \"%1\" was not found.").arg(name.isEmpty() ? path : name));
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report template \"%1\" could not be read: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll gives no failure flag of its own, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("The report template \"%1\" could not be read: %2").arg(name, file.errorString()));
    return fromTemplate(parseTemplate(QString::fromUtf8(bytes), name));
}

void Report::setTableLocation(int index, const QString &location)
{
    // Each dot-separated part must pass isIdentifier, because resolvedSql pastes the location into
    // the SQL as plain text.
    for (const QString &part : location.split(QLatin1Char('.')))
        if (!isIdentifier(part))
            throw ReportError(QStringLiteral("The report \"%1\" cannot read its table from \"%2\": not a database table name.")
                                  .arg(fileName(), location));
    m_locations[index] = location;
}

void Report::addParameterValue(int index, const QVariant &value)
{
    const ParameterField &field = m_templ.parameters.at(index);
    // Null values, empty text and QDate or QDateTime values are accepted unchecked; only non-empty
    // text must parse as a date.
    if (field.isDate && !value.isNull()) {
        const bool typed = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
        const QString text = value.toString().trimmed();
        if (!typed && !text.isEmpty() && !parseParameterDate(text).isValid())
            throw ReportError(QStringLiteral("The report \"%1\" needs a date (mm/dd/yyyy) for %2, not \"%3\".")
                                  .arg(fileName(), field.name, text));
    }
    // Values accumulate, but parameterText and bindValue read only the first one.
    m_values[index] << value;
}

QString Report::suggestedFileName() const
{
    // Dates in a file name sort by themselves and hold no slash.
    auto valueOf = [this](int i) {
        const QString shown = parameterText(i);
        if (m_templ.parameters.at(i).isDate && !shown.isEmpty())
            return parseParameterDate(shown).toString(QStringLiteral("yyyy-MM-dd"));
        return shown;
    };
    QString name = m_templ.saveAs;
    if (name.isEmpty()) {
        QStringList dates;
        for (int i = 0; i < parameterCount(); ++i)
            if (m_templ.parameters.at(i).isDate && !valueOf(i).isEmpty() && !dates.contains(valueOf(i)))
                dates << valueOf(i);
        name = m_templ.title + QLatin1Char(' ') + dates.join(QStringLiteral(" to "));
    } else {
        for (int i = 0; i < parameterCount(); ++i)
            name.replace(QLatin1Char('{') + m_templ.parameters.at(i).name + QLatin1Char('}'), valueOf(i), Qt::CaseInsensitive);
    }
    static const QRegularExpression notInAFileName(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // Forbidden characters become "-", and simplified() then collapses runs of whitespace and
    // trims the ends.
    name = name.replace(notInAFileName, QStringLiteral("-")).simplified();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QFileInfo(m_templ.fileName).completeBaseName();
    return name;
}

QString Report::parameterText(int index) const
{
    const QVariantList &values = m_values.at(index);
    if (values.isEmpty())
        return {};
    const QVariant &v = values.first();
    if (m_templ.parameters.at(index).isDate) {
        QDate d;
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            d = v.toDate();
        else
            d = parseParameterDate(v.toString());
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    }
    return v.toString();
}

QVariant Report::bindValue(const Bind &bind) const
{
    // The bind must name a parameter of the template, because its index is used to read m_values
    // directly.
    const int index = m_templ.parameterIndex(bind.parameter);
    const QVariantList &values = m_values.at(index);
    // A field that received no value binds null, and matches nothing.
    if (values.isEmpty() || values.first().isNull())
        return QVariant();
    if (!m_templ.parameters.at(index).isDate)
        return values.first().toString();
    const QVariant &v = values.first();
    QDate d = (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) ? v.toDate()
                                                                                      : parseParameterDate(v.toString());
    if (!d.isValid())
        return QVariant();
    // The date binds as the start of that day shifted by dayOffset; an offset of 1 on day D gives
    // midnight at the start of D+1.
    return d.addDays(bind.dayOffset).startOfDay();
}

QString Report::resolvedSql() const
{
    QString sql = m_templ.sql;
    for (int i = 0; i < m_locations.size(); ++i)
        sql.replace(QLatin1Char('{') + m_templ.tables.at(i).alias + QLatin1Char('}'), m_locations.at(i));
    return sql;
}

void Report::run(Database &db)
{
    QVariantList binds;
    for (const Bind &b : m_templ.binds)
        binds << bindValue(b);
    Recordset rows;
    try {
        rows = db.query(resolvedSql(), binds);
    } catch (const DbError &e) {
        // A DbError is rethrown as a ReportError that names the template file.
        throw ReportError(QStringLiteral("The report \"%1\" could not read its data: %2").arg(fileName(), e.message()));
    }
    RenderContext context;
    context.company = m_company;
    context.address = m_address;
    // Without setPrintedAt, the footer shows the time of the run.
    context.printed = m_printed.isValid() ? m_printed : QDateTime::currentDateTime();
    for (int i = 0; i < parameterCount(); ++i)
        context.parameters.insert(parameterName(i).toLower(), parameterText(i));
    // Read now: the report keeps the picture it was prepared with.
    if (!m_templ.picture.isEmpty())
        context.picture = QImage(QDir(pictureFolder()).filePath(m_templ.picture));
    // If layoutReport throws, m_document keeps its earlier pages and m_ran keeps its earlier
    // value.
    m_document = layoutReport(m_templ, rows, context);
    m_ran = true;
}

}  // namespace platform::report
