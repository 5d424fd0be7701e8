#pragma once

// Registration of the stored procedures, one function per group; each lives
// in procedures/<group>.cpp and is called by server::registerProcedures().
namespace server::procedures {

void registerCommon();
void registerPatientData();  // Patient_Data: admission and out-patient procedures, the department's numbers and updates
void registerBuildFile();  // BUILD_FILE: help procedures for packages, revenue codes, exams and sections
void registerVestrel();  // Vestrel: the department's requests, charges, results and searches
void registerRegister();  // REGISTER: seafarer examinations, medical histories and vessels
void registerVisits();  // out-patient visits, their master records, bills and the master patient index
void registerRequestRecords();  // Vestrel: the out-patient request records
void registerEarlierExamination();  // Vestrel: the earlier general examination's record search
void registerTaiwanExamination();  // Vestrel: the Taiwan examination's look-up and its results of a patient
void registerSearches();  // the searches of the search, inquiry and company windows, and the charge check
void registerCharges();  // packages, control numbers, charge lines, requests, cancellations
void registerStation();  // the sections' exam lists, the log book, consultations, department patients

}  // namespace server::procedures
