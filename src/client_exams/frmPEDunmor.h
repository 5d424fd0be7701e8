#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Dunmor company's annual examination sheet: identity, history,
// general findings, vision and the dental chart. Its result companion is
// frmExamDunmor; save, print and the gate are the family's (app::ClientSheet).
class frmPEDunmor : public app::ClientSheet {
    Q_OBJECT
public:
    frmPEDunmor();

    static const platform::fields::FormDescription &description();
};

}  // namespace client_exams
