#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/db/Database.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/SqliteJournals.h"
#include "platform/db/StoredTable.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "support/OwningRole.h"
#include "support/TestDatabase.h"

namespace tst_datafolder {

using platform::DbConfig;
using platform::DbError;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The message opening the databases is refused with; empty when they open.
QString refusal(const DbConfig &config)
{
    try {
        server::openDatabase(config);
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

QString fileOf(const TestDatabase &t, const QString &database)
{
    return QDir(t.config().dataDir).filePath(database + ".sqlite");
}

QStringList installations(platform::Database &db)
{
    QStringList ids;
    for (const QString &name : server::databaseNames())
        ids << db.scalar(QStringLiteral("SELECT InstallationID FROM %1.tbInstallation").arg(name)).toString();
    return ids;
}

class DataFolderTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    bool sqlite() const { return GetParam() == DbConfig::Backend::Sqlite; }
};

}  // namespace

// One database lost in three ways: each start is refused with a message
// naming it, and nothing is made in its place.
TEST_P(DataFolderTest, ALostDatabaseIsRefusedAndNeverMadeAnew)
{
    using Damage = std::function<void(TestDatabase &victim, TestDatabase &other)>;
    struct Case {
        const char *how;
        QString database;
        Damage damage;
    };
    const QList<Case> cases = {
        {"emptied", "REGISTER",
         [this](TestDatabase &t, TestDatabase &) {
             if (sqlite()) {
                 QFile(fileOf(t, "REGISTER")).resize(0);
             } else {
                 t.db().exec("DROP SCHEMA register CASCADE");
                 t.db().exec("CREATE SCHEMA register");
             }
         }},
        {"deleted", "PASSWORD",
         [this](TestDatabase &t, TestDatabase &) {
             if (sqlite())
                 QFile::remove(fileOf(t, "PASSWORD"));
             else
                 t.db().exec("DROP SCHEMA password CASCADE");
         }},
        {"taken from another installation", "BILLING",
         [this](TestDatabase &t, TestDatabase &other) {
             if (sqlite()) {
                 QFile::remove(fileOf(t, "BILLING"));
                 QFile::copy(fileOf(other, "BILLING"), fileOf(t, "BILLING"));
             } else {
                 t.db().exec("UPDATE BILLING.tbInstallation SET InstallationID = ?",
                             {other.db().scalar("SELECT InstallationID FROM BILLING.tbInstallation")});
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase t{GetParam()};
        TestDatabase other{GetParam()};
        const QStringList ids = installations(t.db());
        EXPECT_EQ(ids.count(ids.first()), 8) << "one installation identity in every database";
        EXPECT_NE(ids.first(), installations(other.db()).first());
        c.damage(t, other);
        other.close();
        t.close();
        const QString message = refusal(t.config());
        const QString named = sqlite() ? QDir::toNativeSeparators(fileOf(t, c.database)) : "schema " + c.database.toLower();
        EXPECT_TRUE(message.contains(named)) << message.toStdString();
        EXPECT_TRUE(message.contains("Restore")) << message.toStdString();
        // Nothing was made in its place: the next start is refused alike.
        if (sqlite() && c.database == "PASSWORD")
            EXPECT_FALSE(QFile::exists(fileOf(t, "PASSWORD")));
        if (sqlite() && c.database == "REGISTER")
            EXPECT_EQ(QFileInfo(fileOf(t, "REGISTER")).size(), 0);
        EXPECT_EQ(refusal(t.config()), message);
    }
}

// A set made before identities were kept, one file of an older version:
// it upgrades in place and every file takes one identity.
TEST_P(DataFolderTest, AnOlderSetUpgradesInPlaceAndTakesOneIdentity)
{
    TestDatabase t{GetParam()};
    for (const QString &name : server::databaseNames())
        t.db().exec(QStringLiteral("DROP TABLE %1.tbInstallation").arg(name));
    t.db().exec("DROP TABLE PASSWORD.tbLoginFailure");
    t.db().exec("UPDATE PASSWORD.tbSchemaVersion SET Version = 1");
    t.close();
    t.open();
    const QStringList ids = installations(t.db());
    EXPECT_FALSE(ids.first().isEmpty());
    EXPECT_EQ(ids.count(ids.first()), 8);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM PASSWORD.tbLoginFailure").toInt(), 0);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Patient_Data.tbHospitalInfo").toInt(), 1) << "rows kept";
}

INSTANTIATE_TEST_SUITE_P(Backends, DataFolderTest, testing::ValuesIn(testBackends()), backendName);

// A first start killed after it made some of the files (empty) and before
// it filled them is set up again; a folder that was once set up, emptied or
// stripped of files, stays refused.
// What an installation's schema is made of, as the engine's catalogue
// holds it: tables, columns, keys, indexes, counters and, on PostgreSQL, the
// users' functions. Names of the engine's own making are included.
QStringList schemaOf(platform::Database &db)
{
    QStringList out;
    auto rows = [&](const QString &sql, const QVariantList &params, const QString &prefix) {
        const platform::Recordset rs = db.query(sql, params);
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c)
                fields << rs.at(r, c).toString();
            out << prefix + fields.join(QLatin1Char('|'));
        }
    };
    for (const QString &name : server::databaseNames()) {
        if (db.config().backend == DbConfig::Backend::Sqlite) {
            const platform::Recordset tables = db.query(
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(name));
            for (int t = 0; t < tables.recordCount(); ++t) {
                const QString table = tables.at(t, 0).toString();
                const QString at = name + "." + table + " ";
                rows("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?) ORDER BY name", {table, name},
                     at + "column ");
                rows("SELECT l.name, l.\"unique\", l.origin, group_concat(i.name) FROM pragma_index_list(?, ?) l, "
                     "pragma_index_info(l.name, ?) i GROUP BY l.name ORDER BY l.name",
                     {table, name, name}, at + "index ");
            }
            rows(QStringLiteral("SELECT type, name, tbl_name FROM %1.sqlite_master WHERE type NOT IN ('table', 'index') "
                                "ORDER BY name").arg(name),
                 {}, name + " ");
        } else {
            const QVariantList schema{name.toLower()};
            rows("SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, column_default, "
                 "collation_name FROM information_schema.columns WHERE table_schema = ? ORDER BY 1, 2",
                 schema, name + " column ");
            rows("SELECT t.relname, c.conname, c.contype, pg_get_constraintdef(c.oid) FROM pg_constraint c "
                 "JOIN pg_class t ON t.oid = c.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                 "WHERE n.nspname = ? ORDER BY 1, 2",
                 schema, name + " key ");
            rows("SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = ? ORDER BY 1, 2", schema,
                 name + " index ");
            rows("SELECT sequencename FROM pg_sequences WHERE schemaname = ? ORDER BY 1", schema, name + " sequence ");
            rows("SELECT p.proname, p.prosecdef, array_to_string(p.proconfig, ','), "
                 "has_function_privilege('public', p.oid, 'EXECUTE') FROM pg_proc p "
                 "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ? ORDER BY 1",
                 schema, name + " function ");
        }
    }
    return out;
}

// A set as an early build left it: the charge lines before they had their
// own key, an examination store and the seafarer examinations keyed by the
// admission alone, indexes since given up, the users' database before failed
// logins were counted, and on PostgreSQL keys and counters named after the
// passing name of a table an earlier build made anew, in a database this
// build upgrades and in one it finds up to date; then started by this
// build. An index the site added for its own needs stays as it was.
TEST_P(DataFolderTest, AnEarlierBuildsSetUpgradesToTheSchemaOfANewInstallation)
{
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    const QList<platform::DatabaseDef> defs = server::schema();
    auto defOf = [&](const char *database, const char *table) {
        for (const platform::DatabaseDef &d : defs)
            if (d.name.compare(QLatin1String(database), Qt::CaseInsensitive) == 0)
                return *d.table(QLatin1String(table));
        throw std::runtime_error(table);
    };
    auto remake = [&](const char *database, platform::TableDef old) {
        db.exec(QStringLiteral("DROP TABLE %1.%2").arg(QLatin1String(database), old.name));
        db.exec(db.dialect().createTableSql(QLatin1String(database), old));
    };
    dropDerivedData(db, "Vestrel", "tbVestrelChargeKey");
    platform::TableDef charges = defOf("Vestrel", "tbVestrelCharges");
    charges.columns.removeFirst();  // ChargeID
    charges.primaryKey = {};
    remake("Vestrel", charges);
    db.exec("INSERT INTO Vestrel.tbVestrelCharges (RefNum, ItemID, Amount) VALUES ('7001', 'CBC', 150)");
    platform::TableDef result = defOf("Vestrel", "tbVestrelPEResult");
    result.columns.removeLast();
    result.columns.removeLast();
    result.primaryKey = {QStringLiteral("IDNum")};
    remake("Vestrel", result);
    db.exec("INSERT INTO Vestrel.tbVestrelPEResult (IDNum, HospNum) VALUES ('WALKIN', '100002')");
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 17");
    platform::TableDef exam = defOf("REGISTER", "tbPhysicalExamination");
    exam.columns.removeLast();
    exam.columns.removeLast();
    exam.primaryKey = {QStringLiteral("idnum")};
    remake("REGISTER", exam);
    db.exec("UPDATE REGISTER.tbSchemaVersion SET Version = 6");
    const platform::TableDef master = defOf("Patient_Data", "tbMaster");
    db.exec(db.dialect().createIndexSql("Patient_Data", master, {QStringLiteral("ixMasterHospName"),
                                                                 {QStringLiteral("HospNum"), QStringLiteral("LastName")}}));
    db.exec(db.dialect().createIndexSql("Patient_Data", defOf("Patient_Data", "tbOutPatient"),
                                        {QStringLiteral("ixOutPatientHospNum"), {QStringLiteral("HospNum")}}));
    const QString siteIndex = QStringLiteral("ixSiteMasterBirthDate");
    db.exec(db.dialect().createIndexSql("Patient_Data", master, {siteIndex, {QStringLiteral("BirthDate")}}));
    if (GetParam() == DbConfig::Backend::Postgres)
        for (const char *table : {"vestrel.tbvestrellogbook", "billing.tbbillcharges"}) {
            const QString name = QString::fromLatin1(table).section('.', 1);
            const QString counter = db.scalar("SELECT pg_get_serial_sequence(?, a.attname) FROM pg_attribute a "
                                              "WHERE a.attrelid = CAST(? AS regclass) AND a.attnum = 1",
                                              {QString::fromLatin1(table), QString::fromLatin1(table)})
                                        .toString();
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME CONSTRAINT %2_pkey TO %2_rebuilt_pkey").arg(table, name));
            db.exec(QStringLiteral("ALTER SEQUENCE %1 RENAME TO %2").arg(counter, counter.section('.', 1).replace(name, name + "_rebuilt")));
        }
    db.exec("UPDATE Patient_Data.tbSchemaVersion SET Version = 8");
    db.exec("DROP TABLE PASSWORD.tbLoginFailure");
    if (GetParam() == DbConfig::Backend::Postgres) {
        db.exec("DROP TABLE password.tbLoginSecret");
        db.exec("DROP FUNCTION password.check_login, password.login_settings, password.add_user");
    }
    db.exec("UPDATE PASSWORD.tbSchemaVersion SET Version = 1");
    t.close();
    t.open();

    TestDatabase fresh{GetParam()};
    EXPECT_TRUE(t.db().dialect().indexNames(t.db(), "Patient_Data", "tbMaster").contains(siteIndex, Qt::CaseInsensitive));
    QStringList upgraded = schemaOf(t.db());
    upgraded.removeIf([&](const QString &line) { return line.contains(siteIndex, Qt::CaseInsensitive); });
    const QStringList made = schemaOf(fresh.db());
    QStringList missing, extra;
    for (const QString &line : made)
        if (!upgraded.contains(line))
            missing << line;
    for (const QString &line : upgraded)
        if (!made.contains(line))
            extra << line;
    EXPECT_EQ(missing.join('\n').toStdString(), "") << "a new installation has it, the upgraded set not";
    EXPECT_EQ(extra.join('\n').toStdString(), "") << "the upgraded set has it, a new installation not";
    EXPECT_GT(made.size(), 300);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = '7001'").toInt(), 1) << "rows kept";
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEResult WHERE IDNum = 'WALKIN'").toInt(), 1);
    // The counter of a rebuilt table goes on after the rows it kept.
    t.db().exec("INSERT INTO Vestrel.tbVestrelCharges (RefNum, ItemID, Amount) VALUES ('7002', 'ECG', 300)");
    EXPECT_EQ(t.db().scalar("SELECT COUNT(DISTINCT ChargeID) FROM Vestrel.tbVestrelCharges").toInt(), 2);
}

