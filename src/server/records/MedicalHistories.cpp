#include "server/records/MedicalHistories.h"

namespace server::records {

namespace {

RecordBuilder history(const char *table)
{
    RecordBuilder r(QStringLiteral("Vestrel"), QString::fromLatin1(table), {QStringLiteral("HospNum")});
    r.texts({"HospNum", "LastName", "FirstName", "MiddleName"});
    return r;
}

}  // namespace

// The answer columns keep the spellings the hospital's histories have always had.
const RecordDef &generalMedicalHistory()
{
    static const RecordDef record = [] {
        RecordBuilder r = history("tbVestrelMedHistory");
        r.texts({"Asthma", "Tubercolosis", "HighBlood", "Rheumatic", "Diabetes", "Ulcer", "Liver", "Operations",
                 "Chronic", "Fainting", "Seizure", "Headache", "Dizziness", "ChestPains", "Cancer", "Others",
                 "Jaundice", "Allergy", "STD", "Palpitations", "Kidney", "Pregnancy"});
        return r.take();
    }();
    return record;
}

const RecordDef &braskMedicalHistory()
{
    static const RecordDef record = [] {
        RecordBuilder r = history("tbVestrelMedHistBrask");
        r.texts({"Eyes", "ENT", "Respiratory", "Cardiovascular", "Gastro", "Genito", "Musculo", "Nervous", "Allergies",
                 "Endocrine"});
        r.texts({"EyesDesc", "ENTDesc", "RespiratoryDesc", "CardioDesc", "GastroDesc", "GenitoDesc", "MusculoDesc",
                 "NervousDesc", "AllergiesDesc", "EndorineDesc"});
        return r.take();
    }();
    return record;
}

const RecordDef &quayloMedicalHistory()
{
    static const RecordDef record = [] {
        RecordBuilder r = history("tbVestrelMedHistQuaylo");
        r.texts({"Nose1", "Ear", "Chronic", "Asthma", "Tubercolosis", "Lung", "HighBlood", "Heart1", "Rheumatic",
                 "Diabetes", "Endocrine", "Cancer", "Mental", "Injury", "Hernia", "Rheumatism", "Fainting", "Typhoid",
                 "Trachoma", "Ulcer", "Abdominal", "Kidney", "STD", "Genetic", "Operations", "Malaria", "Tropical"});
        return r.take();
    }();
    return record;
}

}  // namespace server::records
