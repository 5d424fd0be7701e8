#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <unistd.h>
#include <thread>

#include "app/App.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "general_exam/Module.h"
#include "packages/PackageFixture.h"
#include "platform/start/CommandLine.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/start/Settings.h"
#include "platform/ui/Widgets.h"
#include "platform/fields/Groups.h"
#include "registration/frmOutPatientIndex.h"
#include "registration/frmRegistration.h"
#include "seafarer/Globals.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"
#include "suite/LoginGuard.h"
#include "suite/PasswordHash.h"
#include "suite/Rights.h"
#include "suite/Suite.h"
#include "suite/Users.h"
#include "support/OwningRole.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_access {

using namespace suite;
using users::LoginResult;

namespace {

const QString kSecret = QStringLiteral("s3cret-Passw0rd");
const QString kDept = QStringLiteral("VQ");
const QString kClerkPassword = QStringLiteral("clerk-pass-1");

class AccessTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    platform::Database &db() { return m_db.db(); }
    void addUser(const QString &code)
    {
        users::createUser(db(), {code, QStringLiteral("Reyes"), QStringLiteral("Ana"), {}}, kSecret, kSecret, kDept);
    }
    LoginResult login(const QString &code, const QString &password)
    {
        return users::checkLogin(db(), code, password, kDept);
    }
    // Moves the last failure of a code back by some minutes on the server's clock.
    void failedMinutesAgo(const QString &code, int minutes)
    {
        db().exec(QStringLiteral("UPDATE PASSWORD.tbLoginFailure SET LastFailure = ? WHERE EmployeeID = ?"),
                  {db().serverNow().addSecs(-60 * minutes), code});
    }

    TestDatabase m_db{GetParam()};
};

}  // namespace

TEST_P(AccessTest, FailedLoginsAreLoggedWithoutThePasswordAndFiveInARowLockTheCodeAcrossARestart)
{
    addUser(QStringLiteral("EMP01"));
    addUser(QStringLiteral("EMP02"));
    for (int i = 0; i < users::kFailuresInARow; ++i) {
        EXPECT_EQ(login(QStringLiteral("emp01"), QStringLiteral("guess-%1").arg(i)), LoginResult::Refused) << i;
        EXPECT_EQ(login(QStringLiteral("NOBODY"), QStringLiteral("guess-%1").arg(i)), LoginResult::Refused) << i;
    }

    const platform::Recordset log = db().query(QStringLiteral(
        "SELECT EmployeeID, Module, Message, Workstation, LogDate FROM PASSWORD.tbPasswordLog ORDER BY LogID"));
    ASSERT_EQ(log.recordCount(), 2 * users::kFailuresInARow);
    for (int r = 0; r < log.recordCount(); ++r) {
        EXPECT_EQ(log.textAt(r, QStringLiteral("EmployeeID")), r % 2 ? QStringLiteral("NOBODY") : QStringLiteral("EMP01"));
        EXPECT_EQ(log.textAt(r, QStringLiteral("Module")), kDept);
        EXPECT_TRUE(log.textAt(r, QStringLiteral("Message")).startsWith(QLatin1String("Failed login")));
        EXPECT_FALSE(log.textAt(r, QStringLiteral("Message")).contains(QLatin1String("guess")));
        EXPECT_EQ(log.textAt(r, QStringLiteral("Workstation")), users::workstationName());
        EXPECT_LE(qAbs(platform::toDateTime(log.at(r, QStringLiteral("LogDate"))).secsTo(db().serverNow())), 120);
    }

    // The sixth try is refused even with the right password, after a restart
    // too, and an unknown code gets the same answer; other codes go on.
    EXPECT_EQ(login(QStringLiteral("EMP01"), kSecret), LoginResult::Locked);
    m_db.close();
    m_db.open();
    EXPECT_EQ(login(QStringLiteral("EMP01"), kSecret), LoginResult::Locked);
    EXPECT_EQ(login(QStringLiteral("NOBODY"), kSecret), LoginResult::Locked);
    EXPECT_EQ(login(QStringLiteral("EMP02"), kSecret), LoginResult::Accepted);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbPasswordLog WHERE Message LIKE '%refused after%'")).toInt(), 3);

    // Refusals while locked do not prolong it; five minutes after the last
    // failure the right password gets in, and ends the failures in a row.
    failedMinutesAgo(QStringLiteral("EMP01"), 4);
    EXPECT_EQ(login(QStringLiteral("EMP01"), kSecret), LoginResult::Locked);
    failedMinutesAgo(QStringLiteral("EMP01"), users::kLockMinutes);
    EXPECT_EQ(login(QStringLiteral("EMP01"), kSecret), LoginResult::Accepted);
    for (int i = 0; i < users::kFailuresInARow - 1; ++i)
        EXPECT_EQ(login(QStringLiteral("EMP01"), QStringLiteral("guess")), LoginResult::Refused);
    EXPECT_EQ(login(QStringLiteral("EMP01"), kSecret), LoginResult::Accepted) << "four failures do not lock";
    // After a lock ran out, one more failure is again five in a row.
    failedMinutesAgo(QStringLiteral("NOBODY"), users::kLockMinutes + 1);
    EXPECT_EQ(login(QStringLiteral("NOBODY"), QStringLiteral("guess")), LoginResult::Refused);
    EXPECT_EQ(login(QStringLiteral("NOBODY"), kSecret), LoginResult::Locked);
}

