#include "app/PackagePick.h"

#include "app/clsHelp.h"
#include "platform/db/Database.h"
#include "suite/CurrentUser.h"

namespace app {

namespace {

const QString kLookup = QStringLiteral("Build_file.dbo.Help_SearchAdmPackage");

platform::Database &db()
{
    return suite::currentUser().SQLConnection();
}

// The packages of `code` an examinee of `sex` may take (the exact look-up).
platform::Recordset exactPackage(const QString &code, const QString &sex)
{
    return db().call(kLookup, {QStringLiteral("1"), code, sex});
}

QString sexWord(const QString &letter)
{
    return letter.trimmed().toUpper() == QLatin1String("F") ? QStringLiteral("female") : QStringLiteral("male");
}

// Why the exact look-up does not give `code`: its package is kept but is
// not the examinee's to take (kept), or there is none.
struct Refusal {
    QString text;
    bool kept = false;
};
Refusal refusalOf(const QString &code, const QString &sex)
{
    const platform::Recordset kept =
        db().query(QStringLiteral("SELECT PackageID, Description, Sex, Status FROM BUILD_FILE.tbCoPackage "
                                  "WHERE UPPER(PackageID) = UPPER(?) ORDER BY PackageID"),
                   {code});
    if (kept.isEmpty())
        return {QStringLiteral("There is no package %1.").arg(code), false};
    const QString named = QStringLiteral("Package %1 (%2)")
                              .arg(kept.text(QStringLiteral("PackageID")).trimmed(),
                                   kept.text(QStringLiteral("Description")).trimmed());
    if (kept.text(QStringLiteral("Status")) != QLatin1String("A"))
        return {named + QStringLiteral(" is no longer in use (inactive)."), true};
    return {named + QStringLiteral(" is for %1 examinees only; this examinee is %2.")
                        .arg(sexWord(kept.text(QStringLiteral("Sex"))), sexWord(sex)),
            true};
}

}  // namespace

QString packageRefusal(const QString &code, const QString &sex)
{
    return exactPackage(code, sex).isEmpty() ? refusalOf(code, sex).text : QString();
}

PackagePick pickPackage(const QString &typed, const QString &sex)
{
    const QString code = typed.trimmed();
    PackagePick pick;
    if (!code.isEmpty()) {
        const platform::Recordset exact = exactPackage(code, sex);
        if (!exact.isEmpty()) {
            pick.result = PackagePick::Picked;
            pick.code = exact.text(QStringLiteral("code"));
            pick.description = exact.text(QStringLiteral("Description"));
            return pick;
        }
        // A kept package that is not the examinee's is named as such; the
        // list, which holds only the examinee's, would show other packages
        // or nothing.
        const Refusal refusal = refusalOf(code, sex);
        if (refusal.kept || HelpStatement::procedure(kLookup, {QStringLiteral("2"), code, sex}).run(db()).isEmpty()) {
            pick.result = PackagePick::Refused;
            pick.refusal = refusal.text;
            return pick;
        }
    }
    clsHelp &help = gHelp();
    help.sqlQuery = HelpStatement::procedure(kLookup, {QStringLiteral("1"), code, sex});
    help.SQLQuerySearch = HelpStatement::procedure(kLookup, {QStringLiteral("2"), code, sex});
    help.HelpCaption = QStringLiteral("List Of Packages ");
    if (!help.Help_FindItem(code, QString())) {
        pick.result = PackagePick::Closed;
        return pick;
    }
    pick.result = PackagePick::Picked;
    pick.code = help.ItemCode;
    pick.description = help.ItemDescription;
    return pick;
}

}  // namespace app
