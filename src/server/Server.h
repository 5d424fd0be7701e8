#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

// What the database server holds and does: the schema of each database of
// the system, the stored procedures the client calls, the first-run data.
namespace server {

// The databases of the system, in the order they are opened.
QStringList databaseNames();

// The schema of every database (one definition per database, see schema/).
QList<platform::DatabaseDef> schema();

// Registers every stored procedure with the procedure registry (once).
void registerProcedures();

// Opens the configured databases, creates or upgrades their schema, seeds a
// database that was just created and registers the procedures.
std::unique_ptr<platform::Database> openDatabase(const platform::DbConfig &config);

// Loads the seed files of one database (:/seed/<Database>/<table>.csv).
void loadSeed(platform::Database &db, const QString &database);
// Loads the seed file of one table when the table is empty (an upgrade step
// that adds a table of reference rows calls it too). Returns the rows loaded.
int loadSeedTable(platform::Database &db, const QString &database, const QString &table);
// Loads one CSV file (a header row of column names, then rows) into a table;
// an empty field is stored as null. A field "today" or "today-N", with a
// time after it or not, is that day of the demo day, yyyy-MM-dd: the demo
// visits fall on the day the databases are created and the days before.
// Returns the number of rows.
int loadCsv(platform::Database &db, const QString &qualifiedTable, const QString &path);

// The day "today" stands for in seed files: the server's date when the
// rows are loaded, unless a day is set (tests pin the demo data to one
// day); an invalid date goes back to the server's.
void setDemoDay(const QDate &day);

}  // namespace server
