#include "platform/db/SqlDialect.h"
#include "platform/db/SqlDialectEngines.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QSysInfo>
#include <QThread>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/start/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/start/PrivateFiles.h"
#include "platform/db/SqliteJournals.h"
#include "platform/ui/Messages.h"
#include "platform/db/StoredTable.h"
#include "platform/Money.h"

namespace platform {

using namespace engines;

namespace {

// The end of the name SQLite's text of a statement writes at `from`, and
// the name it stands for: bare, or in "", [], `` or ''. -1 when there is
// none there.
int sqliteNameEnd(const QString &sql, int from, QString *name)
{
    if (from >= sql.size())
        return -1;
    const QChar open = sql.at(from);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    if (open == QLatin1Char('"') || open == QLatin1Char('[') || open == QLatin1Char('`') || open == QLatin1Char('\'')) {
        name->clear();
        for (int i = from + 1; i < sql.size(); ++i) {
            if (sql.at(i) != close) {
                name->append(sql.at(i));
                continue;
            }
            // A closing quote written twice stands for one (not in []).
            if (open != QLatin1Char('[') && i + 1 < sql.size() && sql.at(i + 1) == close) {
                name->append(close);
                ++i;
                continue;
            }
            return i + 1;
        }
        return -1;
    }
    int end = from;
    while (end < sql.size()
           && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_') || sql.at(end) == QLatin1Char('$')
               || sql.at(end).unicode() >= 0x80))
        ++end;
    *name = sql.mid(from, end - from);
    return end > from ? end : -1;
}

// SQLite's statement of an object, which begins with one of `heads`
// ("CREATE INDEX ", "CREATE TRIGGER ", ...) and the object's name, made
// again with the database named before the name, the rest as written;
// empty when the text does not begin so. A bare name stays bare, so the
// text is the same as before.
QString sqliteStatementIn(const QString &sql, std::initializer_list<QLatin1String> heads, const QString &database,
                          const QString &name)
{
    for (const QLatin1String head : heads) {
        if (!sql.startsWith(head, Qt::CaseInsensitive))
            continue;
        QString written;
        const int end = sqliteNameEnd(sql, int(head.size()), &written);
        if (end < 0 || written != name)
            return {};
        const bool bare = !QStringLiteral("\"[`'").contains(sql.at(head.size())) && isIdentifier(name);
        return head + database + QLatin1Char('.') + (bare ? name : quotedIdentifier(name)) + sql.mid(end);
    }
    return {};
}

// The objects of a kind (`type` "index", "trigger") SQLite keeps a
// statement of on a table, by name: their name and statement.
Recordset sqliteObjectsOn(Database &db, const QString &database, const QString &type, const QString &table)
{
    return db.query(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = ? AND lower(tbl_name) = lower(?) "
                                   "AND sql IS NOT NULL ORDER BY name")
                        .arg(database),
                    {type, table});
}

