/*
 * Tests, on each backend from testBackends(), how Globals_SetField writes values into the shared
 * gPhysicalExamRecordset over REGISTER.tbMedicalHistory. Each test calls openOrCreate to open an
 * examination's row, or add one carrying its keys, then sets fields, calls update and reads the
 * stored row back through plain queries. gColumnAdded is a shared flag that SetUp and openOrCreate
 * lower. The tests expect it raised once a field could not be set for want of a column. The
 * Message lines in PASSWORD.tbPasswordLog show what was reported for each such field. TearDown
 * closes the recordset and clears the user, so no test sees another's open row or login.
 */
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "seafarer/Globals.h"
#include "server/records/MedicalHistory.h"
#include "suite/CurrentUser.h"
#include "support/TestDatabase.h"

namespace tst_fieldwriter {

using platform::DbConfig;

namespace {

// The record definition that openHistory opens the recordset with, and whose columns decide which
// field names may be added to the table.
const server::records::RecordDef &history() { return server::records::medicalHistory(); }

// Parametrised by backend; each test instance builds its own TestDatabase in t from GetParam().
class FieldWriterTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        suite::currentUser().setLoggedIn(QStringLiteral("W01"), QStringLiteral("Writer, Test"));
        // gColumnAdded is global and outlives a test, so it is lowered here before any field is
        // set.
        gColumnAdded = false;
    }
    void TearDown() override
    {
        // The recordset is global; closing it here keeps a row left open by a failed assertion
        // from reaching the next test.
        gPhysicalExamRecordset.close();
        suite::currentUser().clear();
    }

    platform::Database &db() { return t.db(); }

    // Returns whether the open succeeded; a successful open that matches nothing leaves the
    // recordset at eof, which openOrCreate tests for.
    bool openHistory(const QString &hospNum, const QString &idNum)
    {
        // An admission's examination: its number names it, its slip is empty.
        return gPhysicalExamRecordset.open(db(), history(),
                                           {{QStringLiteral("HospNum"), hospNum},
                                            {QStringLiteral("idnum"), idNum},
                                            {QString::fromLatin1(server::records::kRequestSlipColumn), QStringLiteral("")}});
    }

    // Opens (creating when missing) the row of an examination, as the saves do.
    void openOrCreate(const QString &hospNum, const QString &idNum)
    {
        // ASSERT_TRUE in a helper returns only from the helper, so a failed open still lets the
        // calling test run on.
        ASSERT_TRUE(openHistory(hospNum, idNum));
        // At eof nothing matched, so a new row is added and given both keys; the slip column is
        // left unset here.
        if (gPhysicalExamRecordset.eof()) {
            gPhysicalExamRecordset.addNew();
            Globals_SetField(QStringLiteral("HospNum"), hospNum);
            Globals_SetField(QStringLiteral("idnum"), idNum);
        }
        // Lowered after the keys are set, so the test's checks see only what its own fields
        // raised.
        gColumnAdded = false;
    }

    // Counts every row of the table, not only one examination's.
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbMedicalHistory")).toInt(); }
    // Selects by examination number alone; each test here stores under one hospital number, so
    // that is the examination's row.
    QVariant stored(const QString &idNum, const QString &column)
    {
        return db().query(QStringLiteral("SELECT * FROM REGISTER.tbMedicalHistory WHERE idnum = ?"), {idNum})
            .value(column);
    }
    // The query has no ORDER BY, so lines come in whatever order the database returns them.
    QStringList logLines()
    {
        QStringList out;
        const platform::Recordset rs = db().query(QStringLiteral("SELECT Message FROM PASSWORD.tbPasswordLog"));
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.textAt(i, QStringLiteral("Message"));
        return out;
    }

    TestDatabase t{GetParam()};
};

}  // namespace

// The first save inserts a row with both keys and the second, for the same keys, finds and updates
// it.
TEST_P(FieldWriterTest, CreatesTheRowWithItsKeysThenUpdatesTheSameRow)
{
    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    // The table starts empty, so openOrCreate added a new row.
    EXPECT_TRUE(gPhysicalExamRecordset.isNewRow());
    // Names match without regard to case; texts are stored trimmed and as typed.
    Globals_SetField(QStringLiteral(" lastname "), QStringLiteral("  O'BRIEN  "));
    Globals_SetField(QStringLiteral("NOSE"), QStringLiteral("Y"));
    // A QDate is stored and read back as a date through platform::toDateTime.
    Globals_SetField(QStringLiteral("LastMenstrualPeriod"), QDate(2026, 11, 3));
    // A null QVariant is written as NULL, as the check on LastTropicalDisease below shows.
    Globals_SetField(QStringLiteral("LastTropicalDisease"), QVariant());
    QString error;
    ASSERT_TRUE(gPhysicalExamRecordset.update(&error)) << error.toStdString();
    gPhysicalExamRecordset.close();
    // Every name set exists as a column, so nothing was added.
    EXPECT_FALSE(gColumnAdded);

    ASSERT_EQ(rows(), 1);
    // The hospital number comes from the key openOrCreate set, not from any field the test set.
    EXPECT_EQ(stored("500001B", "HospNum").toString(), "100001");
    EXPECT_EQ(stored("500001B", "Lastname").toString(), "O'BRIEN");
    EXPECT_EQ(stored("500001B", "Nose").toString(), "Y");
    EXPECT_EQ(platform::toDateTime(stored("500001B", "LastMenstrualPeriod")).date(), QDate(2026, 11, 3));
    EXPECT_TRUE(stored("500001B", "LastTropicalDisease").isNull());

    // Second save: the row is found, updated in place, and what is not set stays.
    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    EXPECT_FALSE(gPhysicalExamRecordset.isNewRow());
    // The row loaded from the table answers to an upper-case spelling of the column name.
    EXPECT_EQ(gPhysicalExamRecordset.value(QStringLiteral("LASTNAME")).toString(), "O'BRIEN");
    Globals_SetField(QStringLiteral("Nose"), QStringLiteral("N"));
    // Only Nose is set on this save, so Lastname must keep its stored value.
    ASSERT_TRUE(gPhysicalExamRecordset.update(&error)) << error.toStdString();
    gPhysicalExamRecordset.close();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored("500001B", "Nose").toString(), "N");
    EXPECT_EQ(stored("500001B", "Lastname").toString(), "O'BRIEN");
}

