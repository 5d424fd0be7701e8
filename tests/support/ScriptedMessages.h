#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/Messages.h"

// Answers the client's message boxes and acts on its modal windows from a
// script, in order. A message or modal window the script did not expect
// fails the test with its text and is answered Cancel/No, so nothing blocks.
// Installed for its lifetime; expectations left unmet fail at destruction.
// A message or modal window shown while the current connection holds a
// transaction open fails the test too.
class ScriptedMessages : public platform::MessageService {
public:
    using Action = std::function<void(QDialog *)>;

    ScriptedMessages();
    ~ScriptedMessages() override;

    // The next message must have exactly this text; it is answered so.
    ScriptedMessages &expect(const QString &text, platform::MsgResult answer = platform::MsgResult::OK);
    // The next message must begin with this text (the rest is the
    // database's own words); it is answered so.
    ScriptedMessages &expectStart(const QString &start, platform::MsgResult answer = platform::MsgResult::OK);
    // Same, checking the title too.
    ScriptedMessages &expect(const QString &text, const QString &title, platform::MsgResult answer);
    // The next modal window must be this one (by objectName); the action
    // plays the user and should close it (accept, reject or a button).
    ScriptedMessages &onModal(const QString &windowName, Action action);

    // Every message shown so far, in order.
    const QStringList &shown() const { return m_shown; }
    const QStringList &titles() const { return m_titles; }
    // The buttons of every message shown so far, in order.
    const QList<platform::MsgButtons> &buttons() const { return m_buttons; }
    bool done() const { return m_steps.isEmpty(); }
    // Every notice given so far, in order ("" where one was taken away),
    // and what to do at each (the action plays what goes on meanwhile).
    const QStringList &notices() const { return m_notices; }
    void onNotice(std::function<void(const QString &)> action) { m_onNotice = std::move(action); }

    platform::MsgResult message(const QString &text, platform::MsgButtons buttons, platform::MsgIcon icon,
                                const QString &title) override;
    int showModal(QDialog *dialog) override;
    void notice(const QString &text) override
    {
        m_notices << text;
        if (m_onNotice)
            m_onNotice(text);
    }

private:
    struct Step {
        bool modal = false;
        QString text;  // message text or window name
        QString title;
        bool checkTitle = false;
        bool startOnly = false;
        platform::MsgResult answer = platform::MsgResult::OK;
        Action action;
    };
    QList<Step> m_steps;
    QStringList m_shown;
    QStringList m_titles;
    QList<platform::MsgButtons> m_buttons;
    QStringList m_notices;
    std::function<void(const QString &)> m_onNotice;
    platform::MessageService *m_previous = nullptr;
};
