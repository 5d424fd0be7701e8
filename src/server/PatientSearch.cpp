#include "server/PatientSearch.h"

namespace server {

namespace {

// With a first name, each last name the typed one begins is its own range
// of last and first name, not the whole prefix walked: those last names,
// found once for a search's count and list; none when read as a prefix.
QStringList lastNamesApart(platform::Database &db, const PatientCriteria &criteria)
{
    return criteria.lastName.isEmpty() || criteria.firstName.isEmpty()
               ? QStringList()
               : namesBeginning(db, QStringLiteral("Patient_Data.tbWorklistKey"), QStringLiteral("LastName"), true,
                                criteria.lastName, kLastNamesApart);
}

// The name conditions on the worklist keys (alias K), appended with AND.
void addNameConditions(platform::Database &db, const PatientCriteria &criteria, const QStringList &lastNames,
                       const QString &alias, QString &sql, QVariantList &params)
{
    sql += QStringLiteral(" AND %1HasName = 1").arg(alias);
    if (!lastNames.isEmpty()) {
        sql += QStringLiteral(" AND %1LastName IN (%2)").arg(alias, QStringList(lastNames.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        for (const QString &name : lastNames)
            params << name;
    }
    for (const auto &[column, typed] : {std::pair{QStringLiteral("LastName"), criteria.lastName},
                                        std::pair{QStringLiteral("FirstName"), criteria.firstName}}) {
        if (typed.isEmpty() || (column == QLatin1String("LastName") && !lastNames.isEmpty()))
            continue;
        const platform::SqlDialect::Condition c = db.dialect().keyPrefixMatch(alias + column, typed);
        sql += QStringLiteral(" AND ") + c.sql;
        params << c.params;
    }
}

// The name index that a search by name reads: the last name's, or the
// first name's when only that was typed.
QString nameIndex(const PatientCriteria &criteria)
{
    return criteria.lastName.isEmpty() ? QStringLiteral("ixWorklistKeyFirstName") : QStringLiteral("ixWorklistKeyName");
}

SearchStatement countStatement(platform::Database &db, const PatientCriteria &criteria, const QStringList &lastNames)
{
    SearchStatement s;
    QString conditions;
    addNameConditions(db, criteria, lastNames, QStringLiteral("K."), conditions, s.params);
    // Counting stops at the threshold, so the estimate costs at most that
    // many matches of the name index; both names count, so a common last
    // name with a rarer first name is read by name too. In the index's
    // order, the first name after a last name typed, which may be the one
    // last name found apart.
    const QString order = criteria.lastName.isEmpty() ? QStringLiteral("K.FirstName") : QStringLiteral("K.LastName, K.FirstName");
    s.sql = db.dialect().countUpToSql(QStringLiteral("Patient_Data.tbWorklistKey"), QStringLiteral("K"), nameIndex(criteria),
                                      order, QStringLiteral("1 = 1") + conditions, kPatientNameThreshold);
    return s;
}

PatientSearchPlan choosePlan(platform::Database &db, const PatientCriteria &criteria, const QStringList &lastNames)
{
    if (criteria.lastName.isEmpty() && criteria.firstName.isEmpty())
        return PatientSearchPlan::ByDate;
    const SearchStatement count = countStatement(db, criteria, lastNames);
    return db.scalar(count.sql, count.params).toInt() >= kPatientNameThreshold ? PatientSearchPlan::ByDate
                                                                                : PatientSearchPlan::ByName;
}

SearchStatement searchStatement(platform::Database &db, const PatientCriteria &criteria, const QStringList &lastNames,
                                PatientSearchPlan plan, int limit)
{
    // First the keys of the newest visits that match, from one index; then
    // the master rows of just those.
    SearchStatement s;
    QString keys;
    if (!criteria.hospNum.isEmpty()) {
        // One patient's visits, newest first, from the visits' own index.
        keys = QStringLiteral("SELECT O.IDNum, O.HospNum, O.AdmDate FROM Patient_Data.tbOutPatient O%1 "
                              "JOIN Patient_Data.tbWorklistKey K ON K.IDNum = O.IDNum WHERE O.HospNum = ?")
                   .arg(db.dialect().indexHint(QStringLiteral("ixOutPatientHospNumDate")));
        s.params << criteria.hospNum;
        addNameConditions(db, criteria, lastNames, QStringLiteral("K."), keys, s.params);
        keys += QStringLiteral(" ORDER BY O.AdmDate DESC, O.IDNum DESC LIMIT %1").arg(limit);
    } else {
        // Few visits of the name: read them all by name and sort them; many:
        // walk the visits newest first until enough have the name.
        QString conditions = QStringLiteral("1 = 1");
        addNameConditions(db, criteria, lastNames, QString(), conditions, s.params);
        const bool byName = plan == PatientSearchPlan::ByName;
        keys = db.dialect().boundedListSql(byName ? platform::SqlDialect::Road::Range : platform::SqlDialect::Road::InOrder,
                                           QStringLiteral("Patient_Data.tbWorklistKey"), QStringLiteral("W"),
                                           byName ? nameIndex(criteria) : QStringLiteral("ixWorklistKeyDate"),
                                           QStringLiteral("IDNum, HospNum, AdmDate, LastName, FirstName, HasName"), QString(), conditions,
                                           QStringLiteral("AdmDate DESC, IDNum DESC"), limit);
    }
    s.sql = QStringLiteral("SELECT K.IDNum AS \"Reg #\", B.HospNum AS \"Patient ID\", B.LastName AS \"Last Name\", "
                           "B.FirstName AS \"First Name\", B.MiddleName AS \"Middle Name\", K.AdmDate AS \"Visit\" "
                           "FROM (%1) K JOIN Patient_Data.tbMaster B ON B.HospNum = K.HospNum "
                           "ORDER BY K.AdmDate DESC, K.IDNum DESC")
                .arg(keys);
    return s;
}

}  // namespace

SearchStatement patientSearchCountStatement(platform::Database &db, const PatientCriteria &criteria)
{
    return countStatement(db, criteria, lastNamesApart(db, criteria));
}

PatientSearchPlan choosePatientSearchPlan(platform::Database &db, const PatientCriteria &criteria)
{
    return choosePlan(db, criteria, lastNamesApart(db, criteria));
}

SearchStatement patientSearchStatement(platform::Database &db, const PatientCriteria &criteria, PatientSearchPlan plan,
                                       int limit)
{
    return searchStatement(db, criteria, lastNamesApart(db, criteria), plan, limit);
}

platform::Recordset searchPatientVisits(platform::Database &db, const PatientCriteria &criteria, PatientSearchPlan plan,
                                        int limit)
{
    const SearchStatement s = patientSearchStatement(db, criteria, plan, limit);
    return db.query(s.sql, s.params);
}

platform::Recordset searchPatientVisits(platform::Database &db, const PatientCriteria &criteria, int limit)
{
    // The last names are looked up once for the plan's count and the list.
    const QStringList lastNames = lastNamesApart(db, criteria);
    const PatientSearchPlan plan = criteria.hospNum.isEmpty() ? choosePlan(db, criteria, lastNames)
                                                              : PatientSearchPlan::ByDate;
    const SearchStatement s = searchStatement(db, criteria, lastNames, plan, limit);
    return db.query(s.sql, s.params);
}

}  // namespace server
