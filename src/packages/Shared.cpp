/*
 * Reads a control number through the platform parser. A refused reading shows the parser's own
 * message, empties the box, hands the focus back through the form, and returns no value.
 */
#include "packages/Shared.h"

#include <QLineEdit>

#include "platform/ControlNumber.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace packages {

std::optional<QString> readControlNumberOrRefuse(platform::Form *form, QLineEdit *box)
{
    const platform::ControlNumberReading control = platform::readControlNumber(box->text());
    if (!control.refused())
        return control.text;
    platform::msgBox(control.refusal, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kMessage);
    box->clear();
    form->returnFocus(box);
    return std::nullopt;
}

}  // namespace packages
