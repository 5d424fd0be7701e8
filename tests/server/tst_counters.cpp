#include <gtest/gtest.h>

#include <QDate>
#include <QSet>
#include <functional>
#include <limits>

#include "app/ModFunc.h"
#include "server/procedures/Keys.h"
#include "platform/db/Database.h"
#include "support/TestDatabase.h"

namespace tst_counters {

using platform::DbConfig;
using platform::Recordset;

// The server's numbers when a counter stands behind what is stored: set
// back by hand, or Patient_Data put back from an older copy while the other
// databases keep today's examinations and slips. A new patient, visit or
// slip gets numbers nobody holds; what is stored stays as it was.

namespace {

const QString kDrawHosp = QStringLiteral("Patient_Data..sp_adm_GetNewHospNum");
const QString kDrawOpd = QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID");
const QString kMaster = QStringLiteral("Patient_Data..sp_Ostrevanic_Update_TbMaster");
const QString kVisit = QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient");

// The master-record save's 28 values and the visit save's 20, as the
// registration window sends them for a new patient.
QVariantList masterArgs(const QString &hospNum, const QString &idNum, const QString &last, const QString &first)
{
    QVariantList args;
    for (int n = 1; n <= 28; ++n)
        args << QString();
    args[0] = hospNum;
    args[1] = last;
    args[2] = first;
    args[4] = QStringLiteral("%1 PIER ST.").arg(first);
    args[6] = QStringLiteral("4100");
    args[7] = QStringLiteral("F");
    args[8] = QStringLiteral("02/03/1991");
    args[14] = idNum;
    return args;
}

QVariantList visitArgs(const QString &hospNum, const QString &idNum, const QTime &admitted)
{
    QVariantList args;
    for (int n = 1; n <= 20; ++n)
        args << QString();
    args[0] = hospNum;
    args[1] = idNum;
    args[11] = QStringLiteral("P");
    args[16] = QStringLiteral("N");
    args[18] = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy ")) + admitted.toString(QStringLiteral("hh:mm AP"));
    args[19] = QStringLiteral("PKG-BASIC");
    return args;
}

// Every row of the tables that hold patients, visits, examinations, requests
// and slips, as text, keyed by table.
const QStringList kStoredTables = {
    QStringLiteral("Patient_Data.tbMaster"),          QStringLiteral("Patient_Data.tbOutPatient"),
    QStringLiteral("REGISTER.tbPhysicalExamination"), QStringLiteral("Vestrel.tbVestrelRequest"),
    QStringLiteral("Vestrel.tbVestrelCharges"),       QStringLiteral("Vestrel.tbVestrelPatient"),
};

QSet<QString> rowsOf(platform::Database &db, const QString &table)
{
    const Recordset rs = db.query(QStringLiteral("SELECT * FROM ") + table);
    QSet<QString> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row << rs.fieldName(c).toLower() + QLatin1Char('=') + rs.at(r, c).toString();
        rows.insert(row.join(QLatin1Char('|')));
    }
    return rows;
}

}  // namespace

class CountersTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { db().setSessionUser(QStringLiteral("EMP07")); }
    platform::Database &db() { return t.db(); }

    struct Registered {
        QString hospNum, idNum, request, slip;
    };
    // A new patient registered as the window saves one (numbers drawn in the
    // save's transaction), then examined and charged on a slip of its own.
    Registered registerNew(const QString &last, const QString &first, const QTime &admitted)
    {
        Registered p;
        platform::Transaction tx(db());
        p.hospNum = db().call(kDrawHosp).text(QStringLiteral("HospNum"));
        p.idNum = db().call(kDrawOpd).text(QStringLiteral("IdNum")) + QLatin1Char('B');
        db().call(kMaster, masterArgs(p.hospNum, p.idNum, last, first));
        db().call(kVisit, visitArgs(p.hospNum, p.idNum, admitted));
        tx.commit();
        return p;
    }
    void examineAndCharge(Registered &p, const QString &last)
    {
        p.request = ModFunc_GetNewRequestNum();
        p.slip = ModFunc_GetNewRefNum();
        db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, Firstname) "
                                 "VALUES (?, ?, ?, 'X')"),
                  {p.hospNum, p.idNum, last});
        db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, LastName, FirstName, Category, RefNum) "
                                 "VALUES (?, ?, ?, 'X', 'PKG-BASIC', ?)"),
                  {p.idNum, p.hospNum, last, p.slip});
        db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RequestNum, ItemID, Amount, RefNum) "
                                 "VALUES (?, ?, ?, 'LB01', 180, ?)"),
                  {p.hospNum, p.idNum, p.request, p.slip});
    }
    void setBack(int by)
    {
        db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = Value - ? "
                                 "WHERE Name IN ('HospNum', 'OPDNum', 'RequestNum', 'RefNum', 'VesPatient')"),
                  {by});
    }
    int count(const QString &table, const QString &column, const QString &value)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {value}).toInt();
    }

    TestDatabase t{GetParam()};
};

