#include <QDate>
#include <QRegularExpression>

#include "platform/ControlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Cancellation.h"
#include "server/Procedures.h"
#include "server/Worklist.h"
#include "server/procedures/Keys.h"

// Package registration, charges and requests: control numbers, packages and
// their lines, charge lines, requests and their edits, the lists of the
// additional-charges window, cancellations and the charge slip's reads.
namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// One row beyond the window's list: it tells the window that more matched.
constexpr int kSearchLimit = platform::kListLimit + 1;

QString likeCondition(Database &db, const QString &column)
{
    return QStringLiteral("%1 %2 ? ESCAPE '\\'").arg(column, db.dialect().likeOperator());
}

void requireHelpMode(const QString &procedure, const QString &mode, const QString &exact, const QString &list)
{
    if (mode != exact && mode != list)
        throw DbError(QStringLiteral("%1: unknown search mode '%2'.").arg(procedure, mode));
}

// A number's digits counted up by one, keeping their width ("00009" gives
// "00010", "99" gives "100"); as text, so no length of digits overflows.
QString countedUp(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != QLatin1Char('9')) {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// ([date]): the control number to propose. Its series (the text before the
// trailing digits) is that of the newest request of the date's year, or
// plain digits when the year has none; its number is the one after the
// highest of that series ever used, cancelled requests and consultations
// included, so the duplicate check never refuses it: a row dated later, a
// gap or a cancelled request do not bring an earlier number back. "00001"
// when the series has none. Two workstations may get the same proposal;
// the request save of the second stores the next one (saveRequest).
Recordset lastControlNum(Database &db, const QVariantList &args)
{
    QDate day = args.isEmpty() ? QDate() : args.at(0).toDate();
    if (!day.isValid())
        day = db.serverNow().date();
    const Recordset newest = db.query(
        QStringLiteral("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE TransDate >= ? AND TransDate < ? "
                       "AND COALESCE(ControlNum, '') <> '' ORDER BY TransDate DESC, ControlNum DESC LIMIT 1"),
        {QDate(day.year(), 1, 1).startOfDay(), QDate(day.year() + 1, 1, 1).startOfDay()});
    static const QRegularExpression tail(QStringLiteral("\\d*$"));
    QString series;
    if (!newest.isEmpty()) {
        const QString previous = newest.text(QStringLiteral("ControlNum")).trimmed().toUpper();
        series = previous.left(tail.match(previous).capturedStart());
    }
    // The highest number of the series: its digits without leading zeros,
    // the longer the higher, then by their text.
    const QString digits = QStringLiteral("SUBSTR(ControlNum, %1)").arg(series.size() + 1);
    const QString number = QStringLiteral("LTRIM(%1, '0')").arg(digits);
    const QString used = QStringLiteral("SELECT UPPER(TRIM(ControlNum)) AS ControlNum FROM %1 WHERE %2");
    const QString inSeries = likeCondition(db, QStringLiteral("UPPER(TRIM(ControlNum))"));
    const QString pattern = server::likePrefixPattern(series);
    const Recordset highest = db.query(
        QStringLiteral("SELECT ControlNum FROM (%1 UNION ALL %2) U WHERE LENGTH(ControlNum) > %3 "
                       "AND LTRIM(%4, '0123456789') = '' ORDER BY LENGTH(%5) DESC, %5 DESC LIMIT 1")
            .arg(used.arg(QStringLiteral("Vestrel.tbVestrelRequest"), inSeries),
                 used.arg(QStringLiteral("Vestrel.tbVestrelConsultation"), inSeries))
            .arg(series.size())
            .arg(digits, number),
        {pattern, pattern});
    const QString next = highest.isEmpty()
                             ? series + QStringLiteral("00001")
                             : series + countedUp(highest.text(QStringLiteral("ControlNum")).mid(series.size()));
    return Recordset({QStringLiteral("CtrlNum")}, {{next}});
}

// (control number): who holds it, the number as it reads: requests not
// cancelled, then consultations.
Recordset duplicateControlNo(Database &db, const QVariantList &args)
{
    const QString control = controlNumberArg(args, 0, QStringLiteral("spVes_DuplicateControlNo"));
    return db.query(QStringLiteral("SELECT HospNum, LastName, FirstName FROM Vestrel.tbVestrelRequest "
                                   "WHERE ? <> '' AND ControlNum = ? AND COALESCE(Status, '') <> 'C' "
                                   "UNION ALL SELECT HospNum, LastName, FirstName FROM Vestrel.tbVestrelConsultation "
                                   "WHERE ? <> '' AND ControlNum = ?"),
                    {control, control, control, control});
}

// The admission's newest registration (see registeredCondition), as
// `columns` of tbVestrelRequest R with the joins given; no row for an
// empty key or a walk-in without a hospital number.
Recordset registrationOf(Database &db, const QString &idNum, const QString &hospNum, const QString &columns,
                         const QString &joins = {})
{
    const AdmissionKey key = admissionKey(QStringLiteral("R"), idNum, hospNum);
    const QString sql = QStringLiteral("SELECT %1 FROM Vestrel.tbVestrelRequest R %2 WHERE ").arg(columns, joins);
    if (!key.valid)
        return db.query(sql + QStringLiteral("1 = 0"));
    return db.query(sql + key.where + QStringLiteral(" AND ") + registeredCondition(QStringLiteral("R"), idNum)
                        + QStringLiteral(" ORDER BY R.TransDate DESC LIMIT 1"),
                    key.params);
}

// The visit of an admission number (never a walk-in's: it has none).
Recordset visitOf(Database &db, const QString &idNum, const QString &columns, const QString &joins = {})
{
    const QString sql = QStringLiteral("SELECT %1 FROM Patient_Data.tbOutPatient V %2 WHERE ").arg(columns, joins);
    if (idNum.trimmed().isEmpty() || isWalkIn(idNum))
        return db.query(sql + QStringLiteral("1 = 0"));
    return db.query(sql + QStringLiteral("V.IDNum = ?"), {idNum.trimmed().toUpper()});
}

// (admission number[, hospital number]): the examiner: the registration's,
// else the visit's first attending doctor.
Recordset doctorName(Database &db, const QVariantList &args)
{
    const QString columns = QStringLiteral("D.DoctorID, %1 AS Doctor").arg(doctorNameSql(QStringLiteral("D")));
    Recordset rs = registrationOf(db, argText(args, 0), argText(args, 1), columns,
                                  QStringLiteral("JOIN BUILD_FILE.tbCoDoctor D ON D.DoctorID = R.DoctorID"));
    if (rs.isEmpty())
        rs = visitOf(db, argText(args, 0), columns, QStringLiteral("JOIN BUILD_FILE.tbCoDoctor D ON D.DoctorID = COALESCE(NULLIF(V.DoctorID1, ''), V.DoctorID)"));
    return rs;
}

// (admission number[, hospital number]): the package of the registration,
// else the one the visit was registered for.
Recordset packageOf(Database &db, const QVariantList &args)
{
    Recordset rs = registrationOf(db, argText(args, 0), argText(args, 1),
                                  QStringLiteral("R.Category AS PackageId, COALESCE(P.Description, R.Category) AS Package"),
                                  QStringLiteral("LEFT JOIN BUILD_FILE.tbCoPackage P ON P.PackageID = R.Category"));
    if (rs.isEmpty())
        rs = visitOf(db, argText(args, 0), QStringLiteral("V.PackageId, COALESCE(P.Description, V.PackageId) AS Package"),
                     QStringLiteral("JOIN BUILD_FILE.tbCoPackage P ON UPPER(P.PackageID) = UPPER(V.PackageId)"));
    return rs;
}

// The company name an account is charged under (the first company holding
// the number), what a request keeps as its Employer; "" for none.
QString companyOfAccount(Database &db, const QString &account)
{
    return db.scalar(QStringLiteral("SELECT Company FROM BUILD_FILE.tbCoCompany WHERE AccountNum = ? ORDER BY CompanyID LIMIT 1"),
                     {account})
        .toString();
}

// (admission number[, hospital number]): what the editing window shows of
// the registration, with the name of the company its account is charged to.
Recordset loadRegistration(Database &db, const QVariantList &args)
{
    return registrationOf(db, argText(args, 0), argText(args, 1),
                          QStringLiteral("R.ControlNum, R.CaseType, R.Category, R.RefNum, R.DoctorID, R.AccountNum, "
                                         "(SELECT C.Company FROM BUILD_FILE.tbCoCompany C WHERE C.AccountNum = R.AccountNum "
                                         "ORDER BY C.CompanyID LIMIT 1) AS Company"));
}

// (admission number[, hospital number]): the registration's doctor and account.
Recordset requestingDoctor(Database &db, const QVariantList &args)
{
    return registrationOf(db, argText(args, 0), argText(args, 1),
                          QStringLiteral("R.DoctorID AS RequestDoctor, %1 AS DoctorName, R.AccountNum, C.Company")
                              .arg(doctorNameSql(QStringLiteral("D"))),
                          QStringLiteral("LEFT JOIN BUILD_FILE.tbCoDoctor D ON D.DoctorID = R.DoctorID "
                                         "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.AccountNum = R.AccountNum"));
}

// ('1' exact or '2' pick list, package code, sex letter): active packages
// for that sex or both. The pick list matches the code's beginning or any
// part of the name; an empty text lists them all.
Recordset searchAdmPackage(Database &db, const QVariantList &args)
{
    const QString mode = argText(args, 0).trimmed();
    requireHelpMode(QStringLiteral("Help_SearchAdmPackage"), mode, QStringLiteral("1"), QStringLiteral("2"));
    const QString code = argText(args, 1).trimmed();
    QString sql = QStringLiteral("SELECT PackageID AS code, Description FROM BUILD_FILE.tbCoPackage "
                                 "WHERE Status = 'A' AND (UPPER(COALESCE(Sex, 'B')) IN ('B', '') OR UPPER(Sex) = UPPER(?))");
    QVariantList params{argText(args, 2).trimmed()};
    if (mode == QLatin1String("1")) {
        sql += QStringLiteral(" AND ? <> '' AND UPPER(PackageID) = UPPER(?)");
        params << code << code;
    } else if (!code.isEmpty()) {
        sql += QStringLiteral(" AND (%1 OR %2)")
                   .arg(likeCondition(db, QStringLiteral("PackageID")), likeCondition(db, QStringLiteral("Description")));
        params << server::likePrefixPattern(code) << QLatin1Char('%') + server::likePrefixPattern(code);
    }
    return db.query(sql + QStringLiteral(" ORDER BY Description, PackageID"), params);
}

// ('7' exact or '8' pick list, revenue code): the revenue centres; the pick
// list matches the code's beginning or any part of the name.
Recordset searchRevenueCode(Database &db, const QVariantList &args)
{
    const QString mode = argText(args, 0).trimmed();
    requireHelpMode(QStringLiteral("Help_SearchRevenueCode"), mode, QStringLiteral("7"), QStringLiteral("8"));
    const QString code = argText(args, 1).trimmed();
    QString sql = QStringLiteral("SELECT RevenueID AS code, Revenue AS Description FROM BUILD_FILE.tbCoRevenueCode WHERE ");
    QVariantList params;
    if (mode == QLatin1String("7")) {
        sql += QStringLiteral("? <> '' AND UPPER(RevenueID) = UPPER(?)");
        params << code << code;
    } else if (code.isEmpty()) {
        sql += QStringLiteral("1 = 1");
    } else {
        sql += QStringLiteral("(%1 OR %2)").arg(likeCondition(db, QStringLiteral("RevenueID")),
                                                likeCondition(db, QStringLiteral("Revenue")));
        params << server::likePrefixPattern(code) << QLatin1Char('%') + server::likePrefixPattern(code);
    }
    return db.query(sql + QStringLiteral(" ORDER BY RevenueID"), params);
}

// (package code): the package's lines in their order: revenue centre, item
// code, description, amount.
Recordset packageDetails(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT L.RevenueID, L.ItemID, COALESCE(I.Description, L.ItemID) AS Description, L.Amount "
                                   "FROM BUILD_FILE.tbCoPackageDetail L LEFT JOIN BUILD_FILE.tbCoExamItem I ON I.ItemID = L.ItemID "
                                   "WHERE UPPER(L.PackageID) = UPPER(?) ORDER BY L.LineNo"),
                    {argText(args, 0).trimmed()});
}

