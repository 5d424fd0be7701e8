#include <QHash>
#include <QMap>
#include <QSet>

#include "platform/ControlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/ResultSearches.h"
#include "server/Worklist.h"
#include "server/procedures/Keys.h"

// The searches of the search, inquiry and company windows: examinees for
// package posting, open requests for result entry, out-patients, the charge
// check, and the result searches whose stores register themselves.
namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// One row beyond the window's list: it tells the window that more matched.
constexpr int kSearchLimit = platform::kListLimit + 1;

using Match = platform::SqlDialect::TextMatch;
using server::nameCondition;
using server::nameOrder;

// The conditions of a typed last name, first name and hospital number on the
// table `alias` (the master file's M unless told); a null text is a box the
// clerk left out ("-").
QString patientConditions(Database &db, const QString &last, const QString &first, const QString &hosp,
                          QVariantList &params, const QString &alias = QStringLiteral("M"))
{
    QString sql;
    if (!last.isNull())
        sql += nameCondition(db, alias + QStringLiteral(".LastName"), last, params);
    if (!first.isNull())
        sql += nameCondition(db, alias + QStringLiteral(".FirstName"), first, params);
    if (!hosp.isNull()) {
        sql += QStringLiteral(" AND %1.HospNum = ?").arg(alias);
        params << hosp;
    }
    return sql;
}

// A company named by its account number or by its company code: the client
// windows send the code ("D2"), the company lists the account ("AR-2002").
// The account of a company code, else the text itself: resolved first, so
// the searches read one account's range of their index.
QString accountOf(Database &db, const QString &accountOrCode)
{
    const QVariant account = db.scalar(QStringLiteral("SELECT AccountNum FROM BUILD_FILE.tbCoCompany WHERE CompanyID = ?"),
                                       {accountOrCode});
    return account.isValid() && !account.toString().isEmpty() ? account.toString() : accountOrCode;
}

const QStringList kPatientColumns = {
    QStringLiteral("LastName"),  QStringLiteral("FirstName"), QStringLiteral("MiddleName"),  QStringLiteral("ControlNum"),
    QStringLiteral("HospNum"),   QStringLiteral("CivilStatus"), QStringLiteral("Sex"),       QStringLiteral("BirthDate"),
    QStringLiteral("NatureOfWork"), QStringLiteral("SSS"),    QStringLiteral("AccountNum"),  QStringLiteral("Company"),
    QStringLiteral("IDNum")};

struct Registration {
    QString controlNum, accountNum, company;
};