// Counters set back by one and by five, and Patient_Data put back from a
// copy made before the last three patients (their examinations, requests and
// slips stay in the other databases): the next patient, slip and department
// record get numbers nobody holds, and every stored row stays as it was.
TEST_P(CountersTest, ANewPatientOrSlipNeverTakesANumberStoredAnywhere)
{
    QList<Registered> stored;
    for (int i = 1; i <= 5; ++i) {
        const QString last = QStringLiteral("CLERK%1").arg(QChar('A' + i - 1));
        stored << registerNew(last, QStringLiteral("STORED"), QTime(8, i));
        examineAndCharge(stored.last(), last);
    }
    db().call(QStringLiteral("VESTREL..spVes_NewRecord"),
              {QStringLiteral("DEPT"), QStringLiteral("ONE"), QString(), QString(), QString(), QString(), QStringLiteral("4100"),
               QStringLiteral("M"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
               QString(), QString()});

    struct Case {
        const char *name;
        int behind;
        bool patientDataPutBack;
    };
    const Case cases[] = {{"one behind", 1, false}, {"five behind", 5, false}, {"Patient_Data put back", 3, true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.patientDataPutBack) {
            // What the older copy of Patient_Data lacks: the last three patients and their visits.
            for (const Registered &p : stored.mid(stored.size() - 3)) {
                db().exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient WHERE HospNum = ?"), {p.hospNum});
                db().exec(QStringLiteral("DELETE FROM Patient_Data.tbMaster WHERE HospNum = ?"), {p.hospNum});
            }
        }
        setBack(c.behind);
        QHash<QString, QSet<QString>> before;
        for (const QString &table : kStoredTables)
            before[table] = rowsOf(db(), table);

        const QString last = QStringLiteral("PROBE%1").arg(++n);
        Registered probe = registerNew(last, QStringLiteral("CLERKB"), QTime(9, n));
        examineAndCharge(probe, last);
        const QString patientId = db().call(QStringLiteral("VESTREL..spVes_NewRecord"),
                                            {last, QStringLiteral("TWO"), QString(), QString(), QString(), QString(),
                                             QStringLiteral("4100"), QStringLiteral("F"), QString(), QString(), QString(),
                                             QString(), QString(), QString(), QString(), QString(), QString(), QString()})
                                        .text(QStringLiteral("PatientID"));

        // Every row stored before is there as it was; only the new ones were added.
        for (const QString &table : kStoredTables) {
            const QSet<QString> after = rowsOf(db(), table);
            for (const QString &row : before[table])
                EXPECT_TRUE(after.contains(row)) << table.toStdString() << " lost " << row.toStdString();
        }
        // The new numbers were nobody's: each stands on the new rows alone.
        for (const Registered &p : stored) {
            EXPECT_NE(probe.hospNum, p.hospNum);
            EXPECT_NE(probe.idNum, p.idNum);
            EXPECT_NE(probe.request, p.request);
            EXPECT_NE(probe.slip, p.slip);
        }
        EXPECT_EQ(count(QStringLiteral("Patient_Data.tbMaster"), QStringLiteral("HospNum"), probe.hospNum), 1);
        EXPECT_EQ(count(QStringLiteral("REGISTER.tbPhysicalExamination"), QStringLiteral("HospNum"), probe.hospNum), 1);
        EXPECT_EQ(count(QStringLiteral("Vestrel.tbVestrelCharges"), QStringLiteral("IDNum"), probe.idNum), 1);
        EXPECT_EQ(count(QStringLiteral("Vestrel.tbVestrelCharges"), QStringLiteral("RefNum"), probe.slip), 1);
        EXPECT_EQ(count(QStringLiteral("Vestrel.tbVestrelCharges"), QStringLiteral("RequestNum"), probe.request), 1);
        EXPECT_EQ(count(QStringLiteral("Vestrel.tbVestrelPatient"), QStringLiteral("PatientID"), patientId), 1);
        EXPECT_EQ(db().call(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), {probe.hospNum}).text(QStringLiteral("LastName")),
                  last);
        stored << probe;
    }
    // Each stored patient still has the name, address and visit it was registered with.
    for (int i = 0; i < 2; ++i) {
        const Recordset master = db().call(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), {stored[i].hospNum});
        EXPECT_EQ(master.text(QStringLiteral("LastName")), QStringLiteral("CLERK%1").arg(QChar('A' + i)));
        EXPECT_EQ(master.text(QStringLiteral("HouseStreet")), QStringLiteral("STORED PIER ST."));
        EXPECT_EQ(db().call(QStringLiteral("VesTrel..spVes_LoadOutPatient"), {stored[i].idNum}).text(QStringLiteral("HospNum")),
                  stored[i].hospNum);
    }
}

