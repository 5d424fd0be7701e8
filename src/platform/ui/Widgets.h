#pragma once

#include <QDate>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLineEdit>

class QKeyEvent;

namespace platform {

// What a user types into a date box, as mm/dd/yyyy with or without the
// slashes. Every date box of the client types through it: a digit starts a
// new date wherever the caret stands or whatever is selected, so a typed date
// is never mixed with the one shown before.
class DateTyping {
public:
    bool active() const { return m_active; }
    void start() { m_active = true; m_digits.clear(); }
    void stop() { m_active = false; m_digits.clear(); }
    // A digit, or a slash that closes a month or day of one digit; false when
    // the key means nothing here.
    bool feed(QChar c);
    void backspace();
    bool complete() const { return m_digits.size() == 8; }
    bool empty() const { return m_digits.isEmpty(); }
    // "12/3 /    ": the typed digits in place, blanks where none is typed yet.
    QString text() const;
    // Where the caret stands in text(): after the last typed digit.
    int caret() const;
    // The typed date; invalid while incomplete or when no such day exists.
    QDate date() const;

private:
    bool m_active = false;
    QString m_digits;
};

// Says that a typed text is not a date (a message, through the message service).
void refuseTypedDate(const QString &typed);

// A date box with the mask "##/##/####" (month/day/year). Unfilled places
// read as blanks, so an empty box reads "  /  /    " and counts as no date.
class MaskedDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedDateEdit(QWidget *parent = nullptr);

    static QString emptyText() { return QStringLiteral("  /  /    "); }
    // The text with its blanks (what the windows read and compare).
    QString maskedText() const;
    void setMaskedText(const QString &text);
    bool isEmptyDate() const { return maskedText() == emptyText(); }
    // The date typed, or an invalid QDate when the text is not a date.
    QDate date() const;
    void setDate(const QDate &date);  // an invalid date empties the box

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Ends a typing: keeps a whole date or an emptied box, else refuses the
    // text and puts back what the box held. False when refused.
    bool finishTyping();
    DateTyping m_typing;
    QString m_before;
};

// A date picker ("MM/dd/yyyy", calendar drop-down) that takes a typed date
// through DateTyping instead of editing one part of the shown date at a time.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    // Tab and Shift+Tab leave the picker at once, as they leave a text box;
    // the arrow keys move between its month, day and year.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    bool finishTyping();
    void showTyping();
    DateTyping m_typing;
};

// A time box whose Tab and Shift+Tab leave it at once; the arrow keys move
// between its hour, minutes and AM/PM.
class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    using QTimeEdit::QTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace platform
