#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/SaveName.h"

namespace platform {
class Database;
class Form;
class Recordset;
}  // namespace platform

// The key of an examination window's stored result and what the window
// opened. An examination is the examinee's ID No. (txtIDNum) and, since every
// walk-in's ID No. is "WALKIN", the charge slip of the walk-in's request
// (txtTransNo, "Transaction No."), which tells one walk-in's examination from
// another's. A window remembers the revision of the stored row it shows, so
// its save is refused when the row changed meanwhile (or was stored while it
// stood open empty) instead of silently replacing it.
namespace app {

// The sheet's Transaction No., trimmed ("" for a sheet without the box).
QString requestSlipOf(const platform::Form *sheet);
// The revision of the stored result written into the sheet: "" when the
// sheet was opened without one.
QString openedRevision(const platform::Form *sheet);
// Notes the revision of `rs`'s current row (the Revision column; "" for an
// empty recordset) as the one the sheet shows.
void setOpenedRevision(platform::Form *sheet, const platform::Recordset &rs);
void setOpenedRevision(platform::Form *sheet, const QString &revision);
// The revision a save that opened `opened` has stored.
QString revisionAfterSave(const QString &opened);
// An examination store's save arguments: the values, the slip, the
// revision opened; after a stored save call noteSaved.
QVariantList resultSaveArgs(const QStringList &values, const platform::Form *sheet);
void noteSaved(platform::Form *sheet);
// The slip the sheet's examination is stored and printed under: its
// Transaction No. for a walk-in, "" for an admission.
QString storedSlipOf(const platform::Form *sheet);
// The save of an examination window as the database layer knows it
// (platform::SaveName), so that a save whose commit the link cut is known
// by it: made by this window instance, its entry the window's kind and its
// examination (ID No. and the slip it is stored under), described by the
// window's title, the examinee's name and the ID No. ("P.E. Form Entry of
// DELA CRUZ, JUAN (ID No. 500001B)").
platform::SaveName examinationSave(const platform::Form *sheet);
// A result sheet's save through its store's procedure (resultSaveArgs) as
// one named save. What became of an earlier save whose commit the link cut
// is learned first, before the store's check of the revision opened: one
// of this sheet's own, learned stored, is taken as this save (the sheet
// holds the revision it stored) and nothing is stored again. After a
// stored save the sheet holds the revision stored (noteSaved). Throws
// platform::DbError when nothing was stored or whether it was is not known.
void saveResult(platform::Database &db, platform::Form *sheet, const QString &procedure, const QStringList &values);
// After a stored row (`rs`, current row) was written into the sheet: a
// walk-in's slip into its Transaction No. box and the row's revision; an
// empty `rs` notes that none is stored.
void showStoredKey(platform::Form *sheet, const platform::Recordset &rs);

// The entry lists' road: a request whose examination is stored opens that
// result, never an empty sheet whose save would replace it. Each subsystem
// registers, per examination sheet, what writes the stored result of the
// sheet's ID No. and Transaction No. into it (and its companion); the road
// calls it once the request's boxes are written, before the sheet shows.
// `resultFormType` names the sheet's result stores (ResultStore::formType):
// when a walk-in's request finds nothing stored under its slip, but the
// patient has a walk-in examination of those stores stored without a slip
// (before walk-ins were kept apart), the doctor is told it exists and
// where it opens.
using StoredResultOpener = void (*)(platform::Form *sheet);
void registerStoredResultOpener(const QString &sheet, StoredResultOpener opener, const QString &resultFormType = {});
// What the doctor is told then.
QString walkInResultWithoutSlipText();
// Runs the sheet's opener; nothing for a sheet without one.
void openStoredResult(const QString &sheetName, platform::Form *sheet);

}  // namespace app
