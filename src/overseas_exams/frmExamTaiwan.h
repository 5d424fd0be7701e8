#pragma once

#include "app/ClientFamily.h"

namespace overseas_exams {

// The laboratory page of Taiwan's examination: HIV, syphilis, hepatitis B,
// malaria, chest X-ray, stool, pregnancy, morphine and amphetamine with their
// methods and values, remarks, and the examining doctor and department
// head. "&Ok", "&Cancel" and the close box hide it (app::ClientCompanion).
class frmExamTaiwan : public app::ClientCompanion {
    Q_OBJECT
public:
    frmExamTaiwan();

    static const platform::fields::FormDescription &description();
};

}  // namespace overseas_exams