TEST_P(FieldWriterTest, AFailedStoreReportsAndLeavesNothing)
{
    // The table refuses this one value when the row is stored.
    if (GetParam() == DbConfig::Backend::Sqlite)
        db().exec(QStringLiteral("CREATE TRIGGER REGISTER.trgRefuse BEFORE UPDATE ON tbMedicalHistory "
                                 "WHEN NEW.Comments = 'refused' BEGIN SELECT RAISE(ABORT, 'value refused'); END"));
    else
        db().exec(QStringLiteral("ALTER TABLE REGISTER.tbMedicalHistory ADD CONSTRAINT ckRefuse "
                                 "CHECK (Comments IS NULL OR Comments <> 'refused')"));

    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    Globals_SetField(QStringLiteral("Comments"), QStringLiteral("refused"));
    QString error;
    // update reports failure through its return value and fills the error text.
    EXPECT_FALSE(gPhysicalExamRecordset.update(&error));
    EXPECT_FALSE(error.isEmpty());
    gPhysicalExamRecordset.close();
    // The insert of the new row went back with the refused update.
    EXPECT_EQ(rows(), 0);
    // The failed store must not leave a transaction open on the connection.
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(FieldWriterTest, AddsAMissingColumnOfTheRecordWithItsType)
{
    // An older table without two of the record's columns.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbMedicalHistory DROP COLUMN Comments"));
    // Comments is a text column and LastSchistosomiasis a date, so both the text and the date type
    // of a re-added column are checked.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbMedicalHistory DROP COLUMN LastSchistosomiasis"));

    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    Globals_SetField(QStringLiteral("Nose"), QStringLiteral("Y"));
    Globals_SetField(QStringLiteral("Comments"), QStringLiteral("vitamins"));
    Globals_SetField(QStringLiteral("LastSchistosomiasis"), QDate(2020, 5, 1));
    // Setting a field whose column is missing adds the column and raises the flag, without failing
    // the call.
    EXPECT_TRUE(gColumnAdded);
    // The save goes on with the fields that could be set.
    ASSERT_TRUE(gPhysicalExamRecordset.update());
    gPhysicalExamRecordset.close();

    const QStringList columns = db().dialect().columnNames(db(), QStringLiteral("REGISTER"), QStringLiteral("tbMedicalHistory"));
    // columnNames returns lower-case names, so the check uses those.
    EXPECT_TRUE(columns.contains("comments"));
    EXPECT_TRUE(columns.contains("lastschistosomiasis"));
    // The fields that could be set were stored; the missing ones were not.
    EXPECT_EQ(stored("500001B", "Nose").toString(), "Y");
    // Comments was set before its column existed, so its value was dropped and the row holds NULL.
    EXPECT_TRUE(stored("500001B", "Comments").isNull());

    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    // One line is written per missing column, in the order the fields were set.
    EXPECT_TRUE(log.at(0).endsWith(" missing Comments, adding it. try save again later.")) << log.at(0).toStdString();
    EXPECT_TRUE(log.at(1).endsWith(" missing LastSchistosomiasis, adding it. try save again later."));

    // The next save finds both columns; the date column took a date.
    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    Globals_SetField(QStringLiteral("Comments"), QStringLiteral("vitamins"));
    Globals_SetField(QStringLiteral("LastSchistosomiasis"), QDate(2020, 5, 1));
    // Both columns now exist, so no field raises the flag.
    EXPECT_FALSE(gColumnAdded);
    ASSERT_TRUE(gPhysicalExamRecordset.update());
    gPhysicalExamRecordset.close();
    EXPECT_EQ(stored("500001B", "Comments").toString(), "vitamins");
    EXPECT_EQ(platform::toDateTime(stored("500001B", "LastSchistosomiasis")).date(), QDate(2020, 5, 1));
}

TEST_P(FieldWriterTest, ANameOutsideTheRecordNeverReachesTheSchema)
{
    const QStringList before = db().dialect().columnNames(db(), QStringLiteral("REGISTER"), QStringLiteral("tbMedicalHistory"));
    openOrCreate(QStringLiteral("100001"), QStringLiteral("500001B"));
    // One name is simply unknown; the other carries SQL text after a real column name and must not
    // be run as SQL.
    for (const QString &name : {QStringLiteral("NoSuchAnswer"), QStringLiteral("Nose VARCHAR(5); DROP TABLE x")})
        Globals_SetField(name, QStringLiteral("Y"));
    // The flag is raised for names outside the record as for missing columns.
    EXPECT_TRUE(gColumnAdded);
    // The table's columns are unchanged, so neither name was added.
    EXPECT_EQ(db().dialect().columnNames(db(), QStringLiteral("REGISTER"), QStringLiteral("tbMedicalHistory")), before);
    // One log line for each refused name.
    EXPECT_EQ(logLines().size(), 2);
    // Nothing was set, so the new row stores its keys alone.
    ASSERT_TRUE(gPhysicalExamRecordset.update());
    EXPECT_EQ(rows(), 1);
}

// One instance of each test per backend from testBackends(), named through backendName.
INSTANTIATE_TEST_SUITE_P(Backends, FieldWriterTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_fieldwriter
