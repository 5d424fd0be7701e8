/*
 * Defines the Dunmor examination's table once, keyed by visit number (IDNum), and returns that one
 * definition to every caller. Columns are appended in call order, 107 in all: 2 + 28 + 32 teeth +
 * 37 + Rating + 4 + Transdate + 2 family answers.
 */
#include "server/records/DunmorExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildDunmorExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPEDunmor"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName", "CompanyCode", "Position", "Children", "SickDetails",
             "MentalDetails", "TBDetails", "Operations", "Smallpox", "Successful", "CTD", "PreviousWork", "Appearance",
             "Development", "Skin", "Temperature", "Pulse", "BP_Sistolic", "BP_Diastolic", "U_VisionR", "U_VisionL",
             "C_VisionR", "C_VisionL", "Blind", "Fields"});
    // The teeth hold what was typed, a blank too.
    for (const char *quadrant : {"UpperR", "UpperL", "LowerR", "LowerL"})
        for (int i = 1; i <= 8; ++i)
            r.add({QString::fromLatin1(quadrant) + QString::number(i), platform::ColType::Text, 1});
    // The 32 tooth columns just added run UpperR1 to UpperR8, then UpperL, LowerR and LowerL the
    // same way, each one character; these 37 texts follow them.
    r.texts({"Good", "Fair", "Bad", "Gums", "Ears", "HearR", "HearL", "Handed", "Eyes", "Nose", "Tonsils", "Neck",
             "Heart", "Lungs", "Inspiration", "Expiration", "Abdomen", "Genitalia", "Venereal", "Hernia", "Inguinal",
             "Varicose", "FlatFeet", "Hemorrhoids", "Defects", "Spine", "Chest", "Nervous", "Patellar", "Pupillary",
             "Romberg", "Serology", "Albumen", "BloodType", "Sugar", "Hemoglobin", "Feces"});
    // Rating holds a single character.
    r.add(col::text("Rating", 1));
    r.texts({"MedicalExaminer", "DepartmentHead", "Height", "Weight"});
    // Transdate is column 105, so the two family answers become 106 and 107; a column added before
    // them moves both.
    r.add(col::datetime("Transdate"));
    // The short answers to the family questions (columns of ours, after the
    // places of the save the sheet had first).
    r.texts({"MentalInFamily", "TBInFamily"});
    return r.take();
}

}  // namespace

const RecordDef &dunmorExamination()
{
    // Built once on the first call, even with concurrent callers; the reference lives as long as
    // the program.
    static const RecordDef record = buildDunmorExamination();
    return record;
}

}  // namespace server::records
