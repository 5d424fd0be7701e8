#include "server/Worklist.h"

#include <algorithm>

#include <QTime>

namespace server {

namespace {

const char *const kVisitColumns =
    "B.LastName AS Lastname, B.FirstName AS Firstname, B.MiddleName AS Middlename, A.HospNum AS Hospnum, "
    "B.CardNumber, A.IDNum, B.Sex, B.CivilStatus, A.PENum, A.PEStatus, A.Remarks, A.ReleaseDate, A.TimeIn, "
    "A.TimeOut, A.AdmDate";

// HospNum and IDNum after the names make the cut at the limit the same
// whichever index drives the search.
const char *const kKeyOrder = "LastName, FirstName, HospNum, IDNum";

QVariant sinceValue(const QDate &sinceDate)
{
    return sinceDate.startOfDay();
}

platform::Recordset searchMasterFile(platform::Database &db, const QString &lastNamePrefix)
{
    // Master records with their union, company and vessel; no admission date
    // is kept on these tables, so only the name narrows the list. Each joined
    // table has one row per key, so a master record gives one row, and the
    // list reads in the order of the master file's name index.
    QString sql = QStringLiteral(
        "SELECT A.LastName AS Lastname, A.FirstName AS Firstname, A.MiddleName AS Middlename, "
        "A.HospNum AS Hospnum, A.CardNumber, A.Sex, A.CivilStatus, B.UnionMember, C.Company, D.VesselName, "
        "B.VesselID, B.CompanyID "
        "FROM Patient_Data.tbMaster A "
        "LEFT OUTER JOIN Patient_Data.tbMaster2 B ON A.HospNum = B.HospNum "
        "LEFT OUTER JOIN BUILD_FILE.tbCoCompany C ON B.CompanyID = C.CompanyID "
        "LEFT OUTER JOIN BUILD_FILE.tbCoVessel D ON B.VesselID = D.VesselCode "
        "WHERE 1 = 1");
    QVariantList params;
    if (!lastNamePrefix.isNull())
        sql += nameCondition(db, QStringLiteral("A.LastName"), lastNamePrefix, params);
    sql += QStringLiteral(" ORDER BY %1, A.HospNum LIMIT %2")
               .arg(nameOrder(db, {QStringLiteral("A.LastName"), QStringLiteral("A.FirstName")}))
               .arg(kWorklistLimit + 1);
    return db.query(sql, params);
}

}  // namespace

QString nameCondition(platform::Database &db, const QString &column, const QString &typed, QVariantList &params,
                      platform::SqlDialect::TextMatch how)
{
    const platform::SqlDialect::Condition c = db.dialect().textMatch(column, typed, how);
    params << c.params;
    return QStringLiteral(" AND ") + c.sql;
}

QStringList namesBeginning(platform::Database &db, const QString &table, const QString &column, bool searchKeys,
                           const QString &typed, int most)
{
    // The names a text of ASCII letters begins stand together in the
    // index's order, whatever their case: the next name in order that no
    // longer begins with it ends them.
    if (typed.isEmpty() || !std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() < 128; }))
        return {};
    const platform::SqlDialect &dialect = db.dialect();
    auto key = [&](const QString &alias) {
        const QString c = alias + QLatin1Char('.') + column;
        return searchKeys ? c : dialect.caselessKey(c);
    };
    auto begins = [&](const QString &alias) {
        const QString c = alias + QLatin1Char('.') + column;
        return searchKeys ? dialect.keyPrefixMatch(c, typed) : dialect.textMatch(c, typed);
    };
    QStringList names;
    while (names.size() <= most) {
        QVariantList params;
        QString sql;
        if (names.isEmpty()) {
            const platform::SqlDialect::Condition first = begins(QStringLiteral("N"));
            sql = QStringLiteral("SELECT %1 FROM %2 N WHERE %3 ORDER BY %1 LIMIT 1").arg(key(QStringLiteral("N")), table, first.sql);
            params = first.params;
        } else {
            const platform::SqlDialect::Condition next = begins(QStringLiteral("S"));
            sql = QStringLiteral("SELECT S.K FROM (SELECT %1 AS K, N.%2 FROM %3 N WHERE %1 > ? ORDER BY %1 LIMIT 1) S WHERE %4")
                      .arg(key(QStringLiteral("N")), column, table, next.sql);
            params << names.last() << next.params;
        }
        const QVariant found = db.scalar(sql, params);
        if (found.isNull())
            return names;
        names << found.toString();
    }
    return {};
}

