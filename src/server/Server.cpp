/*
 * Builds, opens and seeds the system's databases. schema() gathers one definition per database and
 * indexes each stored-number column in them; registerProcedures() registers the stored procedures
 * once per process. openDatabase() registers them, opens the databases named by schema(), applies
 * the schema with loadSeed as the seeding callback, then clears crash leftovers inside a write
 * transaction. Seeding reads the resource CSV files under :/seed/<Database>/, one per table, and
 * inserts them row by row, with empty fields stored as null and "today" fields turned into dates
 * counted back from a demo day.
 */
#include "server/Server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "platform/start/DataFolder.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/Schema.h"
#include "server/schema/StoredNumbers.h"

namespace server {

// Each call builds every database definition anew just to read its name, in schema()'s order.
QStringList databaseNames()
{
    QStringList names;
    for (const platform::DatabaseDef &def : schema())
        names << def.name;
    return names;
}

QList<platform::DatabaseDef> schema()
{
    QList<platform::DatabaseDef> defs{schemas::patientData(), schemas::buildFile(), schemas::vestrel(),
                                      schemas::registerDb(),  schemas::password(),  schemas::patientFiles(),
                                      schemas::billing(),     schemas::station()};
    // Every column that holds a drawn number is indexed: each draw looks the
    // number up everywhere (a database that gains such an index raises its version).
    for (platform::DatabaseDef &def : defs)
        schemas::indexStoredNumbers(def);
    return defs;
}

void registerProcedures()
{
    // The function-local flag makes every call after the first return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    procedures::registerCommon();
    procedures::registerPatientData();
    procedures::registerBuildFile();
    procedures::registerVestrel();
    procedures::registerRegister();
    procedures::registerVisits();
    procedures::registerRequestRecords();
    procedures::registerSearches();
    procedures::registerCharges();
    procedures::registerStation();
}

std::unique_ptr<platform::Database> openDatabase(const platform::DbConfig &config)
{
    registerProcedures();
    // The databases opened are the same ones that schema() defines in the next step.
    auto db = platform::Database::open(config, databaseNames());
    platform::applySchema(*db, schema(), loadSeed);
    // Every database is open and checked: what killed commits left behind
    // goes, while this write transaction keeps any other commit out. It
    // writes nothing of its own, so it ends without a commit.
    {
        const platform::Transaction tx(*db);
        db->dialect().removeCrashLeftovers(db->config());
    }
    if (config.backend == platform::DbConfig::Backend::Sqlite)
        platform::markDataFolderSetUp(config.dataDir, databaseNames());
    return db;
}

void loadSeed(platform::Database &db, const QString &database)
{
    // Files are listed by name, so a database's tables load in the alphabetical order of their
    // file names; completeBaseName drops the ".csv".
    const QDir dir(QStringLiteral(":/seed/") + database);
    for (const QString &file : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        loadSeedTable(db, database, QFileInfo(file).completeBaseName());
}

int loadSeedTable(platform::Database &db, const QString &database, const QString &table)
{
    const QString qualified = database + QLatin1Char('.') + table;
    const QString path = QStringLiteral(":/seed/%1/%2.csv").arg(database, table);
    // Returns 0 without loading when the file is missing or either name is not an identifier; the
    // names are checked because they go into the SQL text.
    if (!QFile::exists(path) || !platform::isIdentifier(database) || !platform::isIdentifier(table))
        return 0;
    // A table an upgrade step filled already keeps its rows.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(qualified)).toInt() > 0)
        return 0;
    return loadCsv(db, qualified, path);
}

static QDate &pinnedDemoDay()
{
    // A default-constructed QDate is invalid, so the server's date is used until setDemoDay sets a
    // valid day.
    static QDate day;
    return day;
}

void setDemoDay(const QDate &day)
{
    pinnedDemoDay() = day;
}

// "today-9 08:30:00" becomes "2026-12-05 08:30:00" on a demo day of 12/14/2026.
static QString demoDate(const QString &field, QDate &today, platform::Database &db)
{
    // For "today-9 08:30:00", group 1 is "9" and group 2 is " 08:30:00"; for "today" alone, group
    // 1 is empty, toInt() gives 0 and the day itself results.
    static const QRegularExpression relative(QStringLiteral("^today(?:-(\\d{1,4}))?( .*)?$"));
    const QRegularExpressionMatch m = relative.match(field);
    if (!m.hasMatch())
        return field;
    if (!today.isValid())
        today = pinnedDemoDay().isValid() ? pinnedDemoDay() : db.serverNow().date();
    return today.addDays(-m.captured(1).toInt()).toString(QStringLiteral("yyyy-MM-dd")) + m.captured(2);
}

// Splits one CSV line; fields may be quoted, with "" standing for a quote.
static QStringList splitCsv(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote anywhere outside quotes opens quoting, not only at a field's start. For example,
    // a,"b ""c""", yields a, then b "c", then an empty last field.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

int loadCsv(platform::Database &db, const QString &qualifiedTable, const QString &path)
{
    const QStringList parts = qualifiedTable.split(QLatin1Char('.'));
    if (parts.size() != 2 || !platform::isIdentifier(parts.at(0)) || !platform::isIdentifier(parts.at(1)))
        throw platform::DbError(QStringLiteral("Not a table name: %1").arg(qualifiedTable));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::DbError(QStringLiteral("Cannot read %1").arg(path));
    QTextStream in(&file);
    // Only the header row is trimmed; the data rows keep their spaces.
    const QStringList columns = splitCsv(in.readLine().trimmed());
    for (const QString &c : columns)
        if (!platform::isIdentifier(c))
            throw platform::DbError(QStringLiteral("Not a column name in %1: %2").arg(path, c));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(qualifiedTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    int rows = 0;
    QDate today;  // asked of the server once, when a file names it
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines are skipped and are not counted in the returned rows.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = splitCsv(line);
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) {
            // fields.value(i) gives an empty string for a short row, so a missing trailing field
            // becomes null, and fields beyond the header are dropped.
            const QString f = demoDate(fields.value(i), today, db);
            values << (f.isEmpty() ? QVariant() : QVariant(f));
        }
        db.exec(sql, values);
        ++rows;
    }
    return rows;
}

}  // namespace server
