#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QRect;
class QTabWidget;

namespace platform {

// A command button of a window. Enter on another field moves on to the next
// field instead of pressing it (see Form::keyPressEvent).
QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent = nullptr);
// Adds to `layout` a row of these command buttons, at its right.
void addButtonRow(QBoxLayout *layout, std::initializer_list<QPushButton *> buttons);
// Keeps what is typed or pasted into the box in capitals, the caret where it was.
void keepCapitals(QLineEdit *box);

// A window of the client. Its objectName is the window's name and each
// control's objectName the control's name. The load step (onLoad) runs once,
// when the window is first shown or first reached through the runtime; the
// activate step (onActivate) each time the window becomes the active one.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(const QString &name, QWidget *parent = nullptr);
    ~Form() override;

    void ensureLoaded();
    bool isLoadedStep() const { return m_loaded; }

    // Modeless: shows it, or brings it forward when it is already shown.
    void showModeless();
    // Modal, through the message service; returns the dialog's result.
    int showModal();
    // Hides the window and keeps its state.
    void hideForm() { hide(); }
    // Runs the unload step and deletes the window; the runtime then makes a
    // new default instance on next use. Returns false when onQueryUnload
    // refused.
    bool unload();

    // Companion windows hide on the close box instead of unloading.
    void setHideOnClose(bool on) { m_hideOnClose = on; }
    // The window's cancel button: Escape presses it (while it is enabled).
    // A window that names none has Escape press its "Close" (else its
    // "Cancel") button in sight, while it is enabled.
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }

    // Leaving checks. `check` runs when the focus is about to leave `field`
    // (or a control inside it) for another control of this window that
    // validates: by Tab, Enter, a click, or a button's or label's shortcut.
    // Returning false keeps the focus in the field and the key or click that
    // would have moved it does nothing. An empty check removes it. Code that
    // calls setFocus itself runs no check.
    using LeavingCheck = std::function<bool()>;
    void setLeavingCheck(QWidget *field, LeavingCheck check);
    // A control that does not validate (a "&Cancel" button): moving the
    // focus to it, or to anything inside it, runs no leaving check.
    void setCausesValidation(QWidget *control, bool on);
    bool causesValidation(const QWidget *control) const;
    // Runs the check of the field that has the focus as the focus is about
    // to move to `to`; true when the move may go on.
    bool mayMoveFocusTo(QWidget *to);
    // Puts the focus back into `field` once the event that took it away has
    // been handled: a check that lets the move happen and then wants the
    // user back in the box (the control-number checks).
    void returnFocus(QWidget *field);
    // Shrinks the window to the screen's work area (its frame included) and
    // moves it inside; done at the first showing on the window's screen, so
    // a window laid out for a larger screen still opens whole.
    void fitInto(const QRect &available);
    // The control Tab (next) or Shift+Tab moves to from `from` (nullptr:
    // from the window): enabled and shown, taking Tab, never a locked
    // (read-only) box; nullptr when there is none.
    QWidget *tabStopAfter(QWidget *from, bool next = true) const;
    // The first control in Tab order that takes what a clerk types or
    // picks (see isInput); nullptr when the window has none.
    QWidget *firstInput() const;
    // Whether a control takes what a clerk types or picks: a box, a list or
    // grid, an option or a check box; not a frame, a page's tab or a button.
    static bool isInput(const QWidget *w);
    // The width a title bar needs to show the window's caption whole, with
    // its icon and buttons: a small fixed-size dialog keeps its layout at
    // least this wide, so a long caption is not cut.
    int captionWidth() const;

protected:
    virtual void onLoad() {}
    // Runs each time the window becomes the active one: when it is shown
    // (after onLoad), when a window shown over it closes or hides, and when
    // the user brings it forward (see Forms::activate).
    virtual void onActivate() {}
    virtual bool onQueryUnload() { return true; }
    virtual void onUnload() {}

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    friend class Forms;
    QWidget *checkedField(QWidget *w) const;
    void focusFirstInput();
    QAbstractButton *escapeButton() const;
    QWidget *tabTarget(bool next) const;
    QWidget *pageTurnTarget(QWidget *from, bool next) const;
    QWidget *stopOnPage(QWidget *content, bool first) const;
    QTabWidget *turnToEndPage(QWidget *from, QWidget *target, bool next, int *was);

    QHash<const QWidget *, LeavingCheck> m_checks;
    QSet<const QWidget *> m_noValidation;
    bool m_checking = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_hideOnClose = false;
    bool m_fitted = false;
    bool m_fittedWithFrame = false;
    QPointer<QAbstractButton> m_cancelButton;
};

// What a menu item or button says when its window is not part of this build.
inline const QString kNotAvailable = QStringLiteral("This function is not available in this build.");

// Default instances of windows by name. A subsystem registers a factory for
// each of its windows; callers reach a window by name, so a lower layer can
// open a window of a higher one without linking to it.
class Forms {
public:
    using Factory = std::function<Form *()>;

    static Forms &instance();

    void registerForm(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const;
    // The names of the registered windows, in lower case.
    QStringList names() const { return m_factories.keys(); }

    // The default instance, created (not loaded) on first use; nullptr when
    // no window of that name is registered.
    Form *form(const QString &name);
    // The default instance like form(), for a menu item or button that opens
    // it: a window not registered says that the function is not available
    // in this build (kNotAvailable) and gives nullptr.
    Form *formOrSayNotAvailable(const QString &name);
    // The default instance if it exists; never creates one.
    Form *existing(const QString &name) const;
    bool isLoaded(const QString &name) const { return existing(name) != nullptr; }

    template <class T>
    T *get(const QString &name) { return qobject_cast<T *>(form(name)); }

    // A new instance that is not the default one (the report viewer).
    Form *create(const QString &name) const;

    void unloadAll();
    // Drops every instance and every registration (tests).
    void reset();

    // The window the runtime holds active: the last one shown or brought
    // forward that is still visible; nullptr when none is.
    Form *activeForm() const;
    // Makes `form` the active window and runs its activate step, unless it
    // is the active one already. Showing a window does this; a window that
    // hides or closes hands the activation back to the last active window
    // still visible, whose activate step runs again. Activations by the
    // window system (the user clicking another window) come here too, except
    // on the offscreen platform, whose late activation events would run
    // steps twice: tests get the same steps from showing and closing alone.
    void activate(Form *form);

private:
    friend class Form;
    void forget(Form *form);
    void deactivate(Form *form);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<Form>> m_instances;
    QList<QPointer<Form>> m_activation;  // oldest first; the last visible one is active
};

}  // namespace platform
