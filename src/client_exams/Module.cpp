#include "client_exams/Module.h"

#include "app/ClientFamily.h"
#include "app/CodePicks.h"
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
#include "platform/Forms.h"

namespace client_exams {

namespace {

// The company result inquiry's double-click: the family whose inquiry mode
// gTaskMode holds re-opens the chosen result; any other mode opens nothing.
void reopenByTaskMode(const QStringList &resultRow)
{
    struct Branch {
        const char *mode;
        void (*readBack)(const QStringList &);
    };
    static const Branch branches[] = {
        {"Dunmor", &ReadBackDunmor},
        {"SBH", &ReadBackSelbrook},
        {"Brask", &ReadBackBrask},
    };
    for (const Branch &b : branches)
        if (gTaskMode == QLatin1String(b.mode)) {
            b.readBack(resultRow);
            return;
        }
    // Families of other subsystems register their re-opening with the family table.
    for (const app::ClientFamily &family : app::clientFamilies())
        if (gTaskMode == family.inquiryMode)
            if (app::ReopenResult reopen = app::reopenOf(family.name)) {
                reopen(resultRow);
                return;
            }
}

}  // namespace

void registerForms()
{
    platform::fields::registerQuestionnaire(&medHistBraskQuestionnaire);
    platform::fields::registerQuestionnaire(&medHistQuayloQuestionnaire);
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPEDunmor"), [] { return new frmPEDunmor; });
    forms.registerForm(QStringLiteral("frmExamDunmor"), [] { return new frmExamDunmor; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Dunmor examination"), {&frmPEDunmor::description(), &frmExamDunmor::description()}, &dunmorCodec});
    forms.registerForm(QStringLiteral("frmPEBrask"), [] { return new frmPEBrask; });
    forms.registerForm(QStringLiteral("frmExamBrask"), [] { return new frmExamBrask; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Brask examination"), {&frmPEBrask::description(), &frmExamBrask::description()}, &braskCodec});
    forms.registerForm(QStringLiteral("frmPESelbrook"), [] { return new frmPESelbrook; });
    platform::fields::registerDescribedRecord({QStringLiteral("Selbrook examination"), {&frmPESelbrook::description()},
                                               &selbrookCodec});
    gReopenClientResultHook = &reopenByTaskMode;
    // The examiner and department-head "...".
    app::registerPickActions();
}

}  // namespace client_exams
