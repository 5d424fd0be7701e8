#include "seafarer/ReleaseRight.h"

#include "platform/Database.h"

namespace seafarer {

bool hasReleaseRight(platform::Database &db, const QString &employeeCode)
{
    const QString code = employeeCode.trimmed();
    if (code.isEmpty())
        return false;
    const QString release = QStringLiteral("S");
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain "
                                    "WHERE (Right_Code1 = ? OR Right_Code2 = ?) AND EmployeeID = ?"),
                     {release, release, code})
               .toInt()
           > 0;
}

}  // namespace seafarer
