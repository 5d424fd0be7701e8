#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "platform/ui/Forms.h"
#include "platform/start/CommandLine.h"
#include "support/EveryWindow.h"
#include "support/ScriptedMessages.h"

namespace tst_screenfit {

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
    EveryWindow windows;
    const QSize room = kWorkArea.size() - kFrame;
    ASSERT_GT(windows.names().size(), 10);
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Form> form = windows.open(name);  // opening a window asks nothing
        ASSERT_NE(form, nullptr);
        if (form->layout())
            form->layout()->activate();
        form->fitInto(kWorkArea);
        const QSize smallest = form->minimumSize().expandedTo(form->minimumSizeHint());
        EXPECT_LE(smallest.width(), room.width()) << "cannot be made narrow enough";
        EXPECT_LE(smallest.height(), room.height()) << "cannot be made low enough";
        EXPECT_LE(form->width(), room.width()) << "opens wider than the screen";
        EXPECT_LE(form->height(), room.height()) << "opens higher than the screen";
        // A picture of each window as it opens, to look at: SCREENFIT_PICTURES=<folder>.
        if (const QString folder = qEnvironmentVariable("SCREENFIT_PICTURES"); !folder.isEmpty())
            form->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Every registered window shown in a real X display whose window manager
// frames it and keeps a task bar free (tests/support/xdisplay): the window
// and its frame lie inside the work area. Elsewhere (offscreen) it is skipped.
TEST(ScreenFitOnDisplay, EveryWindowFitsTheWorkAreaWithItsFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display with a window manager: run through tests/support/xdisplay";
    EveryWindow windows;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen->availableGeometry();
    ASSERT_LT(workArea.height(), screen->geometry().height()) << "no task bar is kept free";
    QMargins frame(2, 25, 2, 2);  // till a framed window shows the window manager's own
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<Form> form = windows.open(name);
        ASSERT_NE(form, nullptr);
        {
            ScriptedMessages nothingSaid;
            form->show();
            // Until the window manager has framed and placed it.
            QElapsedTimer waited;
            waited.start();
            const bool frameless = form->windowFlags().testFlag(Qt::FramelessWindowHint);
            while (!frameless && waited.elapsed() < 3000 && form->frameGeometry().size() == form->geometry().size())
                QTest::qWait(20);
            QTest::qWait(100);
        }
        // A window whose frame Qt has not learnt yet counts the frame the
        // window manager gave the others. While the window manager is still
        // placing it, on a loaded machine, Qt may report a frame of no size
        // (negative): that is no frame yet either.
        const auto outerFrame = [&] {
            QRect outer = form->frameGeometry();
            if (outer.isValid() && outer.size() != form->geometry().size())
                frame = QMargins(form->geometry().left() - outer.left(), form->geometry().top() - outer.top(),
                                 outer.right() - form->geometry().right(), outer.bottom() - form->geometry().bottom());
            else if (!form->windowFlags().testFlag(Qt::FramelessWindowHint))
                outer = form->geometry().marginsAdded(frame);
            return outer;
        };
        // The window manager's placing and the window's fit after it arrive
        // as events of their own: a loaded machine may show a moment between.
        QRect outer = outerFrame();
        QElapsedTimer settling;
        settling.start();
        while (!workArea.contains(outer) && settling.elapsed() < 5000) {
            QTest::qWait(50);
            outer = outerFrame();
        }
        EXPECT_TRUE(workArea.contains(outer)) << "frame " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                              << outer.height() << " outside the work area " << workArea.width() << "x"
                                              << workArea.height();
        if (const QString folder = qEnvironmentVariable("SCREENFIT_PICTURES"); !folder.isEmpty())
            screen->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        form->hide();
    }
}

// A refusal of many long lines (a settings file full of faults) shows the
// first lines and how many more in its box, which fits the work area with
// its button; the box of a few lines shows them all.
TEST(ScreenFit, ARefusalOfManyLinesFitsTheScreen)
{
    const QSize room = kWorkArea.size() - kFrame;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("The key prot%1 in the [database] group of ~/.config/ZORVIK/ostrevanic.ini (line %1) is not "
                                "a setting of the client (did you mean port?); its settings are backend, data, host, port, "
                                "name, user, passwordFile, sslmode, sslrootcert.")
                     .arg(i);
    const QString head = QStringLiteral("The database settings are not valid; nothing was opened or created.");
    for (const int count : {1, 8, 9, 40}) {
        SCOPED_TRACE(count);
        const QString text = platform::boxListText(head, lines.mid(0, count), QStringLiteral("on standard error"));
        const int shown = std::min(count, platform::kBoxLines);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(text.contains(lines.at(i)), i < shown) << i;
        EXPECT_EQ(text.contains(QStringLiteral("... and %1 more (the whole list is on standard error).").arg(count - shown)),
                  count > shown);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ostrevanic Medicine"), text, QMessageBox::Ok);
        box.adjustSize();
        EXPECT_LE(box.height(), room.height());
        EXPECT_LE(box.width(), room.width());
    }
}

}  // namespace tst_screenfit
