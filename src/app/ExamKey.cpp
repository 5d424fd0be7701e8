#include "app/ExamKey.h"

#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"
#include "server/procedures/Keys.h"
#include "server/records/Record.h"
#include "server/results/ResultStores.h"

#include <QHash>

namespace app {

namespace {
constexpr const char *kOpenedRevision = "OpenedRevision";
}

QString requestSlipOf(const platform::Form *sheet)
{
    auto *form = const_cast<platform::Form *>(sheet);
    // Never null: a null text would be bound as NULL and match nothing.
    if (!form || !platform::controls::exists(form, QStringLiteral("txtTransNo")))
        return QStringLiteral("");
    const QString slip = platform::controls::text(form, QStringLiteral("txtTransNo")).trimmed();
    return slip.isEmpty() ? QStringLiteral("") : slip;
}

QString openedRevision(const platform::Form *sheet)
{
    return sheet ? sheet->property(kOpenedRevision).toString() : QString();
}

void setOpenedRevision(platform::Form *sheet, const QString &revision)
{
    if (sheet)
        sheet->setProperty(kOpenedRevision, revision);
}

void setOpenedRevision(platform::Form *sheet, const platform::Recordset &rs)
{
    setOpenedRevision(sheet, rs.isEmpty() ? QString() : rs.text(QString::fromLatin1(server::records::kRevisionColumn)));
}

QString revisionAfterSave(const QString &opened)
{
    return QString::number(opened.trimmed().toLongLong() + 1);
}

QVariantList resultSaveArgs(const QStringList &values, const platform::Form *sheet)
{
    QVariantList args(values.begin(), values.end());
    args << requestSlipOf(sheet) << openedRevision(sheet);
    return args;
}

void noteSaved(platform::Form *sheet)
{
    setOpenedRevision(sheet, revisionAfterSave(openedRevision(sheet)));
}

QString storedSlipOf(const platform::Form *sheet)
{
    auto *form = const_cast<platform::Form *>(sheet);
    if (!form || !server::procedures::isWalkIn(platform::controls::text(form, QStringLiteral("txtIDNum"))))
        return QStringLiteral("");
    return requestSlipOf(sheet);
}

void showStoredKey(platform::Form *sheet, const platform::Recordset &rs)
{
    const QString slip = rs.isEmpty() ? QString() : rs.text(QString::fromLatin1(server::records::kRequestSlipColumn));
    if (!slip.isEmpty() && platform::controls::exists(sheet, QStringLiteral("txtTransNo")))
        platform::controls::setText(sheet, QStringLiteral("txtTransNo"), slip);
    setOpenedRevision(sheet, rs);
}

namespace {
struct Opener {
    StoredResultOpener open = nullptr;
    QString resultFormType;
};
QHash<QString, Opener> &openers()
{
    static QHash<QString, Opener> registry;
    return registry;
}
}  // namespace

void registerStoredResultOpener(const QString &sheet, StoredResultOpener opener, const QString &resultFormType)
{
    openers().insert(sheet.toLower(), {opener, resultFormType});
}

QString walkInResultWithoutSlipText()
{
    return QStringLiteral("This patient has an earlier walk-in result of this examination that was stored without a "
                          "charge slip (before each walk-in's result was kept under its own slip), so it does not open "
                          "from this request.\n\nTo see it, open Inquiry/Update > Inquiry/Update of Patient's Result: it "
                          "is listed there without a Transaction No.");
}

void openStoredResult(const QString &sheetName, platform::Form *sheet)
{
    const Opener opener = openers().value(sheetName.toLower());
    if (!opener.open)
        return;
    opener.open(sheet);
    const QString key = platform::controls::text(sheet, QStringLiteral("txtIDNum")).trimmed();
    const QString slip = requestSlipOf(sheet);
    if (opener.resultFormType.isEmpty() || !server::procedures::isWalkIn(key) || slip.isEmpty())
        return;
    platform::Database &db = platform::currentDatabase();
    if (!server::results::viewResultOfType(db, opener.resultFormType, key, slip).isEmpty())
        return;
    if (server::results::hasWalkInResultWithoutSlip(db, opener.resultFormType, key, slip))
        platform::msgBox(walkInResultWithoutSlipText(), platform::MsgButtons::OK, platform::MsgIcon::Information);
}

}  // namespace app
