#include "server/Schema.h"
#include "server/schema/Columns.h"
#include "server/Server.h"

namespace server::schemas {

using namespace server::col;

// The STATION database: the exam lists of the X-ray, laboratory and other
// sections, one table per section, read whole by the section-exam lists.
platform::DatabaseDef station()
{
    platform::DatabaseDef db{QStringLiteral("STATION"), 2, {}, {}};
    const QStringList sections = {QStringLiteral("XrayExams"),  QStringLiteral("LaboratoryExams"),
                                  QStringLiteral("UltraExams"), QStringLiteral("CTExams"),
                                  QStringLiteral("AudioExams"), QStringLiteral("NuclearExams"),
                                  QStringLiteral("HSExams")};
    for (const QString &section : sections)
        db.tables << platform::TableDef{section, {text("code", 10), text("Description", 100)}, {QStringLiteral("code")}, {}};
    // The lists are reference rows: a file of version 1 gets them too.
    db.migrations << platform::Migration{2, [sections](platform::Database &d) {
        for (const QString &section : sections)
            server::loadSeedTable(d, QStringLiteral("STATION"), section);
    }};
    return db;
}

}  // namespace server::schemas
