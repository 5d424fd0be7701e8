/*
 * Turns typed digits into a mm/dd/yyyy date for two kinds of date box. DateTyping keeps only the
 * digits typed, at most eight, and lays them into a blank template for display. The boxes' key
 * handlers start a typing on the first digit, feed each digit or slash, then redraw the text and
 * caret. They finish on the eighth digit, on Enter or on losing focus. Finishing keeps a valid
 * date, empties the box, or puts back the earlier value and shows a message through
 * refuseTypedDate; Escape drops the typing without a message.
 */
#include "platform/ui/Widgets.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "platform/ui/Messages.h"

namespace platform {

namespace {

const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

bool isDigitKey(const QKeyEvent *event)
{
    const QString t = event->text();
    return t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9');
}

bool isSlashKey(const QKeyEvent *event)
{
    return event->text() == QLatin1String("/");
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

bool DateTyping::feed(QChar c)
{
    // Once eight digits are in, every key is refused until a backspace or a new typing.
    if (complete())
        return false;
    if (c.isDigit()) {
        m_digits += c;
        return true;
    }
    // "1/5/2026": a slash after one digit of the month or the day pads it.
    if (c == QLatin1Char('/') && (m_digits.size() == 1 || m_digits.size() == 3)) {
        // Inserting a zero before the last digit makes "1" into "01" and "015" into "0105". A
        // slash after two or four digits is taken and changes nothing, as is any other slash.
        m_digits.insert(m_digits.size() - 1, QLatin1Char('0'));
        return true;
    }
    // Any character that is neither a digit nor a slash is refused.
    return c == QLatin1Char('/');
}

void DateTyping::backspace()
{
    m_digits.chop(1);
}

QString DateTyping::text() const
{
    QString out = QStringLiteral("  /  /    ");
    // Maps a digit's index to its place in the template: month at 0-1, day at 3-4, year at 6-9,
    // skipping the slashes at 2 and 5. For example, "1234" gives "12/34/    ".
    static const int places[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    for (int i = 0; i < m_digits.size(); ++i)
        out[places[i]] = m_digits.at(i);
    return out;
}

int DateTyping::caret() const
{
    const int n = int(m_digits.size());
    // One place is added for each slash already passed: 3 digits put the caret at 4, after "12/3";
    // 8 digits put it at 10, the end.
    return n + (n >= 2 ? 1 : 0) + (n >= 4 ? 1 : 0);
}

QDate DateTyping::date() const
{
    // fromString rejects a day that does not exist, so "02/30/2026" gives an invalid date.
    return complete() ? QDate::fromString(text(), kDateFormat) : QDate();
}

void refuseTypedDate(const QString &typed)
{
    msgBox(QStringLiteral("%1 is not a date. Type the date as mm/dd/yyyy.").arg(typed.trimmed()), MsgButtons::OK,
           MsgIcon::Exclamation);
}

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // The blank character is a space, so unfilled places show as spaces, which maskedText()
    // callers compare against emptyText().
    setInputMask(QStringLiteral("99/99/9999; "));
}

QString MaskedDateEdit::maskedText() const
{
    return displayText();
}

void MaskedDateEdit::setMaskedText(const QString &text)
{
    // The bare mask "  /  /    " trims to "/  /" and is stored as an empty text.
    setText(text.trimmed() == QLatin1String("/  /") ? QString() : text);
}

QDate MaskedDateEdit::date() const
{
    return QDate::fromString(maskedText(), kDateFormat);
}

void MaskedDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(kDateFormat) : QString());
}

void MaskedDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly())
        return QLineEdit::keyPressEvent(event);
    // A digit always starts or continues a typing; a slash only continues one.
    if (isDigitKey(event) || (m_typing.active() && isSlashKey(event))) {
        if (!m_typing.active()) {
            // What the box held is kept so Escape or a refused date can put it back.
            m_before = maskedText();
            m_typing.start();
        }
        m_typing.feed(event->text().at(0));
        setText(m_typing.text());
        setCursorPosition(m_typing.caret());
        if (m_typing.complete())
            finishTyping();
        return;
    }
    if (!m_typing.active())
        return QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Backspace) {
        m_typing.backspace();
        setText(m_typing.text());
        setCursorPosition(m_typing.caret());
    } else if (event->key() == Qt::Key_Escape) {
        m_typing.stop();
        setMaskedText(m_before);
    } else if (isEnterKey(event)) {
        // After an accepted date Enter is ignored, so it passes on to the parent window; after a
        // refusal it is consumed here.
        if (finishTyping())
            event->ignore();  // the window moves on
    }
    // Other keys wait until the date is typed.
}

void MaskedDateEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the box finishes a half-typed date, with the same acceptance or refusal as Enter.
    if (m_typing.active())
        finishTyping();
    QLineEdit::focusOutEvent(event);
}

bool MaskedDateEdit::finishTyping()
{
    // Text, emptiness and date are read before stop(), which clears the digits.
    const QString typed = m_typing.text();
    const bool emptied = m_typing.empty();
    const QDate date = m_typing.date();
    m_typing.stop();
    if (emptied) {
        setText(QString());
        return true;
    }
    if (date.isValid()) {
        setDate(date);
        return true;
    }
    // The earlier text comes back selected, and the message follows.
    setMaskedText(m_before);
    selectAll();
    refuseTypedDate(typed);
    return false;
}

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
}

QValidator::State DatePicker::validate(QString &input, int &pos) const
{
    // A date half typed stands as typed until DateTyping ends it.
    if (m_typing.active())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DatePicker::showTyping()
{
    // Unseen by the picker, which would read a half-typed date part by part.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(m_typing.text());
    lineEdit()->setCursorPosition(m_typing.caret());
    lineEdit()->update();
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly())
        return QDateEdit::keyPressEvent(event);
    if (isDigitKey(event) || (m_typing.active() && isSlashKey(event))) {
        if (!m_typing.active())
            m_typing.start();
        m_typing.feed(event->text().at(0));
        showTyping();
        if (m_typing.complete())
            finishTyping();
        return;
    }
    if (!m_typing.active())
        return QDateEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Backspace) {
        m_typing.backspace();
        showTyping();
    } else if (event->key() == Qt::Key_Escape) {
        m_typing.stop();
        // Setting the held date again and rewriting the line edit draws it over the half-typed
        // text.
        setDate(date());
        lineEdit()->setText(textFromDateTime(dateTime()));
    } else if (isEnterKey(event)) {
        if (finishTyping())
            event->ignore();
    }
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    if (m_typing.active())
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

bool DatePicker::finishTyping()
{
    const QString typed = m_typing.text();
    const QDate typedDate = m_typing.date();
    const bool emptied = m_typing.empty();
    m_typing.stop();
    // A date outside minimumDate() to maximumDate() is refused the same as one that does not
    // exist.
    if (typedDate.isValid() && typedDate >= minimumDate() && typedDate <= maximumDate()) {
        setDate(typedDate);
        lineEdit()->setText(textFromDateTime(dateTime()));
        selectAll();
        return true;
    }
    // A picker always holds a date: what it held stays, and the user is told.
    lineEdit()->setText(textFromDateTime(dateTime()));
    selectAll();
    // An emptied typing puts the held date back without a message and counts as finished, so Enter
    // still moves on.
    if (!emptied)
        refuseTypedDate(typed);
    return emptied;
}

}  // namespace platform
