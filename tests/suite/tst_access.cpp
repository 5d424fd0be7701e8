#include <gtest/gtest.h>

#include <QFileInfo>
#include <latch>
#include <unistd.h>
#include <thread>

#include "platform/Database.h"
#include "server/Server.h"
#include "suite/LoginGuard.h"
#include "suite/PasswordHash.h"
#include "suite/Rights.h"
#include "suite/Users.h"
#include "support/TestDatabase.h"

using namespace suite;
using users::LoginResult;

namespace {

const QString kSecret = QStringLiteral("s3cret-Passw0rd");
const QString kDept = QStringLiteral("VQ");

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
        return rights::runRightsCommand(db(), QStringList{QStringLiteral("ostrevanic")} + arguments, terminal);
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
        {{"--set-right"}, 2, false, true},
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
    EXPECT_EQ(users::terminalLogin(db(), {QStringLiteral("ostrevanic"), QStringLiteral("--user"), QStringLiteral("EMP01")},
                                   kDept, terminal, nullptr),
              users::TerminalLogin::Refused);
    EXPECT_EQ(err, QStringList{users::lockedText()});
}

// The grants README.md gives a clerks' role on PostgreSQL: everything of
// every schema but PASSWORD, of which it reads the version, the
// installation's identity and the two lists of names, and runs the functions
// a workstation needs.
void grantClerk(platform::Database &db, const QString &role)
{
    db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'clerk-pass-1'").arg(role));
    for (const QString &name : server::databaseNames()) {
        const QString schema = name.toLower();
        db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
        if (schema == QLatin1String("password")) {
            db.exec(QStringLiteral("GRANT SELECT ON password.tbschemaversion, password.tbinstallation, "
                                   "password.tbpassworddepartment, password.tbpasswordrights TO %1")
                        .arg(role));
            db.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION password.login_settings(text), "
                                   "password.check_login(text, text, text, text), password.write_log(text, text, text, text), "
                                   "password.has_users(), password.user_of(text), password.has_release_right(text), "
                                   "password.user_list() TO %1")
                        .arg(role));
        } else {
            db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
            db.exec(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role));
        }
    }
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
            as, {QStringLiteral("ostrevanic"), QStringLiteral("--set-right"), QStringLiteral("NURSE1"), QStringLiteral("release"),
                 QStringLiteral("on")},
            terminal);
        const int addUser = users::runAddUserCommand(
            as, {QStringLiteral("ostrevanic"), QStringLiteral("--add-user"), QStringLiteral("CLERK2"), QStringLiteral("--name"),
                 QStringLiteral("CRUZ, ANA")},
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
            platform::DbConfig clerk = m_db.config();
            clerk.user = role;
            clerk.password = QStringLiteral("clerk-pass-1");
            auto as = server::openDatabase(clerk);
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
        db().exec(QStringLiteral("DROP OWNED BY %1").arg(role));
        db().exec(QStringLiteral("DROP ROLE %1").arg(role));
    }
    EXPECT_EQ(err.at(1), err.at(0));
    EXPECT_FALSE(rights::hasReleaseRight(db(), QStringLiteral("NURSE1")));
    EXPECT_EQ(db().scalar(users).toInt(), 2);

    // The owner does both.
    EXPECT_EQ(tryBoth(db()), std::make_pair(0, 0));
    EXPECT_TRUE(rights::hasReleaseRight(db(), QStringLiteral("NURSE1")));
    EXPECT_EQ(db().scalar(users).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccessTest, testing::ValuesIn(testBackends()), backendName);
