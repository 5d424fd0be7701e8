#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/Groups.h"
#include "support/EveryWindow.h"
#include "support/RefusingClerk.h"
#include "support/ScriptedMessages.h"

namespace tst_keyboard {

using platform::Form;

namespace {

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Every tab page of the window shown in turn (the first state: as opened).
template <class Step>
void onEveryPage(Form *form, Step step)
{
    step();
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        const int was = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == was || !tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            step();
        }
        tabs->setCurrentIndex(was);
    }
}

// The Alt key of a caption ("&Save": S); 0 when it has none.
QChar altKey(const QString &caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty())
        return {};
    return QChar(key[0].key() & 0xFFFF).toUpper();
}

// What Tab has to reach of a control: the control, or for an option of an
// exclusive group the group (Tab enters a group at its chosen option, the
// arrow keys move within it).
const QObject *stopOf(QWidget *w)
{
    if (auto *option = qobject_cast<QRadioButton *>(w)) {
        if (option->group())
            return option->group();
        if (option->autoExclusive())
            return option->parentWidget();
    }
    return w;
}

bool isCloseCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    return caption.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0
           || caption.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0;
}

// Opens every registered window in turn, shown as the client shows it, and
// hands it to `check`; a window still there afterwards is hidden (`check`
// releases one that deleted itself on closing).
void onEveryShownWindow(const std::function<void(std::unique_ptr<Form> &)> &check)
{
    EveryWindow windows;
    for (const QString &name : windows.names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<Form> form = windows.openShown(name);
        ASSERT_NE(form, nullptr);
        check(form);
        if (form)
            form->hide();
    }
}

// A key as the clerk presses it: to the window that has the keyboard (an
// open drop-down list takes it while it is open, else the window), which
// hands it to its control with the focus.
void press(Form *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *list = QApplication::activePopupWidget();
    QTest::keyClick(list ? list->windowHandle() : form->windowHandle(), key, modifiers);
    QApplication::processEvents();
}

// Whether Escape closes the window when nothing in it is open: it has a
// Cancel or Close in sight.
bool escapeCloses(Form *form)
{
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(form) && b->isEnabled() && isCloseCaption(b->text()))
            return true;
    return false;
}

// Shows the tab page that holds `w`.
void bringIntoSight(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(w))
                    tabs->setCurrentIndex(i);
    QApplication::processEvents();
}

// Clicks the data cells of the grid's first data row until one opens a
// cell editor with the focus in it; its cell, or (-1, -1).
QPoint openACellEditor(platform::Grid *grid)
{
    const int row = grid->fixedRows();
    for (int col = grid->fixedCols(); col < grid->cols(); ++col) {
        const QRect cell = grid->cellRect(row, col);
        if (cell.isEmpty())
            continue;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, cell.center()));
        QApplication::processEvents();
        QWidget *open = grid->openCellEditor();
        QWidget *focus = QApplication::focusWidget();
        if (open && focus && (focus == open || open->isAncestorOf(focus)))
            return {grid->col(), grid->row()};
    }
    return {-1, -1};
}

}  // namespace

// Every registered window opens with the focus in a control to fill, so
// what a clerk types the moment it appears lands there.
TEST(Keyboard, EveryWindowOpensWithTheFocusInAControlToFill)
{
    onEveryShownWindow([](std::unique_ptr<Form> &form) {
        if (form->firstInput()) {
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && form->isAncestorOf(focus) && Form::isInput(focus) && focus->isEnabled()
                        && !platform::fields::isLocked(focus))
                << "the focus is on " << describe(focus).toStdString();
        }
    });
}

// One Alt key presses one command: no two buttons (or menu titles, or items
// of one menu) of a window that are in sight together share it.
TEST(Keyboard, NoTwoCommandsOfAWindowShareAnAltKey)
{
    onEveryShownWindow([](std::unique_ptr<Form> &form) {
        QStringList clashes;
        const auto clash = [&clashes](QHash<QChar, QString> &seen, const QString &caption) {
            const QChar key = altKey(caption);
            if (key.isNull())
                return;
            if (seen.contains(key)) {
                const QString pair = QStringLiteral("Alt+%1: \"%2\" and \"%3\"").arg(key, seen.value(key), caption);
                if (!clashes.contains(pair))
                    clashes << pair;
            } else {
                seen.insert(key, caption);
            }
        };
        onEveryPage(form.get(), [&] {
            QHash<QChar, QString> seen;
            for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
                if (b->isVisibleTo(form.get()))
                    clash(seen, b->text());
            for (QMenuBar *bar : form->findChildren<QMenuBar *>())
                for (QAction *a : bar->actions())
                    if (a->isVisible())
                        clash(seen, a->text());
        });
        for (QMenu *menu : form->findChildren<QMenu *>()) {
            QHash<QChar, QString> seen;
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    clash(seen, a->text());
        }
        EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();
    });
}

