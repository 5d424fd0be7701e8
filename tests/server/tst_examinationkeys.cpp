/*
 * Checks, on each test backend, how examination results are keyed and guarded. A walk-in's result
 * is kept apart by its slip, while an admission's is keyed by its registration number alone. A
 * save opened at a stale revision is refused, rows stored under the older single-column key stay
 * readable after a reopen, and the general and Quaylo inquiries find saved examinees. The
 * fixture's save builds a store's procedure arguments from its record columns in order, fills only
 * the key, the mark column and the hospital number, and appends the slip and the opened revision.
 * markOf reads the result back through viewResult and returns that mark column, so each test
 * writes through save and checks through markOf.
 */
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"
#include "server/results/ResultStores.h"
#include "server/records/PhysicalExamination.h"
#include "support/Printers.h"
#include "support/TestDatabase.h"

namespace tst_examinationkeys {

using namespace platform;
using server::results::ResultStore;

namespace {

// Every examination store: the result stores and the hospital edition's records.
QList<const ResultStore *> examinationStores()
{
    QList<const ResultStore *> out;
    for (const QList<ResultStore> *list : {&server::results::resultStores(), &server::results::recordStores()})
        for (const ResultStore &s : *list)
            out << &s;
    return out;
}

QString tableOf(const ResultStore &s) { return s.record->table; }

// The first kept text column beside the key and the hospital number: where a
// save leaves its mark.
QString markColumn(const ResultStore &s)
{
    // Position above 0 is the same test save uses to decide which columns are sent, so the mark
    // column is always one the save procedure receives. An empty return means the store has no
    // such column, which the first test asserts against.
    for (const auto &c : s.record->columns)
        if (c.position > 0 && c.kept && c.def.type == ColType::Text && c.def.name.compare(s.key, Qt::CaseInsensitive) != 0
            && c.def.name.compare(QLatin1String("HospNum"), Qt::CaseInsensitive) != 0)
            return c.def.name;
    return {};
}

class ExaminationKeysTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // A save of the store: `key` in the key, `mark` in the mark column, the
    // hospital number where the store keeps one; then the slip and the
    // revision opened, as the windows send them.
    void save(Database &db, const ResultStore &s, const QString &key, const QString &mark, const QString &slip,
              const QString &opened)
    {
        QVariantList args;
        for (const auto &c : s.record->columns) {
            // Columns at position 0 or below are not sent at all. The argument list therefore has
            // one entry per positive-position column, in declared order, plus the slip and the
            // opened revision at the end.
            if (c.position <= 0)
                continue;
            QString v;
            // Columns not kept are sent empty even when their name matches the key, the mark or
            // HospNum. markColumn is recomputed for each column but gives the same name every
            // time.
            if (c.kept && c.def.name.compare(s.key, Qt::CaseInsensitive) == 0)
                v = key;
            else if (c.kept && c.def.name == markColumn(s))
                v = mark;
            else if (c.kept && c.def.name.compare(QLatin1String("HospNum"), Qt::CaseInsensitive) == 0)
                v = QStringLiteral("100002");
            args << v;
        }
        args << slip << opened;
        db.call(s.saveProcedure, args);
    }
    // A save of the named columns' values (others empty), as a window sends it.
    void saveColumns(const ResultStore &s, const QHash<QString, QString> &values, const QString &slip)
    {
        QVariantList args;
        for (const auto &c : s.record->columns)
            if (c.position > 0)
                args << (c.kept ? values.value(c.def.name) : QString());
        args << slip << QString();
        t.db().call(s.saveProcedure, args);
    }
    QString markOf(const ResultStore &s, const QString &key, const QString &slip)
    {
        const Recordset rs = server::results::viewResult(t.db(), s, key, slip);
        return rs.isEmpty() ? QStringLiteral("<none>") : rs.text(markColumn(s));
    }

