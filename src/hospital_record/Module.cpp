/*
 * Registers the hospital-edition record window with the forms runtime, and its described record
 * with the window's codec.
 */
#include "hospital_record/Module.h"

#include "app/CodePicks.h"
#include "hospital_record/frmPETolmaven.h"
#include "platform/ui/Forms.h"

namespace hospital_record {

void registerForms()
{
    platform::Forms::instance().registerForm(QStringLiteral("frmPETolmaven"), [] { return new frmPETolmaven; });
    // The three boxes listed are the patient particulars that have no column in the window's
    // description; frmPETolmaven's save writes them with its own UPDATE statements.
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Hospital-edition record"),
         {&frmPETolmaven::description()},
         &frmPETolmaven::codec,
         {QStringLiteral("txtTelNum"), QStringLiteral("txtOccupation"), QStringLiteral("txtEmployer")}});
    // The examiner's "...".
    app::registerPickActions();
}

}  // namespace hospital_record
