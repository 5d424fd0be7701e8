#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/Money.h"
#include "support/TestDatabase.h"

namespace tst_money {

using platform::DbConfig;
using platform::Money;

namespace {

constexpr qint64 kRefused = std::numeric_limits<qint64>::min();

// Cents of a parsed text, kRefused when parse refuses it.
qint64 parsedCents(const char *text, Money::Empty empty = Money::Empty::Refused)
{
    const std::optional<Money> m = Money::parse(QString::fromUtf8(text), empty);
    return m ? m->cents() : kRefused;
}

}  // namespace

TEST(Money, ReadsWholeTextsAndRefusesTheRest)
{
    struct Case {
        const char *text;
        qint64 cents;
    };
    const Case cases[] = {
        {"1,500.00", 150000},
        {" 12.50", 1250},
        {"1500.5", 150050},
        {"1500", 150000},
        {"  350.00  ", 35000},
        {"0.05", 5},
        {".5", 50},
        {"12.", 1200},
        {"12.500", 1250},        // zeros past the cents change nothing
        {"-12.30", -1230},
        {"+7", 700},
        {"12,345,678.90", 1234567890},
        {"999,999,999,999.99", Money::MaxCents},
        {"abc", kRefused},
        {"1.500,00", kRefused},  // a decimal comma is not ours
        {"12x", kRefused},
        {"1,50", kRefused},      // commas stand every three digits
        {"15,00", kRefused},
        {",500", kRefused},
        {"1,500,", kRefused},
        {"1,5000", kRefused},
        {"12.345", kRefused},    // a fraction of a cent
        {"1 500", kRefused},
        {"1.2.3", kRefused},
        {".", kRefused},
        {"-", kRefused},
        {"--1", kRefused},
        {"1e3", kRefused},
        {"1000000000000", kRefused},  // more than the money columns hold
        {"١٢", kRefused},              // digits of another script
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsedCents(c.text), c.cents) << c.text;
}

TEST(Money, EmptyTextIsRefusedUnlessTheCallerCountsItZero)
{
    for (const char *blank : {"", "   ", "\t"}) {
        EXPECT_EQ(parsedCents(blank), kRefused) << '"' << blank << '"';
        EXPECT_EQ(parsedCents(blank, Money::Empty::Zero), 0) << '"' << blank << '"';
    }
    // Zero counts only for a blank text, never for a bad one.
    EXPECT_EQ(parsedCents("12x", Money::Empty::Zero), kRefused);
}

TEST(Money, FormatsInTheWindowsPatternsAndServerText)
{
    struct Case {
        qint64 cents;
        const char *plain;    // ######0.00
        const char *grouped;  // ##,###,##0.00 and #,###,##0.00
        const char *server;
    };
    const Case cases[] = {
        {0, "0.00", "0.00", "0"},
        {5, "0.05", "0.05", "0.05"},
        {150000, "1500.00", "1,500.00", "1500"},
        {150050, "1500.50", "1,500.50", "1500.5"},
        {150005, "1500.05", "1,500.05", "1500.05"},
        {99999, "999.99", "999.99", "999.99"},
        {123456789012, "1234567890.12", "1,234,567,890.12", "1234567890.12"},
        {-1230, "-12.30", "-12.30", "-12.3"},
        {-5, "-0.05", "-0.05", "-0.05"},
    };
    for (const Case &c : cases) {
        const Money m = Money::fromCents(c.cents);
        EXPECT_EQ(m.format(Money::PlainFormat), QString::fromLatin1(c.plain)) << c.cents;
        EXPECT_EQ(m.format(Money::GroupedFormat), QString::fromLatin1(c.grouped)) << c.cents;
        EXPECT_EQ(m.format(Money::TotalFormat), QString::fromLatin1(c.grouped)) << c.cents;
        EXPECT_EQ(m.serverText(), QString::fromLatin1(c.server)) << c.cents;
        // What the server is sent reads back as the same amount.
        EXPECT_EQ(Money::parse(m.serverText()), m) << c.cents;
    }
    // Fewer decimals round half away from zero.
    EXPECT_EQ(Money::fromCents(150050).format(QStringLiteral("#,##0")), QStringLiteral("1,501"));
    EXPECT_EQ(Money::fromCents(-149).format(QStringLiteral("0.0")), QStringLiteral("-1.5"));
}

TEST(Money, ReadsDatabaseValuesToTheCent)
{
    EXPECT_EQ(Money::fromValue(QVariant()), Money());
    EXPECT_EQ(Money::fromValue(0.1 + 0.2), Money::fromCents(30));  // 0.30000000000000004
    EXPECT_EQ(Money::fromValue(1500.5), Money::fromCents(150050));
    EXPECT_EQ(Money::fromValue(qlonglong(1500)), Money::fromCents(150000));
    EXPECT_EQ(Money::fromValue(QStringLiteral("500.00")), Money::fromCents(50000));
    EXPECT_THROW(Money::fromValue(QStringLiteral("n/a")), platform::DbError);
    EXPECT_THROW(Money::fromValue(std::numeric_limits<double>::infinity()), platform::DbError);
}

class MoneyStoreTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    TestDatabase t{GetParam()};
    platform::Database &db = t.db();

