/*
 * Builds the Selbrook record once, on first use, into a function-local static, so the reference
 * and column pointers it hands out stay valid afterwards. The 92 numbered columns run from HospNum
 * and IDNum through the general items and 32 one-character teeth to the findings, the doctors'
 * codes and Transdate last. perRequest adds TransNum and Revision outside that order.
 */
#include "server/records/SelbrookExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildSelbrookExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPESelbrook"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName", "CompanyCode", "Mark", "Diseases", "BP", "Pulse",
             "Respiration", "Height", "Weight", "U_FarOD", "C_FarOD", "U_FarOS", "C_FarOS", "U_NearOD", "C_NearOD",
             "U_NearOS", "C_NearOS", "ColorVision", "HearAD", "HearAS", "Dental", "DentalFinding"});
    // The teeth hold what was typed, a blank too.
    for (const char *quadrant : {"UpperR", "UpperL", "LowerR", "LowerL"})
        for (int i = 1; i <= 8; ++i)
            r.add({QString::fromLatin1(quadrant) + QString::number(i), platform::ColType::Text, 1});
    r.texts({"Skin", "SkinFinding", "Head", "HeadFinding", "Neck", "NeckFinding", "Chest", "ChestFinding", "Abdomen",
             "AbdomenFinding", "Genitals", "GenitalsFinding", "Extremities", "ExtremFinding", "Reflexes",
             "ReflexesFinding", "Others", "OthersFinding", "Urinalysis", "UrineFinding", "Albumin", "AlbuminFinding",
             "Sugar", "SugarFinding", "Fecalysis", "FecaFinding", "XrayNum", "Xray", "XrayFinding", "Remarks",
             "MedicalExaminer", "DepartmentHead"});
    // Value 92, the last; saveResult parses it as a date.
    r.add(col::datetime("Transdate"));
    return r.take();
}

}  // namespace

const RecordDef &selbrookExamination()
{
    static const RecordDef record = buildSelbrookExamination();
    return record;
}

}  // namespace server::records
