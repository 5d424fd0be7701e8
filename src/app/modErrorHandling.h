#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

// A run-time error as the record classes raise it: a number, the place it
// was raised ("clsSearchRecord:Update Method") and a text.
class VbError : public std::runtime_error {
public:
    VbError(int32_t number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
          m_description(description) {}
    int32_t number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
};

// The base that object errors are numbered from.
constexpr int32_t kObjectErrorBase = -2147221504;
// The number raised when the addition of the base overflows.
constexpr int32_t kOverflowError = 6;

// The text of an error number; the client carries no table of texts, so
// every number reads "An unknown error has occurred!".
QString modErrorHandling_ErrorText(int32_t number);

// Raises the error numbered the object-error base plus the given number,
// with the given source and the number's text. Never returns.
[[noreturn]] void modErrorHandling_RaiseError(int32_t number, const QString &source);

// The error a record class's members raise: runs the member's work and
// raises any failure as the object-error base plus 9999 with `source`
// ("clsSearchRecord:AddNew Method"); the underlying reason is shown first
// only when `showReason` is set.
constexpr int32_t kRecordError = 9999;
void modErrorHandling_RunRecordMember(const QString &source, const std::function<void()> &work, bool showReason = false);
