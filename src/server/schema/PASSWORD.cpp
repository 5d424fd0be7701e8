#include "server/Schema.h"

#include <QRandomGenerator>

#include "platform/db/Database.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

namespace {

// On the shared server the users' tables are read and written only by these
// functions, which run as the schema's owner (SECURITY DEFINER) with a fixed
// search path: a workstation's role is given EXECUTE on those it needs
// (README.md) and no table of the schema holding a password, a failure count
// or a right, so it can neither read a hash, nor reset a code's failures,
// nor add a user or give a right. The embedded database does the same steps
// from suite/Users.cpp and suite/LoginGuard.cpp.
//
// A password is checked without the hash leaving the server: login_settings
// gives the head of the stored hash (algorithm, cost, salt), the workstation
// hashes the typed password with it, and check_login counts the attempt and
// compares the two hashes. An unknown code gets a made-up salt that stays
// the same for that code (drawn from a random secret of the installation,
// kept in tbLoginSecret, which no workstation reads), so the answer does not
// tell which codes exist.
// The cost in the made-up head is the one suite/PasswordHash.cpp uses.
const char *const kServerFunctions[] = {
    R"(CREATE OR REPLACE FUNCTION password.login_settings(code text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
SELECT COALESCE(
    (SELECT substring(btrim(PasswordHash) FROM '^([$]argon2id[$][^$]+[$][^$]+[$][^$]+[$])')
     FROM tbpasswordmain WHERE EmployeeID = upper(btrim(code))),
    '$argon2id$v=19$m=65536,t=2,p=1$'
        || rtrim(encode(substring(sha256(convert_to(COALESCE((SELECT MAX(Secret) FROM tbLoginSecret), '')
                                                    || '|' || upper(btrim(code)), 'UTF8')) FROM 1 FOR 16), 'base64'), '=')
        || '$')
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.write_log(code text, module text, message text, workstation text) RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
INSERT INTO tbPasswordLog (LogDate, EmployeeID, Module, Message, Workstation)
VALUES (LOCALTIMESTAMP(0), left(upper(btrim(code)), 15), left(module, 20), left(message, 500), left(workstation, 64))
$fn$)",
    // Counts the check before it is made, in one statement, so that parallel
    // attempts get no more than five checks; then compares, logs a failure,
    // and ends the failures in a row when the password was right.
    R"(CREATE OR REPLACE FUNCTION password.check_login(code text, candidate text, module text, workstation text)
RETURNS TABLE (login_outcome text, login_code text, login_last text, login_first text, login_middle text,
               login_seafarer text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
DECLARE
    tried text := left(upper(btrim(code)), 15);
    found_user tbpasswordmain%ROWTYPE;
    claimed integer;
BEGIN
    INSERT INTO tbLoginFailure AS f (EmployeeID, Failures, LastFailure) VALUES (tried, 1, LOCALTIMESTAMP(0))
    ON CONFLICT (EmployeeID) DO UPDATE SET Failures = f.Failures + 1, LastFailure = excluded.LastFailure
    WHERE f.Failures < 5 OR f.LastFailure <= LOCALTIMESTAMP(0) - make_interval(mins => 5);
    GET DIAGNOSTICS claimed = ROW_COUNT;
    IF claimed = 0 THEN
        PERFORM write_log(tried, module, 'Failed login: refused after failed logins in a row', workstation);
        login_outcome := 'locked';
        RETURN NEXT;
        RETURN;
    END IF;
    SELECT * INTO found_user FROM tbpasswordmain WHERE EmployeeID = tried;
    IF NOT FOUND OR tried = '' OR candidate IS NULL OR candidate = ''
       OR found_user.PasswordHash IS NULL OR btrim(found_user.PasswordHash) <> candidate THEN
        PERFORM write_log(tried, module, 'Failed login: wrong code or password', workstation);
        login_outcome := 'refused';
        RETURN NEXT;
        RETURN;
    END IF;
    IF COALESCE(btrim(found_user.Status), '') <> 'A' THEN
        PERFORM write_log(tried, module, 'Failed login: inactive user', workstation);
        login_outcome := 'refused';
        RETURN NEXT;
        RETURN;
    END IF;
    DELETE FROM tbLoginFailure WHERE EmployeeID = tried;
    IF NOT EXISTS (SELECT 1 FROM tbPasswordAccess a WHERE a.EmployeeID = tried AND a.DepartmentID = module) THEN
        PERFORM write_log(tried, module, 'Failed login: no access to the department', workstation);
        login_outcome := 'noaccess';
        RETURN NEXT;
        RETURN;
    END IF;
    login_outcome := 'accepted';
    login_code := found_user.EmployeeID;
    login_last := found_user.LastName;
    login_first := found_user.FirstName;
    login_middle := found_user.MiddleName;
    login_seafarer := found_user.SeaFarer;
    RETURN NEXT;
END
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.has_users() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
SELECT EXISTS (SELECT 1 FROM tbpasswordmain)
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.user_of(code text)
RETURNS TABLE (EmployeeID text, LastName text, FirstName text, MiddleName text, SeaFarer text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
SELECT CAST(u.EmployeeID AS text), CAST(u.LastName AS text), CAST(u.FirstName AS text), CAST(u.MiddleName AS text),
       CAST(u.SeaFarer AS text)
FROM tbpasswordmain u
WHERE u.EmployeeID = upper(btrim(code))
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.has_release_right(code text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
SELECT EXISTS (SELECT 1 FROM tbpasswordmain u WHERE u.EmployeeID = upper(btrim(code)) AND btrim(code) <> ''
               AND (u.Right_Code1 = 'S' OR u.Right_Code2 = 'S'))
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.user_list()
RETURNS TABLE (EmployeeID text, LastName text, FirstName text, Status text, Right_Code1 text, Right_Code2 text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
SELECT CAST(u.EmployeeID AS text), CAST(u.LastName AS text), CAST(u.FirstName AS text), CAST(u.Status AS text),
       CAST(u.Right_Code1 AS text), CAST(u.Right_Code2 AS text)
FROM tbpasswordmain u
ORDER BY u.EmployeeID
$fn$)",
    // Administration: no workstation's role is given these.
    R"(CREATE OR REPLACE FUNCTION password.add_user(code text, last_name text, first_name text, middle_name text,
                                              department text, user_right text, password_hash text)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
BEGIN
    INSERT INTO tbpasswordmain (EmployeeID, LastName, FirstName, MiddleName, DepartmentID, Right_Code1, Status,
                                PasswordHash, SeaFarer)
    VALUES (code, last_name, first_name, middle_name, department, user_right, 'A', password_hash, 'Y')
    ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO tbPasswordAccess (EmployeeID, DepartmentID, RightID) VALUES (code, department, user_right);
    RETURN true;
END
$fn$)",
    R"(CREATE OR REPLACE FUNCTION password.set_release_right(code text, granted boolean, workstation text)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = password, pg_temp AS $fn$
BEGIN
    IF btrim(code) = '' OR NOT EXISTS (SELECT 1 FROM tbpasswordmain u WHERE u.EmployeeID = code) THEN
        RETURN false;
    END IF;
    IF granted THEN
        UPDATE tbpasswordmain u SET Right_Code1 = 'S'
        WHERE u.EmployeeID = code AND u.Right_Code1 IS DISTINCT FROM 'S' AND u.Right_Code2 IS DISTINCT FROM 'S';
    ELSE
        UPDATE tbpasswordmain u SET Right_Code1 = 'U' WHERE u.EmployeeID = code AND u.Right_Code1 = 'S';
        UPDATE tbpasswordmain u SET Right_Code2 = NULL WHERE u.EmployeeID = code AND u.Right_Code2 = 'S';
    END IF;
    PERFORM write_log(code, '', CASE WHEN granted THEN 'Release right given from the command line'
                                     ELSE 'Release right taken from the command line' END, workstation);
    RETURN true;
END
$fn$)",
    // Functions may be run by every role unless this is taken back.
    "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA password FROM PUBLIC",
};

