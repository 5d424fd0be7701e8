#include "platform/ui/Forms.h"

#include <QFontMetrics>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <algorithm>

#include "platform/ui/Messages.h"
#include "platform/fields/Groups.h"

namespace platform {

QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void addButtonRow(QBoxLayout *layout, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
}

void keepCapitals(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const int at = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(at);
    });
}

Form::Form(const QString &name, QWidget *parent) : QDialog(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Form::~Form()
{
    // The controls outlive this body; their destruction must not reach the
    // tables below, which go first.
    for (const QWidget *w : m_checks.keys())
        disconnect(w, nullptr, this, nullptr);
    for (const QWidget *w : m_noValidation)
        disconnect(w, nullptr, this, nullptr);
    Forms::instance().forget(this);
    Forms::instance().m_activation.removeAll(this);
}

void Form::ensureLoaded()
{
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    onLoad();
    m_loading = false;
    m_loaded = true;
}

void Form::showModeless()
{
    ensureLoaded();
    setModal(false);
    show();
    raise();
    activateWindow();
}

int Form::showModal()
{
    ensureLoaded();
    return platform::showModal(this);
}

bool Form::unload()
{
    if (m_unloading) {
        // Reached again from the close box (QDialog::closeEvent rejects):
        // the window still goes out of sight, or the close would be refused.
        if (isVisible())
            done(result());
        return true;
    }
    if (!onQueryUnload())
        return false;
    m_unloading = true;
    onUnload();
    Forms::instance().forget(this);
    if (isVisible())
        done(result());
    hide();
    deleteLater();
    return true;
}

void Form::showEvent(QShowEvent *event)
{
    ensureLoaded();
    if (!m_fitted && !event->spontaneous()) {
        m_fitted = true;
        if (QScreen *s = screen())
            fitInto(s->availableGeometry());
    }
    QDialog::showEvent(event);
    if (!event->spontaneous())
        focusFirstInput();
    Forms::instance().activate(this);
}

// A window opens ready for typing: unless its load put the focus in a
// control to fill, the focus goes into the first one, before the window
// is shown, so no key typed the moment it appears is lost. Its activate
// step may still move it (to the control its window names).
void Form::focusFirstInput()
{
    QWidget *f = focusWidget();
    if (f && f != this && isInput(f) && f->isEnabled() && f->isVisibleTo(this) && !fields::isLocked(f))
        return;
    if (QWidget *first = firstInput())
        first->setFocus(Qt::OtherFocusReason);
}

void Form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())  // minimising is no closing
        Forms::instance().deactivate(this);
}

bool Form::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && QGuiApplication::platformName() != QLatin1String("offscreen"))
        Forms::instance().activate(this);
    // The window manager frames a window after its first showing: once the
    // frame is known, the window is fitted again with the frame it has.
    if (m_fitted && !m_fittedWithFrame && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && isVisible() && frameGeometry().size() != geometry().size()) {
        m_fittedWithFrame = true;
        if (QScreen *s = screen())
            fitInto(s->availableGeometry());
    }
    return QDialog::event(event);
}

void Form::setLeavingCheck(QWidget *field, LeavingCheck check)
{
    if (!check) {
        m_checks.remove(field);
        return;
    }
    if (!m_checks.contains(field))
        connect(field, &QObject::destroyed, this, [this, field] { m_checks.remove(field); });
    m_checks.insert(field, std::move(check));
}

void Form::setCausesValidation(QWidget *control, bool on)
{
    if (on) {
        m_noValidation.remove(control);
        return;
    }
    if (!m_noValidation.contains(control))
        connect(control, &QObject::destroyed, this, [this, control] { m_noValidation.remove(control); });
    m_noValidation.insert(control);
}

bool Form::causesValidation(const QWidget *control) const
{
    for (const QWidget *w = control; w && w != this; w = w->parentWidget())
        if (m_noValidation.contains(w))
            return false;
    return true;
}

QWidget *Form::checkedField(QWidget *w) const
{
    for (; w && w != this; w = w->parentWidget())
        if (m_checks.contains(w))
            return w;
    return nullptr;
}

bool Form::mayMoveFocusTo(QWidget *to)
{
    QWidget *from = checkedField(focusWidget());
    // While a check runs (its message boxes move the focus) nothing else is checked.
    if (!from || m_checking || !to || to == from || from->isAncestorOf(to) || !causesValidation(to))
        return true;
    const LeavingCheck check = m_checks.value(from);
    m_checking = true;
    bool ok = false;
    try {
        ok = check();
    } catch (...) {
        m_checking = false;
        throw;
    }
    m_checking = false;
    if (!ok && from->isVisible() && from->isEnabled())
        from->setFocus(Qt::OtherFocusReason);  // a message box of the check may have taken it
    return ok;
}

