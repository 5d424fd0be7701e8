#pragma once

// What the tests of the request and consultation windows share: a client
// with every window registered, a logged-in user, and the user's ways into
// a window.

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"
#include "packages/PackageFixture.h"
#include "suite/CurrentUser.h"

namespace requesttest {

inline void freshClient()
{
    platform::Forms::instance().reset();
    registerAllForms();
    bindFormSlots(false);
    suite::currentUser().setLoggedIn(QStringLiteral("EMP07"), QStringLiteral("CLERK, ANA"));
}

inline void closeClient()
{
    platform::Forms::instance().reset();
    suite::currentUser().clear();
}

inline bool isOpen(const char *window)
{
    return platform::Forms::instance().existing(QString::fromLatin1(window)) != nullptr;
}

template <class T = QLineEdit>
T *control(QWidget *window, const QString &name)
{
    auto *c = qobject_cast<T *>(platform::controls::find(window, name));
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The user moves into a box with Tab or the mouse.
inline void focusBox(QWidget *window, const QString &name)
{
    QWidget *b = platform::controls::require(window, name);
    b->setFocus(Qt::TabFocusReason);
    if (!b->hasFocus()) {  // a window that is not active gets no focus events of its own
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(b, &in);
    }
}

inline void typeInto(QWidget *window, const QString &name, const QString &text)
{
    focusBox(window, name);
    QTest::keyClicks(platform::controls::require(window, name), text);
}

inline void pressKey(QWidget *window, const QString &name, Qt::Key key)
{
    QTest::keyClick(platform::controls::require(window, name), key);
    QCoreApplication::sendPostedEvents();
}

// The control of the window that has (or gets, once active) the focus.
inline QString focusName(QWidget *window)
{
    QWidget *f = window->focusWidget();
    return f ? f->objectName() : QString();
}

// Rows with these column names, every value a text (a null QString a null).
inline platform::Recordset rowsOf(const QStringList &columns, const QList<QStringList> &rows)
{
    QVector<QVector<QVariant>> values;
    for (const QStringList &r : rows) {
        QVector<QVariant> v;
        for (const QString &s : r)
            v << (s.isNull() ? QVariant() : QVariant(s));
        values << v;
    }
    return platform::Recordset(columns, values);
}

}  // namespace requesttest
