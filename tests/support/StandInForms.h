#pragma once

#include <QString>
#include <QStringList>

// Stand-ins for the task windows of later subsystems, registered under
// their names, for the tests of the windows that fill and open them. Each
// carries the controls its openers write and records in one log, in order:
//   "frmPERegister load"             its load step ran
//   "frmPERegister txtSname=SANTOS"  a write (option groups: "optSex=1",
//                                    the element chosen; date pickers the
//                                    date as yyyy-MM-dd)
//   "gExaminerCode=D001"             a module value changed since the last entry
//   "frmPERegister activate"         its activate step ran (it was shown)
// A write made by a window's own load step is recorded after its "load".
namespace standins {

// The windows: the package registration and its editing, the out-patient
// request and consultation, both result-entry sheets of the form slot, the
// client forms with their companions, the country forms and the hospital
// edition's record.
const QStringList &names();

// Registers every stand-in (a window of the same name is replaced) and
// empties the log.
void registerStandIns();

QStringList &log();
void clearLog();
// The log entries of one window, without the window's name.
QStringList entriesOf(const QString &window);

}  // namespace standins
