#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The BILLING database: hospital bill computation.
platform::DatabaseDef billing()
{
    // Version 3: every column that holds a drawn number is indexed (server::schema).
    platform::DatabaseDef db{QStringLiteral("BILLING"), 4, {}, {}};
    // What the hospital bills a visit (IDNum): its charges (Status "C" a
    // cancelled one) and the payments made; a visit owes the difference.
    db.tables << platform::TableDef{QStringLiteral("tbBillCharges"),
                                    {serial("ChargeID"), text("IDNum", 15), text("HospNum", 15), text("RevenueID", 10),
                                     text("ItemID", 10), text("Description", 100), money("Amount"),
                                     datetime("TransDate"), text("UserID", 20), text("Status", 1)},
                                    {QStringLiteral("ChargeID")},
                                    {{QStringLiteral("ixBillChargesIDNum"), {QStringLiteral("IDNum")}, false}}};
    db.tables << platform::TableDef{QStringLiteral("tbBillPayments"),
                                    {serial("PaymentID"), text("IDNum", 15), text("HospNum", 15), text("ORNum", 20),
                                     money("Amount"), datetime("PayDate"), text("UserID", 20)},
                                    {QStringLiteral("PaymentID")},
                                    {{QStringLiteral("ixBillPaymentsIDNum"), {QStringLiteral("IDNum")}, false}}};
    return db;
}

}  // namespace server::schemas
