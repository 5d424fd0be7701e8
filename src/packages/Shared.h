#pragma once

#include <QString>

#include "platform/Database.h"
#include "suite/CurrentUser.h"

// What the package windows share: the clerk's connection, the title of their
// message boxes and the columns of a charge line in their grids.
namespace packages {

inline const QString kMessage = QStringLiteral("Message");

inline platform::Database &db()
{
    return suite::currentUser().SQLConnection();
}

// A charge line's columns in the package and additional-charge grids.
enum ChargeColumn { kCentre = 1, kCode = 2, kDescription = 3, kAmount = 4 };

}  // namespace packages
