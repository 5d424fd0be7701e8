/*
 * Answers the message service from a script of steps. The constructor installs itself in place of
 * the current service, and the destructor puts that service back and fails the test for each step
 * never reached. message and showModal both take the front step of one queue, so messages and
 * modal windows must come in the script's exact interleaving. A mismatch fails the test and
 * returns a refusing answer instead of waiting. Both first fail the test if the current connection
 * is inside a transaction.
 */
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <QPointer>

#include "platform/db/Database.h"

namespace {

// No message or modal window may wait for the user while the client's
// connection holds a transaction open: other workstations would wait for
// its locks as long as the box stays up.
void refuseOpenTransaction(const QString &what)
{
    // hasCurrentDatabase is checked first so a test with no current database passes. ADD_FAILURE
    // does not stop the test, so the box is still answered.
    if (platform::hasCurrentDatabase() && platform::currentDatabase().inTransaction())
        ADD_FAILURE() << "Shown inside an open transaction: " << what.toStdString();
}

}  // namespace

ScriptedMessages::ScriptedMessages()
{
    m_previous = platform::setMessageService(this);
}

ScriptedMessages::~ScriptedMessages()
{
    // The previous service is restored before unmet steps are reported.
    platform::setMessageService(m_previous);
    for (const Step &s : m_steps)
        ADD_FAILURE() << (s.modal ? "Expected modal window never shown: " : "Expected message never shown: ")
                      << s.text.toStdString();
}

ScriptedMessages &ScriptedMessages::expect(const QString &text, platform::MsgResult answer)
{
    // Step fields in order: modal, text, title, checkTitle, startOnly, answer, action.
    m_steps.append(Step{false, text, {}, false, false, answer, {}});
    return *this;
}

ScriptedMessages &ScriptedMessages::expectStart(const QString &start, platform::MsgResult answer)
{
    m_steps.append(Step{false, start, {}, false, true, answer, {}});
    return *this;
}

ScriptedMessages &ScriptedMessages::expect(const QString &text, const QString &title, platform::MsgResult answer)
{
    m_steps.append(Step{false, text, title, true, false, answer, {}});
    return *this;
}

ScriptedMessages &ScriptedMessages::onModal(const QString &windowName, Action action)
{
    // The OK answer is unused for a modal step; showModal returns the dialog's own result.
    m_steps.append(Step{true, windowName, {}, false, false, platform::MsgResult::OK, std::move(action)});
    return *this;
}

platform::MsgResult ScriptedMessages::message(const QString &text, platform::MsgButtons buttons,
                                              platform::MsgIcon, const QString &title)
{
    refuseOpenTransaction(QStringLiteral("message \"%1\"").arg(text));
    // Recorded before any check, so shown(), titles() and buttons() also hold unexpected messages.
    m_shown << text;
    m_titles << title;
    m_buttons << buttons;
    const bool hasCancel = buttons != platform::MsgButtons::OK && buttons != platform::MsgButtons::YesNo
                           && buttons != platform::MsgButtons::YesNoDefaultNo;
    // The refusing answer by buttons: OK alone gives OK, YesNo or YesNoDefaultNo gives No, and any
    // other set gives Cancel.
    const platform::MsgResult refuse = buttons == platform::MsgButtons::OK ? platform::MsgResult::OK
                                       : hasCancel                         ? platform::MsgResult::Cancel
                                                                           : platform::MsgResult::No;
    // A modal step at the front means the message came out of order. The step stays queued so the
    // window can still match it later.
    if (m_steps.isEmpty() || m_steps.first().modal) {
        ADD_FAILURE() << "Unexpected message: \"" << text.toStdString() << "\" (title \"" << title.toStdString() << "\")"
                      << (m_steps.isEmpty() ? std::string() : " while waiting for window " + m_steps.first().text.toStdString());
        return refuse;
    }
    // The step is consumed even if the text then fails to match, so later steps stay in line.
    const Step step = m_steps.takeFirst();
    if (step.startOnly)
        EXPECT_TRUE(text.startsWith(step.text)) << "message \"" << text.toStdString() << "\" should begin \""
                                                << step.text.toStdString() << '"';
    else
        EXPECT_EQ(text.toStdString(), step.text.toStdString()) << "message text";
    if (step.checkTitle) {
        EXPECT_EQ(title.toStdString(), step.title.toStdString()) << "title of message \"" << text.toStdString() << "\"";
    }
    return step.answer;
}

int ScriptedMessages::showModal(QDialog *dialog)
{
    const QString name = dialog->objectName();
    refuseOpenTransaction(QStringLiteral("window ") + name);
    // The window must be the front step, matched to its objectName without regard to case.
    if (m_steps.isEmpty() || !m_steps.first().modal || m_steps.first().text.compare(name, Qt::CaseInsensitive) != 0) {
        ADD_FAILURE() << "Unexpected modal window: " << name.toStdString()
                      << (m_steps.isEmpty() ? std::string() : " while waiting for \"" + m_steps.first().text.toStdString() + "\"");
        return QDialog::Rejected;
    }
    const Step step = m_steps.takeFirst();
    // The action may destroy the dialog; the guard turns null then and Rejected is returned.
    QPointer<QDialog> guard(dialog);
    // Preset so a dialog hidden without accept or done reports Rejected.
    dialog->setResult(QDialog::Rejected);
    dialog->setModal(true);
    // show() rather than exec(), so the action runs right here, inside this call.
    dialog->show();
    if (step.action)
        step.action(dialog);
    if (!guard)
        return QDialog::Rejected;
    // Still visible means the action left it open; reject() closes it so nothing stays up.
    if (guard->isVisible()) {
        ADD_FAILURE() << "Modal window left open by the script: " << name.toStdString();
        guard->reject();
    }
    return guard->result();
}
