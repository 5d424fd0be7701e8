#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <QRegularExpression>

#include "platform/db/Database.h"
#include "server/Cancellation.h"
#include "server/PatientSearch.h"
#include "server/ResultSearches.h"
#include "server/Worklist.h"
#include "support/TestDatabase.h"

namespace tst_searchplans {

// PostgreSQL plans the searches from its own statistics: on a master file
// and visits of some size, a typed prefix must be a range of an index, not a
// scan of every row nor a walk of a whole index with the name as a filter.

namespace {

// The fixture's row i: its last and first name and its day.
const char *const kLast = "CASE WHEN i % 1000 = 7 THEN 'QUIZON' "
                          "ELSE (ARRAY['SANTOS', 'SAN JOSE', 'REYES', 'CRUZ', 'DELA CRUZ', 'GARCIA', 'MENDOZA', 'TORRES'])[1 + i % 8] END";
const char *const kFirst = "(ARRAY['JUAN', 'MARIA', 'ANA', 'JOSE'])[1 + i % 4]";
const char *const kDay = "LOCALTIMESTAMP(0) - (i % 365) * INTERVAL '1 day'";

class SearchPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (testBackends().size() < 2)
            GTEST_SKIP() << "OSTREVANIC_TEST_PG names no server";
        t = std::make_unique<TestDatabase>(platform::DbConfig::Backend::Postgres);
        // 20,000 patients of a few common names and one rare one, 60,000
        // visits over a year; a registration and a charge line for each
        // patient and 20,000 seafarer examinations under the same names.
        // Half of the visits and registrations are one large company's
        // (BIG), the rest spread over fifty small ones (C0 ... C49).
        db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status) "
                                 "SELECT 'C' || i, 'COMPANY ' || i, 'AR-' || i, 'A' FROM generate_series(0, 49) AS i "
                                 "UNION ALL SELECT 'BIG', 'BIG COMPANY', 'AR-BIG', 'A'"));
        db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) "
                                 "SELECT 'P' || i, %1, %2 FROM generate_series(1, 20000) AS i")
                      .arg(QLatin1String(kLast), QLatin1String(kFirst)));
        addVisits(1, 60000);
        addRegistrations(1, 20000);
        addLines(1, 20000, "CBC");
        db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (idnum, HospNum, Lastname, Firstname, TransDate) "
                                 "SELECT 'e' || i, 'P' || i, %1, %2, %3 FROM generate_series(1, 20000) AS i")
                      .arg(QLatin1String(kLast), QLatin1String(kFirst), QLatin1String(kDay)));
        db().exec(QStringLiteral("ANALYZE"));
    }
    platform::Database &db() { return t->db(); }

    // Rows numbered i from `from` to `to`: the visits V<i>, each of one of
    // the 20,000 patients; the registrations E<i> of patient P<i>, named as
    // the patients are, every other one the large company's; a charge line
    // of `item` on each of the registrations.
    void addVisits(int from, int to)
    {
        db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, CompanyID) "
                                 "SELECT 'V' || i, 'P' || (1 + (i * 7919) % 20000), %1, "
                                 "CASE WHEN i % 2 = 0 THEN 'BIG' ELSE 'C' || (i % 50) END FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) AS i")
                      .arg(QLatin1String(kDay)),
                  {from, to});
    }
    void addRegistrations(int from, int to)
    {
        db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, "
                                 "RefNum, Status, TransDate, AccountNum) "
                                 "SELECT 'E' || i, 'P' || i, 'C' || i, %1, %2, 'R' || i, '', %3, "
                                 "'AR-' || (CASE WHEN i % 2 = 0 THEN 'BIG' ELSE (i % 50)::text END) FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) AS i")
                      .arg(QLatin1String(kLast), QLatin1String(kFirst), QLatin1String(kDay)),
                  {from, to});
    }
    void addLines(int from, int to, const char *item)
    {
        db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate) "
                                 "SELECT 'P' || i, 'E' || i, 'R' || i, ?, 100, %1 FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) AS i")
                      .arg(QLatin1String(kDay)),
                  {QLatin1String(item), from, to});
    }

    QString plan(const server::SearchStatement &s) { return planOf(db(), {s.sql, s.params}); }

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