// A table made anew with a key over columns that held nulls: the null is
// kept where the engine's key takes one, else it becomes '' and the upgrade
// says so; either way every row is kept.
TEST_P(DataFolderTest, ARebuiltKeyKeepsANullWhereItCanAndSaysWhereItCannot)
{
    TestDatabase t{GetParam()};
    using platform::ColType;
    const platform::TableDef old{"tbKeyProbe", {{"A", ColType::Text, 10}, {"B", ColType::Text, 10}, {"C", ColType::Text, 10}}, {}, {}};
    t.db().exec(t.db().dialect().createTableSql("Vestrel", old));
    t.db().exec("INSERT INTO Vestrel.tbKeyProbe (A, B, C) VALUES ('a1', 'b1', 'x'), (NULL, 'b2', 'y'), (NULL, 'b3', 'z')");
    platform::TableDef keyed = old;
    keyed.primaryKey = {"A", "B"};
    testing::internal::CaptureStderr();
    {
        platform::Transaction tx(t.db());
        platform::rebuildTable(t.db(), "Vestrel", keyed);
        tx.commit();
    }
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbKeyProbe").toInt(), 3);
    const bool keepsNull = GetParam() == DbConfig::Backend::Sqlite;
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbKeyProbe WHERE A IS NULL").toInt(), keepsNull ? 2 : 0);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbKeyProbe WHERE A = ''").toInt(), keepsNull ? 0 : 2);
    EXPECT_EQ(said, keepsNull ? QString()
                              : QStringLiteral("ostrevanic: upgrade of Vestrel.tbKeyProbe: 2 row(s) without A were kept with an "
                                               "empty A, since its key cannot hold none.\n"));
}

// A table made anew whose counter's keys run well past 1: a row saved
// afterwards takes the key after the largest one kept.
TEST_P(DataFolderTest, ARebuiltTablesCounterGoesOnAfterTheLargestKeyKept)
{
    TestDatabase t{GetParam()};
    using platform::ColType;
    const platform::TableDef probe{"tbCounterProbe", {{"ProbeID", ColType::Serial}, {"Name", ColType::Text, 10}}, {"ProbeID"}, {}};
    t.db().exec(t.db().dialect().createTableSql("Vestrel", probe));
    t.db().exec("INSERT INTO Vestrel.tbCounterProbe (ProbeID, Name) VALUES (1, 'a'), (2, 'b'), (1000, 'c')");
    {
        platform::Transaction tx(t.db());
        platform::rebuildTable(t.db(), "Vestrel", probe);
        tx.commit();
    }
    for (const char *name : {"d", "e"})
        t.db().exec("INSERT INTO Vestrel.tbCounterProbe (Name) VALUES (?)", {QString::fromLatin1(name)});
    const platform::Recordset rows = t.db().query("SELECT ProbeID FROM Vestrel.tbCounterProbe WHERE Name IN ('d', 'e') ORDER BY 1");
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.at(0, 0).toInt(), 1001);
    EXPECT_EQ(rows.at(1, 0).toInt(), 1002);
}

// A site's identity column on a table made anew, whose largest (or, for a
// descending one, smallest) value kept is exactly the next one its counter
// would hand out, drawn up to there or set back there: the next row takes
// the value after it, whatever the counter's step.
TEST_P(DataFolderTest, AnIdentityWhoseLargestValueKeptIsItsNextGoesOnAfterIt)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no identity columns";
    struct Case {
        const char *how;
        const char *identity;  // its options
        QStringList drawn;     // statements run before the upgrade; %1 the table, %2 its counter
        int expected;          // the value the next row takes after the upgrade
    };
    const Case cases[] = {
        {"drawn up to it", "", {"INSERT INTO %1 (Name) VALUES ('a'), ('b')", "INSERT INTO %1 (SiteNo, Name) VALUES (3, 'c')"}, 4},
        {"set back to it", "", {"INSERT INTO %1 (Name) VALUES ('a')", "ALTER SEQUENCE %2 RESTART WITH 50",
                                "INSERT INTO %1 (SiteNo, Name) VALUES (50, 'c')"}, 51},
        {"never drawn", "(START WITH 100 INCREMENT BY 10)", {"INSERT INTO %1 (SiteNo, Name) VALUES (100, 'c')"}, 110},
        {"descending, drawn up to it", "(START WITH -1 INCREMENT BY -1 MAXVALUE -1)",
         {"INSERT INTO %1 (Name) VALUES ('a'), ('b')", "INSERT INTO %1 (SiteNo, Name) VALUES (-3, 'c')"}, -4},
        {"descending, set back to it", "(START WITH -1 INCREMENT BY -1 MAXVALUE -1)",
         {"INSERT INTO %1 (Name) VALUES ('a')", "ALTER SEQUENCE %2 RESTART WITH -20",
          "INSERT INTO %1 (SiteNo, Name) VALUES (-20, 'c')"}, -21},
    };
    using platform::ColType;
    const platform::TableDef probe{"tbIdentityProbe", {{"ProbeID", ColType::Serial}, {"Name", ColType::Text, 10}}, {"ProbeID"}, {}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase t{GetParam()};
        platform::Database &db = t.db();
        db.exec(db.dialect().createTableSql("Vestrel", probe));
        db.exec(QStringLiteral("ALTER TABLE vestrel.tbidentityprobe ADD COLUMN SiteNo INTEGER GENERATED BY DEFAULT AS IDENTITY %1")
                    .arg(QString::fromLatin1(c.identity)));
        const QString counter = db.scalar("SELECT pg_get_serial_sequence('vestrel.tbidentityprobe', 'siteno')").toString();
        for (const QString &sql : c.drawn)
            db.exec(QString(sql).replace("%1", "vestrel.tbidentityprobe").replace("%2", counter));
        {
            platform::Transaction tx(db);
            platform::rebuildTable(db, "Vestrel", probe);
            tx.commit();
        }
        db.exec("INSERT INTO Vestrel.tbIdentityProbe (Name) VALUES ('new')");
        EXPECT_EQ(db.scalar("SELECT SiteNo FROM Vestrel.tbIdentityProbe WHERE Name = 'new'").toInt(), c.expected);
    }
}

// An index the site made, written for the engine: SQLite names the
// database before the index, PostgreSQL before the table.
static void makeSiteIndex(platform::Database &db, const QString &how, const QString &name, const QString &table,
                   const QString &definition)
{
    const bool sqlite = db.config().backend == DbConfig::Backend::Sqlite;
    db.exec(QStringLiteral("CREATE %1 %2%3 ON %4%5 %6")
                .arg(how, sqlite ? QStringLiteral("Vestrel.") : QString(), name, sqlite ? QString() : QStringLiteral("Vestrel."),
                     table, definition));
}

// The index as the engine's catalogue holds it: its table and its statement.
static QString siteIndexOf(platform::Database &db, const QString &name)
{
    const platform::Recordset rs =
        db.config().backend == DbConfig::Backend::Sqlite
            ? db.query("SELECT tbl_name, sql FROM Vestrel.sqlite_master WHERE type = 'index' AND name = ?", {name})
            : db.query("SELECT tablename, indexdef FROM pg_indexes WHERE schemaname = 'vestrel' AND indexname = ?", {name});
    return rs.recordCount() == 0 ? QString() : rs.at(0, 0).toString() + QStringLiteral(": ") + rs.at(0, 1).toString();
}

// The start after Vestrel's stored version was set back before the
// examination stores were keyed per request: the upgrade makes
// tbVestrelPhysicalExam anew. The statements it ran.
static QStringList startUpgradingThePhysicalExamination(TestDatabase &t)
{
    t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    t.close();
    QStringList ran;
    for (const RanStatement &statement : statementsRun([&] { t.open(); }))
        ran << statement.sql;
    EXPECT_TRUE(ran.contains("DROP TABLE Vestrel.tbVestrelPhysicalExam")) << "the table was made anew";
    EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    return ran;
}

// The site's own indexes on a table an upgrade makes anew are made again
// with their names, columns, order, uniqueness and condition, a name that
// must be quoted too; one on a table the upgrade leaves stays.
TEST_P(DataFolderTest, AnUpgradeThatRebuildsATableKeepsTheSitesIndexesOnIt)
{
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    const QString pe = QStringLiteral("tbVestrelPhysicalExam");
    struct SiteIndex {
        QString how, name, table, definition;
    };
    const QList<SiteIndex> indexes = {
        {"INDEX", "ixSitePhysExamHosp", pe, "(HospNum)"},
        {"UNIQUE INDEX", "ixSitePhysExamClassA", pe, "(HospNum DESC, Type) WHERE Class = 'A'"},
        {"INDEX", R"("ixSite ""Odd"" Name")", pe, "(LastName, FirstName)"},
        {"INDEX", "ixSiteRequestEmployer", "tbVestrelRequest", "(Employer)"},
    };
    db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Type, Class) VALUES ('A1', '', '100002', 'P', 'A')");
    QStringList before;
    auto stored = [&](const SiteIndex &index) {
        const QString name = index.name.startsWith('"') ? index.name.mid(1, index.name.size() - 2).replace("\"\"", "\"")
                             : sqlite()                 ? index.name
                                                        : index.name.toLower();
        return siteIndexOf(t.db(), name);
    };
    for (const SiteIndex &index : indexes) {
        makeSiteIndex(db, index.how, index.name, index.table, index.definition);
        before << stored(index);
        EXPECT_FALSE(before.last().isEmpty()) << index.name.toStdString();
    }
    testing::internal::CaptureStderr();
    startUpgradingThePhysicalExamination(t);
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());

    for (int i = 0; i < indexes.size(); ++i)
        EXPECT_EQ(stored(indexes.at(i)).toStdString(), before.at(i).toStdString());
    EXPECT_EQ(said.toStdString(), "") << "nothing to say";
    EXPECT_EQ(platform::upgradeNotes().join('\n').toStdString(), "");
    // The unique one holds on the rows kept, within its condition.
    auto add = [&](const char *id, const char *kind) {
        t.db().exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Type, Class) VALUES (?, '', '100002', 'P', ?)",
                    {QString::fromLatin1(id), QString::fromLatin1(kind)});
    };
    EXPECT_THROW(add("A2", "A"), DbError) << "a second class A examination of the patient's type";
    EXPECT_NO_THROW(add("A3", "B"));
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam").toInt(), 2);
}