// (package code): the package's price as kept with it (totalgross).
Recordset packageTotal(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT TotalAmount AS totalgross FROM BUILD_FILE.tbCoPackage WHERE UPPER(PackageID) = UPPER(?)"),
                    {argText(args, 0).trimmed()});
}

// (hospital number, admission number, request number, item, amount, doctor,
// user (ignored: the logged-in user is recorded), charge slip, account,
// revenue centre, package): one charge line, open, dated now.
Recordset saveChargeLine(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_SaveBillingChargesAndDepartmentsMaster");
    const QString user = db.requireSessionUser();
    const QString hosp = requireKey(args, 0, procedure, QStringLiteral("hospital number"));
    const QString idNum = requireKey(args, 1, procedure, QStringLiteral("admission number"));
    const QString refNum = requireKey(args, 7, procedure, QStringLiteral("charge-slip number"));
    const platform::Money amount = parseServerAmount(argText(args, 4), procedure);
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RequestNum, ItemID, Amount, DoctorID, UserID, "
                           "RefNum, AccountNum, RevenueID, PackageID, TransDate, Status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, '')")
                .arg(db.dialect().nowExpr()),
            {hosp, idNum.toUpper(), argText(args, 2).trimmed(), argText(args, 3).trimmed(), QVariant::fromValue(amount),
             argText(args, 5).trimmed(), user,
             refNum, argText(args, 8).trimmed(), argText(args, 9).trimmed().toUpper(), argText(args, 10).trimmed()});
    return {};
}

