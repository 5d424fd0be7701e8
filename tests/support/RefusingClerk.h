#pragma once

#include <QDialog>

#include "platform/ui/Messages.h"

// Answers every message as a clerk who refuses would (OK, No or Cancel)
// and closes every modal window: for walks over every window whose steps
// may ask something. Installed for its lifetime.
class RefusingClerk : public platform::MessageService {
public:
    RefusingClerk() : m_previous(platform::setMessageService(this)) {}
    ~RefusingClerk() override { platform::setMessageService(m_previous); }
    RefusingClerk(const RefusingClerk &) = delete;
    RefusingClerk &operator=(const RefusingClerk &) = delete;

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