// The site's own columns on a table an upgrade makes anew keep their names
// (quoted, mixed case), types, defaults, computing expressions and values
// (a text longer than the program's columns hold too); its trigger feeding
// an audit table is made again and fires; on PostgreSQL the counters of a
// serial and an identity column go on, and every grant on the table, its
// columns and the serial's counter is as before. Nothing to say.
TEST_P(DataFolderTest, AnUpgradeThatRebuildsATableKeepsTheSitesColumnsTriggersAndGrants)
{
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    const QString pe = QStringLiteral("tbVestrelPhysicalExam");
    db.exec("ALTER TABLE Vestrel.tbVestrelPhysicalExam ADD COLUMN SiteVisits INTEGER DEFAULT 1");
    db.exec(R"(ALTER TABLE Vestrel.tbVestrelPhysicalExam ADD COLUMN "Site Note" TEXT)");
    db.exec(sqlite() ? "ALTER TABLE Vestrel.tbVestrelPhysicalExam ADD COLUMN SiteHospKey AS (upper(HospNum) || '-k')"
                     : "ALTER TABLE Vestrel.tbVestrelPhysicalExam ADD COLUMN SiteHospKey TEXT GENERATED ALWAYS AS "
                       "(upper(HospNum) || '-k') STORED");
    makeSiteIndex(db, "INDEX", "ixSitePhysExamKey", pe, "(SiteHospKey)");
    makeSiteIndex(db, "INDEX", "ixSitePhysExamRepeat", pe, "(HospNum) WHERE SiteVisits > 1");
    db.exec("CREATE TABLE Vestrel.tbSiteAudit (IDNum TEXT, Visits INTEGER)");
    if (sqlite()) {
        db.exec("CREATE TRIGGER Vestrel.trSiteAudit AFTER INSERT ON tbVestrelPhysicalExam FOR EACH ROW "
                "BEGIN INSERT INTO tbSiteAudit (IDNum, Visits) VALUES (NEW.IDNum, NEW.SiteVisits); END");
    } else {
        db.exec("CREATE FUNCTION vestrel.site_audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "INSERT INTO vestrel.tbsiteaudit (IDNum, Visits) VALUES (NEW.IDNum, NEW.SiteVisits); RETURN NULL; END $$");
        db.exec("CREATE TRIGGER trSiteAudit AFTER INSERT ON vestrel.tbvestrelphysicalexam FOR EACH ROW "
                "EXECUTE FUNCTION vestrel.site_audit()");
        // A serial and an identity column: their counters go on after the
        // upgrade, the serial's grant kept.
        db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam ADD COLUMN SiteSeq SERIAL");
        db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam ADD COLUMN SiteId INTEGER GENERATED ALWAYS AS IDENTITY");
        db.exec("GRANT USAGE ON SEQUENCE vestrel.tbvestrelphysicalexam_siteseq_seq TO PUBLIC");
        db.exec("GRANT SELECT, INSERT ON vestrel.tbvestrelphysicalexam TO PUBLIC");
        db.exec(R"(GRANT UPDATE ("Site Note", HospNum) ON vestrel.tbvestrelphysicalexam TO PUBLIC)");
    }
    const QString longNote = QString(200, QLatin1Char('n'));
    db.exec(R"(INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, SiteVisits, "Site Note") )"
            "VALUES ('A1', '', '100002x', 3, ?)",
            {longNote});
    // The identity's next value stored already, set over it: the counter
    // goes on after it.
    if (!sqlite())
        db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, SiteId) OVERRIDING SYSTEM VALUE "
                "VALUES ('A0', '', '100002', 2)");
    auto siteColumns = [&] {
        QStringList out;
        for (const auto &c : t.db().dialect().storedColumns(t.db(), "Vestrel", pe))
            if (c.name.startsWith("Site", Qt::CaseInsensitive))
                out << c.definitionSql;
        return out;
    };
    const QString grants = "SELECT CAST(relacl AS text) || ' ' || (SELECT string_agg(attname || '=' || CAST(attacl AS text), ' ' "
                           "ORDER BY attname) FROM pg_attribute WHERE attrelid = c.oid AND attacl IS NOT NULL) || ' ' || "
                           "(SELECT CAST(relacl AS text) FROM pg_class WHERE oid = "
                           "CAST('vestrel.tbvestrelphysicalexam_siteseq_seq' AS regclass)) "
                           "FROM pg_class c WHERE oid = CAST('vestrel.tbvestrelphysicalexam' AS regclass)";
    const QStringList columnsBefore = siteColumns();
    ASSERT_EQ(columnsBefore.size(), sqlite() ? 3 : 5);
    const QString grantsBefore = sqlite() ? QString() : db.scalar(grants).toString();
    const QString repeat = siteIndexOf(db, sqlite() ? "ixSitePhysExamRepeat" : "ixsitephysexamrepeat");
    testing::internal::CaptureStderr();
    startUpgradingThePhysicalExamination(t);
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());

    EXPECT_EQ(said.toStdString(), "");
    EXPECT_EQ(siteColumns(), columnsBefore);
    if (!sqlite()) {
        EXPECT_EQ(t.db().scalar(grants).toString().toStdString(), grantsBefore.toStdString());
    }
    EXPECT_EQ(siteIndexOf(t.db(), sqlite() ? "ixSitePhysExamRepeat" : "ixsitephysexamrepeat"), repeat);
    EXPECT_FALSE(siteIndexOf(t.db(), sqlite() ? "ixSitePhysExamKey" : "ixsitephysexamkey").isEmpty());
    const platform::Recordset kept = t.db().query(
        R"(SELECT SiteVisits, "Site Note", SiteHospKey FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'A1')");
    ASSERT_EQ(kept.recordCount(), 1);
    EXPECT_EQ(kept.at(0, 0).toInt(), 3);
    EXPECT_EQ(kept.at(0, 1).toString(), longNote);
    EXPECT_EQ(kept.at(0, 2).toString(), "100002X-k");
    t.db().exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum) VALUES ('A2', '', 'h7')");
    EXPECT_EQ(t.db().scalar("SELECT SiteHospKey FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'A2'").toString(), "H7-k");
    EXPECT_EQ(t.db().scalar("SELECT Visits FROM Vestrel.tbSiteAudit WHERE IDNum = 'A2'").toInt(), 1) << "the trigger fired";
    if (!sqlite()) {
        EXPECT_EQ(t.db().scalar("SELECT SiteSeq FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'A2'").toInt(), 3);
        EXPECT_EQ(t.db().scalar("SELECT SiteId FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'A2'").toInt(), 3);
    }
}

// A role of the test's own, dropped with what it was given at the end.
struct SiteRole {
    SiteRole(TestDatabase &t, const QString &prefix) : t(t), name(prefix + t.config().database.toLower())
    {
        t.db().exec("CREATE ROLE " + name);
    }
    ~SiteRole()
    {
        try {
            t.db().exec("RESET ROLE");
            t.db().exec("DROP OWNED BY " + name);
            t.db().exec("DROP ROLE " + name);
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    TestDatabase &t;
    QString name;
};

// The start of the owning role, after Vestrel's version was set back before
// the examination stores were keyed per request: it makes
// tbVestrelPhysicalExam anew. The test's own connection (a superuser's,
// whom no policy holds) stays open, idle. Its refusal, or "".
static QString startAsTheOwner(TestDatabase &t, const OwningRole &owner)
{
    t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    try {
        server::openDatabase(owner.config());
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

// What else the site set on a table an upgrade makes anew is set on the new
// one as it was, through two upgrades started by an ordinary owning role:
// row-level security forced on the owner, with a policy hiding class A
// examinations from it and policies for a clerks' role; a rule keeping
// class A rows from being deleted, and one the site disabled that would
// keep them all; the table's membership in two publications, one of them
// filtering the rows it sends, and the replica identity that filter needs
// for the clerks' updates; a disabled trigger; an identity column of its
// own start and step, drawn past its largest stored value, whose counter
// keeps its name, options, place and grants; comments on the table, a
// column, a constraint, a rule, a trigger and a policy; storage options, a
// column's storage, n_distinct and statistics target, extended statistics,
// the index the table is clustered on; a default, a NOT NULL and a
// collation the site set on program columns. Every row is carried; nothing
// to say.
TEST_P(DataFolderTest, AnUpgradeThatRebuildsATableKeepsTheSitesRestrictionsAndSettings)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has none of these";
    TestDatabase t{GetParam()};
    OwningRole owner{t};
    SiteRole clerkRole{t, "site_clerk_"};
    const QString clerk = clerkRole.name;
    platform::Database &db = t.db();
    for (const char *id : {"R1", "R2", "R3"})
        db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Class) VALUES (?, '', '100002', ?)",
                {QString::fromLatin1(id), QString::fromLatin1(id[1] == '1' ? "A" : "B")});
    const QString pe = QStringLiteral("vestrel.tbvestrelphysicalexam");
    const QStringList made = {
        "ALTER TABLE %1 ENABLE ROW LEVEL SECURITY",
        "ALTER TABLE %1 FORCE ROW LEVEL SECURITY",
        "CREATE POLICY site_owner_no_class_a ON %1 TO " + owner.name() + " USING (class IS DISTINCT FROM 'A')",
        "CREATE POLICY site_hide_class_a ON %1 FOR SELECT TO " + clerk + " USING (class <> 'A')",
        "CREATE POLICY site_clerk_updates ON %1 FOR UPDATE TO " + clerk + " USING (class <> 'A')",
        "GRANT USAGE ON SCHEMA vestrel TO " + clerk,
        "GRANT SELECT, UPDATE, DELETE ON %1 TO " + clerk,
        "CREATE RULE site_keep_class_a AS ON DELETE TO %1 WHERE OLD.class = 'A' DO INSTEAD NOTHING",
        "CREATE RULE site_keep_exams AS ON DELETE TO %1 DO INSTEAD NOTHING",
        "ALTER TABLE %1 DISABLE RULE site_keep_exams",
        "CREATE PUBLICATION site_exams FOR TABLE %1 (idnum, transnum, class) WHERE (class <> '') WITH (publish = 'insert')",
        "CREATE PUBLICATION site_fit_exams FOR TABLE %1 WHERE (class = 'B')",
        "ALTER TABLE %1 REPLICA IDENTITY FULL",
        "CREATE TABLE vestrel.tbsiteaudit (idnum TEXT)",
        "CREATE FUNCTION vestrel.site_audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO vestrel.tbsiteaudit VALUES (NEW.idnum); RETURN NULL; END $$",
        "CREATE TRIGGER site_audit AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION vestrel.site_audit()",
        "ALTER TABLE %1 DISABLE TRIGGER site_audit",
        "ALTER TABLE %1 ADD COLUMN siteno INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1000 INCREMENT BY 10)",
        "GRANT USAGE, SELECT ON SEQUENCE vestrel.tbvestrelphysicalexam_siteno_seq TO " + clerk,
        "UPDATE %1 SET siteno = 1300 WHERE idnum = 'R3'",
        "SELECT nextval('vestrel.tbvestrelphysicalexam_siteno_seq') FROM generate_series(1, 33)",  // up to 1350
        "ALTER TABLE %1 ADD CONSTRAINT site_class_known CHECK (class <> 'Z')",
        "COMMENT ON TABLE %1 IS 'Examinations; O''Brien''s clinic'",
        "COMMENT ON COLUMN %1.class IS 'A: fit'",
        "COMMENT ON CONSTRAINT site_class_known ON %1 IS 'the board''s classes'",
        "COMMENT ON RULE site_keep_exams ON %1 IS 'for the audit weeks'",
        "COMMENT ON TRIGGER site_audit ON %1 IS 'off until the audit'",
        "COMMENT ON POLICY site_hide_class_a ON %1 IS 'class A is for the doctors'",
        "ALTER TABLE %1 SET (fillfactor = 70, autovacuum_enabled = false, toast.autovacuum_enabled = false)",
        "ALTER TABLE %1 ALTER COLUMN hospnum SET STATISTICS 500",
        "ALTER TABLE %1 ALTER COLUMN hospnum SET (n_distinct = -0.5)",
        "ALTER TABLE %1 ALTER COLUMN complaints SET STORAGE MAIN",
        "CREATE INDEX site_pe_hosp ON %1 (hospnum)",
        "ALTER TABLE %1 CLUSTER ON site_pe_hosp",
        "CREATE STATISTICS vestrel.site_class_type (dependencies) ON class, type FROM %1",
        "ALTER TABLE %1 ALTER COLUMN class SET DEFAULT 'B'",
        "UPDATE %1 SET lastname = COALESCE(lastname, '')",
        "ALTER TABLE %1 ALTER COLUMN lastname SET NOT NULL",
        "ALTER TABLE %1 ALTER COLUMN firstname TYPE TEXT COLLATE \"C\"",
    };
    for (QString sql : made)
        db.exec(sql.replace("%1", pe));
    owner.takeOver();
    // What the catalogue holds of each, one line each.
    auto catalogue = [&] {
        const QString oid = "CAST('vestrel.tbvestrelphysicalexam' AS regclass)";
        const QStringList queries = {
            "SELECT relrowsecurity || ' ' || relforcerowsecurity || ' ' || CAST(relreplident AS text) || ' ' || CAST(reloptions AS text) "
            "|| ' ' || (SELECT CAST(reloptions AS text) FROM pg_class s WHERE s.oid = c.reltoastrelid) || ' ' "
            "|| obj_description(oid, 'pg_class') FROM pg_class c WHERE oid = %1",
            "SELECT policyname || ' ' || permissive || ' ' || CAST(roles AS text) || ' ' || cmd || ' ' || qual FROM pg_policies "
            "WHERE schemaname = 'vestrel' AND tablename = 'tbvestrelphysicalexam'",
            "SELECT rulename || ' ' || CAST(ev_enabled AS text) || ' ' || pg_get_ruledef(oid) FROM pg_rewrite WHERE ev_class = %1",
            "SELECT pubname || ' ' || COALESCE(CAST(attnames AS text), '') || ' ' || rowfilter FROM pg_publication_tables "
            "WHERE schemaname = 'vestrel' AND tablename = 'tbvestrelphysicalexam'",
            "SELECT tgname || ' ' || CAST(tgenabled AS text) FROM pg_trigger WHERE tgrelid = %1 AND NOT tgisinternal",
            "SELECT conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = %1",
            "SELECT CAST(CAST(d.classoid AS regclass) AS text) || ' ' || d.description FROM pg_description d "
            "WHERE d.objsubid = 0 AND d.objoid IN "
            "(SELECT oid FROM pg_constraint WHERE conrelid = %1 UNION ALL SELECT oid FROM pg_rewrite WHERE ev_class = %1 "
            "UNION ALL SELECT oid FROM pg_trigger WHERE tgrelid = %1 UNION ALL SELECT oid FROM pg_policy WHERE polrelid = %1)",
            "SELECT a.attname || ' ' || COALESCE(a.attstattarget, -1) || ' ' || CAST(a.attstorage AS text) || ' ' || a.attnotnull || ' ' "
            "|| COALESCE(CAST(a.attoptions AS text), '') || ' ' || COALESCE(co.collname, '') || ' ' "
            "|| COALESCE(col_description(a.attrelid, a.attnum), '') || ' ' "
            "|| COALESCE(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_attribute a LEFT JOIN pg_attrdef d "
            "ON d.adrelid = a.attrelid AND d.adnum = a.attnum LEFT JOIN pg_collation co ON co.oid = a.attcollation "
            "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped",
            "SELECT i.relname || ' ' || x.indisclustered FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
            "WHERE x.indrelid = %1",
            "SELECT pg_get_statisticsobjdef(oid) FROM pg_statistic_ext WHERE stxrelid = %1",
            "SELECT relname || ' ' || CAST(relacl AS text) || ' ' || s.seqstart || ' ' || s.seqincrement || ' ' || s.seqmin "
            "|| ' ' || s.seqmax || ' ' || s.seqcache || ' ' || s.seqcycle FROM pg_class c JOIN pg_sequence s ON s.seqrelid = c.oid "
            "WHERE c.oid = CAST(pg_get_serial_sequence('vestrel.tbvestrelphysicalexam', 'siteno') AS regclass)",
        };
        QStringList lines;
        for (const QString &query : queries) {
            const platform::Recordset rs = t.db().query(QString(query).replace("%1", oid));
            EXPECT_GT(rs.recordCount(), 0) << query.toStdString();
            for (int i = 0; i < rs.recordCount(); ++i)
                lines << rs.at(i, 0).toString();
        }
        lines.sort();
        return lines;
    };
    // As the clerks' role: the rows it may see; its update of them all,
    // which the row-filtered publication lets through only with the
    // replica identity; its delete of them all, which no policy lets
    // through.
    auto asClerk = [&] {
        t.db().exec("SET ROLE " + clerk);
        int seen = -1;
        try {
            seen = t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam").toInt();
            t.db().exec("UPDATE Vestrel.tbVestrelPhysicalExam SET Complaints = 'none'");
            t.db().exec("DELETE FROM Vestrel.tbVestrelPhysicalExam");
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        t.db().exec("RESET ROLE");
        return seen;
    };
    // The rows a delete of them all leaves (the enabled rule's, not the
    // disabled one's), undone.
    auto keptByTheRules = [&] {
        platform::Transaction tx(t.db());
        t.db().exec("DELETE FROM Vestrel.tbVestrelPhysicalExam");
        return t.db().scalar("SELECT string_agg(IDNum, ',' ORDER BY IDNum) FROM Vestrel.tbVestrelPhysicalExam").toString();
    };
    auto allRows = [&] {
        return t.db().scalar("SELECT string_agg(IDNum || ':' || Class || ':' || COALESCE(siteno, 0), ',' ORDER BY IDNum) "
                             "FROM Vestrel.tbVestrelPhysicalExam").toString();
    };
    const int rows = db.scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam").toInt();
    const int classA = db.scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam WHERE Class = 'A'").toInt();
    ASSERT_GE(classA, 1);
    ASSERT_EQ(asClerk(), rows - classA) << "the policy holds before the upgrade";
    const QString kept = keptByTheRules();
    ASSERT_EQ(kept.count(',') + 1, classA) << kept.toStdString();
    const QString everyRow = allRows();
    const QStringList before = catalogue();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        testing::internal::CaptureStderr();
        const QString refused = startAsTheOwner(t, owner);
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(refused.toStdString(), "");
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
        EXPECT_EQ(said.toStdString(), "");
        EXPECT_EQ(platform::upgradeNotes().join('\n').toStdString(), "");
        EXPECT_EQ(allRows().toStdString(), everyRow.toStdString()) << "every row, the owner's hidden ones too";
        EXPECT_EQ(catalogue().join('\n').toStdString(), before.join('\n').toStdString());
        EXPECT_EQ(asClerk(), rows - classA) << "class A examinations stay hidden from the clerks";
        EXPECT_EQ(keptByTheRules().toStdString(), kept.toStdString()) << "the disabled rule stays disabled";
    }
    t.db().exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, LastName) VALUES ('R4', '', '100002', 'X')");
    EXPECT_EQ(t.db().scalar("SELECT Class FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'R4'").toString(), "B")
        << "the site's default";
    EXPECT_EQ(t.db().scalar("SELECT siteno FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'R4'").toInt(), 1360)
        << "the identity goes on after what it had handed out";
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM vestrel.tbsiteaudit").toInt(), 0) << "the trigger stays disabled";
}

