#pragma once

#include <QString>
#include <QVariant>

#include "platform/fields/UpdatableRow.h"

// The seafarer examination's module: the loader of a stored examination and
// the field writer of its save.

// Loads the stored examination of a registration number into the windows in
// gPhysicalExamForm and gExamForm (or resets them for a new one), shows the
// first page modeless and starts its timer that opens the second. A walk-in
// ("WALKIN") is told apart by his request's charge slip, which goes into the
// first page's Transaction No.; an admission's slip is ignored. A walk-in
// without a slip opens the row stored before examinations were kept per request.
void Globals_LoadPhysicalExam(const QString &idNum, const QString &slip = QString());

// --- The field writer of the examination save ------------------------------
// The examination save writes its row through the one record below.

// The row being saved; open only while a save runs.
extern platform::fields::UpdatableRow gPhysicalExamRecordset;
// Set by Globals_SetField when a field could not be set (and its column was
// added); each save clears it after finding or creating its row.
extern bool gColumnAdded;

// Sets the field `name` (trimmed) of gPhysicalExamRecordset to `value`, a
// text trimmed of leading and trailing blanks (dates and nulls as they are).
// A field that cannot be set is logged through the login component's AddLog,
// its column is added when the record defines it, and gColumnAdded is set
// (UpdatableRow::setField).
void Globals_SetField(const QString &name, const QVariant &value);
// Adds the column `name` to the table gPhysicalExamRecordset is open on, with
// the type the record gives it; a name that is not a column of the record
// changes nothing. A failure is ignored.
void Globals_AddMissingColumn(const QString &name);