// (hospital number, admission number, control number, last, first and
// middle name, account, doctor, case type, remarks, package, charge slip[,
// "1" when the control number is the one the window proposed]): the
// examination request of a package registration, open, dated now, by the
// logged-in user. A control number another hospital number holds is
// refused, unless it is the window's proposal: another window was offered
// the same and saved first, and the next proposal is stored in its place.
// One row: ControlNum, the number stored.
Recordset saveRequest(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_SaveRequest_New");
    const QString user = db.requireSessionUser();
    const QString hosp = requireKey(args, 0, procedure, QStringLiteral("hospital number"));
    const QString idNum = requireKey(args, 1, procedure, QStringLiteral("admission number"));
    const QString refNum = requireKey(args, 11, procedure, QStringLiteral("charge-slip number"));
    QString control = controlNumberArg(args, 2, procedure);
    const bool proposed = argText(args, 12).trimmed() == QLatin1String("1");
    if (control.isEmpty())
        lockRegistrations(db);
    // Under the lock, so the next proposal is one nobody holds.
    if (proposed && !control.isEmpty() && !controlNumberHolder(db, control, hosp).isEmpty())
        control = lastControlNum(db, {}).text(QStringLiteral("CtrlNum"));
    refuseControlNumberOfAnother(db, control, hosp);
    // Checked again here, under the lock: another workstation may have
    // registered the admission since this one's window opened.
    const Recordset standing = registrationOf(db, idNum, hosp, QStringLiteral("R.RefNum, R.ControlNum"));
    if (!standing.isEmpty())
        throw DbError(QStringLiteral("This admission was registered meanwhile at another workstation (charge slip %1, "
                                     "control number %2). Nothing was saved.")
                          .arg(standing.text(QStringLiteral("RefNum")), standing.text(QStringLiteral("ControlNum"))));
    const QString account = argText(args, 6).trimmed();
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, MiddleName, "
                           "AccountNum, DoctorID, CaseType, Remarks, Category, RefNum, Status, Employer, TransDate, UserID) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, %1, ?)")
                .arg(db.dialect().nowExpr()),
            {idNum.toUpper(), hosp, control, argText(args, 3).trimmed(), argText(args, 4).trimmed(),
             argText(args, 5).trimmed(), account, argText(args, 7).trimmed(), argText(args, 8).trimmed(),
             argText(args, 9).trimmed(), argText(args, 10).trimmed(), refNum, companyOfAccount(db, account), user});
    return Recordset({QStringLiteral("ControlNum")}, {{control}});
}

