#pragma once

#include <QStringList>

namespace app {

// "ostrevanic --report NAME.rpt --param VALUE ... [--database NAME] --pdf OUT.pdf"
// renders a report to PDF without a window.
bool isReportCommand(const QStringList &arguments);
int runReportCommand(const QStringList &arguments);

}  // namespace app
