#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// (vessel code, vessel name): adds a vessel to the code table. A blank code
// or name, or a code already on file, is refused so nothing is overwritten.
Recordset saveVessel(Database &db, const QVariantList &args)
{
    const QString code = argText(args, 0).trimmed();
    const QString name = argText(args, 1).trimmed();
    if (code.isEmpty() || name.isEmpty())
        throw DbError(QStringLiteral("A vessel needs a code and a name."));
    if (db.query(QStringLiteral("SELECT VesselCode FROM BUILD_FILE.tbCoVessel WHERE UPPER(VesselCode) = UPPER(?)"), {code})
            .recordCount()
        > 0)
        throw DbError(QStringLiteral("Vessel code %1 is already on file.").arg(code));
    db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {code, name});
    return {};
}

}  // namespace

// REGISTER: seafarer examinations, medical histories and vessels.
void registerRegister()
{
    Procedures::instance().add(QStringLiteral("REGISTER..spReg_SaveVessel"), saveVessel, Procedures::Access::Writes);
}

}  // namespace server::procedures