// (admission number, hospital number, control number, case type, doctor,
// user (ignored)[, control number, case type and doctor as the window
// loaded them[, a walk-in's account[, the account as loaded]]]): changes
// the open registration's control number, case type and examiner, and a
// walk-in's account when it is sent ("" for one who pays himself): the
// request's account and Employer, and the account of every line of the
// registration's own charge slip, so that the slip, the census and the
// daily transactions name the company now charged (additional charges
// posted on slips of their own keep the account they were posted under).
// An account is refused for an admission that is no walk-in: it is
// charged to its visit's company. One row: Updated, the requests changed
// (0 or 1), and Reason, why nothing changed: no open registration
// (cancelled, or with a result), or another workstation changed one of the
// loaded values since (named with its value now).
Recordset saveEditedRegistration(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_SaveEditedRegistration");
    const QString user = db.requireSessionUser();
    const QString idNum = requireKey(args, 0, procedure, QStringLiteral("admission number"));
    const QString hosp = requireKey(args, 1, procedure, QStringLiteral("hospital number"));
    const QString control = controlNumberArg(args, 2, procedure);
    const bool accountSent = args.size() > 9;
    const QString account = argText(args, 9).trimmed();
    if (accountSent && !isWalkIn(idNum))
        throw DbError(QStringLiteral("%1: admission %2 is charged to its visit's company; only a walk-in's account is "
                                     "changed here.")
                          .arg(procedure, idNum));
    const auto refused = [](const QString &reason) {
        return Recordset({QStringLiteral("Updated"), QStringLiteral("Reason")}, {{0, reason}});
    };
    if (control.isEmpty())
        lockRegistrations(db);
    refuseControlNumberOfAnother(db, control, hosp);
    // Under the lock: the registration as it stands now, the open one first.
    const AdmissionKey key = admissionKey(QString(), idNum, hosp);
    const Recordset now = db.query(QStringLiteral("SELECT RefNum, COALESCE(Status, '') AS Status, COALESCE(ControlNum, '') AS ControlNum, "
                                                  "COALESCE(CaseType, '') AS CaseType, COALESCE(DoctorID, '') AS DoctorID, "
                                                  "COALESCE(AccountNum, '') AS AccountNum "
                                                  "FROM Vestrel.tbVestrelRequest WHERE %1 "
                                                  "ORDER BY CASE WHEN COALESCE(Status, '') = '' THEN 0 ELSE 1 END, TransDate DESC LIMIT 1")
                                       .arg(key.where),
                                   key.params);
    if (now.isEmpty())
        return refused(QStringLiteral("This admission has no registration. Nothing was saved."));
    const QString status = now.text(QStringLiteral("Status"));
    if (status == QLatin1String("C"))
        return refused(QStringLiteral("This registration was cancelled (charge slip %1). Nothing was saved.")
                           .arg(now.text(QStringLiteral("RefNum"))));
    if (!status.isEmpty())
        return refused(QStringLiteral("This registration's examination already has a result (charge slip %1). "
                                      "Nothing was saved.")
                           .arg(now.text(QStringLiteral("RefNum"))));
    if (args.size() > 6) {
        QStringList changed;
        QList<std::pair<int, const char *>> loaded = {{6, "control number"}, {7, "case type"}, {8, "examiner"}};
        QStringList columns = {QStringLiteral("ControlNum"), QStringLiteral("CaseType"), QStringLiteral("DoctorID")};
        if (args.size() > 10) {
            loaded.append({10, "account"});
            columns << QStringLiteral("AccountNum");
        }
        for (int i = 0; i < loaded.size(); ++i) {
            QString current = now.text(columns.at(i)).trimmed();
            QString asLoaded = argText(args, loaded.at(i).first).trimmed();
            if (i == 0) {  // a window shows a control number as it reads
                current = platform::readControlNumber(current).text;
                asLoaded = platform::readControlNumber(asLoaded).text;
            }
            if (current.compare(asLoaded, Qt::CaseInsensitive) != 0)
                changed << QStringLiteral("the %1 is now %2")
                               .arg(QString::fromLatin1(loaded.at(i).second),
                                    current.isEmpty() ? QStringLiteral("empty") : current);
        }
        if (!changed.isEmpty())
            return refused(QStringLiteral("Another workstation changed this registration since it was opened: %1. "
                                          "Nothing was saved; close the window and open it again.")
                               .arg(changed.join(QStringLiteral(", "))));
    }
    const QString refNum = now.text(QStringLiteral("RefNum"));
    const bool accountChanged = accountSent && account != now.text(QStringLiteral("AccountNum"));
    QVariantList params{control, argText(args, 3).trimmed(), argText(args, 4).trimmed(), user};
    QString accountColumns;
    if (accountChanged) {
        accountColumns = QStringLiteral("AccountNum = ?, Employer = ?, ");
        params << account << companyOfAccount(db, account);
    }
    params += key.params;
    params << refNum;
    const int updated = db.exec(
        QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET ControlNum = ?, CaseType = ?, DoctorID = ?, EditedBy = ?, "
                       "%3EditedDate = %1 WHERE %2 AND RefNum = ? AND COALESCE(Status, '') = ''")
            .arg(db.dialect().nowExpr(), key.where, accountColumns),
        params);
    if (updated > 0 && accountChanged) {
        QVariantList lineParams{account};
        lineParams += key.params;
        lineParams << refNum;
        db.exec(QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET AccountNum = ? WHERE %1 AND RefNum = ?").arg(key.where),
                lineParams);
    }
    return Recordset({QStringLiteral("Updated"), QStringLiteral("Reason")}, {{updated, QString()}});
}

