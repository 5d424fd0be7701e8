#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "app/StartUp.h"
#include "platform/db/Database.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "suite/Users.h"
#include "support/ClientStart.h"
#include "support/LinkRelay.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_startrefusals {

// A workstation started while the server stops: whichever step of the start
// the link is lost at, the start is refused in that step's words, the
// process ends with status 1, and nothing aborts it. The link runs through a
// relay the test cuts at the step's statement.

using platform::DbConfig;
using platform::controls::click;
using platform::controls::setText;

namespace {

const QString kSecret = QStringLiteral("s3cret-Passw0rd");
const QString kAway = QStringLiteral("the database server cannot be reached, or the connection to it broke (");

bool anyWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

ScriptedMessages::Action typeLogin(const QString &code)
{
    return [code](QDialog *d) {
        setText(d, QStringLiteral("txtEmployeeCode"), code);
        setText(d, QStringLiteral("txtPassword"), kSecret);
        click(d, QStringLiteral("cmdOK"));
    };
}

ScriptedMessages::Action createFirstUser()
{
    return [](QDialog *d) {
        setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("adm1"));
        setText(d, QStringLiteral("txtLastName"), QStringLiteral("SANTOS"));
        setText(d, QStringLiteral("txtFirstName"), QStringLiteral("MARIA"));
        setText(d, QStringLiteral("txtPassword"), kSecret);
        setText(d, QStringLiteral("txtConfirm"), kSecret);
        click(d, QStringLiteral("cmdOK"));
    };
}

}  // namespace