TEST_P(AccessTest, ReleaseRightIsListedAndSetFromTheCommandLine)
{
    addUser(QStringLiteral("DOC1"));
    addUser(QStringLiteral("NURSE1"));
    db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = 'U' WHERE EmployeeID = 'NURSE1'"));

    QStringList out, err;
    users::Terminal terminal;
    terminal.print = [&](const QString &s) { out << s; };
    terminal.printError = [&](const QString &s) { err << s; };
    auto run = [&](const QStringList &arguments) {
        out.clear();
        err.clear();
        return rights::runRightsCommand(db(), platform::CommandLine::parse(QStringList{QStringLiteral("ostrevanic")} + arguments),
                                        terminal);
    };

    ASSERT_EQ(run({"--list-users"}), 0);
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out.at(1).startsWith(QLatin1String("DOC1"))) << out.at(1).toStdString();
    EXPECT_TRUE(out.at(1).contains(QLatin1String("REYES, ANA")));
    EXPECT_TRUE(out.at(1).endsWith(QLatin1String("yes")));
    EXPECT_TRUE(out.at(2).endsWith(QLatin1String("no"))) << out.at(2).toStdString();

    struct Case {
        QStringList arguments;
        int exitCode;
        bool doc1, nurse1;  // who holds the release right afterwards
    };
    const Case cases[] = {
        {{"--set-right", "nurse1", "release", "on"}, 0, true, true},
        {{"--set-right", "NURSE1", "release", "on"}, 0, true, true},  // twice changes nothing
        {{"--set-right", "DOC1", "RELEASE", "off"}, 0, false, true},
        {{"--set-right", "DOC1", "release", "off"}, 0, false, true},
        {{"--set-right", "NOBODY", "release", "on"}, 1, false, true},
        {{"--set-right", "NURSE1", "admin", "on"}, 2, false, true},
        {{"--set-right", "NURSE1", "release", "maybe"}, 2, false, true},
        {{"--set-right", "NURSE1", "release"}, 2, false, true},
        {{"--set-right", "NURSE1", "release", "on", "now"}, 2, false, true},
        {{"--set-right", "NURSE1", "release", "off"}, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run(c.arguments), c.exitCode);
        EXPECT_EQ(err.isEmpty(), c.exitCode == 0);
        EXPECT_EQ(rights::hasReleaseRight(db(), QStringLiteral("DOC1")), c.doc1);
        EXPECT_EQ(rights::hasReleaseRight(db(), QStringLiteral("NURSE1")), c.nurse1);
    }
    EXPECT_EQ(run({"--set-right", "NOBODY", "release", "on"}), 1);
    EXPECT_EQ(err, QStringList{QStringLiteral("No user has the employee code NOBODY.")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbPasswordLog WHERE Message LIKE 'Release right%'")).toInt(), 5);
}

TEST_P(AccessTest, ParallelGuessesGetFiveChecksInAllAndALockedCodeSaysSo)
{
    addUser(QStringLiteral("EMP01"));
    // Workstations guessing at once, each on its own connection: the
    // password's check is slow, so every guess is under way before any is
    // answered.
    constexpr int kWorkstations = 10;
    std::vector<LoginResult> results(kWorkstations, LoginResult::Accepted);
    std::vector<std::string> errors(kWorkstations);
    std::latch ready(kWorkstations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i)
        threads.emplace_back([&, i] {
            try {
                auto own = platform::Database::open(m_db.config(), server::databaseNames());
                ready.arrive_and_wait();
                results[i] = users::checkLogin(*own, QStringLiteral("EMP01"), QStringLiteral("guess-%1").arg(i), kDept);
            } catch (const std::exception &e) {
                errors[i] = e.what();
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < kWorkstations; ++i)
        EXPECT_EQ(errors[i], "") << i;
    EXPECT_EQ(std::count(results.begin(), results.end(), LoginResult::Refused), users::kFailuresInARow);
    EXPECT_EQ(std::count(results.begin(), results.end(), LoginResult::Locked), kWorkstations - users::kFailuresInARow);

    // The command line's login tells a locked code so.
    QStringList err;
    users::Terminal terminal;
    terminal.readSecret = [](const QString &) { return kSecret; };
    terminal.printError = [&](const QString &s) { err << s; };
    EXPECT_EQ(users::terminalLogin(db(),
                                   platform::CommandLine::parse({QStringLiteral("ostrevanic"), QStringLiteral("--user"),
                                                                 QStringLiteral("EMP01")}),
                                   kDept, terminal, nullptr),
              users::TerminalLogin::Refused);
    EXPECT_EQ(err, QStringList{users::lockedText()});
}

// The statements of the README.md block that holds `marker`, its comments
// left out; `schemas` gets the names its "for each schema but password:"
// comment lists.
QStringList readmeBlock(const QString &text, const QString &marker, QStringList *schemas = nullptr)
{
    const qsizetype at = text.indexOf(marker);
    const qsizetype begin = text.lastIndexOf(QLatin1String("```"), at), end = text.indexOf(QLatin1String("```"), at);
    if (at < 0 || begin < 0 || end < 0) {
        ADD_FAILURE() << "README.md has no block with " << marker.toStdString();
        return {};
    }
    QStringList statements;
    QString statement;
    bool listing = false;
    for (const QString &raw : text.mid(begin + 3, end - begin - 3).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--"))) {
            const QString comment = line.mid(2);
            const qsizetype colon = comment.indexOf(QLatin1String("for each schema but password:"));
            if (colon >= 0)
                listing = true;
            if (listing && schemas)
                for (const QString &name : comment.mid(colon >= 0 ? comment.indexOf(QLatin1Char(':')) + 1 : 0).split(QLatin1Char(',')))
                    if (!name.trimmed().isEmpty())
                        *schemas << name.trimmed();
            continue;
        }
        listing = false;
        statement += QLatin1Char(' ') + line;
        if (line.endsWith(QLatin1Char(';'))) {
            statements << statement.trimmed();
            statement.clear();
        }
    }
    return statements;
}

// The statements README.md gives for a clerks' role on PostgreSQL, read from
// the README itself, for `role`: the role made by a role that may create
// roles, then the owning role's grants, each in a block of its own (the
// owner usually may not create a role). The grants it shows on "vestrel"
// are given on each schema its comment lists, which must be every schema
// but password.
QStringList readmeClerkStatements(const QString &role)
{
    QFile file(QStringLiteral(OSTREVANIC_README));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << OSTREVANIC_README;
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList made = readmeBlock(text, QStringLiteral("CREATE ROLE ostrevanic_clerk"));
    QStringList schemas;
    const QStringList granted = readmeBlock(text, QStringLiteral("GRANT USAGE ON SCHEMA password TO ostrevanic_clerk"), &schemas);
    for (const QString &sql : made)
        EXPECT_TRUE(sql.startsWith(QLatin1String("CREATE ROLE "))) << "the block that makes the role: " << sql.toStdString();
    for (const QString &sql : granted)
        EXPECT_TRUE(sql.startsWith(QLatin1String("GRANT ")) || sql.startsWith(QLatin1String("REVOKE ")))
            << "the owning role's block: " << sql.toStdString();
    const QStringList statements = made + granted;
    QStringList expected;
    for (const QString &name : server::databaseNames())
        if (name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) != 0)
            expected << name.toLower();
    expected.sort();
    QStringList listed = schemas;
    listed.sort();
    EXPECT_EQ(listed, expected) << "the schemas README.md grants on";

    static const QRegularExpression clerk(QStringLiteral("\\bostrevanic_clerk\\b"));
    static const QRegularExpression vestrel(QStringLiteral("\\bvestrel\\b"));
    static const QRegularExpression password(QStringLiteral("PASSWORD '[^']*'"));
    QStringList out;
    for (QString sql : statements) {
        sql.replace(clerk, role).replace(password, QStringLiteral("PASSWORD '%1'").arg(kClerkPassword));
        if (!sql.contains(vestrel)) {
            out << sql;
            continue;
        }
        for (const QString &schema : schemas)
            out << QString(sql).replace(vestrel, schema);
    }
    return out;
}

// Gives `role` (made here) the grants README.md gives a clerks' role.
void grantClerk(platform::Database &db, const QString &role)
{
    const QStringList statements = readmeClerkStatements(role);
    ASSERT_FALSE(statements.isEmpty());
    for (const QString &sql : statements)
        db.exec(sql);
}

// The owner's settings with a clerks' role as the user.
platform::DbConfig asRole(const platform::DbConfig &owner, const QString &role)
{
    platform::DbConfig config = owner;
    config.user = role;
    config.password = kClerkPassword;
    return config;
}

// The engine's refusal of a statement; empty when it ran.
QString refusalOf(platform::Database &db, const QString &sql)
{
    try {
        db.query(sql);
    } catch (const platform::DbError &e) {
        return e.message();
    }
    return {};
}

void dropRole(platform::Database &db, const QString &role)
{
    db.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    db.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_P(AccessTest, OnlyTheDatabasesOwnerAddsUsersAndChangesRights)
{
    addUser(QStringLiteral("DOC1"));
    addUser(QStringLiteral("NURSE1"));
    db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = 'U' WHERE EmployeeID = 'NURSE1'"));
    QStringList err;
    users::Terminal terminal;
    terminal.readLine = [](const QString &) { return QStringLiteral("Cruz"); };
    terminal.readSecret = [](const QString &) { return kSecret; };
    terminal.print = [](const QString &) {};
    terminal.printError = [&](const QString &s) { err << s; };
    auto tryBoth = [&](platform::Database &as) {
        err.clear();
        const int setRight = rights::runRightsCommand(
            as,
            platform::CommandLine::parse({QStringLiteral("ostrevanic"), QStringLiteral("--set-right"), QStringLiteral("NURSE1"),
                                          QStringLiteral("release"), QStringLiteral("on")}),
            terminal);
        const int addUser = users::runAddUserCommand(
            as,
            platform::CommandLine::parse({QStringLiteral("ostrevanic"), QStringLiteral("--add-user"), QStringLiteral("CLERK2"),
                                          QStringLiteral("--name"), QStringLiteral("CRUZ, ANA")}),
            kDept, terminal);
        return std::make_pair(setRight, addUser);
    };
    const QString users = QStringLiteral("SELECT COUNT(*) FROM PASSWORD.tbpasswordmain");

    if (GetParam() == platform::DbConfig::Backend::Sqlite) {
        // Another user of the machine holds the data folder.
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving the data folder to another user needs root";
        const QString folder = m_db.config().dataDir;
        const QFileInfo before(folder);
        const uint owner = before.ownerId(), group = before.groupId();
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        const auto result = tryBoth(db());
        ::chown(QFile::encodeName(folder).constData(), owner, group);
        EXPECT_EQ(result, std::make_pair(1, 1));
        ASSERT_EQ(err.size(), 2);
        EXPECT_TRUE(err.at(0).startsWith(QStringLiteral("Only the owner of the data folder"))) << err.at(0).toStdString();
    } else {
        // A clerks' role starts the client, logs in, and is refused both.
        const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
        grantClerk(db(), role);
        {
            auto as = server::openDatabase(asRole(m_db.config(), role));
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("NURSE1"), QStringLiteral("wrong"), kDept), LoginResult::Refused);
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("NURSE1"), kSecret, kDept), LoginResult::Accepted);
            users::User user;
            ASSERT_TRUE(users::loadUser(*as, QStringLiteral("nurse1"), &user));
            EXPECT_EQ(user.displayName(), QStringLiteral("REYES, ANA"));
            EXPECT_TRUE(users::hasUsers(*as));
            EXPECT_TRUE(rights::hasReleaseRight(*as, QStringLiteral("DOC1")));
            EXPECT_FALSE(rights::hasReleaseRight(*as, QStringLiteral("NURSE1")));

            // Throttled like any workstation, and no way around it: the
            // failures cannot be reset, the hashes not read, no user added
            // and no right given, neither by statement nor by function.
            for (int i = 0; i < users::kFailuresInARow; ++i)
                EXPECT_EQ(users::checkLogin(*as, QStringLiteral("DOC1"), QStringLiteral("guess"), kDept), LoginResult::Refused);
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("DOC1"), kSecret, kDept), LoginResult::Locked);
            const QString forbidden[] = {
                QStringLiteral("DELETE FROM password.tbloginfailure"),
                QStringLiteral("UPDATE password.tbloginfailure SET Failures = 0"),
                QStringLiteral("SELECT PasswordHash FROM password.tbpasswordmain"),
                QStringLiteral("SELECT * FROM password.tbpasswordaccess"),
                QStringLiteral("SELECT * FROM password.tbloginsecret"),
                QStringLiteral("INSERT INTO password.tbpasswordmain (EmployeeID, Status) VALUES ('X1', 'A')"),
                QStringLiteral("UPDATE password.tbpasswordmain SET Right_Code1 = 'S'"),
                QStringLiteral("INSERT INTO password.tbpasswordlog (Message) VALUES ('forged')"),
                QStringLiteral("SELECT password.add_user('X1', 'X', '', '', 'VQ', 'S', 'x')"),
                QStringLiteral("SELECT password.set_release_right('NURSE1', true, 'x')"),
            };
            for (const QString &sql : forbidden) {
                SCOPED_TRACE(sql.toStdString());
                try {
                    as->query(sql);
                    ADD_FAILURE() << "the clerks' role ran it";
                } catch (const platform::DbError &e) {
                    EXPECT_TRUE(e.message().contains(QLatin1String("permission denied"))) << e.message().toStdString();
                }
            }
            // An unknown code is given settings of the same form as a known
            // one's, the same each time, so they do not tell it is unknown.
            auto settingsOf = [&](const char *code) {
                return as->scalar(QStringLiteral("SELECT password.login_settings(?)"), {QString::fromLatin1(code)}).toString();
            };
            const QString head = passwords::currentSettings(QByteArray(16, 'x')).section(QLatin1Char('$'), 0, 3);
            for (const char *code : {"NURSE1", "NOBODY", "NOBODY2"})
                EXPECT_EQ(settingsOf(code).section(QLatin1Char('$'), 0, 3), head) << code;
            EXPECT_EQ(settingsOf("nobody"), settingsOf("NOBODY"));
            EXPECT_NE(settingsOf("NOBODY2"), settingsOf("NOBODY"));
            // A stored hash tried as the password is no way in either.
            const QString hash = db().scalar(QStringLiteral("SELECT PasswordHash FROM password.tbpasswordmain "
                                                            "WHERE EmployeeID = 'NURSE1'")).toString();
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("NURSE1"), hash, kDept), LoginResult::Refused);
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("DOC1"), kSecret, kDept), LoginResult::Locked);
            EXPECT_EQ(tryBoth(*as), std::make_pair(1, 1));
            ASSERT_EQ(err.size(), 2);
            EXPECT_EQ(err.at(0), QStringLiteral("The database user %1 may not change the users' table: users are added "
                                                "and their rights changed by the database's owner.")
                                     .arg(role));
        }
        dropRole(db(), role);
    }
    EXPECT_EQ(err.at(1), err.at(0));
    EXPECT_FALSE(rights::hasReleaseRight(db(), QStringLiteral("NURSE1")));
    EXPECT_EQ(db().scalar(users).toInt(), 2);

    // The owner does both.
    EXPECT_EQ(tryBoth(db()), std::make_pair(0, 0));
    EXPECT_TRUE(rights::hasReleaseRight(db(), QStringLiteral("NURSE1")));
    EXPECT_EQ(db().scalar(users).toInt(), 3);
}

