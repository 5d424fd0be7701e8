#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLineEdit;
class QPushButton;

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
// when the window is first shown or first reached through the runtime.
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

protected:
    virtual void onLoad() {}
    virtual bool onQueryUnload() { return true; }
    virtual void onUnload() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_hideOnClose = false;
};

// Default instances of windows by name. A subsystem registers a factory for
// each of its windows; callers reach a window by name, so a lower layer can
// open a window of a higher one without linking to it.
class Forms {
public:
    using Factory = std::function<Form *()>;

    static Forms &instance();

    void registerForm(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const;

    // The default instance, created (not loaded) on first use; nullptr when
    // no window of that name is registered.
    Form *form(const QString &name);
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

private:
    friend class Form;
    void forget(Form *form);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<Form>> m_instances;
};

}  // namespace platform
