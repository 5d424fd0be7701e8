/*
 * Tests the platform database layer on each test backend, with each test getting a fresh
 * `TestDatabase` from the fixture. It covers naming tables as Database.Table across databases on
 * one connection, bound values and `Recordset` navigation, nested transactions, and registered
 * procedures called by their written names. It checks that counters stay distinct across threads,
 * that kept statements see columns added later, and that reads match Qt's own driver value for
 * value, including the Postgres server's bounded set of prepared statements. Further tests cover
 * schema upgrades, `addColumn`, case-blind text search, refusal of over-long or NUL-bearing text,
 * and the worded messages for locks, read-only or full files and deadlocks. Some standalone tests
 * check name normalisation, identifier checking and waiting on a busy database.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QGuiApplication>
#include <QSet>
#include <cmath>
#include <future>
#include <thread>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "platform/db/Schema.h"
#include "server/Server.h"
#include "support/TestDatabase.h"

namespace tst_database {

using platform::DbConfig;
using platform::DbError;
using platform::Recordset;

// The backend comes from the suite's parameter. `t` is declared before `db`, so it is fully built
// when `db` binds to its connection.
class DatabaseTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();
};

// The seeded hospital-info table holds one row. Column names are matched without regard to case,
// as "company" shows.
TEST_P(DatabaseTest, NamesObjectsByDatabaseAndTable)
{
    Recordset rs = db.query(QStringLiteral("SELECT Company, Address1 FROM Patient_Data.tbHospitalInfo"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("company"), QStringLiteral("OSTREVA GENERAL HOSPITAL"));

    // A join across two databases of the one connection.
    rs = db.query(QStringLiteral("SELECT m.LastName, c.Company FROM Patient_Data.tbOutPatient o "
                                 "JOIN Patient_Data.tbMaster m ON m.HospNum = o.HospNum "
                                 "JOIN BUILD_FILE.tbCoCompany c ON c.CompanyID = o.CompanyID "
                                 "WHERE o.IDNum = ?"),
                  {QStringLiteral("500003B")});
    // One outpatient row joins its master record and its company in another database, all through
    // a single bound key.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("LASTNAME"), QStringLiteral("SANTOS"));
    EXPECT_EQ(rs.text("Company"), QStringLiteral("NORTHSTAR MARINE"));
}

// The apostrophes and the SQL-looking first name are stored as plain text, and `QVariant()` stores
// a NULL.
TEST_P(DatabaseTest, BoundValuesKeepApostrophesAndNulls)
{
    db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("900001"), QStringLiteral("O'NEIL"), QStringLiteral("D'ARCY'); DROP TABLE x; --"), QVariant()});
    Recordset rs = db.query(QStringLiteral("SELECT * FROM Patient_Data.tbMaster WHERE LastName = ?"), {QStringLiteral("O'NEIL")});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("FirstName"), QStringLiteral("D'ARCY'); DROP TABLE x; --"));
    // A NULL is told apart by `isNull` but reads as empty text through `text`.
    EXPECT_TRUE(rs.isNull("MiddleName"));
    EXPECT_EQ(rs.text("MiddleName"), QString());  // null reads as empty text

    // The seeded O'BRIEN is found by a bound prefix search too.
    rs = db.query(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE LastName ")
                      + db.dialect().likeOperator() + QStringLiteral(" ?"),
                  {QStringLiteral("o'b%")});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("hospnum"), QStringLiteral("100002"));
}

// Five patients are seeded. The loop walks them in order, and reading a value once past the last
// row throws. `moveLast` and `movePrevious` step back, and `fieldIndex` counts from 0, so
// `LastName` is 1.
TEST_P(DatabaseTest, RecordsetWalksAndFindsColumnsWithoutCase)
{
    Recordset rs = db.query(QStringLiteral("SELECT HospNum AS HospNum, LastName FROM Patient_Data.tbMaster ORDER BY HospNum"));
    ASSERT_EQ(rs.recordCount(), 5);
    EXPECT_FALSE(rs.bof());
    QStringList seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen << rs.text("HOSPNUM");
    EXPECT_EQ(seen, (QStringList{"100001", "100002", "100003", "100004", "100005"}));
    EXPECT_THROW(rs.value("HospNum"), DbError);  // past the last row
    rs.moveLast();
    EXPECT_EQ(rs.text("lastname"), QStringLiteral("NUÑEZ"));
    rs.movePrevious();
    EXPECT_EQ(rs.text("hospnum"), QStringLiteral("100004"));
    EXPECT_THROW(rs.value("NoSuchColumn"), DbError);
    EXPECT_EQ(rs.fieldIndex("LASTNAME"), 1);

    // An empty result stands at both ends at once.
    Recordset none = db.query(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE HospNum = ?"), {QStringLiteral("x")});
    EXPECT_TRUE(none.eof());
    EXPECT_TRUE(none.bof());
    EXPECT_EQ(none.recordCount(), 0);
}

// Each guard below rolls back on destruction unless `commit` was called, and the counts cover two
// databases so both writes are seen.
TEST_P(DatabaseTest, RolledBackTransactionLeavesNothingInAnyDatabase)
{
    // Sums the rows of tables in two databases, so one number shows whether either insert
    // survived.
    const auto countRows = [this] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")).toInt()
               + db.scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoVessel")).toInt();
    };
    const int before = countRows();
    {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName) VALUES (?, ?)"), {"900002", "LOST"});
        db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {"V9", "MV LOST"});
        // no commit: the guard rolls back
    }
    EXPECT_EQ(countRows(), before);

    // A failure in a nested transaction rolls back the outer one as well.
    try {
        platform::Transaction outer(db);
        db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {"V8", "MV GONE"});
        {
            platform::Transaction inner(db);
            // The throw leaves both scopes. Unwinding destroys `inner` and then `outer`, and the
            // insert of V8 is undone as well.
            throw DbError(QStringLiteral("inner failure"));
        }
    } catch (const DbError &) {
    }
    EXPECT_EQ(countRows(), before);
    EXPECT_FALSE(db.inTransaction());

    {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {"V7", "MV KEPT"});
        tx.commit();
    }
    // Only the committed insert of V7 remains, one row more than at the start.
    EXPECT_EQ(countRows(), before + 1);
}

// The registered echo joins its first two arguments. The second is NULL and adds nothing, so every
// call reads "a". Any of the written forms below reaches the procedure; a name naming another
// database throws.
TEST_P(DatabaseTest, ProceduresAreCalledByTheNamesTheWindowsWrite)
{
    platform::Procedures::instance().add(
        QStringLiteral("Vestrel..spVes_TestEcho"),
        [](platform::Database &, const QVariantList &args) {
            return Recordset({QStringLiteral("Echo")}, {{platform::argText(args, 0) + platform::argText(args, 1)}});
        });
    // A bare name runs in the department's database.
    for (const char *name : {"Vestrel..spVes_TestEcho", "VESTREL..SPVES_TESTECHO", "vestrel.dbo.spVes_TestEcho", "VesTrel.spVes_TestEcho",
                             "spVes_TestEcho"}) {
        Recordset rs = db.call(QString::fromLatin1(name), {QStringLiteral("a"), QVariant()});
        ASSERT_EQ(rs.recordCount(), 1) << name;
        EXPECT_EQ(rs.text("echo"), QStringLiteral("a")) << name;
    }
    EXPECT_THROW(db.call(QStringLiteral("Vestrel..spVes_NoSuchProcedure")), DbError);
    EXPECT_THROW(db.call(QStringLiteral("REGISTER..spVes_TestEcho")), DbError);  // the database is part of the name
}

// Registered as a writing procedure, its body's insert is undone when the body throws, so the V6
// row is never seen.
TEST_P(DatabaseTest, WritingProcedureRollsBackWhenItFails)
{
    platform::Procedures::instance().add(
        QStringLiteral("BUILD_FILE..sp_TestFailingWrite"),
        [](platform::Database &d, const QVariantList &) -> Recordset {
            d.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {"V6", "HALF"});
            throw DbError(QStringLiteral("second write failed"));
        },
        platform::Procedures::Access::Writes);
    EXPECT_THROW(db.call(QStringLiteral("BUILD_FILE..sp_TestFailingWrite")), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"V6"}).toInt(), 0);
}

// A new counter starts at 1. Four threads then draw 40 numbers each on their own connections, and
// the 160 numbers must all differ. The next draw here must be 2 + 160 + 1 = 163, so no number was
// skipped.
TEST_P(DatabaseTest, CountersGiveDistinctNumbersToConcurrentConnections)
{
    const qint64 first = db.nextNumber(QStringLiteral("TestCounter"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(db.nextNumber(QStringLiteral("TestCounter")), 2);
    EXPECT_EQ(db.nextNumber(QStringLiteral("HospNum")), 100021);  // seeded start

    constexpr int kThreads = 4, kDraws = 40;
    std::vector<std::vector<qint64>> drawn(kThreads);
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            try {
                // Opened inside the thread that uses it.
                auto other = t.openAnother();  // a connection belongs to the thread that opens it
                for (int n = 0; n < kDraws; ++n)
                    drawn[i].push_back(other->nextNumber(QStringLiteral("TestCounter")));
            } catch (const DbError &e) {
                // The failure is kept rather than left to escape the thread, because an exception
                // escaping a `std::thread` ends the program.
                errors[i] = e.message().toStdString();
            }
        });
    for (auto &th : threads)
        th.join();
    QSet<qint64> all;
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(errors[i], "");
        for (qint64 v : drawn[i])
            all.insert(v);
    }
    EXPECT_EQ(all.size(), kThreads * kDraws);
    EXPECT_EQ(db.nextNumber(QStringLiteral("TestCounter")), 2 + kThreads * kDraws + 1);
}

// The same select text is read before and after a column is added, so a kept statement must pick
// up the new column rather than return the old shape.
TEST_P(DatabaseTest, KeptStatementsSeeAColumnAddedSinceTheyRan)
{
    const QString sql = QStringLiteral("SELECT * FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?");
    const int before = db.query(sql, {"V001"}).fieldCount();
    db.exec(QStringLiteral("UPDATE BUILD_FILE.tbCoVessel SET VesselName = ? WHERE VesselCode = ?"), {"MV BLUE HORIZON", "V001"});
    db.exec(QStringLiteral("ALTER TABLE BUILD_FILE.tbCoVessel ADD COLUMN Flag VARCHAR(20)"));  // as another workstation would
    db.exec(QStringLiteral("UPDATE BUILD_FILE.tbCoVessel SET VesselName = ? WHERE VesselCode = ?"), {"MV BLUE HORIZON", "V001"});
    Recordset rs = db.query(sql, {"V001"});
    EXPECT_EQ(rs.fieldCount(), before + 1);
    EXPECT_TRUE(rs.hasField("flag"));
    // A result with no rows still reports its columns, the new one included.
    rs = db.query(QStringLiteral("SELECT * FROM BUILD_FILE.tbCoVessel WHERE 1 = 0 AND VesselCode = ?"), {"V001"});
    EXPECT_TRUE(rs.hasField("Flag"));  // the columns of an empty result too
}

// Reads go through the engine's own library; each value must come as Qt's
// driver gives it, whatever the column's type, and each bound value must
// mean what it meant there, a "?" inside quotes left as it stands.
TEST_P(DatabaseTest, ReadsGiveEveryTypeAsQtsDriverDoes)
{
    // Postgres gets a cast for each type; the SQLite text uses fewer casts and no time, numeric or
    // real columns. In both, the quoted '?' is not a placeholder, so the values below line up with
    // the unquoted ones only: 17 for Postgres, 13 for SQLite.
    const bool pg = GetParam() == DbConfig::Backend::Postgres;
    // The quoted "?" stays in the text: it must not be taken for a value.
    const QString sql = pg ? QStringLiteral(
        "SELECT CAST(? AS TEXT) AS t, CAST(? AS INTEGER) AS i, CAST(? AS BIGINT) AS b, CAST(? AS SMALLINT) AS s, "
        "CAST(? AS BOOLEAN) AS yes, CAST(? AS DOUBLE PRECISION) AS d, CAST(? AS NUMERIC(14,2)) AS n, "
        "CAST(? AS DATE) AS day, CAST(? AS TIMESTAMP) AS stamp, CAST(? AS VARCHAR(20)) AS v, "
        "CAST(? AS TIMESTAMP) AS fraction, CAST(? AS TIMESTAMP) AS whole, CAST(? AS TIME) AS clock, "
        "CAST(? AS BYTEA) AS bytes, CAST('?' AS CHAR(3)) AS mark, "
        "CAST(NULL AS INTEGER) AS noint, CAST(NULL AS TEXT) AS notext, CAST(NULL AS DATE) AS noday, "
        "CAST(? AS NUMERIC(15,2)) AS large, CAST(? AS REAL) AS single, COUNT(*) OVER () AS counted, "
        "CAST(? AS TEXT) IS NULL AS unbound")
                           : QStringLiteral(
        "SELECT CAST(? AS TEXT) AS t, CAST(? AS INTEGER) AS i, CAST(? AS INTEGER) AS b, CAST(? AS INTEGER) AS s, "
        "? AS yes, CAST(? AS REAL) AS d, CAST(? AS REAL) AS n, ? AS day, ? AS stamp, ? AS v, "
        "? AS fraction, ? AS bytes, '?' AS mark, NULL AS noint, "
        "COUNT(*) OVER () AS counted, ? IS NULL AS unbound");
    // The big integer is 2^53 + 1, which a double cannot hold exactly, so it must come back as an
    // exact integer.
    QVariantList params{QStringLiteral("O'NEIL ? ñandú"), 42, qlonglong(9007199254740993), 7, true, 0.1,
                        QStringLiteral("1234.56"), QDate(2026, 12, 16), QStringLiteral("2026-12-16 09:08:07"),
                        QStringLiteral("EXACT")};
    if (pg)
        params << QStringLiteral("2026-12-16 23:59:59.123456") << QStringLiteral("2026-02-03 04:05:06")
               << QStringLiteral("10:11:12.5") << QStringLiteral("\\x00ff41") << QStringLiteral("1234567890123.45")
               << QStringLiteral("0.1");
    else
        params << QStringLiteral("2026-12-16 23:59:59.123") << QByteArray("\x00\xff\x41", 3);
    // A null of string type binds as NULL, so the last column, `? IS NULL`, reads true.
    params << QVariant(QMetaType::fromType<QString>());
    // Twice: prepared, then kept.
    for (int run = 0; run < 2; ++run) {
        const Recordset native = db.query(sql, params);
        // Qt's query runs on the layer's own connection and binds each value through the dialect,
        // so both sides get the same input.
        QSqlQuery q(db.handle());
        ASSERT_TRUE(q.prepare(sql));
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, db.dialect().bindValue(params.at(i)));  // as the driver's road binds them
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        ASSERT_TRUE(q.next());
        ASSERT_EQ(native.recordCount(), 1);
        ASSERT_EQ(native.fieldCount(), q.record().count());
        // The driver's values are gathered into a `Recordset` with the same columns, so both sides
        // are compared through `at(row, column)`.
        Recordset driver(native.columns());
        for (int c = 0; c < q.record().count(); ++c)
            driver.addValue(q.value(c));
        for (int c = 0; c < native.fieldCount(); ++c) {
            const QVariant mine = native.at(0, c), theirs = driver.at(0, c);
            EXPECT_EQ(q.record().fieldName(c), native.fieldName(c));
            // Qt's driver reads a positive BIGINT unsigned; it comes signed
            // here, as from SQLite.
            if (theirs.typeId() == QMetaType::ULongLong) {
                EXPECT_EQ(mine.typeId(), QMetaType::LongLong) << qPrintable(native.fieldName(c));
            } else {
                EXPECT_EQ(mine.metaType(), theirs.metaType()) << qPrintable(native.fieldName(c));
            }
            EXPECT_EQ(mine, theirs) << qPrintable(native.fieldName(c) + ": " + mine.toString() + " against " + theirs.toString());
        }
        EXPECT_EQ(native.textAt(0, QStringLiteral("t")), QStringLiteral("O'NEIL ? ñandú"));
        EXPECT_EQ(native.at(0, QStringLiteral("b")).toLongLong(), qlonglong(9007199254740993));
        EXPECT_EQ(native.textAt(0, QStringLiteral("mark")).trimmed(), QStringLiteral("?"));
        EXPECT_TRUE(native.at(0, QStringLiteral("unbound")).toBool());
    }
    // The layer's prepared statements have names starting with "ost". Exactly one of them holds
    // this text, so both runs used the same statement.
    if (pg) {  // read through libpq: prepared under a name of its own, not Qt's
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'ost%' "
                                          "AND statement LIKE '%AS unbound'"))
                      .at(0, 0)
                      .toInt(),
                  1);
    }
}

// Each type the server's catalogue holds reads through the layer as Qt's
// driver reads it, type and value (a date and time in the workstation's
// zone, whatever the session's), values not being numbers included, with
// and without bound values; a fraction bound to a whole number is rounded
// as the driver's road rounds it, and a read of two statements gives the
// first one's rows.
TEST_P(DatabaseTest, EveryTypeReadsAsThroughQtsDriver)
{
    // Catalogue types exist only on the Postgres server.
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "the server's types";
    // The values of one statement both ways: through the layer and through
    // Qt's driver, on the same session.
    const auto compare = [&](const QString &sql, const QVariantList &params) {
        SCOPED_TRACE(sql.toStdString());
        // When the layer throws, a failure is recorded and the comparison is skipped, because
        // there is nothing to compare.
        Recordset mine;
        try {
            mine = db.query(sql, params);
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
            return;
        }
        // As Qt's road runs it: a statement without values as it stands.
        QSqlQuery q(db.handle());
        if (params.isEmpty()) {
            ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
        } else {
            ASSERT_TRUE(q.prepare(sql));
            for (int i = 0; i < params.size(); ++i)
                q.bindValue(i, params.at(i));
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        }
        ASSERT_EQ(mine.fieldCount(), q.record().count());
        // Qt's road keeps the driver's values in a recordset as the layer does.
        Recordset driver(mine.columns());
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                driver.addValue(q.value(c));
        // Both sides must give the same number of rows before any cell is compared.
        ASSERT_EQ(mine.recordCount(), driver.recordCount());
        for (int row = 0; row < driver.recordCount(); ++row) {
            for (int c = 0; c < mine.fieldCount(); ++c) {
                const QVariant a = mine.at(row, c), b = driver.at(row, c);
                const QString column = mine.fieldName(c);
                // Positive BIGINTs come signed, as from SQLite, where Qt reads them unsigned.
                if (b.typeId() == QMetaType::ULongLong) {
                    EXPECT_EQ(a.typeId(), QMetaType::LongLong) << qPrintable(column);
                    EXPECT_EQ(a.toULongLong(), b.toULongLong()) << qPrintable(column);
                    continue;
                }
                // A null is a null, of no type, as on SQLite.
                if (b.isNull()) {
                    EXPECT_TRUE(a.isNull()) << qPrintable(column);
                    continue;
                }
                EXPECT_EQ(a.metaType(), b.metaType()) << qPrintable(column + ": " + a.typeName() + " against " + b.typeName());
                if (b.typeId() == QMetaType::Double && std::isnan(b.toDouble())) {
                    EXPECT_TRUE(std::isnan(a.toDouble())) << qPrintable(column + ": " + a.toString());
                } else if (b.typeId() == QMetaType::QDateTime) {
                    // The same moment, shown at the same clock.
                    EXPECT_EQ(a.toDateTime(), b.toDateTime()) << qPrintable(column);
                    // Equal moments could still show different clocks; equal ISO text also pins
                    // the offset.
                    EXPECT_EQ(a.toDateTime().toString(Qt::ISODateWithMs), b.toDateTime().toString(Qt::ISODateWithMs))
                        << qPrintable(column);
                } else {
                    EXPECT_EQ(a, b) << qPrintable(column + ": " + a.toString() + " against " + b.toString());
                }
            }
        }
    };
    // A sample of every base type, by the catalogue's name, each as text
    // the type reads.
    const QList<std::pair<const char *, const char *>> samples{
        {"bool", "t"}, {"bytea", "\\x00ff41"}, {"char", "x"}, {"name", "tbmaster"}, {"int8", "-9007199254740993"},
        {"int8", "9007199254740993"}, {"int2", "-32768"}, {"int4", "2147483647"}, {"text", "O'NEIL"}, {"oid", "4000000000"},
        {"oid", "1259"}, {"regproc", "now"}, {"regclass", "pg_class"}, {"xid", "4000000000"}, {"xid", "745"}, {"cid", "7"},
        {"tid", "(1,2)"}, {"json", "{\"a\": 1}"}, {"jsonb", "{\"a\": [1, 2]}"}, {"xml", "<a>1</a>"}, {"point", "(1,2)"},
        {"float4", "0.1"}, {"float4", "NaN"}, {"float4", "-Infinity"}, {"float8", "0.1"}, {"float8", "NaN"},
        {"float8", "Infinity"}, {"float8", "-Infinity"}, {"float8", "1e308"}, {"money", "12.34"}, {"macaddr", "08:00:2b:01:02:03"},
        {"inet", "192.168.0.1"}, {"cidr", "10.0.0.0/8"}, {"bpchar", "ab"}, {"varchar", "ñandú"}, {"date", "2026-12-17"},
        {"time", "03:54:01.5"}, {"timetz", "03:54:01+08"}, {"timestamp", "2026-12-17 03:54:01.123"},
        {"timestamptz", "2026-12-16 19:54:01+00"}, {"timestamptz", "2026-12-17 03:54:01.5+08"},
        {"timestamptz", "2026-06-30 23:59:59-07"}, {"interval", "1 day 02:03:04"}, {"bit", "1"}, {"varbit", "101"},
        {"numeric", "1234567890123.45"}, {"numeric", "NaN"}, {"numeric", "Infinity"}, {"numeric", "-Infinity"},
        {"uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}, {"int4range", "[1,5)"}, {"_int4", "{1,2}"}, {"_text", "{a,b}"},
        {"tsvector", "a b"}, {"pg_lsn", "16/B374D848"}, {"date", "infinity"}, {"timestamp", "-infinity"},
    };
    // The session's zone is another than the workstation's while it reads.
    for (const char *zone : {"America/Los_Angeles", "Asia/Manila"}) {
        // `SET LOCAL` lasts only until the transaction ends, so `rollback` restores the session's
        // own zone after each pass.
        db.begin();
        db.exec(QStringLiteral("SET LOCAL TIME ZONE '%1'").arg(QLatin1String(zone)));
        for (const auto &[type, text] : samples) {
            // Doubling each apostrophe keeps the sample a single SQL string literal: "O'NEIL"
            // becomes 'O''NEIL'.
            const QString literal = QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"));
            compare(QStringLiteral("SELECT CAST('%1' AS %2) AS value, CAST(NULL AS %2) AS none").arg(literal, QLatin1String(type)), {});
            // The same sample bound as text and cast on the server, so a bound read and a literal
            // read of each type are both covered.
            compare(QStringLiteral("SELECT CAST(CAST(? AS text) AS %1) AS value, CAST(NULL AS %1) AS none").arg(QLatin1String(type)),
                    {QString::fromUtf8(text)});
        }
        db.rollback();
    }
    // Fractions and values that are no numbers bound where the statement
    // wants a whole number or a number.
    for (const double value : {2.5, -2.5, 6.49, 5.5, 7.0}) {
        compare(QStringLiteral("SELECT CAST(? AS INTEGER) AS whole"), {value});
        compare(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE LENGTH(HospNum) = ? ORDER BY HospNum"), {value});
    }
    for (const double value : {0.1, qQNaN(), qInf(), -qInf()})
        compare(QStringLiteral("SELECT CAST(? AS DOUBLE PRECISION) AS number"), {value});
    // Two statements without values: the rows of the first.
    compare(QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster ORDER BY HospNum; SELECT 1 AS other"), {});
}

// A session that runs many different reads keeps a bounded number of them
// prepared on the server, and a dropped one is prepared again when it is
// read next.
TEST_P(DatabaseTest, TheServerKeepsABoundedNumberOfPreparedReads)
{
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "statements kept by the server";
    // Counts the statements the layer currently keeps prepared on the server.
    const auto kept = [&] {
        return db.query(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'ost%'")).at(0, 0).toInt();
    };
    const QString first = QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?");
    EXPECT_EQ(db.query(first, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
    // 450 distinct reads, each with a different column name, so none reuses another's statement.
    // The count kept must never pass 200.
    for (int i = 0; i < 450; ++i) {
        // A statement of its own each time: the column's name differs.
        const Recordset rs = db.query(QStringLiteral("SELECT CAST(? AS INTEGER) AS n%1").arg(i), {i});
        ASSERT_EQ(rs.at(0, 0).toInt(), i);
        ASSERT_LE(kept(), 200);
    }
    // By now more than 200 other reads have run since `first`; reading it again must still give
    // the same answer.
    EXPECT_EQ(db.query(first, {QStringLiteral("100002")}).textAt(0, QStringLiteral("LastName")), QStringLiteral("O'BRIEN"));
}

TEST_P(DatabaseTest, ServerClockIsReadable)
{
    const QDateTime now = db.serverNow();
    ASSERT_TRUE(now.isValid());
    // The server clock must be within two minutes of this machine's clock.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);
}

// A test database of its own, to show an upgrade in place.
static platform::DatabaseDef upgradeDef(int version)
{
    using platform::ColType;
    // The test database's name, the version the definition claims, its tables and its migrations.
    platform::DatabaseDef def{QStringLiteral("UPGRADE_TEST"), version, {}, {}};
    platform::TableDef people{QStringLiteral("tbPeople"),
                              {{QStringLiteral("Code"), ColType::Text, 10}, {QStringLiteral("Name"), ColType::Text, 50}},
                              {QStringLiteral("Code")},
                              {}};
    // Version 2 adds a column and an index to `tbPeople`, a new table, and migration 2, which
    // fills `Remarks` for rows that existed before.
    if (version >= 2) {
        people.columns << platform::ColumnDef{QStringLiteral("Remarks"), ColType::Text, 100};
        people.indexes << platform::IndexDef{QStringLiteral("ixPeopleName"), {QStringLiteral("Name")}, false};
        def.tables << platform::TableDef{QStringLiteral("tbNotes"), {{QStringLiteral("Note"), ColType::Text}}, {}, {}};
        def.migrations << platform::Migration{2, [](platform::Database &d) {
            d.exec(QStringLiteral("UPDATE UPGRADE_TEST.tbPeople SET Remarks = ? WHERE Remarks IS NULL"), {"migrated"});
        }};
    }
    // Prepended after version 2 has appended `tbNotes`, so `tbPeople` is always the first table.
    def.tables.prepend(people);
    return def;
}

// `applySchema` returns the names of the databases it created. It returns them on the first run
// and nothing on an upgrade or a repeat, and it throws when the definition's version is older than
// the database.
TEST_P(DatabaseTest, SchemaUpgradeKeepsRows)
{
    const QStringList names{QStringLiteral("UPGRADE_TEST")};
    {
        // Each version gets its own connection, closed at the end of its block before the next one
        // opens.
        auto v1 = platform::Database::open(t.config(), names);
        EXPECT_EQ(platform::applySchema(*v1, {upgradeDef(1)}), names);  // created from nothing
        v1->exec(QStringLiteral("INSERT INTO UPGRADE_TEST.tbPeople (Code, Name) VALUES (?, ?)"), {"A1", "KEPT"});
    }
    {
        auto v2 = platform::Database::open(t.config(), names);
        EXPECT_TRUE(platform::applySchema(*v2, {upgradeDef(2)}).isEmpty());  // upgraded, not created
        Recordset rs = v2->query(QStringLiteral("SELECT Code, Name, Remarks FROM UPGRADE_TEST.tbPeople"));
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.text("Name"), QStringLiteral("KEPT"));
        EXPECT_EQ(rs.text("Remarks"), QStringLiteral("migrated"));
        v2->exec(QStringLiteral("INSERT INTO UPGRADE_TEST.tbNotes (Note) VALUES (?)"), {"new table"});
        // Opening again at the same version changes nothing.
        EXPECT_TRUE(platform::applySchema(*v2, {upgradeDef(2)}).isEmpty());
        // An older program refuses a newer database rather than touch it.
        EXPECT_THROW(platform::applySchema(*v2, {upgradeDef(1)}), DbError);
    }
}

// Adding a column whose name already exists in another case does nothing. A name that is not a
// plain identifier throws before any SQL runs, so all five seeded rows remain.
TEST_P(DatabaseTest, AddColumnAcceptsOnlyPlainNames)
{
    platform::addColumn(db, QStringLiteral("Patient_Data"), QStringLiteral("tbMaster"),
                        {QStringLiteral("ExtraNote"), platform::ColType::Text, 20});
    db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET ExtraNote = ? WHERE HospNum = ?"), {"x", "100001"});
    platform::addColumn(db, QStringLiteral("Patient_Data"), QStringLiteral("tbMaster"),
                        {QStringLiteral("extranote"), platform::ColType::Text, 20});  // exists: nothing happens
    EXPECT_THROW(platform::addColumn(db, QStringLiteral("Patient_Data"), QStringLiteral("tbMaster"),
                                     {QStringLiteral("x TEXT); DROP TABLE Patient_Data.tbMaster; --"), platform::ColType::Text}),
                 DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")).toInt(), 5);
}

// What a user types into a name or code search matches as text, and case is
// ignored alike for every letter on both engines.
TEST_P(DatabaseTest, TypedSearchTextMatchesAsTextIgnoringCaseOfEveryLetter)
{
    // The probe table is created with the dialect's own table text, so each engine gets its own
    // form.
    const platform::TableDef probe{QStringLiteral("tbMatchProbe"), {{QStringLiteral("Name"), platform::ColType::Text, 40}}, {}, {}};
    db.exec(db.dialect().createTableSql(QStringLiteral("Patient_Data"), probe));
    // Each name with a pattern character (`%`, `_`, backslash, `*`, `[`, `.`) has a twin with X in
    // its place. A typed "50%" that also found "50X OFF" would show the character being taken as a
    // wildcard.
    const QStringList stored{"PEÑA", "peña", "PENA", "50% OFF", "50X OFF", "A_B", "AXB", "BACK\\SLASH", "BACKXSLASH",
                             "ÉCOLE", "école", "MÜLLER", "STAR*", "STARS", "ST[A]R", "DOT.COM", "DOTXCOM", "zamora", "ZAMBO"};
    for (const QString &name : stored)
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMatchProbe (Name) VALUES (?)"), {name});

    using Match = platform::SqlDialect::TextMatch;
    struct Case {
        const char *typed;
        Match how;
        QStringList found;
    };
    const Case cases[] = {
        {"peña", Match::Prefix, {"PEÑA", "peña"}},
        {"PEÑ", Match::Prefix, {"PEÑA", "peña"}},
        {"pen", Match::Prefix, {"PENA"}},
        {"ZAM", Match::Prefix, {"zamora", "ZAMBO"}},
        {"zamb", Match::Prefix, {"ZAMBO"}},
        {"50x", Match::Prefix, {"50X OFF"}},
        {"50%", Match::Prefix, {"50% OFF"}},
        {"a_", Match::Prefix, {"A_B"}},
        {"back\\", Match::Prefix, {"BACK\\SLASH"}},
        {"É", Match::Prefix, {"ÉCOLE", "école"}},
        {"école", Match::Prefix, {"ÉCOLE", "école"}},
        {"mü", Match::Prefix, {"MÜLLER"}},
        {"star*", Match::Prefix, {"STAR*"}},
        {"st[", Match::Prefix, {"ST[A]R"}},
        {"dot.", Match::Prefix, {"DOT.COM"}},
        {"ñ", Match::Contains, {"PEÑA", "peña"}},
        {"%", Match::Contains, {"50% OFF"}},
        {"_", Match::Contains, {"A_B"}},
        {"ü", Match::Contains, {"MÜLLER"}},
        {"x", Match::Contains, {"50X OFF", "AXB", "BACKXSLASH", "DOTXCOM"}},
    };
    // `textMatch` gives a condition text and its bound values. Results are sorted before comparing
    // because the order does not matter here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const platform::SqlDialect::Condition match =
            db.dialect().textMatch(QStringLiteral("Name"), QString::fromUtf8(c.typed), c.how);
        const Recordset rs = db.query(QStringLiteral("SELECT Name FROM Patient_Data.tbMatchProbe WHERE ") + match.sql, match.params);
        QStringList found;
        for (int i = 0; i < rs.recordCount(); ++i)
            found << rs.at(i, 0).toString();
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}

// Each refused case must throw a `BadValue` error whose message names the column and must leave
// every row as it was. The two cases with an empty refusal must be stored. The searches are
// refused as well as the writes.
TEST_P(DatabaseTest, TextsTheirFieldCannotHoldAreRefusedInWordsNamingTheField)
{
    const QString insert = QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, MiddleName) VALUES (?, ?, ?)");
    const QString update = QStringLiteral("UPDATE Patient_Data.tbMaster SET FirstName = ?, LastName = ? WHERE HospNum = ?");
    const QString search = QStringLiteral("SELECT HospNum FROM Patient_Data.tbMaster WHERE LastName = ?");
    const QString byKeys = QStringLiteral(
        "SELECT HospNum FROM Patient_Data.tbMaster WHERE HospNum IN (?, ?, ?) AND LastName <> ? AND FirstName = ?");
    const QString nul = QStringLiteral("DELA") + QChar(0) + QStringLiteral("CRUZ");
    // Thirty characters outside the basic plane, each two UTF-16 units: 60 units, but within the
    // limit of 30 characters.
    const char32_t boldA[30] = {U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400',
                                U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400',
                                U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400',
                                U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400',
                                U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400', U'\U0001D400'};
    const QString tooLong = QStringLiteral("The field \"%1\" may hold at most 30 characters, and 31 were entered: "
                                           "shorten it and try again.");
    const QString control = QStringLiteral("The field \"%1\" holds a control character (NUL) that cannot be stored: "
                                           "remove it and try again.");
    const QString unnamed = QStringLiteral("A text entered holds a control character (NUL) that cannot be stored: "
                                           "remove it and try again.");
    struct Case {
        QString sql;
        QVariantList params;
        QString refusal;  // empty: stored
    };
    const Case cases[] = {
        {insert, {"900301", QString(31, QLatin1Char('A')), ""}, tooLong.arg("LastName")},
        {insert, {"900302", "SANTOS", nul}, control.arg("MiddleName")},
        {update, {QString(31, QLatin1Char('B')), "SANTOS", "100001"}, tooLong.arg("FirstName")},
        {update, {"JUAN", nul, "100001"}, control.arg("LastName")},
        {search, {nul}, control.arg("LastName")},
        // A key of a list is compared with no one column; the columns after it are named.
        {byKeys, {"100001", nul, "100003", "DELA CRUZ", "JUAN"}, unnamed},
        {byKeys, {"100001", "100002", "100003", nul, "JUAN"}, control.arg("LastName")},
        {byKeys, {"100001", "100002", "100003", "DELA CRUZ", nul}, control.arg("FirstName")},
        // Characters are counted, not their UTF-16 units.
        {insert, {"900303", QString::fromUcs4(boldA, 30), ""}, ""},
        {insert, {"900304", QString(30, QChar(0xD1)), ""}, ""},
    };
    // A snapshot of every row in order, taken before each case and compared after a refusal.
    const auto rows = [this] {
        return db.query(QStringLiteral("SELECT HospNum, FirstName, LastName, MiddleName FROM Patient_Data.tbMaster ORDER BY HospNum"));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const Recordset before = rows();
        try {
            db.query(c.sql, c.params);
            EXPECT_TRUE(c.refusal.isEmpty()) << "accepted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), c.refusal);
            EXPECT_EQ(e.kind(), DbError::Kind::BadValue);
            const Recordset after = rows();
            EXPECT_EQ(after.recordCount(), before.recordCount());
            for (int r = 0; r < after.recordCount(); ++r)
                EXPECT_EQ(after.row(r), before.row(r));
        }
    }
    // The 30 wide characters come back intact, not cut to fit.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT LastName FROM Patient_Data.tbMaster WHERE HospNum = ?"), {"900303"}).toString(),
              QString::fromUcs4(boldA, 30));
}

TEST_P(DatabaseTest, ALockHeldAtAnotherWorkstationIsSaidInWordsAndTheSaveGoesThroughOnceItIsFreed)
{
    // The other connection's open transaction holds the lock on patient 100001 until `rollback`
    // below.
    const auto other = t.openAnother();
    other->begin();
    other->exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"), {"CLERK", "100001"});
    // The wait is cut short here; the client waits 15 s before saying so.
    db.exec(GetParam() == DbConfig::Backend::Sqlite ? QStringLiteral("PRAGMA busy_timeout = 0")
                                                    : QStringLiteral("SET lock_timeout = '100ms'"));
    const auto save = [this] {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"), {"NURSE", "100001"});
        tx.commit();
    };
    try {
        save();
        ADD_FAILURE() << "saved past another workstation's lock";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The database is busy at another workstation, which is saving: try again in a moment."));
        // A lock is reported as something worth retrying, and the same save then goes through once
        // the lock is freed.
        EXPECT_TRUE(e.canRetry());
    }
    other->rollback();
    save();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = ?"), {"100001"}).toString(),
              QStringLiteral("NURSE"));
}

TEST_P(DatabaseTest, AnUnwritableOrFullDatabaseIsSaidInWordsAndKeepsWhatItHeld)
{
    // Both cases alter state of the SQLite files themselves, so they run only on SQLite.
    if (GetParam() != DbConfig::Backend::Sqlite)
        GTEST_SKIP() << "states of the embedded database's files";
    const QString pages = db.scalar(QStringLiteral("PRAGMA Patient_Data.page_count")).toString();
    struct Case {
        QString setUp, tearDown, words;
    };
    // `query_only` refuses every write. Capping the page count at the current count leaves no room
    // for the 60 rows of 200 characters each; the tear-down raises the cap again.
    const Case cases[] = {
        {QStringLiteral("PRAGMA query_only = 1"), QStringLiteral("PRAGMA query_only = 0"),
         QStringLiteral("The database cannot be written: its files or their folder are read-only. "
                        "Nothing was stored; ask for write access to the data folder, then try again.")},
        {QStringLiteral("PRAGMA Patient_Data.max_page_count = ") + pages,
         QStringLiteral("PRAGMA Patient_Data.max_page_count = 1073741823"),
         QStringLiteral("The disk that holds the database is full. Nothing was stored; free some space, then try again.")},
    };
    const auto count = [this] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbMaster")).toInt(); };
    const auto save = [this] {
        platform::Transaction tx(db);
        for (int i = 0; i < 60; ++i)
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, EmployerAddress) VALUES (?, ?, ?)"),
                    {QStringLiteral("9004%1").arg(i, 2, 10, QLatin1Char('0')), "FULL", QString(200, QLatin1Char('X'))});
        tx.commit();
    };
    const int before = count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setUp.toStdString());
        db.exec(c.setUp);
        try {
            save();
            ADD_FAILURE() << "saved";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), c.words);
        }
        db.exec(c.tearDown);
        // A refused save must leave the row count unchanged.
        EXPECT_EQ(count(), before);
    }
    // With both states undone, the same 60-row save now goes through.
    save();
    EXPECT_EQ(count(), before + 60);
}

TEST_P(DatabaseTest, TwoSavesThatDeadlockAreToldInWordsToTryAgain)
{
    // The embedded database lets only one connection write at a time, so two writers can never
    // deadlock there.
    if (GetParam() != DbConfig::Backend::Postgres)
        GTEST_SKIP() << "one writer at a time on the embedded database";
    const QString write = QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?");
    std::promise<void> firstTaken;
    QString failedThere;
    // This thread locks 100002, signals, then asks for 100001. The main thread holds 100001 and
    // asks for 100002 after the signal, which closes the cycle.
    std::thread workstation([&] {
        const auto other = t.openAnother();
        try {
            platform::Transaction tx(*other);
            other->exec(write, {"CLERK", "100002"});
            firstTaken.set_value();
            other->exec(write, {"CLERK", "100001"});
            tx.commit();
        } catch (const DbError &e) {
            failedThere = e.message();
        }
    });
    QString failedHere;
    try {
        platform::Transaction tx(db);
        db.exec(write, {"NURSE", "100001"});
        firstTaken.get_future().wait();
        // The pause lets the other thread's second write start waiting, so the cycle exists when
        // this write asks.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        db.exec(write, {"NURSE", "100002"});
        tx.commit();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.canRetry());
        failedHere = e.message();
    }
    workstation.join();
    // One of the two is chosen to give way; it is told so in words.
    EXPECT_NE(failedHere.isEmpty(), failedThere.isEmpty());
    // The transaction that failed must carry the deadlock message and the other none, so their
    // joined messages equal it exactly.
    EXPECT_EQ(failedHere + failedThere,
              QStringLiteral("Another workstation was saving the same records at the same moment, and this step was "
                             "stopped so that the two could not clash; nothing of it was stored. Try again."));
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, testing::ValuesIn(testBackends()), backendName);

// Names are lower-cased and trimmed. ".dbo." and ".." both become one dot, and a bare name gets
// the department's database. The empty name, "a.b.c" and a name with an empty database part all
// give empty text.
TEST(ProcedureNames, NormaliseTheWrittenForms)
{
    struct Case { const char *written; const char *normal; };
    const Case cases[] = {
        {"VESTREL..spVes_SearchPatient_New", "vestrel.spves_searchpatient_new"},
        {"Patient_Data..sp_Ostrevanic_GetNewRefNum", "patient_data.sp_ostrevanic_getnewrefnum"},
        {"Build_file.dbo.Help_SearchExams", "build_file.help_searchexams"},
        {" REGISTER.spReg_SaveVessel ", "register.spreg_savevessel"},
        {"spVesSearchRecord", "vestrel.spvessearchrecord"},  // a bare name runs in the department's database
        {"", ""},
        {"a.b.c", ""},
        {"..x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::Procedures::normalise(QString::fromLatin1(c.written)), QString::fromLatin1(c.normal)) << c.written;
}

TEST(Identifiers, OnlyPlainNamesWithNothingAroundThem)
{
    struct Case {
        QString name;
        bool plain;
    };
    // In these cases a plain name starts with a letter or underscore and holds only ASCII letters,
    // digits and underscores. Blanks, control characters, a NUL, dots, punctuation and "Ñ" are all
    // refused.
    const Case cases[] = {
        {"tbMaster", true},  {"_x1", true},          {"Patient_Data", true}, {"", false},
        {"1abc", false},     {"tbMaster\n", false},  {"tbMaster\r", false},  {"\ntbMaster", false},
        {"tb\tMaster", false}, {QString("tb") + QChar(0) + "x", false}, {"tb Master", false},
        {"tb;DROP", false},  {"tbÑame", false},     {"a.b", false},         {"x\n--", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::isIdentifier(c.name), c.plain) << c.name.toStdString();
}

TEST(BusyDatabase, ASaveWaitsForAnotherWorkstationsWriteShowingTheBusyPointer)
{
    TestDatabase t;
    std::promise<void> locked;
    std::atomic<int> pointerWhileWaiting{-1};
    // The other connection holds a write for 800 ms while the main thread's save waits. It reads
    // the override pointer during that wait, with -1 meaning never read and -2 meaning no override
    // set.
    std::thread workstation([&] {
        const auto other = t.openAnother();
        other->begin();
        other->exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Occupation = ? WHERE HospNum = ?"), {"CLERK", "100001"});
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const QCursor *pointer = QGuiApplication::overrideCursor();
        pointerWhileWaiting = pointer ? int(pointer->shape()) : -2;
        other->commit();
    });
    // The save below starts only once the other connection holds its lock.
    locked.get_future().wait();
    {
        platform::Transaction tx(t.db());
        t.db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET FirstName = ? WHERE HospNum = ?"), {"WAITED", "100001"});
        tx.commit();
    }
    workstation.join();
    EXPECT_EQ(pointerWhileWaiting, int(Qt::WaitCursor));
    // The busy pointer is gone once the save has gone through.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const Recordset rs = t.db().query(QStringLiteral("SELECT FirstName, Occupation FROM Patient_Data.tbMaster WHERE HospNum = ?"), {"100001"});
    EXPECT_EQ(rs.text("FirstName"), QStringLiteral("WAITED"));
    // Both updates are kept: the waiting save changed `FirstName` and the other connection's
    // commit changed `Occupation`.
    EXPECT_EQ(rs.text("Occupation"), QStringLiteral("CLERK"));
}

// Another program holding a database file locked when the client starts:
// the start waits for it as a save does, then says so in the save's words,
// not the engine's; once the lock is gone the start goes through.
TEST(BusyDatabase, AStartWhileAnotherProgramHoldsAFileLockedWaitsThenSaysItInWords)
{
    TestDatabase t;
    const DbConfig config = t.config();
    // The test's own connection is closed so that only the locking connection below holds the
    // file.
    t.close();
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another program"));
        locker.setDatabaseName(QDir(config.dataDir).filePath(QStringLiteral("Patient_Data.sqlite")));
        ASSERT_TRUE(locker.open());
        // `BEGIN EXCLUSIVE` keeps every other connection out of this file until the rollback.
        ASSERT_TRUE(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QElapsedTimer waited;
        waited.start();
        try {
            server::openDatabase(config);
            ADD_FAILURE() << "opened past the lock";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Busy);
            EXPECT_EQ(e.message(), QStringLiteral("The database is busy at another workstation, which is saving: try again in a moment."));
        }
        // At least 14 s must pass, because the start waits as long as a save would before it gives
        // up.
        EXPECT_GE(waited.elapsed(), 14000) << "given up before a save would";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer ends with the wait";
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
    }
    // Called after the block has destroyed `locker`, because Qt expects no open handle on a
    // connection name when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("another program"));
    // With the lock gone and the connection removed, the same start must now go through.
    EXPECT_NO_THROW(server::openDatabase(config));
}

}  // namespace tst_database
