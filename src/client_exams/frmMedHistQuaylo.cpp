/*
 * Builds the Quaylo medical-history questionnaire once and binds it to the Quaylo history record's
 * columns. It lays out 27 yes/no questions in three columns, each starting on element 1. Placement
 * follows the list order alone, so inserting or reordering a question moves every question after
 * it to a new cell.
 */
#include "client_exams/frmMedHistQuaylo.h"

#include "server/records/MedicalHistories.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

const DescribedQuestionnaire &medHistQuayloQuestionnaire()
{
    // Used only during the static's first initialisation, so the count starts from 0 exactly once.
    int n = 0;
    // Read down the first column, then the second, then the third.
    auto next = [&n](const char *caption, const char *group, const char *column) {
        const int i = n++;
        // i / 9 gives the column and i % 9 the row. Nose or Throat Trouble (i = 0) lands at column
        // 1 row 1, Diabetes Mellitus (i = 9) at column 2 row 1, and Tropical Disease (i = 26) at
        // column 3 row 9. A 28th question would reach column 4, past the three declared.
        return Question{yesNo(caption, group, column, 1), i / 9 + 1, i % 9 + 1};
    };
    static const DescribedQuestionnaire q(
        Questionnaire{
            .name = "frmMedHistQuaylo",
            .headings = {title("Medical History"), heading("QUAYLO COMPANY").centre()},
            .columns = 3,
            .questions = {next("Nose or Throat Trouble", "optNose", "Nose1"),
                          next("Ear Trouble or Deafness", "optEar", "Ear"),
                          next("Chronic Cough", "optChronic", "Chronic"),
                          next("Asthma", "optAsthma", "Asthma"),
                          next("Tuberculosis", "optTuber", "Tubercolosis"),
                          next("Other Lung Disease", "optLung", "Lung"),
                          next("High Blood Pressure", "optHighBlood", "HighBlood"),
                          next("Heart Trouble", "optHeart", "Heart1"),
                          next("Rheumatic Fever", "optRheumatic", "Rheumatic"),
                          next("Diabetes Mellitus", "optDiabetes", "Diabetes"),
                          next("Endocrine Disorders", "optEndo", "Endocrine"),
                          next("Cancer or Tumor", "optCancer", "Cancer"),
                          next("Mental Disorder", "optMental", "Mental"),
                          next("Head or Neck Injury", "optHead", "Injury"),
                          next("Hernia ( Rupture )", "optHernia", "Hernia"),
                          next("Rheumatism, Joint, Back Pain", "optBack", "Rheumatism"),
                          next("Fainting Spells, Fits or Seizures", "optFaint", "Fainting"),
                          next("Typhoid pr Paratyphoid Fever", "optFever", "Typhoid"),
                          next("Trachoma/Other Eye Trouble", "optEye", "Trachoma"),
                          next("Stomach Pain or Ulcer", "optUlcer", "Ulcer"),
                          next("Other Abdominal Trouble", "optAbdo", "Abdominal"),
                          next("Kidney or Bladder Trouble", "optKidney", "Kidney"),
                          next("Sexually Transmitted Disease", "optSTD", "STD"),
                          next("Genetic or Familial Disorder", "optGenetic", "Genetic"),
                          next("Operations", "optOperations", "Operations"),
                          next("Malaria", "optMalaria", "Malaria"),
                          next("Tropical Disease", "optTropical", "Tropical")},
            .formType = "3",
            .saveProcedure = "VESTREL..spVes_SaveMedHistQuaylo",
            .savedMessage = "Data successfully saved.",
        },
        server::records::quayloMedicalHistory().columnNames());
    return q;
}

}  // namespace client_exams