// A counter far behind (set back to what an older installation had) moves
// past the highest number stored, so the draws after it search no more.
// Texts of other forms above it, longer or of its length, are passed over.
TEST_P(CountersTest, ACounterFarBehindMovesPastTheHighestStoredNumber)
{
    const qint64 unused = db().call(kDrawOpd).text(QStringLiteral("IdNum")).toLongLong();
    const QString highest = QString::number(unused + 40) + QLatin1Char('B');
    for (const QString &idNum : {highest, QStringLiteral("5999X9B"), QStringLiteral("12345678901234"), QStringLiteral("WALKIN"),
                                 QStringLiteral("0999999B")})
        db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount) VALUES ('100001', ?, 'LB01', 1)"),
                  {idNum});
    db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = 500000 WHERE Name = 'OPDNum'"));  // the seeded visits start at 500001
    EXPECT_EQ(db().call(kDrawOpd).text(QStringLiteral("IdNum")).toLongLong(), unused + 41);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = 'OPDNum'")).toLongLong(),
              unused + 41);
}

// A counter set to zero or below by hand draws from above the highest
// number stored, through the registration's, the request's and the slip's
// draws alike; one whose numbers nobody holds draws from 1.
TEST_P(CountersTest, ACounterAtZeroOrBelowDrawsFromAboveTheHighestStoredNumber)
{
    Registered highest = registerNew(QStringLiteral("HIGHEST"), QStringLiteral("STORED"), QTime(8, 0));
    examineAndCharge(highest, QStringLiteral("HIGHEST"));
    db().exec(QStringLiteral("DELETE FROM Vestrel.tbVestrelPatient"));
    for (const qint64 value : {-5, -1, 0}) {
        SCOPED_TRACE(value);
        platform::Transaction undone(db());
        db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ?"), {value});
        EXPECT_EQ(db().call(kDrawHosp).text(QStringLiteral("HospNum")).toLongLong(), highest.hospNum.toLongLong() + 1);
        EXPECT_EQ(db().call(kDrawOpd).text(QStringLiteral("IdNum")) + QLatin1Char('B'),
                  QString::number(highest.idNum.chopped(1).toLongLong() + 1) + QLatin1Char('B'));
        EXPECT_EQ(ModFunc_GetNewRequestNum().toLongLong(), highest.request.toLongLong() + 1);
        EXPECT_EQ(ModFunc_GetNewRefNum().toLongLong(), highest.slip.toLongLong() + 1);
        EXPECT_EQ(server::procedures::drawUnusedNumber(db(), QStringLiteral("VesPatient")), 1);
        // The draws after go on from there.
        EXPECT_EQ(ModFunc_GetNewRefNum().toLongLong(), highest.slip.toLongLong() + 2);
    }
}

