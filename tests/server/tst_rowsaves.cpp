/*
 * Checks that a save through UpdatableRow on the examination of slip WALKIN/7001 is refused when
 * another connection stored that row after this one opened it. Each test opens the row on the
 * fixture's connection and on a second one from openAnother, saves through the second, then
 * through the first. The refused save reports changedElsewhere, leaves the other save's values and
 * Revision in the table, and keeps its own change pending until the row is opened again.
 */
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/fields/UpdatableRow.h"
#include "server/records/SelbrookExamination.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace tst_rowsaves {

using namespace platform;
using platform::fields::UpdatableRow;

namespace {

// Both refusal messages end with this phrase: after "changed " for an update, after "stored " for
// a new row.
const QString kWhileSaving = QStringLiteral("at another workstation while this one was being saved");

}  // namespace

// A save by column name on a stored examination (one row per walk-in slip,
// counted up by Revision) while another workstation saves the same row
// between this one reading it and storing it.
class RowSaveTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    RowSaveTest() : t(GetParam()) {}

    bool open(UpdatableRow &row, Database &db)
    {
        // The key selects at most one row; open still returns true when none is stored, with eof()
        // set, which the second test relies on.
        return row.open(db, server::records::selbrookExamination(),
                        {{QStringLiteral("IDNum"), QStringLiteral("WALKIN")}, {QStringLiteral("TransNum"), QStringLiteral("7001")}});
    }
    QString stored(const char *column)
    {
        // The column name is pasted into the SQL unquoted, so only plain names such as Mark or
        // Revision fit.
        return toText(t.db().scalar(
            QStringLiteral("SELECT %1 FROM Vestrel.tbVestrelPESelbrook WHERE IDNum = 'WALKIN' AND TransNum = '7001'")
                .arg(QLatin1String(column))));
    }
    int rows() { return t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelPESelbrook WHERE IDNum = 'WALKIN'")).toInt(); }

    TestDatabase t;
};

TEST_P(RowSaveTest, AnUpdateOfARowStoredSinceItWasReadIsRefusedAndKeepsTheOtherSave)
{
    t.db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelPESelbrook (IDNum, TransNum, Revision, Mark) "
                               "VALUES ('WALKIN', '7001', 4, 'FIRST')"));
    std::unique_ptr<Database> desk2 = t.openAnother();
    UpdatableRow mine, theirs;
    ASSERT_TRUE(open(mine, t.db()));
    ASSERT_TRUE(open(theirs, *desk2));
    EXPECT_EQ(mine.revision(), "4");

    theirs.setValue(QStringLiteral("Mark"), QStringLiteral("THEIRS"));
    ASSERT_TRUE(theirs.update());

    mine.setValue(QStringLiteral("Mark"), QStringLiteral("MINE"));
    QString error;
    // Mine was read at Revision 4; their save stored 5, so mine no longer matches and is refused.
    EXPECT_FALSE(mine.update(&error));
    EXPECT_TRUE(mine.changedElsewhere());
    EXPECT_TRUE(error.contains(QStringLiteral("changed ") + kWhileSaving)) << error.toStdString();
    EXPECT_EQ(stored("Mark"), "THEIRS");
    EXPECT_EQ(stored("Revision"), "5");
    EXPECT_EQ(mine.value(QStringLiteral("Mark")).toString(), "MINE") << "the change stays pending";

    // Read again, the row stores, counting on from the other save.
    ASSERT_TRUE(open(mine, t.db()));
    mine.setValue(QStringLiteral("Mark"), QStringLiteral("MINE"));
    // Reopened at Revision 5, this save stores 6.
    ASSERT_TRUE(mine.update(&error)) << error.toStdString();
    EXPECT_EQ(stored("Mark"), "MINE");
    EXPECT_EQ(stored("Revision"), "6");
}

TEST_P(RowSaveTest, ANewRowGivesWayToOneStoredSinceItWasFoundMissing)
{
    std::unique_ptr<Database> desk2 = t.openAnother();
    UpdatableRow mine, theirs;
    ASSERT_TRUE(open(mine, t.db()));
    ASSERT_TRUE(open(theirs, *desk2));
    ASSERT_TRUE(mine.eof());
    ASSERT_TRUE(theirs.eof());

    theirs.addNew();
    theirs.setValue(QStringLiteral("Mark"), QStringLiteral("THEIRS"));
    ASSERT_TRUE(theirs.update());

    mine.addNew();
    mine.setValue(QStringLiteral("Mark"), QStringLiteral("MINE"));
    QString error;
    EXPECT_FALSE(mine.update(&error));
    EXPECT_TRUE(mine.changedElsewhere());
    EXPECT_TRUE(error.contains(QStringLiteral("stored ") + kWhileSaving)) << error.toStdString();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored("Mark"), "THEIRS");
    // The first save of a new row stores Revision 1.
    EXPECT_EQ(stored("Revision"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, RowSaveTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_rowsaves
