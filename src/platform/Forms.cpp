/*
 * Provides dialog helpers and Form, a QDialog with a load and unload cycle: onLoad runs once
 * before the first show, onQueryUnload may refuse an unload, and onUnload runs before the form is
 * deleted later. Forms is a single registry of factories by name, compared without case, that
 * holds at most one live instance per name. Form::form creates an instance on first use, and the
 * instance is dropped from the registry when its form unloads, closes or is destroyed.
 */
#include "platform/Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Messages.h"

namespace platform {

QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Not auto-default, so a button that has focus does not become the default button;
    // keyPressEvent clicks a focused button on Enter instead.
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
        // The cursor is put back because setText moves it to the end.
        const int at = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(at);
    });
}

Form::Form(const QString &name, QWidget *parent) : QDialog(parent)
{
    setObjectName(name);
    // Forms are deleted through deleteLater on unload, so Qt's delete-on-close stays off.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Form::~Form()
{
    Forms::instance().forget(this);
}

void Form::ensureLoaded()
{
    // m_loading stops onLoad from starting again if it shows the form or calls ensureLoaded
    // itself.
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
    // A second call during an unload reports success without repeating the hooks.
    if (m_unloading)
        return true;
    if (!onQueryUnload())
        return false;
    m_unloading = true;
    onUnload();
    Forms::instance().forget(this);
    // done ends a running modal loop and keeps the current result.
    if (isVisible())
        done(result());
    hide();
    deleteLater();
    return true;
}

void Form::showEvent(QShowEvent *event)
{
    ensureLoaded();
    QDialog::showEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // A hide-on-close or already unloading form just closes; otherwise closing unloads as unload()
    // does, and a refusing onQueryUnload keeps the window open.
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
    // Escape does nothing unless the window handles it itself.
    if (event->key() == Qt::Key_Escape) {
        // The ignored event goes to the parent widget, so QDialog's reject on Escape never runs.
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
    // Names are lowercased, so lookups ignore case; registering a name again replaces its factory.
    m_factories.insert(name.toLower(), std::move(factory));
}

bool Forms::isRegistered(const QString &name) const
{
    return m_factories.contains(name.toLower());
}

Form *Forms::form(const QString &name)
{
    const QString key = name.toLower();
    // Instances are held as QPointer, so a deleted form reads as null and a fresh one is created.
    if (Form *f = m_instances.value(key))
        return f;
    Form *f = create(name);
    // A name with no factory gives null, and nothing is stored for it.
    if (f)
        m_instances.insert(key, f);
    return f;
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
        // Entries whose form was already deleted are swept out along the way.
        if (it.value() == form || it.value().isNull())
            it = m_instances.erase(it);
        else
            ++it;
    }
}

void Forms::unloadAll()
{
    // Iterates over a copy because each delete runs ~Form, which erases entries from m_instances.
    const auto instances = m_instances;
    for (const QPointer<Form> &f : instances)
        if (f)
            delete f.data();
    m_instances.clear();
}

void Forms::reset()
{
    unloadAll();
    // Factories are cleared too, so every form must be registered again before form() can create
    // it.
    m_factories.clear();
}

}  // namespace platform
