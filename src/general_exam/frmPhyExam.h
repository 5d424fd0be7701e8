#pragma once

#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"

namespace general_exam {

// The earlier general examination sheet: identity, company, vital signs,
// vision, colour vision, hearing, nineteen regions with their findings and
// the tooth chart. Its save sends the sheet with the final-result buffer
// (app/Globals.h) as the 114 values of VESTREL..spVes_SavePEResult; its
// unload empties the buffer's 17 sent texts.
class frmPhyExam : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmPhyExam();

    static const platform::fields::FormDescription &description();
    // The 114 values, in the columns of Vestrel.tbVestrelPEResult.
    static const platform::fields::FormCodec &codec();

    // True when an examination of that ID No. is stored.
    static bool isSavedPrinted(const QString &idNum, const QString &slip = {});

public slots:
    // Shows the final-result page, modal.
    void ShowResultEntry();
    // Stores the examination; false (the reason shown) when it was not stored.
    bool SaveExamination();
    void Save();
    void SaveAndPrint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onUnload() override;
};

}  // namespace general_exam
