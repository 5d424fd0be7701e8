#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <thread>

#include "app/ModFunc.h"
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "support/TestDatabase.h"

namespace tst_numbers {

using platform::DbConfig;
using platform::DbError;

namespace {

const QString kRequest = QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRequestNum");
const QString kRef = QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRefNum");

}  // namespace

class NumbersTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void TearDown() override { server::procedures::registerPatientData(); }  // undo any stand-in procedure
    TestDatabase t{GetParam()};
};

TEST_P(NumbersTest, EachDrawGivesANewNumberOfItsOwnCounter)
{
    const QString request1 = ModFunc_GetNewRequestNum();
    const QString ref1 = ModFunc_GetNewRefNum();
    const QString request2 = ModFunc_GetNewRequestNum();
    const QString ref2 = ModFunc_GetNewRefNum();
    EXPECT_FALSE(request1.isEmpty());
    EXPECT_FALSE(ref1.isEmpty());
    EXPECT_GT(request2.toLongLong(), request1.toLongLong());
    EXPECT_GT(ref2.toLongLong(), ref1.toLongLong());
    // The counters are apart: drawing a request number leaves the charge slips alone.
    EXPECT_EQ(ref2.toLongLong(), ref1.toLongLong() + 1);

    // The demo data's slips and request numbers are written as the draws
    // write them, and the draws follow them, never repeating one.
    const platform::Recordset seeded = t.db().query(QStringLiteral(
        "SELECT RefNum, RequestNum FROM Vestrel.tbVestrelCharges UNION ALL SELECT RefNum, RefNum FROM Vestrel.tbVestrelRequest"));
    ASSERT_GT(seeded.recordCount(), 0);
    static const QRegularExpression drawnForm(QStringLiteral("^[1-9][0-9]*$"));
    for (int r = 0; r < seeded.recordCount(); ++r)
        for (const char *column : {"RefNum", "RequestNum"}) {
            const QString number = seeded.textAt(r, QString::fromLatin1(column));
            EXPECT_TRUE(drawnForm.match(number).hasMatch()) << column << " " << number.toStdString();
            EXPECT_LT(number.toLongLong(), QString(column) == QLatin1String("RefNum") ? ref1.toLongLong() : request1.toLongLong())
                << column << " " << number.toStdString();
        }
}

// A counter never drawn from, as on a database without demo data, starts
// at 1: the first registration's request and charge slip are numbered 1.
TEST_P(NumbersTest, ACounterNeverDrawnFromStartsAtOne)
{
    t.db().exec(QStringLiteral("DELETE FROM Patient_Data.tbCounter"));
    EXPECT_EQ(ModFunc_GetNewRequestNum(), QStringLiteral("1"));
    EXPECT_EQ(ModFunc_GetNewRefNum(), QStringLiteral("1"));
    EXPECT_EQ(ModFunc_GetNewRefNum(), QStringLiteral("2"));
    EXPECT_EQ(t.db().nextNumber(QStringLiteral("VesPatient")), 1);
}

TEST_P(NumbersTest, NumbersDrawnAtOnceFromSeveralWorkstationsNeverRepeat)
{
    constexpr int kWorkstations = 4, kDraws = 25;
    const qint64 before =
        t.db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = 'RefNum'")).toLongLong();
    std::vector<std::vector<QString>> drawn(kWorkstations);
    std::vector<std::string> errors(kWorkstations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i)
        threads.emplace_back([&, i] {
            try {
                auto workstation = t.openAnother();  // a connection belongs to the thread that opens it
                for (int n = 0; n < kDraws; ++n) {
                    // Each save draws a request number and then a charge-slip number.
                    drawn[i].push_back(QStringLiteral("Q") + workstation->call(kRequest).text(QStringLiteral("RequestNum")));
                    drawn[i].push_back(QStringLiteral("R") + workstation->call(kRef).text(QStringLiteral("RefNum")));
                }
            } catch (const DbError &e) {
                errors[i] = e.message().toStdString();
            }
        });
    for (auto &th : threads)
        th.join();
    QSet<QString> all;
    for (int i = 0; i < kWorkstations; ++i) {
        EXPECT_EQ(errors[i], "") << "workstation " << i;
        for (const QString &n : drawn[i]) {
            EXPECT_GT(n.size(), 1) << "an empty number";
            all.insert(n);
        }
    }
    EXPECT_EQ(all.size(), 2 * kWorkstations * kDraws);
    // The next draw of this workstation follows all of them.
    EXPECT_EQ(ModFunc_GetNewRefNum().toLongLong(), before + kWorkstations * kDraws + 1);
}

TEST_P(NumbersTest, AFailedDrawIsAFailureNeverAnEmptyNumber)
{
    using Body = platform::Procedures::Body;
    const Body nullNumber = [](platform::Database &, const QVariantList &) {
        return platform::Recordset({QStringLiteral("RefNum"), QStringLiteral("RequestNum")}, {{QVariant(), QVariant()}});
    };
    const Body noRow = [](platform::Database &, const QVariantList &) {
        return platform::Recordset({QStringLiteral("RefNum"), QStringLiteral("RequestNum")}, {});
    };
    const Body blank = [](platform::Database &, const QVariantList &) {
        return platform::Recordset({QStringLiteral("RefNum"), QStringLiteral("RequestNum")}, {{QStringLiteral(""), QStringLiteral(" ")}});
    };
    for (const Body &body : {nullNumber, noRow, blank}) {
        platform::Procedures::instance().add(kRef, body);
        platform::Procedures::instance().add(kRequest, body);
        EXPECT_THROW(ModFunc_GetNewRefNum(), DbError);
        EXPECT_THROW(ModFunc_GetNewRequestNum(), DbError);
    }
    server::procedures::registerPatientData();

    // A server that cannot draw (its counter table gone) is a failure too.
    t.db().exec(QStringLiteral("DROP TABLE Patient_Data.tbCounter"));
    EXPECT_THROW(ModFunc_GetNewRequestNum(), DbError);
    EXPECT_THROW(ModFunc_GetNewRefNum(), DbError);
}

INSTANTIATE_TEST_SUITE_P(Backends, NumbersTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_numbers
