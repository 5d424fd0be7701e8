#pragma once

#include <QString>
#include <optional>

#include "platform/db/Database.h"
#include "suite/CurrentUser.h"

class QLineEdit;

namespace platform {
class Form;
}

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

// The control number typed into `box` of `form` as it reads
// (platform/ControlNumber.h). A text that cannot be one is refused in its
// own words, the box emptied and the focus put back in it: nothing then.
std::optional<QString> readControlNumberOrRefuse(platform::Form *form, QLineEdit *box);

}  // namespace packages
