/*
 * Describes the seafarer examination row in REGISTER, keyed by idnum and built once on first use.
 * The numbered columns run in save order up to ReleasedDate at 180, with TransDate added
 * unnumbered among them. Two own columns come after them, outside that count.
 */
#include "server/records/PhysicalExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildPhysicalExamination()
{
    RecordBuilder r(QStringLiteral("REGISTER"), QStringLiteral("tbPhysicalExamination"), {QStringLiteral("idnum")});
    auto numbered = [&](const char *prefix) {
        for (int i = 1; i <= 8; ++i)
            r.add({QString::fromLatin1(prefix) + QString::number(i), platform::ColType::Text});
    };

    r.add(col::text("HospNum"), true);
    r.add(col::text("idnum"), true);
    // Names, vital signs, acuity, hearing, speech and the regions, each region followed by its
    // Find text, are values 3 to 64, after HospNum and idnum.
    r.texts({"Lastname", "Firstname", "Middlename", "Height", "Weight", "BMI", "BP", "BP_Diastolic", "Pulse", "Rhythm",
           "Respiration", "Built", "UFarOD", "UFarOS", "CFarOD", "CFarOS", "UNearOD", "UNearOS", "CNearOD", "CNearOS",
           "Vision", "HearAD", "HearAS", "Speech", "Skin", "SkinFind", "Head", "HeadFind", "Eyes", "EyesFind", "Pupils",
           "PupilsFind", "Ears", "EarsFind", "Nose", "NoseFind", "Mouth", "MouthFind", "Neck", "NeckFind", "Chest",
           "ChestFind", "Lungs", "LungsFind", "Heart", "HeartFind", "Abdomen", "AbdomenFind", "Back", "BackFind", "Anus",
           "AnusFind", "GU", "GUFind", "Inguinals", "InguinalsFind", "Reflexes", "ReflexesFind", "Extremities",
           "ExtremitiesFind", "Dental", "DentalFind"});
    // Teeth UpperR1 to LowerL8 are values 65 to 96.
    numbered("UpperR");
    numbered("UpperL");
    numbered("LowerR");
    numbered("LowerL");
    r.texts({"XrayNum", "XrayType", "XrayFindings", "ECGFindings", "CBCFindings", "UrineFindings", "StoolFindings",
           "VDRLFindings", "HepaFindings", "AidsFindings", "BloodType", "PsychoFindings", "Recommendation"});
    // Recommendation is value 109; TransDate goes here without a number, so Examiner is 110.
    r.unnumbered(col::datetime("TransDate"));
    r.texts({"Examiner", "Remarks", "DrugFindings", "LPT", "LFT", "KFT", "FBS", "ESR", "StressTest", "HBT", "KUBXray",
           "KUBUltra", "Lumbo", "HCT", "WBC", "RBC", "UrineRBC", "UrineAlbumin", "UrineSugar", "Summary1", "Summary2",
           "Summary3", "StoolCulture", "BUA"});
    // After the 24 texts at values 110 to 133, ValidityDate is 134.
    r.add(col::datetime("ValidityDate"));
    r.texts({"Opthalmoscopy", "EyeMovement", "Vascular", "Hernia", "SPine", "Neurological", "Psychiatric", "Appearance",
           "OpthalmoscopyFind", "EyeMovementFind", "VascularFindings", "HerniaFindings", "SpineFindings",
           "NeurologicalFindings", "PsychiatricFIndings", "GeneralFindings", "UFarOU", "CFarOU", "UNearOU", "CNearOU",
           "RTest", "LTest", "R500", "R1000", "R2000", "R3000", "L500", "L1000", "L2000", "L3000", "MedCondition",
           "Glasses", "RightEar", "LeftEar", "FitForDuty", "FitService", "Restriction", "RestrictionCode",
           "RestrictionDesc", "Restrictionvalue", "Others", "IDChecked", "HearingAid", "PrevHospExam", "isReleased"});
    // isReleased is value 179 and ReleasedDate 180, the last numbered column.
    r.add(col::datetime("ReleasedDate"));
    // The companion's hemoglobin, which the older rows never stored.
    r.own(col::text("HGB"));
    // Page 1's request number, which no column of the older rows held.
    r.own(col::text("RequestNo", 8));
    r.perRequest();
    return r.take();
}

}  // namespace

const RecordDef &physicalExamination()
{
    static const RecordDef record = buildPhysicalExamination();
    return record;
}

}  // namespace server::records