    void addCharge(const QString &refNum, const QVariant &amount)
    {
        db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount) "
                               "VALUES ('900001', 'T1', ?, 'LB01', ?)"),
                {refNum, amount});
    }
    QVariant rawSumOf(const QString &refNum)
    {
        return db.scalar(QStringLiteral("SELECT ") + db.dialect().moneySumSql(QStringLiteral("Amount"))
                             + QStringLiteral(" FROM Vestrel.tbVestrelCharges WHERE RefNum = ?"),
                         {refNum});
    }
    Money sumOf(const QString &refNum) { return Money::fromValue(rawSumOf(refNum)); }
};

TEST_P(MoneyStoreTest, AThousandLinesOfTenCentsSumToExactlyOneHundred)
{
    platform::Transaction tx(db);
    for (int i = 0; i < 1000; ++i)
        addCharge(QStringLiteral("CS-SUM"), QVariant::fromValue(Money::fromCents(10)));
    tx.commit();
    // The engine's own value is exact, not only our reading of it: a report
    // or a window showing it as it comes sees 100.
    EXPECT_EQ(rawSumOf(QStringLiteral("CS-SUM")).toDouble(), 100.0);
    const Money total = sumOf(QStringLiteral("CS-SUM"));
    EXPECT_EQ(total, Money::fromCents(10000));
    EXPECT_EQ(total.format(Money::TotalFormat), QStringLiteral("100.00"));
}

TEST_P(MoneyStoreTest, StoredAmountsReadBackAsTheyWereWrittenAndSumsOfNothingAreZero)
{
    const Money amounts[] = {Money::fromCents(1), Money::fromCents(150050), Money::fromCents(-1230),
                             Money::fromCents(Money::MaxCents)};
    for (const Money &m : amounts) {
        const QString ref = QStringLiteral("CS-") + QString::number(m.cents());
        addCharge(ref, QVariant::fromValue(m));
        EXPECT_EQ(Money::fromValue(db.scalar(QStringLiteral("SELECT Amount FROM Vestrel.tbVestrelCharges WHERE RefNum = ?"), {ref})), m);
        EXPECT_EQ(sumOf(ref), m);
    }
    EXPECT_EQ(sumOf(QStringLiteral("no such slip")), Money());

    // The seeded slips, loaded from texts such as "500.00", sum exactly.
    EXPECT_EQ(sumOf(QStringLiteral("101")), Money::fromCents(142000));
    // Amounts written as plain numbers by older code keep summing to the cent.
    for (int i = 0; i < 3; ++i)
        addCharge(QStringLiteral("CS-OLD"), 0.1);
    EXPECT_EQ(sumOf(QStringLiteral("CS-OLD")), Money::fromCents(30));
}

// Each amount counts at the cents it shows, however near below them its
// double lies: 0.29 * 100 is 28.999999999999996 in binary, 0.57 * 100
// 56.99999999999999, 1.15 * 100 114.99999999999999. Stored as plain numbers
// (older code) or as money, alone or together, refunds too.
TEST_P(MoneyStoreTest, EachAmountIsSummedAtTheCentsItShows)
{
    const QList<QList<double>> slips = {{0.29}, {0.57}, {1.15}, {-0.29}, {0.29, 0.57, 1.15}, {4.35, 1234.57, -0.57}};
    for (int i = 0; i < slips.size(); ++i) {
        const QString ref = QStringLiteral("CS-SHOWN%1").arg(i);
        Money shown;
        for (const double amount : slips.at(i)) {
            addCharge(ref, amount);
            addCharge(ref + QLatin1Char('M'), QVariant::fromValue(Money::fromValue(amount)));
            shown += *Money::parse(QString::number(amount, 'f', 2));
        }
        EXPECT_EQ(sumOf(ref).cents(), shown.cents()) << ref.toStdString();
        EXPECT_EQ(sumOf(ref + QLatin1Char('M')).cents(), shown.cents()) << ref.toStdString();
    }
    EXPECT_EQ(sumOf(QStringLiteral("CS-SHOWN4")).format(Money::TotalFormat), QStringLiteral("2.01"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MoneyStoreTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_money