// A counter whose next number has more digits than the narrowest column
// holding its numbers (or would pass the 64-bit largest) refuses the save
// in words naming it, that column's largest number and that the database's
// owner sets it back; nothing is stored and the counter stays. The largest
// number itself is still drawn.
TEST_P(CountersTest, ACounterWhoseNextNumberDoesNotFitRefusesTheSaveNamingIt)
{
    const auto registration = [this] { registerNew(QStringLiteral("FULL"), QStringLiteral("COUNTER"), QTime(10, 0)); };
    const auto slip = [this] {
        Registered p{QStringLiteral("100001"), QStringLiteral("500001B"), {}, {}};
        examineAndCharge(p, QStringLiteral("FULL"));
    };
    const auto station = [this] {
        platform::Transaction tx(db());
        server::procedures::drawUnusedNumber(db(), QStringLiteral("VesPatient"));
        tx.commit();
    };
    const QString int64Largest = QString::number(std::numeric_limits<qint64>::max());
    struct Case {
        const char *counter;
        QString value;
        std::function<void()> save;
        QString largest;  // empty: the save goes through
    };
    const QList<Case> cases = {
        {"HospNum", QStringLiteral("999999999999998"), registration, {}},
        {"HospNum", QStringLiteral("999999999999999"), registration, QStringLiteral("999999999999999")},
        {"HospNum", int64Largest, registration, QStringLiteral("999999999999999")},
        {"OPDNum", QStringLiteral("99999999999999"), registration, QStringLiteral("99999999999999")},
        {"RequestNum", int64Largest, slip, int64Largest},
        {"RefNum", QString::number(std::numeric_limits<qint64>::max() - 1), slip, {}},
        {"RefNum", int64Largest, slip, int64Largest},
        {"VesPatient", QStringLiteral("999999999999999"), station, QStringLiteral("999999999999999")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.counter) + " at " + c.value.toStdString());
        const QString counter = QLatin1String(c.counter);
        db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = 1000"));
        db().exec(QStringLiteral("DELETE FROM Patient_Data.tbCounter WHERE Name = ?"), {counter});
        db().exec(QStringLiteral("INSERT INTO Patient_Data.tbCounter (Name, Value) VALUES (?, ?)"), {counter, c.value.toLongLong()});
        QHash<QString, QSet<QString>> before;
        for (const QString &table : kStoredTables)
            before[table] = rowsOf(db(), table);
        const auto value = [&] {
            return db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = ?"), {counter}).toString();
        };
        if (c.largest.isEmpty()) {
            EXPECT_NO_THROW(c.save());
            EXPECT_EQ(value(), QString::number(c.value.toLongLong() + 1));
            continue;
        }
        try {
            c.save();
            ADD_FAILURE() << "saved";
        } catch (const platform::DbError &e) {
            // The column named, at the 64-bit largest too.
            for (const QString &words : {QStringLiteral("the counter \"%1\"").arg(counter), QStringLiteral("up to %1.").arg(c.largest),
                                         QStringLiteral("its numbers are stored in "),
                                         QStringLiteral("The database's owner sets the counter back"),
                                         QStringLiteral("Nothing was stored.")})
                EXPECT_TRUE(e.message().contains(words)) << e.message().toStdString();
        }
        EXPECT_EQ(value(), c.value);
        for (const QString &table : kStoredTables)
            EXPECT_EQ(rowsOf(db(), table), before[table]) << table.toStdString();
    }
}