// The searches of the search, inquiry, patient index, charges and
// cancellation windows, run as the windows call them: no large table is
// read whole, and a rare name reads a handful of rows.
TEST_F(SearchPlanTest, NameSearchesReadTheirRowsThroughAnIndex)
{
    const QStringList large{QStringLiteral("tbmaster"),         QStringLiteral("tboutpatient"),
                            QStringLiteral("tbworklistkey"),    QStringLiteral("tbvestrelrequest"),
                            QStringLiteral("tbvestrelcharges"), QStringLiteral("tbphysicalexamination")};
    // Rows read from each large table by the call: sequential scans (any
    // counts) and rows fetched through indexes, as the server counts them
    // within the transaction, before and after the call.
    auto counts = [&] {
        const platform::Recordset rs = db().query(
            QStringLiteral("SELECT relname, seq_scan, COALESCE(idx_tup_fetch, 0) FROM pg_stat_xact_user_tables"));
        QHash<QString, std::pair<qint64, qint64>> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            if (large.contains(rs.at(i, 0).toString()))
                out.insert(rs.at(i, 0).toString(), {rs.at(i, 1).toLongLong(), rs.at(i, 2).toLongLong()});
        return out;
    };
    // `listing`: a list of a thousand rows joined to tables of twenty
    // thousand, which at this size the server may read as fast whole; the
    // search must still have a way through its indexes, and take it when
    // reading whole is made dear, as it is on a clinic's tables.
    auto reads = [&](const std::function<void()> &search, bool listing) {
        platform::Transaction tx(db());
        if (listing)
            db().exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        db().exec(QStringLiteral("LOAD 'auto_explain'"));
        db().exec(QStringLiteral("SET LOCAL auto_explain.log_min_duration = 0"));
        auto out = counts();
        search();
        for (auto [table, after] : counts().asKeyValueRange())
            out[table] = {after.first - out.value(table).first, after.second - out.value(table).second};
        return out;
    };
    // A rare name reads a handful of rows; "SAN" at most its own range
    // (a quarter of the rows here), never the whole table or index; a list
    // of everything, or of the large company, a little more than its
    // thousand rows.
    constexpr qint64 kRare = 100, kCommonRange = 6000, kList = 3000;
    struct Case {
        const char *procedure;
        QVariantList args;
        qint64 mostFetched;  // from any one large table
        bool listing = false;
    };
    const Case cases[] = {
        {"Patient_Data..sp_AOPD_MasterPatientSearch", {"quiz", "", ""}, kRare},
        {"Patient_Data..sp_AOPD_MasterPatientSearch", {"SAN", "MA", ""}, kCommonRange},
        {"VESTREL..spVes_SearchPatient_New", {"0", "quiz", "-", "-", "-", "O", "0"}, kRare},
        {"VESTREL..spVes_SearchPatient_New", {"0", "SAN", "-", "-", "-", "O", "0"}, kCommonRange},
        {"VESTREL..spVes_SearchOutPatient", {"0", "quiz", "", "", ""}, kRare},
        {"VESTREL..spVes_SearchRequestForResult", {"0", "quiz", "", "", "", ""}, kRare},
        {"VESTREL..spVes_SearchRequestForResult", {"0", "SAN", "", "", "", ""}, kCommonRange},
        {"VESTREL..spVestrel_ListofCharges", {"quiz", "0"}, kRare},
        {"Vestrel..spVes_SearchRequestForCancellation", {"quiz"}, kRare},
        {"Vestrel..spVes_SearchRequestCancellationPerExam", {"quiz"}, kRare},
        {"REGISTER..spReg_SearchExaminees", {"quiz", "", ""}, kRare},
        // First names alone, and both names.
        {"Patient_Data..sp_AOPD_MasterPatientSearch", {"", "MA", ""}, kCommonRange},
        {"VESTREL..spVes_SearchOutPatient", {"2", "-", "ma", "-", ""}, kCommonRange, true},
        {"VESTREL..spVes_SearchPatient_New", {"2", "-", "MA", "-", "-", "O", "0"}, kCommonRange},
        // A company's lists, the large one and a small one.
        {"VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "BIG"}, kList, true},
        {"VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "AR-7"}, kRare * 5},
        {"VESTREL..spVes_SearchRequest", {"4", "QUI", "", "", "", "BIG"}, kRare},
        {"VESTREL..spVes_SearchByCompany", {"AR-BIG"}, kList, true},
        {"VESTREL..spVes_SearchOutPatient", {"2", "", "", "", "AR-BIG"}, kList, true},
        {"VESTREL..spVes_SearchOutPatient", {"2", "", "", "", "C7"}, kList, true},
        // The bounded count of the company's registrations, then the
        // registrations hashed while the examinations are walked, and each
        // listed row's control number: each of its 10,000 registrations read
        // twice at most and the 1,001 listed once more, as no index here is
        // marked all-visible yet.
        {"VESTREL..spVes_SearchResult", {"3", "", "", "", "", "BIG"}, 2 * 10000 + 1001 + kRare, true},
        {"VESTREL..spVes_SearchResult", {"3", "", "", "", "", "C7"}, kList, true},
        // Anywhere in the name; everything; by number.
        {"REGISTER..spReg_SearchExaminees", {"", "", ""}, kList, true},
        {"Vestrel..spVes_SearchRequestCancellationPerExam", {"R77"}, kRare},
        // The bounded count of the name's registrations (5,000), then, the
        // name being common, a walk by date that fetches each row it walks:
        // about four a row listed, SAN being a quarter of the names.
        {"Vestrel..spVes_SearchRequestForCancellation", {"SAN"}, server::kPerPackageNameThreshold + 4 * 1001 + kRare},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const QVariant &a : c.args)
            shown << a.toString();
        const QString what = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.procedure), shown.join(QLatin1Char(',')));
        const auto counts = reads([&] { db().call(QString::fromLatin1(c.procedure), c.args); }, c.listing);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            EXPECT_EQ(it->first, 0) << what.toStdString() << ": " << it.key().toStdString() << " read whole";
            EXPECT_LE(it->second, c.mostFetched) << what.toStdString() << ": " << it.key().toStdString();
        }
    }
    // The searches of the login's patient window and the worklist.
    struct Direct {
        const char *what;
        std::function<void()> search;
        qint64 mostFetched;
        bool listing = false;
    };
    const Direct direct[] = {
        // MA's 15,000 visits, under the threshold: counted, then read by
        // the first name and sorted.
        {"patient search, first name only",
         [&] { server::searchPatientVisits(db(), {QString(), QStringLiteral("MA"), QString()}); },
         2 * server::kPatientNameThreshold, true},
        {"patient search, both names",
         [&] { server::searchPatientVisits(db(), {QStringLiteral("SAN"), QStringLiteral("MA"), QString()}); },
         server::kPatientNameThreshold},
        {"post-employment list, no name",
         [&] { server::searchWorklist(db(), QDate(), QString(), QStringLiteral("POST-EMPLOYMENT")); }, kList},
    };
    for (const Direct &d : direct) {
        const auto counts = reads(d.search, d.listing);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            EXPECT_EQ(it->first, 0) << d.what << ": " << it.key().toStdString() << " read whole";
            EXPECT_LE(it->second, d.mostFetched) << d.what << ": " << it.key().toStdString();
        }
    }
}