// What a role may do with the tables and counters of the users' schema, as
// the server's privilege catalogue says (PUBLIC's grants and column grants
// counted): "table privilege" lines.
QStringList usersSchemaPrivileges(platform::Database &db, const QString &role)
{
    const platform::Recordset rs = db.query(
        QStringLiteral("SELECT c.relname || ' ' || p FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "CROSS JOIN unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) p "
                       "WHERE n.nspname = 'password' AND c.relkind = 'r' "
                       "AND (has_table_privilege(?, c.oid, p) OR (p IN ('SELECT', 'INSERT', 'UPDATE', 'REFERENCES') "
                       "AND has_any_column_privilege(?, c.oid, p))) "
                       "UNION ALL SELECT c.relname || ' ' || p FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "CROSS JOIN unnest(ARRAY['USAGE', 'SELECT', 'UPDATE']) p "
                       "WHERE n.nspname = 'password' AND c.relkind = 'S' AND has_sequence_privilege(?, c.oid, p) ORDER BY 1"),
        {role, role, role});
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.at(i, 0).toString();
    return out;
}

// A site that gave its clerks' role the grants of an earlier README (every
// table of the users' schema, its counters, the failure counts writable, and
// here a column and PUBLIC too), then started this version as the owner:
// the role keeps no privilege on a table or counter of the schema, unless
// it had this README's grants as well, which keep working; a role given
// this README's grants afterwards works.
TEST_P(AccessTest, AnUpgradeTakesTheEarlierReadmesGrantsOnTheUsersTables)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "roles and grants are the server's";
    struct Case {
        const char *how;
        int fromVersion;  // 2: before the users' functions
        bool todaysGrantsToo;
        QStringList keeps;
    };
    const QStringList lists = {"tbinstallation SELECT", "tbpassworddepartment SELECT", "tbpasswordrights SELECT",
                               "tbschemaversion SELECT"};
    const Case cases[] = {
        {"an earlier build's set with the earlier grants", 2, false, {}},
        {"the earlier grants and today's", 3, true, lists},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase t{GetParam()};
        users::createUser(t.db(), {QStringLiteral("NURSE1"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}}, kSecret,
                          kSecret, kDept);
        if (c.fromVersion < 3) {
            t.db().exec(QStringLiteral("DROP TABLE password.tbLoginSecret"));
            const platform::Recordset functions = t.db().query(
                QStringLiteral("SELECT CAST(CAST(p.oid AS regprocedure) AS text) FROM pg_proc p "
                               "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'password'"));
            for (int i = 0; i < functions.recordCount(); ++i)
                t.db().exec(QStringLiteral("DROP FUNCTION %1").arg(functions.at(i, 0).toString()));
        }
        t.db().exec(QStringLiteral("UPDATE PASSWORD.tbSchemaVersion SET Version = ?"), {c.fromVersion});
        const QString role = QStringLiteral("clerk_%1").arg(t.config().database.toLower());
        for (const QString &sql : readmeClerkStatements(role))
            if (c.todaysGrantsToo || !sql.contains(QLatin1String("password.")))
                t.db().exec(sql);
        for (const char *sql : {"GRANT SELECT ON ALL TABLES IN SCHEMA password TO %1",
                                "GRANT INSERT ON password.tbpasswordlog TO %1",
                                "GRANT INSERT, UPDATE, DELETE ON password.tbloginfailure TO %1",
                                "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA password TO %1",
                                "GRANT SELECT (PasswordHash), UPDATE (Status) ON password.tbpasswordmain TO %1"})
            t.db().exec(QString::fromLatin1(sql).arg(role));
        t.db().exec(QStringLiteral("GRANT SELECT ON password.tbpasswordaccess TO PUBLIC"));
        EXPECT_TRUE(usersSchemaPrivileges(t.db(), role).contains("tbpasswordmain SELECT")) << "the earlier grants given";
        t.close();
        t.open();  // as the owner
        EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT Version FROM PASSWORD.tbSchemaVersion")).toInt(), 4);
        EXPECT_EQ(usersSchemaPrivileges(t.db(), role), c.keeps);
        {
            // Its own connection, without the schema's check.
            auto as = platform::Database::open(asRole(t.config(), role), server::databaseNames());
            for (const char *sql : {"SELECT PasswordHash FROM password.tbpasswordmain", "DELETE FROM password.tbloginfailure",
                                    "SELECT * FROM password.tbpasswordaccess",
                                    "INSERT INTO password.tbloginfailure (EmployeeID, Failures) VALUES ('NURSE1', 0)"}) {
                SCOPED_TRACE(sql);
                EXPECT_TRUE(refusalOf(*as, QString::fromLatin1(sql)).contains(QLatin1String("permission denied")));
            }
            if (c.todaysGrantsToo)
                EXPECT_EQ(users::checkLogin(*as, QStringLiteral("NURSE1"), kSecret, kDept), LoginResult::Accepted);
        }
        if (!c.todaysGrantsToo) {
            // Started before it is given this README's grants: refused for
            // what it may not read, not told to restore a database.
            QString refused;
            try {
                server::openDatabase(asRole(t.config(), role));
            } catch (const platform::DbError &e) {
                refused = e.message();
            }
            EXPECT_TRUE(refused.contains(QLatin1String("permission denied for table tbschemaversion"))) << refused.toStdString();
        }
        // This README's grants, given to a new role after the upgrade.
        const QString later = role + QStringLiteral("_new");
        grantClerk(t.db(), later);
        {
            auto as = server::openDatabase(asRole(t.config(), later));
            EXPECT_EQ(users::checkLogin(*as, QStringLiteral("NURSE1"), kSecret, kDept), LoginResult::Accepted);
            EXPECT_TRUE(refusalOf(*as, QStringLiteral("SELECT PasswordHash FROM password.tbpasswordmain"))
                            .contains(QLatin1String("permission denied")));
        }
        EXPECT_EQ(usersSchemaPrivileges(t.db(), later), lists);
        dropRole(t.db(), role);
        dropRole(t.db(), later);
    }
}

// A workstation whose role does not own the databases, started on a new
// version before the owner has: refused in words naming the role to start
// as, and nothing changed; once the owner has started, it starts with the
// grants it had.
TEST_P(AccessTest, AWorkstationBeforeTheOwnersUpgradeIsToldToStartAsTheOwner)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "roles are the server's";
    const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    grantClerk(db(), role);
    const QString owner = db().scalar(QStringLiteral("SELECT current_user")).toString();
    int version = 0;
    for (const platform::DatabaseDef &def : server::schema())
        if (def.name == QLatin1String("PASSWORD"))
            version = def.version;
    db().exec(QStringLiteral("UPDATE PASSWORD.tbSchemaVersion SET Version = ?"), {version - 1});
    const platform::DbConfig clerk = asRole(m_db.config(), role);
    QString message;
    try {
        server::openDatabase(clerk);
    } catch (const platform::DbError &e) {
        message = e.message();
    }
    EXPECT_EQ(message.toStdString(), QStringLiteral("The databases were made by an earlier version of the program and must be upgraded "
                                      "before this workstation can use them; the database user %1 may not upgrade them.\n"
                                      "Start the program once as the database user %2, which owns them: that start upgrades "
                                      "them. Then start it here again.")
                                          .arg(role, owner)
                                          .toStdString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Version FROM PASSWORD.tbSchemaVersion")).toInt(), version - 1);
    m_db.close();
    m_db.open();
    EXPECT_NO_THROW(server::openDatabase(clerk));
    dropRole(db(), role);
}

