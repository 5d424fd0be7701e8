#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/start/DbConfig.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/db/StoredTable.h"

namespace platform {

// Everything that differs between SQLite and PostgreSQL is decided here and
// nowhere else: connection set-up, column types, transactions, the server
// clock, counters and catalogue queries. Procedures and windows write
// portable SQL and never ask which engine runs.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    static std::unique_ptr<SqlDialect> create(DbConfig::Backend backend);

    virtual QString driverName() const = 0;
    // Opens the connection and makes every database reachable as "Name.table".
    virtual void connect(QSqlDatabase &handle, const DbConfig &config, const QStringList &databases) const = 0;

    // Where one of the system's databases lives, for a message that asks
    // the user to restore it ("the file .../REGISTER.sqlite").
    virtual QString describeDatabase(const DbConfig &config, const QString &database) const = 0;
    // The statements that make an empty database of a new installation
    // reachable by its name (PostgreSQL: its schema); run inside the
    // transaction that creates it.
    virtual QStringList createDatabaseSql(const QString &database) const { Q_UNUSED(database) return {}; }
    // Removes what killed commits left behind in the data folder; runs inside
    // a write transaction on every database, when no other commit can be
    // under way.
    virtual void removeCrashLeftovers(const DbConfig &config) const { Q_UNUSED(config) }

    virtual QString columnType(const ColumnDef &column) const = 0;
    virtual QString beginSql() const = 0;
    // Taken inside the transaction that creates or upgrades a database, so
    // two workstations starting at once do it one after the other; empty
    // when the transaction itself serialises writers.
    virtual QString schemaLockSql() const { return {}; }
    // Takes that lock; on a server whose lock another session holds (a
    // workstation's start), waits at most lockWaitMs(), saying in words
    // meanwhile (notice) that it waits, and then refuses naming the session
    // that holds it.
    virtual void lockSchema(Database &db) const;
    static constexpr int kSchemaLockWaitMs = 15000;
    // How long a start waits for a lock another session holds (the
    // schemas', a table an upgrade changes) before it gives up:
    // kSchemaLockWaitMs, or what setLockWaitMs set (a test's few seconds;
    // 0 sets kSchemaLockWaitMs again).
    static int lockWaitMs();
    static void setLockWaitMs(int ms);
    // Takes, for the rest of the transaction, the tables an upgrade is
    // about to change ("Database.table"), so that none of its statements
    // waits unseen behind another session that holds one (a long report, a
    // session left idle in a transaction). On a server each is tried every
    // tenth of a second rather than waited for there; after a second
    // notice() names the session that holds it (its program, user and since
    // when), and after lockWaitMs() the start is refused
    // (DbError::Kind::Busy) naming it, nothing changed. Nothing where the
    // transaction's own lock covers every table (SQLite: its write lock,
    // waited for by the busy handler).
    virtual void lockTablesToChange(Database &db, const QStringList &tables) const
    {
        Q_UNUSED(db)
        Q_UNUSED(tables)
    }
    // An expression for the server's local clock, as a date and time.
    virtual QString nowExpr() const = 0;
    // An expression for the server's local date.
    virtual QString todayExpr() const = 0;
    // The operator of a LIKE that ignores case, as the hospital's server
    // collation does ("LIKE" or "ILIKE").
    virtual QString likeOperator() const = 0;

    // A condition that `column` begins with (or holds) text a user typed.
    // Every character is taken as itself (% _ and \ too), and case is
    // ignored for every letter alike on both engines: the engines' own LIKE
    // folds only ASCII (SQLite) or folds by the server's locale (PostgreSQL),
    // so a letter outside ASCII that has a capital is matched through a
    // character class in a second, exact condition. The LIKE part keeps the
    // literal prefix an index can serve.
    enum class TextMatch { Prefix, Contains };
    struct Condition {
        QString sql;  // " AND "-able: no leading or trailing keyword
        QVariantList params;
    };
    // A condition that a search key (a column declared `searchKey`, holding
    // its text upper-case) begins with text a user typed, case ignored. The
    // typed text up to its first character outside ASCII, upper-cased, is a
    // range of the key's index on both engines, whatever the statement's
    // plan; from that character on, the text is matched as textMatch does.
    Condition keyPrefixMatch(const QString &keyColumn, const QString &typed) const;
    // On PostgreSQL, whose ILIKE no index serves, a prefix is a range of
    // caselessKey(column) for the text up to its first character outside
    // ASCII (all of it, mostly) and the exact match for the rest. An empty
    // text still leaves out a null column.
    Condition textMatch(const QString &column, const QString &typed, TextMatch how = TextMatch::Prefix) const;
    // A name column as searches by typed prefix compare and sort it, case
    // ignored, and as a caseless index (IndexDef::caseless) holds it: the
    // column itself on SQLite, whose text compares without case of ASCII
    // letters, and on PostgreSQL its ASCII letters upper-cased, in byte
    // order. A list ordered by it reads its first page from that index.
    virtual QString caselessKey(const QString &column) const = 0;
    // The LIKE pattern of textMatch (escape character '\'), for a caller
    // that builds its own statement around likeOperator().
    static QString likePattern(const QString &typed, TextMatch how = TextMatch::Prefix);
    // A value as it must be bound: dates go in one canonical form per engine,
    // a Money as the number its money column stores exactly.
    virtual QVariant bindValue(const QVariant &value) const;
    // The exact sum of a money expression over the rows, 0 when there are
    // none: summed in whole cents on SQLite, whose money columns are REAL,
    // and as NUMERIC on PostgreSQL. Read the result with Money::fromValue.
    virtual QString moneySumSql(const QString &expression) const = 0;

