/*
 * The two-date form of the shared date-entry dialog. Its begin and end pickers both start at the
 * server's date. On every click, noteChoices stores the in/out choice as "I" or "O",
 * requestIsSound refuses a begin date later than the end date, and applyType shows the in/out
 * buttons for type "A" only. choiceFor turns this state into one of four report choices on the
 * Vestrel database.
 */
#include "app/frmReportDateRange.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "app/Globals.h"
#include "platform/ui/Messages.h"

frmReportDateRange::frmReportDateRange() : ReportDateDialog(QStringLiteral("frmReportDateRange"))
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(addLabel(QStringLiteral("Begin Date"), "Label1"), 0, 0);
    dtpReportDate = addDatePicker("dtpReportDate");
    grid->addWidget(dtpReportDate, 0, 1);
    grid->addWidget(addLabel(QStringLiteral("End Date"), "Label2"), 1, 0);
    dtpEndDate = addDatePicker("dtpEndDate");
    grid->addWidget(dtpEndDate, 1, 1);
    optIn = new QRadioButton(QStringLiteral("Inpatient"), this);
    optIn->setObjectName(QStringLiteral("optIn"));
    optOut = new QRadioButton(QStringLiteral("Out patient"), this);
    optOut->setObjectName(QStringLiteral("optOut"));
    // Out-patient starts checked, matching m_inOut's initial "O".
    optOut->setChecked(true);
    grid->addWidget(optIn, 2, 0, Qt::AlignHCenter);
    grid->addWidget(optOut, 2, 1, Qt::AlignHCenter);
    // The buttons take rows 3 and 4, below the in/out row.
    addButtons(grid, 3);
}

void frmReportDateRange::noteChoices()
{
    m_inOut = optOut->isChecked() ? QStringLiteral("O") : QStringLiteral("I");
}

bool frmReportDateRange::requestIsSound()
{
    // Equal dates pass, giving a one-day range.
    if (dtpReportDate->date() <= dtpEndDate->date())
        return true;
    platform::msgBox(QStringLiteral("The Begin Date is later than the End Date."), platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation);
    // Focus returns to the begin date so it can be corrected, and OK stops with the dialog still
    // open.
    dtpReportDate->setFocus();
    return false;
}

void frmReportDateRange::applyType(bool listed)
{
    // For an unlisted type the radio buttons keep whatever visibility they had.
    if (!listed)
        return;
    const bool inOut = ReportType() == QLatin1String("A");
    optIn->setVisible(inOut);
    optOut->setVisible(inOut);
}

std::optional<ReportDateDialog::Choice> frmReportDateRange::choiceFor(const QString &type) const
{
    const QString begin = dtpReportDate->date().toString(kReportDateFormat);
    const QString end = dtpEndDate->date().toString(kReportDateFormat);
    // Every type sends the company's name, its address, then the begin and end dates, in that
    // order. Type "A" adds the in/out letter as a fifth parameter.
    const QVariantList four{gCompanyName, gCompanyAddress, begin, end};
    const QString vestrel = QStringLiteral("Vestrel");
    if (type == QLatin1String("A"))
        return Choice{QStringLiteral("Daily Transaction"), QStringLiteral("\\ReportDailyTransaction.rpt"), vestrel,
                      four + QVariantList{m_inOut}, QStringLiteral("Daily Census Report"), false};
    if (type == QLatin1String("B"))
        return Choice{QStringLiteral("Census Report (per Company)"), QStringLiteral("\\ReportCensusPerCompany.rpt"), vestrel,
                      four, QStringLiteral("Census Report (per Company)"), false};
    if (type == QLatin1String("C"))
        return Choice{QStringLiteral("Census Report (Walkin)"), QStringLiteral("\\ReportCensusWalkIn.rpt"), vestrel, four,
                      QStringLiteral("Census Report (WalkIn)"), false};
    // Only type "D" asks the viewer for the group tree.
    if (type == QLatin1String("D"))
        return Choice{QStringLiteral("Census Report (Company)"), QStringLiteral("\\ReportCensusPerCompanyALL.rpt"), vestrel,
                      four, QStringLiteral("Census Report (per Company)"), true};
    return std::nullopt;
}