// ('0'/'1'/'2' search code, last name, first name, hospital number, control
// number, 'O' out-patients or 'I' in-patients, '1' receivable only): the
// patients whose names begin with the given ones, of the hospital number,
// or holding the control number; each with one row per visit (newest first)
// and one "WALKIN" row for registering them as a walk-in. A row shows the
// control number and account of the registration it carries, else the
// visit's company. Receivable: only rows charged to a company account.
// In-patients are not kept by the department: 'I' finds nobody.
Recordset searchPatientNew(Database &db, const QVariantList &args)
{
    Recordset out(kPatientColumns);
    const QString last = givenText(args, 1), first = givenText(args, 2), hosp = givenText(args, 3),
                  control = givenText(args, 4);
    const bool inPatients = argText(args, 5).trimmed().compare(QLatin1String("I"), Qt::CaseInsensitive) == 0;
    const bool receivableOnly = argText(args, 6).trimmed() == QLatin1String("1");
    if (inPatients || (last.isNull() && first.isNull() && hosp.isNull() && control.isNull()))
        return out;

    // The keys first, from the name index alone; then the patients' rows, a
    // batch at a time, until the list is full (a patient gives a row or more).
    QString sql = QStringLiteral("SELECT M.HospNum FROM Patient_Data.tbMaster M WHERE 1 = 1");
    QVariantList params;
    sql += patientConditions(db, last, first, hosp, params);
    // The number as it reads, in the statement and in the rows kept alike.
    const QString controlRead = control.isNull() ? QString() : platform::readControlNumber(control).text;
    if (!control.isNull()) {
        sql += QStringLiteral(" AND M.HospNum IN (SELECT R.HospNum FROM Vestrel.tbVestrelRequest R "
                              "WHERE R.ControlNum = ? AND COALESCE(R.Status, '') <> 'C')");
        params << controlRead;
    }
    const QString byName = nameOrder(db, {QStringLiteral("M.LastName"), QStringLiteral("M.FirstName")});
    sql += QStringLiteral(" ORDER BY %1, M.HospNum LIMIT %2").arg(byName).arg(kSearchLimit);
    const Recordset keys = db.query(sql, params);

    auto add = [&](const QVector<QVariant> &patient, const QString &idNum, const Registration &reg) {
        if (out.recordCount() >= kSearchLimit)
            return;
        if (!control.isNull() && reg.controlNum.compare(controlRead, Qt::CaseInsensitive) != 0)
            return;
        if (receivableOnly && reg.accountNum.trimmed().isEmpty())
            return;
        for (const QVariant &v : {patient[1], patient[2], patient[3], QVariant(reg.controlNum), patient[0], patient[4],
                                  patient[5], patient[6], patient[7], QVariant(QString()), QVariant(reg.accountNum),
                                  QVariant(reg.company), QVariant(idNum)})
            out.addValue(v);
    };
    constexpr int kBatch = 100;
    for (int from = 0; from < keys.recordCount() && out.recordCount() < kSearchLimit; from += kBatch) {
        QVariantList hospNums;
        for (int r = from; r < qMin(from + kBatch, keys.recordCount()); ++r)
            hospNums << keys.at(r, 0);
        const QString in = placeholders(int(hospNums.size()));
        const Recordset patients = db.query(
            QStringLiteral("SELECT M.HospNum, M.LastName, M.FirstName, M.MiddleName, %1 AS CivilStatus, M.Sex, M.BirthDate, "
                           "M.Occupation FROM Patient_Data.tbMaster M WHERE M.HospNum IN (%2) "
                           "ORDER BY %3, M.HospNum")
                .arg(departmentCivilStatusSql(QStringLiteral("M.CivilStatus")), in, byName),
            hospNums);

        // The registrations of these patients: the newest not cancelled of each admission.
        QHash<QString, Registration> registrations;
        const Recordset requests = db.query(
            QStringLiteral("SELECT R.HospNum, R.IDNum, R.ControlNum, R.AccountNum, C.Company FROM Vestrel.tbVestrelRequest R "
                           "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.AccountNum = R.AccountNum "
                           "WHERE R.HospNum IN (%1) AND COALESCE(R.Status, '') <> 'C' ORDER BY R.TransDate")
                .arg(in),
            hospNums);
        for (int r = 0; r < requests.recordCount(); ++r)
            registrations.insert(requests.textAt(r, QStringLiteral("HospNum")) + QLatin1Char('\n')
                                     + requests.textAt(r, QStringLiteral("IDNum")).toUpper(),
                                 {requests.textAt(r, QStringLiteral("ControlNum")),
                                  requests.textAt(r, QStringLiteral("AccountNum")), requests.textAt(r, QStringLiteral("Company"))});

        const Recordset visits = db.query(
            QStringLiteral("SELECT V.HospNum, V.IDNum, COALESCE(NULLIF(V.AccountNum, ''), C.AccountNum) AS AccountNum, C.Company "
                           "FROM Patient_Data.tbOutPatient V LEFT JOIN BUILD_FILE.tbCoCompany C ON C.CompanyID = V.CompanyID "
                           "WHERE V.HospNum IN (%1) ORDER BY V.HospNum, V.AdmDate DESC, V.IDNum DESC")
                .arg(in),
            hospNums);
        QHash<QString, QList<int>> visitRows;
        for (int r = 0; r < visits.recordCount(); ++r)
            visitRows[visits.textAt(r, QStringLiteral("HospNum"))] << r;

        for (int p = 0; p < patients.recordCount(); ++p) {
            const QVector<QVariant> patient = patients.row(p);
            const QString hospNum = patient[0].toString();
            for (int v : visitRows.value(hospNum)) {
                const QString idNum = visits.textAt(v, QStringLiteral("IDNum"));
                add(patient, idNum,
                    registrations.value(hospNum + QLatin1Char('\n') + idNum.toUpper(),
                                        {QString(), visits.textAt(v, QStringLiteral("AccountNum")),
                                         visits.textAt(v, QStringLiteral("Company"))}));
            }
            add(patient, kWalkIn, registrations.value(hospNum + QLatin1Char('\n') + kWalkIn));
        }
    }
    return out;
}

// (account or company code): the company's examinees, newest first: the
// visits charged to the company and its open walk-in registrations.
Recordset searchByCompany(Database &db, const QVariantList &args)
{
    const QString account = givenText(args, 0);
    if (account.isNull())
        return Recordset(kPatientColumns);
    const QString civil = departmentCivilStatusSql(QStringLiteral("M.CivilStatus"));
    // Each part is cut at the limit on its own index (company and date,
    // account and date), so a large company costs one range, not a sort.
    const QString sql =
        QStringLiteral(
            "SELECT * FROM (SELECT M.LastName, M.FirstName, M.MiddleName, "
            "(SELECT MAX(R.ControlNum) FROM Vestrel.tbVestrelRequest R WHERE R.IDNum = V.IDNum AND R.HospNum = V.HospNum "
            "AND COALESCE(R.Status, '') <> 'C') AS ControlNum, "
            "M.HospNum, %1 AS CivilStatus, M.Sex, M.BirthDate, M.Occupation AS NatureOfWork, '' AS SSS, "
            "COALESCE(NULLIF(V.AccountNum, ''), C.AccountNum) AS AccountNum, C.Company, V.IDNum, V.AdmDate AS Since "
            "FROM Patient_Data.tbOutPatient V JOIN BUILD_FILE.tbCoCompany C ON C.CompanyID = V.CompanyID "
            "JOIN Patient_Data.tbMaster M ON M.HospNum = V.HospNum "
            "WHERE V.CompanyID = ? ORDER BY V.AdmDate DESC LIMIT %2) A "
            "UNION ALL "
            "SELECT * FROM (SELECT M.LastName, M.FirstName, M.MiddleName, R.ControlNum, M.HospNum, %1, M.Sex, M.BirthDate, "
            "M.Occupation, '', R.AccountNum, C.Company, R.IDNum, R.TransDate "
            "FROM Vestrel.tbVestrelRequest R JOIN Patient_Data.tbMaster M ON M.HospNum = R.HospNum "
            "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.AccountNum = R.AccountNum "
            "WHERE R.AccountNum = ? AND R.IDNum = 'WALKIN' AND COALESCE(R.Status, '') = '' "
            "ORDER BY R.TransDate DESC LIMIT %2) B "
            "ORDER BY 14 DESC, 1, 2 LIMIT %2")
            .arg(civil)
            .arg(kSearchLimit);
    // One company: its visits are then one range of the company's date index.
    const QVariant companyId = db.scalar(QStringLiteral("SELECT CompanyID FROM BUILD_FILE.tbCoCompany WHERE AccountNum = ? "
                                                        "OR CompanyID = ? ORDER BY CompanyID LIMIT 1"),
                                         {account, account});
    return db.query(sql, {companyId.isValid() ? companyId.toString() : QString(), accountOf(db, account)});
}

