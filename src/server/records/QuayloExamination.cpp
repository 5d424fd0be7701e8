/*
 * Describes the Quaylo examination row, keyed by IDNum and built once on first use, with 113
 * columns. They are HospNum and IDNum, then 25 identity, vital-sign, acuity and hearing texts, 19
 * regions each as flag and finding, 32 teeth and 15 result texts, with Transdate last.
 */
#include "server/records/QuayloExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildQuayloExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPEQuaylo"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName", "CompanyCode", "Height", "Weight", "BP", "Pulse",
             "Respiration", "Built", "U_FarOD", "C_FarOD", "U_FarOS", "C_FarOS", "U_NearOD", "C_NearOD", "U_NearOS",
             "C_NearOS", "Vision", "U_HearAD", "C_HearAD", "U_Audio", "C_Audio", "Speech"});
    // The regions, Skin to Dental, take values 28 to 65.
    r.texts({"Skin", "SkinFinding", "Head", "HeadFinding", "Eyes", "EyesFinding", "Pupils", "PupilsFinding", "Ears",
             "EarsFinding", "Nose", "NoseFinding", "Mouth", "MouthFinding", "Neck", "NeckFinding", "Chest",
             "ChestFinding", "Lungs", "LungsFinding", "Heart", "HeartFinding", "Abdomen", "AbdomenFinding", "Back",
             "Backfinding", "Anus", "AnusFinding", "GU", "GuFinding", "Inguinals", "InguinalsFinding", "Reflexes",
             "ReflexesFinding", "Extremities", "ExtremFinding", "Dental", "DentalFinding"});
    // The teeth hold what was typed, a blank too.
    for (const char *quadrant : {"UpperR", "UpperL", "LowerR", "LowerL"})
        for (int i = 1; i <= 8; ++i)
            r.add({QString::fromLatin1(quadrant) + QString::number(i), platform::ColType::Text, 1});
    // The teeth are values 66 to 97, so XrayExam is 98 and Details 112, before Transdate at 113.
    r.texts({"XrayExam", "XrayFinding", "CBCFinding", "UrinalysisFinding", "StoolFinding", "VDRLFinding", "ECGFinding",
             "PsychoFinding", "BloodType", "Others", "Remarks", "Recomendation", "Examiner", "DeptHead", "Details"});
    r.add(col::datetime("Transdate"));
    return r.take();
}

}  // namespace

const RecordDef &quayloExamination()
{
    static const RecordDef record = buildQuayloExamination();
    return record;
}

}  // namespace server::records
