#pragma once

#include <QDate>
#include <QString>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"

// The result-entry worklist: out-patient visits since a date whose last name
// begins with a prefix, the first rows by last and first name.
namespace server {

// The list's length; the search reads one row beyond it, which tells the
// window that more matched.
constexpr int kWorklistLimit = platform::kListLimit;
// Above this many visits since the date, walking every visit in name order
// until enough are found beats sorting the visits since the date.
constexpr int kWorklistVisitThreshold = 20000;

enum class WorklistPlan { ByDate, ByName };

// The visits admitted on or after `sinceDate` (an invalid date: all visits)
// whose last name begins with `lastNamePrefix` without regard to case (a null
// prefix: any name, and visits without a master record come first with
// empty names; an empty prefix still leaves out names that are null), at
// most kWorklistLimit + 1 rows ordered by last name and first name. Columns:
// Lastname, Firstname, Middlename, Hospnum, CardNumber, IDNum, Sex,
// CivilStatus, PENum, PEStatus, Remarks, ReleaseDate, TimeIn, TimeOut,
// AdmDate. Task mode "PREENTRY" keeps only visits with a PE number;
// "POST-EMPLOYMENT" lists master records with their union, company and vessel
// instead. A % or _ in the prefix is matched as typed.
platform::Recordset searchWorklist(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                   const QString &taskMode);

// The same search with its plan chosen by the caller (tests and benchmarks
// compare the two); searchWorklist picks it from a bounded count.
platform::Recordset searchWorklist(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                   const QString &taskMode, WorklistPlan plan);
WorklistPlan chooseWorklistPlan(platform::Database &db, const QDate &sinceDate);

// The statement of a search and its values (benchmarks run it on the bare
// engine too).
struct SearchStatement {
    QString sql;
    QVariantList params;
};
using WorklistStatement = SearchStatement;
WorklistStatement worklistStatement(platform::Database &db, const QDate &sinceDate, const QString &lastNamePrefix,
                                    const QString &taskMode, WorklistPlan plan);
// The bounded count of visits since a date that chooseWorklistPlan runs.
WorklistStatement worklistCountStatement(platform::Database &db, const QDate &sinceDate);

// A name the user typed, as a condition appended with AND (its values go to
// `params`): matched as text from its start, or anywhere, case ignored for
// every letter alike on both engines (SqlDialect::textMatch). Every name
// search uses it.
QString nameCondition(platform::Database &db, const QString &column, const QString &typed, QVariantList &params,
                      platform::SqlDialect::TextMatch how = platform::SqlDialect::TextMatch::Prefix);

// A last name typed with a first name: the last names it begins, up to this
// many, are each read as one range of last and first name (the patient
// search, the master index); a prefix of more is read as one range.
constexpr int kLastNamesApart = 20;

// The names of `table`'s `column` that begin with `typed` (ASCII only), as
// the column's name index holds them (its caseless key, or the column
// itself where it holds search keys), in the index's order: found one by
// one, each a seek of the index. Empty when the text is not ASCII or begins
// more than `most` names; then the caller reads the prefix as one range.
QStringList namesBeginning(platform::Database &db, const QString &table, const QString &column, bool searchKeys,
                           const QString &typed, int most);

// Name columns as an ORDER BY list in the order their typed-prefix search
// reads them (SqlDialect::caselessKey), so a caseless index gives the first
// page of a list by name on every engine.
QString nameOrder(platform::Database &db, const QStringList &columns);

// A code's prefix as a LIKE pattern with escape character '\': % and _
// typed by the user match themselves, and the pattern ends in %. For codes,
// whose letters are ASCII; names go through nameCondition.
QString likePrefixPattern(const QString &prefix);

}  // namespace server
