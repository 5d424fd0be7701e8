/*
 * Tests how the registration form loads for a new patient, for a patient picked from the index
 * with or without a master record, and for a visit today opened for editing. It also covers which
 * past visits may be edited, which revoke controls show, and what happens when reading the master
 * record fails. The tests reach the form through the VisitTest helpers pick, show, reg and
 * openNewPatient, and compare its controls with seeded database rows and with
 * registrationState().PatientType.
 */
#include <QComboBox>
#include <QPushButton>

#include "platform/ui/Widgets.h"
#include "registration/RegistrationFixture.h"

namespace tst_registration {

using namespace platform;
using registration::frmRegistration;
using registration::registrationState;

namespace {

const QString kEditQuestion = QStringLiteral("Patient DELA ROSA, PEDRO GARCIA  has current OPD Registration record with "
                                             "OPD # 600001B.\r\nDo you want to Edit his/her record?");

// Today at hour:15, so the default gives 08:15, the admission time read back in the edit test.
QDateTime today(int hour = 8)
{
    return QDateTime(QDate::currentDate(), QTime(hour, 15));
}

}  // namespace

TEST_F(VisitTest, NewPatientStartsEmptyWithMaleAndSingle)
{
    // PatientType is cleared first, which proves that opening the form is what sets it to N.
    registrationState().PatientType.clear();
    frmRegistration *r = openNewPatient();
    EXPECT_EQ(text(r, "txtHospNum"), QStringLiteral("NEW"));
    EXPECT_EQ(text(r, "txtOPDNum"), kToBeGenerated);
    EXPECT_TRUE(r->optMale->isChecked());
    EXPECT_EQ(r->cboCivilStatus->currentText(), QStringLiteral("Single"));
    // The admission date comes from the server date, not the local clock.
    EXPECT_EQ(r->dtpAdmDate->date(), gServerDate.date());
    EXPECT_TRUE(r->txtBloodType->isEnabled());
    EXPECT_EQ(r->cmdSave->text(), QStringLiteral("&Register"));
    EXPECT_TRUE(r->cmdCancel->isEnabled());
    EXPECT_FALSE(visibleIn(r, "cmdRevoke"));
    EXPECT_FALSE(visibleIn(r, "cmdUnRevoke"));
    EXPECT_EQ(registrationState().PatientType, QStringLiteral("N"));
}

TEST_F(VisitTest, PatientsPickedInTheIndexOpenWithWhatTheFileHolds)
{
    // In the file, no visit today.
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    EXPECT_EQ(text(r, "txtLastname"), QStringLiteral("SANTOS"));
    EXPECT_EQ(text(r, "txtHospNum"), QStringLiteral("100003"));
    EXPECT_EQ(r->txtBirthDate->maskedText(), QStringLiteral("11/25/1998"));
    EXPECT_TRUE(r->optFemale->isChecked());
    EXPECT_EQ(r->cboCivilStatus->currentText(), QStringLiteral("Single"));
    EXPECT_EQ(text(r, "txtOPDNum"), kToBeGenerated);
    EXPECT_FALSE(r->txtLastname->isReadOnly());
    // A patient picked from the index is marked O, while a new one is marked N.
    EXPECT_EQ(registrationState().PatientType, QStringLiteral("O"));
    r->unload();

    // Not in the file: only the numbers and the admission date and time.
    registrationState().PatientType.clear();
    // 777777 has no master row, yet the form still opens with the number filled in and everything
    // else empty.
    ASSERT_TRUE(pick(QStringLiteral("777777")));
    r = show();
    EXPECT_EQ(text(r, "txtHospNum"), QStringLiteral("777777"));
    EXPECT_EQ(text(r, "txtLastname"), QString());
    EXPECT_FALSE(r->optMale->isChecked() || r->optFemale->isChecked());
    // Index -1 means no civil status is selected.
    EXPECT_EQ(r->cboCivilStatus->currentIndex(), -1);
    EXPECT_EQ(registrationState().PatientType, QStringLiteral("O"));
    r->unload();

    // A blank age and no birth date: the empty mask and age 0.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Age = NULL, BirthDate = NULL WHERE HospNum = '100002'"));
    ASSERT_TRUE(pick(QStringLiteral("100002")));
    r = show();
    EXPECT_EQ(r->txtBirthDate->maskedText(), MaskedDateEdit::emptyText());
    EXPECT_EQ(text(r, "txtAge"), QStringLiteral("0"));
}

// The edit question decides the outcome: No makes pick return false and leaves the form unloaded,
// while Yes opens the visit in EDIT mode with the name read-only.
TEST_F(VisitTest, AVisitTodayIsEditedOnlyWhenTheClerkSaysSo)
{
    addVisit(QStringLiteral("600001B"), QStringLiteral("100004"), today());
    {
        ScriptedMessages script;
        script.expect(kEditQuestion, QStringLiteral("Verification"), MsgResult::No);
        EXPECT_FALSE(pick(QStringLiteral("100004")));
        EXPECT_FALSE(reg()->isLoadedStep());
    }
    ScriptedMessages script;
    script.expect(kEditQuestion, MsgResult::Yes);
    ASSERT_TRUE(pick(QStringLiteral("100004")));
    frmRegistration *r = show();
    EXPECT_EQ(r->FormType, QStringLiteral("EDIT"));
    EXPECT_EQ(text(r, "txtOPDNum"), QStringLiteral("600001B"));
    EXPECT_EQ(text(r, "txtLastname"), QStringLiteral("DELA ROSA"));
    EXPECT_TRUE(r->txtLastname->isReadOnly());
    EXPECT_EQ(r->cmdSave->text(), QStringLiteral("&Update"));
    EXPECT_TRUE(visibleIn(r, "cmdRevoke"));
    EXPECT_FALSE(visibleIn(r, "lblAdmissionStatus"));
    EXPECT_FALSE(r->txtBloodType->isEnabled());
    // The visit's values, the guarantor's crossed rows each back in its own row.
    EXPECT_EQ(text(r, "txtService_0"), QStringLiteral("MED"));
    EXPECT_EQ(text(r, "txtService_1"), QStringLiteral("INTERNAL MEDICINE"));
    EXPECT_EQ(text(r, "txtDoctor_0"), QStringLiteral("D001"));
    EXPECT_EQ(text(r, "txtDoctor_1"), QStringLiteral("REYES, ANTONIO, LIM"));
    EXPECT_EQ(text(r, "txtDoctor_2"), QString());
    EXPECT_EQ(text(r, "txtDoctor_3"), QString()) << "no second doctor: no name, not a lone comma";
    EXPECT_TRUE(r->optHospPlan[1]->isChecked());
    EXPECT_TRUE(r->txtAccount[0]->isEnabled());
    EXPECT_EQ(text(r, "txtAccount_0"), QStringLiteral("AR-1001"));
    EXPECT_EQ(text(r, "txtAccount_1"), QStringLiteral("BLUEWAVE SHIPPING"));
    EXPECT_TRUE(r->optConsType[1]->isChecked());
    EXPECT_EQ(text(r, "txtPackageName"), QStringLiteral("BASIC PRE-EMPLOYMENT PACKAGE"));
    EXPECT_EQ(text(r, "txtGuarantor_3"), QStringLiteral("GUARANTOR EMPLOYER"));
    EXPECT_EQ(text(r, "txtGuarantor_2"), QStringLiteral("555-0303"));
    EXPECT_EQ(r->txtAdmTime->time().toString(QStringLiteral("hh:mm")), QStringLiteral("08:15"));
}

// Each row gives a visit's admission time and status, the refusal expected (empty means the visit
// opens), and whether revoke, unrevoke and the status label show. Visits from today and yesterday
// open, older ones are refused, and a missing visit is refused as never an out-patient.
TEST_F(VisitTest, EditOpensOnlyRecentVisitsAndShowsTheirStatus)
{
    struct Case {
        const char *name;
        QVariant admitted;
        QString status;
        QString refusal;  // empty: opens
        bool revoke, unrevoke, label;
    };
    const QString never = QStringLiteral("Hosp. # (100001) was never an out-patient.");
    const QString previous = QStringLiteral("You are not allowed to edit previous OPD consultation.");
    const QList<Case> cases = {
        {"active today", today(), "", "", true, false, false},
        {"active yesterday", today().addDays(-1), "", "", true, false, false},
        {"two days ago", today().addDays(-2), "", previous, false, false, false},
        {"revoked today", today(), "R", "", false, true, true},
        {"revoked yesterday", today().addDays(-1), "R", "", false, false, true},
        {"no admission date", QVariant(), "", "", true, false, false},
        {"unknown visit", QVariant(), "", never, false, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own number, 700001B up to 700007B, so the visits added in one case do
        // not collide with another's.
        const QString idNum = QStringLiteral("70000%1B").arg(++n);
        // The unknown case adds no visit, so SearchPatient finds none and gives the
        // never-an-out-patient refusal.
        if (QString::fromLatin1(c.name) != QLatin1String("unknown visit"))
            addVisit(idNum, QStringLiteral("100001"), c.admitted, c.status);
        frmRegistration *r = reg();
        // The edit mode, hospital number and visit number are set directly on the form before
        // SearchPatient runs.
        r->FormType = QStringLiteral("EDIT");
        r->HospNum = QStringLiteral("100001");
        r->AdmissionNumber = idNum;
        ScriptedMessages script;
        if (!c.refusal.isEmpty()) {
            script.expect(c.refusal, QStringLiteral("Notification"), MsgResult::OK);
            EXPECT_FALSE(r->SearchPatient());
            continue;
        }
        ASSERT_TRUE(r->SearchPatient());
        show();
        EXPECT_EQ(visibleIn(r, "cmdRevoke"), c.revoke);
        EXPECT_EQ(visibleIn(r, "cmdUnRevoke"), c.unrevoke);
        EXPECT_EQ(visibleIn(r, "lblAdmissionStatus"), c.label);
        if (!c.admitted.isValid())  // the server's clock stands in
            EXPECT_EQ(r->dtpAdmDate->date(), QDate::currentDate());
        r->unload();
        // Processes pending deferred deletions so the next case gets a fresh form from reg().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VisitTest, AMasterRecordThatCannotBeReadKeepsTheWindowShut)
{
    // The current entry is copied first so it can be put back after the throwing replacement.
    const Procedures::Entry saved = *Procedures::instance().find(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"));
    Procedures::instance().add(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"),
                               [](Database &, const QVariantList &) -> Recordset { throw DbError(QStringLiteral("gone")); });
    ScriptedMessages script;
    // The error's own text, "gone", is appended to the message, and the window never opens.
    script.expect(QStringLiteral("The master record could not be read: gone"));
    EXPECT_FALSE(pick(QStringLiteral("100003")));
    Procedures::instance().add(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), saved.body);
}

}  // namespace tst_registration
