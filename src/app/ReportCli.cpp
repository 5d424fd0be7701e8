#include "app/ReportCli.h"

#include <QTextStream>

namespace app {

bool isReportCommand(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--report"));
}

int runReportCommand(const QStringList &)
{
    QTextStream(stderr) << "Reports are not available in this build.\n";
    return 2;
}

}  // namespace app
