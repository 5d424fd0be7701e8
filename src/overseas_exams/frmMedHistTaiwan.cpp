/*
 * Describes the Taiwan medical history as a questionnaire built once on the first call. A counting
 * lambda numbers its rows, and its columns are bound to the Taiwan history record's column names.
 * It names its save procedure and form type directly rather than a store.
 */
#include "overseas_exams/frmMedHistTaiwan.h"

#include "server/records/MedicalHistories.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

// Returns the same static questionnaire on every call.
const DescribedQuestionnaire &medHistTaiwanQuestionnaire()
{
    // Questions is the first column and Species the second. The malaria species sit in the second
    // column on the malaria row.
    enum { Questions = 1, Species = 2 };
    // Counts rows across the next calls, which run in list order because a braced initializer list
    // is evaluated left to right.
    int row = 0;
    auto next = [&row](const char *caption, const char *group, const char *column) {
        // The increment comes before use, so rows start at 1: Heart Disease is row 1 and Malaria
        // row 9.
        return Question{yesNo(caption, group, column, 1), Questions, ++row};
    };
    // The species frame reads row after next("I. Malaria") has set it to 9, so it shares that row.
    // Tuberculosis then gets row 10, and Others row 13. Each species writes its own column, given
    // the flag pair "Y" and "". The identity binds only HospNum.
    static const DescribedQuestionnaire q(
        Questionnaire{
            .name = "frmMedHistTaiwan",
            .headings = {title("Medical History"), heading("Have you ever had diseases of the following :")},
            .columns = 2,
            .questions = {next("A. Heart Disease", "optHeart", "Heart"),
                          next("B. Hypertension", "optHyper", "Hypertension"),
                          next("C. Lung Disease", "optLung", "Lung"),
                          next("D. Asthma", "optAst", "Asthma"),
                          next("E. Liver Disease", "optLiver", "Liver"),
                          next("F. Diabetes", "optDia", "Diabetes"),
                          next("G. Kidney Disease", "optKidney", "Kidney"),
                          next("H. Epilepsy", "optEpil", "Epilepsy"),
                          next("I. Malaria", "optMalaria", "Malaria"),
                          // Beside the malaria question, whatever it answers.
                          {frame(QString(), {optionColumns("optKindMalaria", QString(),
                                                           {Item{0, "Plasmodium Vivax", {}, "Vivax"},
                                                            Item{1, "Plasmodium Ovale", {}, "Ovale"},
                                                            Item{2, "Plasmodium Malariae", {}, "Malariae"},
                                                            Item{3, "Plasmodium Falciparum", {}, "Falciparum"}})
                                                 .flags("Y", "")
                                                 .inRows({2, 2})}),
                           Species, row},
                          next("J. Tuberculosis", "optTB", "Tuberculosis"),
                          next("K. Dengue Fever", "optDengue", "Dengue"),
                          next("L. Mental Disorder", "optMental", "Mental"),
                          {text("txtOthers", "N. Others", "Other", 30).asTyped(), Questions, ++row}},
            .identity = {"HospNum", "", "", ""},
            .formType = "5",
            .saveProcedure = "VESTREL..spVes_SaveMedHistTaiwan",
        },
        server::records::taiwanMedicalHistory().columnNames());
    // The same object is returned every time.
    return q;
}

}  // namespace overseas_exams
