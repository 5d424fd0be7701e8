#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/report/Report.h"

// The report service: every printout of the client is prepared here and
// shown in a new modal frmReportView.

// The report being prepared and shown; the viewer releases it when it closes.
extern std::shared_ptr<platform::report::Report> gReport;

// The folder callers put in front of a template's name ("<folder>\X.rpt").
QString programFolder();

// Prepares gReport from the template at reportPath (only its file name
// counts, see platform::report::findTemplate): an empty database name
// becomes "VesTrel" in the caller's variable; the hospital's name and
// address go into the header; every table of the template moves to the
// named database; parameter i receives parameters[i] (surplus values
// unused, fields beyond the last value get none); the data is read.
// A failure (template missing or not valid, a value a field refuses, a
// query the database refuses) is shown to the user, naming the template,
// and leaves no report: the return is then false.
bool ModFunc_PrepareReport(QString &databaseName, const QString &reportPath, const QVariantList &parameters);

// Shows gReport in a new modal viewer with the group tree or without, under
// the caption; returns when the user has closed it. Nothing is shown when
// no report is prepared.
void ModFunc_ShowReport(bool showGroupTree, const QString &caption, bool directPrint);

namespace app {

// The preparation of ModFunc_PrepareReport without the message: throws
// platform::report::ReportError. Leaves gReport alone.
std::shared_ptr<platform::report::Report> prepareReport(QString &databaseName, const QString &reportPath,
                                                        const QVariantList &parameters);

}  // namespace app