    // The failure of a statement as a window shows it: in words, with what
    // to do, for what the user can act on (busy, a clash with another
    // workstation, read-only, full, a value its field cannot hold); the
    // engine's text otherwise. `nativeCode` is the engine's code of the
    // failure (SQLite's result code, PostgreSQL's SQLSTATE).
    DbError failure(const QString &engineText, const QString &nativeCode, const QString &sql) const;
    // True when the connection itself is gone (a server that restarted or
    // stopped), not just the statement refused; `nativeCode` as for failure.
    virtual bool connectionLost(const QSqlDatabase &handle, const QString &nativeCode) const
    {
        Q_UNUSED(nativeCode)
        return !handle.isOpen();
    }
    // Where a server keeps what became of a transaction, so that a commit
    // the link lost can be learned once it is back: the statement reading
    // the id of the transaction under way (null while it has written
    // nothing), and the one reading the outcome of a bound id ("committed",
    // "aborted" or "in progress"). Empty where a commit is local (SQLite).
    virtual QString transactionIdSql() const { return {}; }
    virtual QString transactionStatusSql() const { return {}; }
    // True when the transaction under way can only roll back: one of its
    // statements failed, and the server would answer COMMIT with ROLLBACK.
    virtual bool transactionFailed(const QSqlDatabase &handle) const
    {
        Q_UNUSED(handle)
        return false;
    }
    // Called after every statement: ends the sign of waiting shown while
    // the statement waited for another workstation's lock.
    virtual void endWait() const {}

    // Runs a query through the engine's own library where that is faster
    // than Qt SQL, keeping its prepared statements; false when the engine
    // has no such path (the caller then runs it through Qt SQL).
    virtual bool nativeQuery(QSqlDatabase &handle, const QString &sql, const QVariantList &params, Recordset &out) const;
    // Drops the statements nativeQuery keeps (schema change, closing);
    // `sessionGoesOn`: on the session too, which stays open.
    virtual void forgetNativeStatements(bool sessionGoesOn = false) const { Q_UNUSED(sessionGoesOn) }
    // Sets up a session just opened (the first time and each time the
    // link is opened again): on a server, the clinic's time zone.
    virtual void sessionOpened(QSqlDatabase &handle, const DbConfig &config) const
    {
        Q_UNUSED(handle)
        Q_UNUSED(config)
    }

    virtual bool tableExists(Database &db, const QString &database, const QString &table) const = 0;
    // Existing column names, lower-cased.
    virtual QStringList columnNames(Database &db, const QString &database, const QString &table) const = 0;

