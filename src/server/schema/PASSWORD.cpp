#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// Users, their rights and departments. Passwords are kept only as salted
// Argon2id hashes (PasswordHash); no user exists until the first one is
// created at the workstation or with "ostrevanic --add-user CODE".
platform::DatabaseDef password()
{
    platform::DatabaseDef db{QStringLiteral("PASSWORD"), 2, {}, {}};
    // SeaFarer: the user's default of the "SeaFarer" switch ("Y" or "N").
    db.tables << platform::TableDef{QStringLiteral("tbpasswordmain"),
                                    {text("EmployeeID", 15), text("LastName", 30), text("FirstName", 30),
                                     text("MiddleName", 30), text("DepartmentID", 4), text("Right_Code1", 2),
                                     text("Right_Code2", 2), text("Status", 1), text("PasswordHash", 255),
                                     text("SeaFarer", 1)},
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
    // Which departments' modules a user may open, and with which right.
    db.tables << platform::TableDef{QStringLiteral("tbPasswordAccess"),
                                    {text("EmployeeID", 15), text("DepartmentID", 4), text("RightID", 2)},
                                    {QStringLiteral("EmployeeID"), QStringLiteral("DepartmentID")},
                                    {}};
    // The client's log lines (AddLog) and every failed login, with the
    // workstation they came from (version 2).
    db.tables << platform::TableDef{QStringLiteral("tbPasswordLog"),
                                    {serial("LogID"), datetime("LogDate"), text("EmployeeID", 15),
                                     text("Module", 20), text("Message", 500), text("Workstation", 64)},
                                    {QStringLiteral("LogID")},
                                    {}};
    // Failed logins in a row per code tried, known or not (version 2).
    db.tables << platform::TableDef{QStringLiteral("tbLoginFailure"),
                                    {text("EmployeeID", 15), integer("Failures"), datetime("LastFailure")},
                                    {QStringLiteral("EmployeeID")},
                                    {}};
    return db;
}

}  // namespace server::schemas
