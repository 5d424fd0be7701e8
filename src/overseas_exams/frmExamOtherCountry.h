#pragma once

#include "app/ClientFamily.h"

namespace overseas_exams {

// The other-country result companion: chest X-ray, ECG, urinalysis and
// blood count, the five laboratory tests, the psychological test, remarks,
// and the examiner and department head.
class frmExamOtherCountry : public app::ClientCompanion {
    Q_OBJECT
public:
    frmExamOtherCountry();

    static const platform::fields::FormDescription &description();
};

}  // namespace overseas_exams
