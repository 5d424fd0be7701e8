/*
 * A line edit masked as month/day/year: text is read with its blanks, and dates are parsed and
 * written as MM/dd/yyyy.
 */
#include "platform/Widgets.h"

namespace platform {

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
}

QString MaskedDateEdit::maskedText() const
{
    return displayText();
}

void MaskedDateEdit::setMaskedText(const QString &text)
{
    // Text that trims down to just the two slashes empties the box instead of being set.
    setText(text.trimmed() == QLatin1String("/  /") ? QString() : text);
}

QDate MaskedDateEdit::date() const
{
    return QDate::fromString(maskedText(), QStringLiteral("MM/dd/yyyy"));
}

void MaskedDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString());
}

}  // namespace platform