// A draw that must search for the highest stored number works without the
// index by length (dropped by hand), and the next start makes the index
// again; a counter holding no whole number (SQLite stores any value: a
// text, a fraction) is refused in words naming it and saying how it is
// mended, nothing stored and the counter left as it was.
TEST_P(CountersTest, ADrawGoesOnWithoutItsIndexByLengthAndACounterHoldingNoNumberIsToldApart)
{
    const bool sqlite = GetParam() == DbConfig::Backend::Sqlite;
    const QString highest =
        db().scalar(QStringLiteral("SELECT MAX(CAST(HospNum AS BIGINT)) FROM Patient_Data.tbMaster")).toString();
    const auto lengthIndex = [&] {
        return db().dialect().indexNamesOf(db(), QStringLiteral("Patient_Data")).contains(QStringLiteral("ixMasterHospNumLength"),
                                                                                         Qt::CaseInsensitive);
    };
    ASSERT_TRUE(lengthIndex());
    db().exec(QStringLiteral("DROP INDEX Patient_Data.ixMasterHospNumLength"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = 0 WHERE Name = 'HospNum'"));
    EXPECT_GT(db().call(kDrawHosp).text(QStringLiteral("HospNum")).toLongLong(), highest.toLongLong());
    t.close();
    t.open();
    EXPECT_TRUE(lengthIndex()) << "the start made it again";
    if (!sqlite)
        return;
    // A text, a fraction (counted on it would give 14, 15, 16 and leave
    // 15.5) and a fraction below 1, each refused as it stands.
    const QSet<QString> before = rowsOf(db(), QStringLiteral("Patient_Data.tbMaster"));
    for (const QVariant &held : {QVariant(QStringLiteral("abc")), QVariant(12.5), QVariant(-0.5)}) {
        const QString shown = held.toString();
        SCOPED_TRACE(shown.toStdString());
        db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = ? WHERE Name = 'HospNum'"), {held});
        try {
            registerNew(QStringLiteral("FRACTION"), QStringLiteral("COUNTER"), QTime(10, 0));
            ADD_FAILURE() << "registered";
        } catch (const platform::DbError &e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("No new number can be drawn from the counter \"HospNum\": it holds '%1', which is no "
                                     "whole number. The database's owner sets it to the highest number stored, or to 0 for "
                                     "the next draw to go on above it (Patient_Data.tbCounter, the row \"HospNum\"). "
                                     "Nothing was stored.")
                          .arg(shown)
                          .toStdString());
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT CAST(Value AS TEXT) FROM Patient_Data.tbCounter WHERE Name = 'HospNum'"))
                      .toString()
                      .toStdString(),
                  shown.toStdString());
        EXPECT_EQ(rowsOf(db(), QStringLiteral("Patient_Data.tbMaster")), before);
    }
}

// A counter far behind every stored number (set back to 1, or put back
// from an older copy) finds the highest stored numbers through indexes
// alone, on both engines: a few index reads a place, however many rows.
TEST_P(CountersTest, AFarBehindDrawReadsIndexesOnly)
{
    Registered highest = registerNew(QStringLiteral("HIGHEST"), QStringLiteral("STORED"), QTime(8, 0));
    examineAndCharge(highest, QStringLiteral("HIGHEST"));
    db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = CASE Name WHEN 'HospNum' THEN 100000 "
                             "WHEN 'OPDNum' THEN 500000 ELSE 0 END"));
    const bool postgres = GetParam() == DbConfig::Backend::Postgres;
    platform::Transaction tx(db());
    // At a clinic's size reading a table whole is dear; the little demo
    // tables are made as dear, so the plan shows the road a clinic's takes.
    if (postgres)
        db().exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
    const QList<RanStatement> ran = statementsRun([&] {
        EXPECT_EQ(db().call(kDrawHosp).text(QStringLiteral("HospNum")).toLongLong(), highest.hospNum.toLongLong() + 1);
        EXPECT_EQ(ModFunc_GetNewRequestNum().toLongLong(), highest.request.toLongLong() + 1);
        EXPECT_EQ(ModFunc_GetNewRefNum().toLongLong(), highest.slip.toLongLong() + 1);
    });
    int byLength = 0;
    for (const RanStatement &statement : ran) {
        if (!statement.sql.startsWith(QLatin1String("SELECT")))
            continue;  // the counter's own row
        byLength += statement.sql.contains(QLatin1String("LENGTH(")) ? 1 : 0;
        const QString plan = planOf(db(), statement);
        for (const QString &step : plan.split(QLatin1Char('\n'))) {
            const QString line = step.trimmed();
            if (postgres)
                EXPECT_FALSE(line.contains(QLatin1String("Seq Scan")) || line.contains(QLatin1String("Bitmap Heap Scan"))
                             || line.contains(QLatin1String("Index Scan")) || line.contains(QLatin1String("Sort")))
                    << plan.toStdString() << "\n" << statement.sql.toStdString();
            else
                EXPECT_FALSE((line.startsWith(QLatin1String("SCAN ")) && !line.contains(QLatin1String("CONSTANT ROW")))
                             || (line.startsWith(QLatin1String("SEARCH ")) && !line.contains(QLatin1String("COVERING INDEX")))
                             || line.contains(QLatin1String("TEMP B-TREE")))
                    << plan.toStdString() << "\n" << statement.sql.toStdString();
        }
    }
    EXPECT_GT(byLength, 0) << "the highest numbers were looked for";
}

// Each draw looks its number up in every place that may hold it; on a
// clinic's years of charges and examinations none of them reads a whole table.
TEST(CountersPlanTest, LookingUpADrawnNumberReadsNoWholeTable)
{
    TestDatabase t;
    const QList<RanStatement> ran = statementsRun([&] {
        for (const char *procedure : {"Patient_Data..sp_adm_GetNewHospNum", "Patient_Data..sp_aopd_GetNewOPDID",
                                      "Patient_Data..sp_Ostrevanic_GetNewRefNum", "Patient_Data..sp_Ostrevanic_GetNewRequestNum"})
            t.db().call(QString::fromLatin1(procedure));
    });
    int lookUps = 0;
    for (const RanStatement &statement : ran) {
        if (!statement.sql.startsWith(QStringLiteral("SELECT 1 WHERE EXISTS")))
            continue;
        ++lookUps;
        const QString plan = planOf(t.db(), statement);
        for (const QString &step : plan.split(QLatin1Char('\n')))
            EXPECT_FALSE(step.trimmed().startsWith(QStringLiteral("SCAN ")) && !step.contains(QStringLiteral("CONSTANT ROW")))
                << step.toStdString() << "\n" << statement.sql.toStdString();
    }
    EXPECT_EQ(lookUps, 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, CountersTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_counters