// A program's index dropped by hand (the worklist's by name): a clerks'
// role's start, which may not make it, goes on without it and its searches
// work; the owner's next start makes it again.
TEST_P(AccessTest, AProgramIndexDroppedIsMadeAgainByTheOwnersStartAndAClerksStartGoesOn)
{
    const bool postgres = GetParam() == platform::DbConfig::Backend::Postgres;
    const QString index = QStringLiteral("ixWorklistKeyName");
    auto made = [&] { return db().dialect().indexNamesOf(db(), QStringLiteral("Patient_Data")).contains(index, Qt::CaseInsensitive); };
    ASSERT_TRUE(made());
    const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    if (postgres)
        grantClerk(db(), role);
    db().exec(QStringLiteral("DROP INDEX Patient_Data.%1").arg(index));
    ASSERT_FALSE(made());
    if (postgres) {
        std::unique_ptr<platform::Database> clerk;
        try {
            clerk = server::openDatabase(asRole(m_db.config(), role));
        } catch (const platform::DbError &e) {
            ADD_FAILURE() << "the clerk's start was refused: " << e.message().toStdString();
        }
        EXPECT_FALSE(made()) << "the clerk's start made it";
        if (clerk) {
            EXPECT_GT(clerk->scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbWorklistKey WHERE LastName LIKE 'S%'")).toInt(), 0);
        }
    }
    m_db.close();
    m_db.open();
    EXPECT_TRUE(made()) << "the owner's start makes it again";
    if (postgres)
        dropRole(db(), role);
}

// Every function of the users' schema reads and writes the schema's own
// tables whatever the role running it made in its session: temporary tables
// under the users' tables' names (first in a search path that does not put
// them last) are neither read nor written, so they give no way in, no way
// around the failure count and no false answer. Each case is run by a
// clerk (or by a role also given the owner's two functions) who made every
// such table and put in it the rows that would change that case's answer.
TEST_P(AccessTest, EachUsersFunctionIgnoresTemporaryTablesUnderTheUsersTablesNames)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "the functions are the server's";
    addUser(QStringLiteral("DOC1"));
    addUser(QStringLiteral("NURSE1"));
    db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = 'U' WHERE EmployeeID = 'NURSE1'"));
    const QString hash =
        db().scalar(QStringLiteral("SELECT PasswordHash FROM password.tbpasswordmain WHERE EmployeeID = 'NURSE1'")).toString();
    const QString nurseHead = hash.section(QLatin1Char('$'), 0, 4) + QLatin1Char('$');
    const QString nobodySettings = db().scalar(QStringLiteral("SELECT password.login_settings('NOBODY')")).toString();
    ASSERT_TRUE(nurseHead.startsWith(QLatin1String("$argon2id$"))) << nurseHead.toStdString();

    const QString clerk = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    const QString admin = QStringLiteral("admin_%1").arg(m_db.config().database.toLower());
    grantClerk(db(), clerk);
    grantClerk(db(), admin);
    db().exec(QStringLiteral("GRANT EXECUTE ON FUNCTION password.add_user(text, text, text, text, text, text, text), "
                             "password.set_release_right(text, boolean, text) TO %1")
                  .arg(admin));

    const char *const temporaryTables[] = {
        "CREATE TEMP TABLE tbpasswordmain (EmployeeID VARCHAR(15) PRIMARY KEY, LastName VARCHAR(30), FirstName VARCHAR(30), "
        "MiddleName VARCHAR(30), DepartmentID VARCHAR(4), Right_Code1 VARCHAR(2), Right_Code2 VARCHAR(2), Status VARCHAR(1), "
        "PasswordHash VARCHAR(255), SeaFarer VARCHAR(1))",
        "CREATE TEMP TABLE tbpasswordaccess (EmployeeID VARCHAR(15), DepartmentID VARCHAR(4), RightID VARCHAR(2), "
        "PRIMARY KEY (EmployeeID, DepartmentID))",
        "CREATE TEMP TABLE tbloginfailure (EmployeeID VARCHAR(15) PRIMARY KEY, Failures INTEGER, LastFailure TIMESTAMP)",
        "CREATE TEMP TABLE tbpasswordlog (LogID BIGSERIAL PRIMARY KEY, LogDate TIMESTAMP, EmployeeID VARCHAR(15), "
        "Module VARCHAR(20), Message VARCHAR(500), Workstation VARCHAR(64))",
        "CREATE TEMP TABLE tbloginsecret (Secret VARCHAR(64) NOT NULL)",
    };
    const QString temporaryRows = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM pg_temp.tbpasswordmain) + (SELECT COUNT(*) FROM pg_temp.tbpasswordaccess) "
        "+ (SELECT COUNT(*) FROM pg_temp.tbloginfailure) + (SELECT COUNT(*) FROM pg_temp.tbpasswordlog) "
        "+ (SELECT COUNT(*) FROM pg_temp.tbloginsecret)");
    // A row of the session's own tables for a code, with NURSE1's hash: a
    // function that read it would take it for a user of the department.
    struct Decoy {
        QString sql;
        QVariantList values = {};
    };
    const auto decoyUser = [&](const char *code, const QString &passwordHash) {
        return Decoy{QStringLiteral("INSERT INTO tbpasswordmain (EmployeeID, LastName, FirstName, Right_Code1, Status, "
                                    "PasswordHash) VALUES (?, 'DECOY', 'DECOY', 'S', 'A', ?)"),
                     {QString::fromLatin1(code), passwordHash}};
    };

    struct Case {
        const char *function;
        bool administrator;    // run by the role that may also add users and give rights
        QList<Decoy> decoys;   // rows put in the session's own tables first
        QString call;          // its answer as text ("" when it gives no row)
        QString answer;
        QString effect = {};   // what the owner then reads in the schema's tables
        QString effectAnswer = {};
    };
    // Every "?" of a call is bound to NURSE1's stored hash, which is what
    // the workstation sends as the password it hashed.
    const Case cases[] = {
        {"login_settings", false,
         {{QStringLiteral("INSERT INTO tbpasswordmain (EmployeeID, PasswordHash, Status) "
                          "VALUES ('NURSE1', '$argon2id$v=19$m=8,t=1,p=1$ZGVjb3lzYWx0$ZGVjb3k', 'A')")}},
         QStringLiteral("SELECT password.login_settings('nurse1')"), nurseHead},
        {"login_settings", false, {{QStringLiteral("INSERT INTO tbloginsecret VALUES ('decoy')")}},
         QStringLiteral("SELECT password.login_settings('NOBODY')"), nobodySettings},
        {"check_login", false,
         {decoyUser("GHOST", hash), {QStringLiteral("INSERT INTO tbpasswordaccess VALUES ('GHOST', 'VQ', 'S')")}},
         QStringLiteral("SELECT login_outcome FROM password.check_login('GHOST', ?, 'VQ', 'WS1')"), QStringLiteral("refused"),
         QStringLiteral("SELECT COUNT(*) FROM password.tbpasswordlog WHERE EmployeeID = 'GHOST'"), QStringLiteral("1")},
        // The session's own failures would lock NURSE1, its own user row
        // refuse the hash, and its empty access list give no department.
        {"check_login", false,
         {decoyUser("NURSE1", QStringLiteral("other")),
          {QStringLiteral("INSERT INTO tbloginfailure VALUES ('NURSE1', 5, LOCALTIMESTAMP(0))")}},
         QStringLiteral("SELECT login_outcome || ' ' || login_last FROM password.check_login('NURSE1', ?, 'VQ', 'WS1')"),
         QStringLiteral("accepted REYES")},
        // A guess is counted where the session cannot clear it.
        {"check_login", false, {},
         QStringLiteral("SELECT login_outcome FROM password.check_login('DOC1', 'guess', 'VQ', 'WS1')"), QStringLiteral("refused"),
         QStringLiteral("SELECT Failures FROM password.tbloginfailure WHERE EmployeeID = 'DOC1'"), QStringLiteral("1")},
        {"write_log", false, {},
         QStringLiteral("SELECT 'written' FROM password.write_log('NURSE1', 'VQ', 'seen here', 'WS1')"), QStringLiteral("written"),
         QStringLiteral("SELECT COUNT(*) FROM password.tbpasswordlog WHERE Message = 'seen here'"), QStringLiteral("1")},
        // The session's own users' table is empty.
        {"has_users", false, {}, QStringLiteral("SELECT CAST(password.has_users() AS text)"), QStringLiteral("true")},
        {"user_of", false, {decoyUser("NURSE1", hash)},
         QStringLiteral("SELECT LastName || ', ' || FirstName FROM password.user_of('NURSE1')"), QStringLiteral("REYES, ANA")},
        {"user_of", false, {decoyUser("GHOST", hash)},
         QStringLiteral("SELECT LastName FROM password.user_of('GHOST')"), QString()},
        {"has_release_right", false, {decoyUser("NURSE1", hash)},
         QStringLiteral("SELECT CAST(password.has_release_right('NURSE1') AS text)"), QStringLiteral("false")},
        {"user_list", false, {decoyUser("GHOST", hash)},
         QStringLiteral("SELECT string_agg(EmployeeID || ' ' || Right_Code1, ', ' ORDER BY EmployeeID) FROM password.user_list()"),
         QStringLiteral("DOC1 S, NURSE1 U")},
        // The code is taken in the session's own table only.
        {"add_user", true, {decoyUser("NEW1", hash)},
         QStringLiteral("SELECT CAST(password.add_user('NEW1', 'CRUZ', 'ANA', '', 'VQ', 'U', ?) AS text)"), QStringLiteral("true"),
         QStringLiteral("SELECT COUNT(*) FROM password.tbpasswordmain m JOIN password.tbpasswordaccess a "
                        "ON a.EmployeeID = m.EmployeeID WHERE m.EmployeeID = 'NEW1' AND m.LastName = 'CRUZ'"),
         QStringLiteral("1")},
        // NURSE1 is not in the session's own table.
        {"set_release_right", true, {},
         QStringLiteral("SELECT CAST(password.set_release_right('NURSE1', true, 'WS1') AS text)"), QStringLiteral("true"),
         QStringLiteral("SELECT Right_Code1 || ' ' || (SELECT COUNT(*) FROM password.tbpasswordlog "
                        "WHERE EmployeeID = 'NURSE1' AND Message LIKE 'Release right given%') "
                        "FROM password.tbpasswordmain WHERE EmployeeID = 'NURSE1'"),
         QStringLiteral("S 1")},
    };

    // Every function of the schema has its case.
    QStringList tried, defined;
    for (const Case &c : cases)
        tried << QString::fromLatin1(c.function);
    const platform::Recordset functions = db().query(QStringLiteral(
        "SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'password'"));
    for (int i = 0; i < functions.recordCount(); ++i)
        defined << functions.at(i, 0).toString();
    tried.removeDuplicates();
    tried.sort();
    defined.sort();
    EXPECT_EQ(tried, defined);

    const auto bound = [&](const QString &sql) { return sql.contains(QLatin1Char('?')) ? QVariantList{hash} : QVariantList{}; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        auto as = server::openDatabase(asRole(m_db.config(), c.administrator ? admin : clerk));
        for (const char *sql : temporaryTables)
            as->exec(QString::fromLatin1(sql));
        for (const Decoy &d : c.decoys)
            as->exec(d.sql, d.values);
        const int decoys = as->scalar(temporaryRows).toInt();
        const platform::Recordset answer = as->query(c.call, bound(c.call));
        EXPECT_EQ((answer.recordCount() ? answer.at(0, 0).toString() : QString()).toStdString(), c.answer.toStdString());
        EXPECT_EQ(as->scalar(temporaryRows).toInt(), decoys) << "the session's own tables were written";
        if (!c.effect.isEmpty())
            EXPECT_EQ(db().scalar(c.effect).toString().toStdString(), c.effectAnswer.toStdString()) << c.effect.toStdString();
    }
    dropRole(db(), clerk);
    dropRole(db(), admin);
}

