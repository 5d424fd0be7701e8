#pragma once

#include <QApplication>
#include <QSize>
#include <QStringList>
#include <memory>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Forms.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

// Shows the window as the client shows it, a clerk's screen in size (1366
// by 768 less the task bar and the frame); showing it says nothing.
inline void showAsTheClientDoes(platform::Form *form)
{
    ScriptedMessages nothingSaid;
    form->resize(form->size().boundedTo(QSize(1366 - 16, 728 - 39)));
    form->showModeless();
    QApplication::processEvents();
}

// Every window of the client registered as the client registers them, on a
// seeded database with a clerk logged in: for the checks that open them all.
struct EveryWindow {
    EveryWindow()
    {
        platform::Forms::instance().reset();
        registerAllForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("DELA CRUZ, JUAN"));
    }
    ~EveryWindow()
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }
    // Their names, sorted.
    QStringList names() const
    {
        QStringList all = platform::Forms::instance().names();
        all.sort();
        return all;
    }

    // The window of that name, made and loaded as the client makes it;
    // loading it says nothing. Null when no such window is registered.
    std::unique_ptr<platform::Form> open(const QString &name) const
    {
        std::unique_ptr<platform::Form> form(platform::Forms::instance().create(name));
        if (form) {
            ScriptedMessages nothingSaid;
            form->ensureLoaded();
        }
        return form;
    }

    // The window opened, then shown as the client shows it.
    std::unique_ptr<platform::Form> openShown(const QString &name) const
    {
        std::unique_ptr<platform::Form> form = open(name);
        if (form)
            showAsTheClientDoes(form.get());
        return form;
    }

    TestDatabase database;
};
