#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractScrollArea>
#include <QLayout>
#include <QTabWidget>
#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "support/EveryWindow.h"
#include "support/ScriptedMessages.h"

namespace tst_tabchains {

using platform::Form;
using platform::Forms;

namespace {

QString describe(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Where a control is seen in the window: a control of a scrolled page is
// held within the part of the page in sight.
QRect placeOf(QWidget *w, Form *form)
{
    QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area || w == area)
            continue;
        const QRect sight(area->viewport()->mapTo(form, QPoint(0, 0)), area->viewport()->size());
        r.setTop(std::clamp(r.top(), sight.top(), sight.bottom()));
        r.setBottom(std::clamp(r.bottom(), r.top(), sight.bottom()));
    }
    return r;
}

// The faults of one window's Tab chain, walked from its first control to
// its last: a step into a locked box, or a step back up the window (to a
// control wholly above the one left that does not start right of it: a
// new column may start higher up, the same column may not).
QStringList tabChainFaults(Form *form)
{
    QStringList faults;
    QWidget *first = form->tabStopAfter(nullptr);
    QWidget *at = first;
    for (int steps = 0; at && steps < 1000; ++steps) {
        if (platform::fields::isLocked(at))
            faults << QStringLiteral("stops in the locked box %1").arg(describe(at));
        QWidget *next = form->tabStopAfter(at);
        if (!next || next == first)
            break;
        const QRect here = placeOf(at, form);
        const QRect there = placeOf(next, form);
        if (there.bottom() < here.top() && there.left() <= here.right() - here.width() / 2)
            faults << QStringLiteral("jumps back up from %1 to %2").arg(describe(at), describe(next));
        at = next;
    }
    return faults;
}

}  // namespace

// Every registered window, opened as the client opens it: Tab (and Enter,
// which moves as Tab does) walks its controls in reading order, top to
// bottom and left to right, and never stops in a box nothing can be typed in.
TEST(TabChains, EveryWindowIsEnteredInReadingOrder)
{
    EveryWindow windows;
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Form> form = windows.open(name);
        ASSERT_NE(form, nullptr);
        {
            ScriptedMessages nothingSaid;
            form->resize(form->size().boundedTo(QSize(1366 - 16, 728 - 39)));
            form->show();
            QApplication::processEvents();
        }
        // Every page of every tab panel in turn.
        QStringList faults = tabChainFaults(form.get());
        for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                for (const QString &fault : tabChainFaults(form.get()))
                    if (!faults.contains(fault))
                        faults << fault;
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        form->hide();
    }
}

}  // namespace tst_tabchains