// The start in the client's own windows, the login and the first user's
// offer answered as the clerk answers them; a row per step that reads or
// writes the database, cut at its statement. A start the link is not cut
// in runs no statement that no row names: a step added later needs its row.
TEST(StartRefusals, ALinkLostAtEachStepOfTheStartIsRefusedInThatStepsWords)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "the link to a server";
    using app::StartEnd;
    struct Row {
        const char *step;
        bool firstStart;   // a database without users: the first user's offer
        const char *part;  // what the statement cut at holds; none: the start runs whole
        int occurrence;
        std::function<void(ScriptedMessages &, LinkRelay &)> clerk;
        QString said;  // how the start's own box begins
        StartEnd end = StartEnd::Refused;
    };
    const QString unchecked = QStringLiteral("The login could not be checked:\n");
    auto logIn = [](ScriptedMessages &s, LinkRelay &) { s.onModal(QStringLiteral("frmLogin"), typeLogin(QStringLiteral("emp01"))); };
    auto firstUser = [](ScriptedMessages &s, LinkRelay &) { s.onModal(QStringLiteral("frmFirstUser"), createFirstUser()); };
    const Row rows[] = {
        {"the users read before the login", false, "has_users", 1, {},
         QStringLiteral("The users could not be read: ") + kAway},
        // Said in the dialog, which stays for another try; given up then.
        {"the login's check, its settings", false, "login_settings", 1,
         [&](ScriptedMessages &s, LinkRelay &) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 typeLogin(QStringLiteral("emp01"))(d);
                 EXPECT_TRUE(d->isVisible());
                 click(d, QStringLiteral("cmdCancel"));
             });
             s.expectStart(unchecked);
         },
         {}},
        {"the login's check", false, "check_login", 1,
         [&](ScriptedMessages &s, LinkRelay &) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 typeLogin(QStringLiteral("emp01"))(d);
                 click(d, QStringLiteral("cmdCancel"));
             });
             s.expectStart(unchecked);
         },
         {}},
        {"the login's check, tried again once the server is back", false, "check_login", 1,
         [&](ScriptedMessages &s, LinkRelay &relay) {
             s.onModal(QStringLiteral("frmLogin"), [&relay](QDialog *d) {
                 typeLogin(QStringLiteral("emp01"))(d);
                 relay.resume();
                 typeLogin(QStringLiteral("emp01"))(d);
             });
             s.expectStart(unchecked);
         },
         {}, StartEnd::Shown},
        {"the first user's creation", true, "add_user", 1,
         [](ScriptedMessages &s, LinkRelay &) {
             s.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) {
                 createFirstUser()(d);
                 EXPECT_TRUE(d->isVisible());
                 click(d, QStringLiteral("cmdCancel"));
             });
             s.expectStart(QStringLiteral("The user could not be saved:\n"));
         },
         {}},
        {"the first user's code looked up before it is created", true, "user_of", 1,
         [](ScriptedMessages &s, LinkRelay &) {
             s.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) {
                 createFirstUser()(d);
                 click(d, QStringLiteral("cmdCancel"));
             });
             s.expectStart(QStringLiteral("The user could not be saved:\n"));
         },
         {}},
        {"the first user read back once created", true, "user_of", 2,
         [](ScriptedMessages &s, LinkRelay &) {
             s.onModal(QStringLiteral("frmFirstUser"), createFirstUser());
             s.expect(QStringLiteral("The user ADM1 was created, but the database server could not be reached to read it "
                                     "back (it may be stopped or restarting, or the network is down).\n"
                                     "Start the program again and log in as ADM1."));
         },
         {}},
        {"the user's settings", false, "user_of", 1, logIn, QStringLiteral("The user's settings could not be read: ") + kAway},
        {"the first user's settings", true, "user_of", 3, firstUser,
         QStringLiteral("The user's settings could not be read: ") + kAway},
        {"the hospital record", false, "tbHospitalInfo", 1, logIn,
         QStringLiteral("The hospital record could not be read: ") + kAway},
        {"none: the whole start", false, nullptr, 0, logIn, {}, StartEnd::Shown},
        {"none: the whole first start", true, nullptr, 0, firstUser, {}, StartEnd::Shown},
    };
    TestDatabase t(DbConfig::Backend::Postgres);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.step);
        platform::Forms::instance().reset();
        suite::registerForms();
        suite::currentUser().clear();
        for (const char *table : {"tbPasswordAccess", "tbLoginFailure", "tbpasswordmain"})
            t.db().exec(QStringLiteral("DELETE FROM PASSWORD.%1").arg(QLatin1String(table)));
        if (!row.firstStart)
            suite::users::createUser(t.db(), {QStringLiteral("EMP01"), QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), {}},
                                     kSecret, kSecret, QStringLiteral("VQ"));
        LinkRelay relay(t.config().host, t.config().port);
        std::unique_ptr<platform::Database> db = server::openDatabase(relay.through(t.config()));
        platform::setCurrentDatabase(db.get());
        relay.takeStatements();
        if (row.part)
            relay.cutAt(QString::fromLatin1(row.part), row.occurrence);

        app::Started started;
        {
            ScriptedMessages script;
            if (row.clerk)
                row.clerk(script, relay);
            if (!row.said.isEmpty())
                script.expectStart(row.said);
            started = app::start();
        }
        const QStringList statements = relay.takeStatements();
        EXPECT_EQ(started.end, row.end);
        EXPECT_EQ(started.window != nullptr, row.end == StartEnd::Shown);
        if (row.part) {
            EXPECT_TRUE(relay.isCut() || row.end == StartEnd::Shown) << "the start never ran its statement";
        }
        if (row.end != StartEnd::Shown) {
            EXPECT_FALSE(anyWindowShown());
        }
        if (!row.part)
            for (const QString &statement : statements) {
                bool named = false;
                for (const Row &other : rows)
                    named = named || (other.part && statement.contains(QLatin1String(other.part), Qt::CaseInsensitive));
                EXPECT_TRUE(named) << "no row cuts the start at " << statement.toStdString();
            }
        platform::Forms::instance().reset();
        suite::currentUser().clear();
        platform::setCurrentDatabase(&t.db());
    }
}