// The revenue centres of the additional-charges window.
Recordset revenueCenters(Database &db, const QVariantList &)
{
    return db.query(QStringLiteral("SELECT RevenueID, Revenue FROM BUILD_FILE.tbCoRevenueCode ORDER BY RevenueID"));
}

// Two index searches made one list: the rows whose key the text is (exact),
// and the first of those whose name begins with it; then ordered and cut.
// `select` is a SELECT ... FROM ... WHERE ... that both take, `exact` and
// `name` their conditions, `order` the list's order by output column names.
// `nameSelect`, when given, is the name's own SELECT (one that reads
// another index), with its values `nameSelectParams`.
Recordset keyOrNameSearch(Database &db, const QString &select, const QString &exact, const QVariantList &exactParams,
                          const platform::SqlDialect::Condition &name, const QString &nameOrder, const QString &order,
                          const QString &nameSelect = {}, const QVariantList &nameSelectParams = {})
{
    const QString sql = QStringLiteral("SELECT * FROM (%1 AND (%2)) A UNION SELECT * FROM (%7 AND %3 ORDER BY %4 LIMIT %5) B "
                                       "ORDER BY %6 LIMIT %5")
                            .arg(select, exact, name.sql, nameOrder)
                            .arg(kSearchLimit)
                            .arg(order, nameSelect.isEmpty() ? select : nameSelect);
    QVariantList params = exactParams;
    params << nameSelectParams << name.params;
    return db.query(sql, params);
}

// (search text, '1' receivable only): registered examinees (registrations
// not cancelled) whose last name begins with the text, or whose hospital,
// admission, control or charge-slip number it is; by name, newest first.
// Receivable: registrations charged to a company account.
Recordset listOfCharges(Database &db, const QVariantList &args)
{
    const QString text = givenText(args, 0);
    QString select = QStringLiteral("SELECT R.LastName, R.FirstName, R.MiddleName, R.ControlNum, R.HospNum, R.IDNum, M.Sex, "
                                    "R.Category AS PackageID, R.RefNum, R.TransDate "
                                    "FROM Vestrel.tbVestrelRequest R LEFT JOIN Patient_Data.tbMaster M ON M.HospNum = R.HospNum "
                                    "WHERE COALESCE(R.Status, '') <> 'C'");
    if (argText(args, 1).trimmed() == QLatin1String("1"))
        select += QStringLiteral(" AND COALESCE(R.AccountNum, '') <> ''");
    if (text.isNull())
        return db.query(select + QStringLiteral(" AND 1 = 0"));
    return keyOrNameSearch(db, select, QStringLiteral("R.HospNum = ? OR R.IDNum = ? OR R.ControlNum = ? OR R.RefNum = ?"),
                           {text, text.toUpper(), platform::readControlNumber(text).text, text},
                           db.dialect().textMatch(QStringLiteral("R.LastName"), text),
                           server::nameOrder(db, {QStringLiteral("R.LastName"), QStringLiteral("R.FirstName")})
                               + QStringLiteral(", R.TransDate DESC"),
                           QStringLiteral("LastName, FirstName, TransDate DESC, RefNum"));
}

// The rows of `table` (as `alias`) whose last name matches, counted up to
// `bound` only through `nameIndex`, whose first column is the caseless last name.
int rowsNamed(Database &db, const QString &table, const QString &alias, const QString &nameIndex,
              const platform::SqlDialect::Condition &name, int bound)
{
    const QString order = db.dialect().caselessKey(alias + QStringLiteral(".LastName"));
    return db.scalar(db.dialect().countUpToSql(table, alias, nameIndex, order, name.sql, bound), name.params).toInt();
}