// The request searches: open requests (no result, not cancelled) with the
// examinee's names as registered, the company, the charge slip as the
// transaction number and the examiner. `nameContains`: the last name may
// stand anywhere in the name (the "-ABC" search), else it is a prefix.
Recordset searchRequests(Database &db, const QString &last, bool nameContains, const QString &first,
                         const QString &hosp, const QString &control, const QString &account)
{
    // A company's list (no number given) is one account's range of its names
    // index in order; SQLite would otherwise take an index that tests the
    // status too and sort the whole account.
    const bool companyByName = !account.isNull() && hosp.isNull() && control.isNull() && !nameContains;
    // A name anywhere, where the engine has an index of it: every match
    // found through it first, then sorted (the server would otherwise walk
    // the names index in order testing each registration, and a common part
    // of a name stands in a few percent of them). A text the index cannot
    // serve walks the names index in order, as SQLite does.
    const bool containedFirst = nameContains && !last.isNull() && db.dialect().findsContainedFirst(last);
    const QString columns = QStringLiteral("LastName, FirstName, MiddleName, ControlNum, HospNum, AccountNum, Company, TransNum, "
                                           "IDNum, DoctorID, Examiner");
    QString sql = QStringLiteral(
                      "SELECT R.LastName, R.FirstName, R.MiddleName, R.ControlNum, R.HospNum, R.AccountNum, C.Company, "
                      "R.RefNum AS TransNum, R.IDNum, R.DoctorID, %1 AS Examiner%3 "
                      "FROM Vestrel.tbVestrelRequest R%2 LEFT JOIN BUILD_FILE.tbCoCompany C ON C.AccountNum = R.AccountNum "
                      "LEFT JOIN BUILD_FILE.tbCoDoctor D ON D.DoctorID = R.DoctorID "
                      "WHERE (R.Status IS NULL OR R.Status = '')")
                      .arg(doctorNameSql(QStringLiteral("D")),
                           companyByName ? db.dialect().indexHint(QStringLiteral("ixVestrelRequestAccountName")) : QString(),
                           containedFirst ? QStringLiteral(", R.TransDate AS SortDate") : QString());
    QVariantList params;
    if (!last.isNull()) {
        sql += nameCondition(db, QStringLiteral("R.LastName"), last, params, nameContains ? Match::Contains : Match::Prefix);
    }
    if (!first.isNull()) {
        sql += nameCondition(db, QStringLiteral("R.FirstName"), first, params);
    }
    if (!hosp.isNull()) {
        sql += QStringLiteral(" AND R.HospNum = ?");
        params << hosp;
    }
    if (!control.isNull()) {
        sql += QStringLiteral(" AND R.ControlNum = ?");
        params << platform::readControlNumber(control).text;
    }
    if (!account.isNull()) {
        sql += QStringLiteral(" AND R.AccountNum = ?");
        params << accountOf(db, account);
    }
    if (params.isEmpty())
        return db.query(sql + QStringLiteral(" AND 1 = 0"));
    if (containedFirst)
        return db.query(QStringLiteral("SELECT %1 FROM (%2 OFFSET 0) A ORDER BY %3, A.SortDate DESC LIMIT %4")
                            .arg(columns, sql, nameOrder(db, {QStringLiteral("A.LastName"), QStringLiteral("A.FirstName")}))
                            .arg(kSearchLimit),
                        params);
    sql += QStringLiteral(" ORDER BY %1, R.TransDate DESC LIMIT %2")
               .arg(nameOrder(db, {QStringLiteral("R.LastName"), QStringLiteral("R.FirstName")}))
               .arg(kSearchLimit);
    return db.query(sql, params);
}

// (search code, last name, first name, hospital number, control number, ''):
// open requests for result entry by any of the values given; search code
// '5' finds the last name anywhere in the name.
Recordset searchRequestForResult(Database &db, const QVariantList &args)
{
    return searchRequests(db, givenText(args, 1), argText(args, 0).trimmed() == QLatin1String("5"), givenText(args, 2),
                          givenText(args, 3), givenText(args, 4), QString());
}

