#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// Users, their rights and departments.
platform::DatabaseDef password()
{
    platform::DatabaseDef db{QStringLiteral("PASSWORD"), 1, {}, {}};
    db.tables << platform::TableDef{QStringLiteral("tbpasswordmain"),
                                    {text("EmployeeID", 15), text("LastName", 30), text("FirstName", 30),
                                     text("MiddleName", 30), text("DepartmentID", 4), text("Right_Code1", 2),
                                     text("Right_Code2", 2), text("Status", 1), text("PasswordHash", 255)},
                                    {QStringLiteral("EmployeeID")},
                                    {}};
    db.tables << platform::TableDef{QStringLiteral("tbPasswordRights"),
                                    {text("RightID", 2), text("Rights", 50)},
                                    {QStringLiteral("RightID")},
                                    {}};
    db.tables << platform::TableDef{QStringLiteral("tbPasswordDepartment"),
                                    {text("DepartmentID", 4), text("Department", 50)},
                                    {QStringLiteral("DepartmentID")},
                                    {}};
    return db;
}

}  // namespace server::schemas