    // The names of the table's indexes, as the engine keeps them, but those
    // the engine makes for the key itself.
    virtual QStringList indexNames(Database &db, const QString &database, const QString &table) const = 0;
    // The names of every index of the database, as indexNames gives them.
    virtual QStringList indexNamesOf(Database &db, const QString &database) const = 0;
    virtual QString dropIndexSql(const QString &database, const QString &index) const
    {
        return QStringLiteral("DROP INDEX %1.%2").arg(database, index);
    }
    // An index found on a table, as the engine's catalogue holds it: what
    // it takes to make it again on a table of the same name made anew.
    struct StoredIndex {
        QString name;
        // The table's columns it holds as they are (those of an expression
        // or a condition are not listed).
        QStringList columns;
        // The statement that makes it again as it was (columns, order,
        // uniqueness, condition), its name written as an identifier; empty
        // when the catalogue's definition is not of the form expected.
        QString createSql;
    };
    // The table's indexes but the key's own, by name.
    virtual QList<StoredIndex> storedIndexes(Database &db, const QString &database, const QString &table) const = 0;
    // What else the site gave a table, as StoredTable.h describes it: its
    // columns, its triggers (and constraints where the engine has them),
    // what depends on it from outside, and who may do what with it (empty,
    // and nothing to give again, where the engine has no privileges).
    virtual QList<StoredColumn> storedColumns(Database &db, const QString &database, const QString &table) const = 0;
    virtual QList<StoredObject> storedTriggersAndConstraints(Database &db, const QString &database,
                                                             const QString &table) const = 0;
    virtual QStringList dependents(Database &db, const QString &database, const QString &table) const = 0;
    // A table that inherits from the table, or a partition of it
    // (PostgreSQL): DROP TABLE refuses the one and drops the other with it,
    // but their rows are their own, kept by detaching them for the
    // upgrade. Its name with its schema, as identifiers, its definition,
    // and a partition's bound ("FOR VALUES FROM ... TO ...", "DEFAULT"),
    // empty for a table that inherits.
    struct Inheritor {
        QString table;
        QString definition;
        QString bound = {};
    };
    virtual QList<Inheritor> inheritors(Database &, const QString &, const QString &) const { return {}; }
    // How the table is partitioned ("PARTITION BY RANGE (idnum)",
    // PostgreSQL), empty for a table that is not: the table made anew is
    // partitioned alike, so that its partitions, detached for the upgrade,
    // are attached to it again.
    virtual QString partitioning(Database &, const QString &, const QString &) const { return {}; }
    // Lets this connection's reads of a table an upgrade makes anew see
    // every row whatever a site's row-level security says (PostgreSQL: the
    // owner held to the policies by FORCE ROW LEVEL SECURITY is freed of
    // them for the rest of the transaction, on the old table only; and a
    // read the policies would still filter fails rather than leave rows
    // behind). The statements that set back what it changed: on the table
    // (run while it is kept, when it is not made anew after all) and on the
    // session (run once the reads are done).
    struct EveryRowRead {
        QStringList table;
        QStringList session;
    };
    virtual EveryRowRead readEveryRow(Database &, const QString &, const QString &) const { return {}; }
    // The same for every table of `tables` ("Database.table") the
    // connection's role owns, for an upgrade's steps: each reads every row
    // of any of them, whatever the site's policies say (PostgreSQL: FORCE
    // ROW LEVEL SECURITY taken off each that has it, row_security off).
    // The statements that set it back once the steps are done; a table
    // made anew meanwhile is forced again by its name.
    virtual EveryRowRead readEveryRowOf(Database &, const QStringList &) const { return {}; }
    // What else the site set on the table where the engine has it, each to
    // be made again once the table made anew has its name (PostgreSQL: its
    // row-level security, policies, rules and publications, which are
    // required, and so is its replica identity; its comments (on the table,
    // its columns, constraints, rules, triggers and policies), storage
    // options, columns' storage, options and statistics targets, extended
    // statistics and the index it is clustered on).
    virtual QList<StoredObject> storedSettings(Database &, const QString &, const QString &) const { return {}; }
    virtual StoredPrivileges storedPrivileges(Database &, const QString &, const QString &) const { return {}; }
    virtual void restorePrivileges(Database &, const QString &, const QString &, const StoredPrivileges &) const {}
    // True when a primary key column of this definition can hold a null.
    virtual bool keyHoldsNull(const ColumnDef &column) const = 0;
    // Gives a table made anew under a passing name (`from`, the old one
    // dropped) its own name `to`, and its key and counters the names a new
    // installation gives them; a counter goes on after the largest value
    // copied into its column.
    virtual void renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const;
    // Gives the keys and counters of the database's tables (of `table`
    // alone when given) the names a new installation gives them, whichever
    // build named them: on PostgreSQL "<table>_pkey" and "<table>_<column>_seq".
    virtual void nameAsNew(Database &, const QString &, const QString & = {}) const {}
    // Whether the connection's role may change the database's tables: on
    // PostgreSQL only their owner (or a role acting as it) may. When not,
    // `owner` is the owning role as the catalogue tells it, and `self` the
    // connection's own.
    struct Ownership {
        bool mayChange = true;
        QString owner;
        QString self;
    };
    virtual Ownership ownership(Database &, const QString &) const { return {}; }
    // On a shared server, what only the owner may write: a database's
    // version and installation rows (a role that wrote them could stop or
    // rewind every workstation's start) and its counters' positions (a role
    // that set one back would break every save of its table). Run at the
    // owner's start, it takes from every other role, PUBLIC too, the
    // writing of those two tables (INSERT, UPDATE, DELETE, TRUNCATE, their
    // triggers, column grants too) and UPDATE (setval) on every counter of
    // `databases`; a save needs no more than USAGE of a counter. Nothing
    // when the connection does not own them, or on an engine without roles.
    // True when it took anything.
    virtual bool keepOwnersWrites(Database &, const QStringList &databases) const
    {
        Q_UNUSED(databases)
        return false;
    }
    // What the owner's start took away from the version and installation
    // tables of `databases`: a trigger, rule or row-level policy on them
    // (one a role given TRIGGER made, or a site's) would act on the rows
    // only that start writes, and could stop every upgrade. Each is dropped
    // (row-level security turned off with its policies), and returned with
    // its definition for the upgrade's notes. Nothing when the connection
    // does not own the tables, or on an engine without roles.
    struct DroppedObject {
        QString database;
        QString table;
        QString kind;  // "trigger", "rule", "policy", "row-level security"
        QString name;
        QString definition;
    };
    virtual QList<DroppedObject> dropOthersOnOwnersTables(Database &, const QStringList &databases) const
    {
        Q_UNUSED(databases)
        return {};
    }