// The parts of SQLite's text of a CREATE TABLE between its outer
// parentheses (column definitions and table constraints), as written,
// split at the commas outside parentheses, quotes and comments.
QStringList sqliteTableParts(const QString &sql)
{
    QStringList parts;
    const int open = sql.indexOf(QLatin1Char('('));
    if (open < 0)
        return parts;
    int depth = 1, start = open + 1;
    for (int i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            QString ignored;
            const int end = sqliteNameEnd(sql, i, &ignored);
            if (end < 0)
                return {};
            i = end - 1;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? int(sql.size()) : end;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? int(sql.size()) : end + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            parts << sql.mid(start, i - start).trimmed();
            return parts;
        } else if (c == QLatin1Char(',') && depth == 1) {
            parts << sql.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

QString fileOf(const DbConfig &config, const QString &database)
{
    return QDir(config.dataDir).filePath(database + QStringLiteral(".sqlite"));
}

// Why the folder at `path` could not be made: what stands in the way where
// its path leaves what exists (a file, a folder this user may not write, a
// full or read-only disk). Empty when nothing can be told.
QString whyFolderNotMade(const QString &path)
{
    auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    QString part = QDir::cleanPath(QDir(path).absolutePath());
    QString missing;  // the first part of the path that does not exist
    struct stat info {};
    while (::lstat(QFile::encodeName(part).constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return QStringLiteral("%1 cannot be looked into (%2)").arg(QDir::toNativeSeparators(part), systemError());
        missing = part;
        const QString up = QFileInfo(part).path();
        if (up == part)
            return {};
        part = up;
    }
    const QString shown = QDir::toNativeSeparators(part);
    if (::stat(QFile::encodeName(part).constData(), &info) != 0)
        return QStringLiteral("%1 is a link to %2, which does not exist")
            .arg(shown, QDir::toNativeSeparators(QFileInfo(part).symLinkTarget()));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is a file, not a folder").arg(shown);
    if (::access(QFile::encodeName(part).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the folder %1 may not be written by this user (%2)").arg(shown, systemError());
    if (!missing.isEmpty() && ::mkdir(QFile::encodeName(missing).constData(), S_IRWXU) != 0)
        return QStringLiteral("%1 cannot be made (%2)").arg(QDir::toNativeSeparators(missing), systemError());
    if (!missing.isEmpty())
        ::rmdir(QFile::encodeName(missing).constData());
    return {};
}

// The SQLite library's handle behind Qt's driver; null when there is none.
sqlite3 *sqliteOf(const QSqlDatabase &handle)
{
    const QVariant native = handle.driver()->handle();
    if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(native.constData());
}

class SqliteDialect final : public SqlDialect {
public:
    ~SqliteDialect() override { forgetNativeStatements(); }

    // Reads rows straight from the SQLite library behind Qt's driver: the
    // windows' searches spend most of their time turning rows into values.
    bool nativeQuery(QSqlDatabase &handle, const QString &sql, const QVariantList &params, Recordset &out) const override
    {
        sqlite3 *db = sqliteOf(handle);
        if (!db)
            return false;
        sqlite3_stmt *&stmt = m_statements[sql];
        if (!stmt) {
            const QByteArray text = sql.toUtf8();
            const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
            if (rc != SQLITE_OK) {
                const QString error = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(stmt);
                m_statements.remove(sql);
                throw failure(error, QString::number(rc), sql);
            }
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (sqlite3_bind_parameter_count(stmt) != params.size())
            throw DbError(QStringLiteral("Parameter count mismatch"), sql);
        for (int i = 0; i < params.size(); ++i) {
            const QVariant v = bindValue(params.at(i));
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Bool:
                case QMetaType::Short:
                case QMetaType::UShort:
                    rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = v.toByteArray();
                    rc = sqlite3_bind_blob(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray text = v.toString().toUtf8();
                    rc = sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
        }
        // Columns are read after the first step: a statement prepared before
        // a schema change is prepared again by that step ("SELECT *" widens).
        int columnCount = -1;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (columnCount < 0) {
                columnCount = sqlite3_column_count(stmt);
                QStringList columns;
                for (int c = 0; c < columnCount; ++c)
                    columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
                out = Recordset(columns);
            }
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                const QString error = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_reset(stmt);
                throw failure(error, QString::number(rc), sql);
            }
            for (int c = 0; c < columnCount; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    out.addInt(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    out.addReal(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_BLOB:
                    out.addBlob(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c));
                    break;
                case SQLITE_NULL:
                    out.addNull();
                    break;
                default:
                    out.addText(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                }
            }
        }
        sqlite3_reset(stmt);
        return true;
    }

    void forgetNativeStatements(bool = false) const override
    {
        for (sqlite3_stmt *stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        m_statements.clear();
    }

    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    DbError::Kind failureKind(const QString &nativeCode) const override
    {
        switch (nativeCode.toInt() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return DbError::Kind::Busy;
        case SQLITE_READONLY: return DbError::Kind::ReadOnly;
        case SQLITE_FULL: return DbError::Kind::Full;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN: return DbError::Kind::Unreadable;
        default: return DbError::Kind::Statement;
        }
    }

    // Waits for another workstation's write lock as the busy timeout did
    // (up to 15 s), showing meanwhile that the program is waiting.
    static int waitWhileBusy(void *self, int attempt)
    {
        const auto *dialect = static_cast<const SqliteDialect *>(self);
        if (attempt == 0) {
            dialect->m_waited.start();
            dialect->m_waitShown = showWaiting();
        }
        if (dialect->m_waited.elapsed() >= kBusyTimeoutMs)
            return 0;
        static const int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
        sqlite3_sleep(attempt < int(std::size(steps)) ? steps[attempt] : 100);
        return 1;
    }

    void endWait() const override
    {
        if (m_waitShown) {
            m_waitShown = false;
            endWaiting();
        }
    }

    QString describeDatabase(const DbConfig &config, const QString &database) const override
    {
        return QStringLiteral("the database file %1").arg(QDir::toNativeSeparators(fileOf(config, database)));
    }

    void removeCrashLeftovers(const DbConfig &config) const override
    {
        // A dead journal may still name a super-journal: it goes first, so
        // that super-journal is found stale.
        removeDeadJournals(config.dataDir);
        removeStaleSuperJournals(config.dataDir);
    }

    void connect(QSqlDatabase &handle, const DbConfig &config, const QStringList &databases) const override
    {
        for (const QString &name : databases)
            if (!isIdentifier(name))
                throw DbError(QStringLiteral("Not a database name: %1").arg(name));
        // A path that names a file, or a folder every user shares, is no
        // data folder: it is said before anything there is changed.
        if (const QString problem = privateFolderProblem(config.dataDir); !problem.isEmpty())
            throw DbError(QStringLiteral("The data folder %1 %2.\nName a folder of the databases' own that belongs to this "
                                         "user (a new one is made); nothing was created or changed.")
                              .arg(QDir::toNativeSeparators(config.dataDir), problem));
        // Nor one that someone else could move away, to have a start set up
        // empty databases in its place: every folder above it, up to the
        // home folder (or to /), is held to the settings file's rule.
        if (const QStringList problems = trustProblems(config.dataDir, TrustedPath::dataFolder()); !problems.isEmpty())
            throw DbError(QStringLiteral("%1\nName a data folder reached through folders of your own or root's alone; "
                                         "nothing was created or changed.")
                              .arg(problems.join(QLatin1Char('\n'))));
        // Nor is a file of another user in it narrowed or written (a link
        // to one, or one root left there).
        QStringList ownFiles{QDir(config.dataDir).filePath(QStringLiteral("ostrevanic.sqlite")),
                             dataFolderMarkFile(config.dataDir)};
        for (const QString &name : databases)
            ownFiles << fileOf(config, name);
        for (const QString &file : ownFiles)
            if (const QString problem = othersFileProblem(file); !problem.isEmpty())
                throw DbError(QStringLiteral("The database file %1 %2.\nName a folder whose files are this user's; "
                                             "nothing was created or changed.")
                                  .arg(QDir::toNativeSeparators(file), problem));
        // A folder once set up is never set up anew: a file missing beside
        // the others was lost, and ATTACH would make it anew, empty. One that
        // no start finished setting up (no mark, every file empty) is.
        QStringList present, missing, presentFiles;
        for (const QString &name : databases)
            (QFileInfo::exists(fileOf(config, name)) ? present : missing) << name;
        for (const QString &name : present)
            presentFiles << fileOf(config, name);
        const bool holdsData = anyHoldsData(presentFiles);
        const bool setUp = holdsData || dataFolderMarkedSetUp(config.dataDir, databases);
        if (setUp && missing.isEmpty() && !holdsData)
            throw DbError(QStringLiteral("The data folder %1 was set up, but every database file in it is empty.\n"
                                         "Restore them from a backup; nothing was created or changed.")
                              .arg(QDir::toNativeSeparators(config.dataDir)));
        if (setUp && !missing.isEmpty()) {
            QStringList files;
            for (const QString &name : missing)
                files << QDir::toNativeSeparators(fileOf(config, name));
            throw DbError(QStringLiteral("The data folder %1 holds the system's databases, but %2 %3 missing.\n"
                                         "Restore %4 from a backup; nothing was created or changed.")
                              .arg(QDir::toNativeSeparators(config.dataDir), files.join(QStringLiteral(", ")),
                                   files.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                   files.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
        }
        // Patient data: the folder and its files are the user's alone. SQLite
        // makes a commit's super-journal (which lists the folder's journals)
        // and its temporary files with the process's umask, not the
        // database's mode as it does the journals: from here on the process
        // makes no file the group or others may read.
        ::umask(::umask(0) | S_IRWXG | S_IRWXO);
        // A folder the user named is made where its folder stands, alone.
        if (config.dataDirNamed)
            if (const QString problem = dataFolderParentProblem(config.dataDir); !problem.isEmpty())
                throw DbError(QStringLiteral("The settings name the data folder %1\nNothing was created or changed.").arg(problem));
        if (!makePrivateFolder(config.dataDir)) {
            const QString why = whyFolderNotMade(config.dataDir);
            throw DbError(QStringLiteral("Cannot create the database folder %1%2.\nName a folder this user may make.")
                              .arg(QDir::toNativeSeparators(config.dataDir), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
        const QDir dir(config.dataDir);
        const QString mainFile = dir.filePath(QStringLiteral("ostrevanic.sqlite"));
        for (const QString &name : present)
            makePrivateFile(fileOf(config, name), true);
        makePrivateFile(mainFile, true);
        // The main file stays empty; it makes a commit across the attached
        // files atomic (SQLite needs a main file for its super-journal).
        handle.setDatabaseName(mainFile);
        if (!handle.open())
            throw DbError(QStringLiteral("Cannot open the database folder %1: %2")
                              .arg(QDir::toNativeSeparators(config.dataDir), handle.lastError().text()));
        sqlite3_busy_handler(sqliteOf(handle), &SqliteDialect::waitWhileBusy, const_cast<SqliteDialect *>(this));
        // A file another program holds locked is waited for as a save
        // waits, then said in the same words.
        auto run = [this, &handle](const QString &sql, const QVariantList &params = {}) {
            QSqlQuery q(handle);
            q.prepare(sql);
            for (const QVariant &p : params)
                q.addBindValue(p);
            const bool done = q.exec();
            endWait();
            if (!done)
                throw failure(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
        };
        makePrivateFile(mainFile, false);
        run(QStringLiteral("PRAGMA journal_mode = DELETE"));
        run(QStringLiteral("PRAGMA foreign_keys = ON"));
        for (const QString &name : databases) {
            run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(name), {fileOf(config, name)});
            makePrivateFile(fileOf(config, name), false);
            run(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(name));
            // A bounded page cache per file (16 MiB): searches on a large
            // master file stay in memory without memory growing with it.
            run(QStringLiteral("PRAGMA %1.cache_size = -16384").arg(name));
        }
    }

    QString columnType(const ColumnDef &column) const override
    {
        switch (column.type) {
        // Text compares without regard to case, as on the hospital's server;
        // indexes on it then serve prefix LIKE searches too.
        // A search key is kept upper-case and compared byte by byte, as on
        // PostgreSQL, so that a prefix is one range there and here alike.
        case ColType::Text: return column.searchKey ? QStringLiteral("TEXT") : QStringLiteral("TEXT COLLATE NOCASE");
        case ColType::Int: return QStringLiteral("INTEGER");
        case ColType::BigInt: return QStringLiteral("INTEGER");
        case ColType::Real: return QStringLiteral("REAL");
        case ColType::Money: return QStringLiteral("REAL");
        case ColType::Date: return QStringLiteral("DATE");
        case ColType::DateTime: return QStringLiteral("DATETIME");
        case ColType::Blob: return QStringLiteral("BLOB");
        case ColType::Serial: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        }
        return QStringLiteral("TEXT");
    }

    // IMMEDIATE takes the write lock at once, so two writers queue on the
    // busy timeout instead of failing when a read lock would need upgrading.
    QString beginSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString nowExpr() const override { return QStringLiteral("datetime('now', 'localtime')"); }
    QString likeOperator() const override { return QStringLiteral("LIKE"); }
    QString todayExpr() const override { return QStringLiteral("date('now', 'localtime')"); }
    // Text columns compare without case, and a NOCASE index serves LIKE.
    QString caselessKey(const QString &column) const override { return column; }
    bool likeUsesIndex() const override { return true; }

    // GLOB is exact: every letter becomes a class of its cases; * ? [ are
    // taken as themselves inside a class.
    QString classMatchOperator() const override { return QStringLiteral("GLOB"); }
    QString classPattern(const QString &typed, TextMatch how) const override
    {
        return classPatternOf(typed, how == TextMatch::Contains ? QStringLiteral("*") : QString(), QStringLiteral("*"),
                              [](QChar c) {
                                  const bool special = c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[');
                                  return special ? QLatin1Char('[') + QString(c) + QLatin1Char(']') : QString(c);
                              });
    }

    // SQLite keeps dates as ISO text; binding the same text makes stored
    // and bound values compare and sort alike.
    QVariant bindValue(const QVariant &value) const override
    {
        if (value.isNull())
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return SqlDialect::bindValue(value);
    }

    bool tableExists(Database &db, const QString &database, const QString &table) const override
    {
        return db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)")
                            .arg(database),
                        {table})
                   .recordCount()
               > 0;
    }

    QStringList columnNames(Database &db, const QString &database, const QString &table) const override
    {
        QStringList names;
        // table_xinfo: a computed column is one of them too.
        Recordset rs = db.query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?, ?) WHERE hidden <> 1"), {table, database});
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString().toLower();
        return names;
    }

    QStringList indexNames(Database &db, const QString &database, const QString &table) const override
    {
        // The key's own index is made by the table's statement: it has none.
        QStringList names;
        const Recordset rs = sqliteObjectsOn(db, database, QStringLiteral("index"), table);
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString();
        return names;
    }

    QStringList indexNamesOf(Database &db, const QString &database) const override
    {
        QStringList names;
        const Recordset rs =
            db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND sql IS NOT NULL").arg(database));
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString();
        return names;
    }

    // SQLite keeps the statement that made an index as it was written from
    // the index's name on, after "CREATE INDEX " or "CREATE UNIQUE INDEX "
    // (without the database's name). Made again with the database named
    // before the index, it keeps the same text.
    QList<StoredIndex> storedIndexes(Database &db, const QString &database, const QString &table) const override
    {
        QList<StoredIndex> out;
        const Recordset rs = sqliteObjectsOn(db, database, QStringLiteral("index"), table);
        for (int i = 0; i < rs.recordCount(); ++i) {
            StoredIndex index{rs.at(i, 0).toString(), {}, {}};
            const Recordset columns =
                db.query(QStringLiteral("SELECT name FROM pragma_index_xinfo(?, ?) WHERE key = 1 AND cid >= 0 ORDER BY seqno"),
                         {index.name, database});
            for (int c = 0; c < columns.recordCount(); ++c)
                index.columns << columns.at(c, 0).toString();
            index.createSql = sqliteStatementIn(rs.at(i, 1).toString(),
                                                {QLatin1String("CREATE INDEX "), QLatin1String("CREATE UNIQUE INDEX ")}, database,
                                                index.name);
            out << index;
        }
        return out;
    }

    // Each column's definition as the table's statement writes it (an
    // ALTER TABLE ADD COLUMN is written into it too); one the text does not
    // show is written from the column's declared type.
    QList<StoredColumn> storedColumns(Database &db, const QString &database, const QString &table) const override
    {
        const QString sql =
            db.scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)").arg(database),
                      {table})
                .toString();
        QHash<QString, QString> written;
        for (const QString &part : sqliteTableParts(sql)) {
            QString name;
            if (sqliteNameEnd(part, 0, &name) > 0)
                written.insert(name.toLower(), part);
        }
        QList<StoredColumn> out;
        const Recordset rs = db.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, hidden FROM pragma_table_xinfo(?, ?) "
                                                     "ORDER BY cid"),
                                      {table, database});
        for (int i = 0; i < rs.recordCount(); ++i) {
            StoredColumn column{rs.at(i, 0).toString(), written.value(rs.at(i, 0).toString().toLower()),
                                rs.at(i, 4).toInt() == 2 || rs.at(i, 4).toInt() == 3};
            if (column.definitionSql.isEmpty()) {
                column.definitionSql = quotedIdentifier(column.name) + QLatin1Char(' ') + rs.at(i, 1).toString();
                if (rs.at(i, 2).toInt())
                    column.definitionSql += QStringLiteral(" NOT NULL");
                if (!rs.at(i, 3).isNull())
                    column.definitionSql += QStringLiteral(" DEFAULT ") + rs.at(i, 3).toString();
            }
            out << column;
        }
        return out;
    }

    // A trigger's statement as SQLite keeps it, with the database named
    // before its name as an index's.
    QList<StoredObject> storedTriggersAndConstraints(Database &db, const QString &database, const QString &table) const override
    {
        QList<StoredObject> out;
        const Recordset rs = sqliteObjectsOn(db, database, QStringLiteral("trigger"), table);
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QString name = rs.at(i, 0).toString(), sql = rs.at(i, 1).toString();
            out << StoredObject{QStringLiteral("trigger"), name,
                                sqliteStatementIn(sql, {QLatin1String("CREATE TRIGGER ")}, database, name), sql};
        }
        return out;
    }

    // A view naming the table (SQLite keeps no dependencies: its text is
    // read) and another table's foreign key to it.
    QStringList dependents(Database &db, const QString &database, const QString &table) const override
    {
        QStringList out;
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                       QRegularExpression::CaseInsensitiveOption);
        const Recordset views =
            db.query(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'view' ORDER BY name").arg(database));
        for (int i = 0; i < views.recordCount(); ++i)
            if (views.at(i, 1).toString().contains(named))
                out << QStringLiteral("the view %1.%2 (%3)").arg(database, views.at(i, 0).toString(), views.at(i, 1).toString());
        const Recordset keys = db.query(
            QStringLiteral("SELECT m.name, m.sql FROM %1.sqlite_master m WHERE m.type = 'table' AND lower(m.name) <> lower(?) "
                           "AND EXISTS (SELECT 1 FROM pragma_foreign_key_list(m.name, ?) f WHERE lower(f.\"table\") = lower(?)) "
                           "ORDER BY m.name")
                .arg(database),
            {table, database, table});
        for (int i = 0; i < keys.recordCount(); ++i)
            out << QStringLiteral("the foreign key of the table %1.%2 (%3)").arg(database, keys.at(i, 0).toString(), keys.at(i, 1).toString());
        return out;
    }

    // The old table is gone and the new one takes its very name: nothing
    // that names it needs writing again, and SQLite's check of every
    // trigger and view while renaming would refuse a trigger of another
    // table that names the old one, missing for that moment.
    void renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const override
    {
        db.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        try {
            SqlDialect::renameRebuiltTable(db, database, from, to);
        } catch (...) {
            db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            throw;
        }
        db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    }

    // SQLite takes a null in a key column other than an integer key, unless
    // the column says NOT NULL.
    bool keyHoldsNull(const ColumnDef &column) const override
    {
        return !column.notNull && column.type != ColType::Serial;
    }

    QString createIndexSql(const QString &database, const TableDef &table, const IndexDef &index) const override
    {
        QStringList columns = index.columns;
        if (index.byLength && !columns.isEmpty())
            columns.prepend(QStringLiteral("LENGTH(%1)").arg(columns.first()));
        return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2.%3 ON %4 (%5)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), database, index.name, table.name,
                 columns.join(QStringLiteral(", ")));
    }

    // A trigger lives in its table's file and reads that file's tables by
    // their plain names.
    QStringList createTriggerSql(const QString &database, const TriggerDef &trigger) const override
    {
        return {dropTriggerSql(database, trigger),
                QStringLiteral("CREATE TRIGGER %1.%2 %3 ON %4 FOR EACH ROW BEGIN %5 END")
                    .arg(database, trigger.name, triggerEventSql(trigger), trigger.table, trigger.body)};
    }
    QString dropTriggerSql(const QString &database, const TriggerDef &trigger) const override
    {
        return QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(database, trigger.name);
    }

    QString indexHint(const QString &index) const override { return QStringLiteral(" INDEXED BY ") + index; }

    // Each REAL amount rounded to its cents and added as integers: a sum of
    // doubles would drift (a thousand 0.10 give 99.9999999999986).
    QString moneySumSql(const QString &expression) const override
    {
        return QStringLiteral("(COALESCE(SUM(CAST(ROUND((%1) * 100) AS INTEGER)), 0) / 100.0)").arg(expression);
    }

private:
    static constexpr qint64 kBusyTimeoutMs = 15000;
    mutable QHash<QString, sqlite3_stmt *> m_statements;
    mutable QElapsedTimer m_waited;
    mutable bool m_waitShown = false;
};

}  // namespace

namespace engines {

std::unique_ptr<SqlDialect> makeSqliteDialect()
{
    return std::make_unique<SqliteDialect>();
}

}  // namespace engines
}  // namespace platform
