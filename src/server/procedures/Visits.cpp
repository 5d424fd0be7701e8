#include <QTime>

#include "platform/db/Database.h"
#include "platform/Money.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/MasterIndex.h"
#include "server/Worklist.h"
#include "server/procedures/Keys.h"

// Out-patient visits: the master record and the visit as the registration
// window loads and saves them, the hospital and OPD number draws, the
// admitted-today check, revoking and restoring, the pending hospital bill
// and the master patient index's searches.
namespace server::procedures {

using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// The patient's names as one text: "LAST, FIRST MIDDLE".
const char *const kPatientsName =
    "COALESCE(M.LastName, '') || ', ' || COALESCE(M.FirstName, '') || ' ' || COALESCE(M.MiddleName, '')";

QVariant optionalInt(const QVariantList &args, int i, const char *what)
{
    const QString text = trimmedArg(args, i);
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("The %1 '%2' is not a whole number: nothing was stored.").arg(QLatin1String(what), text));
    return value;
}

// A visit belongs to one patient: a number drawn for one is never written
// under another's hospital number.
void requireVisitOf(Database &db, const QString &idNum, const QString &hospNum)
{
    const Recordset visit = db.query(QStringLiteral("SELECT HospNum FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {idNum});
    if (!visit.isEmpty() && visit.text(QStringLiteral("HospNum")).trimmed().compare(hospNum, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Visit %1 belongs to hospital number %2, not %3: nothing was stored.")
                          .arg(idNum, visit.text(QStringLiteral("HospNum")).trimmed(), hospNum));
}

bool visitExists(Database &db, const QString &idNum)
{
    return !db.query(QStringLiteral("SELECT IDNum FROM Patient_Data.tbOutPatient WHERE IDNum = ?"), {idNum}).isEmpty();
}

// (hospital number, "mm/dd/yyyy"): the patient's visits admitted on that
// day, latest first (revoked ones too, so they can be restored); columns
// PatientsName, IDNum.
Recordset checkAdmittedToday(Database &db, const QVariantList &args)
{
    const QString hospNum = trimmedArg(args, 0);
    const QDateTime day = parseClientDateTime(trimmedArg(args, 1));
    if (!day.isValid())
        throw DbError(QStringLiteral("'%1' is not a date.").arg(platform::argText(args, 1)));
    return db.query(QStringLiteral("SELECT %1 AS PatientsName, V.IDNum, V.AdmDate, V.OPDStatus "
                                   "FROM Patient_Data.tbOutPatient V "
                                   "LEFT JOIN Patient_Data.tbMaster M ON M.HospNum = V.HospNum "
                                   "WHERE V.HospNum = ? AND V.AdmDate >= ? AND V.AdmDate < ? "
                                   "ORDER BY V.AdmDate DESC, V.IDNum DESC")
                        .arg(QLatin1String(kPatientsName)),
                    {hospNum, day.date().startOfDay(), day.date().addDays(1).startOfDay()});
}

// (hospital number): the patient's master record. Province is the town and
// province of the zip code, as the zip code's pick list shows them.
Recordset loadMaster(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT M.LastName, M.FirstName, M.MiddleName, M.HospNum, M.HouseStreet, M.Barangay, ")
                        + townSql(QStringLiteral("A"), QStringLiteral("M"))
                        + QStringLiteral(" AS Province, M.ZipCode, "
                                         "M.Employer, M.EmployerAddress, M.EmployerTelNum, M.TelNum AS telnum, "
                                         "M.BirthDate AS Birthdate, M.Age, M.Sex, M.CivilStatus "
                                         "FROM Patient_Data.tbMaster M "
                                         "LEFT JOIN BUILD_FILE.tbCoAddress A ON A.ZipCode = M.ZipCode "
                                         "WHERE M.HospNum = ?"),
                    {trimmedArg(args, 0)});
}

// (28 values, see the registration window's save): writes the master record
// of argument 1 and, on the visit of argument 15, its informant and the
// person responsible for the account. Values 26 to 28 are unused.
Recordset updateMaster(Database &db, const QVariantList &args)
{
    db.requireSessionUser();
    const QString hospNum = requireHospNum(args, 0);
    const QString idNum = requireVisitNumber(args, 14);
    QVariant birthDate;
    if (const QString text = trimmedArg(args, 8); !text.isEmpty()) {
        const QDateTime parsed = parseClientDateTime(text);
        if (!parsed.isValid())
            throw DbError(QStringLiteral("The birth date '%1' is not a date: nothing was stored.").arg(text));
        birthDate = parsed.date().startOfDay();
    }
    const QVariant age = optionalInt(args, 10, "age");
    requireVisitOf(db, idNum, hospNum);

    // The province is the zip code's in the address list. A zip code the
    // list has no row for (taken away since, or kept from before the list)
    // keeps the province the master record holds beside that same code:
    // the window showed it, and the save never empties it.
    const QVariant zipCode = optionalArg(args, 6);
    QVariant province = db.scalar(QStringLiteral("SELECT Province FROM BUILD_FILE.tbCoAddress WHERE ZipCode = ?"), {zipCode});
    if (!province.isValid())
        province = db.scalar(QStringLiteral("SELECT Province FROM Patient_Data.tbMaster WHERE HospNum = ? "
                                            "AND COALESCE(TRIM(ZipCode), '') = ?"),
                             {hospNum, zipCode.toString()});
    db.exec(db.dialect().upsertSql(
                QStringLiteral("Patient_Data.tbMaster"),
                {QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName"),
                 QStringLiteral("HouseStreet"), QStringLiteral("Barangay"), QStringLiteral("ZipCode"), QStringLiteral("Province"),
                 QStringLiteral("Sex"), QStringLiteral("BirthDate"), QStringLiteral("TelNum"), QStringLiteral("Age"),
                 QStringLiteral("Employer"), QStringLiteral("EmployerAddress"), QStringLiteral("EmployerTelNum"),
                 QStringLiteral("CivilStatus")},
                {QStringLiteral("HospNum")}),
            {hospNum, optionalArg(args, 1), optionalArg(args, 2), optionalArg(args, 3), optionalArg(args, 4),
             optionalArg(args, 5), zipCode, province.isValid() ? province : QVariant(), optionalArg(args, 7), birthDate,
             optionalArg(args, 9), age, optionalArg(args, 11), optionalArg(args, 12), optionalArg(args, 13),
             optionalArg(args, 23)});
    db.exec(db.dialect().upsertSql(
                QStringLiteral("Patient_Data.tbOutPatient"),
                {QStringLiteral("IDNum"), QStringLiteral("HospNum"), QStringLiteral("GuarantorName"),
                 QStringLiteral("GuarantorAddress"), QStringLiteral("GuarantorTelnum"), QStringLiteral("GuarantorEmployer"),
                 QStringLiteral("InformantName"), QStringLiteral("InformantAddress"), QStringLiteral("InformantRelation"),
                 QStringLiteral("InformantTelNum"), QStringLiteral("GuarantorEmployerAddress")},
                {QStringLiteral("IDNum")}),
            {idNum, hospNum, optionalArg(args, 15), optionalArg(args, 16), optionalArg(args, 17), optionalArg(args, 18),
             optionalArg(args, 19), optionalArg(args, 20), optionalArg(args, 21), optionalArg(args, 22),
             optionalArg(args, 24)});
    return {};
}

// (20 or 21 values, see the registration window's save; the 21st the blood
// type, kept as it is when not given): writes the visit. The
// user recorded is the one logged in, whatever value 18 says; a visit's
// patient type is the one it was registered with; a new visit is active.
Recordset updateVisit(Database &db, const QVariantList &args)
{
    const QString user = db.requireSessionUser();
    const QString hospNum = requireHospNum(args, 0);
    const QString idNum = requireVisitNumber(args, 1);
    const QDateTime admitted = parseClientDateTime(trimmedArg(args, 18));
    if (!admitted.isValid())
        throw DbError(QStringLiteral("The admission date '%1' is not a date: nothing was stored.").arg(trimmedArg(args, 18)));
    requireVisitOf(db, idNum, hospNum);

    const QVariant account = optionalArg(args, 2);
    const QVariant companyId = db.scalar(
        QStringLiteral("SELECT CompanyID FROM BUILD_FILE.tbCoCompany WHERE AccountNum = ? ORDER BY CompanyID LIMIT 1"), {account});
    QVariantList visit{hospNum, account, companyId.isValid() ? companyId : QVariant(), optionalArg(args, 3),
                             optionalArg(args, 4), optionalArg(args, 5), optionalArg(args, 6), optionalArg(args, 7),
                             optionalArg(args, 8), optionalArg(args, 9), optionalArg(args, 10), optionalArg(args, 11),
                             optionalArg(args, 12), optionalArg(args, 13), optionalArg(args, 14), optionalArg(args, 15),
                             user, admitted, admitted.time().toString(QStringLiteral("HH:mm")), optionalArg(args, 19)};
    QString columns = QStringLiteral(
        "HospNum, AccountNum, CompanyID, Remarks, ServiceID1, ServiceID2, ServiceID3, ServiceID4, ServiceID5, "
        "DoctorID1, DoctorID2, HospPlan, Consultationtype, Weight, Temperature, BloodPressure, UserID, AdmDate, "
        "TimeIn, PackageId");
    if (args.size() > 20) {
        columns += QStringLiteral(", BloodType");
        visit << optionalArg(args, 20);
    }
    if (!visitExists(db, idNum))
        db.exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum) VALUES (?, ?)"), {idNum, hospNum});
    QStringList sets;
    for (const QString &c : columns.split(QStringLiteral(", ")))
        sets << c + QStringLiteral(" = ?");
    // The master-record save may have made the row a moment before: a
    // visit is active and keeps its patient type from its first save.
    db.exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET %1, PatientType = COALESCE(PatientType, ?), "
                           "OPDStatus = COALESCE(OPDStatus, '') WHERE IDNum = ?")
                .arg(sets.join(QStringLiteral(", "))),
            visit + QVariantList{optionalArg(args, 16), idNum});
    return {};
}

