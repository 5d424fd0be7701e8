/*
 * Turns failures into numbered VbError exceptions. RaiseError offsets a number by
 * kObjectErrorBase, and RunRecordMember wraps a record member's work so that any VbError or
 * standard exception is raised again as the record error.
 */
#include "app/modErrorHandling.h"

#include <QHash>
#include <exception>

#include "platform/ui/Messages.h"

namespace {

// The client's table of error texts: empty, so every lookup falls back.
const QHash<int32_t, QString> &errorTexts()
{
    static const QHash<int32_t, QString> texts;
    return texts;
}

}  // namespace

QString modErrorHandling_ErrorText(int32_t number)
{
    const auto it = errorTexts().constFind(number);
    if (it != errorTexts().constEnd())
        return it.value();
    return QStringLiteral("An unknown error has occurred!");
}

void modErrorHandling_RaiseError(int32_t number, const QString &source)
{
    // The text is looked up by the number before the base is added.
    const QString text = modErrorHandling_ErrorText(number);
    int32_t raised = 0;
    // The base is negative, so any number below −262144 overflows. For example, 9999 gives
    // −2147211505.
    if (__builtin_add_overflow(number, kObjectErrorBase, &raised))
        throw VbError(kOverflowError, source, QStringLiteral("Overflow"));
    throw VbError(raised, source, text);
}

void modErrorHandling_RunRecordMember(const QString &source, const std::function<void()> &work, bool showReason)
{
    QString reason;
    try {
        work();
        return;
    } catch (const VbError &e) {
        reason = e.description();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    if (showReason)
        platform::msgBox(reason);
    modErrorHandling_RaiseError(kRecordError, source);
}