QString nameOrder(platform::Database &db, const QStringList &columns)
{
    QStringList keys;
    for (const QString &c : columns)
        keys << db.dialect().caselessKey(c);
    return keys.join(QStringLiteral(", "));
}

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

WorklistStatement worklistCountStatement(platform::Database &db, const QDate &sinceDate)
{
    // Counting stops at the threshold, so the estimate costs at most that
    // many steps of the date index.
    return {db.dialect().countUpToSql(QStringLiteral("Patient_Data.tbWorklistKey"), QStringLiteral("K"),
                                      QStringLiteral("ixWorklistKeyDate"), QStringLiteral("K.AdmDate"),
                                      QStringLiteral("K.AdmDate >= ?"), kWorklistVisitThreshold),
            {sinceValue(sinceDate)}};
}

WorklistPlan chooseWorklistPlan(platform::Database &db, const QDate &sinceDate)
{
    if (!sinceDate.isValid())
        return WorklistPlan::ByName;
    const WorklistStatement count = worklistCountStatement(db, sinceDate);
    const int visits = db.scalar(count.sql, count.params).toInt();
    return visits >= kWorklistVisitThreshold ? WorklistPlan::ByName : WorklistPlan::ByDate;
}

WorklistStatement worklistStatement(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                    const QString &taskMode, WorklistPlan plan)
{
    // First the keys of the visits to list, from one index of the worklist
    // keys: the visits since the date, sorted; or every visit in name
    // order, until enough are since the date. Then the rows of just those
    // visits and their patients.
    WorklistStatement s;
    const bool byDate = plan == WorklistPlan::ByDate && sinceDate.isValid();
    // Any name condition, even an empty prefix, leaves out visits without a
    // last name; it is a range of the name index, in its order.
    QString name;
    if (!lastNamePrefix.isNull()) {
        const platform::SqlDialect::Condition prefix = db.dialect().keyPrefixMatch(QStringLiteral("LastName"), lastNamePrefix);
        name = QStringLiteral("HasName = 1 AND ") + prefix.sql;
        s.params << prefix.params;
    }
    QString conditions = QStringLiteral("1 = 1");
    if (sinceDate.isValid()) {
        conditions += QStringLiteral(" AND AdmDate >= ?");
        s.params << sinceValue(sinceDate);
    }
    if (taskMode == QLatin1String("PREENTRY"))
        conditions += QStringLiteral(" AND HasPENum = 1");
    const QString keys = db.dialect().boundedListSql(
        byDate ? platform::SqlDialect::Road::Range : platform::SqlDialect::Road::InOrder,
        QStringLiteral("Patient_Data.tbWorklistKey"), QStringLiteral("W"),
        byDate ? QStringLiteral("ixWorklistKeyDate") : QStringLiteral("ixWorklistKeyName"),
        QStringLiteral("IDNum, HospNum, LastName, FirstName, AdmDate, HasName, HasPENum"), name, conditions,
        QLatin1String(kKeyOrder), kWorklistLimit + 1);

    s.sql = QStringLiteral("SELECT %1 FROM (%2) K CROSS JOIN Patient_Data.tbOutPatient A "
                           "LEFT OUTER JOIN Patient_Data.tbMaster B ON B.HospNum = A.HospNum "
                           "WHERE A.IDNum = K.IDNum ORDER BY K.LastName, K.FirstName, K.HospNum, K.IDNum")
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
    const WorklistPlan plan = taskMode == QLatin1String("POST-EMPLOYMENT") ? WorklistPlan::ByName
                                                                           : chooseWorklistPlan(db, sinceDate);
    return searchWorklist(db, sinceDate, lastNamePrefix, taskMode, plan);
}

}  // namespace server