// (search code, last name, first name, hospital number, control number,
// account or company code): '3' every open request of the company, '4' the
// company's by last name prefix (an empty name: all of them); other codes
// as the search for result entry, narrowed to the company when one is given.
Recordset searchRequest(Database &db, const QVariantList &args)
{
    const QString mode = argText(args, 0).trimmed();
    const QString account = givenText(args, 5);
    if ((mode == QLatin1String("3") || mode == QLatin1String("4")) && account.isNull())
        return searchRequests(db, {}, false, {}, {}, {}, {});
    if (mode == QLatin1String("3"))
        return searchRequests(db, {}, false, {}, {}, {}, account);
    if (mode == QLatin1String("4"))
        return searchRequests(db, givenText(args, 1), false, {}, {}, {}, account);
    return searchRequests(db, givenText(args, 1), mode == QLatin1String("5"), givenText(args, 2), givenText(args, 3),
                          givenText(args, 4), account);
}

const QString kPatientWithVisits =
    QStringLiteral("Patient_Data.tbMaster M JOIN Patient_Data.tbOutPatient V ON V.HospNum = M.HospNum");

// The company's patients for the out-patient search: its visits walked
// newest first on the company's date index, a batch at a time, until one
// patient more than the list holds is seen (or the visits end); each
// patient with the newest of those visits, then listed by `order`.
Recordset outPatientsOfCompany(Database &db, const QString &select, const QString &order, const QString &accountOrCode)
{
    const Recordset companies = db.query(QStringLiteral("SELECT CompanyID FROM BUILD_FILE.tbCoCompany "
                                                        "WHERE AccountNum = ? OR CompanyID = ?"),
                                         {accountOrCode, accountOrCode});
    QVariantList newest;  // each patient's newest visit, in the order first seen
    QSet<QString> seen;
    for (int c = 0; c < companies.recordCount() && newest.size() < kSearchLimit; ++c) {
        constexpr int kBatch = kSearchLimit + 100;
        for (int offset = 0; newest.size() < kSearchLimit; offset += kBatch) {
            const Recordset visits = db.query(QStringLiteral("SELECT V.HospNum, V.IDNum FROM Patient_Data.tbOutPatient V%1 "
                                                             "WHERE V.CompanyID = ? ORDER BY V.AdmDate DESC, V.IDNum DESC "
                                                             "LIMIT %2 OFFSET %3")
                                                  .arg(db.dialect().indexHint(QStringLiteral("ixOutPatientCompanyDate")))
                                                  .arg(kBatch)
                                                  .arg(offset),
                                              {companies.at(c, 0)});
            for (int r = 0; r < visits.recordCount() && newest.size() < kSearchLimit; ++r)
                if (!seen.contains(visits.textAt(r, QStringLiteral("HospNum")))) {
                    seen.insert(visits.textAt(r, QStringLiteral("HospNum")));
                    newest << visits.at(r, 1);
                }
            if (visits.recordCount() < kBatch)
                break;
        }
    }
    if (newest.isEmpty())
        return db.query(select.arg(kPatientWithVisits) + QStringLiteral("1 = 0"));
    return db.query(select.arg(kPatientWithVisits)
                        + QStringLiteral("V.IDNum IN (%1)").arg(placeholders(int(newest.size()))) + order,
                    newest);
}

// (search code, last name, first name, hospital number, account): patients
// of the hospital who have visited, by name prefixes or hospital number, or
// with search code '2' and an account those whose visits a company pays
// for; each with its newest visit (of that company). Code '2' without an
// account is the name search: the window sends it for its first-name box.
// Column 10 is the visit's account code, or the hospital number itself
// when the patient pays (personal plan). A company's list holds its most
// recently seen patients, by name; a search by first name alone lists by
// first name, then last name.
Recordset searchOutPatient(Database &db, const QVariantList &args)
{
    const QString last = givenText(args, 1), first = givenText(args, 2), hosp = givenText(args, 3),
                  account = givenText(args, 4);
    const bool byCompany = argText(args, 0).trimmed() == QLatin1String("2") && !account.isNull();
    const QString select =
        QStringLiteral(
            "SELECT M.LastName, M.FirstName, M.MiddleName, M.HospNum, %1 AS CivilStatus, M.Sex, M.BirthDate, M.Age, "
            "V.IDNum, COALESCE(NULLIF(V.AccountNum, ''), NULLIF(C.AccountNum, ''), M.HospNum) AS CompanyCode, C.Company, M.HouseStreet AS Street, "
            "M.Barangay, ")
            .arg(departmentCivilStatusSql(QStringLiteral("M.CivilStatus")))
        + townSql(QStringLiteral("A"), QStringLiteral("M"))
        + QStringLiteral(" AS Town "
                         "FROM %1 "
                         "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.CompanyID = V.CompanyID "
                         "LEFT JOIN BUILD_FILE.tbCoAddress A ON A.ZipCode = M.ZipCode WHERE ");
    // By last and first name; by first name first when only that was typed,
    // so the list is the first rows of the first name's index.
    const QStringList names = last.isNull() && !first.isNull() && !byCompany
                                  ? QStringList{QStringLiteral("M.FirstName"), QStringLiteral("M.LastName")}
                                  : QStringList{QStringLiteral("M.LastName"), QStringLiteral("M.FirstName")};
    const QString order = QStringLiteral(" ORDER BY %1, M.HospNum LIMIT %2").arg(nameOrder(db, names)).arg(kSearchLimit);
    if (byCompany)
        return outPatientsOfCompany(db, select, order, account);

    QVariantList params;
    const QString conditions = patientConditions(db, last, first, hosp, params);
    if (params.isEmpty())
        return db.query(select.arg(kPatientWithVisits) + QStringLiteral("1 = 0"));
    // The list's patients first, from a name index, each with its newest
    // visit; then their rows.
    const QString patients =
        QStringLiteral("(SELECT M.HospNum, (SELECT V2.IDNum FROM Patient_Data.tbOutPatient V2 WHERE V2.HospNum = M.HospNum "
                       "ORDER BY V2.AdmDate DESC, V2.IDNum DESC LIMIT 1) AS IDNum FROM Patient_Data.tbMaster M WHERE EXISTS "
                       "(SELECT 1 FROM Patient_Data.tbOutPatient V3 WHERE V3.HospNum = M.HospNum)")
        + conditions + order
        + QStringLiteral(") K JOIN Patient_Data.tbMaster M ON M.HospNum = K.HospNum "
                         "JOIN Patient_Data.tbOutPatient V ON V.IDNum = K.IDNum");
    return db.query(select.arg(patients) + QStringLiteral("1 = 1") + order, params);
}

