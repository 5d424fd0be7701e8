/*
 * Describes five questionnaire histories, each keyed by HospNum and built by history on the first
 * use of its accessor. history appends the identity columns, then the answers, then the
 * descriptions, all as text. A table's value count is therefore the sum of the three lists: the
 * general history is 4 + 22 = 26, and Brask is 4 + 10 + 10 = 24.
 */
#include "server/records/MedicalHistories.h"

namespace server::records {

namespace {

// A history keyed by the hospital number: identity, answers, then descriptions.
RecordDef history(const char *table, std::initializer_list<const char *> answers,
                  std::initializer_list<const char *> descriptions = {},
                  std::initializer_list<const char *> identity = {"HospNum", "LastName", "FirstName", "MiddleName"})
{
    // The key is always HospNum, but the identity list is the caller's; every caller here starts
    // it with HospNum.
    RecordBuilder r(QStringLiteral("Vestrel"), QString::fromLatin1(table), {QStringLiteral("HospNum")});
    r.texts(identity);
    r.texts(answers);
    r.texts(descriptions);
    return r.take();
}

}  // namespace

// The answer columns keep the spellings the hospital's histories have always had.
const RecordDef &generalMedicalHistory()
{
    static const RecordDef record =
        history("tbVestrelMedHistory",
                {"Asthma", "Tubercolosis", "HighBlood", "Rheumatic", "Diabetes", "Ulcer", "Liver", "Operations",
                 "Chronic", "Fainting", "Seizure", "Headache", "Dizziness", "ChestPains", "Cancer", "Others",
                 "Jaundice", "Allergy", "STD", "Palpitations", "Kidney", "Pregnancy"});
    return record;
}

const RecordDef &braskMedicalHistory()
{
    static const RecordDef record =
        history("tbVestrelMedHistBrask",
                {"Eyes", "ENT", "Respiratory", "Cardiovascular", "Gastro", "Genito", "Musculo", "Nervous", "Allergies",
                 "Endocrine"},
                {"EyesDesc", "ENTDesc", "RespiratoryDesc", "CardioDesc", "GastroDesc", "GenitoDesc", "MusculoDesc",
                 "NervousDesc", "AllergiesDesc", "EndorineDesc"});
    return record;
}

const RecordDef &quayloMedicalHistory()
{
    // Four identity columns and 27 answers make 31 values, with no descriptions.
    static const RecordDef record =
        history("tbVestrelMedHistQuaylo",
                {"Nose1", "Ear", "Chronic", "Asthma", "Tubercolosis", "Lung", "HighBlood", "Heart1", "Rheumatic",
                 "Diabetes", "Endocrine", "Cancer", "Mental", "Injury", "Hernia", "Rheumatism", "Fainting", "Typhoid",
                 "Trachoma", "Ulcer", "Abdominal", "Kidney", "STD", "Genetic", "Operations", "Malaria", "Tropical"});
    return record;
}

const RecordDef &otherCountryMedicalHistory()
{
    // 36 answers after the four identity columns make 40 values; MalariaType, DengueFever,
    // VirusName and VirusType sit among the answers, not in a description list.
    static const RecordDef record =
        history("tbVestrelOtherMedHistory",
                {"Nose", "Ear", "Asthma", "Tuberculosis", "Lung", "HighBlood", "Heart", "Rheumatic", "Diabetes",
                 "Endoctrine", "Cancer", "Mental", "Hear", "Hernia", "Rheumatism", "Typhoid", "Trachoma", "Stomach",
                 "Liver", "Kidney", "STD", "Generic", "Operations", "Tropical", "Chronic", "Fainting", "Frequent",
                 "Dizziness", "Dengue", "Malaria", "MalariaType", "DengueFever", "VirusName", "VirusType", "Pregnant",
                 "PrevPregnancy"});
    return record;
}

const RecordDef &taiwanMedicalHistory()
{
    // The empty braces pass over the descriptions so that identity can be given: HospNum alone,
    // then 17 answers, 18 values.
    static const RecordDef record =
        history("tbVestrelMedHistTaiwan",
                {"Heart", "Hypertension", "Lung", "Asthma", "Liver", "Diabetes", "Kidney", "Epilepsy", "Malaria", "Vivax",
                 "Ovale", "Malariae", "Falciparum", "Tuberculosis", "Dengue", "Mental", "Other"},
                {}, {"HospNum"});
    return record;
}

}  // namespace server::records