void Form::returnFocus(QWidget *field)
{
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

QWidget *Form::tabStopAfter(QWidget *from, bool next) const
{
    QWidget *start = from ? from : const_cast<Form *>(this);
    QWidget *w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return nullptr;
        if (w->window() == this && w != this && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(this) && !fields::isLocked(w))
            return w;
    }
}

QAbstractButton *Form::escapeButton() const
{
    if (m_cancelButton)
        return m_cancelButton->isEnabled() ? m_cancelButton.data() : nullptr;
    QPushButton *cancel = nullptr;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->window() != this || !b->isVisible() || !b->isEnabled())
            continue;
        const QString caption = QString(b->text()).remove(QLatin1Char('&')).trimmed();
        if (caption.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0)
            return b;
        if (!cancel && caption.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
            cancel = b;
    }
    return cancel;
}

bool Form::isInput(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isCheckable();
    if (qobject_cast<const QTabBar *>(w))
        return false;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w))
        return true;
    // A frame (a scroll area) or anything else that only holds controls.
    return false;
}

QWidget *Form::firstInput() const
{
    QWidget *first = tabStopAfter(nullptr);
    QWidget *at = first;
    for (int steps = 0; at && steps < 2000; ++steps) {
        if (isInput(at))
            return at;
        at = tabStopAfter(at);
        if (at == first)
            break;
    }
    return nullptr;
}

// The control Tab (next) or Shift+Tab would move the focus to.
QWidget *Form::tabTarget(bool next) const
{
    return tabStopAfter(focusWidget(), next);
}

// Tab from the last control of a tab page goes on to the next page (that
// page is shown, its first control gets the focus), Shift+Tab from the first
// control of a page back to the previous page's last one, so Tab alone
// reaches every control of every page. nullptr when the move stays on the
// page or leaves a last (first) page.
QWidget *Form::pageTurnTarget(QWidget *from, bool next) const
{
    if (!from)
        return nullptr;
    QWidget *ahead = tabStopAfter(from, next);
    for (QWidget *p = from->parentWidget(); p && p != this; p = p->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(p);
        if (!tabs || !tabs->currentWidget() || !tabs->currentWidget()->isAncestorOf(from)
            || (ahead && tabs->currentWidget()->isAncestorOf(ahead)))
            continue;
        for (int page = tabs->currentIndex() + (next ? 1 : -1); page >= 0 && page < tabs->count(); page += next ? 1 : -1) {
            if (!tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                continue;
            if (QWidget *found = stopOnPage(tabs->widget(page), next))
                return found;
        }
        return nullptr;
    }
    return nullptr;
}

// The first (last) control of a tab page in Tab order; they are out of
// sight until the page is shown. nullptr when the page has none.
QWidget *Form::stopOnPage(QWidget *content, bool first) const
{
    QWidget *found = nullptr;
    for (QWidget *w = const_cast<Form *>(this)->nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!content->isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || fields::isLocked(w) || !w->isVisibleTo(content))
            continue;
        found = w;
        if (first)
            break;
    }
    return found;
}

// The pages of a tab control are one run of controls to Tab: entered by Tab
// from a control before them, the run starts at the first page, entered by
// Shift+Tab from a control after them at the last, whichever page is in
// sight (a window may open on a later one). Without this the pages before
// the one in sight were never reached by Tab. Turns that page into sight and
// returns the tab control turned (nullptr when none was), with the page it
// showed before in *was.
QTabWidget *Form::turnToEndPage(QWidget *from, QWidget *target, bool next, int *was)
{
    if (!from || !target)
        return nullptr;
    QTabWidget *entered = nullptr;
    for (QWidget *p = target->parentWidget(); p && p != this; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p); tabs && !tabs->isAncestorOf(from))
            entered = tabs;  // the outermost one Tab enters
    if (!entered)
        return nullptr;
    const int count = entered->count();
    for (int i = 0; i < count; ++i) {
        const int page = next ? i : count - 1 - i;
        if (!entered->isTabEnabled(page) || !entered->isTabVisible(page) || !stopOnPage(entered->widget(page), next))
            continue;
        if (page == entered->currentIndex())
            return nullptr;
        *was = entered->currentIndex();
        entered->setCurrentIndex(page);
        return entered;
    }
    return nullptr;
}

