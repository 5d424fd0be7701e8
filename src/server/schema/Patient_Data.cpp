#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

platform::DatabaseDef patientData()
{
    platform::DatabaseDef db{QStringLiteral("Patient_Data"), 1, {}, {}};

    db.tables << platform::TableDef{QStringLiteral("tbHospitalInfo"),
                                    {text("Company", 100), text("Address1", 200), text("MTSServerName", 50)},
                                    {},
                                    {}};

    // Counters behind the server numbers (hospital, visit, request, charge slip).
    db.tables << platform::TableDef{QStringLiteral("tbCounter"),
                                    {{QStringLiteral("Name"), platform::ColType::Text, 40, true},
                                     {QStringLiteral("Value"), platform::ColType::BigInt, 0, true, QStringLiteral("0")}},
                                    {QStringLiteral("Name")},
                                    {}};

    // The master patient file.
    db.tables << platform::TableDef{
        QStringLiteral("tbMaster"),
        {text("HospNum", 15), text("LastName", 30), text("FirstName", 30), text("MiddleName", 30),
         text("CardNumber", 20), text("Sex", 1), text("CivilStatus", 1), datetime("BirthDate"), integer("Age"),
         text("HouseStreet", 100), text("Barangay", 50), text("Province", 50), text("ZipCode", 10),
         text("TelNum", 30), text("Occupation", 50), text("Employer", 100), text("EmployerAddress", 200),
         text("EmployerTelNum", 30), text("NationalityID", 10), text("ReligionID", 10)},
        {QStringLiteral("HospNum")},
        // With HospNum in the name index, and the names in the number index,
        // a search reaches patients and their visits without reading rows.
        {{QStringLiteral("ixMasterName"), {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HospNum")}, false},
         {QStringLiteral("ixMasterHospName"), {QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName")}, false}}};

    // Out-patient visits; IDNum is the visit (registration) number.
    db.tables << platform::TableDef{
        QStringLiteral("tbOutPatient"),
        {text("IDNum", 15), text("HospNum", 15), datetime("AdmDate"), text("PENum", 20), text("PEStatus", 10),
         text("Remarks", 200), datetime("ReleaseDate"), text("TimeIn", 20), text("TimeOut", 20),
         text("OPDStatus", 1), text("CompanyID", 10), text("DoctorID", 10)},
        {QStringLiteral("IDNum")},
        // Both cover the worklist's search (date, patient, visit number)
        // from either end without reading the visits themselves.
        {{QStringLiteral("ixOutPatientAdmDate"), {QStringLiteral("AdmDate"), QStringLiteral("HospNum"), QStringLiteral("IDNum")}, false},
         {QStringLiteral("ixOutPatientHospNumDate"), {QStringLiteral("HospNum"), QStringLiteral("AdmDate"), QStringLiteral("IDNum")}, false}}};

    return db;
}

}  // namespace server::schemas
