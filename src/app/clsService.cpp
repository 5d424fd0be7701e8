/*
 * Holds a service's name: fill reads the Service column, and clearFields empties it.
 */
#include "app/clsService.h"

QString clsService::ServiceName() const
{
    return Service;
}

void clsService::fill(const platform::Recordset &row)
{
    Service = row.text(QStringLiteral("Service"));
}

void clsService::clearFields()
{
    Service.clear();
}
