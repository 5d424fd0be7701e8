#include "server/records/MedicalHistory.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildMedicalHistory()
{
    // One history per hospital number and examination (number and, for a walk-in, slip), as the window loads and saves it.
    RecordBuilder r(QStringLiteral("REGISTER"), QStringLiteral("tbMedicalHistory"),
                    {QStringLiteral("HospNum"), QStringLiteral("idnum")});

    r.add(col::text("HospNum"), true);
    r.add(col::text("idnum"), true);
    r.texts({"Lastname", "Firstname", "Middlename", "Nose", "Ear", "Asthma", "Tuberculosis", "Lung", "HighBlood",
           "Heart", "Rheumatic", "Diabetes", "Endocrine", "Cancer", "Mental", "Head", "Hernia", "Rheumatism",
           "Typhoid", "Trachoma", "Stomach", "Abdominal", "Kidney", "STD", "Genetic", "Malaria", "Operations",
           "Tropical", "Chronic", "Fainting", "Headaches", "Dizziness", "Eye", "Veins", "Blood", "Thyroid", "Skin",
           "Allergies", "Infectious", "Genital", "Pregnancy", "Sleep", "Depression", "Memory", "Balance", "mobility",
           "Amputation", "Repatriated", "Hospitalized", "Declared", "Revoked", "Aware", "Healthy", "Allergic",
           "Prescription", "Gynaecological"});
    r.add(col::datetime("LastMenstrualPeriod"));
    r.add(col::datetime("LastTropicalDisease"));
    r.add(col::text("Schistosomiasis"));
    r.add(col::datetime("LastSchistosomiasis"));
    r.texts({"LastAllergy", "AllegicMedication"});
    r.add(col::text("GeneralAnswer", 30));
    r.add(col::text("Comments"));
    r.unnumbered(col::datetime("TransDate"));
    // Kept per request as the examination is (a walk-in's by his request's
    // slip), its saves counted.
    r.perRequest();
    return r.take();
}

}  // namespace

const RecordDef &medicalHistory()
{
    static const RecordDef record = buildMedicalHistory();
    return record;
}

platform::TableDef medicalHistoryTable()
{
    platform::TableDef t = medicalHistory().tableDef();
    t.indexes << platform::IndexDef{QStringLiteral("ixMedicalHistoryHospNum"), {QStringLiteral("HospNum")}, false};
    return t;
}

}  // namespace server::records
