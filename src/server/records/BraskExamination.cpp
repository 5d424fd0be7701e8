/*
 * Defines the Brask examination's table once, as a record keyed by visit number (IDNum), and hands
 * that one definition to every caller. The builder appends columns in call order, so the order of
 * the calls below is the order of the save's values: moving or inserting a column shifts every
 * later value.
 */
#include "server/records/BraskExamination.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

// The calls add 2 + 14 + 30 + 18 + 22 + 12 + 1 columns, the save's 99 values.
RecordDef buildBraskExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPEBrask"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    r.texts({"ControlNum", "LastName", "FirstName", "MiddleName", "CompanyCode", "Position", "LastYear", "Smoke",
             "CigarPerDay", "SmokeYear", "Drink", "Medicine", "Sports", "LMP"});
    // Thirty texts: the fifteen regions as code and findings pairs, each finding right after its
    // region.
    r.texts({"Eyes",    "EyesFinding",    "Ears",        "EarsFinding",   "Teeth",   "TeethFinding",   "Lungs",
             "LungsFinding", "Cardio",    "CardioFinding", "Abdo",        "AbdoFinding", "Hernial", "HernialFinding",
             "Anus",    "AnusFinding",    "Genito",      "GenitoFinding", "Extremities", "ExtremFinding", "Musculo",
             "MusculoFinding", "Skin",    "SkinFinding", "CNS",           "CNSFinding", "Breasts", "BreastsFinding",
             "Others",  "OthersFinding"});
    r.texts({"Height", "Weight", "BP", "Respiration", "Pulse", "HearR", "HearL", "U_FarR", "U_FarL", "C_FarR", "C_FarL",
             "U_NearR", "U_NearL", "C_NearR", "C_NearL", "Vision", "BT", "RH"});
    // Twenty-two texts: the eleven tests as code and result pairs.
    r.texts({"Chest",     "ChestFinding",     "ECG",       "ECGFinding",   "Audio",     "AudioFinding",
             "Acuity",    "AcuityFinding",    "Lung",      "LungFinding",  "CBC",       "CBCFinding",
             "Urinalysis", "UrinalysisFinding", "Fecalysis", "FecalysisFinding", "Hepatitis", "HepaFinding",
             "Stress",    "StressFinding",    "Chemistry", "ChemFinding"});
    r.texts({"Sugar", "Cholesterol", "Urea", "CR", "Alkaline", "SGPT", "SGOT", "Urine", "Recommendation",
             "MedicalExaminer", "DepartmentHead", "Remarks"});
    // The examination date comes last, as value 99.
    r.add(col::datetime("Transdate"));
    return r.take();
}

}  // namespace

const RecordDef &braskExamination()
{
    // Built on the first call only; C++ runs this initialization once even with concurrent
    // callers, and the reference stays valid for the program's lifetime.
    static const RecordDef record = buildBraskExamination();
    return record;
}

}  // namespace server::records