    TestDatabase t{GetParam()};
};

TEST_P(ExaminationKeysTest, TwoWalkInsAndAnAdmissionKeepTheirOwnExaminationInEveryStore)
{
    for (const ResultStore *s : examinationStores()) {
        SCOPED_TRACE(tableOf(*s).toStdString());
        ASSERT_FALSE(markColumn(*s).isEmpty());
        // The padded slip " 7001 " is read back below as "7001", so the test expects the save to
        // strip the spaces before keying.
        save(t.db(), *s, "WALKIN", "1", " 7001 ", "");
        save(t.db(), *s, "WALKIN", "2", "7002", "");
        save(t.db(), *s, "500002B", "3", "7003", "");  // an admission's slip does not key it
        EXPECT_EQ(markOf(*s, "WALKIN", "7001"), "1");
        EXPECT_EQ(markOf(*s, "WALKIN", "7002"), "2");
        EXPECT_EQ(markOf(*s, "WALKIN", ""), "<none>") << "a walk-in without a slip names no examination";
        EXPECT_EQ(markOf(*s, "500002B", ""), "3");
        EXPECT_EQ(markOf(*s, "500002B", "anything"), "3");
        // Three rows: the two walk-ins are kept apart by slip, and the admission adds one.
        EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s->record->qualifiedTable())).toInt(), 3);

        // The company lists show each walk-in's examination with its slip, for the re-open.
        if (!s->companyCode.isEmpty()) {
            const Recordset listed = server::results::companyResults(t.db(), *s, "100002");
            QStringList slips;
            for (int r = 0; r < listed.recordCount(); ++r)
                slips << listed.textAt(r, QStringLiteral("IDNum")) + "/" + listed.textAt(r, QStringLiteral("TransNum"));
            slips.sort();
            // Sorted before comparing, so the listing's own order is not checked; the admission
            // shows an empty slip after the slash.
            EXPECT_EQ(slips, QStringList({"500002B/", "WALKIN/7001", "WALKIN/7002"}));
        }
    }
}

TEST_P(ExaminationKeysTest, ASaveIsRefusedWhenTheResultChangedSinceItWasOpened)
{
    // The refusal must name both its reason and the slip's transaction, or the check fails.
    const auto refused = [&](const ResultStore &s, const QString &mark, const QString &opened, const char *says) {
        try {
            save(t.db(), s, "WALKIN", mark, "7001", opened);
            ADD_FAILURE() << "saved over the stored result, opened " << opened.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(says))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("Transaction No. 7001"))) << e.message().toStdString();
        }
    };
    for (const ResultStore *s : examinationStores()) {
        SCOPED_TRACE(tableOf(*s).toStdString());
        // This first save starts the result. The save opened at "1" is accepted further on, so
        // this one counts as revision 1 and the accepted one moves it past 1.
        save(t.db(), *s, "WALKIN", "1", "7001", "");
        // A sheet opened empty never replaces what was stored meanwhile.
        refused(*s, "9", "", "stored already");
        save(t.db(), *s, "WALKIN", "2", "7001", "1");  // opened at revision 1
        // The other workstation opened revision 1 too: the later save is told.
        refused(*s, "8", "1", "changed at another workstation");
        // Neither refusal replaced the mark from the accepted save.
        EXPECT_EQ(markOf(*s, "WALKIN", "7001"), "2");
        // A walk-in's save without its slip could overwrite another's.
        EXPECT_THROW(save(t.db(), *s, "WALKIN", "7", "", ""), DbError);
    }
}

TEST_P(ExaminationKeysTest, TwoWorkstationsOpeningOneResultTheLaterSaveIsRefused)
{
    const ResultStore &s = *server::results::storeOfType("1");
    save(t.db(), s, "WALKIN", "1", "7001", "");
    // A second connection to the same database plays the other workstation. Its save at revision 1
    // goes first, so this connection's save at the same revision is refused.
    auto other = t.openAnother();
    save(*other, s, "WALKIN", "2", "7001", "1");
    EXPECT_THROW(save(t.db(), s, "WALKIN", "3", "7001", "1"), DbError);
    EXPECT_EQ(markOf(s, "WALKIN", "7001"), "2");
}