// (admission number[, hospital number]): the packages charged to the
// admission, newest first (a walk-in's only with its hospital number).
Recordset checkIfCharge(Database &db, const QVariantList &args)
{
    const QString idNum = argText(args, 0);
    const AdmissionKey key = admissionKey(QStringLiteral("R"), idNum, argText(args, 1));
    QString sql = QStringLiteral("SELECT R.Category AS PackageID, COALESCE(P.Description, R.Category) AS Package, R.RefNum, "
                                 "R.ControlNum FROM Vestrel.tbVestrelRequest R "
                                 "LEFT JOIN BUILD_FILE.tbCoPackage P ON P.PackageID = R.Category WHERE ");
    if (!key.valid)
        return db.query(sql + QStringLiteral("1 = 0"));
    sql += key.where + QStringLiteral(" AND ") + registeredCondition(QStringLiteral("R"), idNum)
           + QStringLiteral(" ORDER BY R.TransDate DESC");
    return db.query(sql, key.params);
}

// The result searches' registries.
QHash<QString, Procedures::Body> &resultSelectors()
{
    static QHash<QString, Procedures::Body> selectors;
    return selectors;
}

QHash<QString, CompanyResultStore> &companyStores()
{
    static QHash<QString, CompanyResultStore> stores;
    return stores;
}

// A selector or store nobody registered lists nothing.
Recordset searchResult(Database &db, const QVariantList &args)
{
    const auto it = resultSelectors().constFind(argText(args, 0).trimmed());
    return it == resultSelectors().constEnd() || !it.value() ? Recordset() : it.value()(db, args);
}

Recordset searchCompanyResult(Database &db, const QVariantList &args)
{
    const auto it = companyStores().constFind(argText(args, 1).trimmed().toUpper());
    if (it == companyStores().constEnd())
        return {};
    const QString selector = argText(args, 0).trimmed();
    const Procedures::Body &body = selector == QLatin1String("0")   ? it->examinees
                                   : selector == QLatin1String("1") ? it->results
                                                                    : Procedures::Body();
    return body ? body(db, args) : Recordset();
}

// Registrations of a company up to the threshold: its examinees are found
// through them and sorted, each registration one look-up of its admission's
// examinations. More: the examinations are walked by name until the list is
// full, a look-up each. The first costs the company's registrations, the
// second the examinations walked, about the list's length times all
// examinations over the company's; the two cost alike where a company holds
// about sqrt(list length x examinations x registrations per examination)
// registrations, some 20,000 at a clinic's 200,000 examinations, so neither
// reads many more entries than that at any company size
// (kCompanyExamineeThreshold). PostgreSQL's look-up of an entry costs
// several times SQLite's, but it can hash the company's registrations once
// and test each examination walked against the hash, at a fraction of a
// look-up (and most of them first against a bitmap of the company's
// hospital numbers, which the count brings, at a fraction of the hash's
// test): its walk pays off from about 5,000 registrations
// (kCompanyHashedWalkFrom), and looks each examination up again only where
// the hash of a very large company costs more than its short walk
// (kCompanyHashedWalkUpTo).

// The bits of the largest bitmap of hospital numbers' hashes (128 KB).
constexpr int kHashBitmapMaxBits = 20;

// PostgreSQL: the company's registrations counted up to `bound`, in one
// reading of the account's range of its index with, where the count is
// within (from, upTo], the server's hash of the hospital number of each one
// not cancelled (its lowest kHashBitmapMaxBits bits).
struct CompanyRegistrations {
    int count = 0;
    QList<quint32> hospitalNumberHashes;
};

