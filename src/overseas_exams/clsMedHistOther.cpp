/*
 * Defines the other-country medical-history record once. Its saved members are the shared record's
 * columns, it saves through VesTrel..spVes_SaveMedHistOtherCountry, and it views the record's
 * table keyed by HospNum. gMedHistOther holds the single TextRecord built from that definition.
 */
#include "overseas_exams/clsMedHistOther.h"

#include "server/records/MedicalHistories.h"

namespace overseas_exams {

const app::TextRecordDef &clsMedHistOther()
{
    // The lambda runs only on the first call, so every caller shares one fully built definition.
    static const app::TextRecordDef def = [] {
        const server::records::RecordDef &record = server::records::otherCountryMedicalHistory();
        app::TextRecordDef d;
        d.name = QStringLiteral("clsMedHistOther");
        d.saved = record.columnNames();
        d.saveProcedure = QStringLiteral("VesTrel..spVes_SaveMedHistOtherCountry");
        d.viewTable = record.qualifiedTable();
        d.viewKey = QStringLiteral("HospNum");
        return d;
    }();
    return def;
}

app::TextRecord &gMedHistOther()
{
    static app::TextRecord record(clsMedHistOther());
    return record;
}

}  // namespace overseas_exams
