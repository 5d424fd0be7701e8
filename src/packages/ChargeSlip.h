#pragma once

#include <QString>

namespace packages {

// What a charge slip is printed for: its heading and which lines it counts.
inline const QString kPackageSlip = QStringLiteral("0");     // a package registration
inline const QString kAdditionalSlip = QStringLiteral("1");  // additional charges, a reprint per exam

// Shows the charge slip of one slip number and admission (ChargeSlip.rpt on
// the department's database) in the modal report viewer, for printing. A
// slip that cannot be prepared is told by the report service; nothing shows.
void printChargeSlip(const QString &refNum, const QString &idNum, const QString &kind);

// The request and charge-slip numbers of one save, drawn inside the save's
// transaction. Every save that draws both draws them here, the request's
// first: on PostgreSQL each draw holds its counter until the commit, so two
// saves drawing in opposite orders could each wait for the other.
struct SlipNumbers {
    QString request, slip;
};
SlipNumbers drawSlipNumbers();

}  // namespace packages
