#pragma once

#include <QStringList>
#include <functional>

#include "platform/fields/FieldTable.h"

class QWidget;
namespace platform {
class Form;
}

namespace seafarer {

// The stored columns in the order the loader writes them into the pages:
// page 1 first, then page 2, so that an option is written before the box it
// unlocks and the released box before the release date. Every column the
// examination record loads appears once.
const QStringList &physicalExamLoadOrder();

// Puts every control of `window` back to the state the same control has in
// `design`, a window of the same kind just made: options, check boxes, texts,
// dates, locked and enabled states. The writes run the window's reactions.
void resetToDesign(QWidget *window, QWidget *design);

// Both pages back to a new window's state, so nothing of the examinee
// loaded before survives into the next one.
void resetPages(const platform::fields::Pages &pages);

// Writes the stored row into the pages column by column in
// physicalExamLoadOrder(); `write`, when given, says which fields to write.
void decodeInLoadOrder(const platform::fields::Pages &pages, const platform::fields::StoredRow &row,
                       const std::function<bool(const platform::fields::Field &)> &write = {});

// Notes the revision of page 1's stored examination (its registration
// number and slip) as the one the window shows, for pages filled otherwise
// than by the loader. Database errors reach the caller.
void noteStoredRevision(platform::Form *page1);

}  // namespace seafarer
