#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <random>
#include <stdexcept>

#include "BenchDb.h"

// ostrevanic-add-name (sqlite DATA_DIR | postgres DATABASE) [NAME [REGISTRATIONS]]
// Adds to a generated set REGISTRATIONS (30,001) new patients of the last
// name NAME (SALAS), each with one visit over the three years, a package
// registration of that visit and its three charge lines, as the generator
// makes them, through the client's own layer in one transaction (the
// triggers make the worklist's and the lines' keys) and without gathering
// statistics afterwards: the engine's statistics then know nothing of the
// name, as after a clinic's day of registrations before the next ANALYZE.
// 30,001 registrations and 90,003 lines stay under PostgreSQL's default
// thresholds for analysing the 1M set's tables by itself (10 % of the rows
// and 50). A set that holds added rows already (of any name) is left as it is.

namespace {

// Where the added rows' numbers start: past every generated one and below
// the numbers the client draws (hospital numbers from 9,000,000).
constexpr int kFirstHospNum = 8000000;
constexpr int kFirstAdmission = 6000000;
constexpr int kFirstSlip = 600000;
constexpr int kFirstRequest = 1100000;
const char *const kAddedBy = "BENCHADD";

// Returns whether it added them.
bool addRows(platform::Database &db, const QString &name, int registrations)
{
    // The added rows' numbers are the same whatever the name: one name a set.
    const platform::Recordset already = db.query(
        QStringLiteral("SELECT LastName, COUNT(*) FROM Vestrel.tbVestrelRequest WHERE UserID = ? GROUP BY LastName"),
        {QString::fromLatin1(kAddedBy)});
    if (already.recordCount() > 0) {
        QTextStream(stdout) << "the set holds " << already.at(0, 1).toLongLong() << " added registrations of "
                            << already.at(0, 0).toString() << " already; nothing added\n";
        return false;
    }
    const char *const firstNames[] = {"JUAN", "JOSE", "MARIA", "ANA", "PEDRO", "MARK", "ROSA", "CARMEN", "RAMON", "GRACE"};
    const char *const items[][3] = {{"MD01", "MD", "500"}, {"LB01", "LB", "180"}, {"XR01", "XR", "350"},
                                    {"HS01", "HS", "300"}, {"LB02", "LB", "90"}};
    std::mt19937_64 rng(20261216);
    const QDate today = QDate::currentDate();
    const qint64 span = 3 * 365;
    const QString by = QString::fromLatin1(kAddedBy);

    db.begin();
    try {
        for (int i = 0; i < registrations; ++i) {
            const QString hospNum = QString::number(kFirstHospNum + i);
            const QString idNum = QString::number(kFirstAdmission + i) + QLatin1Char('B');
            const QDate birth = today.addDays(-qint64(18 * 365 + rng() % (45 * 365)));
            const QDateTime when(today.addDays(-qint64(i % span)), QTime(8, 0).addSecs(int(rng() % 36000)));
            const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString first = QString::fromLatin1(firstNames[rng() % std::size(firstNames)]);
            const QString account = QStringLiteral("AR-") + QString::number(5000 + int(rng() % 500));
            const QString slip = QStringLiteral("CS-") + QString::number(kFirstSlip + i);
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName, CardNumber, "
                                   "Sex, CivilStatus, BirthDate, Age, HouseStreet, Province, ZipCode, Occupation) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {hospNum, name, first, QStringLiteral("REYES"), QString(), rng() % 4 == 0 ? "F" : "M",
                     QString::number(1 + rng() % 4), birth.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                     birth.daysTo(today) / 365, QString::number(1 + rng() % 300) + QStringLiteral(" RIZAL ST."),
                     QStringLiteral("VELMAR"), QStringLiteral("4100"), rng() % 3 == 0 ? "SEAMAN" : "LABORER"});
            db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, PENum, PEStatus, Remarks, "
                                   "TimeIn, OPDStatus, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {idNum, hospNum, stamp, i % 3 == 0 ? QVariant(QStringLiteral("PE") + QString::number(kFirstAdmission + i)) : QVariant(),
                     QString(), QString(), when.toString(QStringLiteral("HH:mm")), QString(),
                     QStringLiteral("C") + QString::number(1000 + int(rng() % 500))});
            db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, "
                                   "AccountNum, CaseType, Category, RefNum, Status, TransDate, UserID) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {idNum, hospNum, QStringLiteral("C-") + QString::number(kFirstSlip + i), name, first, account,
                     i % 4 == 0 ? "A" : "P", i % 2 == 0 ? "PKG-BASIC" : "PKG-ANN", slip, i % 53 == 0 ? "C" : "", stamp, by});
            for (int line = 0; line < 3; ++line) {
                const auto &item = items[(i + line) % 5];
                db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RequestNum, ItemID, Amount, "
                                       "RefNum, AccountNum, RevenueID, TransDate, Status, UserID) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {hospNum, idNum, QString::number(kFirstRequest + i), QString::fromLatin1(item[0]),
                         QString::fromLatin1(item[2]).toDouble(), slip, account, QString::fromLatin1(item[1]), stamp,
                         QString(), by});
            }
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool engineNamed = args.size() >= 3 && (args.at(1) == QLatin1String("sqlite") || args.at(1) == QLatin1String("postgres"));
    const QString name = args.value(3, QStringLiteral("SALAS"));
    bool counted = true;
    const int registrations = args.size() > 4 ? args.at(4).toInt(&counted) : 30001;
    if (!engineNamed || args.size() > 5 || !counted || registrations < 1 || name.isEmpty() || name != name.toUpper()) {
        QTextStream(stderr) << "usage: ostrevanic-add-name (sqlite DATA_DIR | postgres DATABASE) [NAME [REGISTRATIONS]]\n"
                               "  NAME in capitals (SALAS); REGISTRATIONS a number above 0 (30001)\n";
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        BenchDb bench = args.at(1) == QLatin1String("sqlite") ? BenchDb::sqlite(args.at(2)) : BenchDb::postgres(args.at(2));
        if (!addRows(bench.layer(), name, registrations))
            return 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "adding failed: " << e.what() << "\n";
        return 1;
    }
    QTextStream(stdout) << "added " << registrations << " registrations of " << name << " to " << args.at(2) << " in " << timer.elapsed() / 1000.0 << " s\n";
    return 0;
}
