#pragma once

#include "platform/fields/FormBuilder.h"

namespace general_exam {

// The final-result page of the earlier general examination: six tests
// (within normal limits, significant findings), remarks, recommendation,
// examiner and department head. It shows the final-result buffer when it
// opens (by task mode) and stores it, trimmed, on "&Ok"; "&Cancel" and the
// close box store nothing. Every opening starts from the design.
class frmExaminationA : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmExaminationA();

    static const platform::fields::FormDescription &description();

public slots:
    void Ok();

protected:
    void onLoad() override;
};

}  // namespace general_exam
