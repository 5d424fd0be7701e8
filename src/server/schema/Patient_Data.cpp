#include "server/Schema.h"
#include "server/schema/Columns.h"

#include "platform/db/Database.h"

namespace server::schemas {

using namespace server::col;

platform::DatabaseDef patientData()
{
    // Version 8: the name indexes hold the names as prefix searches read them.
    // Version 9: the first name leads an index of the master file and one of the keys.
    // Version 10: the master file in name order with the middle name (ixMasterNameMiddle).
    platform::DatabaseDef db{QStringLiteral("Patient_Data"), 11, {}, {}};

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
        // With HospNum in the name index, a search by name finds its
        // patients without reading their rows; the patient index also
        // searches by middle name alone.
        {{QStringLiteral("ixMasterName"), {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HospNum")}, false,
          {QStringLiteral("LastName"), QStringLiteral("FirstName")}},
         {QStringLiteral("ixMasterMiddleName"), {QStringLiteral("MiddleName"), QStringLiteral("HospNum")}, false,
          {QStringLiteral("MiddleName")}},
         {QStringLiteral("ixMasterFirstName"), {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("HospNum")},
          false, {QStringLiteral("FirstName"), QStringLiteral("LastName")}},
         // Version 10: a common middle name alone, walked in name order and
         // tested in the index.
         {QStringLiteral("ixMasterNameMiddle"),
          {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HospNum"), QStringLiteral("MiddleName")}, false,
          {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")}}}};
    // Its number with the names, given up when the worklist got its keys.
    db.tables.last().retiredIndexes = {QStringLiteral("ixMasterHospName")};

    // A seafarer's union, company and vessel beside the master record; the
    // "POST-EMPLOYMENT" worklist reads it. Nothing in this client writes it.
    db.tables << platform::TableDef{QStringLiteral("tbMaster2"),
                                    {text("HospNum", 15), text("UnionMember", 50), text("CompanyID", 10), text("VesselID", 10)},
                                    {QStringLiteral("HospNum")},
                                    {}};

    // Out-patient visits; IDNum is the visit (registration) number, the OPD
    // number followed by "B". OPDStatus "R" marks a revoked visit. AccountNum
    // is the account the visit is charged to and CompanyID its company; the
    // informant and the person responsible for the account are the visit's.
    // HospPlan "P"ersonal, "C"ompany, "I"nsurance; Consultationtype "W" with
    // bill; PatientType "N" new to the master file, "O" already in it;
    // UserID who registered or last updated the visit.
    db.tables << platform::TableDef{
        QStringLiteral("tbOutPatient"),
        {text("IDNum", 15), text("HospNum", 15), datetime("AdmDate"), text("PENum", 20), text("PEStatus", 10),
         text("Remarks", 200), datetime("ReleaseDate"), text("TimeIn", 20), text("TimeOut", 20),
         text("OPDStatus", 1), text("CompanyID", 10), text("DoctorID", 10),
         text("AccountNum", 20), text("ServiceID1", 10), text("ServiceID2", 10), text("ServiceID3", 10),
         text("ServiceID4", 10), text("ServiceID5", 10), text("DoctorID1", 10), text("DoctorID2", 10),
         text("HospPlan", 1), text("Consultationtype", 1), text("Weight"), text("Temperature"),
         text("BloodPressure"), text("BloodType"), text("PatientType", 1), text("PackageId", 20),
         text("InformantName", 50), text("InformantAddress", 50), text("InformantRelation", 30),
         text("InformantTelNum", 15), text("GuarantorName", 50), text("GuarantorAddress", 50),
         text("GuarantorTelnum", 50), text("GuarantorEmployer", 15), text("GuarantorEmployerAddress", 15),
         text("UserID", 20)},
        {QStringLiteral("IDNum")},
        // A day's visits, and a patient's visits, without reading the rows.
        {{QStringLiteral("ixOutPatientAdmDate"), {QStringLiteral("AdmDate"), QStringLiteral("HospNum"), QStringLiteral("IDNum")}, false},
         {QStringLiteral("ixOutPatientHospNumDate"), {QStringLiteral("HospNum"), QStringLiteral("AdmDate"), QStringLiteral("IDNum")}, false},
         // A company's visits, newest first (the package posting's company list).
         {QStringLiteral("ixOutPatientCompanyDate"), {QStringLiteral("CompanyID"), QStringLiteral("AdmDate")}, false}}};
    // The number alone, since ixOutPatientHospNumDate.
    db.tables.last().retiredIndexes = {QStringLiteral("ixOutPatientHospNum")};

    // The worklist's search key of every visit: its date with its patient's
    // names, so that "the first visits by name since a date" is one range of
    // one index, whichever of the two is narrower. Triggers keep it in step
    // with the visits and the master file. A visit without a master record
    // (or whose master record has no last name) has empty names here and
    // HasName 0; HasPENum is 1 when the visit carries a PE number. The names
    // are kept upper-case as search keys, so a typed prefix is one index
    // range on both engines; windows show the master file's own spelling.
    // The patient search reads it too: a patient's visits by name, newest first.
    const platform::TableDef keyTable{
        QStringLiteral("tbWorklistKey"),
        {{QStringLiteral("IDNum"), platform::ColType::Text, 15, true},
         text("HospNum", 15),
         datetime("AdmDate"),
         {QStringLiteral("LastName"), platform::ColType::Text, 30, true, QStringLiteral("''"), true},
         {QStringLiteral("FirstName"), platform::ColType::Text, 30, true, QStringLiteral("''"), true},
         {QStringLiteral("HasName"), platform::ColType::Int, 0, true, QStringLiteral("0")},
         {QStringLiteral("HasPENum"), platform::ColType::Int, 0, true, QStringLiteral("0")}},
        {QStringLiteral("IDNum")},
        {{QStringLiteral("ixWorklistKeyDate"),
          {QStringLiteral("AdmDate"), QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HospNum"),
           QStringLiteral("IDNum"), QStringLiteral("HasName"), QStringLiteral("HasPENum")},
          false},
         {QStringLiteral("ixWorklistKeyName"),
          {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HospNum"), QStringLiteral("IDNum"),
           QStringLiteral("AdmDate"), QStringLiteral("HasName"), QStringLiteral("HasPENum")},
          false},
         {QStringLiteral("ixWorklistKeyFirstName"),
          {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("HospNum"), QStringLiteral("IDNum"),
           QStringLiteral("AdmDate"), QStringLiteral("HasName"), QStringLiteral("HasPENum")},
          false}}};
    db.tables << keyTable;

    using Event = platform::TriggerDef::Event;
    // Inserts into `keyTable` the key of the visit named `visit`, whose
    // master record the FROM that follows joins as M.
    const QStringList keyColumns = {QStringLiteral("IDNum"), QStringLiteral("HospNum"), QStringLiteral("AdmDate"),
                                    QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("HasName"),
                                    QStringLiteral("HasPENum")};
    // The keys of the visits named `visit`, as a SELECT.
    auto visitKeys = [](const char *visit) {
        return QStringLiteral("SELECT %1.IDNum, %1.HospNum, %1.AdmDate, UPPER(COALESCE(M.LastName, '')), UPPER(COALESCE(M.FirstName, '')), "
                              "CASE WHEN M.LastName IS NULL THEN 0 ELSE 1 END, CASE WHEN %1.PENum IS NULL THEN 0 ELSE 1 END ")
            .arg(QString::fromLatin1(visit));
    };
    auto insertKeys = [visitKeys, keyColumns](const char *keyTable, const char *visit) {
        return QStringLiteral("INSERT INTO %1 (%2) ").arg(QString::fromLatin1(keyTable), keyColumns.join(QStringLiteral(", ")))
               + visitKeys(visit);
    };
    const QString addVisitKey = insertKeys("tbWorklistKey", "NEW")
                                + QStringLiteral("FROM (SELECT 1 AS One) X LEFT JOIN tbMaster M ON M.HospNum = NEW.HospNum;");
    const QString dropVisitKey = QStringLiteral("DELETE FROM tbWorklistKey WHERE IDNum = OLD.IDNum;");
    // The names of a patient's visits, from a master row (NEW) or none (OLD gone).
    auto nameVisitKeys = [](const char *row, bool named) {
        const QString r = QString::fromLatin1(row);
        return QStringLiteral("UPDATE tbWorklistKey SET LastName = %2, FirstName = %3, HasName = %4 "
                              "WHERE IDNum IN (SELECT IDNum FROM tbOutPatient WHERE HospNum = %1.HospNum);")
            .arg(r, named ? QStringLiteral("UPPER(COALESCE(%1.LastName, ''))").arg(r) : QStringLiteral("''"),
                 named ? QStringLiteral("UPPER(COALESCE(%1.FirstName, ''))").arg(r) : QStringLiteral("''"),
                 named ? QStringLiteral("CASE WHEN %1.LastName IS NULL THEN 0 ELSE 1 END").arg(r) : QStringLiteral("0"));
    };
    db.triggers = {
        {QStringLiteral("trWorklistVisitAdded"), QStringLiteral("tbOutPatient"), Event::Insert, {}, addVisitKey},
        {QStringLiteral("trWorklistVisitChanged"), QStringLiteral("tbOutPatient"), Event::Update,
         {QStringLiteral("IDNum"), QStringLiteral("HospNum"), QStringLiteral("AdmDate"), QStringLiteral("PENum")},
         dropVisitKey + QLatin1Char(' ') + addVisitKey},
        {QStringLiteral("trWorklistVisitRemoved"), QStringLiteral("tbOutPatient"), Event::Delete, {}, dropVisitKey},
        {QStringLiteral("trWorklistPatientAdded"), QStringLiteral("tbMaster"), Event::Insert, {}, nameVisitKeys("NEW", true)},
        {QStringLiteral("trWorklistPatientChanged"), QStringLiteral("tbMaster"), Event::Update,
         {QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName")},
         nameVisitKeys("OLD", false) + QLatin1Char(' ') + nameVisitKeys("NEW", true)},
        {QStringLiteral("trWorklistPatientRemoved"), QStringLiteral("tbMaster"), Event::Delete, {}, nameVisitKeys("OLD", false)},
    };

    // Files before version 6 lack the keys or kept the names as typed,
    // compared as other text: the table is made anew (with its owner, the
    // roles' grants and what else the site set on it), with upper-case
    // keys in byte order, from the visits the file holds.
    db.migrations << platform::Migration{6, [visitKeys, keyColumns, keyTable](platform::Database &d) {
        const QString database = QStringLiteral("Patient_Data");
        platform::rebuildTable(d, database, keyTable, platform::RebuiltRows::None);
        platform::deriveRows(d, database, keyTable.name, keyColumns,
                             visitKeys("A")
                                 + QStringLiteral("FROM Patient_Data.tbOutPatient A LEFT JOIN Patient_Data.tbMaster M "
                                                  "ON M.HospNum = A.HospNum"));
    }};

    return db;
}

}  // namespace server::schemas
