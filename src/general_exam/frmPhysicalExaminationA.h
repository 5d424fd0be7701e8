#pragma once

#include "platform/fields/FormBuilder.h"

namespace general_exam {

// The general pre-employment / annual examination sheet: the examinee as the
// request carries them, the type and date, history, vital signs, eyes and
// ears. Its result companion is frmResultEntry; "&Save and Exit" stores both
// with one call of VESTREL..spVes_SavePhysicalExamination, "Save and &Print"
// stores them and prints the stored examination.
class frmPhysicalExaminationA : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmPhysicalExaminationA();

    static const platform::fields::FormDescription &description();

public slots:
    // Sets the companion's remark frames from the type, then shows it modal.
    void ShowResultEntry();
    // Stores sheet and companion; false (with the reason shown) when nothing was stored.
    bool SaveExamination();
    void SaveAndExit();
    // Saves, then prints the stored examination (GeneralForm.rpt) and closes.
    void SaveAndPrint();

protected:
    void onUnload() override;
};

}  // namespace general_exam