// A clerk's saves and prints through the windows, on `clerk` (a
// connection of a clerks' role; the owner's connection `owner` adds the
// clerk's user and a visit): logs in through the login window, registers a
// new patient (F2), registers an examination package on a visit with its
// examiner and prints the charge slip, corrects the package's case, saves a
// seafarer's medical history and examination and prints it. The owner
// then finds each stored.
void clerksSavesAndPrints(platform::Database &owner, platform::Database &clerk)
{
    using platform::MsgResult;
    using platform::controls::click;
    using platform::controls::setText;
    users::createUser(owner, {QStringLiteral("CLK"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}}, kSecret, kSecret, kDept);
    owner.exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Right_Code1 = 'S' WHERE EmployeeID = 'CLK'"));
    owner.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, OPDStatus) VALUES (?, ?, ?, '')"),
               {QStringLiteral("500050B"), QStringLiteral("100004"), QDateTime::currentDateTime()});
    QTemporaryDir pictures;
    platform::report::setPictureFolder(pictures.path());
    struct Restore {
        platform::Database &owner;
        ~Restore()
        {
            platform::Forms::instance().reset();
            suite::currentUser().clear();
            platform::setCurrentDatabase(&owner);
        }
    } restore{owner};
    platform::setCurrentDatabase(&clerk);
    platform::Forms::instance().reset();
    registerAllForms();
    platform::Settings::setSeafarer(true);
    gCompanyName.clear();

    ScriptedMessages script;
    script.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
        setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("CLK"));
        setText(d, QStringLiteral("txtPassword"), kSecret);
        click(d, QStringLiteral("cmdOK"));
    });
    app::frmOstrevanic *main = app::startUp();
    ASSERT_NE(main, nullptr) << "the clerk's login";

    // F2: a new patient and visit, numbered from the counters.
    main->menuItem(QStringLiteral("mnuOutPatientRegister"))->trigger();
    auto *index = platform::Forms::instance().get<registration::frmOutPatientIndex>(QStringLiteral("frmOutPatientIndex"));
    setText(index, QStringLiteral("txtName_0"), QStringLiteral("VALDEZ"));
    script.expect(QStringLiteral("No Patients Found."));
    click(index, QStringLiteral("Command1_0"));
    QString hospNum;
    script.onModal(QStringLiteral("frmRegistration"), [&](QDialog *d) {
        auto *r = qobject_cast<registration::frmRegistration *>(d);
        QTest::keyClicks(r->txtLastname, QStringLiteral("valdez"));
        QTest::keyClicks(r->txtFirstname, QStringLiteral("rosa"));
        r->txtZipcode->setText(QStringLiteral("4102"));
        r->optFemale->setChecked(true);
        r->txtBirthDate->setMaskedText(QStringLiteral("06/30/1988"));
        r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
        r->cmdSave->click();
        hospNum = r->RegHospNum;
    });
    script.expectStart(QStringLiteral("VALDEZ, ROSA  was registered as Hosp. # ("));
    click(index, QStringLiteral("Command1_3"));
    ASSERT_TRUE(script.done()) << "the registration";
    EXPECT_EQ(owner.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient o JOIN Patient_Data.tbMaster m "
                                          "ON m.HospNum = o.HospNum WHERE m.HospNum = ? AND m.LastName = 'VALDEZ'"),
                           {hospNum})
                  .toInt(),
              1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "&Post Package": the package with its examiner, the slip printed,
    // then the registration corrected.
    main->menuItem(QStringLiteral("mnuPERegister"))->trigger();
    platform::Form *searcher = platform::Forms::instance().existing(QStringLiteral("frmSearcher"));
    ASSERT_TRUE(searcher && searcher->isVisible());
    auto *name = qobject_cast<QLineEdit *>(platform::controls::find(searcher, QStringLiteral("txtLastname")));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("dela rosa"));
    QTest::keyClick(name, Qt::Key_Return);
    auto *patients = searcher->findChild<platform::Grid *>(QStringLiteral("grdPatient"));
    int visit = -1;
    for (int r = 1; r < patients->rows(); ++r)
        if (patients->textMatrix(r, 13) == QLatin1String("500050B"))
            visit = r;
    ASSERT_GT(visit, 0);
    PackageTest::Shown slip;
    script.onModal(QStringLiteral("frmPERegister"), [&](QDialog *d) {
        auto *w = qobject_cast<packages::frmPERegister *>(d);
        script.onModal(QStringLiteral("frmCodeSearch"), PackageTest::choose(QStringLiteral("D002")));
        w->cmdExaminer->click();
        PackageTest::typeInto(w->txtPackageCode, QStringLiteral("pkg-basic"));
        PackageTest::enter(w->txtPackageCode);
        w->optCase[1]->setChecked(true);
        script.expect(QStringLiteral("Data successfully saved. Do you want to print chargeslips?"), MsgResult::Yes)
            .onModal(QStringLiteral("frmReportView"), PackageTest::capture(slip));
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    });
    patients->setRow(visit);
    emit patients->rowDoubleClicked(visit);
    ASSERT_TRUE(script.done()) << "the package's registration";
    EXPECT_TRUE(slip.text.contains(QLatin1String("Prepared by: CLK"))) << slip.text.toStdString();
    EXPECT_TRUE(slip.text.contains(QLatin1String("TOTAL: 2 item(s)\t680.00"))) << slip.text.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    script.expect(QStringLiteral("Package BASIC PRE-EMPLOYMENT PACKAGE was already charged to this patient."))
        .expect(QStringLiteral("Do you want to edit information?"), QStringLiteral("Message"), MsgResult::Yes)
        .onModal(QStringLiteral("frmPERegisterEditing"), [&](QDialog *d) {
            auto *w = qobject_cast<packages::frmPERegisterEditing *>(d);
            w->optCase[3]->setChecked(true);
            script.expect(QStringLiteral("Data successfully saved. Do you want to print chargeslips?"), MsgResult::No);
            w->cmdSave->click();
        });
    emit patients->rowDoubleClicked(visit);
    ASSERT_TRUE(script.done()) << "the package's correction";
    const platform::Recordset request =
        owner.query(QStringLiteral("SELECT CaseType, UserID FROM Vestrel.tbVestrelRequest WHERE IDNum = '500050B'"));
    ASSERT_EQ(request.recordCount(), 1);
    EXPECT_EQ(request.row(0), (QVector<QVariant>{QStringLiteral("C"), QStringLiteral("CLK")}));
    EXPECT_EQ(owner.scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE IDNum = '500050B'")).toInt(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    searcher->close();

    // "&P.E. Result Entry": a seafarer's history and examination saved and printed.
    main->menuItem(QStringLiteral("mnuAnnualPE"))->trigger();
    platform::Form *worklist = platform::Forms::instance().existing(QStringLiteral("frmSearchPost"));
    ASSERT_NE(worklist, nullptr);
    setText(worklist, QStringLiteral("txtDate"), QStringLiteral("12/01/2026"));
    auto *patient = qobject_cast<QLineEdit *>(platform::controls::find(worklist, QStringLiteral("txtPatname")));
    patient->clear();
    QTest::keyClicks(patient, QStringLiteral("san"));
    QTest::keyClick(patient, Qt::Key_Return);
    auto *grid = worklist->findChild<platform::Grid *>(QStringLiteral("grdPatient"));
    ASSERT_EQ(grid->textMatrix(1, 6), QStringLiteral("500003B"));
    emit grid->rowDoubleClicked(1);
    platform::Form *page1 = gPhysicalExamForm();
    platform::Form *page2 = gExamForm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page2->isVisible(); }, 10000));
    setText(page1, QStringLiteral("txtHt"), QStringLiteral("160"));
    setText(page2, QStringLiteral("txtECode"), QStringLiteral("D002"));
    const QString saved = QStringLiteral("Data successfully saved.");
    script.onModal(QStringLiteral("frmMedicalHistory"), [&script, &saved](QDialog *d) {
        platform::fields::selectElement(d, QStringLiteral("optTB"), 0);
        setText(d, QStringLiteral("txtComments"), QStringLiteral("Treated in 2019"));
        script.expect(saved, QStringLiteral("Messsage"), MsgResult::OK);
        click(d, QStringLiteral("cmdSave"));
        click(d, QStringLiteral("cmdCancel"));
    });
    click(page1, QStringLiteral("cmdView"));
    script.expect(saved, QStringLiteral("Messsage"), MsgResult::OK);
    click(page1, QStringLiteral("cmdSave"));
    int viewers = 0;
    for (int i = 0; i < 3; ++i)
        script.onModal(QStringLiteral("frmReportView"), [&viewers](QDialog *d) {
            ++viewers;
            d->close();
        });
    click(page1, QStringLiteral("cmdPrintOnly"));
    EXPECT_EQ(viewers, 3);
    EXPECT_TRUE(script.done()) << "the examination";
    EXPECT_EQ(owner.scalar(QStringLiteral("SELECT Height FROM REGISTER.tbPhysicalExamination WHERE IDNum = '500003B'")).toString(),
              QStringLiteral("160"));
    EXPECT_EQ(owner.scalar(QStringLiteral("SELECT Comments FROM REGISTER.tbMedicalHistory WHERE IDNum = '500003B'")).toString(),
              QStringLiteral("Treated in 2019"));
}

