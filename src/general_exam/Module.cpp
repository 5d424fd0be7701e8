/*
 * Registers the general examination subsystem with the shared runtime: five form factories by
 * name, the hook the result inquiry calls, stored-result openers for both sheets, two described
 * records with their codecs, the medical history questionnaire and the pick actions.
 */
#include "general_exam/Module.h"

#include "app/CodePicks.h"
#include "app/ExamKey.h"
#include "general_exam/LoadPhyExamResult.h"
#include "app/Globals.h"
#include "general_exam/GeneralExamRecord.h"
#include "general_exam/LoadPEResult.h"
#include "general_exam/frmExaminationA.h"
#include "general_exam/frmListingA.h"
#include "general_exam/frmMedHist.h"
#include "general_exam/frmPhyExam.h"
#include "general_exam/frmPhysicalExaminationA.h"
#include "general_exam/frmResultEntry.h"
#include "platform/ui/Forms.h"

namespace general_exam {

void registerForms()
{
    auto &forms = platform::Forms::instance();
    // Each name maps to a lambda that constructs the form. These are the names that
    // LoadPhyExamResult and frmPhyExam look up later.
    forms.registerForm(QStringLiteral("frmPhysicalExaminationA"), [] { return new frmPhysicalExaminationA; });
    forms.registerForm(QStringLiteral("frmResultEntry"), [] { return new frmResultEntry; });
    forms.registerForm(QStringLiteral("frmListingA"), [] { return new frmListingA; });
    forms.registerForm(QStringLiteral("frmPhyExam"), [] { return new frmPhyExam; });
    forms.registerForm(QStringLiteral("frmExaminationA"), [] { return new frmExaminationA; });
    // The result inquiry re-opens a stored general result through this.
    gLoadPEResultHook = &LoadPEResult;
    // The entry list opens a request's stored result in either sheet.
    app::registerStoredResultOpener(QStringLiteral("frmPhysicalExaminationA"), &OpenStoredPEResult, QStringLiteral("0"));
    app::registerStoredResultOpener(QStringLiteral("frmPhyExam"), &OpenStoredPhyExamResult, QStringLiteral("0"));
    platform::fields::registerDescribedRecord(
        {QStringLiteral("General examination"),
         {&frmPhysicalExaminationA::description(), &frmResultEntry::description()},
         &generalExamCodec});
    // frmPhyExam::codec is passed as a function, so its one-time setup, which includes registering
    // the buffer codecs, runs only when it is first called.
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Earlier general examination"), {&frmPhyExam::description()}, &frmPhyExam::codec});
    platform::fields::registerQuestionnaire(&medHistQuestionnaire);
    // The companion's examiner "...".
    app::registerPickActions();
}

}  // namespace general_exam