// The owning role held to a site's policies by FORCE ROW LEVEL SECURITY,
// by one hiding class A examinations from it or by policies for a clerks'
// role alone, sees every row at the upgrade, and so does a member of it
// (the owning role as a group role) that starts the upgrade: a text longer than the column
// made anew holds, in a row hidden from it, is named and the start refused
// with nothing changed; once it is shortened, every row is carried, and the
// owner is held to the policies again.
TEST_P(DataFolderTest, AnUpgradeByAnOwnerHeldToTheSitesPoliciesSeesEveryRow)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no row-level security";
    struct Case {
        const char *how;
        const char *policy;  // %1 the table, %2 the owner, %3 a clerks' role
        bool byMember = false;
    };
    const Case cases[] = {
        {"a policy hides class A from the owner", "CREATE POLICY site_no_a ON %1 TO %2 USING (class IS DISTINCT FROM 'A')"},
        {"policies for a clerks' role alone", "CREATE POLICY site_clerks ON %1 TO %3 USING (true)"},
        {"a member of the owning role, held to its policy, starts",
         "CREATE POLICY site_no_a ON %1 TO %2 USING (class IS DISTINCT FROM 'A')", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase t{GetParam()};
        OwningRole owner{t};
        SiteRole clerk{t, "site_clerk_"};
        SiteRole member{t, "site_member_"};
        t.db().exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD 'member-pass-1'").arg(member.name));
        t.db().exec(QStringLiteral("GRANT %1 TO %2").arg(owner.name(), member.name));
        platform::DbConfig starting = owner.config();
        if (c.byMember) {
            starting.user = member.name;
            starting.password = QStringLiteral("member-pass-1");
        }
        auto start = [&]() -> QString {
            t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
            try {
                server::openDatabase(starting);
            } catch (const DbError &e) {
                return e.message();
            }
            return {};
        };
        platform::Database &db = t.db();
        db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam ALTER COLUMN class TYPE VARCHAR(3)");
        // Written as the site's psql would: the program's bound values are
        // held to its own column sizes.
        db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Class) VALUES ('A1', '', '100002', 'A'), "
                "('A2', '', '100002', 'A-2'), ('A3', '', '100002', 'A'), ('B1', '', '100002', 'B'), ('B2', '', '100002', 'B'), "
                "('C1', '', '100002', '')");
        db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam ENABLE ROW LEVEL SECURITY");
        db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam FORCE ROW LEVEL SECURITY");
        db.exec(QString::fromLatin1(c.policy)
                    .replace("%1", "vestrel.tbvestrelphysicalexam")
                    .replace("%2", owner.name())
                    .replace("%3", clerk.name));
        owner.takeOver();
        auto allRows = [&] {
            return t.db().scalar("SELECT string_agg(IDNum || ':' || Class, ',' ORDER BY IDNum) FROM Vestrel.tbVestrelPhysicalExam")
                .toString();
        };
        const QString forced = "SELECT relforcerowsecurity FROM pg_class WHERE oid = CAST('vestrel.tbvestrelphysicalexam' AS regclass)";
        const QString everyRow = allRows();
        ASSERT_TRUE(everyRow.contains("A2:A-2,A3:A,B1:B")) << everyRow.toStdString();

        const QString refused = start();
        EXPECT_TRUE(refused.contains("column Class then holds up to 1 character, as the program defines it (it held up to 3 "
                                     "characters, as character varying(3)), and 1 row holds a longer text there: IDNum 'A2', "
                                     "TransNum '' ('A-2')"))
            << refused.toStdString();
        EXPECT_TRUE(refused.endsWith("\nNothing was changed.")) << refused.toStdString();
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
        EXPECT_EQ(allRows(), everyRow);
        EXPECT_TRUE(t.db().scalar(forced).toBool());

        t.db().exec("UPDATE Vestrel.tbVestrelPhysicalExam SET Class = 'A' WHERE IDNum = 'A2'");
        const QString shortened = allRows();
        EXPECT_EQ(start().toStdString(), "");
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
        EXPECT_EQ(allRows().toStdString(), shortened.toStdString());
        EXPECT_TRUE(t.db().scalar(forced).toBool());
        auto asOwner = platform::Database::open(owner.config(), server::databaseNames());
        EXPECT_LT(asOwner->scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam").toInt(), shortened.count(',') + 1)
            << "the policies hold the owner again";
    }
}

// An upgrade started by a member of the owning role through a group role,
// on a table with a site's serial column: the table made anew is the
// owner's, its counter goes on linked to it under the owner, and the
// site's grant on it stays.
TEST_P(DataFolderTest, AnUpgradeByAMemberOfTheOwningRoleKeepsTheSitesSerialColumn)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no roles";
    TestDatabase t{GetParam()};
    OwningRole owner{t};
    SiteRole group{t, "site_group_"};
    SiteRole member{t, "site_member_"};
    platform::Database &db = t.db();
    db.exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD 'member-pass-1'").arg(member.name));
    db.exec(QStringLiteral("GRANT %1 TO %2").arg(owner.name(), group.name));
    db.exec(QStringLiteral("GRANT %1 TO %2").arg(group.name, member.name));
    db.exec("ALTER TABLE vestrel.tbvestrelphysicalexam ADD COLUMN SiteSeq SERIAL");
    db.exec("GRANT USAGE ON SEQUENCE vestrel.tbvestrelphysicalexam_siteseq_seq TO PUBLIC");
    db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum) VALUES ('M1', '', '100002'), ('M2', '', '100002')");
    owner.takeOver();
    const QString counter = "SELECT pg_get_serial_sequence('vestrel.tbvestrelphysicalexam', 'siteseq') || ' ' || "
                            "pg_get_userbyid(s.relowner) || ' ' || pg_get_userbyid(t.relowner) || ' ' || CAST(s.relacl AS text) "
                            "FROM pg_class s, pg_class t WHERE s.oid = CAST('vestrel.tbvestrelphysicalexam_siteseq_seq' AS regclass) "
                            "AND t.oid = CAST('vestrel.tbvestrelphysicalexam' AS regclass)";
    const QString before = db.scalar(counter).toString();
    ASSERT_TRUE(before.startsWith("vestrel.tbvestrelphysicalexam_siteseq_seq " + owner.name() + " " + owner.name()))
        << before.toStdString();
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    platform::DbConfig starting = owner.config();
    starting.user = member.name;
    starting.password = QStringLiteral("member-pass-1");
    try {
        server::openDatabase(starting);
    } catch (const DbError &e) {
        ADD_FAILURE() << "the member's start was refused: " << e.message().toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    EXPECT_EQ(db.scalar(counter).toString().toStdString(), before.toStdString());
    db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum) VALUES ('M3', '', '100002')");
    EXPECT_EQ(db.scalar("SELECT SiteSeq FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'M3'").toInt(), 3);
}

// A read the site's policies would still filter once the upgrade has
// freed the owner of them (a role that does not own the table, held to a
// policy hiding the X-ray lines) is refused rather than filtered, however
// the upgrade frees its reads: it reads every row or none.
TEST_P(DataFolderTest, AReadThePoliciesWouldStillFilterIsRefusedNotFiltered)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no row-level security";
    TestDatabase t{GetParam()};
    SiteRole reader{t, "site_reader_"};
    for (const QString &sql : {"ALTER ROLE %1 LOGIN PASSWORD 'reader-pass-1'", "GRANT USAGE ON SCHEMA vestrel TO %1",
                               "GRANT SELECT ON vestrel.tbvestrelcharges TO %1",
                               "ALTER TABLE vestrel.tbvestrelcharges ENABLE ROW LEVEL SECURITY",
                               "CREATE POLICY site_no_xray ON vestrel.tbvestrelcharges TO %1 USING (itemid <> 'XR01')"})
        t.db().exec(QString(sql).arg(reader.name));
    const QString lines = "SELECT COUNT(*) FROM Vestrel.tbVestrelCharges";
    const int all = t.db().scalar(lines).toInt();
    platform::DbConfig config = t.config();
    config.user = reader.name;
    config.password = "reader-pass-1";
    auto db = platform::Database::open(config, server::databaseNames());
    ASSERT_LT(db->scalar(lines).toInt(), all) << "the policy holds the reader";
    const QList<std::function<void()>> frees = {
        [&] { db->dialect().readEveryRow(*db, "Vestrel", "tbVestrelCharges"); },
        [&] { db->dialect().readEveryRowOf(*db, {"Vestrel.tbVestrelCharges"}); },
    };
    for (const auto &free : frees) {
        platform::Transaction tx(*db);
        free();
        try {
            EXPECT_EQ(db->scalar(lines).toInt(), all) << "a read of some rows";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("row-level security")) << e.message().toStdString();
        }
    }
}

