#include "app/ExamKey.h"

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Recordset.h"
#include "server/procedures/Keys.h"
#include "server/records/Record.h"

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
QHash<QString, StoredResultOpener> &openers()
{
    static QHash<QString, StoredResultOpener> registry;
    return registry;
}
}  // namespace

void registerStoredResultOpener(const QString &sheet, StoredResultOpener opener)
{
    openers().insert(sheet.toLower(), opener);
}

void openStoredResult(const QString &sheetName, platform::Form *sheet)
{
    if (StoredResultOpener opener = openers().value(sheetName.toLower()))
        opener(sheet);
}

}  // namespace app
