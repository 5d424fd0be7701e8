/*
 * Builds the Taiwan record once into a function-local static, keyed by IDNum plus the per-request
 * slip and revision. Each placeholder uses up a number, so the columns after it keep their places
 * in the call. saveResult refuses any text sent to a placeholder, and the table has no column for
 * it.
 */
#include "server/records/TaiwanExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildTaiwanExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPETaiwan"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName"});
    // Value 7; the Taiwan store in ResultStores lists results by this column.
    r.add(col::datetime("ExamDate"));
    r.texts({"PassportNum"});
    r.placeholder("Unused9");
    // Height is value 10 and LocoRemarks value 44.
    r.texts({"Height", "HTRemarks", "Weght", "WTRemarks", "BP", "BPRemarks", "Pulse", "PulseRemarks", "Skin",
             "SkinRemarks", "VisionR", "VisionL", "VisionRemarks", "Ears", "EarsRemarks", "Eyes", "EyesRemarks",
             "Heart", "HeartRemarks", "Lungs", "LungsRemarks", "Liver", "LiverRemarks", "Spleen", "SpleenRemarks",
             "Thyroid", "ThyroidRemarks", "Lymph", "LymphRemarks", "External", "ExternalRemarks", "Hernia",
             "HerniaRemarks", "Locomotor", "LocoRemarks"});
    r.placeholder("Unused45");
    r.placeholder("Unused46");
    // Others to Malaria are values 47 to 56; Tuberculosis follows the placeholder at 57 as value
    // 58.
    r.texts({"Others", "LMP", "HIV", "Screening", "Confirmatory", "Syphilis", "SyphilisA", "Hepatitis", "HepatitisA",
             "Malaria"});
    r.placeholder("Unused57");
    r.texts({"Tuberculosis", "Stool", "Pregnancy", "MorphinePos", "MorphineNeg", "AmphetaminePos", "AmphetamineNeg"});
    r.placeholder("Unused65");
    r.placeholder("Unused66");
    // Values 67 to 69, after the placeholders at 65 and 66.
    r.texts({"Remarks", "Examiner", "DeptHead"});
    return r.take();
}

}  // namespace

const RecordDef &taiwanExamination()
{
    static const RecordDef record = buildTaiwanExamination();
    return record;
}

}  // namespace server::records