CompanyRegistrations companyRegistrations(Database &db, const QString &account, int bound, int from, int upTo)
{
    const Recordset rs = db.query(
        QStringLiteral("SELECT COUNT(*), CASE WHEN COUNT(*) > %2 AND COUNT(*) <= %3 THEN array_agg(hashtext(R.HospNum) & %4) "
                       "FILTER (WHERE COALESCE(R.Status, '') <> 'C') END FROM (SELECT R.HospNum, R.Status "
                       "FROM Vestrel.tbVestrelRequest R WHERE R.AccountNum = ? ORDER BY R.IDNum LIMIT %1) R")
            .arg(bound)
            .arg(from)
            .arg(upTo)
            .arg((1 << kHashBitmapMaxBits) - 1),
        {account});
    CompanyRegistrations company;
    company.count = rs.at(0, 0).toInt();
    // The array's text, "{h1,h2,...}"; null outside the range.
    const QString array = rs.at(0, 1).toString();
    if (array.size() > 2)
        for (const QStringView hash : QStringView(array).sliced(1, array.size() - 2).tokenize(u','))
            company.hospitalNumberHashes << quint32(hash.toInt());
    return company;
}

// A bitmap of the hashes (the bit of each hash's lowest bits set), of at
// least 16 bits a hash up to its largest, so that about one hospital number
// in 16 of those not the company's hits a set bit (one in 26 at 40,000):
// the hex text of its bytes, and the mask of the bits that number a bit.
struct HashBitmap {
    QString hex;
    int mask = 0;
};

HashBitmap hashBitmap(const QList<quint32> &hashes)
{
    int bits = 16;
    while (bits < kHashBitmapMaxBits && (qsizetype(1) << bits) < 16 * hashes.size())
        ++bits;
    const quint32 mask = (quint32(1) << bits) - 1;
    QByteArray map(qsizetype(1) << (bits - 3), '\0');
    for (const quint32 hash : hashes)
        map[(hash & mask) >> 3] = char(map[(hash & mask) >> 3] | (1 << (hash & 7)));
    return {QString::fromLatin1(map.toHex()), int(mask)};
}

// Selector '3' (account or company code in the sixth place): the company's
// examinees with stored seafarer examinations, by name.
Recordset seafarerExamineesOfCompany(Database &db, const QVariantList &args)
{
    const QString given = givenText(args, 5);
    if (given.isNull())
        return Recordset({QStringLiteral("Lastname"), QStringLiteral("Firstname"), QStringLiteral("Middlename"),
                          QStringLiteral("ControlNum"), QStringLiteral("HospNum")});
    const QString account = accountOf(db, given);
    const bool hashes = db.config().backend == platform::DbConfig::Backend::Postgres;
    const int bound = server::companyExamineeCountBound(db);
    CompanyRegistrations company;
    if (hashes)
        company = companyRegistrations(db, account, bound, server::kCompanyHashedWalkFrom, server::kCompanyHashedWalkUpTo);
    else
        company.count = db.scalar(db.dialect().countUpToSql(QStringLiteral("Vestrel.tbVestrelRequest"), QStringLiteral("R"),
                                                            QStringLiteral("ixVestrelRequestAccountAdmission"),
                                                            QStringLiteral("R.IDNum"), QStringLiteral("R.AccountNum = ?"), bound),
                                  {account})
                            .toInt();
    const int registrations = company.count;
    const QString byName = nameOrder(db, {QStringLiteral("A.Lastname"), QStringLiteral("A.Firstname")});
    const QString groups = QStringLiteral(" GROUP BY %1, A.Middlename, A.HospNum ORDER BY %1, A.Middlename, A.HospNum LIMIT %2")
                               .arg(byName)
                               .arg(kSearchLimit);
    const QString registration = QStringLiteral("FROM Vestrel.tbVestrelRequest R WHERE R.IDNum = UPPER(A.idnum) "
                                                "AND R.HospNum = A.HospNum AND R.AccountNum = ? AND COALESCE(R.Status, '') <> 'C'");
    if (registrations <= (hashes ? server::kCompanyHashedWalkFrom : server::kCompanyExamineeThreshold)) {
        // The company's registrations first, then each one's examinations
        // looked up by its admission; both read from indexes alone.
        const QString examinations = db.dialect().lookUpJoin(
            QStringLiteral("REGISTER.tbPhysicalExamination"), QStringLiteral("A"), QStringLiteral("ixPhysicalExamAdmission"),
            QStringLiteral("A.Lastname, A.Firstname, A.Middlename, A.HospNum"),
            QStringLiteral("A.HospNum = R.HospNum AND UPPER(A.idnum) = R.IDNum"));
        return db.query(QStringLiteral("SELECT MIN(A.Lastname) AS Lastname, MIN(A.Firstname) AS Firstname, A.Middlename, "
                                       "MAX(R.ControlNum) AS ControlNum, A.HospNum FROM Vestrel.tbVestrelRequest R%1%2 "
                                       "WHERE R.AccountNum = ? AND COALESCE(R.Status, '') <> 'C'")
                            .arg(db.dialect().indexHint(QStringLiteral("ixVestrelRequestAccountAdmission")), examinations)
                            + groups,
                        {account});
    }
    if (hashes && registrations <= server::kCompanyHashedWalkUpTo) {
        // The examinations in the names index's order, each tested against
        // the company's admissions, read once from the account's range of
        // its index into a hash (a set tested inside a CASE, which the
        // server neither joins nor estimates, so it walks the names index
        // until the list is full); the control numbers are then looked up
        // for the examinations listed only. The server hashes a set its
        // hash memory holds (twice work_mem): 40,000 registrations take
        // about 3 MB of the default 8. Each examination walked is first
        // tested against the bitmap of the company's hospital numbers, a
        // fraction of the cost of the hash, which most examinations walked
        // (not the company's) do not pass; one that passes is tested with
        // its admission's caseless key, which folds ASCII letters alone (as
        // SQLite's UPPER does) without the server's locale.
        const HashBitmap bitmap = hashBitmap(company.hospitalNumberHashes);
        return db.query(QStringLiteral("SELECT MIN(A.Lastname) AS Lastname, MIN(A.Firstname) AS Firstname, A.Middlename, "
                                       "NULLIF(MAX((SELECT MAX(COALESCE(R.ControlNum, '')) %1)), '') AS ControlNum, A.HospNum "
                                       "FROM REGISTER.tbPhysicalExamination A WHERE (CASE WHEN get_bit(decode(?, 'hex'), "
                                       "hashtext(A.HospNum) & CAST(? AS INTEGER)) = 1 AND (%2, A.HospNum) IN "
                                       "(SELECT R.IDNum, R.HospNum FROM Vestrel.tbVestrelRequest R WHERE R.AccountNum = ? "
                                       "AND COALESCE(R.Status, '') <> 'C') THEN 1 END) IS NOT NULL")
                            .arg(registration, db.dialect().caselessKey(QStringLiteral("A.idnum")))
                            + groups,
                        {account, bitmap.hex, bitmap.mask, account});
    }
    // The examinations in the names index's order, each looked up among the
    // company's registrations (a value per row, which no engine turns into a
    // join of every row), grouped as they come until the list is full.
    // The largest control number, "" when the registrations have none, and
    // null when the examination is not the company's.
    return db.query(QStringLiteral("SELECT MIN(A.Lastname) AS Lastname, MIN(A.Firstname) AS Firstname, A.Middlename, "
                                   "NULLIF(MAX(A.ControlNum), '') AS ControlNum, A.HospNum FROM (SELECT A.Lastname, A.Firstname, "
                                   "A.Middlename, A.HospNum, (SELECT MAX(COALESCE(R.ControlNum, '')) %1) AS ControlNum "
                                   "FROM REGISTER.tbPhysicalExamination A%2) A WHERE A.ControlNum IS NOT NULL")
                        .arg(registration, db.dialect().indexHint(QStringLiteral("ixPhysicalExamNames")))
                        + groups,
                    {account});
}

