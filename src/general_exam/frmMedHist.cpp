/*
 * Defines the general medical history questionnaire once, as a function-local static built from
 * the question list and the column names of server::records::generalMedicalHistory().
 */
#include "general_exam/frmMedHist.h"

#include "server/records/MedicalHistories.h"

namespace general_exam {

using namespace platform::fields;
using namespace platform::fields::describe;

const DescribedQuestionnaire &medHistQuestionnaire()
{
    // Side numbers for the two display columns, each of which holds rows 1 to 11.
    enum { Left = 1, Right = 2 };
    // Every question is a yes/no pair; the caption, option group and stored column pass straight
    // to yesNo.
    auto no = [](const char *caption, const char *group, const char *column, int side, int row) {
        return Question{yesNo(caption, group, column, 1), side, row};
    };
    // List order is save order, while side and row place each question. Jaundice, Allergy and STD
    // come last in the list yet show at left rows 8 to 10, between Liver Disease at row 7 and
    // Operations at row 11. Palpitations, Kidney Disease and Pregnancy likewise fill right rows 7,
    // 8 and 10.
    static const DescribedQuestionnaire q(
        Questionnaire{
            .name = "frmMedHist",
            .headings = {title("Medical History")},
            .columns = 2,
            // Saved in this order; shown at their places.
            .questions = {no("Asthma", "optAst", "Asthma", Left, 1),
                          no("Tuberculosis", "optTuber", "Tubercolosis", Left, 2),
                          no("High Blood Pressure", "optHigh", "HighBlood", Left, 3),
                          no("Rheumatic Fever", "optRheu", "Rheumatic", Left, 4),
                          no("Diabetes Mellitus", "optDia", "Diabetes", Left, 5),
                          no("Stomach Pain or Ulcer", "optUlcer", "Ulcer", Left, 6),
                          no("Liver Disease", "optLiver", "Liver", Left, 7),
                          no("Operations", "optOper", "Operations", Left, 11),
                          no("Chronic Cough", "optChro", "Chronic", Right, 1),
                          no("Fainting Spells", "optFaint", "Fainting", Right, 2),
                          no("Fits or Seizure", "optFits", "Seizure", Right, 3),
                          no("Frequent Headache", "OptFreq", "Headache", Right, 4),
                          no("Dizziness", "optDizz", "Dizziness", Right, 5),
                          no("Chest Pains", "optChest", "ChestPains", Right, 6),
                          no("Cancer", "optCancer", "Cancer", Right, 9),
                          no("Others", "optOth", "Others", Right, 11),
                          no("Jaundice", "optJaundice", "Jaundice", Left, 8),
                          no("Allergy", "optAllergy", "Allergy", Left, 9),
                          no("Sexually Transmitted Disease", "optSTD", "STD", Left, 10),
                          no("Palpitations", "optPalpitation", "Palpitations", Right, 7),
                          no("Kidney Disease", "optKidney", "Kidney", Right, 8),
                          no("Pregnancy (previous or recent)", "optPregnancy", "Pregnancy", Right, 10)},
            .formType = "0",
            .saveProcedure = "VESTREL..spVes_SaveMedHistory",
        },
        server::records::generalMedicalHistory().columnNames());
    // Returns a reference to the single static instance, so every caller shares the same
    // questionnaire.
    return q;
}

}  // namespace general_exam
