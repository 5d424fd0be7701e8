#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Brask examination's medical and laboratory companion: eleven tests,
// blood chemistry, the recommendation, examiner and department head, and
// the remarks in a panel that "-->" expands and "<--" collapses.
class frmExamBrask : public app::ClientCompanion {
    Q_OBJECT
public:
    frmExamBrask();

    static const platform::fields::FormDescription &description();

    // The remarks panel's height in twips (the unit of its two sizes).
    int remarksHeight() const;
    void setRemarksHeight(int twips);

public slots:
    // Expands the remarks panel when it is collapsed, collapses it otherwise.
    void ToggleRemarks();

private:
    void showRemarks(bool expanded);
};

}  // namespace client_exams
