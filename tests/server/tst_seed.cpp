/*
 * Runs each test once per backend from testBackends(). The tests check that opening a new
 * TestDatabase seeds the reference tables, that reopening keeps existing rows without seeding
 * again, and how server::loadCsv parses quoted fields, empty fields and a bad table name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "server/Server.h"
#include "support/TestDatabase.h"

namespace tst_seed {

using platform::DbConfig;

class SeedTest : public testing::TestWithParam<DbConfig::Backend> {};

TEST_P(SeedTest, FirstOpenCreatesAndSeedsSecondOpenReuses)
{
    TestDatabase t(GetParam());
    auto &db = t.db();
    EXPECT_EQ(db.query(QStringLiteral("SELECT Company, Address1, MTSServerName FROM Patient_Data.tbHospitalInfo")).recordCount(), 1);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoCompany WHERE Status = ?"), {"A"}).toInt(), 2);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoDoctor")).toInt(), 0);
    // This row was never seeded, so finding it after the reopen shows the data was kept rather
    // than rebuilt.
    db.exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoVessel (VesselCode, VesselName) VALUES (?, ?)"), {"V5", "MV SECOND RUN"});

    t.close();
    t.open();  // the second start keeps what is there and seeds nothing again
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Patient_Data.tbHospitalInfo")).toInt(), 1);
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"V5"}).toString(),
              QStringLiteral("MV SECOND RUN"));
}

TEST_P(SeedTest, CsvFieldsMayBeQuotedAndEmptyMeansNull)
{
    TestDatabase t(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vessels.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Q1's name holds doubled quotes and a comma inside a quoted field; Q2's name field is empty.
    f.write("VesselCode,VesselName\nQ1,\"MV \"\"QUOTED\"\", WITH COMMA\"\nQ2,\n");
    f.close();
    // The count is 2 because the header line is not counted as a row.
    EXPECT_EQ(server::loadCsv(t.db(), QStringLiteral("BUILD_FILE.tbCoVessel"), path), 2);
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"Q1"}).toString(),
              QStringLiteral("MV \"QUOTED\", WITH COMMA"));
    EXPECT_TRUE(t.db().scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"Q2"}).isNull());
    // A table name containing "; DROP" must raise DbError.
    EXPECT_THROW(server::loadCsv(t.db(), QStringLiteral("BUILD_FILE.tbCoVessel; DROP"), path), platform::DbError);
}

// backendName gives each instance a readable name.
INSTANTIATE_TEST_SUITE_P(Backends, SeedTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_seed
