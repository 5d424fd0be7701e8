#pragma once

#include <QApplication>
#include <QHash>
#include <QSize>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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

// The families of the client's windows: each part of the client registers
// its own (ClientForms.h). A check that opens every window and works long
// in each runs a test per family: each family's test has its own time, and
// they run side by side.
struct WindowFamily {
    const char *name;
    void (*registerForms)();
};
inline const std::vector<WindowFamily> &windowFamilies()
{
    static const std::vector<WindowFamily> families = {
        {"suite", suite::registerForms},
        {"main", app::registerForms},
        {"seafarer", seafarer::registerForms},
        {"search", search::registerForms},
        {"registration", registration::registerForms},
        {"packages", packages::registerForms},
        {"general_exam", general_exam::registerForms},
        {"client_exams", client_exams::registerForms},
        {"overseas_exams", overseas_exams::registerForms},
        {"hospital_record", hospital_record::registerForms},
    };
    return families;
}
inline std::string familyName(const testing::TestParamInfo<WindowFamily> &family)
{
    return family.param.name;
}

// Every window of the client registered as the client registers them, on a
// seeded database with a clerk logged in: for the checks that open them all.
struct EveryWindow {
    EveryWindow()
    {
        // The family of each window: the first whose registration makes it.
        platform::Forms &forms = platform::Forms::instance();
        for (const WindowFamily &family : windowFamilies()) {
            forms.reset();
            family.registerForms();
            for (const QString &name : forms.names())
                if (!m_family.contains(name))
                    m_family.insert(name, QString::fromLatin1(family.name));
        }
        forms.reset();
        registerAllForms();
        for (const QString &name : names())
            EXPECT_TRUE(m_family.contains(name)) << name.toStdString() << " is of no family of windowFamilies()";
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
    // The names of one family's windows, sorted.
    QStringList names(const char *family) const
    {
        QStringList of;
        for (const QString &name : names())
            if (m_family.value(name) == QLatin1String(family))
                of << name;
        return of;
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

private:
    QHash<QString, QString> m_family;  // window -> family
};