bool Form::focusNextPrevChild(bool next)
{
    if (QWidget *onPage = pageTurnTarget(focusWidget(), next)) {
        if (!m_checks.isEmpty() && !mayMoveFocusTo(onPage))
            return true;
        for (QWidget *p = onPage->parentWidget(); p && p != this; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(onPage)) {
                        tabs->setCurrentIndex(i);
                        break;
                    }
        if (onPage->isVisible() && onPage->isEnabled()) {
            onPage->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    QWidget *target = tabTarget(next);
    int turnedFrom = -1;
    QTabWidget *turned = turnToEndPage(focusWidget(), target, next, &turnedFrom);
    if (turned)
        target = tabTarget(next);
    if (!m_checks.isEmpty() && !mayMoveFocusTo(target)) {
        if (turned)
            turned->setCurrentIndex(turnedFrom);  // the focus stays: so does the page in sight
        return true;  // the key is used up; the focus stays
    }
    if (!target)
        return QDialog::focusNextPrevChild(next);
    // Locked boxes are passed over: nothing can be typed there.
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Form::fitInto(const QRect &available)
{
    // Until the window manager has framed the window (before and during its
    // first showing) the frame is not known: allow a usual one.
    const QSize known = frameGeometry().size() - geometry().size();
    const bool framed = isVisible() && !known.isNull();
    const QSize frame = framed ? known : QSize(16, 39);
    const QSize room = available.size() - frame;
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    QRect outer = frameGeometry();
    if (!framed)
        outer = QRect(pos(), size() + frame);
    if (!available.contains(outer)) {
        const int x = std::clamp(outer.x(), available.left(), std::max(available.left(), available.right() - outer.width() + 1));
        const int y = std::clamp(outer.y(), available.top(), std::max(available.top(), available.bottom() - outer.height() + 1));
        move(x, y);
    }
}

int Form::captionWidth() const
{
    // Window managers draw titles a little larger than the dialog's text.
    QFont title = QApplication::font();
    title.setBold(true);
    const int iconAndButtons = 110;
    return QFontMetrics(title).horizontalAdvance(windowTitle()) + iconAndButtons;
}

void Form::closeEvent(QCloseEvent *event)
{
    if (m_hideOnClose || m_unloading) {
        QDialog::closeEvent(event);
        return;
    }
    if (!onQueryUnload()) {
        event->ignore();
        return;
    }
    m_unloading = true;
    onUnload();
    Forms::instance().forget(this);
    QDialog::closeEvent(event);
    deleteLater();
}

void Form::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next field, as Tab would (line edits pass Enter on
    // after their own handler ran); QDialog would press the default button.
    // Escape presses the cancel button: the one the window named, else its
    // "Close" or "Cancel" button in sight; it does nothing otherwise unless
    // the window handles it itself. An Escape that closes something open
    // (a drop-down's list, a grid's cell editor) never gets here.
    if (event->key() == Qt::Key_Escape) {
        if (QAbstractButton *cancel = escapeButton()) {
            cancel->click();
            return;
        }
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A command button is pressed; option buttons and check boxes move on
        // like a text box, so the next value typed lands in the next field.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

Forms &Forms::instance()
{
    static Forms forms;
    return forms;
}

void Forms::registerForm(const QString &name, Factory factory)
{
    m_factories.insert(name.toLower(), std::move(factory));
}

bool Forms::isRegistered(const QString &name) const
{
    return m_factories.contains(name.toLower());
}

Form *Forms::form(const QString &name)
{
    const QString key = name.toLower();
    if (Form *f = m_instances.value(key))
        return f;
    Form *f = create(name);
    if (f)
        m_instances.insert(key, f);
    return f;
}

Form *Forms::formOrSayNotAvailable(const QString &name)
{
    if (Form *f = form(name))
        return f;
    msgBox(kNotAvailable, MsgButtons::OK, MsgIcon::Information);
    return nullptr;
}

Form *Forms::existing(const QString &name) const
{
    return m_instances.value(name.toLower());
}

Form *Forms::create(const QString &name) const
{
    const auto it = m_factories.constFind(name.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    return it.value()();
}

void Forms::forget(Form *form)
{
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        if (it.value() == form || it.value().isNull())
            it = m_instances.erase(it);
        else
            ++it;
    }
}

Form *Forms::activeForm() const
{
    for (auto it = m_activation.crbegin(); it != m_activation.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

void Forms::activate(Form *form)
{
    if (!form || !form->isVisible() || activeForm() == form)
        return;
    m_activation.removeAll(form);
    m_activation.removeAll(nullptr);
    m_activation.append(form);
    form->onActivate();
}

void Forms::deactivate(Form *form)
{
    m_activation.removeAll(nullptr);
    const bool wasActive = !m_activation.isEmpty() && m_activation.last() == form;
    m_activation.removeAll(form);
    if (!wasActive)
        return;
    if (Form *below = activeForm()) {
        // What lay under it becomes active again: it goes last, so the
        // list stays in the order of activation.
        m_activation.removeAll(below);
        m_activation.append(below);
        below->onActivate();
    }
}

void Forms::unloadAll()
{
    m_activation.clear();
    const auto instances = m_instances;
    for (const QPointer<Form> &f : instances)
        if (f)
            delete f.data();
    m_instances.clear();
}

void Forms::reset()
{
    unloadAll();
    m_factories.clear();
}

}  // namespace platform
