#pragma once

#include <QString>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "server/Worklist.h"

// The patient search of the login component: out-patient visits of the
// patients whose names begin with what was typed (or of one hospital
// number), the newest first.
namespace server {

constexpr int kPatientSearchLimit = 500;
// Below this many visits of the typed last name, reading them all by name
// and sorting them by date is cheaper than walking the visits newest first
// until enough have the name.
constexpr int kPatientNameThreshold = 20000;

struct PatientCriteria {
    QString lastName;   // prefixes, case ignored; empty: any
    QString firstName;
    QString hospNum;    // exact; empty: any
};

enum class PatientSearchPlan { ByName, ByDate };

// Columns: "Reg #", "Patient ID", "Last Name", "First Name", "Middle Name",
// "Visit"; at most `limit` visits, newest first (then the higher number).
// Only visits whose patient has a master record with a last name are found.
platform::Recordset searchPatientVisits(platform::Database &db, const PatientCriteria &criteria,
                                        int limit = kPatientSearchLimit);
platform::Recordset searchPatientVisits(platform::Database &db, const PatientCriteria &criteria,
                                        PatientSearchPlan plan, int limit = kPatientSearchLimit);
// Picks the plan from a count of the visits of both names typed that stops at the threshold.
PatientSearchPlan choosePatientSearchPlan(platform::Database &db, const PatientCriteria &criteria);
SearchStatement patientSearchStatement(platform::Database &db, const PatientCriteria &criteria,
                                       PatientSearchPlan plan, int limit = kPatientSearchLimit);
SearchStatement patientSearchCountStatement(platform::Database &db, const PatientCriteria &criteria);

}  // namespace server