const char *const kStatusText = "CASE WHEN COALESCE(%1.Status, '') = '' THEN '' WHEN %1.Status = 'C' THEN 'CANCELLED' "
                                "ELSE 'WITH RESULT' END";

// (search text): package registrations, newest first, whose examinee's last
// name begins with the text, or whose admission, charge-slip, hospital or
// control number it is: admission, name, package, slip, the slip's amount,
// status (empty while open), date.
Recordset cancellationPerPackage(Database &db, const QVariantList &args)
{
    const QString text = givenText(args, 0);
    const QString select =
        QStringLiteral("SELECT R.IDNum, %1 AS PatientName, R.Category AS PackageID, COALESCE(P.Description, R.Category) AS Package, "
                       "R.RefNum, (SELECT %3 FROM Vestrel.tbVestrelCharges X WHERE X.RefNum = R.RefNum "
                       "AND X.IDNum = R.IDNum AND X.HospNum = R.HospNum AND COALESCE(X.Status, '') <> 'C') AS Amount, "
                       "%2 AS Status, R.TransDate, R.HospNum "
                       "FROM %4 R LEFT JOIN BUILD_FILE.tbCoPackage P ON P.PackageID = R.Category "
                       "WHERE 1 = 1")
            .arg(patientNameSql(QStringLiteral("R")), QString::fromLatin1(kStatusText).arg(QStringLiteral("R")),
                 db.dialect().moneySumSql(QStringLiteral("X.Amount")));
    const QString table = QStringLiteral("Vestrel.tbVestrelRequest");
    if (text.isNull())
        return db.query(select.arg(table) + QStringLiteral(" AND 1 = 0"));
    // The name's registrations are read first, by the road the count
    // chose: few by name and sorted, many walked newest first.
    const platform::SqlDialect::Condition name = db.dialect().textMatch(QStringLiteral("R.LastName"), text);
    const int registrations = rowsNamed(db, table, QStringLiteral("R"), QStringLiteral("ixVestrelRequestName"), name,
                                        server::kPerPackageNameThreshold);
    const bool few = registrations < server::kPerPackageNameThreshold;
    const QString named = db.dialect().boundedListSql(
        few ? platform::SqlDialect::Road::Range : platform::SqlDialect::Road::InOrder, table, QStringLiteral("R"),
        few ? QStringLiteral("ixVestrelRequestName") : QStringLiteral("ixVestrelRequestDateName"),
        QStringLiteral("R.IDNum, R.HospNum, R.LastName, R.FirstName, R.MiddleName, R.Category, R.RefNum, R.Status, R.TransDate"),
        QString(), name.sql, QStringLiteral("R.TransDate DESC, R.RefNum DESC"), kSearchLimit);
    return keyOrNameSearch(db, select.arg(table), QStringLiteral("R.IDNum = ? OR R.RefNum = ? OR R.HospNum = ? OR R.ControlNum = ?"),
                           {text.toUpper(), text, text, platform::readControlNumber(text).text}, name, QStringLiteral("R.TransDate DESC, R.RefNum DESC"),
                           QStringLiteral("TransDate DESC, RefNum DESC"), select.arg(QLatin1Char('(') + named + QLatin1Char(')')),
                           name.params);
}

