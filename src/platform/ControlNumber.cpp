#include "platform/ControlNumber.h"

#include <QChar>
#include <QLineEdit>
#include <QStringView>
#include <QValidator>

namespace platform {

namespace {

// Unicode's Default_Ignorable_Code_Point ranges that are not format
// characters (those go by their category): combining grapheme joiner,
// Hangul and Khmer fillers, Mongolian variation selectors, variation
// selectors and their supplement, and the unassigned rest of the ranges.
bool ignoredByDefault(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2060, 0x206F},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// Characters that show nothing, and blanks: none is part of a number.
bool leftOut(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return true;
    default:
        return ignoredByDefault(c);
    }
}

QString withoutLeftOut(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        if (!leftOut(c))
            kept.append(QStringView(QChar::fromUcs4(c)));
    return kept;
}

bool printableAscii(char32_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

// Folds a control number box's text as it is typed or pasted.
class ControlNumberFolding : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        const QString folded = foldControlNumber(input);
        if (folded != input) {
            pos = int(std::min(foldControlNumber(input.left(pos)).size(), folded.size()));
            input = folded;
        }
        return Acceptable;
    }
};

}  // namespace

QString foldControlNumber(const QString &typed)
{
    // Left out before the folding too, so a joiner between a letter and its
    // accent does not keep them apart.
    QString text = withoutLeftOut(withoutLeftOut(typed).normalized(QString::NormalizationForm_KC));
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

ControlNumberReading readControlNumber(const QString &typed)
{
    ControlNumberReading reading{foldControlNumber(typed), QString()};
    const QList<uint> codes = reading.text.toUcs4();
    for (const uint c : codes) {
        if (printableAscii(c))
            continue;
        reading.refusal = QStringLiteral("Control No. %1 holds \"%2\" (U+%3), which is none of the letters A to Z, the "
                                         "digits 0 to 9 or the signs of the keyboard. Type the control number again.")
                              .arg(reading.text, QStringView(QChar::fromUcs4(c)).toString(),
                                   QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper());
        break;
    }
    return reading;
}

void keepControlNumberReadable(QLineEdit *box)
{
    box->setValidator(new ControlNumberFolding(box));
}

}  // namespace platform
