/*
 * Serves the procedure spVesSearchPhyExam, which finds earlier examinations either by hospital
 * number on one day or by last name. searchPhyExam builds the query. The query adds the names of
 * the examiner and the department head and the company of the row's account. asProperties then
 * turns each row into one column per entry of records::earlierProperties(). Flags become 1 or 0
 * and dates become MM/dd/yyyy text. registerEarlierExamination adds the procedure to the
 * Procedures singleton under that name.
 */
#include <QDateTime>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "platform/fields/FieldTable.h"
#include "server/Procedures.h"
#include "server/records/EarlierExamination.h"
#include "server/results/ResultStores.h"

namespace server::procedures {

using platform::Database;
using platform::Recordset;

namespace {

// The stored rows as the record class reads them: one column per property.
Recordset asProperties(const Recordset &stored)
{
    // The order of this list gives the order of the output columns, and the loop below adds values
    // in that same order.
    const QList<records::EarlierProperty> &properties = records::earlierProperties();
    QStringList names;
    for (const records::EarlierProperty &p : properties)
        names << p.name;
    Recordset out(names);
    // Values are added one row after another, each in property order, so every row fills all the
    // named columns.
    for (int r = 0; r < stored.recordCount(); ++r) {
        for (const records::EarlierProperty &p : properties) {
            using K = records::EarlierProperty::Kind;
            // A property with no column has no stored value and starts out null.
            const QVariant v = p.column.isEmpty() ? QVariant() : stored.at(r, p.column);
            switch (p.kind) {
                case K::Text:
                    out.addValue(v);
                    break;
                case K::Flag:
                    // Exactly "Y", as the sheet sends it; SQLite would compare without
                    // case.
                    out.addValue(v.isNull() ? QVariant() : QVariant(v.toString() == QLatin1String("Y") ? 1 : 0));
                    break;
                // A null value stays null. A value that cannot be read as a date is passed on as
                // its stored text.
                case K::Date: {
                    const QDate d = platform::fields::storedDate(v);
                    out.addValue(v.isNull()
                                     ? QVariant()
                                     : QVariant(d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : v.toString()));
                    break;
                }
                // These three kinds read the aliased columns of searchPhyExam's SELECT, so
                // asProperties expects rows from that query.
                case K::ExaminerName:
                    out.addValue(stored.at(r, QStringLiteral("ExaminerName_")));
                    break;
                case K::DeptHeadName:
                    out.addValue(stored.at(r, QStringLiteral("DeptHeadName_")));
                    break;
                case K::CompanyName:
                    out.addValue(stored.at(r, QStringLiteral("CompanyName_")));
                    break;
                // Blank properties get an empty string, not null.
                case K::Blank:
                    out.addValue(QString());
                    break;
            }
        }
    }
    return out;
}

// (hospital number, last name, date, selector): selector "1" the examinations
// of a hospital number on a date ("MM/dd/yyyy"), "2" those of a last name,
// newest first; anything else nothing.
Recordset searchPhyExam(Database &db, const QVariantList &args)
{
    // The fourth argument chooses the search. Any value other than "1" or "2" returns an empty
    // result that still has all the property columns.
    const QString selector = platform::argText(args, 3);
    QString condition;
    QVariantList params;
    if (selector == QLatin1String("1")) {
        // An unreadable date returns no rows instead of an error.
        const QDate day = platform::fields::storedDate(platform::argText(args, 2).trimmed());
        if (!day.isValid())
            return asProperties(Recordset());
        // Together the two bounds cover the whole day whatever the time of the row. For day D they
        // run from D's midnight up to, but not including, the next midnight.
        condition = QStringLiteral("X.HospNum = ? AND X.Transdate >= ? AND X.Transdate < ?");
        params = {platform::argText(args, 0).trimmed(), day.startOfDay(),
                  day.addDays(1).startOfDay()};
    } else if (selector == QLatin1String("2")) {
        condition = QStringLiteral("UPPER(X.LastName) = UPPER(?)");  // without regard to case, on both engines
        params = {platform::argText(args, 1).trimmed()};
    } else {
        return asProperties(Recordset());
    }
    // MAX returns a single company even when the account has several rows in tbCoCompany. The LEFT
    // JOINs keep examinations whose doctors are not on file. Rows run newest first, and IDNum
    // orders rows that share the same Transdate.
    return asProperties(db.query(QStringLiteral("SELECT X.*, %1 AS ExaminerName_, %2 AS DeptHeadName_, "
                                                "(SELECT MAX(C.Company) FROM BUILD_FILE.tbCoCompany C WHERE "
                                                "C.AccountNum = X.AccountNum) "
                                                "AS CompanyName_ FROM %3 X "
                                                "LEFT JOIN BUILD_FILE.tbCoDoctor E ON E.DoctorID = X.Examiner "
                                                "LEFT JOIN BUILD_FILE.tbCoDoctor H ON H.DoctorID = X.DeptHead "
                                                "WHERE %4 ORDER BY X.Transdate DESC, X.IDNum")
                                     .arg(results::doctorName("E"), results::doctorName("H"),
                                          records::earlierExamination().qualifiedTable(), condition),
                                 params));
}

}  // namespace

void registerEarlierExamination()
{
    // Called without a database, so it runs in the department's own.
    platform::Procedures::instance().add(QStringLiteral("spVesSearchPhyExam"), searchPhyExam);
}

}  // namespace server::procedures
