#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "platform/fields/Groups.h"

namespace platform {

namespace {

QWidget *deepestFocusProxy(QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

bool takesFocus(QWidget *w, Qt::FocusPolicy policy)
{
    const QWidget *f = deepestFocusProxy(w);
    return (w->focusPolicy() & policy) == policy && (f->focusPolicy() & policy) == policy;
}

// The widget a click on `w` would give the focus to, as Qt decides it: the
// first enabled widget from `w` up that takes the focus by a click; none
// when the click lands inside the widget that has the focus already.
QWidget *clickFocusTarget(QWidget *w, QWidget *focused)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p->isEnabled() && takesFocus(p, Qt::ClickFocus))
            return deepestFocusProxy(p);
        if (p->isWindow())
            break;
        if (focused && deepestFocusProxy(p) == focused)
            break;
    }
    return nullptr;
}

// The widget a shortcut delivered to `w` would give the focus to: a
// button's mnemonic focuses the button, a label's its buddy.
QWidget *shortcutFocusTarget(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->buddy() ? deepestFocusProxy(label->buddy()) : nullptr;
    if (qobject_cast<QAbstractButton *>(w) && w->focusPolicy() != Qt::NoFocus)
        return deepestFocusProxy(w);
    return nullptr;
}

}  // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The last net under every handler: what escapes one is told, and the
    // program and its windows, with whatever was typed, go on.
    QString what;
    try {
        return deliver(receiver, event);
    } catch (const DbError &e) {
        what = e.message();
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = QStringLiteral("an unknown error");
    }
    static bool telling = false;  // a failure while the message is up is not told over it
    if (telling) {
        qWarning("Not done: %s", qUtf8Printable(what));
        return false;
    }
    telling = true;
    msgBox(QStringLiteral("This could not be done: %1\nThe window stays open with everything typed in it.").arg(what),
           MsgButtons::OK, MsgIcon::Critical);
    telling = false;
    return false;
}

bool Application::deliver(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ReadOnlyChange && receiver->isWidgetType()) {
        // Every box that stops or starts taking typing shows it, in every window.
        const bool done = QApplication::notify(receiver, event);
        fields::showLockedLook(static_cast<QWidget *>(receiver));
        return done;
    }
    if (!receiver->isWidgetType()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease
            && type != QEvent::Shortcut))
        return QApplication::notify(receiver, event);

    auto *w = static_cast<QWidget *>(receiver);
    auto *form = qobject_cast<Form *>(w->window());
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt gives the focus for a user's press (a spontaneous one) before any
        // widget sees it: the check runs here, before that.
        m_refusedPressIn = nullptr;
        if (form && event->spontaneous() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            QWidget *to = clickFocusTarget(w, form->focusWidget());
            if (to && !form->mayMoveFocusTo(to)) {
                m_refusedPressIn = form;
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_refusedPressIn && m_refusedPressIn == w->window() && event->spontaneous()) {
            m_refusedPressIn = nullptr;
            return true;
        }
        break;
    case QEvent::Shortcut:
        if (form) {
            QWidget *to = shortcutFocusTarget(w);
            if (to && to != form->focusWidget() && !form->mayMoveFocusTo(to))
                return true;
        }
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

}  // namespace platform
