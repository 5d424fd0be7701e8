/*
 * Tests sign-in and user management: the password hash helpers, the user store on each engine,
 * checkLogin's answers, validation of new users, the frmLogin and frmFirstUser dialogs reached
 * through currentUser().ShowMain(), and the --add-user command. LoginTest installs a Qt message
 * handler that gathers every logged line into g_logged. expectSecretNowhere can then check
 * messages shown, log output and PASSWORD.tbPasswordLog rows against the password and every stored
 * hash. currentUser() state outlives a single test, so the fixtures clear it on set up and tear
 * down, and LoginTest sets VQ as the department whose access a login is checked against.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/Controls.h"
#include "platform/start/CommandLine.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "suite/ClassLibrary.h"
#include "suite/CurrentUser.h"
#include "suite/PasswordHash.h"
#include "suite/Rights.h"
#include "suite/Users.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_login {

using namespace suite;
using platform::controls::click;
using platform::controls::setText;

namespace {

// Message texts the program must show word for word; kWrong is the same for an unknown code and
// for a wrong password.
const QString kWrong = QStringLiteral("The employee code or the password is not correct.");
const QString kNoAccess = QStringLiteral("You have no access to this department's module.");
const QString kSecret = QStringLiteral("s3cret-Passw0rd");

// Everything the program logs while a test runs, to prove no secret is in it.
QStringList g_logged;
// Type and context are ignored; only the text is needed to search for secrets.
void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_logged << text;
}

class LoginTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first drops any login left by an earlier test; logins are then checked against
        // department VQ.
        currentUser().clear();
        currentUser().PasswordDeptCode = QStringLiteral("VQ");
        g_logged.clear();
        // The previous handler is kept so TearDown can put it back.
        m_previousHandler = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        currentUser().clear();
    }

    void addUser(const QString &code, const QString &department = QStringLiteral("VQ"))
    {
        // Password and confirmation are both kSecret, so this call always passes the password
        // rules.
        users::createUser(m_db.db(), {code, QStringLiteral("Dela Cruz"), QStringLiteral("Juan"), {}}, kSecret, kSecret, department);
    }

    // Plays the user on the login dialog: types the code and password, presses OK.
    static ScriptedMessages::Action typeLogin(const QString &code, const QString &password)
    {
        // Code and password are captured by value because the action runs later, when the dialog
        // opens.
        return [code, password](QDialog *d) {
            QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtEmployeeCode")), code);
            QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtPassword")), password);
            click(d, QStringLiteral("cmdOK"));
        };
    }

    // Asserts that no message, log line or log row holds the secret or its hash.
    void expectSecretNowhere(const ScriptedMessages &script)
    {
        // Hashes are read from the table at check time, so every user created so far is covered.
        QStringList hashes;
        const platform::Recordset rs = m_db.db().query(QStringLiteral("SELECT PasswordHash FROM PASSWORD.tbpasswordmain"));
        for (int r = 0; r < rs.recordCount(); ++r)
            hashes << rs.textAt(r, QStringLiteral("PasswordHash"));
        const platform::Recordset log = m_db.db().query(QStringLiteral("SELECT Message FROM PASSWORD.tbPasswordLog"));
        // Text shown to the user, Qt log lines and log table messages are all searched the same
        // way.
        QStringList everything = script.shown() + g_logged;
        for (int r = 0; r < log.recordCount(); ++r)
            everything << log.textAt(r, QStringLiteral("Message"));
        for (const QString &text : everything) {
            EXPECT_FALSE(text.contains(kSecret)) << text.toStdString();
            for (const QString &h : hashes)
                EXPECT_FALSE(text.contains(h)) << text.toStdString();
        }
    }

    TestDatabase m_db;
    QtMessageHandler m_previousHandler = nullptr;
};

}  // namespace

TEST(PasswordHash, SaltedSlowHashVerifiesOnlyTheRightPassword)
{
    const QString first = passwords::hash(kSecret);
    // Two hashes of one password differ, so each must carry its own salt.
    const QString second = passwords::hash(kSecret);
    EXPECT_TRUE(first.startsWith(QLatin1String("$argon2id$"))) << first.toStdString();
    EXPECT_NE(first, second);  // a salt of its own each time
    EXPECT_FALSE(first.contains(kSecret));
    EXPECT_TRUE(passwords::verify(first, kSecret));
    EXPECT_TRUE(passwords::verify(second, kSecret));
    // Verification is case-sensitive.
    EXPECT_FALSE(passwords::verify(first, kSecret.toUpper()));
    EXPECT_FALSE(passwords::verify(first, QString()));
    // An empty or malformed hash string is answered with false, not accepted.
    EXPECT_FALSE(passwords::verify(QString(), kSecret));
    EXPECT_FALSE(passwords::verify(QStringLiteral("not a hash"), kSecret));
    const QString accented = QStringLiteral("contraseña-ÑANDÚ");
    // A password with non-ASCII letters survives hash and verify unchanged.
    EXPECT_TRUE(passwords::verify(passwords::hash(accented), accented));
}

// The user store on each database engine.
class UsersOnEngine : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    void SetUp() override { currentUser().clear(); }
    void TearDown() override { currentUser().clear(); }
    TestDatabase m_db{GetParam()};
};
INSTANTIATE_TEST_SUITE_P(Engines, UsersOnEngine, testing::ValuesIn(testBackends()), backendName);

TEST_P(UsersOnEngine, CreateCheckLogAndSettings)
{
    platform::Database &db = m_db.db();
    // A new database starts with no users.
    EXPECT_FALSE(users::hasUsers(db));
    users::createUser(db, {QStringLiteral("emp01"), QStringLiteral("Dela Cruz"), QStringLiteral("Juan"), {}}, kSecret, kSecret,
                      QStringLiteral("VQ"));
    users::createUser(db, {QStringLiteral("LAB07"), QStringLiteral("O'Brien"), {}, {}}, kSecret, kSecret, QStringLiteral("LB"));
    EXPECT_TRUE(users::hasUsers(db));
    users::User user;
    // The stored code is upper-case, so "Emp01" matches EMP01; the display name is LAST, FIRST in
    // capitals.
    EXPECT_EQ(users::checkLogin(db, QStringLiteral("Emp01"), kSecret, QStringLiteral("VQ"), &user), users::LoginResult::Accepted);
    EXPECT_EQ(user.displayName(), QStringLiteral("DELA CRUZ, JUAN"));
    EXPECT_EQ(users::checkLogin(db, QStringLiteral("EMP01"), QStringLiteral("wrong-one"), QStringLiteral("VQ")), users::LoginResult::Refused);
    // The right password for a user of another department gives NoAccess rather than Refused.
    EXPECT_EQ(users::checkLogin(db, QStringLiteral("LAB07"), kSecret, QStringLiteral("VQ")), users::LoginResult::NoAccess);
    ASSERT_TRUE(users::loadUser(db, QStringLiteral("LAB07"), &user));
    // Without a first name the display name is the last name alone.
    EXPECT_EQ(user.displayName(), QStringLiteral("O'BRIEN"));

    db.exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET SeaFarer = 'N' WHERE EmployeeID = 'EMP01'"));
    currentUser().setLoggedIn(QStringLiteral("EMP01"), user.displayName());
    // LoadUserSettings reads the user's row as it is now, so the SeaFarer flag set just above is
    // seen.
    currentUser().zorvikclasses().LoadUserSettings();
    EXPECT_FALSE(currentUser().zorvikclasses().SeaFarer);
    currentUser().AddLog(QStringLiteral("first line"));
    currentUser().AddLog(QStringLiteral("second line"));
    // The earlier refused check writes a "Failed login" row, so the query leaves such rows out.
    const platform::Recordset log = db.query(QStringLiteral(
        "SELECT LogID, EmployeeID, Message FROM PASSWORD.tbPasswordLog WHERE Message NOT LIKE 'Failed login%' ORDER BY LogID"));
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.textAt(1, QStringLiteral("Message")), QStringLiteral("second line"));
    EXPECT_EQ(log.textAt(1, QStringLiteral("EmployeeID")), QStringLiteral("EMP01"));
    // Each log row gets its own LogID.
    EXPECT_NE(log.textAt(0, QStringLiteral("LogID")), log.textAt(1, QStringLiteral("LogID")));
}

TEST_F(LoginTest, CheckLoginAnswersOneWayForEveryWrongEntry)
{
    addUser(QStringLiteral("EMP01"));
    addUser(QStringLiteral("LAB07"), QStringLiteral("LB"));  // another department's user
    addUser(QStringLiteral("GONE"));
    // Status 'I' marks GONE inactive, which must refuse even the right password.
    m_db.db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET Status = 'I' WHERE EmployeeID = 'GONE'"));

    struct Case { const char *name; QString code; QString password; users::LoginResult expected; };
    // A wrong password, even one differing only in a single letter's case, always gives Refused;
    // NoAccess is given only to someone who knows the right password.
    const Case cases[] = {
        {"right code and password", QStringLiteral("EMP01"), kSecret, users::LoginResult::Accepted},
        {"code typed in small letters and blanks", QStringLiteral(" emp01 "), kSecret, users::LoginResult::Accepted},
        {"wrong password", QStringLiteral("EMP01"), QStringLiteral("s3cret-passw0rd"), users::LoginResult::Refused},
        {"empty password", QStringLiteral("EMP01"), QString(), users::LoginResult::Refused},
        {"unknown code", QStringLiteral("NOBODY"), kSecret, users::LoginResult::Refused},
        {"empty code", QString(), kSecret, users::LoginResult::Refused},
        {"inactive user", QStringLiteral("GONE"), kSecret, users::LoginResult::Refused},
        {"no access to VQ", QStringLiteral("LAB07"), kSecret, users::LoginResult::NoAccess},
        {"no access, wrong password", QStringLiteral("LAB07"), QStringLiteral("guess"), users::LoginResult::Refused},
    };
    for (const Case &c : cases) {
        users::User user;
        EXPECT_EQ(users::checkLogin(m_db.db(), c.code, c.password, QStringLiteral("VQ"), &user), c.expected) << c.name;
        // On acceptance the user is filled with the stored code and name, whatever case or blanks
        // were typed.
        if (c.expected == users::LoginResult::Accepted) {
            EXPECT_EQ(user.employeeCode, QStringLiteral("EMP01")) << c.name;
            EXPECT_EQ(user.displayName(), QStringLiteral("DELA CRUZ, JUAN")) << c.name;
        }
    }
}

TEST_F(LoginTest, NewUserEntriesAreCheckedAndOnlyTheHashIsStored)
{
    struct Case { const char *name; users::NewUser user; QString password, confirmation, message; };
    const users::NewUser ok{QStringLiteral("EMP01"), QStringLiteral("REYES"), QStringLiteral("ANA"), {}};
    // Each case breaks one rule: the code allows letters, digits, '.', '-' and '_', at most 15
    // (the long case has 16), the last name must not be blank after trimming, and the password
    // needs 8 characters (7 given).
    const Case cases[] = {
        {"no code", {QString(), QStringLiteral("REYES"), {}, {}}, kSecret, kSecret, QStringLiteral("Enter the employee code.")},
        {"code with a quote", {QStringLiteral("E'1"), QStringLiteral("REYES"), {}, {}}, kSecret, kSecret,
         QStringLiteral("The employee code may hold only letters, digits, \".\", \"-\" and \"_\", at most 15 of them.")},
        {"code too long", {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("REYES"), {}, {}}, kSecret, kSecret,
         QStringLiteral("The employee code may hold only letters, digits, \".\", \"-\" and \"_\", at most 15 of them.")},
        {"no last name", {QStringLiteral("EMP01"), QStringLiteral("  "), {}, {}}, kSecret, kSecret,
         QStringLiteral("Enter the user's last name.")},
        {"short password", ok, QStringLiteral("1234567"), QStringLiteral("1234567"),
         QStringLiteral("The password must have at least 8 characters.")},
        {"passwords differ", ok, kSecret, kSecret + QLatin1Char('x'),
         QStringLiteral("The two passwords are not the same. Type the password again.")},
    };
    // createUser reports a refused entry by throwing UserError; returning normally counts as a
    // failure.
    for (const Case &c : cases) {
        try {
            users::createUser(m_db.db(), c.user, c.password, c.confirmation, QStringLiteral("VQ"));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const users::UserError &e) {
            EXPECT_EQ(e.text(), c.message) << c.name;
        }
    }
    // No refused entry leaves a row behind.
    EXPECT_FALSE(users::hasUsers(m_db.db()));

    // The code and names are stored upper-case, so the later "EMP01" collides with "emp01".
    users::createUser(m_db.db(), {QStringLiteral("emp01"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}}, kSecret, kSecret,
                      QStringLiteral("VQ"));
    EXPECT_TRUE(users::hasUsers(m_db.db()));
    try {
        users::createUser(m_db.db(), ok, kSecret, kSecret, QStringLiteral("VQ"));
        ADD_FAILURE() << "a second EMP01 was accepted";
    } catch (const users::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("A user with the employee code EMP01 exists already."));
    }
    // The join proves an access row for VQ was written with the user.
    platform::Recordset rs = m_db.db().query(QStringLiteral(
        "SELECT m.EmployeeID, m.LastName, m.PasswordHash, m.Status, a.DepartmentID FROM PASSWORD.tbpasswordmain m "
        "JOIN PASSWORD.tbPasswordAccess a ON a.EmployeeID = m.EmployeeID"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(QStringLiteral("EmployeeID")), QStringLiteral("EMP01"));
    EXPECT_EQ(rs.text(QStringLiteral("LastName")), QStringLiteral("REYES"));
    EXPECT_EQ(rs.text(QStringLiteral("Status")), QStringLiteral("A"));
    EXPECT_EQ(rs.text(QStringLiteral("DepartmentID")), QStringLiteral("VQ"));
    // Only an argon2id hash is stored, never the password itself.
    EXPECT_TRUE(rs.text(QStringLiteral("PasswordHash")).startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(rs.text(QStringLiteral("PasswordHash")).contains(kSecret));
}

TEST_F(LoginTest, WrongPasswordIsRefusedWithoutSayingWhichPartWasWrongThenRightOneLogsIn)
{
    addUser(QStringLiteral("EMP01"));
    {
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                  // A refusal empties the password box but keeps the typed code; the code is set
                  // again anyway.
                  typeLogin(QStringLiteral("NOBODY"), kSecret)(d);  // unknown code
                  setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("EMP01"));
                  EXPECT_EQ(platform::controls::text(d, QStringLiteral("txtPassword")), QString()) << "password kept after a refusal";
                  QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtPassword")), QStringLiteral("wrong-password"));
                  click(d, QStringLiteral("cmdOK"));
                  EXPECT_TRUE(d->isVisible());
                  // Enter in the password box logs in; the focus stayed there after the refusal.
                  ASSERT_EQ(d->focusWidget(), platform::controls::find(d, QStringLiteral("txtPassword")));
                  QTest::keyClicks(d->focusWidget(), kSecret);
                  QTest::keyClick(d->focusWidget(), Qt::Key_Return);
              })
            .expect(kWrong, QStringLiteral("Login"), platform::MsgResult::OK)
            .expect(kWrong, QStringLiteral("Login"), platform::MsgResult::OK);
        // When nobody is logged in, ShowMain opens the login dialog and returns after it closes.
        currentUser().ShowMain();
        EXPECT_TRUE(currentUser().Connected());
        EXPECT_EQ(currentUser().employeeCode(), QStringLiteral("EMP01"));
        EXPECT_EQ(currentUser().EmployeeName(), QStringLiteral("DELA CRUZ, JUAN"));
        currentUser().AddLog(QStringLiteral("column Rhythm added"));
        expectSecretNowhere(script);
    }
    // The two refusals, then the line the program logged.
    const platform::Recordset log = m_db.db().query(
        QStringLiteral("SELECT EmployeeID, Module, Message, LogDate FROM PASSWORD.tbPasswordLog ORDER BY LogID"));
    // Three rows: the two refusals, then the line added after login; the successful login itself
    // writes none.
    ASSERT_EQ(log.recordCount(), 3);
    // A refusal logs the code as typed, even one that matches no user.
    EXPECT_EQ(log.textAt(0, QStringLiteral("EmployeeID")), QStringLiteral("NOBODY"));
    EXPECT_EQ(log.textAt(1, QStringLiteral("Message")), QStringLiteral("Failed login: wrong code or password"));
    EXPECT_EQ(log.textAt(2, QStringLiteral("EmployeeID")), QStringLiteral("EMP01"));
    EXPECT_EQ(log.textAt(2, QStringLiteral("Message")), QStringLiteral("column Rhythm added"));
    EXPECT_TRUE(platform::toDateTime(log.at(2, QStringLiteral("LogDate"))).isValid());

    // Logged in already: the dialog is not shown again.
    ScriptedMessages none;
    // A script with nothing expected would catch the login dialog if it opened.
    currentUser().ShowMain();
    EXPECT_TRUE(currentUser().Connected());
}

TEST_F(LoginTest, GivingUpLeavesNobodyLoggedIn)
{
    addUser(QStringLiteral("EMP01"));
    addUser(QStringLiteral("LAB07"), QStringLiteral("LB"));
    // Each case scripts one way of leaving the dialog without logging in.
    struct Case { const char *name; std::function<void(ScriptedMessages &)> script; };
    const Case cases[] = {
        {"cancel", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtEmployeeCode")), QStringLiteral("EMP01"));
                 click(d, QStringLiteral("cmdCancel"));
             });
         }},
        {"three wrong passwords", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 for (int i = 0; i < 3; ++i) {
                     setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("EMP01"));
                     setText(d, QStringLiteral("txtPassword"), QStringLiteral("guess-%1").arg(i));
                     click(d, QStringLiteral("cmdOK"));
                 }
                 // Three refusals in one dialog close it and show the final message.
                 EXPECT_FALSE(d->isVisible()) << "the dialog gives up after three refusals";
             });
             s.expect(kWrong).expect(kWrong).expect(kWrong).expect(
                 QStringLiteral("The login failed 3 times. The program ends now; start it again to retry."));
         }},
        {"user without access to VQ", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 typeLogin(QStringLiteral("LAB07"), kSecret)(d);
                 click(d, QStringLiteral("cmdCancel"));
             });
             // After the NoAccess message the dialog stays open, so Cancel is still needed.
             s.expect(kNoAccess, QStringLiteral("Login"), platform::MsgResult::OK);
         }},
        {"nothing typed", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 click(d, QStringLiteral("cmdOK"));
                 click(d, QStringLiteral("cmdCancel"));
             });
             // OK with both boxes empty shows a prompt and does not count as a refusal.
             s.expect(QStringLiteral("Enter your employee code and password."));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // currentUser is cleared and a fresh script built for each case, so no case inherits
        // another's state.
        currentUser().clear();
        ScriptedMessages script;
        c.script(script);
        currentUser().ShowMain();
        EXPECT_FALSE(currentUser().Connected());
        EXPECT_EQ(currentUser().employeeCode(), QString());
        expectSecretNowhere(script);
    }
}

TEST_F(LoginTest, FirstStartWithoutUsersCreatesTheFirstUserWithAccessToTheDepartment)
{
    // A fresh database ships no user, so ShowMain offers the first-user dialog instead of the
    // login.
    ASSERT_FALSE(users::hasUsers(m_db.db()));  // no built-in user
    {
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) {
                  setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("adm1"));
                  setText(d, QStringLiteral("txtLastName"), QStringLiteral("Santos"));
                  setText(d, QStringLiteral("txtFirstName"), QStringLiteral("Maria"));
                  setText(d, QStringLiteral("txtPassword"), kSecret);
                  setText(d, QStringLiteral("txtConfirm"), QStringLiteral("typo"));
                  click(d, QStringLiteral("cmdOK"));
                  EXPECT_TRUE(d->isVisible());
                  // A mismatched confirmation keeps the dialog open and empties the password box.
                  EXPECT_EQ(platform::controls::text(d, QStringLiteral("txtPassword")), QString());
                  setText(d, QStringLiteral("txtPassword"), kSecret);
                  setText(d, QStringLiteral("txtConfirm"), kSecret);
                  click(d, QStringLiteral("cmdOK"));
              })
            .expect(QStringLiteral("The two passwords are not the same. Type the password again."));
        currentUser().ShowMain();
        EXPECT_TRUE(currentUser().Connected());
        // The typed "adm1" is stored upper-case, and the first user is logged in at once.
        EXPECT_EQ(currentUser().employeeCode(), QStringLiteral("ADM1"));
        EXPECT_EQ(currentUser().EmployeeName(), QStringLiteral("SANTOS, MARIA"));
        expectSecretNowhere(script);
    }
    // The first user gets access to the department it was made in.
    EXPECT_EQ(users::checkLogin(m_db.db(), QStringLiteral("ADM1"), kSecret, QStringLiteral("VQ")), users::LoginResult::Accepted);

    // The next start asks for the login, not for a first user.
    currentUser().clear();
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmLogin"), typeLogin(QStringLiteral("adm1"), kSecret));
    currentUser().ShowMain();
    EXPECT_TRUE(currentUser().Connected());
}

TEST_F(LoginTest, FirstUserDialogCancelledLeavesNoUser)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) { click(d, QStringLiteral("cmdCancel")); });
    currentUser().ShowMain();
    EXPECT_FALSE(currentUser().Connected());
    EXPECT_FALSE(users::hasUsers(m_db.db()));
}

TEST_F(LoginTest, AddUserCommandFromATerminalOrAScript)
{
    QStringList out, err, prompts;
    // A fake terminal: readLine and readSecret pop from their own copies of the lists, give empty
    // text once those run out, and record every prompt.
    auto terminal = [&](bool interactive, QStringList secrets, QStringList lines = {}) {
        users::Terminal t;
        t.interactive = interactive;
        t.print = [&](const QString &s) { out << s; };
        t.printError = [&](const QString &s) { err << s; };
        t.readLine = [&, lines](const QString &p) mutable { prompts << p; return lines.isEmpty() ? QString() : lines.takeFirst(); };
        t.readSecret = [&, secrets](const QString &p) mutable { prompts << p; return secrets.isEmpty() ? QString() : secrets.takeFirst(); };
        return t;
    };
    // The program name is put in front, as it would stand first on a real command line.
    auto args = [](const QStringList &rest) { return platform::CommandLine::parse(QStringList{QStringLiteral("ostrevanic")} + rest); };

    // A script: the password is one line of standard input, asked once.
    EXPECT_EQ(users::runAddUserCommand(m_db.db(), args({"--add-user", "nurse1", "--name", "Reyes, Ana"}), QStringLiteral("VQ"),
                                       terminal(false, {kSecret})),
              0);
    // Without a terminal the password is asked once, with no confirmation; --name "Reyes, Ana"
    // splits at the comma into last and first names.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Password: ")});
    // The department's first user gets the right to release results.
    EXPECT_EQ(out, QStringList{QStringLiteral("User NURSE1 created with access to department VQ and the right to release results.")})
        << "the department's first user is its administrator";
    users::User user;
    EXPECT_EQ(users::checkLogin(m_db.db(), QStringLiteral("NURSE1"), kSecret, QStringLiteral("VQ"), &user), users::LoginResult::Accepted);
    EXPECT_EQ(user.displayName(), QStringLiteral("REYES, ANA"));

    // At a terminal: the name and the password twice are asked.
    prompts.clear();
    EXPECT_EQ(users::runAddUserCommand(m_db.db(), args({"--add-user", "DOC2"}), QStringLiteral("VQ"),
                                       terminal(true, {kSecret, kSecret}, {QStringLiteral("Villanueva"), QStringLiteral("Carmen")})),
              0);
    // At a terminal, with no --name, both names are asked, then the password and its confirmation.
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Last name: "), QStringLiteral("First name: "), QStringLiteral("Password: "),
                                    QStringLiteral("Password again: ")}));
    ASSERT_TRUE(users::loadUser(m_db.db(), QStringLiteral("DOC2"), &user));
    EXPECT_EQ(user.displayName(), QStringLiteral("VILLANUEVA, CARMEN"));

    // A mismatch or a short password is asked again, and the third try counts.
    err.clear();
    prompts.clear();
    // The six secrets are three pairs: a mismatch, a matching but short password, then a good
    // pair; each failed pair prints one error and asks again.
    EXPECT_EQ(users::runAddUserCommand(m_db.db(), args({"--add-user", "DOC5", "--name", "Lim, Ana", "--release-right"}),
                                       QStringLiteral("VQ"),
                                       terminal(true, {kSecret, QStringLiteral("other-password"), QStringLiteral("short"),
                                                       QStringLiteral("short"), kSecret, kSecret})),
              0);
    EXPECT_EQ(err, (QStringList{QStringLiteral("The two passwords are not the same. Type the password again."),
                                QStringLiteral("The password must have at least 8 characters.")}));
    EXPECT_EQ(prompts.size(), 6);
    EXPECT_EQ(users::checkLogin(m_db.db(), QStringLiteral("DOC5"), kSecret, QStringLiteral("VQ")), users::LoginResult::Accepted);

    // Who may release results: the first user, and whoever is given the right.
    EXPECT_TRUE(rights::hasReleaseRight(m_db.db(), QStringLiteral("NURSE1")));
    // DOC2 was neither the first user nor given --release-right.
    EXPECT_FALSE(rights::hasReleaseRight(m_db.db(), QStringLiteral("DOC2")));
    EXPECT_TRUE(rights::hasReleaseRight(m_db.db(), QStringLiteral("DOC5")));

    struct Case { const char *name; QStringList arguments; bool interactive; QStringList secrets; int exitCode; QString error;
                  int prompts; };
    // The code check ignores case, so "doc2" is taken; "A B" fails on the blank. Both are refused
    // before any prompt. Three mismatched pairs end with exit code 1 after six prompts. Empty
    // standard input is read once and refused as too short, with no retry.
    const Case failures[] = {
        {"code taken, refused before anything is asked", {"--add-user", "doc2"}, true, {}, 1,
         QStringLiteral("A user with the employee code DOC2 exists already."), 0},
        {"code not allowed, refused before anything is asked", {"--add-user", "A B"}, true, {}, 1,
         QStringLiteral("The employee code may hold only letters, digits, \".\", \"-\" and \"_\", at most 15 of them."), 0},
        {"passwords differ three times", {"--add-user", "DOC3", "--name", "X"}, true,
         {kSecret, QStringLiteral("other-password"), kSecret, QStringLiteral("other-password"), kSecret,
          QStringLiteral("other-password")},
         1, QStringLiteral("The two passwords are not the same. Type the password again."), 6},
        {"empty standard input, not asked again", {"--add-user", "DOC4", "--name", "X"}, false, {}, 1,
         QStringLiteral("The password must have at least 8 characters."), 1},
    };
    for (const Case &c : failures) {
        err.clear();
        prompts.clear();
        EXPECT_EQ(users::runAddUserCommand(m_db.db(), args(c.arguments), QStringLiteral("VQ"), terminal(c.interactive, c.secrets)),
                  c.exitCode)
            << c.name;
        ASSERT_FALSE(err.isEmpty()) << c.name;
        EXPECT_EQ(err.last(), c.error) << c.name;
        EXPECT_EQ(prompts.size(), c.prompts) << c.name;
    }
    // The failed DOC3 leaves no user; loadUser takes a null output pointer for a pure existence
    // check.
    EXPECT_FALSE(users::loadUser(m_db.db(), QStringLiteral("DOC3"), nullptr));
    // No printed line or error holds the password.
    for (const QString &line : out + err)
        EXPECT_FALSE(line.contains(kSecret));
}

}  // namespace tst_login