// The company inquiry, the per-exam cancellation and a name anywhere too
// short for the trigram index, as the windows run them, with the server's
// costs set so that it starts parallel workers for any table and trusts
// its estimates of one row (as a clinic's busy server did, reading every
// examination for a mid-sized company): each statement still reads the
// examinations, the lines and the registrations through their indexes,
// and in one process.
TEST_F(SearchPlanTest, BoundedListsReadNoLargeTableWholeAndStartNoParallelWorkers)
{
    for (const char *setting : {"parallel_setup_cost = 0", "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
                                "min_parallel_index_scan_size = 0"})
        db().exec(QStringLiteral("SET ") + QLatin1String(setting));
    struct Case {
        const char *procedure;
        QStringList args;
        const char *reads = nullptr;  // an index some statement must read
    };
    const Case cases[] = {
        // A company of half the registrations, its examinations walked by
        // name and tested against its registrations hashed once, and one of
        // 200, read through them.
        {"VESTREL..spVes_SearchResult", {"3", "", "", "", "", "BIG"}, "ixphysicalexamnames"},
        {"VESTREL..spVes_SearchResult", {"3", "", "", "", "", "C7"}, "ixphysicalexamadmission"},
        // One common last name, and a prefix of two.
        {"Vestrel..spVes_SearchRequestCancellationPerExam", {"SANTOS"}, "ixvestrelchargekeyname"},
        {"Vestrel..spVes_SearchRequestCancellationPerExam", {"SA"}},
        // Two letters anywhere in the name: the names index in order.
        {"VESTREL..spVes_SearchRequestForResult", {"5", "RU", "", "", "", ""}, "Index Scan using ixvestrelrequestname"},
    };
    const QRegularExpression wholeTable(QStringLiteral("Seq Scan on (tbphysicalexamination|tbvestrelcharges|tbvestrelchargekey)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.procedure), c.args.join(QLatin1Char(','))).toStdString());
        const QList<RanStatement> ran = statementsRun([&] { callWithTexts(db(), c.procedure, c.args); });
        ASSERT_FALSE(ran.isEmpty());
        QString plans;
        for (const RanStatement &s : ran) {
            const QString p = planOf(db(), s);
            EXPECT_FALSE(p.contains(wholeTable)) << p.toStdString();
            EXPECT_FALSE(p.contains(QLatin1String("Gather"))) << p.toStdString();
            plans += p;
        }
        if (c.reads)
            EXPECT_TRUE(plans.contains(QLatin1String(c.reads))) << plans.toStdString();
    }
}

// The counts that choose a list's way (counted up to the list's threshold
// only), run as the windows run them, on more rows than each threshold and
// with the server's costs set as above: a count reads no more than its
// threshold of entries of the index it counts on, in that index's order,
// never the table, whether the rows it counts lie early or late in the
// table. Counted without that order, the server read the table until the
// threshold was reached (judging that it would be soon).
TEST_F(SearchPlanTest, TheCountsBeforeAListReadTheirIndexUpToTheThresholdOnly)
{
    // 100,000 visits (25,000 of SAN and of MA), 60,000 registrations
    // (7,500 of SANTOS, 15,000 of SA, 30,000 of BIG), two lines on each of
    // the first 20,000 (10,000 keys of SA); vacuumed, as the server's
    // autovacuum keeps tables that mostly grow.
    addVisits(60001, 100000);
    addRegistrations(20001, 60000);
    addLines(1, 20000, "FBS");
    for (const char *table : {"Patient_Data.tbWorklistKey", "Vestrel.tbVestrelRequest", "Vestrel.tbVestrelChargeKey",
                              "REGISTER.tbPhysicalExamination"})
        db().exec(QStringLiteral("VACUUM (ANALYZE) ") + QLatin1String(table));
    for (const char *setting : {"parallel_setup_cost = 0", "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
                                "min_parallel_index_scan_size = 0"})
        db().exec(QStringLiteral("SET ") + QLatin1String(setting));
    struct Case {
        const char *what;
        std::function<void()> run;
        const char *index;  // the index the count reads
        int bound;          // the count's threshold
    };
    auto procedure = [this](const char *name, const QStringList &args) {
        return [this, name, args] { callWithTexts(db(), name, args); };
    };
    auto patients = [this](const char *last, const char *first) {
        return [this, last, first] {
            server::choosePatientSearchPlan(db(), {QString::fromLatin1(last), QString::fromLatin1(first), QString()});
        };
    };
    const Case cases[] = {
        {"per-exam cancellation, SA", procedure("Vestrel..spVes_SearchRequestCancellationPerExam", {"SA"}),
         "ixvestrelchargekeyname", server::kPerExamNameThreshold},
        {"per-package cancellation, SANTOS", procedure("Vestrel..spVes_SearchRequestForCancellation", {"SANTOS"}),
         "ixvestrelrequestname", server::kPerPackageNameThreshold},
        {"per-package cancellation, SA", procedure("Vestrel..spVes_SearchRequestForCancellation", {"SA"}), "ixvestrelrequestname",
         server::kPerPackageNameThreshold},
        {"worklist, three years", [this] { server::chooseWorklistPlan(db(), QDate::currentDate().addYears(-3)); },
         "ixworklistkeydate", server::kWorklistVisitThreshold},
        {"patient search, SAN", patients("SAN", ""), "ixworklistkeyname", server::kPatientNameThreshold},
        {"patient search, first name MA", patients("", "MA"), "ixworklistkeyfirstname", server::kPatientNameThreshold},
        {"company inquiry, BIG", procedure("VESTREL..spVes_SearchResult", {"3", "", "", "", "", "BIG"}),
         "ixvestrelrequestaccountadmission", server::companyExamineeCountBound(db())},
    };
    // The entries a step of a plan run read: the rows it gave and those its filter left out.
    const QRegularExpression step(QStringLiteral("actual rows=(\\d+)[^\\n]*(?:\\n(?!\\s*->)[^\\n]*)*"));
    const QRegularExpression removed(QStringLiteral("Rows Removed by Filter: (\\d+)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RanStatement> counts = countsRun(c.run);
        ASSERT_EQ(counts.size(), 1);
        const QString p = planOf(db(), counts.first());
        // A bitmap or a sort would mean every match read first.
        for (const char *whole : {"Seq Scan", "Bitmap", "Sort", "Gather"})
            EXPECT_FALSE(p.contains(QLatin1String(whole))) << whole << "\n" << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral(" using %1 on ").arg(QLatin1String(c.index)))) << p.toStdString();
        // Run, no step reads more entries than the threshold, however the plan looks.
        const QString ran = planOf(db(), counts.first(), true);
        for (auto m = step.globalMatch(ran); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            const QRegularExpressionMatch left = removed.match(one.captured(0));
            EXPECT_LE(one.captured(1).toLongLong() + (left.hasMatch() ? left.captured(1).toLongLong() : 0), c.bound)
                << ran.toStdString();
        }
    }
    // BIG, over its threshold, has the examinations walked by name: the
    // names as listed come from the index with the rest.
    const QList<RanStatement> inquiry = statementsRun([this] { callWithTexts(db(), "VESTREL..spVes_SearchResult", {"3", "", "", "", "", "BIG"}); });
    ASSERT_FALSE(inquiry.isEmpty());
    const QString walk = planOf(db(), inquiry.last());
    EXPECT_TRUE(walk.contains(QLatin1String("Index Only Scan using ixphysicalexamnames"))) << walk.toStdString();
}