// A site's trigger or rule that keeps some of the keys an upgrade derives
// out of their table (the charge keys of the X-ray lines, the worklist's
// keys of a patient's visits) refuses the start, naming the table and how
// many rows it took, with nothing changed; without it, the next start
// derives every key.
TEST_P(DataFolderTest, ADerivedTableThatKeepsRowsOutRefusesTheUpgradeWithNothingChanged)
{
    struct Case {
        QString database, table;
        int versionBefore;
        QString keptOut;                       // the keys the site's trigger or rule keeps out
        QString sqliteTrigger, postgresRule;   // %1 the condition on NEW
        QString sqliteDrop, postgresDrop;
    };
    const Case cases[] = {
        {"Vestrel", "tbVestrelChargeKey", 19, "ItemID = 'XR01'",
         "CREATE TRIGGER Vestrel.trSiteKeepOut AFTER INSERT ON tbVestrelChargeKey FOR EACH ROW WHEN NEW.ItemID = 'XR01' "
         "BEGIN DELETE FROM tbVestrelChargeKey WHERE ChargeID = NEW.ChargeID; END",
         "CREATE RULE site_keep_out AS ON INSERT TO vestrel.tbvestrelchargekey WHERE NEW.itemid = 'XR01' DO INSTEAD NOTHING",
         "DROP TRIGGER Vestrel.trSiteKeepOut", "DROP RULE site_keep_out ON vestrel.tbvestrelchargekey"},
        {"Patient_Data", "tbWorklistKey", 5, "HospNum = '100003'",
         "CREATE TRIGGER Patient_Data.trSiteKeepOut AFTER INSERT ON tbWorklistKey FOR EACH ROW WHEN NEW.HospNum = '100003' "
         "BEGIN DELETE FROM tbWorklistKey WHERE IDNum = NEW.IDNum; END",
         "CREATE RULE site_keep_out AS ON INSERT TO patient_data.tbworklistkey WHERE NEW.hospnum = '100003' DO INSTEAD NOTHING",
         "DROP TRIGGER Patient_Data.trSiteKeepOut", "DROP RULE site_keep_out ON patient_data.tbworklistkey"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        TestDatabase t{GetParam()};
        platform::Database &db = t.db();
        const QString keyCount = QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(c.database, c.table);
        const QString version = QStringLiteral("SELECT Version FROM %1.tbSchemaVersion").arg(c.database);
        const int keys = db.scalar(keyCount).toInt();
        const int keptOut = db.scalar(keyCount + " WHERE " + c.keptOut).toInt();
        ASSERT_GT(keptOut, 0);
        ASSERT_GT(keys, keptOut);
        db.exec(sqlite() ? c.sqliteTrigger : c.postgresRule);
        db.exec(QStringLiteral("UPDATE %1.tbSchemaVersion SET Version = ?").arg(c.database), {c.versionBefore});
        t.close();
        const QString message = refusal(t.config());
        EXPECT_TRUE(message.startsWith(QStringLiteral("The upgrade must fill the table %1.%2 again from the rows it is made "
                                                      "of, and %3 of the %4 rows made were stored in it")
                                           .arg(c.database, c.table)
                                           .arg(keys - keptOut)
                                           .arg(keys)))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith("\n\nNothing was changed.")) << message.toStdString();
        {
            auto unchanged = platform::Database::open(t.config(), server::databaseNames());
            EXPECT_EQ(unchanged->scalar(version).toInt(), c.versionBefore);
            EXPECT_EQ(unchanged->scalar(keyCount).toInt(), keys);
            unchanged->exec(sqlite() ? c.sqliteDrop : c.postgresDrop);
        }
        t.open();
        EXPECT_GT(t.db().scalar(version).toInt(), c.versionBefore);
        EXPECT_EQ(t.db().scalar(keyCount).toInt(), keys);
    }
}

// A copy into the table made anew that loses rows (a rule an event
// trigger puts on the new table drops the class A examinations) keeps the
// old table and refuses the start, nothing changed.
TEST_P(DataFolderTest, ACopyThatLosesRowsKeepsTheTableAndRefusesTheStart)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no event triggers";
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Class) VALUES ('A1', '', '100002', 'A'), "
            "('B1', '', '100002', 'B')");
    db.exec("CREATE FUNCTION vestrel.site_drop_class_a() RETURNS event_trigger LANGUAGE plpgsql AS $$ DECLARE o record; BEGIN "
            "FOR o IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP "
            "IF o.object_identity = 'vestrel.tbvestrelphysicalexam_rebuilt' THEN EXECUTE format('CREATE RULE site_drop_a AS "
            "ON INSERT TO %s WHERE NEW.class = ''A'' DO INSTEAD NOTHING', o.object_identity); END IF; END LOOP; END $$");
    db.exec("CREATE EVENT TRIGGER site_drop_class_a ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
            "EXECUTE FUNCTION vestrel.site_drop_class_a()");
    const QString rows = "SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam";
    const int held = db.scalar(rows).toInt();
    const int classA = db.scalar(rows + " WHERE Class = 'A'").toInt();
    const QString oid = "SELECT CAST(CAST('vestrel.tbvestrelphysicalexam' AS regclass) AS oid)";
    const QString table = db.scalar(oid).toString();
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    t.close();
    const QString message = refusal(t.config());
    EXPECT_TRUE(message.contains(QStringLiteral("The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and the copy "
                                                "of its rows into the new table took %1 of the %2 rows it holds; the table was "
                                                "kept as it was, so that no row is lost.")
                                     .arg(held - classA)
                                     .arg(held)))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("\n\nNothing was changed.")) << message.toStdString();
    auto unchanged = platform::Database::open(t.config(), server::databaseNames());
    EXPECT_EQ(unchanged->scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
    EXPECT_EQ(unchanged->scalar(rows).toInt(), held);
    EXPECT_EQ(unchanged->scalar(oid).toString(), table) << "the same table";
}

// Where and how the site stores a table an upgrade makes anew stays: its
// tablespace and a site index's, UNLOGGED, a column's compression, and the
// comments on a site index and on extended statistics. Nothing to say.
TEST_P(DataFolderTest, AnUpgradeThatRebuildsATableKeepsWhereAndHowTheSiteStoresIt)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has none of them";
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    // A tablespace of the server's own folder (the test may make none the
    // server's user may write).
    const QString space = "site_disk_" + t.config().database.toLower();
    db.exec("SET allow_in_place_tablespaces = true");
    db.exec(QStringLiteral("CREATE TABLESPACE %1 LOCATION ''").arg(space));
    const QString pe = "vestrel.tbvestrelphysicalexam";
    for (const char *sql : {"ALTER TABLE %1 SET TABLESPACE %2", "CREATE INDEX site_pe_name ON %1 (lastname) TABLESPACE %2",
                            "COMMENT ON INDEX vestrel.site_pe_name IS 'the desk''s searches'",
                            "CREATE STATISTICS vestrel.site_pe_stats (dependencies) ON class, type FROM %1",
                            "COMMENT ON STATISTICS vestrel.site_pe_stats IS 'the board''s classes'",
                            "ALTER TABLE %1 ALTER COLUMN complaints SET COMPRESSION pglz", "ALTER TABLE %1 SET UNLOGGED"})
        db.exec(QString::fromLatin1(sql).replace("%1", pe).replace("%2", space));
    db.exec("INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Complaints) VALUES ('S1', '', '100002', 'none')");
    auto catalogue = [&] {
        const QString oid = "CAST('vestrel.tbvestrelphysicalexam' AS regclass)";
        QStringList lines;
        for (const QString &query : {
                 "SELECT CAST(relpersistence AS text) || ' ' || COALESCE((SELECT spcname FROM pg_tablespace WHERE oid = "
                 "c.reltablespace), '-') FROM pg_class c WHERE oid = %1",
                 "SELECT i.relname || ' ' || COALESCE(s.spcname, '-') || ' ' || COALESCE(obj_description(i.oid, 'pg_class'), '') "
                 "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid LEFT JOIN pg_tablespace s ON s.oid = i.reltablespace "
                 "WHERE x.indrelid = %1 ORDER BY 1",
                 "SELECT stxname || ' ' || COALESCE(obj_description(oid, 'pg_statistic_ext'), '') FROM pg_statistic_ext "
                 "WHERE stxrelid = %1",
                 "SELECT attname || ' ' || CAST(attcompression AS text) FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 "
                 "AND attcompression <> '' ORDER BY 1",
             }) {
            const platform::Recordset rs = t.db().query(QString(query).replace("%1", oid));
            EXPECT_GT(rs.recordCount(), 0) << query.toStdString();
            for (int i = 0; i < rs.recordCount(); ++i)
                lines << rs.at(i, 0).toString();
        }
        return lines.join('\n').toStdString();
    };
    const std::string before = catalogue();
    ASSERT_NE(before.find("u " + space.toStdString()), std::string::npos) << before;
    testing::internal::CaptureStderr();
    startUpgradingThePhysicalExamination(t);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(platform::upgradeNotes().join('\n').toStdString(), "");
    EXPECT_EQ(catalogue(), before);
    EXPECT_EQ(t.db().scalar("SELECT Complaints FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'S1'").toString(), "none");
    t.db().exec("ALTER TABLE " + pe + " SET TABLESPACE pg_default");
    t.db().exec("ALTER INDEX vestrel.site_pe_name SET TABLESPACE pg_default");
    t.db().exec("DROP TABLESPACE " + space);
}

// What only the site can mend is refused with its remedy, nothing changed,
// and once it is followed the start upgrades: a publication holding the
// table that belongs to another role than the owning one, and a table
// owned by a group role of the owning one that may not create tables in
// the schema.
TEST_P(DataFolderTest, WhatOnlyTheSiteCanMendIsRefusedWithItsRemedy)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no roles";
    struct Case {
        const char *how;
        const char *made;    // %1 the owning role, %2 a group role of it
        const char *told;    // in the refusal
        const char *remedy;  // the statement the refusal gives
    };
    const Case cases[] = {
        {"a publication of another role", "CREATE PUBLICATION site_exams FOR TABLE vestrel.tbvestrelphysicalexam",
         "The publication site_exams belongs to ", "ALTER PUBLICATION site_exams OWNER TO %1"},
        {"a group role's table without CREATE", "ALTER TABLE vestrel.tbvestrelphysicalexam OWNER TO %2",
         "The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew and give it to its owner %2, which may not "
         "create tables in the schema vestrel", "GRANT CREATE ON SCHEMA vestrel TO %2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase t{GetParam()};
        OwningRole owner{t};
        SiteRole group{t, "site_group_"};
        t.db().exec(QStringLiteral("GRANT %1 TO %2").arg(group.name, owner.name()));
        owner.takeOver();
        auto named = [&](const char *text) { return QString::fromLatin1(text).replace("%1", owner.name()).replace("%2", group.name); };
        t.db().exec(named(c.made));
        const QString refused = startAsTheOwner(t, owner);
        EXPECT_TRUE(refused.contains(named(c.told))) << refused.toStdString();
        EXPECT_TRUE(refused.contains("(" + named(c.remedy) + ";)")) << refused.toStdString();
        EXPECT_TRUE(refused.endsWith("\nNothing was changed.")) << refused.toStdString();
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
        t.db().exec(named(c.remedy));
        EXPECT_EQ(startAsTheOwner(t, owner).toStdString(), "");
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    }
}