// (search text): charge lines, package and additional alike, newest first,
// of the admissions registered under a last name beginning with the text,
// or whose admission, charge-slip or hospital number it is: admission,
// name, item, description, slip, amount, status, date. Each line once,
// however many registrations its admission has.
Recordset cancellationPerExam(Database &db, const QVariantList &args)
{
    const QString text = givenText(args, 0);
    // The lines are chosen first, from the charges alone; the names and
    // descriptions are looked up for the listed ones only. A doctor's fee
    // ("MD") line names its doctor.
    const QString lineColumns =
        QStringLiteral("X.IDNum, X.HospNum, X.ItemID, X.RefNum, X.Amount, X.Status, X.TransDate, X.RevenueID, X.ChargeID");
    const QString lines = QStringLiteral("SELECT %1 ").arg(lineColumns);
    const QString listed =
        QStringLiteral("SELECT L.IDNum, %1 AS PatientName, L.ItemID, COALESCE(I.Description, %4, L.ItemID) AS Description, "
                       "L.RefNum, L.Amount, %2 AS Status, L.TransDate, L.HospNum, L.ChargeID FROM (%3) L "
                       "LEFT JOIN Patient_Data.tbMaster M ON M.HospNum = L.HospNum "
                       "LEFT JOIN BUILD_FILE.tbCoExamItem I ON I.ItemID = L.ItemID "
                       "LEFT JOIN BUILD_FILE.tbCoDoctor DI ON DI.DoctorID = L.ItemID AND L.RevenueID = 'MD' "
                       "ORDER BY L.TransDate DESC, L.RefNum DESC, L.ItemID");
    auto list = [&](const QString &chosen) {
        return listed.arg(patientNameSql(QStringLiteral("M")), QString::fromLatin1(kStatusText).arg(QStringLiteral("L")), chosen,
                          doctorNameSql(QStringLiteral("DI")));
    };
    const QString keyMatch = QStringLiteral("(X.IDNum = ? OR X.RefNum = ? OR X.HospNum = ?)");
    const QString order = QStringLiteral(" ORDER BY X.TransDate DESC, X.RefNum DESC, X.ItemID LIMIT %1").arg(kSearchLimit);
    const QString exact = lines + QStringLiteral("FROM Vestrel.tbVestrelCharges X WHERE ") + keyMatch;
    if (text.isNull())
        return db.query(list(exact + QStringLiteral(" AND 1 = 0")), {QString(), QString(), QString()});
    const QVariantList keys{text.toUpper(), text, text};

    // The lines of the name leave out those the number found, so the two
    // parts add up without a line twice and without merging two alike.
    // Each line once, however many of its admission's registrations bear
    // the name: its keys (tbVestrelChargeKey), newest first, each but the
    // first of a line's keys the name finds left out by a look-up of the
    // line's keys (DISTINCT would make PostgreSQL sort every key of the
    // name before the first row, where it reads them in order otherwise).
    // The look-up reads the line's keys by the table's key, the name tested
    // on the few it finds: a look-up the server plans as a range of the name
    // searched for the line cost a name's whole range for each key listed.
    const QString keyOrder = QStringLiteral("K.TransDate DESC, K.RefNum DESC, K.ItemID, K.ChargeID");
    const QString keyColumns = QStringLiteral("K.TransDate, K.RefNum, K.ItemID, K.ChargeID, K.LastName");
    auto firstKeyOfLine = [&](const QString &nameOfK, const QString &nameOfOther) {
        return QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM (SELECT O.LastName FROM Vestrel.tbVestrelChargeKey O "
                              "WHERE O.ChargeID = K.ChargeID AND O.LastName < K.LastName%2) O WHERE %3)")
            .arg(nameOfK, db.dialect().keptApart(), nameOfOther);
    };
    QString nameKeys;
    QVariantList nameParams;
    // A text that begins one last name only: its newest keys are one range
    // of the name index, in the list's order (several names merged cost
    // the server more than the ways below).
    const QStringList lastNames =
        server::namesBeginning(db, QStringLiteral("Vestrel.tbVestrelChargeKey"), QStringLiteral("LastName"), false, text, 1);
    if (!lastNames.isEmpty()) {
        nameKeys = QStringLiteral("SELECT %1 FROM Vestrel.tbVestrelChargeKey K%2 WHERE %3 ORDER BY %4 LIMIT %5")
                       .arg(keyColumns, db.dialect().indexHint(QStringLiteral("ixVestrelChargeKeyName")),
                            firstKeyOfLine(db.dialect().caselessKey(QStringLiteral("K.LastName")) + QStringLiteral(" = ?"),
                                           db.dialect().caselessKey(QStringLiteral("O.LastName")) + QStringLiteral(" = ?")),
                            keyOrder)
                       .arg(kSearchLimit);
        nameParams << lastNames.first() << lastNames.first();
    } else {
        // More last names: a prefix of few keys is read by name and sorted;
        // a common one walked newest first, the name read from the index.
        const platform::SqlDialect::Condition name = db.dialect().textMatch(QStringLiteral("K.LastName"), text);
        const platform::SqlDialect::Condition other = db.dialect().textMatch(QStringLiteral("O.LastName"), text);
        const int named = rowsNamed(db, QStringLiteral("Vestrel.tbVestrelChargeKey"), QStringLiteral("K"),
                                    QStringLiteral("ixVestrelChargeKeyName"), name, server::kPerExamNameThreshold);
        const bool few = named < server::kPerExamNameThreshold;
        nameKeys = db.dialect().boundedListSql(few ? platform::SqlDialect::Road::Range : platform::SqlDialect::Road::InOrder,
                                               QStringLiteral("Vestrel.tbVestrelChargeKey"), QStringLiteral("K"),
                                               few ? QStringLiteral("ixVestrelChargeKeyName") : QStringLiteral("ixVestrelChargeKeyDate"),
                                               keyColumns, QString(), firstKeyOfLine(name.sql, other.sql), keyOrder, kSearchLimit);
        nameParams << name.params << other.params;
    }
    // Each key's line looked up by its key: a thousand look-ups at most,
    // never a hash join over every line.
    const QString byName =
        lines + QStringLiteral("FROM (%1) K%2 WHERE 1 = 1")
                    .arg(nameKeys, db.dialect().lookUpJoin(QStringLiteral("Vestrel.tbVestrelCharges"), QStringLiteral("X"), QString(),
                                                          lineColumns, QStringLiteral("X.ChargeID = K.ChargeID")));
    const QString notByNumber =
        QStringLiteral(" AND NOT (COALESCE(X.IDNum, '') = ? OR COALESCE(X.RefNum, '') = ? OR COALESCE(X.HospNum, '') = ?)");
    QVariantList params = keys;
    params << nameParams << keys;
    return db.query(list(QStringLiteral("SELECT * FROM (%1%3) A UNION ALL SELECT * FROM (%2%3) B "
                                        "ORDER BY TransDate DESC, RefNum DESC, ItemID LIMIT %4")
                             .arg(exact, byName + notByNumber, order)
                             .arg(kSearchLimit)),
                    params);
}