TEST_P(ExaminationKeysTest, RowsStoredUnderTheSharedWalkInNumberStayReadableAfterTheUpgrade)
{
    // A store as it was: keyed by the admission number alone, one "WALKIN" row.
    const ResultStore &s = *server::results::storeOfType("1");
    // Starts from the current table definition, drops its last two columns and keys it on the
    // store's key alone. The table is then recreated in that shape holding one walk-in row with no
    // slip.
    TableDef old = s.record->tableDef();
    old.columns.removeLast();
    old.columns.removeLast();
    old.primaryKey = {s.key};
    t.db().exec(QStringLiteral("DROP TABLE %1").arg(s.record->qualifiedTable()));
    t.db().exec(t.db().dialect().createTableSql(s.record->database, old));
    t.db().exec(QStringLiteral("INSERT INTO %1 (IDNum, HospNum, %2) VALUES ('WALKIN', '100002', 'old')")
                    .arg(s.record->qualifiedTable(), markColumn(s)));
    // After the version is set and the database reopened, the old row must still be found under an
    // empty slip, and a new slip-keyed walk-in row must be stored beside it.
    t.db().exec("UPDATE Vestrel.tbSchemaVersion SET Version = 18");
    t.close();
    t.open();
    EXPECT_EQ(markOf(s, "WALKIN", ""), "old");
    save(t.db(), s, "WALKIN", "1", "7001", "");
    EXPECT_EQ(markOf(s, "WALKIN", "7001"), "1");
    EXPECT_EQ(markOf(s, "WALKIN", ""), "old");
}

TEST_P(ExaminationKeysTest, TheSeafarerWalkInStoredUnderTheSharedNumberStaysReadableAfterTheUpgrade)
{
    // The seafarer examinations as they were: keyed by the registration number alone.
    const server::records::RecordDef &record = server::records::physicalExamination();
    TableDef old = record.tableDef();
    old.columns.removeLast();
    old.columns.removeLast();
    old.primaryKey = {QStringLiteral("idnum")};
    t.db().exec(QStringLiteral("DROP TABLE %1").arg(record.qualifiedTable()));
    t.db().exec(t.db().dialect().createTableSql(record.database, old));
    t.db().exec(QStringLiteral("INSERT INTO %1 (idnum, HospNum, SkinFind) VALUES ('WALKIN', '100002', 'old')")
                    .arg(record.qualifiedTable()));
    t.db().exec("UPDATE REGISTER.tbSchemaVersion SET Version = 6");
    t.close();
    t.open();
    const QString table = record.qualifiedTable();
    // Inserted directly with the same idnum. Under the old key of idnum alone this would clash, so
    // it succeeds only if the reopen changed the key.
    t.db().exec(QStringLiteral("INSERT INTO %1 (idnum, HospNum, SkinFind, TransNum) VALUES ('WALKIN', '100003', 'new', '7001')")
                    .arg(table));
    const Recordset rows =
        t.db().query(QStringLiteral("SELECT TransNum, SkinFind FROM %1 WHERE idnum = 'WALKIN' ORDER BY TransNum").arg(table));
    ASSERT_EQ(rows.recordCount(), 2);
    // The old row is expected first, with an empty TransNum.
    EXPECT_EQ(rows.textAt(0, "TransNum") + "/" + rows.textAt(0, "SkinFind"), "/old");
    EXPECT_EQ(rows.textAt(1, "TransNum") + "/" + rows.textAt(1, "SkinFind"), "7001/new");
}

