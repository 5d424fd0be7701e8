/*
 * Keeps track of which stored result a sheet window has open: the request's charge slip from
 * txtTransNo, and the row revision held as a dynamic property. Loading sets the revision
 * (showStoredKey, setOpenedRevision). saveResult then appends slip and revision to the procedure's
 * values, calls it in a transaction under a save name built from the sheet, and advances the held
 * revision by one. Openers registered per sheet name load a stored result, after which
 * openStoredResult can warn that a walk-in's result exists only without a slip.
 */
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
// This is the name of the dynamic property that holds the opened row's revision as text.
constexpr const char *kOpenedRevision = "OpenedRevision";
// The window instance's token among the saves it names (platform::SaveOwner).
constexpr const char *kSaveOwner = "SaveOwner";
}

QString requestSlipOf(const platform::Form *sheet)
{
    auto *form = const_cast<platform::Form *>(sheet);
    // Never null: a null text would be bound as NULL and match nothing.
    if (!form || !platform::controls::exists(form, QStringLiteral("txtTransNo")))
        return QStringLiteral("");
    // A missing txtTransNo box and a box holding only blanks both give the same empty, non-null
    // text.
    const QString slip = platform::controls::text(form, QStringLiteral("txtTransNo")).trimmed();
    return slip.isEmpty() ? QStringLiteral("") : slip;
}

QString openedRevision(const platform::Form *sheet)
{
    // The result is empty for a null sheet or when no revision was ever set; revisionAfterSave
    // counts that as 0.
    return sheet ? sheet->property(kOpenedRevision).toString() : QString();
}

void setOpenedRevision(platform::Form *sheet, const QString &revision)
{
    if (sheet)
        sheet->setProperty(kOpenedRevision, revision);
}

void setOpenedRevision(platform::Form *sheet, const platform::Recordset &rs)
{
    // An empty recordset clears the held revision; otherwise the revision column of the current
    // row is kept.
    setOpenedRevision(sheet, rs.isEmpty() ? QString() : rs.text(QString::fromLatin1(server::records::kRevisionColumn)));
}

QString revisionAfterSave(const QString &opened)
{
    // Empty or non-numeric text converts to 0, so a sheet without a revision goes to "1"; for
    // example, " 4 " becomes "5".
    return QString::number(opened.trimmed().toLongLong() + 1);
}

QVariantList resultSaveArgs(const QStringList &values, const platform::Form *sheet)
{
    // The order is the sheet's values, then the slip, then the opened revision, as the last two
    // arguments of the procedure.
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
    // Only a walk-in ID No. keys its result by slip; any other ID gives "", so its save name
    // carries no slip.
    if (!form || !server::procedures::isWalkIn(platform::controls::text(form, QStringLiteral("txtIDNum"))))
        return QStringLiteral("");
    return requestSlipOf(sheet);
}

platform::SaveName examinationSave(const platform::Form *sheet)
{
    auto *form = const_cast<platform::Form *>(sheet);
    // The sheet must not be null here, because form is dereferenced without a check.
    QVariant owner = form->property(kSaveOwner);
    // The owner token is made once for each window instance and then kept on it, so every save
    // from one window shares an owner id, and another window of the same sheet gets its own.
    if (!owner.isValid()) {
        const platform::SaveOwner made;
        owner = QVariant::fromValue<qulonglong>(made.id());
        form->setProperty(kSaveOwner, owner);
    }
    const auto box = [form](const char *name) {
        const QString control = QString::fromLatin1(name);
        return platform::controls::exists(form, control) ? platform::controls::text(form, control).trimmed() : QString();
    };
    const QString idNum = box("txtIDNum");
    const QString slip = storedSlipOf(sheet);
    QString patient = box("txtSname");
    // For example, surname S, first name F and an empty middle name give "F", and the patient
    // becomes "S, F".
    const QString first = (box("txtFname") + QLatin1Char(' ') + box("txtMname")).trimmed();
    if (!first.isEmpty())
        patient += (patient.isEmpty() ? QString() : QStringLiteral(", ")) + first;
    QStringList numbers{QStringLiteral("ID No. ") + idNum};
    if (!slip.isEmpty())
        numbers << QStringLiteral("Transaction No. ") + slip;
    const QString title = form->windowTitle().isEmpty() ? form->objectName() : form->windowTitle();
    // For example, title T, patient "S, F", ID 123 and walk-in slip 45 give "T of S, F (ID No.
    // 123, Transaction No. 45)".
    const QString description = title + (patient.isEmpty() ? QString() : QStringLiteral(" of ") + patient)
                                + QStringLiteral(" (") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The key joins the window name, the ID No. and the stored slip with '|'; for a non-walk-in it
    // is, for example, "frmX|123|".
    return {owner.toULongLong(), QStringList{form->objectName(), idNum, slip}.join(QLatin1Char('|')), description};
}

void saveResult(platform::Database &db, platform::Form *sheet, const QString &procedure, const QStringList &values)
{
    const platform::SaveName name = examinationSave(sheet);
    // This sheet's own save, cut at its commit and stored after all, is the
    // save: the sheet takes the revision it stored, as after any stored save.
    if (db.learnBeforeSave(name) == platform::Database::EarlierSave::Stored) {
        noteSaved(sheet);
        return;
    }
    platform::Transaction tx(db);
    db.call(procedure, resultSaveArgs(values, sheet));
    // The save's name is recorded in the same transaction as the call, before the commit; if
    // anything throws first, noteSaved is never reached and the held revision stays as opened.
    db.nameSave(name);
    tx.commit();
    noteSaved(sheet);
}

void showStoredKey(platform::Form *sheet, const platform::Recordset &rs)
{
    const QString slip = rs.isEmpty() ? QString() : rs.text(QString::fromLatin1(server::records::kRequestSlipColumn));
    // An empty stored slip leaves txtTransNo as it was typed.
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
    // Keys are lower-cased both on insert and on look-up, so sheet names match whatever their
    // case.
    static QHash<QString, Opener> registry;
    return registry;
}
}  // namespace

void registerStoredResultOpener(const QString &sheet, StoredResultOpener opener, const QString &resultFormType)
{
    // Registering the same sheet again replaces its earlier opener and result type.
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
    // An unregistered sheet yields a default Opener whose null open makes this a no-op.
    const Opener opener = openers().value(sheetName.toLower());
    if (!opener.open)
        return;
    opener.open(sheet);
    const QString key = platform::controls::text(sheet, QStringLiteral("txtIDNum")).trimmed();
    const QString slip = requestSlipOf(sheet);
    // The check runs after the opener, on the key and slip it left in the sheet. It is skipped
    // unless the opener has a result type, the ID is a walk-in's and a slip is present.
    if (opener.resultFormType.isEmpty() || !server::procedures::isWalkIn(key) || slip.isEmpty())
        return;
    platform::Database &db = platform::currentDatabase();
    // A result stored under this slip means there is nothing to warn about.
    if (!server::results::viewResultOfType(db, opener.resultFormType, key, slip).isEmpty())
        return;
    if (server::results::hasWalkInResultWithoutSlip(db, opener.resultFormType, key, slip))
        platform::msgBox(walkInResultWithoutSlipText(), platform::MsgButtons::OK, platform::MsgIcon::Information);
}

}  // namespace app
