/*
 * Describes the general examination's stored row, 103 columns in the order the save sends them,
 * built once on first use. Flags, treatments and pending results are integer columns, ExamDate a
 * date and every other column text. The laboratory columns come from the shared list
 * generalLaboratoryColumns, whose order fixes values 68 to 103.
 */
#include "server/records/GeneralExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildGeneralExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPhysicalExam"), {QStringLiteral("IDNum")});
    r.perRequest();
    // The flags, treatments and pending results are truth values: 1 or 0.
    auto flags = [&](std::initializer_list<const char *> names) {
        for (const char *name : names)
            r.add(col::integer(name));
    };
    // numbered("Treatment", 8) adds Treatment1 to Treatment8 as integer columns, values 42 to 49,
    // so the plain Treatment text that follows is value 50.
    auto numbered = [&](const char *prefix, int count) {
        for (int i = 1; i <= count; ++i)
            r.add({QString::fromLatin1(prefix) + QString::number(i), platform::ColType::Int});
    };
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName", "Complaints", "PastHistory", "FamilyHistory",
             "PersonalHistory", "LMP", "OBHistory", "Others", "Height", "Weight", "BP", "Temperature", "PulseRate",
             "VisualOD", "VisualOS", "RefractionOD", "RefractionOS", "RefractionPD", "RefractionADDS", "HearAD",
             "HearAS"});
    flags({"ChestPA"});
    r.texts({"ChestFinding"});
    flags({"CBC"});
    r.texts({"CBCFinding"});
    flags({"Urine"});
    r.texts({"UrineFinding"});
    flags({"Stool"});
    r.texts({"StoolFinding"});
    flags({"Pregnancy", "Drug", "HBsAg", "ECG"});
    r.texts({"ECGFinding", "ReportOthers"});
    r.add(col::text("Class", 1));  // "" when no class was chosen
    numbered("Treatment", 8);
    r.texts({"Treatment", "NoTreatment", "Consider"});
    // Pending1 to Pending5 are values 53 to 57, so PendingOther lands on 58.
    numbered("Pending", 5);
    r.texts({"PendingOther", "Unfit", "PreImpression", "PrePlan", "APEImpression", "APEPlan", "MedicalExaminer"});
    r.add(col::datetime("ExamDate"));
    r.add(col::text("Type", 1));
    // The companion's X-ray results and laboratory results (columns of
    // ours, after the places of the save the sheet had first).
    r.texts({"XrayResult"});
    // The list is read here rather than repeated, so a laboratory column added to it is appended
    // after LabStoolOthers and adds one value to the row.
    for (const char *lab : generalLaboratoryColumns())
        r.texts({lab});
    return r.take();
}

}  // namespace

const QList<const char *> &generalLaboratoryColumns()
{
    // Initialised on the first call, whichever caller comes first, so buildGeneralExamination can
    // rely on it even though it is defined further down.
    static const QList<const char *> columns{
        "LabHemo",        "LabHema",     "LabWBC",        "LabRBC",          "LabPlatelet",    "LabSegment",
        "LabLympho",      "LabEosino",   "LabMono",       "LabHBSAG",        "LabBT",          "LabUrineColor",
        "LabTransparency", "LabPH",      "LabGravity",    "LabAlbumin",      "LabSugar",       "LabUrineWBC",
        "LabUrineRBC",    "LabUrineBacteria", "LabCells", "LabMucus",        "LabUrates",      "LabCrystals",
        "LabStoolColor",  "LabConsistency", "LabAscaris", "LabTrichuris",    "LabHook",        "LabCyst",
        "LabTrophozite",  "LabStoolWBC", "LabStoolRBC",   "LabStoolBacteria", "LabFats",       "LabStoolOthers"};
    return columns;
}

const RecordDef &generalExamination()
{
    static const RecordDef record = buildGeneralExamination();
    return record;
}

}  // namespace server::records
