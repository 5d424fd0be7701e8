#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Selbrook client hospital's annual examination: one window with no
// companion and no gate. Identity, history, vital signs, vision, hearing,
// the physical findings, the dental chart, laboratory and X-ray, remarks,
// examiner and department head; save and print are the family's.
class frmPESelbrook : public app::ClientSheet {
    Q_OBJECT
public:
    frmPESelbrook();

    static const platform::fields::FormDescription &description();
};

}  // namespace client_exams
