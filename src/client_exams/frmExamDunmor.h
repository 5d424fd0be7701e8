#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Dunmor sheet's result companion: physical findings, X-ray and
// laboratory, the examination rating, the examiner and the department head.
class frmExamDunmor : public app::ClientCompanion {
    Q_OBJECT
public:
    frmExamDunmor();

    static const platform::fields::FormDescription &description();
};

}  // namespace client_exams
