/*
 * Forwards the examination save's field writes and column additions to the shared UpdatableRow,
 * logging setField's message through AddLog and setting gColumnAdded when a field was not set.
 */
#include "seafarer/Globals.h"

#include "suite/CurrentUser.h"

platform::fields::UpdatableRow gPhysicalExamRecordset;
bool gColumnAdded = false;

void Globals_SetField(const QString &name, const QVariant &value)
{
    const bool set = gPhysicalExamRecordset.setField(name, value, [](const QString &message) {
        suite::currentUser().AddLog(message);
    });
    if (!set)
        gColumnAdded = true;
}

void Globals_AddMissingColumn(const QString &name)
{
    gPhysicalExamRecordset.addMissingColumn(name);
}
