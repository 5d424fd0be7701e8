/*
 * Test fixtures for the out-patient registration windows. RegistrationTest builds a fresh test
 * database for each test. Its SetUp registers every form with the shared Forms registry, logs in a
 * clerk and sets the server date and company globals, and TearDown undoes the registry and the
 * login. VisitTest adds ways to reach frmRegistration as the index would: pick runs the patient
 * search without showing the window, while openNewPatient shows it for a new patient. It also has
 * helpers that seed and read Patient_Data.tbOutPatient rows and read controls by name.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTest>

#include "app/Globals.h"
#include "app/App.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/db/Procedures.h"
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
    // The database is created in the constructor, so it exists before SetUp inserts into it.
    // Sqlite is used unless a derived test passes another backend.
    explicit RegistrationTest(platform::DbConfig::Backend backend = platform::DbConfig::Backend::Sqlite) : t(backend) {}
    void SetUp() override
    {
        // Forms::instance() outlives each test, so it is reset before the forms are registered
        // again and reset once more in TearDown.
        platform::Forms::instance().reset();
        app::registerForms();
        suite::registerForms();
        registration::registerForms();
        // The employee row matches the ID and last name given to setLoggedIn.
        db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName) VALUES ('CLK', 'TEST')"));
        suite::currentUser().setLoggedIn(QStringLiteral("CLK"), QStringLiteral("TEST"));
        // The current time by default; date-rule tests pin it themselves.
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
        // Looks the window up by its registered name. Its properties must be set before
        // showModeless so it opens in the requested mode.
        auto *index = platform::Forms::instance().get<registration::frmOutPatientIndex>(QStringLiteral("frmOutPatientIndex"));
        index->setProperty("FormType", formType);
        index->setProperty("ReturnColumn", returnColumn);
        index->showModeless();
        // Makes the window active so that simulated key and mouse events reach it.
        QApplication::setActiveWindow(index);
        return index;
    }

    static void type(QWidget *window, const QString &control, const QString &text)
    {
        // qobject_cast gives null both when the control is missing and when it is not a QLineEdit,
        // and the assertion reports which name failed.
        auto *box = qobject_cast<QLineEdit *>(platform::controls::find(window, control));
        // ASSERT in a void helper only returns from the helper, so the calling test carries on.
        ASSERT_NE(box, nullptr) << control.toStdString();
        box->setFocus();
        // Clearing first makes the typed text replace the box's contents rather than extend it.
        box->clear();
        QTest::keyClicks(box, text);
    }

    // Types `text` key by key into the control with the focus, letters
    // outside ASCII too, as a keyboard would send them.
    static void typeKeys(QWidget *box, const QString &text)
    {
        box->setFocus();
        for (const QChar c : text) {
            // The key code is the upper-case character, the way letter keys are coded in Qt. The
            // event text keeps the real character, case and accent included.
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }

    TestDatabase t;
};

// The visit registration window, opened the ways the index opens it.
class VisitTest : public RegistrationTest {
protected:
    using RegistrationTest::RegistrationTest;
    // Admission number a new visit starts with before one is assigned.
    static inline const QString kToBeGenerated = QStringLiteral("(TO BE GENERATED)");

    registration::frmRegistration *reg()
    {
        return platform::Forms::instance().get<registration::frmRegistration>(QStringLiteral("frmRegistration"));
    }
    // The index's pick: true when the window may be shown.
    bool pick(const QString &hospNum)
    {
        // Sets up the window as the index does for an existing patient and returns SearchPatient's
        // verdict. The window is not shown.
        registration::frmRegistration *r = reg();
        r->FormType = QStringLiteral("New");
        r->HospNum = hospNum;
        r->AdmissionNumber = kToBeGenerated;
        return r->SearchPatient();
    }
    // Shows it modeless so a test can type into it as the clerk would.
    registration::frmRegistration *show()
    {
        registration::frmRegistration *r = reg();
        r->show();
        QApplication::setActiveWindow(r);
        return r;
    }
    registration::frmRegistration *openNewPatient()
    {
        registration::frmRegistration *r = reg();
        // "NEW" in both FormType and HospNum opens a blank window for a patient not yet
        // registered.
        r->FormType = QStringLiteral("NEW");
        r->HospNum = QStringLiteral("NEW");
        r->AdmissionNumber = kToBeGenerated;
        return show();
    }
    // Inserts a visit with fixed service, doctor, plan, account, company and package values. Only
    // the IDs, the admission date and the status vary, and the status is empty by default.
    void addVisit(const QString &idNum, const QString &hospNum, const QVariant &admitted, const QString &status = QString())
    {
        db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, OPDStatus, ServiceID1, "
                                 "DoctorID1, HospPlan, Consultationtype, AccountNum, CompanyID, PackageId, Remarks, "
                                 "GuarantorTelnum, GuarantorEmployer) "
                                 "VALUES (?, ?, ?, ?, 'MED', 'D001', 'C', 'W', 'AR-1001', 'BWS', 'PKG-BASIC', 'CHECK-UP', "
                                 "'GUARANTOR EMPLOYER', '555-0303')"),
                  {idNum, hospNum, admitted, status});
    }
    QString visitColumn(const QString &idNum, const QString &column)
    {
        // The column name is spliced into the SQL text and only IDNum is bound, so `column` must
        // be a column name.
        return db().scalar(QStringLiteral("SELECT %1 FROM Patient_Data.tbOutPatient WHERE IDNum = ?").arg(column), {idNum})
            .toString();
    }
    static QString text(QWidget *w, const QString &control) { return platform::controls::text(w, control); }
    static bool visibleIn(QWidget *w, const QString &control)
    {
        // isVisibleTo is true when the control would show once `w` is shown, so this works even
        // while `w` itself is hidden.
        return platform::controls::find(w, control)->isVisibleTo(w);
    }
};
