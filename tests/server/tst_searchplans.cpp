#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "platform/Database.h"
#include "server/PatientSearch.h"
#include "server/Worklist.h"
#include "support/TestDatabase.h"

// PostgreSQL plans the searches from its own statistics: on a master file
// and visits of some size, a typed prefix must be a range of an index, not a
// scan of every row nor a walk of a whole index with the name as a filter.

namespace {

// The statement with its values written in, as EXPLAIN takes no parameters.
QString withValues(const server::SearchStatement &s)
{
    QString sql;
    int next = 0;
    for (const QChar c : s.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QVariant v = s.params.at(next++);
        if (v.typeId() == QMetaType::QDateTime)
            sql += QStringLiteral("TIMESTAMP '%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else
            sql += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    EXPECT_EQ(next, s.params.size());
    return sql;
}

class SearchPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (testBackends().size() < 2)
            GTEST_SKIP() << "OSTREVANIC_TEST_PG names no server";
        t = std::make_unique<TestDatabase>(platform::DbConfig::Backend::Postgres);
        // 20,000 patients of a few common names and one rare one, 60,000 visits over a year.
        db().exec(QStringLiteral(
            "INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) "
            "SELECT 'P' || i, CASE WHEN i % 1000 = 7 THEN 'QUIZON' "
            "ELSE (ARRAY['SANTOS', 'SAN JOSE', 'REYES', 'CRUZ', 'DELA CRUZ', 'GARCIA', 'MENDOZA', 'TORRES'])[1 + i % 8] END, "
            "(ARRAY['JUAN', 'MARIA', 'ANA', 'JOSE'])[1 + i % 4] FROM generate_series(1, 20000) AS i"));
        db().exec(QStringLiteral(
            "INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) "
            "SELECT 'V' || i, 'P' || (1 + (i * 7919) % 20000), LOCALTIMESTAMP(0) - (i % 365) * INTERVAL '1 day' "
            "FROM generate_series(1, 60000) AS i"));
        db().exec(QStringLiteral("ANALYZE"));
    }
    platform::Database &db() { return t->db(); }

    QString plan(const server::SearchStatement &s)
    {
        QStringList lines;
        const platform::Recordset rs = db().query(QStringLiteral("EXPLAIN ") + withValues(s));
        for (int i = 0; i < rs.recordCount(); ++i)
            lines << rs.at(i, 0).toString();
        return lines.join(QLatin1Char('\n'));
    }

    // No row of the key table or the master file is read but through an index.
    void expectIndexesOnly(const QString &p, const char *what)
    {
        EXPECT_FALSE(p.contains(QLatin1String("Seq Scan"))) << what << "\n" << p.toStdString();
    }
    void expectNameRange(const QString &p, const char *what)
    {
        expectIndexesOnly(p, what);
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Index Cond: .*lastname[^=]*>= 'QUI'"))))
            << what << ": the prefix is no range of the name index\n" << p.toStdString();
    }

    std::unique_ptr<TestDatabase> t;
};

}  // namespace

TEST_F(SearchPlanTest, APrefixIsARangeOfTheNameIndex)
{
    const server::PatientCriteria rare{QStringLiteral("qui"), QString(), QString()};
    const server::PatientCriteria common{QStringLiteral("SAN"), QStringLiteral("MA"), QString()};
    expectNameRange(plan(server::patientSearchCountStatement(db(), rare)), "patient search count");
    expectNameRange(plan(server::patientSearchStatement(db(), rare, server::PatientSearchPlan::ByName)), "patient search");
    // A common name may instead walk the visits newest first until a page is found.
    expectIndexesOnly(plan(server::patientSearchStatement(db(), common, server::PatientSearchPlan::ByDate)),
                      "patient search, common name");

    for (const QDate &since : {QDate(), QDate::currentDate().addDays(-30)})
        expectNameRange(plan(server::worklistStatement(db(), since, QStringLiteral("QUI"), QStringLiteral("POSTENTRY"),
                                                       server::WorklistPlan::ByName)),
                        "worklist");
    expectIndexesOnly(plan(server::worklistStatement(db(), QDate::currentDate(), QStringLiteral("SAN"),
                                                     QStringLiteral("PREENTRY"), server::WorklistPlan::ByDate)),
                      "worklist of today");
    expectIndexesOnly(plan(server::worklistCountStatement(db(), QDate::currentDate())), "worklist count");
}
