#pragma once

#include <QString>

class QLineEdit;

namespace platform {

// A control number is compared and stored as it reads, so that two numbers
// that look alike are one number. The rule, the same at the window and at
// the server:
//  - characters that show nothing are left out: control characters (a bell,
//    a tab, a line end), format characters (zero-width space and joiners,
//    word joiner, byte-order mark, soft hyphen, direction marks) and the
//    other characters Unicode ignores by default (variation selectors,
//    fillers), and line and paragraph separators;
//  - compatibility forms are folded (NFKC): fullwidth digits and letters
//    become ASCII;
//  - a control number holds no blank: blanks are left out wherever they
//    stand, the no-break, narrow no-break, ideographic and every other
//    space of Unicode with them ("C-26 004" is "C-26004");
//  - letters a to z become capitals;
//  - what is left must be printable ASCII (letters A to Z, digits, blanks,
//    the keyboard's signs): any other character, such as a Cyrillic or
//    Greek letter that looks like a Latin one, is refused in words.
struct ControlNumberReading {
    QString text;     // the number as it reads (empty for a blank one)
    QString refusal;  // why it cannot be a control number; empty when it can

    bool refused() const { return !refusal.isEmpty(); }
};

ControlNumberReading readControlNumber(const QString &typed);

// The folding alone (left out, folded, capitals; nothing refused): what a
// control-number box shows of what is typed or pasted into it. A search by
// control number looks for readControlNumber's text.
QString foldControlNumber(const QString &typed);

// Makes the box show every text typed, pasted or written into it folded
// (foldControlNumber), the caret kept where it was among what stays; the
// typing limit then counts what is shown. Refusals are the checks' to say.
void keepControlNumberReadable(QLineEdit *box);

}  // namespace platform