// Selector '2' (last name, first name, hospital number, control number in
// the second to fifth places, each trimmed, "" or "-" not given): the
// examinees of the department's requests that are not cancelled, one row a
// patient and control number, by name: LastName, FirstName, MiddleName,
// ControlNum, HospNum. Nothing given lists nothing.
Recordset requestExaminees(Database &db, const QVariantList &args)
{
    const QString last = givenText(args, 1), first = givenText(args, 2), hosp = givenText(args, 3),
                  control = givenText(args, 4);
    QString sql = QStringLiteral("SELECT R.LastName, R.FirstName, R.MiddleName, R.ControlNum, R.HospNum "
                                 "FROM Vestrel.tbVestrelRequest R WHERE COALESCE(R.Status, '') <> 'C'");
    QVariantList params;
    if (last.isNull() && first.isNull() && hosp.isNull() && control.isNull())
        sql += QStringLiteral(" AND 1 = 0");
    sql += patientConditions(db, last, first, hosp, params, QStringLiteral("R"));
    if (!control.isNull()) {
        sql += QStringLiteral(" AND R.ControlNum = ?");
        params << platform::readControlNumber(control).text;
    }
    sql += QStringLiteral(" GROUP BY R.LastName, R.FirstName, R.MiddleName, R.ControlNum, R.HospNum "
                          "ORDER BY R.LastName, R.FirstName, R.HospNum, R.ControlNum LIMIT %1")
               .arg(kSearchLimit);
    return db.query(sql, params);
}