// A table of the site's inheriting from one an upgrade makes anew refuses
// the start, named with its definition and the way to keep its rows:
// detached, the start upgrades, and it inherits again with its rows.
TEST_P(DataFolderTest, ATableInheritingFromARebuiltOneIsDetachedForTheUpgradeWithItsRows)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no inheritance";
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    db.exec("CREATE TABLE vestrel.tbsitepeold (archived DATE NOT NULL DEFAULT CURRENT_DATE, CONSTRAINT site_old_class "
            "CHECK (class <> 'C')) INHERITS (vestrel.tbvestrelphysicalexam)");
    db.exec("INSERT INTO vestrel.tbsitepeold (idnum, transnum, hospnum, class) VALUES ('OLD1', '', '100002', 'A')");
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    t.close();
    const QString message = refusal(t.config());
    EXPECT_TRUE(message.startsWith("The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and the table "
                                   "vestrel.tbsitepeold inherits from it, which the upgrade cannot keep so. It is: CREATE TABLE "
                                   "vestrel.tbsitepeold (archived date DEFAULT CURRENT_DATE NOT NULL, CONSTRAINT site_old_class "
                                   "CHECK (((class)::text <> 'C'::text))) INHERITS (vestrel.tbvestrelphysicalexam)\nTo keep its "
                                   "rows, detach it before the upgrade (ALTER TABLE vestrel.tbsitepeold NO INHERIT "
                                   "Vestrel.tbVestrelPhysicalExam;), start the program again, and inherit again after the "
                                   "upgrade (ALTER TABLE vestrel.tbsitepeold INHERIT Vestrel.tbVestrelPhysicalExam;)"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("Drop")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("\nNothing was changed.")) << message.toStdString();
    auto as = platform::Database::open(t.config(), server::databaseNames());
    EXPECT_EQ(as->scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
    as->exec("ALTER TABLE vestrel.tbsitepeold NO INHERIT Vestrel.tbVestrelPhysicalExam");
    as.reset();
    t.open();
    EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'OLD1'").toInt(), 0);
    t.db().exec("ALTER TABLE vestrel.tbsitepeold INHERIT Vestrel.tbVestrelPhysicalExam");
    EXPECT_EQ(t.db().scalar("SELECT Class FROM Vestrel.tbVestrelPhysicalExam WHERE IDNum = 'OLD1'").toString(), "A");
}

// A table an upgrade makes anew that the site partitioned (by IDNum, a
// range and a default partition) refuses the start, naming each partition
// with its definition and bound and the way to keep its rows: detached, the
// start upgrades, the table made anew is partitioned as before, and the
// partitions are attached again by the statements the refusal gave.
TEST_P(DataFolderTest, APartitionOfARebuiltTableIsDetachedForTheUpgradeAndAttachedAgain)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no partitions";
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    for (const char *sql : {
             "ALTER TABLE vestrel.tbvestrelphysicalexam RENAME TO tbsitepeplain",
             "CREATE TABLE vestrel.tbvestrelphysicalexam (LIKE vestrel.tbsitepeplain INCLUDING DEFAULTS, "
             "PRIMARY KEY (idnum, transnum)) PARTITION BY RANGE (idnum)",
             "DROP TABLE vestrel.tbsitepeplain",
             "CREATE TABLE vestrel.tbsitepefirst PARTITION OF vestrel.tbvestrelphysicalexam (CONSTRAINT site_first_class "
             "CHECK (class <> 'C')) FOR VALUES FROM (MINVALUE) TO ('M')",
             "CREATE TABLE vestrel.tbsitepeothers PARTITION OF vestrel.tbvestrelphysicalexam DEFAULT",
             "INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, TransNum, HospNum, Class) VALUES ('A1', '', '100002', 'A'), "
             "('Z1', '', '100002', 'B')",
             "UPDATE Vestrel.tbSchemaVersion SET Version = 19"})
        db.exec(sql);
    t.close();
    const QString message = refusal(t.config());
    const QString first = "ALTER TABLE Vestrel.tbVestrelPhysicalExam ATTACH PARTITION vestrel.tbsitepefirst FOR VALUES FROM "
                          "(MINVALUE) TO ('M');";
    const QString others = "ALTER TABLE Vestrel.tbVestrelPhysicalExam ATTACH PARTITION vestrel.tbsitepeothers DEFAULT;";
    EXPECT_TRUE(message.startsWith(
        "The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and the table vestrel.tbsitepefirst is a partition "
        "of it, which the upgrade cannot keep so. It is: CREATE TABLE vestrel.tbsitepefirst PARTITION OF "
        "vestrel.tbvestrelphysicalexam (CONSTRAINT site_first_class CHECK (((class)::text <> 'C'::text))) FOR VALUES FROM "
        "(MINVALUE) TO ('M')\nTo keep its rows, detach it before the upgrade (ALTER TABLE Vestrel.tbVestrelPhysicalExam DETACH "
        "PARTITION vestrel.tbsitepefirst;), start the program again, and attach it again after the upgrade (" + first + ")"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("It is: CREATE TABLE vestrel.tbsitepeothers PARTITION OF vestrel.tbvestrelphysicalexam DEFAULT\n"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("(" + others + ")")) << message.toStdString();
    EXPECT_FALSE(message.contains("INHERIT")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("\nNothing was changed.")) << message.toStdString();
    {
        auto as = platform::Database::open(t.config(), server::databaseNames());
        EXPECT_EQ(as->scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
        as->exec("ALTER TABLE Vestrel.tbVestrelPhysicalExam DETACH PARTITION vestrel.tbsitepefirst");
        as->exec("ALTER TABLE Vestrel.tbVestrelPhysicalExam DETACH PARTITION vestrel.tbsitepeothers");
    }
    t.open();
    EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    EXPECT_EQ(t.db().scalar("SELECT pg_get_partkeydef(CAST('vestrel.tbvestrelphysicalexam' AS regclass))").toString(),
              "RANGE (idnum)");
    t.db().exec(first);
    t.db().exec(others);
    EXPECT_EQ(t.db().scalar("SELECT string_agg(IDNum || ':' || Class, ',' ORDER BY IDNum) FROM Vestrel.tbVestrelPhysicalExam")
                  .toString(),
              "A1:A,Z1:B");
}

// A view reading the table an upgrade makes anew, another table's foreign
// key to it, or a policy of another table that reads it refuses the start
// in words naming it with its definition and saying what to do; nothing
// was changed, and once it is dropped the start upgrades.
TEST_P(DataFolderTest, AViewOrForeignKeyOnARebuiltTableRefusesTheStartWithNothingChanged)
{
    struct Case {
        const char *what, *make, *named, *drop;
        bool postgresOnly = false;
    };
    const Case cases[] = {
        {"view", "CREATE VIEW Vestrel.vwSiteExams AS SELECT IDNum, HospNum FROM Vestrel.tbVestrelPhysicalExam",
         "the view", "DROP VIEW Vestrel.vwSiteExams"},
        {"foreign key", "CREATE TABLE Vestrel.tbSiteFollowUp (IDNum VARCHAR(15), TransNum VARCHAR(20), "
                        "FOREIGN KEY (IDNum, TransNum) REFERENCES tbVestrelPhysicalExam (IDNum, TransNum))",
         "the foreign key", "DROP TABLE Vestrel.tbSiteFollowUp"},
        {"policy of another table",
         "CREATE POLICY site_examined ON vestrel.tbvestrelrequest FOR SELECT TO PUBLIC USING (EXISTS (SELECT 1 FROM "
         "vestrel.tbvestrelphysicalexam e WHERE e.idnum = tbvestrelrequest.idnum))",
         "the policy site_examined of the table vestrel.tbvestrelrequest (CREATE POLICY site_examined ON "
         "vestrel.tbvestrelrequest AS PERMISSIVE FOR SELECT TO PUBLIC USING ((EXISTS ( SELECT 1",
         "DROP POLICY site_examined ON vestrel.tbvestrelrequest", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.postgresOnly && sqlite())
            continue;
        TestDatabase t{GetParam()};
        QString make = QString::fromLatin1(c.make);
        if (sqlite())
            make.replace("FROM Vestrel.", "FROM ");
        else
            make.replace("REFERENCES tbV", "REFERENCES Vestrel.tbV");
        t.db().exec(make);
        t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
        t.close();
        const QString message = refusal(t.config());
        EXPECT_TRUE(message.startsWith("The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and "
                                       + QString::fromLatin1(c.named), Qt::CaseInsensitive))
            << message.toStdString();
        EXPECT_TRUE(message.contains("sitefollowup", Qt::CaseInsensitive) || message.contains("vwsiteexams", Qt::CaseInsensitive)
                    || message.contains("site_examined"))
            << message.toStdString();
        EXPECT_TRUE(message.contains("which the upgrade cannot keep.\nDrop it before the upgrade (keep its definition, given "
                                     "here)")) << message.toStdString();
        EXPECT_TRUE(message.endsWith("\nNothing was changed.")) << message.toStdString();
        auto as = platform::Database::open(t.config(), server::databaseNames());
        EXPECT_EQ(as->scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
        as->exec(QString::fromLatin1(c.drop));
        as.reset();
        t.open();
        EXPECT_EQ(t.db().scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), server::schemas::vestrel().version);
    }
}

// An upgrade makes every caseless index of a table that is still held in
// an older form anew, not only the first it finds.
TEST_P(DataFolderTest, EveryCaselessIndexOfAnOlderFormOnATableIsMadeAnew)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite holds a caseless index as it is";
    TestDatabase t{GetParam()};
    const platform::DatabaseDef vestrel = server::schemas::vestrel();
    QStringList older;
    for (const platform::IndexDef &index : vestrel.table("tbVestrelRequest")->indexes)
        if (!index.caseless.isEmpty()) {
            t.db().exec(QStringLiteral("DROP INDEX Vestrel.%1").arg(index.name));
            t.db().exec(QStringLiteral("CREATE INDEX %1 ON Vestrel.tbVestrelRequest (%2)").arg(index.name, index.columns.join(", ")));
            older << index.name.toLower();
        }
    ASSERT_GE(older.size(), 2);
    t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = ?", {vestrel.version - 1});
    t.close();
    t.open();
    for (const QString &name : older)
        EXPECT_TRUE(siteIndexOf(t.db(), name).contains("upper(")) << siteIndexOf(t.db(), name).toStdString();
}

// A start whose upgrade makes a probe table anew under its new definition
// (one migration past Vestrel's version); the set's own tables are as new.
static void startRebuildingAProbe(TestDatabase &t, const platform::TableDef &probe)
{
    QList<platform::DatabaseDef> defs = server::schema();
    for (platform::DatabaseDef &def : defs)
        if (def.name == QLatin1String("Vestrel")) {
            def.version += 1;
            def.migrations << platform::Migration{def.version, [probe](platform::Database &d) {
                                                      platform::rebuildTable(d, "Vestrel", probe);
                                                  }};
        }
    platform::applySchema(t.db(), defs);
}

// What the table made anew cannot take is left out, named with its table
// and its definition in the start's words on standard error, in the notes
// the start shows, and in the upgrade notes kept in the database with the
// upgrade; the upgrade goes on, the site's other index kept. The probe's
// new definition changes what its column A holds: caseless on SQLite (a
// unique index over 'ab' and 'AB' no longer holds), and on PostgreSQL a key
// over it that cannot hold a null (the null becomes '', beside an ''). It
// makes N, a number, a text: PostgreSQL then refuses the site's column
// computed from N and its trigger that compares it, which SQLite keeps.
TEST_P(DataFolderTest, WhatTheRebuiltTableCannotTakeIsNamedByTheStartAndKept)
{
    TestDatabase t{GetParam()};
    using platform::ColType;
    const platform::TableDef probe{
        "tbUnfitProbe", {{"A", ColType::Text, 10}, {"B", ColType::Text, 10}, {"N", ColType::Text, 10}}, {"A", "B"}, {}};
    if (sqlite()) {
        t.db().exec("CREATE TABLE Vestrel.tbUnfitProbe (A TEXT, B TEXT, N INTEGER)");
        t.db().exec("ALTER TABLE Vestrel.tbUnfitProbe ADD COLUMN G AS (N * 2)");
        t.db().exec("CREATE TRIGGER Vestrel.trSiteProbe AFTER INSERT ON tbUnfitProbe WHEN NEW.N > 1 BEGIN SELECT 1; END");
    } else {
        t.db().exec("CREATE TABLE Vestrel.tbUnfitProbe (A VARCHAR(10), B VARCHAR(10), N INTEGER)");
        t.db().exec("ALTER TABLE Vestrel.tbUnfitProbe ADD COLUMN G INTEGER GENERATED ALWAYS AS (N * 2) STORED");
        t.db().exec("CREATE FUNCTION vestrel.site_probe() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
        t.db().exec("CREATE TRIGGER trSiteProbe BEFORE INSERT ON vestrel.tbunfitprobe FOR EACH ROW WHEN (NEW.N > 1) "
                    "EXECUTE FUNCTION vestrel.site_probe()");
    }
    t.db().exec(QStringLiteral("INSERT INTO Vestrel.tbUnfitProbe (A, B, N) VALUES ")
                + (sqlite() ? "('ab', 'b1', 3), ('AB', 'b2', 4)" : "(NULL, 'b1', 3), ('', 'b2', 4)"));
    makeSiteIndex(t.db(), "UNIQUE INDEX", "ixSiteProbeA", "tbUnfitProbe", "(A)");
    makeSiteIndex(t.db(), "INDEX", "ixSiteProbeB", "tbUnfitProbe", "(B)");
    const QString unfit = sqlite() ? "ixSiteProbeA" : "ixsiteprobea", fit = sqlite() ? "ixSiteProbeB" : "ixsiteprobeb";
    const QString keptB = siteIndexOf(t.db(), fit);
    testing::internal::CaptureStderr();
    startRebuildingAProbe(t, probe);
    const QStringList said = QString::fromStdString(testing::internal::GetCapturedStderr()).split('\n', Qt::SkipEmptyParts);

    QStringList notes;
    if (!sqlite())
        notes << "upgrade of Vestrel.tbUnfitProbe: the column g was not made again on the table made anew, since the database "
                 "refused it: operator does not exist: character varying * integer; the upgrade went on without it and its "
                 "values. It was: g integer GENERATED ALWAYS AS ((n * 2)) STORED"
              << "upgrade of Vestrel.tbUnfitProbe: 1 row(s) without A were kept with an empty A, since its key cannot hold none.";
    notes << QStringLiteral("upgrade of Vestrel.tbUnfitProbe: the index %1 was not made again on the table made anew, since "
                            "the database refused it: %2; the upgrade went on without it. Make it again in a form the new "
                            "table takes, if it is still needed. It was: %3")
                 .arg(unfit,
                      sqlite() ? "UNIQUE constraint failed: tbUnfitProbe.A"
                               : "could not create unique index \"ixsiteprobea\"",
                      sqlite() ? "CREATE UNIQUE INDEX Vestrel.ixSiteProbeA ON tbUnfitProbe (A)"
                               : "CREATE UNIQUE INDEX \"ixsiteprobea\" ON vestrel.tbunfitprobe USING btree (a)");
    if (!sqlite())
        notes << "upgrade of Vestrel.tbUnfitProbe: the trigger trsiteprobe was not made again on the table made anew, since "
                 "the database refused it: operator does not exist: character varying > integer; the upgrade went on without "
                 "it. It was: CREATE TRIGGER trsiteprobe BEFORE INSERT ON vestrel.tbunfitprobe FOR EACH ROW WHEN ((new.n > 1)) "
                 "EXECUTE FUNCTION vestrel.site_probe()";
    EXPECT_EQ(platform::upgradeNotes().join('\n').toStdString(), notes.join('\n').toStdString());
    ASSERT_EQ(said.size(), notes.size()) << said.join('\n').toStdString();
    for (int i = 0; i < notes.size(); ++i)
        EXPECT_EQ(said.at(i).toStdString(), ("ostrevanic: " + notes.at(i)).toStdString());
    EXPECT_EQ(siteIndexOf(t.db(), unfit), QString());
    EXPECT_EQ(siteIndexOf(t.db(), fit), keptB);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbUnfitProbe").toInt(), 2);
    if (sqlite()) {
        EXPECT_EQ(t.db().scalar("SELECT G FROM Vestrel.tbUnfitProbe WHERE B = 'b2'").toInt(), 8);
        EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Vestrel.sqlite_master WHERE name = 'trSiteProbe'").toInt(), 1);
    }

    // Read again on a connection of its own, as after a start killed past
    // the upgrade's commit.
    t.close();
    auto again = platform::Database::open(t.config(), server::databaseNames());
    const platform::Recordset kept = again->query("SELECT Note, NoteDate FROM Patient_Data.tbUpgradeNote");
    QStringList stored;
    for (int i = 0; i < kept.recordCount(); ++i) {
        stored << kept.at(i, 0).toString();
        EXPECT_LE(qAbs(platform::toDateTime(kept.at(i, 1)).secsTo(again->serverNow())), 300);
    }
    stored.sort();
    notes.sort();
    EXPECT_EQ(stored, notes);
}

// Everything that stands in the way of making an upgrade's tables anew is
// named in one start, with nothing changed: a view on one rebuilt table (in
// a schema of the site's own on PostgreSQL) and a view or a function
// returning the rows of another; on PostgreSQL also a program column the
// site widened that holds a longer text, and a policy the table made anew
// cannot take. Never a word of CASCADE. Once the site has dropped them and
// shortened the text, the start upgrades, and the column held to its size
// again is in the notes.
TEST_P(DataFolderTest, EverythingInTheWayOfAnUpgradeIsNamedInOneStartWithNothingChanged)
{
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
    using platform::ColType;
    const platform::TableDef probe{"tbPolicyProbe", {{"A", ColType::Text, 10}, {"N", ColType::Text, 10}}, {"A"}, {}};
    QStringList make, undo, named;
    if (sqlite()) {
        make = {"CREATE VIEW Vestrel.vwSitePE AS SELECT IDNum FROM tbVestrelPhysicalExam",
                "CREATE VIEW REGISTER.vwSiteExams AS SELECT idnum FROM tbPhysicalExamination",
                "CREATE TABLE Vestrel.tbPolicyProbe (A TEXT PRIMARY KEY, N INTEGER)"};
        undo = {"DROP VIEW Vestrel.vwSitePE", "DROP VIEW REGISTER.vwSiteExams"};
        named = {"The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and the view Vestrel.vwSitePE (CREATE VIEW",
                 "The upgrade must make the table REGISTER.tbPhysicalExamination anew, and the view REGISTER.vwSiteExams (CREATE "
                 "VIEW"};
    } else {
        make = {"ALTER TABLE vestrel.tbvestrelphysicalexam ALTER COLUMN class TYPE VARCHAR(3)",
                "INSERT INTO vestrel.tbvestrelphysicalexam (idnum, transnum, hospnum, class) VALUES ('W1', '', '100002', 'A-2')",
                "CREATE VIEW public.vsuperpe AS SELECT idnum, class FROM vestrel.tbvestrelphysicalexam",
                "CREATE FUNCTION register.site_exams() RETURNS SETOF register.tbphysicalexamination LANGUAGE sql "
                "AS $$ SELECT * FROM register.tbphysicalexamination $$",
                "CREATE TABLE vestrel.tbpolicyprobe (a VARCHAR(10) PRIMARY KEY, n INTEGER)",
                "CREATE POLICY site_probe ON vestrel.tbpolicyprobe USING (n > 1)"};
        undo = {"DROP VIEW public.vsuperpe", "DROP FUNCTION register.site_exams()",
                "DROP POLICY site_probe ON vestrel.tbpolicyprobe",
                "UPDATE vestrel.tbvestrelphysicalexam SET class = 'A' WHERE idnum = 'W1'"};
        named = {"The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, and the view public.vsuperpe (SELECT",
                 "The upgrade must make the table Vestrel.tbVestrelPhysicalExam anew, whose column Class then holds up to 1 "
                 "character, as the program defines it (it held up to 3 characters, as character varying(3)), and 1 row holds a "
                 "longer text there: IDNum 'W1', TransNum '' ('A-2').\nShorten it to at most 1 character",
                 "The upgrade must make the table REGISTER.tbPhysicalExamination anew, and the function register.site_exams() "
                 "(CREATE OR REPLACE FUNCTION register.site_exams()\n RETURNS SETOF register.tbphysicalexamination",
                 "The upgrade must make the table Vestrel.tbPolicyProbe anew, and could not give it again the policy site_probe, "
                 "since the database refused it: operator does not exist: character varying > integer. It was: CREATE POLICY "
                 "site_probe ON Vestrel.tbPolicyProbe AS PERMISSIVE FOR ALL TO PUBLIC USING ((n > 1))"};
    }
    for (const QString &sql : make)
        db.exec(sql);
    db.exec("UPDATE Vestrel.tbSchemaVersion SET Version = 19");
    db.exec("UPDATE REGISTER.tbSchemaVersion SET Version = 6");
    auto refusalOfTheStart = [&]() -> QString {
        try {
            startRebuildingAProbe(t, probe);
        } catch (const DbError &e) {
            return e.message();
        }
        return {};
    };
    const QString columnType = "SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                               "WHERE attrelid = CAST('vestrel.tbvestrelphysicalexam' AS regclass) AND attname = 'class'";

    const QString message = refusalOfTheStart();
    for (const QString &part : named)
        EXPECT_TRUE(message.contains(part)) << part.toStdString() << "\nin: " << message.toStdString();
    EXPECT_EQ(message.count("The upgrade must make the table"), named.size()) << message.toStdString();
    EXPECT_TRUE(message.endsWith("\nNothing was changed.")) << message.toStdString();
    EXPECT_FALSE(message.contains("CASCADE", Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(db.scalar("SELECT Version FROM Vestrel.tbSchemaVersion").toInt(), 19);
    EXPECT_EQ(db.scalar("SELECT Version FROM REGISTER.tbSchemaVersion").toInt(), 6);
    if (!sqlite()) {
        EXPECT_EQ(db.scalar(columnType).toString(), "character varying(3)");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pg_policies WHERE policyname = 'site_probe'").toInt(), 1);
        EXPECT_EQ(db.scalar("SELECT n FROM vestrel.tbpolicyprobe").isNull(), true);
    }

    for (const QString &sql : undo)
        db.exec(sql);
    EXPECT_EQ(refusalOfTheStart(), "");
    EXPECT_EQ(db.scalar("SELECT Version FROM REGISTER.tbSchemaVersion").toInt(), server::schemas::registerDb().version);
    if (!sqlite()) {
        EXPECT_EQ(db.scalar(columnType).toString(), "character varying(1)");
        const QString note = "upgrade of Vestrel.tbVestrelPhysicalExam: the column Class held up to 3 characters, as character "
                             "varying(3); the table made anew holds up to 1 character there, as the program defines it, "
                             "and every text stored fits.";
        EXPECT_EQ(platform::upgradeNotes().join('\n').toStdString(), note.toStdString());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Patient_Data.tbUpgradeNote WHERE Note = ?", {note}).toInt(), 1);
    }
}

TEST(DataFolderFirstStart, AnUnfinishedFirstStartIsSetUpAgainAndASetUpFolderStaysRefused)
{
    QTemporaryDir home;
    DbConfig config;
    config.dataDir = home.filePath("data");
    ASSERT_TRUE(QDir().mkpath(config.dataDir));
    const QStringList names = server::databaseNames();
    auto file = [&](const QString &name) { return QDir(config.dataDir).filePath(name + ".sqlite"); };
    for (const QString &name : {QStringLiteral("ostrevanic"), names.at(0), names.at(1), names.at(2)})
        QFile(file(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(refusal(config), "");
    {
        auto db = server::openDatabase(config);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Patient_Data.tbHospitalInfo").toInt(), 1) << "set up whole";
        EXPECT_EQ(installations(*db).count(installations(*db).first()), names.size());
    }

    struct Case {
        const char *how;
        std::function<void()> damage;
        const char *said;
    };
    const Case cases[] = {
        {"every file emptied", [&] { for (const QString &n : names) QFile(file(n)).resize(0); },
         "was set up, but every database file in it is empty"},
        {"emptied, some gone", [&] { for (int i = 0; i < 3; ++i) QFile::remove(file(names.at(i))); },
         "holds the system's databases, but"},
        {"every file gone", [&] { for (const QString &n : names) QFile::remove(file(n)); },
         "holds the system's databases, but"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        c.damage();
        const QString message = refusal(config);
        EXPECT_TRUE(message.contains(QLatin1String(c.said))) << message.toStdString();
        EXPECT_TRUE(message.contains("Restore")) << message.toStdString();
        EXPECT_EQ(refusal(config), message) << "nothing was made in their place";
    }
}

// A new data folder is made private whatever the umask; a folder or file
// found wider is narrowed at the next start, with a line on standard error.
TEST(DataFolderModes, PrivateFolderAndFilesWhateverTheUmask)
{
    QTemporaryDir home;
    DbConfig config;
    config.dataDir = home.filePath("data");
    const mode_t previous = ::umask(022);
    server::openDatabase(config).reset();
    const QStringList files = QDir(config.dataDir).entryList({"*.sqlite"}, QDir::Files);
    EXPECT_EQ(files.size(), 9);
    EXPECT_EQ(modeOf(config.dataDir), 0700);
    for (const QString &f : files)
        EXPECT_EQ(modeOf(QDir(config.dataDir).filePath(f)), 0600) << f.toStdString();

    const QString register_ = QDir(config.dataDir).filePath("REGISTER.sqlite");
    ::chmod(QFile::encodeName(config.dataDir).constData(), 0755);
    ::chmod(QFile::encodeName(register_).constData(), 0644);
    testing::internal::CaptureStderr();
    server::openDatabase(config).reset();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    ::umask(previous);
    EXPECT_EQ(modeOf(config.dataDir), 0700);
    EXPECT_EQ(modeOf(register_), 0600);
    EXPECT_TRUE(said.contains(config.dataDir + " could be read by other users (permissions 0755); narrowed to 0700"))
        << said.toStdString();
    EXPECT_TRUE(said.contains(register_ + " could be read by other users (permissions 0644); narrowed to 0600"));
}

// Super-journals of killed commits: removed at start unless a journal names them.
TEST(CrashLeftovers, StaleSuperJournalsGoAtStart)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    struct Case {
        QString name;
        bool stale;
    };
    const Case cases[] = {
        {"ostrevanic.sqlite-mj0A1B2C3D4", true},  // nothing names it
        {"ostrevanic.sqlite-mj5E6F7A8B9", false},  // named by a journal
        {"ostrevanic.sqlite-mjFFFFFFFF1", true},
        {"ostrevanic.sqlite-journal", false},  // a journal, not a super-journal
        {"REGISTER.sqlite", false},
        {"other.sqlite-mj00000000", false},  // not of this folder's main file
    };
    for (const Case &c : cases)
        write(c.name, "x");
    write("VESTREL.sqlite-journal",
          QByteArray(512, '\0') + QFile::encodeName(dir.filePath("ostrevanic.sqlite-mj5E6F7A8B9")) + QByteArray(20, '\x01'));
    QStringList expected;
    for (const Case &c : cases)
        if (c.stale)
            expected << dir.filePath(c.name);
    EXPECT_EQ(platform::staleSuperJournals(dir.path()), expected);

    // At start, in a real data folder.
    DbConfig config;
    config.dataDir = dir.filePath("data");
    server::openDatabase(config).reset();
    for (const char *name : {"ostrevanic.sqlite-mj0A1B2C3D4", "ostrevanic.sqlite-mj7777777771"})
        QFile::copy(dir.filePath("REGISTER.sqlite"), QDir(config.dataDir).filePath(name));
    QFile::copy(dir.filePath("REGISTER.sqlite"), QDir(config.dataDir).filePath("notes.txt"));
    server::openDatabase(config).reset();
    EXPECT_EQ(QDir(config.dataDir).entryList({"*-mj*"}, QDir::Files), QStringList());
    EXPECT_TRUE(QFile::exists(QDir(config.dataDir).filePath("notes.txt")));
}

// An export replaces a new or regular file whole, 0600; a device or a pipe
// named as the target is written into and stays the node it was.
TEST(PrivateFiles, AnExportReplacesRegularFilesOnlyAndWritesIntoADeviceOrPipe)
{
    QTemporaryDir dir;
    const QByteArray content = "%PDF-1.4 walk-in census\n";
    auto writeContent = [&](const QString &path, QString *error) {
        return platform::writePrivateFile(path, [&](QIODevice &out, QString *) { return out.write(content) == content.size(); },
                                          error);
    };
    auto contentOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };

    // A new file, and a regular file others could read: both become the content, 0600.
    const QString fresh = dir.filePath("new.pdf");
    const QString older = dir.filePath("older.pdf");
    QFile(older).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(older).constData(), 0644);
    for (const QString &path : {fresh, older}) {
        QString error;
        ASSERT_TRUE(writeContent(path, &error)) << error.toStdString();
        EXPECT_EQ(contentOf(path), content);
        EXPECT_EQ(modeOf(path), 0600);
    }

    // A pipe: a reader gets the content, and the pipe stays a pipe.
    const QString pipe = dir.filePath("printer.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0620), 0);
    ::chmod(QFile::encodeName(pipe).constData(), 0620);
    QByteArray read;
    std::thread reader([&] { read = contentOf(pipe); });
    QString error;
    EXPECT_TRUE(writeContent(pipe, &error)) << error.toStdString();
    reader.join();
    EXPECT_EQ(read, content);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0620u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 3) << "nothing left beside it";

    // A device node (a copy of the null device, made here): written into,
    // and still the same device with its own permissions afterwards.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    const QString device = dir.filePath("null-copy");
    ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ::chmod(QFile::encodeName(device).constData(), 0666);
    EXPECT_TRUE(writeContent(device, &error)) << error.toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// Every entry under `root`, a link not followed, with its owner, mode,
// size, the time its content last changed and, for a link, where it leads:
// what a refused export may not change.
static std::string entriesUnder(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        entries << QStringLiteral("%1 %2 %3 %4 %5.%6 %7")
                       .arg(QDir(root).relativeFilePath(path))
                       .arg(info.st_uid)
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_size)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec)
                       .arg(QFileInfo(path).symLinkTarget());
    }
    entries.sort();
    return entries.join(QLatin1Char('\n')).toStdString();
}

// An export follows no link another user made, anywhere on its path: not
// in a folder every user may write (as /tmp), not in the colleague's own
// folder, not a link to a folder, not one in the middle of a chain, not one
// to a name that does not exist yet (which would make a file where the
// colleague chose). The file such a link leads to, and everything else, is
// as it was. The user's own links and root's are followed. A colleague's
// named pipe there is not written into either: it would hand them the
// report. Each row is tried by root and by an ordinary user, the export
// written in a process of theirs.
TEST(PrivateFiles, AnExportFollowsNoLinkAnotherUserMade)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link: only root can make one for the test";
    const passwd *nobody = ::getpwnam("nobody");
    const uid_t colleague = nobody ? nobody->pw_uid : 65534;
    const QString colleagueSaid = nobody ? QStringLiteral("the user nobody") : QStringLiteral("the user with the number 65534");
    constexpr uid_t ordinary = 4243;  // a user the system has no entry for
    enum Maker { Colleague, Runner, Root };
    struct Link {
        const char *at;  // from the test's folder
        QString to;      // "@" stands for the test's folder; "|" makes a named pipe, not a link
        Maker maker;
    };
    struct Case {
        const char *what;
        std::vector<Link> links;
        const char *exported;       // the path written, from the test's folder
        const char *refusedLink;    // the link the refusal names; none where the export is written
        const char *made = nullptr;  // where the content then is
        const char *said = nullptr;  // the refusal, where it names no link
    };
    const Case cases[] = {
        {"a colleague's link in a folder every user may write",
         {{"shared/report.txt", "@/mine/notes.txt", Colleague}}, "shared/report.txt", "shared/report.txt"},
        {"a link in the colleague's own folder",
         {{"colleague/report.txt", "@/mine/notes.txt", Colleague}}, "colleague/report.txt", "colleague/report.txt"},
        {"a folder link the colleague made",
         {{"shared/out", "@/mine", Colleague}}, "shared/out/notes.txt", "shared/out"},
        {"a chain of links, the colleague's in the middle",
         {{"shared/a", "b", Runner}, {"shared/b", "@/mine/notes.txt", Colleague}}, "shared/a", "shared/b"},
        {"a chain of folder links, the colleague's last",
         {{"shared/up", "../colleague/down", Runner}, {"colleague/down", "@/mine", Colleague}}, "shared/up/notes.txt",
         "colleague/down"},
        {"a colleague's link to a new name",
         {{"shared/report.txt", "@/mine/new.txt", Colleague}}, "shared/report.txt", "shared/report.txt"},
        {"the user's own link in a folder every user may write",
         {{"shared/report.txt", "@/mine/notes.txt", Runner}}, "shared/report.txt", nullptr, "mine/notes.txt"},
        {"the user's own folder link, relative, and a chain through root's",
         {{"shared/out", "../shared/root's", Runner}, {"shared/root's", "@/mine", Root}}, "shared/out/notes.txt", nullptr,
         "mine/notes.txt"},
        {"the user's own link to a new name",
         {{"shared/report.txt", "../mine/new.txt", Runner}}, "shared/report.txt", nullptr, "mine/new.txt"},
        {"a colleague's named pipe in a folder every user may write",
         {{"shared/report.txt", "|", Colleague}}, "shared/report.txt", nullptr, nullptr,
         "it is a named pipe of "},
        {"a loop of the user's own links",
         {{"shared/a", "b", Runner}, {"shared/b", "a", Runner}}, "shared/a", nullptr, nullptr,
         "more than 40 links (a loop of links)"},
    };
    const QByteArray content = "%PDF-1.4 walk-in census\n";
    const QByteArray notes = "the user's own notes\n";
    for (const uid_t runner : {uid_t(0), ordinary}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (runner == 0 ? ", as root" : ", as an ordinary user"));
            QTemporaryDir dir;
            const QString base = dir.path();
            auto native = [&](const QString &path) { return QFile::encodeName(QDir(base).filePath(path)); };
            auto own = [&](const char *path, uid_t uid, mode_t mode) {
                ASSERT_EQ(::lchown(native(QLatin1String(path)).constData(), uid, uid), 0) << path;
                ASSERT_EQ(::chmod(native(QLatin1String(path)).constData(), mode), 0) << path;
            };
            for (const char *folder : {"shared", "colleague", "mine"})
                ASSERT_TRUE(QDir(base).mkdir(QLatin1String(folder)));
            {
                QFile f(QDir(base).filePath(QStringLiteral("mine/notes.txt")));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(notes);
            }
            own(".", 0, 0755);
            own("shared", 0, 01777);
            own("colleague", colleague, 0755);
            own("mine", runner, 0700);
            own("mine/notes.txt", runner, 0600);
            for (const Link &link : c.links) {
                const QString to = QString(link.to).replace(QLatin1String("@"), base);
                if (to == QLatin1String("|")) {
                    ASSERT_EQ(::mkfifo(native(QLatin1String(link.at)).constData(), 0666), 0) << link.at;
                } else {
                    ASSERT_TRUE(QFile::link(to, QDir(base).filePath(QLatin1String(link.at)))) << link.at;
                }
                const uid_t maker = link.maker == Colleague ? colleague : link.maker == Runner ? runner : 0;
                ASSERT_EQ(::lchown(native(QLatin1String(link.at)).constData(), maker, maker), 0) << link.at;
            }
            const std::string before = entriesUnder(base);

            // The export, in a process of the runner's.
            int channel[2];
            ASSERT_EQ(::pipe(channel), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(channel[0]);
                if (::setgroups(0, nullptr) != 0 || ::setresgid(runner, runner, runner) != 0
                    || ::setresuid(runner, runner, runner) != 0)
                    ::_exit(3);
                QString error;
                const bool written = platform::writePrivateFile(
                    QDir(base).filePath(QLatin1String(c.exported)),
                    [&](QIODevice &out, QString *) { return out.write(content) == content.size(); }, &error);
                const QByteArray said = (written ? "written\n" : "refused\n") + error.toUtf8();
                ::_exit(::write(channel[1], said.constData(), said.size()) == said.size() ? 0 : 4);
            }
            ::close(channel[1]);
            QByteArray said;
            char buffer[4096];
            for (ssize_t size; (size = ::read(channel[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, size);
            ::close(channel[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            const QString outcome = QString::fromUtf8(said);

            if (!c.made) {
                EXPECT_TRUE(outcome.startsWith(QLatin1String("refused\n"))) << outcome.toStdString();
                const QString expected = c.said ? QLatin1String(c.said)
                                                : QStringLiteral("its path passes through the link %1, made by %2: an "
                                                                 "export follows no link another user made")
                                                      .arg(QDir(base).filePath(QLatin1String(c.refusedLink)), colleagueSaid);
                EXPECT_TRUE(outcome.contains(expected)) << outcome.toStdString() << "\n" << expected.toStdString();
                EXPECT_EQ(entriesUnder(base), before) << "nothing is changed or made";
                QFile f(QDir(base).filePath(QStringLiteral("mine/notes.txt")));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), notes);
                continue;
            }
            EXPECT_EQ(outcome, QStringLiteral("written\n"));
            const QString made = QDir(base).filePath(QLatin1String(c.made));
            QFile f(made);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), content);
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_uid, runner);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            for (const Link &link : c.links)
                EXPECT_TRUE(QFileInfo(QDir(base).filePath(QLatin1String(link.at))).isSymLink()) << link.at;
            QStringList expected{QStringLiteral("notes.txt")};
            if (QLatin1String(c.made).endsWith(QLatin1String("new.txt")))
                expected.prepend(QStringLiteral("new.txt"));
            EXPECT_EQ(QDir(QDir(base).filePath(QStringLiteral("mine"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      expected)
                << "nothing left beside it";
        }
    }
}

// A workstation killed in the middle of a commit across several files
// leaves a super-journal (it lists the journals of the folder) and the
// journals: the super-journal is private like every file of the folder,
// and the next start clears them all.
TEST(CrashLeftovers, ASuperJournalOfAKilledCommitIsPrivateAndTheNextStartClearsIt)
{
    QTemporaryDir home;
    DbConfig config;
    config.dataDir = home.filePath("data");
    const mode_t previous = ::umask(022);
    server::openDatabase(config).reset();
    const QDir folder(config.dataDir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Commits across three files until killed.
        try {
            auto db = platform::Database::open(config, server::databaseNames());
            for (int i = 0;; ++i) {
                platform::Transaction tx(*db);
                db->exec("INSERT INTO PASSWORD.tbPasswordLog (EmployeeID, Message) VALUES ('K1', ?)", {QString(400, 'x')});
                db->exec("INSERT INTO Patient_Data.tbCounter (Name, Value) VALUES (?, 1)", {QStringLiteral("crash%1").arg(i)});
                db->exec("DELETE FROM Patient_Data.tbCounter WHERE Name = ?", {QStringLiteral("crash%1").arg(i)});
                db->exec("UPDATE REGISTER.tbSchemaVersion SET Version = Version");
                tx.commit();
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "the committing process failed: %s\n", e.what());
        }
        ::_exit(1);
    }
    // Catch a super-journal while it stands, then kill the commit.
    QStringList seen;
    int seenMode = -1;
    for (int tries = 0; tries < 200000 && seenMode < 0; ++tries)
        for (const QString &name : folder.entryList({"*-mj*"}, QDir::Files | QDir::Hidden)) {
            struct stat info {};
            if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &info) == 0) {
                seenMode = int(info.st_mode & 07777);
                seen << name;
            }
        }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_FALSE(seen.isEmpty()) << "no commit across files was seen";
    EXPECT_EQ(seenMode, 0600);

    server::openDatabase(config).reset();
    ::umask(previous);
    EXPECT_EQ(folder.entryList({"*-mj*", "*-journal"}, QDir::Files | QDir::Hidden), QStringList());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(modeOf(folder.filePath(name)), 0600) << name.toStdString();
}

}  // namespace tst_datafolder
