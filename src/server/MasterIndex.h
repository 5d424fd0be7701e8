#pragma once

#include <QString>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Worklist.h"

// The master patient index's search: patients by the beginnings of their
// names (Patient_Data..sp_AOPD_MasterPatientSearch).
namespace server {

// The list's length and one row beyond, which tells the window that more matched.
constexpr int kMasterSearchLimit = platform::kListLimit + 1;

// Patients of a middle name given alone below this many are read by that
// name and sorted; more are walked in name order until the list is full,
// reading at most about the list's length times the master file over this
// many index entries.
constexpr int kMasterMiddleNameThreshold = 10000;

// The statement of a search by last, first and middle name beginnings (case
// ignored; "" or "-" is not given), the first kMasterSearchLimit by last and
// first name; an empty statement when no name is given. Benchmarks run it on
// the bare engine too.
WorklistStatement masterSearchStatement(platform::Database &db, const QString &lastName, const QString &firstName,
                                        const QString &middleName);

}  // namespace server
