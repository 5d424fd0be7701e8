#pragma once

#include "platform/fields/FormBuilder.h"

namespace general_exam {

// The general sheet's result companion: laboratory boxes (never stored),
// X-ray, laboratory and ECG results, the class with its conditions and
// pending results, the remarks and the examiner. It stores nothing itself:
// the sheet's save reads it, the re-open fills it. "&Ok" hides it with its
// entries; "&Cancel" and the close box unload it.
class frmResultEntry : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmResultEntry();

    static const platform::fields::FormDescription &description();
};

}  // namespace general_exam