// (visit number): the visit as the registration window loads it, with the
// server's clock as CurrentDate. No row for an empty number or "WALKIN".
Recordset loadVisit(Database &db, const QVariantList &args)
{
    return db.query(QStringLiteral("SELECT V.AdmDate, %1 AS CurrentDate, C.Company, COALESCE(V.AccountNum, C.AccountNum) AS AccountNum, "
                                   "V.Remarks, V.IDNum, V.HospNum, V.ServiceID1, V.ServiceID2, V.ServiceID3, V.ServiceID4, "
                                   "V.ServiceID5, V.DoctorID1, V.DoctorID2, V.Weight, V.Temperature, V.BloodPressure, "
                                   "V.BloodType, V.Consultationtype, V.InformantName, V.InformantAddress, "
                                   "V.InformantRelation, V.InformantTelNum, V.GuarantorName, V.GuarantorAddress, "
                                   "V.GuarantorTelnum, V.GuarantorEmployer, V.GuarantorEmployerAddress, V.HospPlan, "
                                   "V.OPDStatus, V.PackageId "
                                   "FROM Patient_Data.tbOutPatient V "
                                   "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.CompanyID = V.CompanyID "
                                   "WHERE V.IDNum = ?")
                        .arg(db.dialect().nowExpr()),
                    {visitKey(platform::argText(args, 0))});
}

