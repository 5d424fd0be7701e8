/*
 * Resolves a typed code to an item code, a description and an optional rate. The exact-lookup
 * statement runs first, and the shared frmHelpSearch pick list opens with the search statement
 * only when that lookup returns no row. HelpStatement keeps procedure calls and queries with bound
 * values apart, so values travel as arguments. Callers set the statements and caption on the
 * shared gHelp() object before each Help_FindItem call: the item texts are cleared on each call,
 * but the statements are kept.
 */
#include "app/clsHelp.h"

#include <cmath>

#include "app/frmHelpSearch.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "suite/CurrentUser.h"

HelpStatement HelpStatement::procedure(const QString &name, const QVariantList &args)
{
    return {Kind::Procedure, name, args};
}

HelpStatement HelpStatement::query(const QString &sql, const QVariantList &params)
{
    return {Kind::Query, sql, params};
}

platform::Recordset HelpStatement::run(platform::Database &db) const
{
    // A default or blank statement gives an empty Recordset and never reaches the server.
    if (isEmpty())
        return {};
    if (kind == Kind::Procedure)
        return db.call(text, values);
    return db.query(text, values);
}

QString formatAmount(const QVariant &value)
{
    // The text is trimmed first. Text that is not a number gives 0, and infinite or NaN values
    // print as 0.00, e.g. " 1500.5" gives "1500.50".
    const double amount = value.toString().trimmed().toDouble();
    return QString::number(std::isfinite(amount) ? amount : 0.0, 'f', 2);
}

bool clsHelp::Help_FindItem(const QString &strItem, const QString &strRevenueID)
{
    // Cleared first, so a cancelled or unavailable pick list leaves all three item texts empty
    // rather than holding the previous item's.
    ItemCode.clear();
    ItemDescription.clear();
    ItemAmount.clear();

    platform::Database &db = suite::currentUser().SQLConnection();
    const platform::Recordset rs = sqlQuery.run(db);
    if (rs.recordCount() > 0) {
        ItemCode = rs.text(QStringLiteral("code"));
        ItemDescription = rs.text(QStringLiteral("Description"));
        // The amount comes from the RateE column of the same row, and only when a revenue id was
        // given.
        if (!strRevenueID.isEmpty())
            ItemAmount = formatAmount(rs.value(QStringLiteral("RateE")));
        return true;
    }

    auto *dialog = platform::Forms::instance().get<frmHelpSearch>(QStringLiteral("frmHelpSearch"));
    // With no pick-list form available, the lookup reports that nothing was found.
    if (!dialog)
        return false;
    dialog->GetCaption = HelpCaption;
    dialog->SQL_Command = SQLQuerySearch;
    dialog->SearchString = strItem;
    dialog->prepare();
    dialog->showModal();
    if (!dialog->isSelectOk)
        return false;
    ItemCode = dialog->code;
    ItemDescription = dialog->Description;
    // A picked row carries no rate, so the amount is fetched with a second call for the picked
    // code.
    if (!strRevenueID.isEmpty())
        ItemAmount = GetAmount(strRevenueID, ItemCode);
    return true;
}

QString clsHelp::GetAmount(const QString &strRevID, const QString &strCode)
{
    // The first argument is "1", then the revenue id and the code; SectionExists passes the
    // section before the revenue id.
    const platform::Recordset rs = suite::currentUser().SQLConnection().call(
        QStringLiteral("Build_file.dbo.Help_SearchExams"), {QStringLiteral("1"), strRevID, strCode});
    if (rs.recordCount() == 0)
        return QStringLiteral("0.00");
    return formatAmount(rs.value(QStringLiteral("RateE")));
}

bool clsHelp::SectionExists(const QString &strGRevenueID, const QString &strGSectionID)
{
    return suite::currentUser()
               .SQLConnection()
               .call(QStringLiteral("Build_file.dbo.Help_SearchSection"), {QStringLiteral("1"), strGSectionID, strGRevenueID})
               .recordCount()
           > 0;
}

clsHelp &gHelp()
{
    // A function-local static, constructed on the first call; every caller shares this one
    // instance.
    static clsHelp help;
    return help;
}