// The inquiry window's seafarer search (last name, first name, hospital
// number; each used as typed, a blank at the end included; "" not given):
// the stored seafarer examinations that match, by name, with the control number of
// its registration (the same admission and hospital number, so a walk-in's
// examination shows its own): Lastname, Firstname, Middlename, ControlNum,
// HospNum, TransDate.
Recordset searchSeafarerExaminees(Database &db, const QVariantList &args)
{
    QString sql = QStringLiteral("SELECT A.Lastname, A.Firstname, A.Middlename, "
                                 "(SELECT MAX(B.ControlNum) FROM Vestrel.tbVestrelRequest B WHERE B.IDNum = UPPER(A.idnum) "
                                 "AND B.HospNum = A.HospNum AND COALESCE(B.Status, '') <> 'C') AS ControlNum, "
                                 "A.HospNum, A.TransDate FROM REGISTER.tbPhysicalExamination A WHERE 1 = 1");
    QVariantList params;
    const QString last = argText(args, 0), first = argText(args, 1), hosp = argText(args, 2);
    if (!last.isEmpty())
        sql += nameCondition(db, QStringLiteral("A.Lastname"), last, params);
    if (!first.isEmpty())
        sql += nameCondition(db, QStringLiteral("A.Firstname"), first, params);
    if (!hosp.isEmpty()) {
        sql += QStringLiteral(" AND A.HospNum = ?");
        params << hosp;
    }
    // In the order of the names index, so empty boxes read its first rows.
    sql += QStringLiteral(" ORDER BY %1, A.Middlename, A.HospNum, A.TransDate LIMIT %2")
               .arg(nameOrder(db, {QStringLiteral("A.Lastname"), QStringLiteral("A.Firstname")}))
               .arg(kSearchLimit);
    return db.query(sql, params);
}

// The inquiry window's previous seafarer results of one hospital number,
// oldest first: IDNum, Examination date, Status (FIT, UNFIT, PENDING or
// empty), Medical Examiner, Examiner, AccountNum, Company, Hospnum,
// Lastname, Firstname, Middlename, ControlNum (the registration of the same
// admission and hospital number, for a walk-in the request of the
// examination's slip), TransNum (a walk-in's slip, "" for an admission).
// An empty hospital number finds nothing.
Recordset seafarerPreviousResults(Database &db, const QVariantList &args)
{
    return db.query(
        QStringLiteral("SELECT A.idnum AS IDNum, A.TransDate AS \"Examination date\", "
                       "CASE A.Recommendation WHEN 'F' THEN 'FIT' WHEN 'U' THEN 'UNFIT' WHEN 'P' THEN 'PENDING' ELSE '' END AS Status, "
                       "CASE WHEN B.DoctorID IS NULL THEN '' ELSE RTRIM(B.LastName) || ', ' || RTRIM(B.FirstName) END "
                       "AS \"Medical Examiner\", A.Examiner, C.AccountNum, D.Company, A.HospNum AS Hospnum, A.Lastname, "
                       "A.Firstname, A.Middlename, C.ControlNum, A.TransNum "
                       "FROM REGISTER.tbPhysicalExamination A LEFT JOIN BUILD_FILE.tbCoDoctor B ON B.DoctorID = A.Examiner "
                       "LEFT JOIN Vestrel.tbVestrelRequest C ON C.IDNum = UPPER(A.idnum) AND C.HospNum = A.HospNum "
                       "AND COALESCE(C.Status, '') <> 'C' AND (A.TransNum = '' OR C.RefNum = A.TransNum) "
                       "LEFT JOIN BUILD_FILE.tbCoCompany D ON D.AccountNum = C.AccountNum "
                       "WHERE ? <> '' AND A.HospNum = ? ORDER BY A.TransDate"),
        {argText(args, 0).trimmed(), argText(args, 0).trimmed()});
}

}  // namespace

// Searches of the search, inquiry and company windows.
void registerSearches()
{
    auto &p = Procedures::instance();
    p.add(QStringLiteral("VESTREL..spVes_SearchPatient_New"), searchPatientNew);
    p.add(QStringLiteral("VESTREL..spVes_SearchByCompany"), searchByCompany);
    p.add(QStringLiteral("VESTREL..spVes_SearchRequestForResult"), searchRequestForResult);
    p.add(QStringLiteral("VESTREL..spVes_SearchRequest"), searchRequest);
    p.add(QStringLiteral("VESTREL..spVes_SearchOutPatient"), searchOutPatient);
    p.add(QStringLiteral("Vestrel..spVes_CheckIFCharge"), checkIfCharge);
    p.add(QStringLiteral("VESTREL..spVes_SearchResult"), searchResult);
    p.add(QStringLiteral("VESTREL..spVes_SearchCompanyResult"), searchCompanyResult);
    p.add(QStringLiteral("REGISTER..spReg_SearchExaminees"), searchSeafarerExaminees);
    p.add(QStringLiteral("REGISTER..spReg_PreviousResults"), seafarerPreviousResults);
    server::registerSearchResultSelector(QStringLiteral("2"), requestExaminees);
    server::registerSearchResultSelector(QStringLiteral("3"), seafarerExamineesOfCompany);
}

}  // namespace server::procedures

namespace server {

void registerSearchResultSelector(const QString &selector, platform::Procedures::Body body)
{
    procedures::resultSelectors().insert(selector.trimmed(), std::move(body));
}

void registerCompanyResultStore(const QString &companyCode, CompanyResultStore store)
{
    procedures::companyStores().insert(companyCode.trimmed().toUpper(), std::move(store));
}

int companyExamineeCountBound(const platform::Database &db)
{
    return (db.config().backend == platform::DbConfig::Backend::Postgres ? kCompanyHashedWalkUpTo : kCompanyExamineeThreshold)
           + 1;
}

}  // namespace server
