#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/Globals.h"
#include "app/App.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Forms.h"
#include "registration/Module.h"
#include "registration/frmOutPatientIndex.h"
#include "registration/frmRegistration.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

// Seeded databases, a logged-in clerk, and the out-patient windows.
class RegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::Forms::instance().reset();
        app::registerForms();
        suite::registerForms();
        registration::registerForms();
        db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName) VALUES ('CLK', 'TEST')"));
        suite::currentUser().setLoggedIn(QStringLiteral("CLK"), QStringLiteral("TEST"));
        gServerDate = QDateTime::currentDateTime();
        gCompanyAddress = QStringLiteral("Harbour Road, Velmar");
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }

    platform::Database &db() { return t.db(); }

    // Opens the index as the main window's F2 does.
    registration::frmOutPatientIndex *openIndex(const QString &formType = QStringLiteral("New Registration"),
                                                int returnColumn = 3)
    {
        auto *index = platform::Forms::instance().get<registration::frmOutPatientIndex>(QStringLiteral("frmOutPatientIndex"));
        index->setProperty("FormType", formType);
        index->setProperty("ReturnColumn", returnColumn);
        index->showModeless();
        QApplication::setActiveWindow(index);
        return index;
    }

    static void type(QWidget *window, const QString &control, const QString &text)
    {
        auto *box = qobject_cast<QLineEdit *>(platform::controls::find(window, control));
        ASSERT_NE(box, nullptr) << control.toStdString();
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

    TestDatabase t;
};
