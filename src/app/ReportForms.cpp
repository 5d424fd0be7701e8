#include "app/frmReportDate.h"
#include "app/frmReportDateRange.h"
#include "app/frmReportView.h"
#include "platform/ui/Forms.h"

namespace app {

void registerReportForms()
{
    auto &forms = platform::Forms::instance();
    forms.registerForm(QStringLiteral("frmReportDate"), [] { return new frmReportDate; });
    forms.registerForm(QStringLiteral("frmReportDateRange"), [] { return new frmReportDateRange; });
    // The report service makes a new viewer per report; the name is known too.
    forms.registerForm(QStringLiteral("frmReportView"), [] { return new frmReportView; });
}

}  // namespace app
