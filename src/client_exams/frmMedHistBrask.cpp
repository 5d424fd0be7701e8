/*
 * Builds the Brask medical-history questionnaire once, in a function-local static, and binds its
 * answers to the Brask history record's columns. Each of the ten organ systems goes through the
 * local lambda. The lambda makes a yes/no question that starts on element 0 and has a describe box
 * of up to 30 characters, all placed in column 1.
 */
#include "client_exams/frmMedHistBrask.h"

#include "server/records/MedicalHistories.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

const DescribedQuestionnaire &medHistBraskQuestionnaire()
{
    // Counts only while the static is first built; later calls skip the initialiser, so the lambda
    // never runs again. Rows run 1 to 10 in listed order, with Eyes on row 1 and Endocrine on row
    // 10.
    int row = 0;
    auto system = [&row](const char *caption, const char *group, const char *column, const char *box,
                         const char *description) {
        return Question{yesNo(caption, group, column, 0).withBox(box, description, 30), 1, ++row};
    };
    static const DescribedQuestionnaire q(
        Questionnaire{
            .name = "frmMedHistBrask",
            .headings = {title("Medical History"), heading("BRASK GROUP OF COMPANIES").coloured("red").centre()},
            .columnHeadings = {"", "Normal", "If Abnormal - Describe"},
            .questions = {system("Eyes", "optEyes", "Eyes", "txtEyes", "EyesDesc"),
                          system("Ears, Nose, Throat", "optEars", "ENT", "txtEars", "ENTDesc"),
                          system("Respiratory", "optResp", "Respiratory", "txtRespiratory", "RespiratoryDesc"),
                          system("Cardiovascular", "optCardio", "Cardiovascular", "txtCardio", "CardioDesc"),
                          system("Gastro-Intestinal", "optGastro", "Gastro", "txtGastro", "GastroDesc"),
                          system("Genito-Urinary", "optGenito", "Genito", "txtGenito", "GenitoDesc"),
                          system("Musculo-Skeletal", "optMusculo", "Musculo", "txtMusculo", "MusculoDesc"),
                          system("Nervous System", "optNervous", "Nervous", "txtNervous", "NervousDesc"),
                          system("Skin and Allergies", "optSkin", "Allergies", "txtSkin", "AllergiesDesc"),
                          system("Endocrine", "optEndo", "Endocrine", "txtEndocrine", "EndorineDesc")},
            .formType = "4",
            .saveProcedure = "VESTREL..spVes_SaveMedHistBrask",
            .savedMessage = "Data successfully saved.",
        },
        server::records::braskMedicalHistory().columnNames());
    return q;
}

}  // namespace client_exams