// Escape closes every window that has a Cancel or Close button in sight.
TEST(Keyboard, EscapeClosesEveryWindowWithACancelOrClose)
{
    onEveryShownWindow([](std::unique_ptr<Form> &form) {
        bool closes = false;
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
            closes = closes || (b->isVisibleTo(form.get()) && b->isEnabled() && isCloseCaption(b->text()));
        if (!closes)
            return;
        QPointer<Form> shown(form.get());
        {
            RefusingClerk clerk;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && form->isAncestorOf(focus) ? focus : form.get(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        EXPECT_TRUE(!shown || !shown->isVisible()) << "Escape left it open";
        if (!shown)
            (void)form.release();  // closing deleted it
    });
}

// Tab alone, from the control that has the focus when the window opens,
// reaches every control of every tab page that takes typing or a pick.
// A leaving check that refuses the empty box is stepped over as a clerk
// would, by filling it: the walk moves on by code there.
TEST(Keyboard, TabReachesEveryControlOfEveryPage)
{
    onEveryShownWindow([](std::unique_ptr<Form> &form) {
        QHash<const QObject *, QWidget *> inputs;
        onEveryPage(form.get(), [&] {
            for (QWidget *w : form->findChildren<QWidget *>())
                if (Form::isInput(w) && w->isVisibleTo(form.get()) && w->isEnabled() && !w->focusProxy()
                    && (w->focusPolicy() & Qt::TabFocus) && !platform::fields::isLocked(w))
                    inputs.insert(stopOf(w), w);
        });
        if (inputs.isEmpty())
            return;
        // Back as opened: the page it opens on, the focus in its first control.
        if (QWidget *first = form->firstInput())
            first->setFocus(Qt::OtherFocusReason);
        RefusingClerk clerk;
        QSet<const QObject *> reached;
        QWidget *at = QApplication::focusWidget();
        // Tab goes round the window for ever: the walk ends once it has
        // reached every control, or, where it never reaches one, after
        // going three times round the largest window.
        int found = 0;
        for (int steps = 0; at && form->isAncestorOf(at) && steps < 3 * 400; ++steps) {
            const QObject *stop = stopOf(at);
            if (inputs.contains(stop) && !reached.contains(stop))
                ++found;
            reached.insert(stop);
            if (found == inputs.size())
                break;
            QTest::keyClick(at, Qt::Key_Tab);
            QApplication::processEvents();
            QWidget *now = QApplication::focusWidget();
            if (now == at) {
                // Refused by a check: on by code, which runs none.
                if (QWidget *next = form->tabStopAfter(at))
                    next->setFocus(Qt::TabFocusReason);
                now = QApplication::focusWidget();
            }
            at = now;
        }
        QStringList missed;
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
            if (!reached.contains(it.key()))
                missed << describe(it.value());
        missed.sort();
        EXPECT_TRUE(missed.isEmpty()) << "Tab never reaches " << missed.join(QStringLiteral(", ")).toStdString();
    });
}

// The pages are one run of controls whichever page is in sight: Tab from
// the box above them starts at the first page, Shift+Tab from the box below
// at the last, and each step shows the page of the control it reaches. A
// window opening on its second page lost its first page to Tab before.
TEST(Keyboard, TabEntersThePagesAtTheFirstAndShiftTabAtTheLast)
{
    using namespace platform::fields;
    using namespace platform::fields::describe;
    static const FormDescription d{"frmPagesFixture",
                                   "Pages",
                                   {text("txtAbove", "Above"),
                                    tabs("tabPages", {tab("One", {text("txtOne1", "One 1"), text("txtOne2", "One 2")}),
                                                      tab("Two", {text("txtTwo", "Two")}),
                                                      tab("Three", {text("txtThree", "Three")})}),
                                    text("txtBelow", "Below")}};
    DescribedForm form(d);
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("tabPages"));
    ASSERT_NE(pages, nullptr);
    pages->setCurrentIndex(1);  // opens on a later page
    showAsTheClientDoes(&form);

    const struct {
        const char *from;
        Qt::Key key;
        QStringList walk;
    } cases[] = {
        {"txtAbove", Qt::Key_Tab, {"txtOne1", "txtOne2", "txtTwo", "txtThree", "txtBelow"}},
        {"txtBelow", Qt::Key_Backtab, {"txtThree", "txtTwo", "txtOne2", "txtOne1", "txtAbove"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        pages->setCurrentIndex(1);
        form.findChild<QWidget *>(QString::fromLatin1(c.from))->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        for (const QString &expected : c.walk) {
            QWidget *at = QApplication::focusWidget();
            for (int steps = 0; steps < 4; ++steps) {  // over the tab bar and the page's frame
                QTest::keyClick(at, c.key);
                QApplication::processEvents();
                at = QApplication::focusWidget();
                if (!at || Form::isInput(at))
                    break;
            }
            ASSERT_EQ(tst_keyboard::describe(at).toStdString(), expected.toStdString());
            EXPECT_TRUE(at->isVisible()) << "the page of " << expected.toStdString() << " is not in sight";
        }
    }
    form.hide();
}

// Escape while a grid's cell editor is open closes only the editor: the
// window stays, the cell keeps the value it had (also once the cursor moves
// on, where a cell stores what its editor holds), the focus is back on the
// grid; a second Escape does what Escape does in the window (its Cancel or
// Close). Every registered window with an editable grid; the package grid
// takes typing for the open package "67" only, so the clerk names it first.
TEST(Keyboard, EscapeInACellEditorClosesOnlyTheEditor)
{
    QStringList edited;
    onEveryShownWindow([&edited](std::unique_ptr<Form> &form) {
        QList<platform::Grid *> grids;
        for (platform::Grid *g : form->findChildren<platform::Grid *>())
            if (!g->cellEditors().isEmpty())
                grids << g;
        if (grids.isEmpty())
            return;
        RefusingClerk clerk;
        if (auto *package = form->findChild<QLineEdit *>(QStringLiteral("txtPackageCode"))) {
            package->setFocus();
            QTest::keyClicks(package, QStringLiteral("67"));
            QTest::keyClick(package, Qt::Key_Return);
        }
        const bool closes = escapeCloses(form.get());
        QPointer<Form> shown(form.get());
        for (platform::Grid *grid : grids) {
            SCOPED_TRACE(grid->objectName().toStdString());
            bringIntoSight(grid);
            const QPoint cell = openACellEditor(grid);
            ASSERT_NE(cell.x(), -1) << "no cell opens its editor";
            const int row = cell.y(), col = cell.x();
            const QString before = grid->textMatrix(row, col);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75"));
            press(form.get(), Qt::Key_Escape);
            ASSERT_TRUE(shown && shown->isVisible()) << "Escape in the cell editor closed the window";
            EXPECT_EQ(grid->openCellEditor(), nullptr) << "the editor is still open";
            EXPECT_EQ(QApplication::focusWidget(), grid);
            EXPECT_EQ(grid->textMatrix(row, col).toStdString(), before.toStdString());
            // Leaving the cell stores nothing typed before the Escape.
            grid->setCurrentCell(row + 1 < grid->rows() ? row + 1 : row - 1, col);
            EXPECT_EQ(grid->textMatrix(row, col).toStdString(), before.toStdString()) << "stored on leaving the cell";
            grid->cancelEdit();
            grid->setFocus();
        }
        edited << form->objectName();
        press(form.get(), Qt::Key_Escape);
        if (closes)
            EXPECT_TRUE(!shown || !shown->isVisible()) << "the second Escape left the window open";
        else
            EXPECT_TRUE(shown && shown->isVisible()) << "Escape closed a window without a Cancel or Close";
        if (!shown)
            (void)form.release();  // closing deleted it
    });
    // The package grid, the additional charges and the examination record's item grids.
    for (const char *name : {"frmPERegister", "frmPostCharge", "frmPETolmaven"})
        EXPECT_TRUE(edited.contains(QLatin1String(name))) << name << " has no cell editor to check";
}

// Escape while a drop-down's list is open closes only the list: the window
// stays. Every drop-down of every registered window, opened as a clerk
// does (F4; a date picker's arrow), its calendar too.
TEST(Keyboard, EscapeInAnOpenListClosesOnlyTheList)
{
    int lists = 0;
    onEveryShownWindow([&lists](std::unique_ptr<Form> &form) {
        RefusingClerk clerk;
        QPointer<Form> shown(form.get());
        for (QWidget *dropDown : form->findChildren<QWidget *>()) {
            auto *combo = qobject_cast<QComboBox *>(dropDown);
            auto *picker = qobject_cast<QDateEdit *>(dropDown);
            if (!(combo || (picker && picker->calendarPopup())) || !dropDown->isVisible() || !dropDown->isEnabled())
                continue;
            SCOPED_TRACE(dropDown->objectName().toStdString());
            dropDown->setFocus(Qt::OtherFocusReason);
            if (combo)
                press(form.get(), Qt::Key_F4);
            else  // a date picker's calendar opens from its arrow
                QTest::mouseClick(dropDown, Qt::LeftButton, {}, QPoint(dropDown->width() - 6, dropDown->height() / 2));
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "its list does not open";
            ++lists;
            press(form.get(), Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is still open";
            ASSERT_TRUE(shown && shown->isVisible()) << "Escape in the open list closed the window";
        }
    });
    EXPECT_GT(lists, 0);
}

}  // namespace tst_keyboard