// The company inquiry on tables vacuumed as the server's autovacuum keeps a
// clinic's, each of its roads on 100,000 registrations: C7's 200 read
// through them, MID's 6,000 hashed once while the examinations are walked by
// name, and BIG's 50,000 with each examination walked looked up. Each reads the
// registrations and the examinations from index entries alone: no step reads
// either table's rows, none fetches a row to see whether it is visible, and
// no registration or examination is looked up more than once.
TEST_F(SearchPlanTest, TheCompanyInquiryReadsIndexEntriesOnly)
{
    const QRegularExpression rowsRead(
        QStringLiteral("(Seq Scan|Bitmap Heap Scan|Index Scan using \\w+) on (tbvestrelrequest|tbphysicalexamination)"));
    const QRegularExpression heapFetched(QStringLiteral("Heap Fetches: [1-9]"));
    const QRegularExpression lookUps(QStringLiteral("Index Only Scan using (\\w+) on \\w+ \\w+ +\\(cost=[^)]*\\) \\(actual rows=\\d+ loops=(\\d+)\\)"));
    auto vacuumed = [this] {
        for (const char *table : {"Vestrel.tbVestrelRequest", "REGISTER.tbPhysicalExamination"})
            db().exec(QStringLiteral("VACUUM (ANALYZE) ") + QLatin1String(table));
    };
    struct Road {
        const char *company;
        QStringList reads;  // the indexes the list reads, in any order
        const char *lookedUp;  // the index looked up once a row walked or read, if any
    };
    auto inquiry = [&](const Road &road) {
        SCOPED_TRACE(road.company);
        const QList<RanStatement> ran = statementsRun(
            [&] { callWithTexts(db(), "VESTREL..spVes_SearchResult", {"3", "", "", "", "", QLatin1String(road.company)}); });
        ASSERT_FALSE(ran.isEmpty());
        for (const RanStatement &s : ran) {
            const QString p = planOf(db(), s, true);
            EXPECT_FALSE(p.contains(rowsRead)) << p.toStdString();
            EXPECT_FALSE(p.contains(heapFetched)) << p.toStdString();
        }
        // The list, the last statement.
        const QString list = planOf(db(), ran.last(), true);
        for (const QString &index : road.reads)
            EXPECT_TRUE(list.contains(QStringLiteral("Index Only Scan using %1 on ").arg(index))) << index.toStdString() << "\n"
                                                                                                << list.toStdString();
        // Beyond the 1,001 rows listed (each one's control number), only the
        // road's own look-ups repeat a scan.
        for (auto m = lookUps.globalMatch(list); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            if (one.captured(2).toInt() > 1001) {
                EXPECT_EQ(one.captured(1).toStdString(), road.lookedUp ? road.lookedUp : "") << list.toStdString();
            }
        }
    };
    addRegistrations(20001, 100000);
    db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status) "
                             "VALUES ('MID', 'MID COMPANY', 'AR-MID', 'A')"));
    db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET AccountNum = 'AR-MID' WHERE AccountNum <> 'AR-BIG' "
                             "AND IDNum IN (SELECT 'E' || i FROM generate_series(1, 12000) AS i)"));
    vacuumed();
    const QString names = QStringLiteral("ixphysicalexamnames"), registrations = QStringLiteral("ixvestrelrequestaccountadmission");
    inquiry({"C7", {registrations, QStringLiteral("ixphysicalexamadmission")}, "ixphysicalexamadmission"});
    inquiry({"MID", {names, registrations}, nullptr});
    inquiry({"BIG", {names, registrations}, "ixvestrelrequestaccountadmission"});
}