// (charge slip, admission number, user (ignored)): cancels the slip's
// registration while it is open, and with it the slip's open lines.
// Cancelled: requests cancelled (0 when none was open); Lines: lines cancelled.
Recordset cancelRequest(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_CancelRequest");
    const QString user = db.requireSessionUser();
    const QString refNum = requireKey(args, 0, procedure, QStringLiteral("charge-slip number"));
    const QString idNum = requireKey(args, 1, procedure, QStringLiteral("admission number")).toUpper();
    const QString now = db.dialect().nowExpr();
    const int requests = db.exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET Status = 'C', CancelledBy = ?, "
                                                "CancelledDate = %1 WHERE RefNum = ? AND IDNum = ? "
                                                "AND COALESCE(Status, '') = ''")
                                     .arg(now),
                                 {user, refNum, idNum});
    int lines = 0;
    if (requests > 0)
        lines = db.exec(QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET Status = 'C', CancelledBy = ?, CancelledDate = %1 "
                                       "WHERE RefNum = ? AND IDNum = ? AND COALESCE(Status, '') = ''")
                            .arg(now),
                        {user, refNum, idNum});
    return Recordset({QStringLiteral("Cancelled"), QStringLiteral("Lines")}, {{requests, lines}});
}

// (charge slip, admission number, item, transaction date as listed, user
// (ignored)[, line key (ChargeID)]): cancels one open line of that item on
// the slip: the line of that key, else the item's first open line; the date
// is not compared. Cancelled: lines cancelled (0 or 1).
Recordset cancelRequestPerExam(Database &db, const QVariantList &args)
{
    const QString procedure = QStringLiteral("spVes_CancelRequestPerExam");
    const QString user = db.requireSessionUser();
    const QString refNum = requireKey(args, 0, procedure, QStringLiteral("charge-slip number"));
    const QString idNum = requireKey(args, 1, procedure, QStringLiteral("admission number")).toUpper();
    const QString item = requireKey(args, 2, procedure, QStringLiteral("item code"));
    const QString line = argText(args, 5).trimmed();
    QString which = QStringLiteral("SELECT MIN(ChargeID) FROM Vestrel.tbVestrelCharges WHERE RefNum = ? AND IDNum = ? "
                                   "AND ItemID = ? AND COALESCE(Status, '') = ''");
    QVariantList params{user, refNum, idNum, item};
    if (!line.isEmpty()) {
        bool number = false;
        const qint64 id = line.toLongLong(&number);
        if (!number)
            throw DbError(QStringLiteral("%1: '%2' is not a charge line.").arg(procedure, line));
        which += QStringLiteral(" AND ChargeID = ?");
        params << id;
    }
    const int lines = db.exec(QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET Status = 'C', CancelledBy = ?, CancelledDate = %1 "
                                             "WHERE ChargeID = (%2)")
                                  .arg(db.dialect().nowExpr(), which),
                              params);
    return countRow(QStringLiteral("Cancelled"), lines);
}

}  // namespace

// Packages, control numbers, charge lines, requests, cancellations.
void registerCharges()
{
    auto &p = Procedures::instance();
    using A = Procedures::Access;
    p.add(QStringLiteral("Vestrel.dbo.fn_GetLastControlNum"), lastControlNum);
    p.add(QStringLiteral("VESTREL..spVes_DuplicateControlNo"), duplicateControlNo);
    p.add(QStringLiteral("Vestrel..spVes_GetDoctorName"), doctorName);
    p.add(QStringLiteral("Vestrel..spVes_GetPackage"), packageOf);
    p.add(QStringLiteral("Vestrel..spVes_LoadRegistration"), loadRegistration);
    p.add(QStringLiteral("VesTrel.dbo.spVes_GetRequestingDoctor"), requestingDoctor);
    p.add(QStringLiteral("Build_file.dbo.Help_SearchAdmPackage"), searchAdmPackage);
    p.add(QStringLiteral("Build_file.dbo.Help_SearchRevenueCode"), searchRevenueCode);
    p.add(QStringLiteral("VesTrel..spVes_SearchPackageDetails"), packageDetails);
    p.add(QStringLiteral("Vestrel..getTotalPAckageAmount"), packageTotal);
    p.add(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"), saveChargeLine, A::Writes);
    p.add(QStringLiteral("VESTREL..spVes_SaveRequest_New"), saveRequest, A::Writes);
    p.add(QStringLiteral("Vestrel..spVes_SaveEditedRegistration"), saveEditedRegistration, A::Writes);
    p.add(QStringLiteral("VESTREL..spVestrel_ListofRevenueCenter"), revenueCenters);
    p.add(QStringLiteral("VESTREL..spVestrel_ListofCharges"), listOfCharges);
    p.add(QStringLiteral("Vestrel..spVes_SearchRequestForCancellation"), cancellationPerPackage);
    p.add(QStringLiteral("Vestrel..spVes_SearchRequestCancellationPerExam"), cancellationPerExam);
    p.add(QStringLiteral("VesTrel..spVes_CancelRequest"), cancelRequest, A::Writes);
    p.add(QStringLiteral("VesTrel..spVes_CancelRequestPerExam"), cancelRequestPerExam, A::Writes);
}

}  // namespace server::procedures
