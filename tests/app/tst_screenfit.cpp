#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/Forms.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

using platform::Form;
using platform::Forms;

namespace {

// The work area of the smallest screen the clinic uses: 1366x768 less a task bar.
const QRect kWorkArea(0, 0, 1366, 768 - 40);
// A usual window frame: borders and a title bar.
const QSize kFrame(16, 39);

}  // namespace

// Every registered window, opened as the client opens it, fits the work area
// or lets its content scroll: windows still to come are held to it too.
TEST(ScreenFit, EveryRegisteredWindowFitsOrScrolls)
{
    TestDatabase database;
    Forms::instance().reset();
    registerAllForms();
    bindFormSlots(true);
    suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("DELA CRUZ, JUAN"));
    const QSize room = kWorkArea.size() - kFrame;
    QStringList names = Forms::instance().names();
    names.sort();
    ASSERT_GT(names.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        Form *form = Forms::instance().create(name);
        ASSERT_NE(form, nullptr);
        {
            ScriptedMessages nothingSaid;  // opening a window asks nothing
            form->ensureLoaded();
            if (form->layout())
                form->layout()->activate();
            form->fitInto(kWorkArea);
        }
        const QSize smallest = form->minimumSize().expandedTo(form->minimumSizeHint());
        EXPECT_LE(smallest.width(), room.width()) << "cannot be made narrow enough";
        EXPECT_LE(smallest.height(), room.height()) << "cannot be made low enough";
        EXPECT_LE(form->width(), room.width()) << "opens wider than the screen";
        EXPECT_LE(form->height(), room.height()) << "opens higher than the screen";
        // A picture of each window as it opens, to look at: SCREENFIT_PICTURES=<folder>.
        if (const QString folder = qEnvironmentVariable("SCREENFIT_PICTURES"); !folder.isEmpty())
            form->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        delete form;
    }
    Forms::instance().reset();
    suite::currentUser().clear();
}