// What the visit still owes: its open charges less its payments.
platform::Money pendingBill(Database &db, const QString &idNum)
{
    const QString sum = db.dialect().moneySumSql(QStringLiteral("Amount"));
    const auto total = [&](const QString &from) {
        return platform::Money::fromValue(db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(sum, from), {idNum}));
    };
    return total(QStringLiteral("BILLING.tbBillCharges WHERE IDNum = ? AND COALESCE(Status, '') <> 'C'"))
           - total(QStringLiteral("BILLING.tbBillPayments WHERE IDNum = ?"));
}

// (visit number): one row, column HospitalBill; none for an empty number or "WALKIN".
Recordset computeHospitalBill(Database &db, const QVariantList &args)
{
    const QString idNum = visitKey(platform::argText(args, 0));
    if (idNum.isEmpty())
        return Recordset({QStringLiteral("HospitalBill")});
    return Recordset({QStringLiteral("HospitalBill")}, {{pendingBill(db, idNum).toDouble()}});
}

// (visit number): revokes an active visit that owes nothing. Column Changed:
// 1 when it was revoked now, 0 when it was not active (or is not on file).
Recordset revokeVisit(Database &db, const QVariantList &args)
{
    db.requireSessionUser();
    const QString idNum = requireVisitNumber(args, 0);
    if (!pendingBill(db, idNum).isZero())
        throw DbError(QStringLiteral("You are not allowed to revoke admissions with pending hospital bills."));
    const int changed = db.exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET OPDStatus = 'R' "
                                               "WHERE IDNum = ? AND COALESCE(OPDStatus, '') <> 'R'"),
                                {idNum});
    return Recordset({QStringLiteral("Changed")}, {{changed}});
}

