/*
 * Builds the three text-record definitions of the hospital-edition record from their server record
 * descriptions. Each definition is made once on its first call and shared by reference.
 */
#include "hospital_record/HospitalRecords.h"

#include "server/records/HospitalEditionRecords.h"

namespace hospital_record {

namespace {

// Every definition gets the same view key (IDNum), error prefix and per-request setting. Only the
// name, the stored columns in their save order, the save procedure and the view table differ
// between records.
app::TextRecordDef recordOf(const char *name, const server::records::RecordDef &record, const char *saveProcedure)
{
    app::TextRecordDef d;
    d.name = QString::fromLatin1(name);
    d.saved = record.columnNames();
    d.saveProcedure = QString::fromLatin1(saveProcedure);
    d.viewTable = record.qualifiedTable();
    d.viewKey = QStringLiteral("IDNum");
    d.errorPrefix = QStringLiteral("error : ");
    d.perRequest = true;
    return d;
}

}  // namespace

const app::TextRecordDef &clsMedHistTVN()
{
    static const app::TextRecordDef def =
        recordOf("clsMedHistTVN", server::records::medicalHistoryTVN(), "Vestrel..spVes_SaveMedicalHistoryTVN");
    return def;
}

const app::TextRecordDef &clsPhyExamTVN()
{
    static const app::TextRecordDef def =
        recordOf("clsPhyExamTVN", server::records::physicalExamTVN(), "Vestrel..spVes_SavePhysicalExamTVN");
    return def;
}

const app::TextRecordDef &clsPhyExamTVNOthers()
{
    static const app::TextRecordDef def =
        recordOf("clsPhyExamTVNOthers", server::records::phyExamOthersTVN(), "Vestrel..spVes_SavePhyExamTVNOthers");
    return def;
}

}  // namespace hospital_record
