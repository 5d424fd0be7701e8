/*
 * Describes the other-country examination row, 133 columns keyed by IDNum and built once on first
 * use. numbered appends prefix1 to prefixN as text, so every column but ResultDate is text.
 */
#include "server/records/OtherCountryExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildOtherCountryExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPEOtherCountry"), {QStringLiteral("IDNum")});
    r.perRequest();
    auto numbered = [&](const char *prefix, int count) {
        for (int i = 1; i <= count; ++i)
            r.add({QString::fromLatin1(prefix) + QString::number(i), platform::ColType::Text});
    };
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "AccountNum", "Employer", "Telephone", "CivilStatus", "Age", "PassportNum", "Height",
             "Weight", "BP", "Pulse", "Respiration", "BodyBuilt", "VisualAcuity", "FarVisionOD1", "FarVisionOD2",
             "FarVisionOS1", "FarVisionOS2", "NearVisionOD1", "NearVisionOD2", "NearVisionOS1", "NearVisionOS2",
             "ColorVision1", "ColorVision2", "Hearing1", "Hearing2"});
    // The "Normal" marks are kept as sent ("1"/"0"), like every other value.
    numbered("PE", 23);
    // PE1 to PE23 are values 29 to 51, and PEFindings1 to PEFindings23 are 52 to 74.
    numbered("PEFindings", 23);
    // Teeth UpperR1 to LowerL8 take values 75 to 106.
    for (const char *quadrant : {"UpperR", "UpperL", "LowerR", "LowerL"})
        numbered(quadrant, 8);
    r.texts({"XrayChest", "ChestNormal", "ChestFindings", "ECGNormal", "ECGFindings", "UrineNormal", "UnrineFindings",
             "CBCNormal", "CBCFindings", "BloodType", "Fecalysis", "FecalysisFindings", "HIV", "HIVFindings1",
             "HIVFindings2", "Syphilis", "SyphilisFindings", "Hepatitis", "HepatitisFindings", "Malaria",
             "PsychologicalTest", "OtherExams", "Remarks", "Recommendations", "Examiner", "DeptHead"});
    // After the 26 result texts, values 107 to 132, ResultDate is the last value, 133.
    r.add(col::datetime("ResultDate"));
    return r.take();
}

}  // namespace

const RecordDef &otherCountryExamination()
{
    static const RecordDef record = buildOtherCountryExamination();
    return record;
}

}  // namespace server::records