// (visit number): makes a revoked visit active again; column Changed as above.
Recordset restoreVisit(Database &db, const QVariantList &args)
{
    db.requireSessionUser();
    const QString idNum = requireVisitNumber(args, 0);
    const int changed = db.exec(QStringLiteral("UPDATE Patient_Data.tbOutPatient SET OPDStatus = '' WHERE IDNum = ? AND OPDStatus = 'R'"),
                                {idNum});
    return Recordset({QStringLiteral("Changed")}, {{changed}});
}

// The master patient index's result: the hospital number is column 3.
const QString &masterColumns()
{
    static const QString columns =
        QStringLiteral("SELECT M.LastName AS \"Last Name\", M.FirstName AS \"First Name\", M.MiddleName AS \"Middle Name\", "
                       "M.HospNum AS \"Hospital #\", M.Sex, M.BirthDate AS \"Birth Date\", ")
        + joinedSql({QStringLiteral("M.HouseStreet"), QStringLiteral("M.Barangay"), QStringLiteral("M.Province")},
                    QStringLiteral(" "))
        + QStringLiteral(" AS Address FROM Patient_Data.tbMaster M");
    return columns;
}

// (hospital number): the patient of that exact number; nothing for an empty one.
Recordset masterSearchByHospNum(Database &db, const QVariantList &args)
{
    const QString hospNum = trimmedArg(args, 0);
    if (hospNum.isEmpty())
        return db.query(masterColumns() + QStringLiteral(" WHERE 1 = 0"));
    return db.query(masterColumns() + QStringLiteral(" WHERE M.HospNum = ?"), {hospNum});
}

// (last, first, middle name): see masterSearchStatement.
Recordset masterSearch(Database &db, const QVariantList &args)
{
    const WorklistStatement s = masterSearchStatement(db, trimmedArg(args, 0), trimmedArg(args, 1), trimmedArg(args, 2));
    if (s.sql.isEmpty())
        return db.query(masterColumns() + QStringLiteral(" WHERE 1 = 0"));
    return db.query(s.sql, s.params);
}

}  // namespace

}  // namespace server::procedures

