#pragma once

namespace platform {
class CommandLine;
}

namespace app {

// "ostrevanic --report NAME.rpt --param VALUE ... [--database NAME] --pdf OUT.pdf
// [--text OUT.txt|-]" renders a report to PDF (and its text) without a
// window. Returns the process's exit status: 2 when the report or both
// outputs are missing.
int runReportCommand(const platform::CommandLine &commandLine);

}  // namespace app
