/*
 * Sends message boxes, modal dialogs and notices through one replaceable service. The default
 * service shows real Qt dialogs; a second one writes each message to standard error and answers
 * without asking anyone. The free functions pass the text through shownText() before it reaches
 * whichever service is current. setMessageService swaps the service (null restores the dialogs),
 * and answerWhereNobodySeesTheScreen switches to the standard-error one.
 */
#include "platform/ui/Messages.h"

#include "platform/start/CommandLine.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTextStream>
#include <memory>

namespace platform {

namespace {

// Translates the MsgIcon and MsgButtons values into a QMessageBox and runs it modally over the
// active window.
class DialogMessageService final : public MessageService {
public:
    MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override
    {
        QMessageBox box(QApplication::activeWindow());
        // Plain text: a server's words holding markup are shown as written.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        // An empty title falls back to the application's name.
        box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
        switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        }
        QMessageBox::StandardButtons set;
        switch (buttons) {
        case MsgButtons::OK: set = QMessageBox::Ok; break;
        case MsgButtons::OKCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MsgButtons::AbortRetryIgnore: set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
        case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case MsgButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
        // This case has the same buttons as YesNo; only the default set below differs, so Enter
        // answers No.
        case MsgButtons::YesNoDefaultNo: set = QMessageBox::Yes | QMessageBox::No; break;
        }
        box.setStandardButtons(set);
        if (buttons == MsgButtons::YesNoDefaultNo)
            box.setDefaultButton(QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Ok: return MsgResult::OK;
        case QMessageBox::Abort: return MsgResult::Abort;
        case QMessageBox::Retry: return MsgResult::Retry;
        case QMessageBox::Ignore: return MsgResult::Ignore;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        // Any other result of exec counts as OK for a box whose only button is OK, and as Cancel
        // for every other set.
        default: return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Cancel;
        }
    }

    int showModal(QDialog *dialog) override { return dialog->exec(); }

    // An information box, on the windows' thread, painted at once. Made
    // without buttons, it gets Qt's OK; the one waiting keeps the events
    // going without the user's input (SqlDialect::lockSchema), so a press
    // of OK is dropped and the box goes when the wait ends.
    void notice(const QString &text) override
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Without a QApplication, or when called off the windows' thread, the notice is not shown
        // at all.
        if (!app || QThread::currentThread() != app->thread())
            return;
        // An empty text destroys the box, which also takes it off the screen.
        if (text.isEmpty()) {
            m_notice.reset();
            return;
        }
        // The box is made once and then reused, so each later notice replaces the text of the one
        // already showing.
        if (!m_notice) {
            m_notice = std::make_unique<QMessageBox>(QMessageBox::Information, applicationTitle(), QString(),
                                                     QMessageBox::NoButton);
            m_notice->setWindowModality(Qt::NonModal);
            m_notice->setTextFormat(Qt::PlainText);
        }
        m_notice->setText(text);
        m_notice->show();
        // Events run once, without user input, so the box paints now even while the caller keeps
        // the thread busy.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    std::unique_ptr<QMessageBox> m_notice;
};

DialogMessageService g_dialogs;
// The current service starts as the dialogs; setMessageService and answerWhereNobodySeesTheScreen
// repoint it.
MessageService *g_service = &g_dialogs;

// Each message goes to standard error and gets the most cautious answer its buttons allow: Abort,
// No or Cancel, and OK only for a box with nothing but OK.
class StandardErrorMessageService final : public MessageService {
public:
    MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override
    {
        Q_UNUSED(icon)
        QTextStream(stderr) << (title.isEmpty() ? applicationTitle() : title) << ": " << text << "\n";
        switch (buttons) {
        case MsgButtons::OK: return MsgResult::OK;
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoDefaultNo: return MsgResult::No;
        case MsgButtons::OKCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel: return MsgResult::Cancel;
        }
        // This is reached only by a value outside the listed enumerators.
        return MsgResult::Cancel;
    }
    int showModal(QDialog *dialog) override
    {
        QTextStream(stderr) << "The window \"" << dialog->windowTitle()
                            << "\" was closed unanswered: nobody sees the screen it would be shown on.\n";
        // Returning Rejected makes the caller act as if the user had cancelled the dialog.
        return QDialog::Rejected;
    }
};

StandardErrorMessageService g_standardError;

}  // namespace

MessageService &messageService()
{
    return *g_service;
}

MessageService *setMessageService(MessageService *service)
{
    // The previous service is returned so that a caller can put it back afterwards.
    MessageService *previous = g_service;
    g_service = service ? service : &g_dialogs;
    return previous;
}

// Every box and notice shows its text as shownText() makes it: a value a
// start did not show stays hidden in the driver's and the server's words a
// box quotes, and their control characters show as codes.
MsgResult msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    return g_service->message(shownText(text), buttons, icon, title);
}

int showModal(QDialog *dialog)
{
    return g_service->showModal(dialog);
}

void notice(const QString &text)
{
    const QString shown = shownText(text);
    // An empty text is not echoed to standard error, but it still reaches the service, which then
    // closes the dialog service's notice.
    if (!shown.isEmpty())
        QTextStream(stderr) << "ostrevanic: " << shown << "\n";
    g_service->notice(shown);
}

void answerWhereNobodySeesTheScreen()
{
    g_service = &g_standardError;
}

QString applicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Ostrevanic") : name;
}

}  // namespace platform