// Names the server's statistics do not know yet, added after the last
// ANALYZE (the tables' autovacuum held off, as between two of its runs on a
// busy server): SALAS and SALAZAR, common (22,000 visits; 8,000
// registrations with a line each), and SALVE and SALVI, rare. The server
// takes each for rare, and would read a common name's whole range and sort
// it; each list takes the road its count chose instead: a common name walks
// the date order, a rare one reads its name range. The worklist's count is
// of the visits since a date: many walk the name order, few read the dates.
TEST_F(SearchPlanTest, AListTakesTheRoadItsCountChoseOnNamesTheStatisticsDoNotKnow)
{
    for (const char *table : {"Patient_Data.tbMaster", "Patient_Data.tbOutPatient", "Patient_Data.tbWorklistKey",
                              "Vestrel.tbVestrelRequest", "Vestrel.tbVestrelCharges", "Vestrel.tbVestrelChargeKey"})
        db().exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(QLatin1String(table)));
    const char *named = "CASE WHEN i <= 2000 THEN 'SALAS' WHEN i <= 2010 THEN 'SALVE' ELSE 'SALVI' END";
    const char *twoDaysAgo = "LOCALTIMESTAMP(0) - INTERVAL '2 days'";
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) "
                             "SELECT 'S' || i, %1, 'PEDRO' FROM generate_series(1, 2020) AS i")
                  .arg(QLatin1String(named)));
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, CompanyID) "
                             "SELECT 'SV' || i, 'S' || CASE WHEN i <= 22000 THEN 1 + i % 2000 ELSE i - 20000 END, %1, 'C1' "
                             "FROM generate_series(1, 22020) AS i")
                  .arg(QLatin1String(twoDaysAgo)));
    db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, RefNum, "
                             "Status, TransDate, AccountNum) "
                             "SELECT 'SE' || i, 'S' || i, 'SC' || i, CASE WHEN i > 8000 THEN %1 WHEN i % 4 = 0 THEN 'SALAZAR' "
                             "ELSE 'SALAS' END, 'PEDRO', 'SR' || i, '', %2, 'AR-1' FROM generate_series(1, 8020) AS i")
                  .arg(QStringLiteral("CASE WHEN i <= 8010 THEN 'SALVE' ELSE 'SALVI' END"), QLatin1String(twoDaysAgo)));
    db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate) "
                             "SELECT 'S' || i, 'SE' || i, 'SR' || i, 'CBC', 100, %1 FROM generate_series(1, 8020) AS i")
                  .arg(QLatin1String(twoDaysAgo)));
    struct Case {
        const char *what;
        std::function<void()> run;  // the count, then the list
        const char *reads;          // the index the list reads
        const char *passes;         // the other road's, which it must not read
    };
    auto procedure = [this](const char *name, const char *typed) {
        return [this, name, typed] { callWithTexts(db(), name, {QString::fromLatin1(typed)}); };
    };
    auto patients = [this](const char *last) {
        return [this, last] { server::searchPatientVisits(db(), {QString::fromLatin1(last), QString(), QString()}); };
    };
    auto worklist = [this](int daysBack) {
        return [this, daysBack] {
            server::searchWorklist(db(), QDate::currentDate().addDays(-daysBack), QString(), QStringLiteral("POSTENTRY"));
        };
    };
    const char *perExam = "Vestrel..spVes_SearchRequestCancellationPerExam";
    const char *perPackage = "Vestrel..spVes_SearchRequestForCancellation";
    const Case cases[] = {
        {"per-exam cancellation, SALA", procedure(perExam, "SALA"), "ixvestrelchargekeydate", "ixvestrelchargekeyname"},
        {"per-exam cancellation, SALV", procedure(perExam, "SALV"), "ixvestrelchargekeyname", "ixvestrelchargekeydate"},
        {"per-package cancellation, SALAS", procedure(perPackage, "SALAS"), "ixvestrelrequestdatename", "ixvestrelrequestname"},
        {"per-package cancellation, SALV", procedure(perPackage, "SALV"), "ixvestrelrequestname", "ixvestrelrequestdatename"},
        {"patient search, SALAS", patients("SALAS"), "ixworklistkeydate", "ixworklistkeyname"},
        {"patient search, SALV", patients("SALV"), "ixworklistkeyname", "ixworklistkeydate"},
        {"worklist since three days", worklist(3), "ixworklistkeyname", "ixworklistkeydate"},
        {"worklist of today", worklist(0), "ixworklistkeydate", "ixworklistkeyname"},
    };
    const QRegularExpression wholeTable(QStringLiteral("Seq Scan on (tbworklistkey|tbvestrelrequest|tbvestrelchargekey) "));
    auto reading = [](const char *index) {
        return QRegularExpression(QStringLiteral("(using|on) %1 ").arg(QLatin1String(index)));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RanStatement> ran = statementsRun(c.run);
        ASSERT_GE(ran.size(), 2);
        ASSERT_TRUE(ran.at(ran.size() - 2).sql.startsWith(QLatin1String("SELECT COUNT(*) FROM (")));
        const QString p = planOf(db(), ran.last());
        EXPECT_TRUE(p.contains(reading(c.reads))) << p.toStdString();
        EXPECT_FALSE(p.contains(reading(c.passes))) << p.toStdString();
        EXPECT_FALSE(p.contains(wholeTable)) << p.toStdString();
    }
}

