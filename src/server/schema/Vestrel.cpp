#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The Vestrel database: the department's requests, charges, package and result stores.
platform::DatabaseDef vestrel()
{
    platform::DatabaseDef db{QStringLiteral("Vestrel"), 2, {}, {}};

    // Examination requests: one row per package registration of an
    // admission (IDNum, "WALKIN" for a walk-in); Category is the package code,
    // RefNum the charge slip, an empty Status an open request.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelRequest"),
        {text("IDNum", 15), text("HospNum", 15), text("ControlNum", 20), text("LastName", 30), text("FirstName", 30),
         text("MiddleName", 30), text("AccountNum", 20), text("DoctorID", 10), text("CaseType", 1),
         text("Category", 20), text("RefNum", 20), text("Status", 1), text("Employer", 100), datetime("TransDate"),
         text("UserID", 20)},
        {},
        {{QStringLiteral("ixVestrelRequestIDNum"), {QStringLiteral("IDNum")}, false},
         {QStringLiteral("ixVestrelRequestTransDate"), {QStringLiteral("TransDate")}, false}}};

    // Charge lines: one row per exam charged on a charge slip (RefNum), from a
    // package registration (PackageID set) or an additional charge.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelCharges"),
        {text("HospNum", 15), text("IDNum", 15), text("RequestNum", 20), text("ItemID", 10), money("Amount"),
         text("DoctorID", 10), text("UserID", 20), text("RefNum", 20), text("AccountNum", 20), text("RevenueID", 10),
         text("PackageID", 20), datetime("TransDate"), text("Status", 1)},
        {},
        {{QStringLiteral("ixVestrelChargesRefNum"), {QStringLiteral("RefNum")}, false},
         {QStringLiteral("ixVestrelChargesTransDate"), {QStringLiteral("TransDate")}, false}}};

    // Out-patient request records: the patient's personal data, the visit,
    // the request and one requested item, as the request record class saves
    // and loads them (every value as the client holds it, text). RecordID
    // orders a patient's records; UserID is who saved the row.
    {
        QList<platform::ColumnDef> columns{serial("RecordID")};
        for (const char *name : {"HospNum", "IDNum", "ControlNum", "LastName", "FirstName", "MiddleName", "Sex",
                                 "CivilStatus", "Birthdate", "Age", "Street", "Barangay", "Town", "Nationality",
                                 "TelNumber", "Spouse", "Father", "Mother", "WorkStat", "SSS", "CompanyCode",
                                 "RequestNum", "OPDNum", "OPDDate", "TransNum", "Transdate", "RequestDoctor",
                                 "ReqStatus", "RecStatus", "RefNum", "ItemCode", "ItemDesc", "UserID"})
            columns << text(name);
        db.tables << platform::TableDef{QStringLiteral("tbVesRequestRecord"),
                                        columns,
                                        {QStringLiteral("RecordID")},
                                        {{QStringLiteral("ixVesRequestRecordHospNum"), {QStringLiteral("HospNum")}, false},
                                         {QStringLiteral("ixVesRequestRecordLastName"), {QStringLiteral("LastName")}, false}}};
    }

    return db;
}

}  // namespace server::schemas
