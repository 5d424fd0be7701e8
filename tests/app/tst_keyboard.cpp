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
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/Groups.h"
#include "support/EveryWindow.h"
#include "support/ScriptedMessages.h"

using platform::Form;

namespace {

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Shows the window as the client shows it, a clerk's screen in size.
void showAsTheClientDoes(Form *form)
{
    ScriptedMessages nothingSaid;
    form->resize(form->size().boundedTo(QSize(1366 - 16, 728 - 39)));
    form->showModeless();
    QApplication::processEvents();
}

// Answers every message as a clerk who refuses would (OK, No or Cancel)
// and closes every modal window: for walks whose checks may speak.
class Refusing : public platform::MessageService {
public:
    Refusing() : m_previous(platform::setMessageService(this)) {}
    ~Refusing() override { platform::setMessageService(m_previous); }
    platform::MsgResult message(const QString &, platform::MsgButtons buttons, platform::MsgIcon, const QString &) override
    {
        switch (buttons) {
        case platform::MsgButtons::OK: return platform::MsgResult::OK;
        case platform::MsgButtons::YesNo:
        case platform::MsgButtons::YesNoDefaultNo: return platform::MsgResult::No;
        default: return platform::MsgResult::Cancel;
        }
    }
    int showModal(QDialog *) override { return QDialog::Rejected; }

private:
    platform::MessageService *m_previous;
};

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
        std::unique_ptr<Form> form = windows.open(name);
        ASSERT_NE(form, nullptr);
        showAsTheClientDoes(form.get());
        check(form);
        if (form)
            form->hide();
    }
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
            Refusing clerk;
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
        Refusing clerk;
        QSet<const QObject *> reached;
        QWidget *at = QApplication::focusWidget();
        for (int steps = 0; at && form->isAncestorOf(at) && steps < 3 * 400; ++steps) {
            reached.insert(stopOf(at));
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
            ASSERT_EQ(::describe(at).toStdString(), expected.toStdString());
            EXPECT_TRUE(at->isVisible()) << "the page of " << expected.toStdString() << " is not in sight";
        }
    }
    form.hide();
}
