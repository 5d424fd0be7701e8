#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

namespace platform {
class Database;
}

namespace platform::report {

// Where templates are found. The caller gives a path ("<program folder>\X.rpt");
// only its file name counts. In this order: the folder named by the
// environment variable OSTREVANIC_REPORTS, the path itself when that file
// exists, the templates built into the program (:/reports/).
QString findTemplate(const QString &path);
// The file name part of a path written with "\" or "/".
QString templateFileName(const QString &path);

// A table location moved to another database: the database name followed by
// everything from the location's first "." ("Vestrel.tbX" -> "Patient_Data.tbX").
// A location without a "." is taken as a table of that database.
QString relocateTable(const QString &location, const QString &database);

// One report: an opened template with its table locations, the current
// values of its parameter fields, the hospital's name and address, and,
// once run, its pages.
class Report {
public:
    // Opens the template of a path (see findTemplate); throws ReportError
    // naming the file when it is missing, unreadable or not valid.
    static std::shared_ptr<Report> open(const QString &path);
    static std::shared_ptr<Report> fromTemplate(ReportTemplate templ);

    const ReportTemplate &templ() const { return m_templ; }
    QString fileName() const { return m_templ.fileName; }

    // The header's hospital name and address.
    void setCompanyName(const QString &name) { m_company = name; }
    QString companyName() const { return m_company; }
    void setCompanyAddress(const QString &address) { m_address = address; }
    QString companyAddress() const { return m_address; }

    // The report's tables, in the template's order.
    int tableCount() const { return int(m_locations.size()); }
    QString tableAlias(int index) const { return m_templ.tables.at(index).alias; }
    QString tableLocation(int index) const { return m_locations.at(index); }
    // Throws ReportError unless every part of the location is a plain name.
    void setTableLocation(int index, const QString &location);

    // The parameter fields, in order, and their current values.
    int parameterCount() const { return int(m_templ.parameters.size()); }
    QString parameterName(int index) const { return m_templ.parameters.at(index).name; }
    // Throws ReportError when a date field gets a text that is not a date.
    void addParameterValue(int index, const QVariant &value);
    QVariantList parameterValues(int index) const { return m_values.at(index); }
    // The first current value as the report shows it ("" when none).
    QString parameterText(int index) const;
    // The name a saved PDF is offered, without ".pdf": the template's file
    // name with its parameters, or its title and its dates (yyyy-MM-dd), with
    // what a file name cannot hold replaced by "-".
    QString suggestedFileName() const;

    // Runs the query on the database and lays out the pages. Throws
    // ReportError (a query that fails names the template).
    void run(Database &db);
    bool hasRun() const { return m_ran; }
    const ReportDocument &document() const { return m_document; }
    // The SQL as it runs, with the tables at their current locations.
    QString resolvedSql() const;

    // For tests and the benchmark: the print time shown in the footer.
    void setPrintedAt(const QDateTime &when) { m_printed = when; }

private:
    explicit Report(ReportTemplate templ);
    QVariant bindValue(const Bind &bind) const;

    ReportTemplate m_templ;
    QString m_company;
    QString m_address;
    QStringList m_locations;
    QList<QVariantList> m_values;
    ReportDocument m_document;
    QDateTime m_printed;
    bool m_ran = false;
};

// The per-user folder of the files a report shows (the examinee's picture):
// "pictures" in the user's application data folder unless set (tests).
QString pictureFolder();
void setPictureFolder(const QString &folder);

// A parameter text as a date: "mm/dd/yyyy" (leading zeros optional) or
// "yyyy-mm-dd"; an invalid date otherwise.
QDate parseParameterDate(const QString &text);

}  // namespace platform::report
