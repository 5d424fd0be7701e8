#pragma once

#include <QList>
#include <QString>

#include "platform/fields/FieldTable.h"

// The earlier way of filling the seafarer pages from a stored result: the
// result of the general store (VESTREL..spVes_ViewResult '0'), page 2 read
// with the names and element numbers of the first result companion.
namespace seafarer {

// Page 2's writes in their order, one field each (a column may feed two).
const QList<platform::fields::Field> &earlierCompanionFields();

// Writes the row into the pages: page 1 as the live loader writes it, then
// page 2 by earlierCompanionFields(). A write to a control its page lacks,
// and a column the row lacks, writes nothing; the other writes go on.
void fillFromEarlierResult(const platform::fields::Pages &pages, const platform::fields::StoredRow &row);

// Reads the general store's result `key`, resets both pages of the slots,
// fills them (nothing when no row is stored) and shows page 1 modal, without
// the timer that opens page 2; returns once page 1 has closed.
void LoadEarlierResult(const QString &key);

}  // namespace seafarer
