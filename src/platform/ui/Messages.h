#pragma once

#include <QString>

class QDialog;

namespace platform {

// YesNoDefaultNo: Yes and No, Enter answering No (a question whose Yes
// changes what is on file).
enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel, YesNoDefaultNo };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Every message box and every modal showing of the client goes through the
// installed service: real dialogs in the application, a script in tests.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgResult message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) = 0;
    // Shows a dialog modally and returns its result when it has closed.
    virtual int showModal(QDialog *dialog) = 0;
    // Shows, without asking anything, what the program waits for (another
    // workstation's start), until the next notice; an empty text takes it
    // away. Nothing by default.
    virtual void notice(const QString &text) { Q_UNUSED(text) }
};

// The service in use; the real-dialog one unless a test installed another.
MessageService &messageService();
// Installs a service (nullptr restores the real-dialog one); returns the previous.
MessageService *setMessageService(MessageService *service);

// Where nobody sees the screen (an offscreen or minimal display: start-up
// measurements, a client started by a script), a box would wait for ever:
// installed then, each box is written to standard error and answered as
// the one that changes least would be (OK, Cancel, No, Abort), and a
// modal window is closed unanswered, said on standard error too.
void answerWhereNobodySeesTheScreen();

// A message box. An empty title shows the application's title.
MsgResult msgBox(const QString &text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString &title = QString());
int showModal(QDialog *dialog);
// A notice of the installed service, said on standard error too; an empty
// text ends it.
void notice(const QString &text);

QString applicationTitle();

}  // namespace platform
