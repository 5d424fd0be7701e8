#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/procedures/Keys.h"

namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::Procedures;
using platform::Recordset;

namespace {

// A row when the hospital's master file knows the last name (case ignored).
Recordset validateLastName(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE UPPER(LastName) = UPPER(?) LIMIT 1"),
                    {argText(args, 0)});
}

// The hospital service of a code: column Service.
Recordset loadService(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT ServiceID, Service FROM BUILD_FILE.tbCoService WHERE ServiceID = ?"),
                    {argText(args, 0)});
}

// The doctor of a code: columns LastName, FirstName, MiddleName.
Recordset loadDoctor(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT DoctorID, LastName, FirstName, MiddleName FROM BUILD_FILE.tbCoDoctor WHERE DoctorID = ?"),
                    {argText(args, 0)});
}

}  // namespace

// Patient_Data: admission and out-patient procedures, the department's numbers and updates.
void registerPatientData()
{
    auto &p = Procedures::instance();
    p.add(QStringLiteral("Patient_Data..sp_Adm_ValidateLastName"), validateLastName);
    p.add(QStringLiteral("Patient_Data..sp_Adm_LoadService"), loadService);
    p.add(QStringLiteral("Patient_Data..sp_Adm_LoadDoctor"), loadDoctor);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRequestNum"),
          drawNumber(QStringLiteral("RequestNum"), QStringLiteral("RequestNum")), Procedures::Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRefNum"),
          drawNumber(QStringLiteral("RefNum"), QStringLiteral("RefNum")), Procedures::Access::Writes);
}

}  // namespace server::procedures