// What would stop or rewind every workstation, for every schema: writing
// its version or installation row, and setting any of its counters back.
QStringList ownersWrites(platform::Database &owner)
{
    QStringList out;
    for (const QString &name : server::databaseNames()) {
        const QString schema = name.toLower();
        for (const char *sql : {"UPDATE %1.tbschemaversion SET Version = 99", "UPDATE %1.tbschemaversion SET Version = 1",
                                "DELETE FROM %1.tbschemaversion", "INSERT INTO %1.tbschemaversion (Version) VALUES (99)",
                                "TRUNCATE %1.tbschemaversion", "UPDATE %1.tbinstallation SET InstallationID = 'elsewhere'",
                                "DELETE FROM %1.tbinstallation", "INSERT INTO %1.tbinstallation (InstallationID) VALUES ('x')",
                                "TRUNCATE %1.tbinstallation"})
            out << QString::fromLatin1(sql).arg(schema);
    }
    const platform::Recordset counters = owner.query(
        QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind = 'S' AND n.nspname = ANY (string_to_array(lower(?), ',')) ORDER BY 1"),
        {server::databaseNames().join(QLatin1Char(','))});
    for (int i = 0; i < counters.recordCount(); ++i)
        out << QStringLiteral("SELECT setval('%1', 1)").arg(counters.at(i, 0).toString());
    EXPECT_TRUE(out.contains(QStringLiteral("SELECT setval('vestrel.tbvestrelcharges_chargeid_seq', 1)")));
    return out;
}

// The schemas' versions and identities as the owner reads them.
QStringList versionsAndInstallations(platform::Database &owner)
{
    QStringList out;
    for (const QString &name : server::databaseNames())
        out << name + QLatin1Char(' ')
                   + owner.scalar(QStringLiteral("SELECT CAST(MAX(Version) AS text) || ' ' || (SELECT MAX(InstallationID) "
                                                 "FROM %1.tbInstallation) FROM %1.tbSchemaVersion")
                                      .arg(name))
                         .toString();
    return out;
}

// A clerks' role with exactly README.md's grants, given after the owner's
// start, may write no version or installation row and set no counter, and
// every save and print of the clerk's works; one given more (an earlier
// README's counters and every table, a column's and PUBLIC's grants too)
// loses those writes at the owner's next start. The owner then starts as
// before, its versions and identity untouched.
TEST_P(AccessTest, TheClerksRoleWritesNoVersionOrInstallationRowAndSetsNoCounter)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "roles and grants are the server's";
    struct Case {
        const char *how;
        QStringList wider;  // given after README.md's; the owner starts again then
    };
    const Case cases[] = {
        {"README.md's grants", {}},
        {"wider grants, then the owner's start",
         {"GRANT ALL ON ALL TABLES IN SCHEMA vestrel TO %1", "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA vestrel TO %1",
          "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA patient_data TO %1",
          "GRANT UPDATE (Version) ON register.tbschemaversion TO %1", "GRANT INSERT, DELETE ON billing.tbinstallation TO PUBLIC",
          "GRANT UPDATE ON SEQUENCE billing.tbbillcharges_chargeid_seq TO PUBLIC"}},
    };
    const QStringList before = versionsAndInstallations(db());
    const QStringList writes = ownersWrites(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
        grantClerk(db(), role);
        if (!c.wider.isEmpty()) {
            for (const QString &sql : c.wider)
                db().exec(sql.arg(role));
            EXPECT_TRUE(db().scalar(QStringLiteral("SELECT has_sequence_privilege(?, 'vestrel.tbvestrelcharges_chargeid_seq', "
                                                   "'UPDATE')"),
                                    {role})
                            .toBool())
                << "the wider grants given";
            m_db.close();
            m_db.open();
        }
        {
            auto as = server::openDatabase(asRole(m_db.config(), role));
            for (const QString &sql : writes) {
                SCOPED_TRACE(sql.toStdString());
                EXPECT_TRUE(refusalOf(*as, sql).contains(QLatin1String("permission denied")));
            }
            if (c.wider.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(clerksSavesAndPrints(db(), *as));
            }
        }
        m_db.close();
        m_db.open();
        EXPECT_EQ(versionsAndInstallations(db()), before);
        dropRole(db(), role);
        db().exec(QStringLiteral("DELETE FROM PASSWORD.tbpasswordaccess WHERE EmployeeID = 'CLK'"));
        db().exec(QStringLiteral("DELETE FROM PASSWORD.tbpasswordmain WHERE EmployeeID = 'CLK'"));
    }
}

// A clerks' role given exactly README.md's grants once, before an upgrade
// that makes the examination and seafarer tables anew (Vestrel set back to
// 19, REGISTER to 6) that the owner starts: with no grant run again, the
// clerk saves and prints an examination on a rebuilt table through its
// window, and does every other save and print of the clerk's.
TEST_P(AccessTest, AfterAnUpgradeThatMakesTablesAnewTheClerkSavesAndPrintsWithNoGrantRunAgain)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "roles and grants are the server's";
    const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    grantClerk(db(), role);
    db().exec(QStringLiteral("UPDATE Vestrel.tbSchemaVersion SET Version = 19"));
    db().exec(QStringLiteral("UPDATE REGISTER.tbSchemaVersion SET Version = 6"));
    const QString oid = QStringLiteral("SELECT CAST(CAST('vestrel.tbvestrelphysicalexam' AS regclass) AS oid)");
    const QString before = db().scalar(oid).toString();
    m_db.close();
    m_db.open();  // the owner's start upgrades
    ASSERT_NE(db().scalar(oid).toString(), before) << "the table was made anew";
    {
        auto as = server::openDatabase(asRole(m_db.config(), role));
        platform::setCurrentDatabase(as.get());
        platform::Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        general_exam::registerForms();
        bindFormSlots(false);
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        platform::Form *sheet = gPhysicalExamForm();
        const QString values[] = {"O'BRIEN", "PATRICK", "", "C-26002", "100002", "500002B", "AR-1001", "BLUEWAVE SHIPPING", "T-9"};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtCode", "txtCompany", "txtTransNo"};
        for (int i = 0; i < 9; ++i)
            platform::controls::setText(sheet, QString::fromLatin1(boxes[i]), values[i]);
        platform::controls::setValue(sheet, "dtExamDate", QDate::currentDate());
        ScriptedMessages script;
        QString printed;
        script.onModal("frmReportView", [&](QDialog *d) {
            if (gReport)
                printed = gReport->document().toText();
            d->close();
        });
        platform::controls::click(sheet, "cmdPrint");  // save and print
        EXPECT_TRUE(printed.contains(QLatin1String("O'BRIEN, PATRICK"))) << printed.toStdString();
        EXPECT_TRUE(script.done());
        platform::Forms::instance().reset();
        suite::currentUser().clear();
        platform::setCurrentDatabase(&db());
        ASSERT_NO_FATAL_FAILURE(clerksSavesAndPrints(db(), *as));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = '500002B'")).toInt(), 1);
    dropRole(db(), role);
}

