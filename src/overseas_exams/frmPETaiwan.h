#pragma once

#include "app/ClientFamily.h"

namespace overseas_exams {

// Taiwan's pre-employment examination sheet: identity, passport, vital
// signs, vision and twelve organs with their remarks. Its laboratory page
// is frmExamTaiwan; gate, save, print and closing are the family's
// (app::ClientSheet). Each time it becomes active it shows the examinee's
// birth date, nationality, age, sex and civil status from the master file.
class frmPETaiwan : public app::ClientSheet {
    Q_OBJECT
public:
    frmPETaiwan();

    static const platform::fields::FormDescription &description();

    // Refuses a positive drug test without its value before the family's save.
    bool SaveExamination() override;

protected:
    void onActivate() override;
};

}  // namespace overseas_exams
