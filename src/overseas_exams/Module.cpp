/*
 * Registers the overseas-exam windows with the forms registry, for two families: other-country and
 * Taiwan. For each family it registers the examination sheet and its companion window under their
 * form names. It then joins them as one described record whose codec spans both. It also registers
 * the Taiwan result-reload hook and the stored-result openers that the entry lists use.
 * Registration must run before any of these windows is opened by name.
 */
#include "overseas_exams/Module.h"

#include "app/CodePicks.h"
#include "app/ExamKey.h"
#include "platform/ui/Controls.h"
#include "app/Globals.h"
#include "overseas_exams/OtherCountry.h"
#include "overseas_exams/frmExamOtherCountry.h"
#include "overseas_exams/frmPEOtherCountry.h"
#include "overseas_exams/frmMedHistOtherCountry.h"
#include "overseas_exams/frmMedHistTaiwan.h"
#include "overseas_exams/Taiwan.h"
#include "overseas_exams/frmExamTaiwan.h"
#include "overseas_exams/frmPETaiwan.h"
#include "platform/ui/Forms.h"

namespace overseas_exams {

void registerForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmPEOtherCountry"), [] { return new frmPEOtherCountry; });
    forms.registerForm(QStringLiteral("frmExamOtherCountry"), [] { return new frmExamOtherCountry; });
    // The descriptions' order sets the pages: the sheet is page 0 and the companion page 1, the
    // same order the codec was built with, so the two lists must stay in step.
    platform::fields::registerDescribedRecord({QStringLiteral("Other-country examination"),
                                               {&frmPEOtherCountry::description(), &frmExamOtherCountry::description()},
                                               &otherCountryCodec});
    // The examiner and department-head "...".
    app::registerPickActions();
    registerMedHistOtherCountry();
    // The Taiwan history is a questionnaire rather than a registered window, so it goes in through
    // the questionnaire registry instead of by form name.
    platform::fields::registerQuestionnaire(&medHistTaiwanQuestionnaire);
    forms.registerForm(QStringLiteral("frmPETaiwan"), [] { return new frmPETaiwan; });
    forms.registerForm(QStringLiteral("frmExamTaiwan"), [] { return new frmExamTaiwan; });
    platform::fields::registerDescribedRecord(
        {QStringLiteral("Taiwan examination"), {&frmPETaiwan::description(), &frmExamTaiwan::description()}, &taiwanCodec});
    // The result inquiry re-opens a stored Taiwan result through this.
    gLoadTaiwanResultHook = &LoadTaiwanResult;
    // The entry lists open a request's stored result.
    app::registerStoredResultOpener(QStringLiteral("frmPETaiwan"), [](platform::Form *sheet) {
        // The Taiwan opener hands the whole reload to the shared routine, which uses the family
        // row and its codec, so it needs nothing from the sheet's own class.
        app::openStoredClientResult(taiwan(), taiwanCodec(), sheet);
    }, QStringLiteral("5"));
    app::registerStoredResultOpener(QStringLiteral("frmPEOtherCountry"), [](platform::Form *sheet) {
        // Another window may stand under the name (a stand-in in a test run).
        if (auto *form = dynamic_cast<frmPEOtherCountry *>(sheet))
            form->LoadExamination(platform::controls::text(sheet, QStringLiteral("txtIDNum")).trimmed(),
                                  app::requestSlipOf(sheet));
    }, QStringLiteral("6"));
}

}  // namespace overseas_exams
