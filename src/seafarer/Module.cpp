#include "seafarer/Module.h"

#include "app/Globals.h"
#include "platform/ui/Forms.h"
#include "platform/fields/FormCodec.h"
#include "seafarer/Globals.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/SaveExamination.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "server/records/PhysicalExamination.h"

namespace seafarer {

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
    // Page 1's "&Save", "Save and &Print" and "Pri&nt".
    installExaminationActions();
    // Saved by column name, not through a store's procedure.
    platform::fields::SavedByName saved;
    saved.table = server::records::physicalExamination().rowTable();
    saved.key = QStringLiteral("idnum");
    saved.save = &storeExaminationWithEveryRight;
    saved.reportDatabase = QStringLiteral("REGISTER");
    for (const char *report : kExaminationReports)
        saved.reports << QString::fromLatin1(report);
    platform::fields::registerDescribedRecord({QStringLiteral("Seafarer examination"),
                                               {&frmPhysicalExamSeamens::description(), &companionPage()},
                                               &physicalExamCodec,
                                               {},
                                               saved});
}

}  // namespace seafarer