namespace {

struct ClientEnd {
    int exitCode = -1;
    bool crashed = false;
    QString errors;
};

// The client started as a process on the relayed server, logged in from
// standard input, ending once its main window is up; `dataHome`: the
// user's data folder ($XDG_DATA_HOME) when it is not the fresh home's.
ClientEnd startClient(const DbConfig &config, const QStringList &arguments, const QByteArray &input,
                      const QString &dataHome = {})
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), config.password);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    const QStringList server{QStringLiteral("--db-backend"), QStringLiteral("postgres"), QStringLiteral("--db-host"),
                             config.host, QStringLiteral("--db-port"), QString::number(config.port),
                             QStringLiteral("--db-name"), config.database, QStringLiteral("--db-user"), config.user,
                             QStringLiteral("--db-sslmode"), config.sslMode};
    runClientToItsEnd(p, QStringLiteral(OSTREVANIC_CLIENT), server + arguments, input, 120000);
    return {p.exitCode(), p.exitStatus() != QProcess::NormalExit, QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

// The start as the process runs it, from opening the databases to the main
// window, the link cut at a step: said on standard error (nobody sees the
// offscreen display), status 1, never an abort.
TEST(StartRefusals, AProcessStartedWhileTheServerGoesAwayEndsWithStatusOneInWords)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "the link to a server";
    TestDatabase t(DbConfig::Backend::Postgres);
    suite::users::createUser(t.db(), {QStringLiteral("E77"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), {}}, kSecret, kSecret,
                             QStringLiteral("VQ"));
    struct Row {
        const char *step;
        const char *part;
        int occurrence;
        QString said;
    };
    const Row rows[] = {
        {"the opening of the databases", "tbSchemaVersion", 1, QStringLiteral("The database could not be opened: ") + kAway},
        {"the login's check", "check_login", 1, QStringLiteral("The login could not be checked: ") + kAway},
        {"the user's settings", "user_of", 1, QStringLiteral("The user's settings could not be read: ") + kAway},
        {"the hospital record", "tbHospitalInfo", 1, QStringLiteral("The hospital record could not be read: ") + kAway},
        {"none: the whole start", nullptr, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.step);
        LinkRelay relay(t.config().host, t.config().port);
        if (row.part)
            relay.cutAt(QString::fromLatin1(row.part), row.occurrence);
        const ClientEnd run = startClient(relay.through(t.config()),
                                    {QStringLiteral("--user"), QStringLiteral("e77"), QStringLiteral("--quit-when-shown")},
                                    kSecret.toUtf8() + "\n");
        EXPECT_FALSE(run.crashed) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("terminate called"))) << run.errors.toStdString();
        EXPECT_EQ(relay.isCut(), row.part != nullptr) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, row.part ? 1 : 0) << run.errors.toStdString();
        if (row.part) {
            EXPECT_TRUE(run.errors.contains(row.said)) << run.errors.toStdString();
            // The program ends: no window keeps anything to save again.
            EXPECT_TRUE(run.errors.contains(QLatin1String("The program ends now"))) << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(QLatin1String("keeps what was entered"))) << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(QLatin1String("at the next search or save"))) << run.errors.toStdString();
        }
    }
}

// A save whose outcome was not known when the client ended is remembered
// by the workstation: the client's next start, once the login has reached
// the server, says what became of it, naming it, and forgets it once said.
TEST(StartRefusals, ASaveNotKnownWhenTheClientEndedIsSaidByItsNextStart)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "the link to a server";
    TestDatabase t(DbConfig::Backend::Postgres);
    suite::users::createUser(t.db(), {QStringLiteral("E77"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), {}}, kSecret, kSecret,
                             QStringLiteral("VQ"));
    LinkRelay relay(t.config().host, t.config().port);
    const DbConfig config = relay.through(t.config());
    const auto waitSetBack = qScopeGuard([] { platform::Database::setCommitOutcomeWaitMs(0); });
    platform::Database::setCommitOutcomeWaitMs(300);
    const QString described = QStringLiteral("The registration of CUT, LINK (Hosp. # 900801)");
    {
        // The COMMIT reaches the server, the link is cut, the server stays
        // away past the wait; then the client ends.
        std::unique_ptr<platform::Database> db = server::openDatabase(config);
        const platform::SaveOwner window;
        relay.cutAt(QStringLiteral("COMMIT"), 1, true);
        try {
            platform::Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
                     {QStringLiteral("900801"), QStringLiteral("CUT"), QStringLiteral("LINK")});
            db->nameSave(window.name(QStringLiteral("registration new|CUT|LINK"), described));
            tx.commit();
            ADD_FAILURE() << "a save whose commit was cut was said to be stored";
        } catch (const platform::DbError &e) {
            EXPECT_EQ(e.kind(), platform::DbError::Kind::CommitUnknown) << e.message().toStdString();
        }
        EXPECT_EQ(db->unsettledSaves(), QStringList{described});
    }
    relay.resume();
    // The client's data folder is the one this test's layer keeps its files in.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const ClientEnd run = startClient(config, {QStringLiteral("--user"), QStringLiteral("e77"), QStringLiteral("--quit-when-shown")},
                                      kSecret.toUtf8() + "\n", dataHome);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Earlier save: ") + described + QStringLiteral(": stored.")))
        << run.errors.toStdString();
    EXPECT_TRUE(server::openDatabase(config)->unsettledSaves().isEmpty());
}

}  // namespace tst_startrefusals
