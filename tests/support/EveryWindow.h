#pragma once

#include <QStringList>
#include <memory>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/Forms.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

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

    TestDatabase database;
};
