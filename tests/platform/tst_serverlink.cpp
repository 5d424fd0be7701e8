#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Database.h"
#include "platform/DbConfig.h"
#include "support/TestDatabase.h"

using platform::DbConfig;
using platform::DbError;

namespace {

// The message Database::open refuses a configuration with; empty when it opens.
QString refusal(const DbConfig &config)
{
    try {
        platform::Database::open(config, {});
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(ServerLink, APasswordFileOthersMayReadIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db password"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from-the-file\n");
    f.close();
    qunsetenv("OSTREVANIC_DB_PASSWORD");

    struct Case {
        QFile::Permissions permissions;
        bool read;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {owner, true},
        {QFile::ReadOwner, true},
        {owner | QFile::ReadGroup, false},
        {owner | QFile::ReadGroup | QFile::ReadOther, false},
        {owner | QFile::ReadOther, false},
        {owner | QFile::WriteGroup, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        DbConfig config = DbConfig::fromConnectionString(QStringLiteral("host=127.0.0.1 port=1 user=clinic dbname=x"));
        config.passwordFile = path;
        config.resolvePassword();
        SCOPED_TRACE(config.passwordFileProblem.toStdString());
        EXPECT_EQ(config.password, c.read ? QStringLiteral("from-the-file") : QString());
        EXPECT_EQ(config.passwordFileProblem.isEmpty(), c.read);
        if (!c.read) {
            EXPECT_TRUE(config.passwordFileProblem.contains(path));
            // Refused before any attempt to reach the server.
            EXPECT_EQ(refusal(config), config.passwordFileProblem);
        }
    }
}

TEST(ServerLink, EncryptionSettingsComeFromTheCommandLineAndAreQuotedForTheDriver)
{
    const DbConfig config = DbConfig::fromEnvironment(
        {QStringLiteral("ostrevanic"), QStringLiteral("--db-host"), QStringLiteral("db.clinic.example"),
         QStringLiteral("--db-sslmode"), QStringLiteral("verify-full"), QStringLiteral("--db-sslrootcert=/etc/clinic ca/it's.crt")});
    EXPECT_EQ(config.backend, DbConfig::Backend::Postgres);
    EXPECT_EQ(config.sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(config.postgresOptions(),
              QStringLiteral("connect_timeout=10;options='-c plan_cache_mode=force_custom_plan -c jit=off';sslmode=verify-full;sslrootcert='/etc/clinic ca/it\\'s.crt'"));
    EXPECT_TRUE(config.describe().contains(QLatin1String("sslmode=verify-full")));

    DbConfig wrong = config;
    wrong.sslMode = QStringLiteral("require host=evil");
    EXPECT_THROW(wrong.postgresOptions(), DbError);
    wrong = config;
    wrong.sslRootCert = QStringLiteral("/x.crt;sslmode=disable");
    EXPECT_THROW(wrong.postgresOptions(), DbError);
}

TEST(ServerLink, RequiringEncryptionFromAServerWithoutItIsRefusedClearly)
{
    if (qEnvironmentVariableIsEmpty("OSTREVANIC_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL server named";
    DbConfig config = DbConfig::fromConnectionString(qEnvironmentVariable("OSTREVANIC_TEST_PG"));
    config.sslMode = QStringLiteral("require");
    const QString message = refusal(config);
    EXPECT_TRUE(message.contains(QLatin1String("an encrypted link (sslmode=require) was asked for"))) << message.toStdString();
    config.sslMode = QStringLiteral("disable");
    EXPECT_EQ(refusal(config), QString());
}