void createServerFunctions(platform::Database &db)
{
    if (db.config().backend != platform::DbConfig::Backend::Postgres)
        return;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS password.tbLoginSecret (Secret VARCHAR(64) NOT NULL)"));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM password.tbLoginSecret")).toInt() == 0) {
        QByteArray secret(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
        db.exec(QStringLiteral("INSERT INTO password.tbLoginSecret (Secret) VALUES (?)"), {QString::fromLatin1(secret.toHex())});
    }
    for (const char *sql : kServerFunctions)
        db.exec(QString::fromUtf8(sql));
}

// The tables of the users' schema a workstation's role reads (README.md
// grants it SELECT on them): the schema's version, the installation's
// identity and the two lists of names. None holds a password, a failure
// count or a right.
const char *const kWorkstationLists = "tbschemaversion,tbinstallation,tbpassworddepartment,tbpasswordrights";

// Earlier builds' README granted a clerks' role every table of the schema
// (the hashes among them) and the writing of the failure counts. An upgrade
// takes from every role but the owner every privilege on every table and
// counter of the schema, column privileges too; a role that may run the
// workstation's functions (given the README's grants of this version) keeps
// reading the lists it needs. The statements are written by the server from
// its catalogue, each role's name quoted there.
void closeUsersTables(platform::Database &db)
{
    if (db.config().backend != platform::DbConfig::Backend::Postgres)
        return;
    const platform::Recordset revokes = db.query(QStringLiteral(R"(
WITH granted AS (
    SELECT c.relname, c.relkind, a.grantee, a.privilege_type, CAST(NULL AS name) AS attname
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace CROSS JOIN LATERAL aclexplode(c.relacl) a
    WHERE n.nspname = 'password' AND a.grantee <> c.relowner
    UNION ALL
    SELECT c.relname, c.relkind, a.grantee, a.privilege_type, t.attname
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_attribute t ON t.attrelid = c.oid AND t.attacl IS NOT NULL CROSS JOIN LATERAL aclexplode(t.attacl) a
    WHERE n.nspname = 'password' AND a.grantee <> c.relowner)
SELECT DISTINCT format('REVOKE %s%s ON %s password.%I FROM %s CASCADE', g.privilege_type,
                       COALESCE(' (' || quote_ident(g.attname) || ')', ''),
                       CASE WHEN g.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, g.relname,
                       CASE WHEN g.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(g.grantee)) END)
FROM granted g
WHERE NOT (g.privilege_type = 'SELECT' AND g.relname = ANY (string_to_array(?, ',')) AND g.grantee <> 0
           AND has_function_privilege(g.grantee, 'password.check_login(text, text, text, text)', 'EXECUTE'))
)"),
                                                 {QString::fromLatin1(kWorkstationLists)});
    for (int i = 0; i < revokes.recordCount(); ++i)
        db.exec(revokes.at(i, 0).toString());
}

}  // namespace

// Users, their rights and departments. Passwords are kept only as salted
// Argon2id hashes (PasswordHash); no user exists until the first one is
// created at the workstation or with "ostrevanic --add-user CODE".
platform::DatabaseDef password()
{
    // Version 4: no role but the owner keeps a grant on the users' tables.
    platform::DatabaseDef db{QStringLiteral("PASSWORD"), 4, {}, {}};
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
    // Version 3: on the shared server the workstations reach these tables
    // only through the schema owner's functions.
    db.migrations << platform::Migration{3, createServerFunctions};
    db.migrations << platform::Migration{4, closeUsersTables};
    return db;
}

}  // namespace server::schemas