namespace server {

WorklistStatement masterSearchStatement(platform::Database &db, const QString &lastName, const QString &firstName,
                                        const QString &middleName)
{
    const QString names[] = {lastName.trimmed(), firstName.trimmed(), middleName.trimmed()};
    static const char *const columns[] = {"M.LastName", "M.FirstName", "M.MiddleName"};
    auto given = [&](int i) { return !(names[i].isEmpty() || names[i] == QLatin1String("-")); };
    QString where, others;  // every name's condition; the first and middle name's
    QVariantList params, otherParams;
    for (int i = 0; i < 3; ++i) {
        if (!given(i))
            continue;
        where += nameCondition(db, QLatin1String(columns[i]), names[i], params);
        if (i > 0)
            others += nameCondition(db, QLatin1String(columns[i]), names[i], otherParams);
    }
    if (params.isEmpty())
        return {};
    const QString order = QStringLiteral(" ORDER BY %1, M.HospNum LIMIT %2")
                              .arg(nameOrder(db, {QStringLiteral("M.LastName"), QStringLiteral("M.FirstName")}))
                              .arg(kMasterSearchLimit);
    // A last name with a first or middle name: the last names it begins are
    // found one by one, then each is read as its own range of last and
    // first name, so a common last name is not walked up to the first name
    // typed.
    if (given(0) && !otherParams.isEmpty()) {
        const QString key = db.dialect().caselessKey(QStringLiteral("M.LastName"));
        const QStringList lastNames = namesBeginning(db, QStringLiteral("Patient_Data.tbMaster"), QStringLiteral("LastName"),
                                                     false, names[0], kLastNamesApart);
        if (!lastNames.isEmpty()) {
            QStringList parts;
            QVariantList partParams;
            for (const QString &name : lastNames) {
                parts << QStringLiteral("SELECT * FROM (%1 WHERE %2 = ?%3%4) P%5")
                             .arg(procedures::masterColumns(), key, others, order)
                             .arg(parts.size());
                partParams << name << otherParams;
            }
            return {QStringLiteral("SELECT * FROM (%1) U ORDER BY %2, U.\"Hospital #\" LIMIT %3")
                        .arg(parts.join(QStringLiteral(" UNION ALL ")),
                             nameOrder(db, {QStringLiteral("U.\"Last Name\""), QStringLiteral("U.\"First Name\"")}))
                        .arg(kMasterSearchLimit),
                    partParams};
        }
    }
    // A middle name given alone: a common one is walked in name order on an
    // index that holds it, until the list is full; a rarer one is read by
    // that name and sorted. The middle names are counted only where the
    // engine is told which index to read (SQLite): PostgreSQL chooses from
    // its own statistics.
    QString hint;
    const QString walk = db.dialect().indexHint(QStringLiteral("ixMasterNameMiddle"));
    if (!walk.isEmpty() && !given(0) && !given(1) && given(2)) {
        const int named = db.scalar(db.dialect().countUpToSql(QStringLiteral("Patient_Data.tbMaster"), QStringLiteral("M"),
                                                              QStringLiteral("ixMasterMiddleName"),
                                                              db.dialect().caselessKey(QStringLiteral("M.MiddleName")),
                                                              QStringLiteral("1 = 1") + where, kMasterMiddleNameThreshold),
                                    params)
                              .toInt();
        if (named >= kMasterMiddleNameThreshold)
            hint = walk;
    }
    return {procedures::masterColumns() + hint + QStringLiteral(" WHERE 1 = 1") + where + order, params};
}

}  // namespace server

namespace server::procedures {

void registerVisits()
{
    using Access = Procedures::Access;
    auto &p = Procedures::instance();
    p.add(QStringLiteral("Patient_Data..sp_aopd_Check_if_admitted_today"), checkAdmittedToday);
    p.add(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), loadMaster);
    p.add(QStringLiteral("Patient_Data..sp_adm_GetNewHospNum"), drawNumber(QStringLiteral("HospNum"), QStringLiteral("HospNum")),
          Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID"), drawNumber(QStringLiteral("OPDNum"), QStringLiteral("IdNum")),
          Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_TbMaster"), updateMaster, Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient"), updateVisit, Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_RevokeOutPatient"), revokeVisit, Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_Ostrevanic_RestoreOutPatient"), restoreVisit, Access::Writes);
    p.add(QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch_ByHospNum"), masterSearchByHospNum);
    p.add(QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch"), masterSearch);
    p.add(QStringLiteral("VesTrel..spVes_LoadOutPatient"), loadVisit);
    p.add(QStringLiteral("BILLING..sp_OPD_ComputeHospitalBill"), computeHospitalBill);
}

}  // namespace server::procedures
