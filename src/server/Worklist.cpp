#include "server/Worklist.h"

#include <QTime>

namespace server {

namespace {

const char *const kVisitColumns =
    "B.LastName AS Lastname, B.FirstName AS Firstname, B.MiddleName AS Middlename, A.HospNum AS Hospnum, "
    "B.CardNumber, A.IDNum, B.Sex, B.CivilStatus, A.PENum, A.PEStatus, A.Remarks, A.ReleaseDate, A.TimeIn, "
    "A.TimeOut, A.AdmDate";

// HospNum and IDNum after the names make the cut at the limit the same
// whichever table drives the search.
const char *const kVisitOrder = " ORDER BY B.LastName, B.FirstName, B.HospNum, A.IDNum";

QVariant sinceValue(const QDate &sinceDate)
{
    return QDateTime(sinceDate, QTime(0, 0));
}

QString nameCondition(platform::Database &db, const QString &column)
{
    return QStringLiteral(" AND %1 %2 ? ESCAPE '\\'").arg(column, db.dialect().likeOperator());
}

platform::Recordset searchMasterFile(platform::Database &db, const QString &lastNamePrefix)
{
    // Master records with their union, company and vessel; no admission date
    // is kept on these tables, so only the name narrows the list.
    QString sql = QStringLiteral(
        "SELECT DISTINCT A.LastName AS Lastname, A.FirstName AS Firstname, A.MiddleName AS Middlename, "
        "A.HospNum AS Hospnum, A.CardNumber, A.Sex, A.CivilStatus, B.UnionMember, C.Company, D.VesselName, "
        "B.VesselID, B.CompanyID "
        "FROM Patient_Data.tbMaster A "
        "LEFT OUTER JOIN Patient_Data.tbMaster2 B ON A.HospNum = B.HospNum "
        "LEFT OUTER JOIN BUILD_FILE.tbCoCompany C ON B.CompanyID = C.CompanyID "
        "LEFT OUTER JOIN BUILD_FILE.tbCoVessel D ON B.VesselID = D.VesselCode "
        "WHERE 1 = 1");
    QVariantList params;
    if (!lastNamePrefix.isNull()) {
        sql += nameCondition(db, QStringLiteral("A.LastName"));
        params << likePrefixPattern(lastNamePrefix);
    }
    sql += QStringLiteral(" ORDER BY Lastname, Firstname LIMIT %1").arg(kWorklistLimit);
    return db.query(sql, params);
}

}  // namespace

QString likePrefixPattern(const QString &prefix)
{
    QString pattern;
    pattern.reserve(prefix.size() + 2);
    for (const QChar c : prefix) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

WorklistPlan chooseWorklistPlan(platform::Database &db, const QDate &sinceDate)
{
    if (!sinceDate.isValid())
        return WorklistPlan::FromMaster;
    // Counting stops at the threshold, so the estimate costs at most that many index steps.
    const int visits = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS one FROM Patient_Data.tbOutPatient "
                                                "WHERE AdmDate >= ? LIMIT %1) AS recent")
                                     .arg(kWorklistVisitThreshold),
                                 {sinceValue(sinceDate)})
                             .toInt();
    return visits >= kWorklistVisitThreshold ? WorklistPlan::FromMaster : WorklistPlan::FromVisits;
}

WorklistStatement worklistStatement(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                    const QString &taskMode, WorklistPlan plan)
{
    // First the keys of the visits to list, found through indexes alone
    // (CROSS JOIN keeps the written order of the tables as the outer and
    // inner loop on SQLite; elsewhere it is a plain inner join); then the
    // rows of just those visits and patients.
    WorklistStatement s;
    QString keys = QStringLiteral("SELECT A.IDNum AS VisitKey, B.HospNum AS PatientKey, B.LastName AS NameKey, "
                                  "B.FirstName AS FirstKey FROM ");
    keys += plan == WorklistPlan::FromVisits
                ? QStringLiteral("Patient_Data.tbOutPatient A CROSS JOIN Patient_Data.tbMaster B")
                : QStringLiteral("Patient_Data.tbMaster B CROSS JOIN Patient_Data.tbOutPatient A");
    keys += QStringLiteral(" WHERE A.HospNum = B.HospNum");
    if (sinceDate.isValid()) {
        keys += QStringLiteral(" AND A.AdmDate >= ?");
        s.params << sinceValue(sinceDate);
    }
    if (!lastNamePrefix.isNull()) {
        keys += nameCondition(db, QStringLiteral("B.LastName"));
        s.params << likePrefixPattern(lastNamePrefix);
    }
    if (taskMode == QLatin1String("PREENTRY"))
        keys += QStringLiteral(" AND A.PENum IS NOT NULL");
    keys += QLatin1String(kVisitOrder);
    keys += QStringLiteral(" LIMIT %1").arg(kWorklistLimit);

    s.sql = QStringLiteral("SELECT %1 FROM (%2) K CROSS JOIN Patient_Data.tbOutPatient A CROSS JOIN Patient_Data.tbMaster B "
                           "WHERE A.IDNum = K.VisitKey AND B.HospNum = K.PatientKey "
                           "ORDER BY K.NameKey, K.FirstKey, K.PatientKey, K.VisitKey")
                .arg(QLatin1String(kVisitColumns), keys);
    return s;
}

platform::Recordset searchWorklist(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                   const QString &taskMode, WorklistPlan plan)
{
    if (taskMode == QLatin1String("POST-EMPLOYMENT"))
        return searchMasterFile(db, lastNamePrefix);
    const WorklistStatement s = worklistStatement(db, sinceDate, lastNamePrefix, taskMode, plan);
    return db.query(s.sql, s.params);
}

platform::Recordset searchWorklist(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                   const QString &taskMode)
{
    const WorklistPlan plan = taskMode == QLatin1String("POST-EMPLOYMENT") ? WorklistPlan::FromMaster
                                                                           : chooseWorklistPlan(db, sinceDate);
    return searchWorklist(db, sinceDate, lastNamePrefix, taskMode, plan);
}

}  // namespace server
