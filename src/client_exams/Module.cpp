#include "client_exams/Module.h"

#include "app/CodePicks.h"
#include "client_exams/Dunmor.h"
#include "client_exams/frmExamDunmor.h"
#include "client_exams/frmMedHistBrask.h"
#include "client_exams/frmMedHistQuaylo.h"
#include "client_exams/frmPEDunmor.h"
#include "platform/Forms.h"

namespace client_exams {

void registerForms()
{
    platform::fields::registerQuestionnaire(&medHistBraskQuestionnaire);
    platform::fields::registerQuestionnaire(&medHistQuayloQuestionnaire);
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPEDunmor"), [] { return new frmPEDunmor; });
    forms.registerForm(QStringLiteral("frmExamDunmor"), [] { return new frmExamDunmor; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Dunmor examination"), {&frmPEDunmor::description(), &frmExamDunmor::description()}, &dunmorCodec});
    // The examiner and department-head "...".
    app::registerPickActions();
}

}  // namespace client_exams
