#pragma once

#include <QString>
#include <QVariantList>

#include "platform/db/Recordset.h"

namespace platform {
class Database;
}

// A statement of a code lookup: a server procedure called by name with its
// arguments, or a query whose values are bound with "?". Values never go
// into the statement text.
struct HelpStatement {
    enum class Kind { None, Procedure, Query };
    Kind kind = Kind::None;
    QString text;         // the procedure's name, or the SQL with "?" placeholders
    QVariantList values;  // the arguments, or the bound values

    static HelpStatement procedure(const QString &name, const QVariantList &args = {});
    static HelpStatement query(const QString &sql, const QVariantList &params = {});
    bool isEmpty() const { return kind == Kind::None || text.trimmed().isEmpty(); }
    // Runs it; an empty statement gives no rows.
    platform::Recordset run(platform::Database &db) const;
};

// Resolves a typed code: the exact lookup gives it at once, else the user
// picks it from the pick list of frmHelpSearch.
//
//   gHelp().sqlQuery = HelpStatement::procedure("Build_file.dbo.Help_SearchAdmPackage", {"1", code, sex});
//   gHelp().SQLQuerySearch = HelpStatement::procedure("Build_file.dbo.Help_SearchAdmPackage", {"2", code, sex});
//   gHelp().HelpCaption = "List Of Packages ";
//   if (gHelp().Help_FindItem(code, "")) { ... gHelp().ItemCode, gHelp().ItemDescription ... }
class clsHelp {
public:
    QString ItemAmount;        // amount of the item ("######0.00"); "" unless a revenue id was given
    QString HelpCaption;       // caption of the pick list
    HelpStatement SQLQuerySearch;  // pick list: its first two columns are the code and the description
    HelpStatement sqlQuery;    // exact lookup: columns code and Description (and RateE)
    QString ItemDescription;   // description of the found or picked item
    QString ItemCode;          // code of the found or picked item; "" when none
    QString ServerName;        // kept for the suite's callers; nothing reads it

    // True when the exact lookup found a row or the user picked one; false
    // (and the three item texts "") when the pick list was cancelled. A
    // failing statement throws platform::DbError.
    bool Help_FindItem(const QString &strItem, const QString &strRevenueID);
    // True when the revenue centre has the section.
    bool SectionExists(const QString &strGRevenueID, const QString &strGSectionID);
    // The item's rate in the amount format, "0.00" when the item is unknown.
    QString GetAmount(const QString &strRevID, const QString &strCode);
};

// The shared lookup, created on first use and kept for the run.
clsHelp &gHelp();

// A number as the charge lines show amounts: no grouping, two decimals.
QString formatAmount(const QVariant &value);
