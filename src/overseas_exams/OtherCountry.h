#pragma once

#include <QStringList>

#include "app/ClientFamily.h"
#include "platform/fields/FormCodec.h"

namespace overseas_exams {

// The other-country row of the family table.
const app::ClientFamily &otherCountry();

// A text box of this family's windows: every text travels as typed.
platform::fields::Node typedBox(const QString &name, const QString &caption, const QString &column, int limit = 0);

// The members of gOtherCountry that have no control on either window: they
// go from the load to the save through the record alone.
const QStringList &carriedMembers();

// The members of gOtherCountry entered on the sheet (page 0) and the
// companion (page 1): every member but the carried ones, in member order.
const platform::fields::FormCodec &otherCountryCodec();

}  // namespace overseas_exams