// A name index of an older database in another form than this version
// makes serves no prefix, or counts no range from the index alone, here:
// opening the database makes it anew, with the server's statistics of the
// names it holds (gone with the older index), and the searches over it
// still list.
TEST_F(SearchPlanTest, ANameIndexOfAnOlderFormIsMadeAnewOnOpening)
{
    struct Case {
        const char *database, *index;
        const char *older;  // the index as the older version made it
        int version;        // the older version
        const char *form;   // what the index's definition holds now and did not
        const char *procedure;
        QStringList args;
        int listed;
    };
    const Case cases[] = {
        {"Patient_Data", "ixMasterName", "(LastName, FirstName, HospNum)", 7, "upper(", "Patient_Data..sp_AOPD_MasterPatientSearch",
         {"quiz", "", ""}, 20},
        // Without the last name as stored.
        {"Vestrel", "ixVestrelChargeKeyName", "((UPPER(LastName COLLATE \"C\")), TransDate, RefNum, ItemID, ChargeID)", 22,
         "INCLUDE (lastname)", "Vestrel..spVes_SearchRequestCancellationPerExam", {"qui"}, 20},
        {"Vestrel", "ixVestrelRequestName", "((UPPER(LastName COLLATE \"C\")), (UPPER(FirstName COLLATE \"C\")))", 22,
         "INCLUDE (lastname)", "Vestrel..spVes_SearchRequestForCancellation", {"qui"}, 20},
        {"REGISTER", "ixPhysicalExamNames",
         "((UPPER(Lastname COLLATE \"C\")), (UPPER(Firstname COLLATE \"C\")), Middlename, HospNum, TransDate, idnum)", 10,
         "INCLUDE (lastname, firstname)", "REGISTER..spReg_SearchExaminees", {"quiz", "", ""}, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        auto definition = [&] {
            return db().scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = lower(?) AND indexname = lower(?)"),
                               {QLatin1String(c.database), QLatin1String(c.index)})
                .toString();
        };
        const QString table = definition().section(QLatin1String(" ON "), 1).section(QLatin1Char(' '), 0, 0);
        ASSERT_FALSE(table.isEmpty());
        db().exec(QStringLiteral("DROP INDEX %1.%2").arg(QLatin1String(c.database), QLatin1String(c.index)));
        db().exec(QStringLiteral("CREATE INDEX %1 ON %2 %3").arg(QLatin1String(c.index), table, QLatin1String(c.older)));
        ASSERT_FALSE(definition().contains(QLatin1String(c.form)));
        db().exec(QStringLiteral("UPDATE %1.tbSchemaVersion SET Version = %2").arg(QLatin1String(c.database)).arg(c.version));
        t->close();
        t->open();
        EXPECT_TRUE(definition().contains(QLatin1String(c.form))) << definition().toStdString();
        EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stats WHERE schemaname = lower(?) AND tablename = lower(?)"),
                              {QLatin1String(c.database), QLatin1String(c.index)})
                      .toInt(),
                  0);
        EXPECT_EQ(callWithTexts(db(), c.procedure, c.args).recordCount(), c.listed);
    }
}

}  // namespace tst_searchplans
