/*
 * Loads a generated set of SQLite benchmark files into a PostgreSQL database. main first asks
 * loadedStamp whether the target already holds this STAMP, and stops there if it does. Otherwise
 * it opens the files through BenchDb and recreates the database. Then, for every server database,
 * it passes each user table to copyTable, which streams SQLite rows as COPY text built by
 * appendCopyValue. Next it moves each serial sequence to one past its largest copied key, so a
 * table whose largest key is 500 gives 501 next and an empty one gives 1. Last it vacuums and
 * records the stamp.
 */
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <stdexcept>
#include <string>

#include "BenchDb.h"
#include "server/Server.h"

// ostrevanic-load-pg DATA_DIR DATABASE STAMP
// Copies a generated set of SQLite files into the PostgreSQL database
// DATABASE of the server that OSTREVANIC_TEST_PG names (made anew, unless it
// holds the rows of the files of that STAMP already), so the
// benchmarks compare both engines on the same rows. The schema comes from
// the client's own layer; the rows, the worklist keys included, are copied
// with COPY while triggers are off.

namespace {

// Owns one libpq connection, which the destructor closes. The constructor throws with libpq's
// message when the connection is not established.
class Pg {
public:
    explicit Pg(const std::string &conninfo) : m_conn(PQconnectdb(conninfo.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~Pg() { PQfinish(m_conn); }
    // Runs one statement and throws with the server's message and the SQL when the status is
    // neither a command nor a row result. With bindValue set, value goes as the only text
    // parameter $1 through PQexecParams; otherwise value is not used.
    void exec(const std::string &sql, const std::string &value = {}, bool bindValue = false)
    {
        const char *values[1] = {value.c_str()};
        PGresult *r = bindValue ? PQexecParams(m_conn, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0)
                                : PQexec(m_conn, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        // The message is copied out before PQclear frees the result that holds it.
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(error + " in " + sql);
    }
    PGconn *conn() { return m_conn; }

private:
    PGconn *m_conn;
};

// One value in COPY's text form.
void appendCopyValue(std::string &line, sqlite3_stmt *row, int c)
{
    // NULL becomes COPY's \N marker. Blobs become bytea hex text: for example, bytes 0x1f 0xa0 are
    // written as \\x1fa0, which COPY unescapes to \x1fa0.
    switch (sqlite3_column_type(row, c)) {
    case SQLITE_NULL:
        line += "\\N";
        return;
    case SQLITE_BLOB: {
        static const char hex[] = "0123456789abcdef";
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(row, c));
        line += "\\\\x";
        for (int i = 0; i < sqlite3_column_bytes(row, c); ++i) {
            // High nibble first, then low nibble, two hex digits per byte.
            line += hex[bytes[i] >> 4];
            line += hex[bytes[i] & 15];
        }
        return;
    }
    // Integers and reals fall through to the text path, since sqlite3_column_text returns their
    // text form.
    default:
        break;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, c));
    // The byte count is read after sqlite3_column_text, so it measures the text form. Backslash,
    // tab, newline and carriage return are COPY's escape, column and row separators, so they are
    // escaped: a value a<TAB>b is sent as a\tb.
    for (int i = 0, n = sqlite3_column_bytes(row, c); i < n; ++i) {
        switch (text[i]) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += text[i];
        }
    }
}

// Copies one SQLite table into the PostgreSQL table with the same schema-qualified name and
// returns the number of rows sent. The column list comes from the SQLite statement, so COPY takes
// the values in SQLite's column order even where PostgreSQL's order differs.
qint64 copyTable(sqlite3 *lite, Pg &pg, const QString &database, const QString &table)
{
    const std::string from = QStringLiteral("SELECT * FROM %1.%2").arg(database, table).toStdString();
    sqlite3_stmt *row = nullptr;
    if (sqlite3_prepare_v2(lite, from.c_str(), -1, &row, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(lite));
    std::string columns;
    for (int c = 0; c < sqlite3_column_count(row); ++c)
        columns += std::string(c ? ", " : "") + sqlite3_column_name(row, c);
    const std::string qualified = QStringLiteral("%1.%2").arg(database, table).toStdString();
    // The target is emptied first, so copying into a table that already has rows replaces them
    // rather than adding to them.
    pg.exec("TRUNCATE " + qualified);
    // COPY is started with PQexec rather than exec, because its success status, PGRES_COPY_IN,
    // would count as a failure in exec.
    PGresult *start = PQexec(pg.conn(), ("COPY " + qualified + " (" + columns + ") FROM STDIN").c_str());
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    const std::string refusal = PQresultErrorMessage(start);
    PQclear(start);
    if (!copying)
        throw std::runtime_error("copy of " + qualified + ": " + refusal);
    qint64 rows = 0;
    std::string buffer;
    while (sqlite3_step(row) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(row); ++c) {
            if (c)
                buffer += '\t';
            appendCopyValue(buffer, row, c);
        }
        buffer += '\n';
        ++rows;
        // Rows go out in chunks once the buffer passes 1 << 20 bytes (1,048,576), so a large table
        // never sits whole in memory.
        if (buffer.size() > (1 << 20)) {
            PQputCopyData(pg.conn(), buffer.data(), int(buffer.size()));
            buffer.clear();
        }
    }
    sqlite3_finalize(row);
    if (!buffer.empty())
        PQputCopyData(pg.conn(), buffer.data(), int(buffer.size()));
    // Ending the copy makes the server report the outcome in the first result that follows.
    PQputCopyEnd(pg.conn(), nullptr);
    PGresult *r = PQgetResult(pg.conn());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    // Any further results are drained so the connection is free for the next command.
    while ((r = PQgetResult(pg.conn())))
        PQclear(r);
    if (!ok)
        throw std::runtime_error("copy of " + qualified + ": " + error);
    return rows;
}

// The stamp of the files the database was loaded from; empty when none.
std::string loadedStamp(const QString &database)
{
    // Uses a connection of its own because the database may not exist yet. No server, no database,
    // no bench_stamp table, or a row count other than one all give the empty stamp, which main
    // never matches since it rejects an empty STAMP.
    PGconn *conn = PQconnectdb(benchPgConfig(database).toStdString().c_str());
    std::string stamp;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult *r = PQexec(conn, "SELECT stamp FROM public.bench_stamp");
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            stamp = PQgetvalue(r, 0, 0);
        PQclear(r);
    }
    PQfinish(conn);
    return stamp;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: ostrevanic-load-pg DATA_DIR DATABASE STAMP\n";
        return 2;
    }
    const QString dataDir = args.at(1);
    const QString database = args.at(2);
    const std::string stamp = args.at(3).toStdString();
    // STAMP must be digits only: 12345 passes, while 12a or an empty argument is refused.
    if (stamp.empty() || stamp.find_first_not_of("0123456789") != std::string::npos) {
        QTextStream(stderr) << "the stamp is a number (the files' time)\n";
        return 2;
    }
    // A database that was already loaded from this stamp is left untouched, and the program exits
    // with 0.
    if (loadedStamp(database) == stamp) {
        QTextStream(stdout) << database << " holds the rows of " << dataDir << " already\n";
        return 0;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        // The SQLite files are brought to the program's schema version first.
        BenchDb bench = BenchDb::sqlite(dataDir);

        recreatePgDatabase(database);
        Pg pg(benchPgConfig(database).toStdString());
        // The setting lasts for this session, so it covers every COPY sent through pg.
        pg.exec("SET session_replication_role = replica");  // the keys are copied as they are

        for (const QString &name : server::databaseNames()) {
            sqlite3_stmt *tables = nullptr;
            const std::string list =
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%%'")
                    .arg(name)
                    .toStdString();
            sqlite3_prepare_v2(bench.bare(), list.c_str(), -1, &tables, nullptr);
            while (sqlite3_step(tables) == SQLITE_ROW) {
                const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0)));
                // The schema version table is skipped, matched in any letter case.
                if (table.compare(QStringLiteral("tbSchemaVersion"), Qt::CaseInsensitive) == 0)
                    continue;
                const qint64 rows = copyTable(bench.bare(), pg, name, table);
                // Only tables above 10,000 rows are reported, which keeps the output short.
                if (rows > 10000)
                    QTextStream(stdout) << name << "." << table << ": " << rows << " rows\n";
            }
            sqlite3_finalize(tables);
        }
        // COPY leaves each serial key's sequence where the new database
        // started it: the next row saved would take a copied row's key.
        pg.exec("DO $$ DECLARE k record; BEGIN "
                "FOR k IN SELECT table_schema, table_name, column_name FROM information_schema.columns "
                "WHERE column_default LIKE 'nextval(%' AND table_schema NOT IN ('pg_catalog', 'information_schema') LOOP "
                "EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), COALESCE(MAX(%I), 0) + 1, false) FROM %I.%I', "
                "quote_ident(k.table_schema) || '.' || quote_ident(k.table_name), k.column_name, k.column_name, "
                "k.table_schema, k.table_name); "
                "END LOOP; END $$");
        // Vacuumed as autovacuum leaves a clinic's tables: index-only reads
        // then skip the rows.
        pg.exec("VACUUM ANALYZE");
        // The stamp is written only after every copy, the sequence step and the vacuum have
        // succeeded. It is bound as a parameter rather than spliced into the SQL.
        pg.exec("CREATE TABLE public.bench_stamp (stamp TEXT)");
        pg.exec("INSERT INTO public.bench_stamp VALUES ($1)", stamp, true);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "loading failed: " << e.what() << "\n";
        return 1;
    }
    QTextStream(stdout) << "loaded " << dataDir << " into " << database << " in " << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