TEST_P(ExaminationKeysTest, TheGeneralInquiryFindsAndListsBothGeneralSheetsResults)
{
    const ResultStore *live = nullptr, *earlier = nullptr;
    for (const ResultStore &s : server::results::resultStores())
        if (s.formType == "0")
            (live ? earlier : live) = &s;
    ASSERT_TRUE(live && earlier);
    saveColumns(*live, {{"IDNum", "WALKIN"}, {"HospNum", "100002"}, {"LastName", "O'BRIEN"}, {"FirstName", "PATRICK"},
                        {"ExamDate", "12/01/2026"}, {"Class", "7"}},
                "7001");
    saveColumns(*earlier, {{"IDNum", "500002B"}, {"HospNum", "100002"}, {"LastName", "O'BRIEN"}, {"FirstName", "PATRICK"},
                           {"Transdate", "12/02/2026"}, {"Recommend", "F"}, {"AccountNum", "AR-1002"}},
                "");
    // Lower case with an apostrophe still finds O'BRIEN, and the two sheets' rows for hospital
    // number 100002 come back as one examinee.
    const Recordset found = t.db().call("VESTREL..spVes_SearchGeneralExaminees", {"o'br", "", ""});
    ASSERT_EQ(found.recordCount(), 1);
    EXPECT_EQ(toText(found.at(0, 4)), "100002") << "the hospital number where the inquiry reads it";
    // Empty boxes list the examinees of both sheets by name, as the seafarer search does.
    saveColumns(*live, {{"IDNum", "500005B"}, {"HospNum", "100005"}, {"LastName", "ABAD"}, {"FirstName", "LORNA"},
                        {"ExamDate", "12/03/2026"}},
                "");
    const Recordset everyone = t.db().call("VESTREL..spVes_SearchGeneralExaminees", {"", "", ""});
    ASSERT_EQ(everyone.recordCount(), 2);
    // The expected order, 100005 then 100002, follows the last names ABAD and O'BRIEN.
    EXPECT_EQ(toText(everyone.at(0, 4)) + "/" + toText(everyone.at(1, 4)), "100005/100002");

    // Mode "4" lists both sheets' results for hospital number 100002. The walk-in saved with Class
    // "7" is expected as UNFIT with its slip in column 12, and the admission saved with Recommend
    // "F" as FIT with its account in column 5.
    const Recordset listed = t.db().call("VESTREL..spVes_SearchResult", {"4", "", "", "100002", "", ""});
    ASSERT_EQ(listed.recordCount(), 2);
    EXPECT_EQ(toText(listed.at(0, 0)) + "/" + toText(listed.at(0, 2)) + "/" + toText(listed.at(0, 12)), "WALKIN/UNFIT/7001");
    EXPECT_EQ(toText(listed.at(1, 0)) + "/" + toText(listed.at(1, 2)) + "/" + toText(listed.at(1, 5)), "500002B/FIT/AR-1002");
}

TEST_P(ExaminationKeysTest, TheQuayloInquiryFindsItsExamineesAndListsTheirResults)
{
    const ResultStore &quaylo = *server::results::storeOfType("3");
    saveColumns(quaylo, {{"IDNum", "WALKIN"}, {"HospNum", "100002"}, {"LastName", "O'BRIEN"}, {"FirstName", "PATRICK"}},
                "7001");
    // Mode "5" searches examinees by name prefix and mode "6" lists results by hospital number;
    // the listed result keeps the walk-in's slip 7001.
    const Recordset examinees = t.db().call("VESTREL..spVes_SearchResult", {"5", "O'B", "", "", "", ""});
    ASSERT_EQ(examinees.recordCount(), 1);
    EXPECT_EQ(toText(examinees.at(0, 4)), "100002");
    const Recordset results = t.db().call("VESTREL..spVes_SearchResult", {"6", "", "", "100002", "", ""});
    ASSERT_EQ(results.recordCount(), 1);
    EXPECT_EQ(toText(results.at(0, 0)) + "/" + results.text("TransNum"), "WALKIN/7001");
}

// Runs every fixture test once per backend that testBackends returns, named through backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ExaminationKeysTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_examinationkeys