// An upgrade from Vestrel 19 and Patient_Data 5 (the charge keys derived
// again, the worklist's key table made anew and filled from the visits),
// on PostgreSQL started by an ordinary owning role that FORCE ROW LEVEL
// SECURITY holds to policies hiding the X-ray lines and a patient's visits
// from it: every key is derived as from the same data without policies,
// the policies hold it again after, and the clerks' role, given README.md's
// grants before, lists every line of a name in the per-exam cancellation
// as before, cancels one, and registers and saves as it did.
TEST_P(AccessTest, AnUpgradeHeldToTheSitesPoliciesDerivesEveryKeyAndTheClerkWorksOn)
{
    const bool postgres = GetParam() == platform::DbConfig::Backend::Postgres;
    auto rowsOf = [](platform::Database &d, const char *sql) {
        QStringList out;
        const platform::Recordset rs = d.query(QString::fromLatin1(sql));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c)
                fields << rs.at(r, c).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    const char *chargeKeys = "SELECT ChargeID, LastName, RefNum, ItemID FROM Vestrel.tbVestrelChargeKey ORDER BY ChargeID, LastName";
    const char *visitKeys = "SELECT IDNum, HospNum, LastName, FirstName, HasName, HasPENum FROM Patient_Data.tbWorklistKey ORDER BY IDNum";
    const std::string chargeKeysBefore = rowsOf(db(), chargeKeys), visitKeysBefore = rowsOf(db(), visitKeys);
    ASSERT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelChargeKey WHERE ItemID = 'XR01'")).toInt(), 0);
    const QString hiddenVisits = QStringLiteral("HospNum = '100003'");
    ASSERT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbOutPatient WHERE ") + hiddenVisits).toInt(), 0);
    const QStringList names = {QStringLiteral("SANTOS"), QStringLiteral("REYES"), QStringLiteral("DELA CRUZ"), QStringLiteral("O'BRIEN")};
    const char *perExam = "Vestrel..spVes_SearchRequestCancellationPerExam";
    QList<int> listed;
    for (const QString &name : names)
        listed << callWithTexts(db(), perExam, {name}).recordCount();
    ASSERT_GT(listed.first(), 0);

    const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    std::optional<OwningRole> owner;
    const QString acl = QStringLiteral("SELECT pg_get_userbyid(relowner) || ' ' || CAST(relacl AS text) FROM pg_class "
                                       "WHERE oid = CAST('patient_data.tbworklistkey' AS regclass)");
    const QString forced = QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relforcerowsecurity AND oid IN "
                                          "(CAST('vestrel.tbvestrelcharges' AS regclass), CAST('patient_data.tboutpatient' AS regclass))");
    QString aclBefore;
    if (postgres) {
        grantClerk(db(), role);
        owner.emplace(m_db);
        for (const QString &table : {QStringLiteral("vestrel.tbvestrelcharges"), QStringLiteral("patient_data.tboutpatient")}) {
            db().exec(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table));
            db().exec(QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(table));
            db().exec(QStringLiteral("CREATE POLICY site_clerks ON %1 TO %2 USING (true) WITH CHECK (true)").arg(table, role));
        }
        db().exec(QStringLiteral("CREATE POLICY site_no_xray ON vestrel.tbvestrelcharges TO %1 USING (ItemID <> 'XR01')")
                      .arg(owner->name()));
        db().exec(QStringLiteral("CREATE POLICY site_no_walkin ON patient_data.tboutpatient TO %1 USING (NOT (%2))")
                      .arg(owner->name(), hiddenVisits));
        owner->takeOver();
        aclBefore = db().scalar(acl).toString();
        ASSERT_TRUE(aclBefore.contains(role)) << aclBefore.toStdString();
    }
    db().exec(QStringLiteral("UPDATE Vestrel.tbSchemaVersion SET Version = 19"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbSchemaVersion SET Version = 5"));
    const QString oid = QStringLiteral("SELECT CAST(CAST('patient_data.tbworklistkey' AS regclass) AS oid)");
    const QString table = postgres ? db().scalar(oid).toString() : QString();
    if (postgres) {
        EXPECT_NO_THROW(server::openDatabase(owner->config()));  // the owner's start upgrades
    } else {
        m_db.close();
        m_db.open();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Version FROM Patient_Data.tbSchemaVersion")).toInt(), server::schemas::patientData().version);
    EXPECT_EQ(rowsOf(db(), chargeKeys), chargeKeysBefore);
    EXPECT_EQ(rowsOf(db(), visitKeys), visitKeysBefore);
    std::unique_ptr<platform::Database> clerk;
    if (postgres) {
        EXPECT_NE(db().scalar(oid).toString(), table) << "the key table was made anew";
        EXPECT_EQ(db().scalar(acl).toString().toStdString(), aclBefore.toStdString());
        EXPECT_EQ(db().scalar(forced).toInt(), 2) << "the owner is held to the policies again";
        auto asOwner = platform::Database::open(owner->config(), server::databaseNames());
        EXPECT_EQ(asOwner->scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE ItemID = 'XR01'")).toInt(), 0);
        clerk = server::openDatabase(asRole(m_db.config(), role));
    }
    platform::Database &desk = postgres ? *clerk : db();
    desk.setSessionUser(QStringLiteral("EMP02"));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(callWithTexts(desk, perExam, {names.at(i)}).recordCount(), listed.at(i)) << names.at(i).toStdString();
    const platform::Recordset line = db().query(QStringLiteral(
        "SELECT RefNum, IDNum, ItemID, ChargeID FROM Vestrel.tbVestrelCharges WHERE ItemID = 'XR01' AND COALESCE(Status, '') = '' "
        "ORDER BY ChargeID LIMIT 1"));
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(callWithTexts(desk, "VesTrel..spVes_CancelRequestPerExam",
                            {line.at(0, 0).toString(), line.at(0, 1).toString(), line.at(0, 2).toString(), "", "",
                             line.at(0, 3).toString()})
                  .value("Cancelled")
                  .toInt(),
              1);
    if (postgres) {
        ASSERT_NO_FATAL_FAILURE(clerksSavesAndPrints(db(), *clerk));
        clerk.reset();
        owner.reset();
        dropRole(db(), role);
    }
}

// A wait for another session's lock of a few seconds, for the tests' time.
struct ShortLockWait {
    static constexpr int kMs = 3000;
    ShortLockWait() { platform::SqlDialect::setLockWaitMs(kMs); }
    ~ShortLockWait() { platform::SqlDialect::setLockWaitMs(0); }
};

// Runs `start` (a start that may wait for another session) and fails the
// test in words of its own when it has not returned within the lock's wait
// and a margin: the server then ends every session of the test's database
// but `spared` (the test's own connection), so that a start that would
// wait for ever returns and the test goes on instead of hanging.
void startReturnsInTime(const platform::DbConfig &config, const QList<qint64> &spared, const std::function<void()> &start)
{
    const int limitMs = platform::SqlDialect::lockWaitMs() + 30000;
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false, late = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; }))
            return;
        late = true;
        lock.unlock();
        try {
            auto ender = platform::Database::open(config, {});
            const platform::Recordset others = ender->query(QStringLiteral(
                "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"));
            for (int i = 0; i < others.recordCount(); ++i)
                if (!spared.contains(others.at(i, 0).toLongLong()))
                    ender->query(QStringLiteral("SELECT pg_terminate_backend(?)"), {others.at(i, 0)});
        } catch (const platform::DbError &) {
        }
    });
    const auto finish = qScopeGuard([&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_one();
        watchdog.join();
        if (late)
            ADD_FAILURE() << "the start did not return within " << limitMs / 1000
                          << " seconds (its wait for another session's lock and a margin): it was ended from the server";
    });
    start();
}

// A start run (through startReturnsInTime) while `held` holds what it waits
// for, `held` let go at the start's first notice when `letGo`: the notices
// it showed, its refusal ("" when it went in) and how long it took.
struct HeldStart {
    QStringList notices;
    QString refused;
    qint64 tookMs = 0;
};
HeldStart startWhileHeld(const platform::DbConfig &config, const QList<qint64> &spared,
                         std::unique_ptr<platform::Transaction> &held, bool letGo, const std::function<void()> &start)
{
    ScriptedMessages script;
    script.onNotice([&](const QString &text) {
        if (!text.isEmpty() && letGo)
            held.reset();
    });
    QElapsedTimer took;
    took.start();
    HeldStart out;
    startReturnsInTime(config, spared, [&] {
        try {
            start();
        } catch (const platform::DbError &e) {
            out.refused = e.message();
        }
    });
    out.tookMs = took.elapsed();
    out.notices = script.notices();
    return out;
}

qint64 processOf(platform::Database &db)
{
    return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

// A start that finds the schemas' lock held (another workstation's start
// creating or upgrading them) says within seconds that it waits and for
// whom, goes on by itself once the lock is let go, and gives up naming the
// holder when it is not let go in time.
TEST_P(AccessTest, AStartFindingAnotherStartAtWorkSaysItWaitsAndGivesUpNamingIt)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "SQLite's start waits on the files' lock";
    const ShortLockWait shortWait;
    const QString owner = db().scalar(QStringLiteral("SELECT CAST(current_user AS text)")).toString();
    struct Case {
        const char *how;
        bool anotherStart;  // else a session of another program holds it
        bool letGo;         // when this start says it waits
    };
    const Case cases[] = {{"another workstation's start, which ends", true, true},
                          {"another program's session, which keeps it", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        auto holder = m_db.openAnother();
        const QString process = holder->scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
        auto held = std::make_unique<platform::Transaction>(*holder);
        if (c.anotherStart) {
            holder->dialect().lockSchema(*holder);
        } else {
            holder->exec(QStringLiteral("SET application_name = ''"));
            holder->scalar(QStringLiteral("SELECT pg_advisory_xact_lock(74110015)"));
        }
        const QString named = (c.anotherStart ? QStringLiteral("the workstation %1 (").arg(QSysInfo::machineHostName())
                                              : QStringLiteral("a session ("))
                              + QStringLiteral("database user %1, ").arg(owner);

        const HeldStart started =
            startWhileHeld(m_db.config(), {processOf(db())}, held, c.letGo, [&] { server::openDatabase(m_db.config()); });
        const QStringList &notices = started.notices;
        const QString &refused = started.refused;
        ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
        EXPECT_TRUE(notices.at(0).startsWith(QStringLiteral("Waiting for another workstation's start to finish with "
                                                                     "the databases: ")
                                                      + named))
            << notices.at(0).toStdString();
        EXPECT_TRUE(notices.at(0).contains(QStringLiteral("server process %1)").arg(process)));
        EXPECT_TRUE(notices.at(0).endsWith(QStringLiteral("it gives up after 3 seconds.")));
        EXPECT_EQ(notices.at(1), QString()) << "the notice taken away";
        if (c.letGo) {
            EXPECT_EQ(refused, QString());
        } else {
            EXPECT_GE(started.tookMs, ShortLockWait::kMs);
            EXPECT_TRUE(refused.startsWith(QStringLiteral("Another workstation's start has held the databases for over 3 "
                                                          "seconds, and this start gave up waiting for it: ")
                                           + named))
                << refused.toStdString();
            EXPECT_TRUE(refused.contains(QStringLiteral("server process %1)").arg(process))) << refused.toStdString();
        }
    }
    // Nothing is held now: a start goes straight in, saying nothing.
    ScriptedMessages script;
    EXPECT_NO_THROW(server::openDatabase(m_db.config()));
    EXPECT_TRUE(script.notices().isEmpty());
}

// Every table of the schemas with its identity: one made anew has another.
QString tablesOf(platform::Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT string_agg(n.nspname || '.' || c.relname || ' ' || CAST(c.oid AS text), ', ' "
                               "ORDER BY n.nspname, c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.relkind = 'r' AND n.nspname = ANY (string_to_array(lower(?), ','))"),
                {server::databaseNames().join(QLatin1Char(','))})
        .toString();
}

