#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Brask group's annual examination page: identity, a short history,
// vital statistics, hearing and vision, blood group and Rh, and fifteen
// body regions. Its companion is frmExamBrask; save, print, the gate and
// "&View Medical History" are the family's (app::ClientSheet).
class frmPEBrask : public app::ClientSheet {
    Q_OBJECT
public:
    frmPEBrask();

    static const platform::fields::FormDescription &description();
};

}  // namespace client_exams
