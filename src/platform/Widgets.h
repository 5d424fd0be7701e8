#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform {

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
};

}  // namespace platform
