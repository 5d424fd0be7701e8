/*
 * Runs the clerk's whole out-patient path through the real startup: a fresh test database, all
 * forms registered, a logged-in clerk, the F2 menu item, a failed search, a new registration saved
 * from its modal dialog, and then a second pass that finds the saved patient and opens today's
 * visit for editing. One ScriptedMessages object answers the message boxes and dialogs in order,
 * and each answer is set before the action that raises it. The form registry is reset at the start
 * and the end, and the current user is cleared at the end.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ClientForms.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "suite/CurrentUser.h"
#include "platform/start/Settings.h"
#include "suite/Users.h"
#include "support/ClientStart.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "registration/frmOutPatientIndex.h"
#include "registration/frmRegistration.h"

namespace tst_mainroad {

using namespace platform;

// The clerk's road: log in, F2, find nobody, register a new patient, then
// find the new patient again and correct today's visit.
TEST(OutPatientRoad, F2RegistersANewPatientAndFindsThemAgain)
{
    TestDatabase t;
    // The registry is reset before the forms are registered, so the get calls below create fresh
    // form instances.
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(true);
    ScriptedMessages script;
    app::frmOstrevanic *main = startAsUser(t.db(), script, {QStringLiteral("CLK"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}},
                                           QStringLiteral("clerk-Passw0rd"));
    // Every later step goes through the main window, so the test stops if startup returned none.
    ASSERT_NE(main, nullptr);

    main->menuItem(QStringLiteral("mnuOutPatientRegister"))->trigger();
    auto *index = Forms::instance().get<registration::frmOutPatientIndex>(QStringLiteral("frmOutPatientIndex"));
    ASSERT_TRUE(index->isVisible());
    controls::setText(index, QStringLiteral("txtName_0"), QStringLiteral("VALDEZ"));
    script.expect(QStringLiteral("No Patients Found."));
    controls::click(index, QStringLiteral("Command1_0"));

    QString hospNum;
    script.onModal(QStringLiteral("frmRegistration"), [&](QDialog *d) {
        auto *r = qobject_cast<registration::frmRegistration *>(d);
        // Typed in lower case; the confirmation message expects VALDEZ, ROSA, so the registration
        // upper-cases the names.
        QTest::keyClicks(r->txtLastname, QStringLiteral("valdez"));
        QTest::keyClicks(r->txtFirstname, QStringLiteral("rosa"));
        r->txtZipcode->setText(QStringLiteral("4102"));
        r->optFemale->setChecked(true);
        r->txtBirthDate->setMaskedText(QStringLiteral("06/30/1988"));
        r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
        r->cmdSave->click();
        // The assigned hospital number is read inside the handler, after the save and while the
        // dialog still exists.
        hospNum = r->RegHospNum;
    });
    script.expect(QStringLiteral("VALDEZ, ROSA  was registered as Hosp. # (100021) and Case # (500032B)."));
    controls::click(index, QStringLiteral("Command1_3"));
    EXPECT_EQ(hospNum, QStringLiteral("100021"));
    // Processes pending deferred deletions so that objects scheduled for deletion are gone before
    // F2 is triggered again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // F2 again: the new patient is in the file, with today's visit to correct.
    main->menuItem(QStringLiteral("mnuOutPatientRegister"))->trigger();
    // The index is fetched again from the registry rather than reusing the earlier pointer.
    index = Forms::instance().get<registration::frmOutPatientIndex>(QStringLiteral("frmOutPatientIndex"));
    controls::setText(index, QStringLiteral("txtHospitalNumber"), QStringLiteral("100021"));
    // The number box wins over the names, so the search finds 100021 whatever the last name holds.
    controls::setText(index, QStringLiteral("txtName_0"), QStringLiteral("V"));
    controls::click(index, QStringLiteral("Command1_0"));
    // The new patient has a visit today, so picking asks whether to edit it; Yes opens the
    // registration in edit mode, with an &Update button.
    script.expect(QStringLiteral("Patient VALDEZ, ROSA   has current OPD Registration record with OPD # 500032B.\r\n"
                                 "Do you want to Edit his/her record?"),
                  MsgResult::Yes);
    QString caption, lastName;
    script.onModal(QStringLiteral("frmRegistration"), [&](QDialog *d) {
        caption = controls::text(d, QStringLiteral("cmdSave"));
        lastName = controls::text(d, QStringLiteral("txtLastname"));
        d->close();
    });
    controls::click(index, QStringLiteral("Command1_1"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("&Update"));
    EXPECT_EQ(lastName, QStringLiteral("VALDEZ"));

    Forms::instance().reset();
    suite::currentUser().clear();
}

}  // namespace tst_mainroad
