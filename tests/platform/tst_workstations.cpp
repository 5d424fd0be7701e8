/*
 * Checks that workstations running as separate processes against one database never draw the same
 * number twice and never lose a row. The parameterised test starts kWorkstations copies of this
 * same test binary, each running only the disabled DrawAndSave test. It passes the database
 * through an environment variable: describeForChild writes it and configFromChildEnvironment reads
 * it back, so their "sqlite:" and "pg:" prefixes must match. Each child prints one "NUMBER n" line
 * per committed draw. The parent gathers those lines and compares them with the rows it finds in
 * the database.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include "platform/db/Database.h"
#include "server/Server.h"
#include "support/TestDatabase.h"

namespace tst_workstations {

using platform::DbConfig;

namespace {

// 4 processes drawing 25 numbers each: every check below expects 100.
constexpr int kWorkstations = 4;
constexpr int kDrawsEach = 25;

// How a workstation process finds the databases: passed in its environment.
QString describeForChild(const DbConfig &c)
{
    // A SQLite database needs only its data directory. Anything else is sent as "pg:" plus a
    // connection string.
    if (c.backend == DbConfig::Backend::Sqlite)
        return QStringLiteral("sqlite:") + c.dataDir;
    // The last arg call fills %3, %4 and %5 in one go, after %1 and %2 have taken the host and the
    // port.
    return QStringLiteral("pg:host=%1 port=%2 user=%3 dbname=%4 password=%5")
        .arg(c.host)
        .arg(c.port)
        .arg(c.user, c.database, c.password);
}

DbConfig configFromChildEnvironment()
{
    const QString text = qEnvironmentVariable("OSTREVANIC_WORKSTATION_DB");
    if (text.startsWith(QLatin1String("sqlite:"))) {
        DbConfig c;
        // Drops the 7 characters of "sqlite:". Every field other than dataDir keeps DbConfig's
        // default.
        c.dataDir = text.mid(7);
        return c;
    }
    // Drops the 3 characters of "pg:". Any other text, an unset variable included, also comes
    // here.
    return DbConfig::fromConnectionString(text.mid(3));
}

}  // namespace

// One workstation: draws numbers and saves a row with each, every pair in
// one transaction. Run only as a child process of the test below.
TEST(Workstation, DISABLED_DrawAndSave)
{
    auto db = platform::Database::open(configFromChildEnvironment(), server::databaseNames());
    const QString id = qEnvironmentVariable("OSTREVANIC_WORKSTATION_ID");
    QTextStream out(stdout);
    for (int i = 0; i < kDrawsEach; ++i) {
        // Drawing the number and inserting its row share one transaction. The number is printed
        // only after commit, so every printed number has a committed row.
        platform::Transaction tx(*db);
        const qint64 number = db->nextNumber(QStringLiteral("WorkstationTest"));
        db->exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"),
                 {QStringLiteral("W%1").arg(number), id});
        tx.commit();
        // Qt::endl flushes, so the line is in the pipe even if the process later fails.
        out << "NUMBER " << number << Qt::endl;
    }
}

class WorkstationsTest : public testing::TestWithParam<DbConfig::Backend> {};

TEST_P(WorkstationsTest, ConcurrentProcessesNeverRepeatOrLoseANumber)
{
    TestDatabase t(GetParam());
    QList<QProcess *> processes;
    for (int k = 0; k < kWorkstations; ++k) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREVANIC_WORKSTATION_DB"), describeForChild(t.config()));
        env.insert(QStringLiteral("OSTREVANIC_WORKSTATION_ID"), QString::number(k));
        p->setProcessEnvironment(env);
        // Reruns this executable. The DISABLED_ prefix keeps the child test out of normal runs,
        // and the extra flag is what lets the filter select it.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=Workstation.DISABLED_DrawAndSave")});
        processes << p;
    }
    QSet<qint64> numbers;
    int drawn = 0;
    for (QProcess *p : processes) {
        // Allows two minutes per child. The children run concurrently, so the later waits are
        // mostly already over.
        ASSERT_TRUE(p->waitForFinished(120000)) << "a workstation did not finish";
        const QString output = QString::fromUtf8(p->readAllStandardOutput());
        // On failure, prints the child's output and its stderr.
        EXPECT_EQ(p->exitCode(), 0) << output.toStdString() << p->readAllStandardError().toStdString();
        for (const QString &line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("NUMBER "))) {
                numbers.insert(line.mid(7).toLongLong());
                ++drawn;
            }
        delete p;
    }
    EXPECT_EQ(drawn, kWorkstations * kDrawsEach);
    // A set drops duplicates, so 100 distinct values here, against 100 lines drawn, means no
    // number was repeated.
    EXPECT_EQ(numbers.size(), kWorkstations * kDrawsEach);  // no number given twice
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoVessel WHERE VesselCode LIKE ?"), {"W%"}).toInt(),
              kWorkstations * kDrawsEach);  // no row lost
    // 100 distinct numbers whose maximum is 100 can only be 1..100, provided numbering starts at
    // 1.
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), kWorkstations * kDrawsEach);  // no gaps either
}

// Runs the whole test once for each backend that testBackends returns.
INSTANTIATE_TEST_SUITE_P(Backends, WorkstationsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_workstations
