#include "server/records/PhysicalExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef build()
{
    RecordDef r;
    r.database = QStringLiteral("REGISTER");
    r.table = QStringLiteral("tbPhysicalExamination");
    r.primaryKey = {QStringLiteral("idnum")};

    int position = 0;
    auto add = [&](const platform::ColumnDef &def, bool keyOnInsert = false) {
        r.columns << RecordColumn{def, ++position, keyOnInsert};
    };
    auto texts = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            add(col::text(n));
    };
    auto numbered = [&](const char *prefix) {
        for (int i = 1; i <= 8; ++i)
            add({QString::fromLatin1(prefix) + QString::number(i), platform::ColType::Text});
    };

    add(col::text("HospNum"), true);
    add(col::text("idnum"), true);
    texts({"Lastname", "Firstname", "Middlename", "Height", "Weight", "BMI", "BP", "BP_Diastolic", "Pulse", "Rhythm",
           "Respiration", "Built", "UFarOD", "UFarOS", "CFarOD", "CFarOS", "UNearOD", "UNearOS", "CNearOD", "CNearOS",
           "Vision", "HearAD", "HearAS", "Speech", "Skin", "SkinFind", "Head", "HeadFind", "Eyes", "EyesFind", "Pupils",
           "PupilsFind", "Ears", "EarsFind", "Nose", "NoseFind", "Mouth", "MouthFind", "Neck", "NeckFind", "Chest",
           "ChestFind", "Lungs", "LungsFind", "Heart", "HeartFind", "Abdomen", "AbdomenFind", "Back", "BackFind", "Anus",
           "AnusFind", "GU", "GUFind", "Inguinals", "InguinalsFind", "Reflexes", "ReflexesFind", "Extremities",
           "ExtremitiesFind", "Dental", "DentalFind"});
    numbered("UpperR");
    numbered("UpperL");
    numbered("LowerR");
    numbered("LowerL");
    texts({"XrayNum", "XrayType", "XrayFindings", "ECGFindings", "CBCFindings", "UrineFindings", "StoolFindings",
           "VDRLFindings", "HepaFindings", "AidsFindings", "BloodType", "PsychoFindings", "Recommendation"});
    r.columns << RecordColumn{col::datetime("TransDate"), 0, false};
    texts({"Examiner", "Remarks", "DrugFindings", "LPT", "LFT", "KFT", "FBS", "ESR", "StressTest", "HBT", "KUBXray",
           "KUBUltra", "Lumbo", "HCT", "WBC", "RBC", "UrineRBC", "UrineAlbumin", "UrineSugar", "Summary1", "Summary2",
           "Summary3", "StoolCulture", "BUA"});
    add(col::datetime("ValidityDate"));
    texts({"Opthalmoscopy", "EyeMovement", "Vascular", "Hernia", "SPine", "Neurological", "Psychiatric", "Appearance",
           "OpthalmoscopyFind", "EyeMovementFind", "VascularFindings", "HerniaFindings", "SpineFindings",
           "NeurologicalFindings", "PsychiatricFIndings", "GeneralFindings", "UFarOU", "CFarOU", "UNearOU", "CNearOU",
           "RTest", "LTest", "R500", "R1000", "R2000", "R3000", "L500", "L1000", "L2000", "L3000", "MedCondition",
           "Glasses", "RightEar", "LeftEar", "FitForDuty", "FitService", "Restriction", "RestrictionCode",
           "RestrictionDesc", "Restrictionvalue", "Others", "IDChecked", "HearingAid", "PrevHospExam", "isReleased"});
    add(col::datetime("ReleasedDate"));
    return r;
}

}  // namespace

const RecordDef &physicalExamination()
{
    static const RecordDef record = build();
    return record;
}

}  // namespace server::records
