#include "seafarer/Module.h"

#include "app/Globals.h"
#include "platform/Forms.h"
#include "seafarer/Globals.h"
#include "seafarer/SaveExamination.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "seafarer/frmPhysicalExamSeamens.h"

namespace seafarer {

// The result-entry worklist and the medical history register themselves.
void registerWorklistForms();

void registerForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPhysicalExamSeamens"), [] { return new frmPhysicalExamSeamens; });
    forms.registerForm(QStringLiteral("frmExaminationSeamens3"), [] { return new frmExaminationSeamens3; });
    // The live companion's predecessors; no slot is bound to them.
    forms.registerForm(QStringLiteral("frmExaminationSeamens"), [] { return new frmExaminationSeamens; });
    forms.registerForm(QStringLiteral("frmExaminationSeamens2"), [] { return new frmExaminationSeamens2; });
    registerWorklistForms();
    // The main window's "Result" opens a stored examination through this.
    gLoadPhysicalExamHook = &Globals_LoadPhysicalExam;
    // Page 1's "&Save", "Save and &Print" and "P&rint".
    installExaminationActions();
}

}  // namespace seafarer