// The owner's upgrade that finds a table it makes anew held by another
// session (a report left idle in its transaction) says within seconds
// which session it waits for: its program (a window of the client by its
// workstation), user and since when. Kept, the
// start gives up after the limit with the versions and every table as
// before; let go, the upgrade goes on and finishes.
TEST_P(AccessTest, AnUpgradeWaitingForASessionThatHoldsItsTableNamesItAndGivesUpWithNothingChanged)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "SQLite's upgrade waits on the files' lock";
    const ShortLockWait shortWait;
    const QString owner = db().scalar(QStringLiteral("SELECT CAST(current_user AS text)")).toString();
    db().exec(QStringLiteral("UPDATE Vestrel.tbSchemaVersion SET Version = 19"));
    db().exec(QStringLiteral("UPDATE REGISTER.tbSchemaVersion SET Version = 6"));
    const QStringList versionsBefore = versionsAndInstallations(db());
    const QString tablesBefore = tablesOf(db());
    m_db.close();
    struct Case {
        const char *how;
        bool letGo;           // when the start says it waits
        const char *program;  // the session's application name; null: as the client names it
    };
    const QString workstation = QStringLiteral("the workstation %1").arg(QSysInfo::machineHostName());
    for (const Case &c : {Case{"a workstation's window kept open", false, nullptr}, Case{"a report kept open", false, "site report"},
                          Case{"a report that ends", true, "site report"}}) {
        SCOPED_TRACE(c.how);
        auto holder = m_db.openAnother();
        if (c.program)
            holder->exec(QStringLiteral("SET application_name = '%1'").arg(QLatin1String(c.program)));
        const QString process = QString::number(processOf(*holder));
        auto held = std::make_unique<platform::Transaction>(*holder);
        holder->query(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam"));
        const QDateTime since = holder->scalar(QStringLiteral("SELECT transaction_timestamp()")).toDateTime().toLocalTime();
        const QString session = (c.program ? QStringLiteral("a session of %1").arg(QLatin1String(c.program)) : workstation)
                                + QStringLiteral(" (database user %1, ").arg(owner);
        const QString holding = QStringLiteral("server process %1), which has held it since %2 and is idle in its transaction")
                                  .arg(process,
                                       since.toString(since.date() == QDate::currentDate() ? QStringLiteral("HH:mm:ss")
                                                                                          : QStringLiteral("MM/dd/yyyy HH:mm:ss")));

        const HeldStart started = startWhileHeld(m_db.config(), {}, held, c.letGo, [&] { m_db.open(); });
        const QStringList &notices = started.notices;
        const QString &refused = started.refused;
        ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
        const QString &told = notices.at(0);
        EXPECT_TRUE(told.startsWith(QStringLiteral("The upgrade of the databases waits for another session to let go of the "
                                                   "table Vestrel.tbVestrelPhysicalExam: ")
                                    + session))
            << told.toStdString();
        EXPECT_TRUE(told.contains(holding)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("it gives up after 3 seconds, changing nothing."))) << told.toStdString();
        EXPECT_EQ(notices.at(1), QString()) << "the notice taken away";
        if (c.letGo) {
            EXPECT_EQ(refused, QString());
            continue;
        }
        EXPECT_GE(started.tookMs, ShortLockWait::kMs);
        EXPECT_TRUE(refused.startsWith(QStringLiteral("The upgrade of the databases waited over 3 seconds for another session "
                                                      "to let go of the table Vestrel.tbVestrelPhysicalExam, and gave up: ")
                                       + session))
            << refused.toStdString();
        EXPECT_TRUE(refused.contains(holding)) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QStringLiteral("Nothing was changed. Start the program again once that session has ended")))
            << refused.toStdString();
        held.reset();
        auto look = m_db.openAnother();
        EXPECT_EQ(versionsAndInstallations(*look), versionsBefore);
        EXPECT_EQ(tablesOf(*look), tablesBefore);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Version FROM Vestrel.tbSchemaVersion")).toInt(),
              server::schemas::vestrel().version);
    EXPECT_NE(tablesOf(db()), tablesBefore) << "the tables were made anew";
}

// A trigger a clerks' role made on a version table while it was granted
// TRIGGER there (as GRANT ALL ON ALL TABLES gives it), a site's rule on
// another, and row-level security with a policy on an installation table:
// the owner's start drops each, naming it with its definition in the
// notes, and the next upgrade finishes.
TEST_P(AccessTest, TheOwnersStartDropsWhatActsOnTheVersionAndInstallationRowsAndNamesIt)
{
    if (GetParam() != platform::DbConfig::Backend::Postgres)
        GTEST_SKIP() << "roles and grants are the server's";
    const QString role = QStringLiteral("clerk_%1").arg(m_db.config().database.toLower());
    grantClerk(db(), role);
    db().exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA vestrel TO %1").arg(role));
    db().exec(QStringLiteral("CREATE FUNCTION vestrel.site_charge_stamp() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE NOTICE '%', NEW.chargeid; RETURN NULL; END $$"));
    {
        auto as = platform::Database::open(asRole(m_db.config(), role), server::databaseNames());
        as->exec(QStringLiteral("CREATE TRIGGER clerk_stamp AFTER INSERT ON vestrel.tbschemaversion FOR EACH ROW "
                                "EXECUTE FUNCTION vestrel.site_charge_stamp()"));
    }
    db().exec(QStringLiteral("CREATE RULE site_keep AS ON DELETE TO register.tbschemaversion DO INSTEAD NOTHING"));
    db().exec(QStringLiteral("ALTER TABLE patient_data.tbinstallation ENABLE ROW LEVEL SECURITY"));
    db().exec(QStringLiteral("CREATE POLICY site_hide ON patient_data.tbinstallation USING (InstallationID = 'none')"));
    const QStringList versionsBefore = versionsAndInstallations(db());
    m_db.close();
    m_db.open();  // the owner's start

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal AND tgrelid IN "
                                         "(CAST('vestrel.tbschemaversion' AS regclass), CAST('register.tbschemaversion' AS "
                                         "regclass), CAST('patient_data.tbinstallation' AS regclass))) || ' ' || "
                                         "(SELECT COUNT(*) FROM pg_rewrite WHERE ev_class = CAST('register.tbschemaversion' AS "
                                         "regclass)) || ' ' || (SELECT COUNT(*) FROM pg_policy) || ' ' || "
                                         "(SELECT CAST(relrowsecurity AS text) FROM pg_class WHERE oid = "
                                         "CAST('patient_data.tbinstallation' AS regclass))"))
                  .toString(),
              QStringLiteral("0 0 0 false"));
    const QString notes =
        db().scalar(QStringLiteral("SELECT string_agg(Note, '\n' ORDER BY Note) FROM Patient_Data.tbUpgradeNote")).toString();
    const char *named[] = {
        "upgrade of Vestrel.tbSchemaVersion: the trigger clerk_stamp on it, which the program did not make, was dropped: only "
        "the owner's start writes its rows, and the trigger would act on them (one could stop every upgrade). It was: "
        "CREATE TRIGGER clerk_stamp AFTER INSERT ON vestrel.tbschemaversion FOR EACH ROW EXECUTE FUNCTION "
        "vestrel.site_charge_stamp()",
        "upgrade of REGISTER.tbSchemaVersion: the rule site_keep on it, which the program did not make, was dropped: ",
        "It was: CREATE RULE site_keep AS\n    ON DELETE TO register.tbschemaversion DO INSTEAD NOTHING;",
        "upgrade of Patient_Data.tbInstallation: the policy site_hide on it, which the program did not make, was dropped: ",
        "It was: CREATE POLICY site_hide ON patient_data.tbinstallation AS PERMISSIVE FOR ALL TO public USING "
        "(((installationid)::text = 'none'::text))",
        "upgrade of Patient_Data.tbInstallation: the row-level security on it, which the program does not use, was turned "
        "off: every workstation's start reads its rows. It was: ALTER TABLE patient_data.tbinstallation ENABLE ROW LEVEL "
        "SECURITY"};
    for (const char *note : named)
        EXPECT_TRUE(notes.contains(QString::fromUtf8(note))) << note << "\nin:\n" << notes.toStdString();
    EXPECT_EQ(versionsAndInstallations(db()), versionsBefore);

    // The next upgrade writes the version rows and finishes.
    db().exec(QStringLiteral("UPDATE Vestrel.tbSchemaVersion SET Version = 19"));
    db().exec(QStringLiteral("UPDATE REGISTER.tbSchemaVersion SET Version = 6"));
    m_db.close();
    m_db.open();
    EXPECT_EQ(versionsAndInstallations(db()), versionsBefore);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbSchemaVersion")).toInt(), 1);
    dropRole(db(), role);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccessTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_access
