/*
 * Capitalises letters typed into a window's controls. The filter catches each key press whose text
 * is one lower-case character, swallows it, and sends the same control a copy carrying the
 * capital. m_resending lets that copy through unchanged. Line edits and plain-text edits also get
 * a paste filter doing the same while m_on is set.
 */
#include "registration/KeyPreview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "platform/ui/KeyFilter.h"

namespace registration {

KeyPreview::KeyPreview(QWidget *window) : QObject(window), m_window(window) {}

void KeyPreview::watchChildren()
{
    // Only controls that exist at this call are watched; ones made later are not reached unless it
    // is called again.
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        child->installEventFilter(this);
        // Pasted letters become capitals as typed ones do, while the preview is on.
        if (qobject_cast<QLineEdit *>(child) || qobject_cast<QPlainTextEdit *>(child))
            platform::attachPasteFilter(child, [this](int code) { return m_on ? platform::upperCaseKey(code) : code; });
    }
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_on || m_resending || event->type() != QEvent::KeyPress)
        return false;
    if (qobject_cast<QAbstractButton *>(watched) && !qobject_cast<QAbstractButton *>(watched)->isCheckable())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    const QString upper = text.toUpper();
    // Digits, punctuation and capitals are their own upper case and pass unchanged.
    if (upper == text)
        return false;
    // The capital goes on as if it had been typed, through the control's own filter.
    QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(), key->count());
    m_resending = true;
    QCoreApplication::sendEvent(watched, &capital);
    m_resending = false;
    // The lower-case original is swallowed once its capital has been delivered.
    return true;
}

}  // namespace registration
