#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Quaylo sheet's result companion: chest X-ray, laboratory, VDRL, ECG,
// psychological test, blood type, details, the recommendation, remarks,
// the examiner and the department head.
class frmExamQuaylo : public app::ClientCompanion {
    Q_OBJECT
public:
    frmExamQuaylo();

    static const platform::fields::FormDescription &description();
};

}  // namespace client_exams
