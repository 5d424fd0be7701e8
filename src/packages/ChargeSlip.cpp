/*
 * Prints a charge slip and draws the numbers a save needs. printChargeSlip prepares the report
 * with the company name and address, the slip number, the admission and the slip kind, and opens
 * the viewer only when preparation succeeded.
 */
#include "packages/ChargeSlip.h"

#include <QApplication>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"

namespace packages {

void printChargeSlip(const QString &refNum, const QString &idNum, const QString &kind)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString database = QStringLiteral("VesTrel");
    const bool prepared = ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\ChargeSlip.rpt"),
                                                {gCompanyName, gCompanyAddress, refNum, idNum, kind});
    // The wait cursor goes before the viewer opens, and also when preparation failed.
    QApplication::restoreOverrideCursor();
    if (prepared)
        ModFunc_ShowReport(false, QStringLiteral("Chargelip Printing..."), false);
}

SlipNumbers drawSlipNumbers()
{
    SlipNumbers numbers;
    numbers.request = ModFunc_GetNewRequestNum();
    numbers.slip = ModFunc_GetNewRefNum();
    return numbers;
}

}  // namespace packages
