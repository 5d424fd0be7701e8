/*
 * Wires the client examination families into shared registries. It registers the two
 * medical-history questionnaires. For Dunmor, Brask, Selbrook and Quaylo it registers a window
 * factory under each form name and a described record that joins the family's page descriptions to
 * its codec. It then registers read-back handlers for three families, points the global reopen
 * hook at the app routine, adds a stored-result opener for each sheet and finishes with the pick
 * actions.
 */
#include "client_exams/Module.h"

#include "app/ClientFamily.h"
#include "app/CodePicks.h"
#include "app/ExamKey.h"
#include "app/Globals.h"
#include "client_exams/Brask.h"
#include "client_exams/Dunmor.h"
#include "client_exams/frmExamBrask.h"
#include "client_exams/frmExamDunmor.h"
#include "client_exams/frmMedHistBrask.h"
#include "client_exams/frmMedHistQuaylo.h"
#include "client_exams/frmPEBrask.h"
#include "client_exams/frmPEDunmor.h"
#include "client_exams/frmPESelbrook.h"
#include "client_exams/Selbrook.h"
#include "client_exams/Quaylo.h"
#include "client_exams/frmExamQuaylo.h"
#include "client_exams/frmPEQuaylo.h"
#include "platform/ui/Forms.h"

namespace client_exams {

void registerForms()
{
    // The questionnaire accessors are passed as function pointers rather than called here; each
    // one builds its questionnaire once, in a function-local static.
    platform::fields::registerQuestionnaire(&medHistBraskQuestionnaire);
    platform::fields::registerQuestionnaire(&medHistQuayloQuestionnaire);
    auto &forms = platform::Forms::instance();
    // Each factory lambda creates a fresh window every time it is called, under the same name that
    // the matching opener uses below.
    forms.registerForm(QStringLiteral("frmPEDunmor"), [] { return new frmPEDunmor; });
    forms.registerForm(QStringLiteral("frmExamDunmor"), [] { return new frmExamDunmor; });
    // A described record pairs a display name with its pages in order, sheet first and companion
    // second, and with the codec for those same pages.
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Dunmor examination"), {&frmPEDunmor::description(), &frmExamDunmor::description()}, &dunmorCodec});
    forms.registerForm(QStringLiteral("frmPEBrask"), [] { return new frmPEBrask; });
    forms.registerForm(QStringLiteral("frmExamBrask"), [] { return new frmExamBrask; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Brask examination"), {&frmPEBrask::description(), &frmExamBrask::description()}, &braskCodec});
    forms.registerForm(QStringLiteral("frmPESelbrook"), [] { return new frmPESelbrook; });
    // Selbrook has a single window, so its record lists only the sheet description.
    platform::fields::registerDescribedRecord({QStringLiteral("Selbrook examination"), {&frmPESelbrook::description()},
                                               &selbrookCodec});
    forms.registerForm(QStringLiteral("frmPEQuaylo"), [] { return new frmPEQuaylo; });
    forms.registerForm(QStringLiteral("frmExamQuaylo"), [] { return new frmExamQuaylo; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Quaylo examination"), {&frmPEQuaylo::description(), &frmExamQuaylo::description()}, &quayloCodec});
    // The company result inquiry re-opens a stored result in its family's windows.
    app::registerReopen(QStringLiteral("Dunmor"), &ReadBackDunmor);
    app::registerReopen(QStringLiteral("Selbrook"), &ReadBackSelbrook);
    app::registerReopen(QStringLiteral("Brask"), &ReadBackBrask);
    gReopenClientResultHook = &app::reopenStoredResult;
    // The entry lists open a request's stored result.
    app::registerStoredResultOpener(QStringLiteral("frmPEDunmor"), [](platform::Form *sheet) {
        // The opener lambdas capture nothing and look up the family and codec only when an opener
        // runs, so both accessors' statics are built on first use.
        app::openStoredClientResult(dunmor(), dunmorCodec(), sheet);
    }, QStringLiteral("1"));
    app::registerStoredResultOpener(QStringLiteral("frmPEBrask"), [](platform::Form *sheet) {
        app::openStoredClientResult(brask(), braskCodec(), sheet);
    }, QStringLiteral("4"));
    app::registerStoredResultOpener(QStringLiteral("frmPESelbrook"), [](platform::Form *sheet) {
        app::openStoredClientResult(selbrook(), selbrookCodec(), sheet);
    }, QStringLiteral("2"));
    app::registerStoredResultOpener(QStringLiteral("frmPEQuaylo"), [](platform::Form *sheet) {
        app::openStoredClientResult(quaylo(), quayloCodec(), sheet);
    }, QStringLiteral("3"));
    // The examiner and department-head "...".
    app::registerPickActions();
}

}  // namespace client_exams
