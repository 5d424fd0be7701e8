/*
 * Checks, on the Postgres backend only, that a clerks' role built from the README's own SQL can
 * still save and print after an upgrade drops and recreates its tables. The helper lifts the
 * statements out of the README's fenced blocks. It renames the role per test database and sets a
 * known password. It copies each statement naming vestrel once per server schema other than
 * password. The test runs those grants as the owner and rewinds the schema versions so reopening
 * upgrades. It then connects as the clerk, drives the physical exam form through save and print,
 * and inserts a seafarer row. At the end it drops the role.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "app/App.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "general_exam/Module.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace {

// Every PASSWORD '...' literal in the README is rewritten to this value, and the clerk's
// connection logs in with it, so both sides read this one constant.
const QString kClerkPassword = QStringLiteral("clerk-pass-1");

// The statements of README.md that make a clerks' role and give it its
// grants, for `role`: the grants shown on "vestrel" given on every schema
// but password.
QStringList readmeClerkStatements(const QString &role)
{
    // OSTREVANIC_README is a macro holding the README's path; if the file cannot be opened the
    // list comes back empty and the test's size assertion stops it.
    QFile file(QStringLiteral(OSTREVANIC_README));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList statements;
    // For each marker, the enclosing fenced block is taken: the nearest ``` before the marker and
    // the next ``` after it.
    for (const char *marker : {"CREATE ROLE ostrevanic_clerk", "GRANT USAGE ON SCHEMA password TO ostrevanic_clerk"}) {
        const qsizetype at = text.indexOf(QLatin1String(marker));
        const qsizetype begin = text.lastIndexOf(QLatin1String("```"), at), end = text.indexOf(QLatin1String("```"), at);
        QString statement;
        // The +3 skips the fence characters; trimmed lines are joined with spaces until one ends
        // in ';', so a statement spread over several lines becomes one string, and "--" comment
        // lines are dropped.
        for (const QString &raw : text.mid(begin + 3, end - begin - 3).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("--")))
                continue;
            statement += QLatin1Char(' ') + line;
            if (line.endsWith(QLatin1Char(';'))) {
                statements << statement.trimmed();
                statement.clear();
            }
        }
    }
    // Word boundaries keep the replacement to whole names: "ostrevanic_clerk_x" would not match,
    // because '_' counts as a word character.
    static const QRegularExpression clerk(QStringLiteral("\\bostrevanic_clerk\\b"));
    static const QRegularExpression vestrel(QStringLiteral("\\bvestrel\\b"));
    static const QRegularExpression password(QStringLiteral("PASSWORD '[^']*'"));
    QStringList out;
    for (QString sql : statements) {
        // The role name and the password literal are swapped in before the schema fan-out, so
        // every copy carries both.
        sql.replace(clerk, role).replace(password, QStringLiteral("PASSWORD '%1'").arg(kClerkPassword));
        // Statements that never name vestrel, such as CREATE ROLE, pass through once.
        if (!sql.contains(vestrel)) {
            out << sql;
            continue;
        }
        // One copy per server schema, lowercased, skipping PASSWORD in any case; with schemas
        // Vestrel, REGISTER and PASSWORD, a statement naming vestrel yields one copy for vestrel
        // and one for register.
        for (const QString &schema : server::databaseNames())
            if (schema.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) != 0)
                out << QString(sql).replace(vestrel, schema.toLower());
    }
    return out;
}

}  // namespace

// A clerks' role given exactly the README's grants once, before an upgrade
// that makes the examination and seafarer tables anew (Vestrel set back to
// 19, REGISTER to 6) and that the owner starts: with no grant run again, the
// clerk saves an examination on a rebuilt table through its window, prints
// it, and saves a seafarer examination on the other.
TEST(ClerkAfterUpgrade, TheClerkSavesAndPrintsOnTablesTheUpgradeMadeAnew)
{
    // Roles and grants exist only on the server engine, so the test is skipped unless Postgres is
    // among the configured backends.
    const std::vector<platform::DbConfig::Backend> backends = testBackends();
    if (std::find(backends.begin(), backends.end(), platform::DbConfig::Backend::Postgres) == backends.end())
        GTEST_SKIP() << "roles and grants are the server's";
    TestDatabase t{platform::DbConfig::Backend::Postgres};
    // Deriving the role from the test database's name gives each test database a role of its own.
    const QString role = QStringLiteral("clerk_%1").arg(t.config().database.toLower());
    const QStringList grants = readmeClerkStatements(role);
    // Requiring more than ten statements stops the test early if the README parse found nothing or
    // only part of the grants.
    ASSERT_GT(grants.size(), 10);
    for (const QString &sql : grants)
        t.db().exec(sql);
    // Winding both versions back makes the next open run the upgrade steps beyond them again.
    t.db().exec(QStringLiteral("UPDATE Vestrel.tbSchemaVersion SET Version = 19"));
    t.db().exec(QStringLiteral("UPDATE REGISTER.tbSchemaVersion SET Version = 6"));
    // Casting the name to regclass resolves it to the table's current oid, so a dropped and
    // recreated table answers with a different value.
    const QString oid = QStringLiteral("SELECT CAST(CAST('vestrel.tbvestrelphysicalexam' AS regclass) AS oid)");
    const QString before = t.db().scalar(oid).toString();
    t.close();
    t.open();  // the owner's start upgrades
    ASSERT_NE(t.db().scalar(oid).toString(), before) << "the table was made anew";

    // A copy of the owner's configuration with only the credentials changed, so the clerk reaches
    // the same database.
    platform::DbConfig clerk = t.config();
    clerk.user = role;
    clerk.password = kClerkPassword;
    {
        // The block scopes the clerk's connection so it is gone before the owner's final checks
        // and the role is dropped.
        auto as = server::openDatabase(clerk);
        // Forms run against the current database, so it is switched to the clerk's connection and
        // the forms are reset and registered afresh to bind to it.
        platform::setCurrentDatabase(as.get());
        platform::Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        general_exam::registerForms();
        bindFormSlots(false);
        // The logged-in user is set directly, so no login dialog appears.
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        platform::Form *sheet = gPhysicalExamForm();
        // values and boxes are parallel arrays of nine entries each; the quote in O'BRIEN also
        // checks that the save quotes text.
        const QString values[] = {"O'BRIEN", "PATRICK", "", "C-26002", "100002", "500002B", "AR-1001", "BLUEWAVE SHIPPING", "T-9"};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtCode", "txtCompany", "txtTransNo"};
        for (int i = 0; i < 9; ++i)
            platform::controls::setText(sheet, QString::fromLatin1(boxes[i]), values[i]);
        platform::controls::setValue(sheet, "dtExamDate", QDate::currentDate());
        // The report viewer is modal, so the scripted handler copies gReport's text while the
        // dialog is open and then closes it to let the click return.
        ScriptedMessages script;
        QString printed;
        script.onModal("frmReportView", [&](QDialog *d) {
            if (gReport)
                printed = gReport->document().toText();
            d->close();
        });
        platform::controls::click(sheet, "cmdPrint");  // save and print
        // The printout shows the name as last name, comma, first name.
        EXPECT_TRUE(printed.contains(QLatin1String("O'BRIEN, PATRICK"))) << printed.toStdString();
        // done() is true only when every scripted step was consumed, which proves the report
        // viewer actually opened.
        EXPECT_TRUE(script.done());
        // The seafarer examinations, made anew too.
        as->exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (idnum, HospNum, Lastname) VALUES ('S-1', '100002', 'CRUZ')"));
        EXPECT_EQ(as->scalar(QStringLiteral("SELECT Lastname FROM REGISTER.tbPhysicalExamination WHERE idnum = 'S-1'")).toString(),
                  QStringLiteral("CRUZ"));
        // Global form and user state is cleared, and the current database set to null, before the
        // clerk's connection is destroyed at the closing brace.
        platform::Forms::instance().reset();
        suite::currentUser().clear();
        platform::setCurrentDatabase(nullptr);
    }
    // Back on the owner's connection, exactly one saved row for the sheet's ID number proves the
    // clerk's save went through.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = '500002B'")).toInt(), 1);
    platform::setCurrentDatabase(&t.db());
    // Postgres refuses to drop a role that still holds privileges, so DROP OWNED runs first.
    t.db().exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    t.db().exec(QStringLiteral("DROP ROLE %1").arg(role));
}