    QString createTableSql(const QString &database, const TableDef &table) const;
    QString addColumnSql(const QString &database, const QString &table, const ColumnDef &column) const;
    virtual QString createIndexSql(const QString &database, const TableDef &table, const IndexDef &index) const = 0;
    // Drops the index when the database holds it in another form than
    // createIndexSql now makes (its caseless columns held as typed, or
    // without the columns it includes), so that it is made anew; true when
    // it did.
    virtual bool dropIndexOfOtherForm(Database &, const QString &, const IndexDef &) const { return false; }
    // Gathers the planner's statistics of a table anew where the engine
    // keeps some of an index's own (PostgreSQL: of the expressions it
    // indexes, gone with an index made anew until the server's next
    // analysis of the table, which a large table may not have for weeks).
    virtual void analyzeTable(Database &, const QString &, const QString &) const {}
    // Makes an index that serves a search for text anywhere in `column`
    // (TextMatch::Contains) where the engine has one: on PostgreSQL a
    // trigram index, once the pg_trgm extension is installed or can be.
    // False where there is none; that search then reads the table. Runs
    // inside the schema's transaction, which a refusal leaves usable.
    virtual bool createContainsIndex(Database &, const QString &, const QString &, const QString &,
                                     const QString &) const
    {
        return false;
    }
    // True where a list of the rows holding `typed` anywhere in a name is
    // best made by finding them all through that index and sorting them
    // (PostgreSQL, for a text of three letters or digits in a row), false
    // where the list's name index is read in order until the list is full
    // (SQLite, which has no index of the kind, and a text too short for a
    // trigram, which the index could only answer by reading all of itself).
    virtual bool findsContainedFirst(const QString &typed) const
    {
        Q_UNUSED(typed)
        return false;
    }
    // The statements that create (or replace) a trigger of `database`.
    virtual QStringList createTriggerSql(const QString &database, const TriggerDef &trigger) const = 0;
    // Drops the trigger where its table has it.
    virtual QString dropTriggerSql(const QString &database, const TriggerDef &trigger) const = 0;
    // Written after a table's name in FROM: makes the engine read the table
    // through that index where its planner could guess wrong; empty where
    // the engine plans from statistics of its own.
    virtual QString indexHint(const QString &index) const = 0;
    // A join that looks `table` (as `alias`) up once for each row of the
    // tables before it, through `index` (empty: its key), where `conditions` tie the two:
    // whatever the planner estimates, never a scan of the table. Its
    // `columns` are the ones the statement reads of it. SQLite reads the
    // table through the index after the rows before it (CROSS JOIN keeps
    // that order); PostgreSQL runs a lateral subquery it keeps apart, which
    // only a nested loop can join, each run an index look-up of one row's
    // values (a join it plans itself it may make a hash join over a scan of
    // the whole table, from an estimate of one row).
    virtual QString lookUpJoin(const QString &table, const QString &alias, const QString &index, const QString &columns,
                               const QString &conditions) const;
    // A count of the rows of `table` (as `alias`) that `conditions` match,
    // up to `bound` only, read through `index` whatever the planner
    // estimates: at most `bound` entries of the index, never the whole
    // table, wherever the matching rows lie in it. `order` is the index's
    // leading columns as it holds them (caselessKey for a caseless one), up
    // to one that no condition pins to a single value (the server leaves
    // the pinned ones out of the order); the conditions are a range of the
    // index. SQLite is told the index; PostgreSQL, which takes no hint,
    // counts the rows in the index's order, which it can only read from the
    // index, or by reading and sorting every row the conditions match (a
    // count without an order it ran as a scan of the table that stops at
    // the bound only when the rows lie early). Where the index holds every
    // column the conditions name as stored (IndexDef::included), it reads
    // the index alone.
    virtual QString countUpToSql(const QString &table, const QString &alias, const QString &index, const QString &order,
                                 const QString &conditions, int bound) const;
    // The two ways a list chosen by such a count reads its table: walking
    // an index in the list's order until the list is full (InOrder, for
    // many matches), or reading the range of the matches from the narrow
    // index and sorting them (Range, for few).
    enum class Road { InOrder, Range };
    // The first `limit` rows of `table` (as `alias`) that `within` and
    // `conditions` match, in `order`, read the `road` chosen through
    // `index` whatever the planner estimates: a SELECT of `columns` (every
    // column of the table the conditions, the order and the statement
    // around it name), to be read as a table in FROM under `alias`.
    // `within` (empty: none) is a range of `index` that keeps its order,
    // such as a name prefix on a name index walked by name; its values
    // come before those of `conditions`. SQLite is told the index.
    // PostgreSQL, which takes no hint and would choose the road from its
    // statistics (which know nothing of a name added since they were
    // gathered), is given one road only: InOrder reads `within` in `order`,
    // `conditions` asked as a value the server has no statistics of and
    // takes to hold for nearly every row, so that it plans to read about
    // the list's rows in order, which only the ordered index gives without
    // reading every row (a statistic saying the name is rare would make it
    // read and sort every row); Range reads the rows all the conditions
    // match in a subquery kept apart (OFFSET 0) that has no order to
    // follow, and sorts them.
    virtual QString boundedListSql(Road road, const QString &table, const QString &alias, const QString &index,
                                   const QString &columns, const QString &within, const QString &conditions,
                                   const QString &order, int limit) const;
    // Written at the end of a subquery: the engine plans it by itself,
    // neither merging it into the statement around it nor pushing that
    // statement's conditions into it (PostgreSQL: OFFSET 0); empty where
    // statements name their indexes (SQLite).
    virtual QString keptApart() const { return {}; }
    // Increments (or starts at 1) a named counter and returns its new value.
    virtual QString nextNumberSql() const;
    // INSERT that updates the row when its key exists already.
    QString upsertSql(const QString &qualifiedTable, const QStringList &columns, const QStringList &keyColumns) const;

protected:
    virtual DbError::Kind failureKind(const QString &nativeCode) const = 0;
    // The engine's operator matching a pattern that names each cased
    // letter outside ASCII as a class of its cases ("GLOB", "~"), and that
    // pattern; empty when the typed text has no such letter.
    virtual QString classMatchOperator() const = 0;
    virtual QString classPattern(const QString &typed, TextMatch how) const = 0;
    // The LIKE and, for letters outside ASCII, the exact class condition.
    Condition exactMatch(const QString &column, const QString &typed, TextMatch how) const;
    // A prefix as a range of `upperKey` (the column upper-cased in byte
    // order) for its ASCII head, and exactMatch of `column` when the text
    // goes on beyond it.
    Condition prefixMatch(const QString &upperKey, const QString &column, const QString &typed) const;
    // True when an index of the column serves a prefix LIKE of likeOperator().
    virtual bool likeUsesIndex() const = 0;
    // Cased letters outside ASCII: the engines' LIKE does not fold them alike.
    static bool needsClass(QChar c);
    static QString caseClass(QChar c);  // the distinct cases of c, e.g. "ñÑ"

    QString columnSql(const ColumnDef &column) const;
    // `within AND conditions`, or `conditions` alone when `within` is empty.
    static QString bothConditions(const QString &within, const QString &conditions);
    static QString triggerEventSql(const TriggerDef &trigger);
};

// A statement's "?" marks numbered "$1", "$2", ... as PostgreSQL takes them,
// but those inside quotes, as Qt's driver reads them.
QByteArray numberedParameters(const QByteArray &sql);

}  // namespace platform
