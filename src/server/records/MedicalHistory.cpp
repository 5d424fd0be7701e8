#include "server/records/MedicalHistory.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef build()
{
    RecordDef r;
    r.database = QStringLiteral("REGISTER");
    r.table = QStringLiteral("tbMedicalHistory");
    r.primaryKey = {QStringLiteral("idnum")};

    int position = 0;
    auto add = [&](const platform::ColumnDef &def, bool keyOnInsert = false) {
        r.columns << RecordColumn{def, ++position, keyOnInsert};
    };
    auto texts = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            add(col::text(n));
    };

    add(col::text("HospNum"), true);
    add(col::text("idnum"), true);
    texts({"Lastname", "Firstname", "Middlename", "Nose", "Ear", "Asthma", "Tuberculosis", "Lung", "HighBlood",
           "Heart", "Rheumatic", "Diabetes", "Endocrine", "Cancer", "Mental", "Head", "Hernia", "Rheumatism",
           "Typhoid", "Trachoma", "Stomach", "Abdominal", "Kidney", "STD", "Genetic", "Malaria", "Operations",
           "Tropical", "Chronic", "Fainting", "Headaches", "Dizziness", "Eye", "Veins", "Blood", "Thyroid", "Skin",
           "Allergies", "Infectious", "Genital", "Pregnancy", "Sleep", "Depression", "Memory", "Balance", "mobility",
           "Amputation", "Repatriated", "Hospitalized", "Declared", "Revoked", "Aware", "Healthy", "Allergic",
           "Prescription", "Gynaecological"});
    add(col::datetime("LastMenstrualPeriod"));
    add(col::datetime("LastTropicalDisease"));
    add(col::text("Schistosomiasis"));
    add(col::datetime("LastSchistosomiasis"));
    texts({"LastAllergy", "AllegicMedication"});
    add(col::text("GeneralAnswer", 30));
    add(col::text("Comments"));
    r.columns << RecordColumn{col::datetime("TransDate"), 0, false};
    return r;
}

}  // namespace

const RecordDef &medicalHistory()
{
    static const RecordDef record = build();
    return record;
}

platform::TableDef medicalHistoryTable()
{
    platform::TableDef t = medicalHistory().tableDef();
    t.indexes << platform::IndexDef{QStringLiteral("ixMedicalHistoryHospNum"), {QStringLiteral("HospNum")}, false};
    return t;
}

}  // namespace server::records
