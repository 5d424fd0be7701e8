/*
 * Drives the main program window end to end with GoogleTest and Qt Test: start-up and login,
 * binding of the seafarer or general window slots, menu items and buttons, report dialogs, the
 * patient panel and exit. Each test gets a fresh TestDatabase, and the fixture clears the form
 * registry, logged-in user, stored Seafarer switch and global task state around it. Modal dialogs
 * and message boxes are answered by ScriptedMessages scripts set up before the action that raises
 * them. Windows of other subsystems can be replaced by StubForm objects, which record the public
 * values they held when they loaded so tests can check what the main window set before showing
 * them.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QSet>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/Dispatch.h"
#include "app/Globals.h"
#include "app/StartUp.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/start/Settings.h"
#include "suite/ClassLibrary.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "suite/Users.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace app {
// Declared here so the informant test can register the main program's own forms directly without
// starting the program.
void registerMainForms();
}

namespace tst_mainwindow {

using app::frmOstrevanic;
using platform::Forms;
using platform::controls::click;
using platform::controls::setText;
using platform::controls::text;

namespace {

// Password given, with the same text as its confirmation, to every user these tests create, and
// typed back at the scripted login.
const QString kSecret = QStringLiteral("s3cret-Passw0rd");

// Stands in for a window of another subsystem: remembers the public values
// it saw when its load step ran and how often that step ran.
class StubForm : public platform::Form {
public:
    // Registered under one of the stubbed names, so the registry finds it wherever the main window
    // opens that window.
    explicit StubForm(const QString &name) : Form(name) {}
    // Holds one entry per recorded property; an entry is an invalid QVariant when nothing set that
    // property before load.
    QVariantMap seenAtLoad;
    // Counts load steps, so a test can tell a window that was brought forward from one that was
    // loaded again.
    int loads = 0;

protected:
    void onLoad() override
    {
        // Counts first and then snapshots, so each load overwrites the values seen by the previous
        // one.
        ++loads;
        for (const char *p : {"FormType", "LastName", "FirstName", "MiddleName", "ReturnColumn", "ReportType"})
            seenAtLoad.insert(QString::fromLatin1(p), property(p));
    }
};

// Window names that registerStubs replaces with StubForm factories; tests that skip registerStubs
// leave these names as the platform registers them.
const QStringList kStubbed = {
    "frmSearcher", "frmSearchPost", "frmSearchCompany", "frmSearchCompanyResult", "frmSearchResultSeamens",
    "frmOutPatientIndex", "frmPostCharge", "frmRequestCancellation", "frmReportDate", "frmReportDateRange",
};

// Gives null both when no window of that name exists and when the existing window is not a
// StubForm.
StubForm *stub(const QString &name)
{
    return dynamic_cast<StubForm *>(Forms::instance().existing(name));
}

bool shown(const QString &name)
{
    // existing() does not create a window, so asking about a window that was never opened gives
    // false instead of loading it.
    platform::Form *f = Forms::instance().existing(name);
    return f && f->isVisible();
}

// Checks every top-level widget, so a login dialog or message left open also counts as a shown
// window.
bool anyWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

class MainWindowTest : public testing::Test {
protected:
    // Puts every piece of shared state back to a known start, because the registry, current user,
    // settings store and globals outlive a single test.
    void SetUp() override
    {
        // The registry is emptied before forms are registered again, so no window from an earlier
        // test survives.
        Forms::instance().reset();
        suite::registerForms();
        suite::currentUser().clear();
        // With the key removed, start-up falls back to the user's own SeaFarer default.
        platform::Settings::store().remove(QStringLiteral("Ostrevanic/Seafarer"));
        gTaskMode.clear();
        gCompanyCode.clear();
        // Clears all bound window slots so each test sees only the binding its own start-up makes.
        gFormSlots = {};
        gLoadPhysicalExamHook = nullptr;
        // Fixes the version so the window title checked in the login test is the same on every
        // run.
        QCoreApplication::setApplicationVersion(QStringLiteral("10.0.15"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        // Runs the deferred deletions queued while the forms were torn down, so they are destroyed
        // before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        suite::currentUser().clear();
        gLoadPhysicalExamHook = nullptr;
    }

    // Must run after SetUp's registerForms and before start, so the main window opens stubs under
    // these names.
    static void registerStubs()
    {
        for (const QString &name : kStubbed)
            Forms::instance().registerForm(name, [name] { return new StubForm(name); });
    }

    // Creates a user whose SeaFarer default is ticked; passing false sets that column to 'N'
    // afterwards, which the switch test uses as its unticked default.
    void addUser(const QString &code, bool seafarerDefault = true)
    {
        suite::users::createUser(m_db.db(), {code, QStringLiteral("Dela Cruz"), QStringLiteral("Juan"), {}}, kSecret, kSecret,
                                 QStringLiteral("VQ"));
        if (!seafarerDefault)
            m_db.db().exec(QStringLiteral("UPDATE PASSWORD.tbpasswordmain SET SeaFarer = 'N' WHERE EmployeeID = ?"), {code});
    }

    // Starts the program with a user logged in already.
    frmOstrevanic *start(const QString &code = QStringLiteral("EMP01"))
    {
        // Marking the user as logged in before startUp lets the start skip the login dialog.
        suite::currentUser().setLoggedIn(code, QStringLiteral("DELA CRUZ, JUAN"));
        // A script with nothing expected; it lives only until start-up has returned.
        ScriptedMessages quiet;
        frmOstrevanic *main = app::startUp();
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT can only be used in a function
        // returning void.
        EXPECT_NE(main, nullptr);
        return main;
    }

    // An ASSERT here ends only this helper, so callers still run on after a missing item, with a
    // failure already recorded.
    static void trigger(frmOstrevanic *main, const char *item)
    {
        QAction *a = main->menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    // Each fixture gets its own database, and the tests read and write it through m_db.db().
    TestDatabase m_db;
};

}  // namespace

TEST_F(MainWindowTest, ScriptedStartLogsInAndShowsTheMainWindow)
{
    addUser(QStringLiteral("EMP01"));
    ScriptedMessages script;
    // The handler runs when the login dialog opens modally, types the credentials and presses OK,
    // so startUp goes on without user input.
    script.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
        EXPECT_FALSE(shown(QStringLiteral("frmOstrevanic"))) << "the main window shows only after the login";
        // The code is typed in lower case while the panel shows it in upper case, so the login's
        // handling of letter case is checked.
        setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("emp01"));
        setText(d, QStringLiteral("txtPassword"), kSecret);
        click(d, QStringLiteral("cmdOK"));
    });
    frmOstrevanic *main = app::startUp();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main, Forms::instance().existing(QStringLiteral("frmOstrevanic")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("ZORVIK - Ostrevanic Medicine v.10.0.15"));
    EXPECT_EQ(main->panelText(1), QStringLiteral("User I.D. :"));
    EXPECT_EQ(main->panelText(2), QStringLiteral("EMP01"));
    EXPECT_EQ(main->panelText(3), QStringLiteral("User Name :"));
    EXPECT_EQ(main->panelText(4), QStringLiteral("DELA CRUZ, JUAN"));

    // No modal window is counted as open once start-up has finished.
    EXPECT_EQ(gShowModal, 0);
    EXPECT_EQ(gCompanyName, QStringLiteral("OSTREVA GENERAL HOSPITAL"));
    EXPECT_EQ(gCompanyAddress, QStringLiteral("1200 Harbour Road, Port Velmar"));
    EXPECT_EQ(gMtsServerName, QStringLiteral("OSTREVA-MTS"));
    // Allows two minutes between the server date read at start and the local clock, so a slow run
    // or a small clock difference still passes.
    EXPECT_LE(qAbs(gServerDate.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(suite::codeSearch().CompanyName, gCompanyName);
    // The code search must share this test's connection object, not just an equal one, hence the
    // address comparison.
    EXPECT_EQ(suite::codeSearch().Connection, &m_db.db());
    EXPECT_EQ(suite::currentUser().zorvikclasses().clsBilling.RevenueID, QStringLiteral("OP"));
    EXPECT_EQ(suite::currentUser().zorvikclasses().ParentForm, main);

    // No stored switch: the user's default (ticked) binds the seafarer windows; nothing is written.
    EXPECT_TRUE(main->seafarerTicked());
    EXPECT_TRUE(gSeafarerTicked());
    EXPECT_FALSE(platform::Settings::hasSeafarer());
    EXPECT_EQ(gFormSlots.examForm, QStringLiteral("frmExaminationSeamens3"));
    EXPECT_EQ(gFormSlots.listingForm, QStringLiteral("frmListingSeamens"));
    EXPECT_EQ(gFormSlots.physicalExamForm, QStringLiteral("frmPhysicalExamSeamens"));
    EXPECT_EQ(gFormSlots.searchResultForm, QStringLiteral("frmSearchResultSeamens"));
    EXPECT_EQ(gFormSlots.resultEntryForm, QStringLiteral("frmPhyExam"));
    // The selected-patient panel stays hidden until a patient is chosen.
    EXPECT_FALSE(main->findChild<QGroupBox *>(QStringLiteral("fraPat"))->isVisible());
}

TEST_F(MainWindowTest, FirstStartOnAFreshDatabaseCreatesTheFirstUser)
{
    // No user is added here, so the start sees an empty user table and asks for the first user
    // instead of a login.
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) {
        setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("ADM1"));
        setText(d, QStringLiteral("txtLastName"), QStringLiteral("SANTOS"));
        setText(d, QStringLiteral("txtFirstName"), QStringLiteral("MARIA"));
        setText(d, QStringLiteral("txtPassword"), kSecret);
        setText(d, QStringLiteral("txtConfirm"), kSecret);
        click(d, QStringLiteral("cmdOK"));
    });
    frmOstrevanic *main = app::startUp();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->panelText(2), QStringLiteral("ADM1"));
    EXPECT_EQ(main->panelText(4), QStringLiteral("SANTOS, MARIA"));
}

TEST_F(MainWindowTest, FailedOrCancelledLoginEndsWithNoWindowShown)
{
    addUser(QStringLiteral("EMP01"));
    // Each case only prepares the script; the shared loop below runs the start and checks that it
    // ended with nothing left behind.
    struct Case { const char *name; std::function<void(ScriptedMessages &)> script; };
    const Case cases[] = {
        {"cancelled", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) { click(d, QStringLiteral("cmdCancel")); });
         }},
        {"three wrong passwords", [](ScriptedMessages &s) {
             s.onModal(QStringLiteral("frmLogin"), [](QDialog *d) {
                 // All three attempts run inside one opening of the dialog, so the limit is
                 // counted within a single login dialog.
                 for (int i = 0; i < 3; ++i) {
                     setText(d, QStringLiteral("txtEmployeeCode"), QStringLiteral("EMP01"));
                     setText(d, QStringLiteral("txtPassword"), QStringLiteral("wrong"));
                     click(d, QStringLiteral("cmdOK"));
                 }
             });
             const QString wrong = QStringLiteral("The employee code or the password is not correct.");
             // Three rejections are expected in order, then the message that ends the program
             // after the third failure.
             s.expect(wrong).expect(wrong).expect(wrong).expect(
                 QStringLiteral("The login failed 3 times. The program ends now; start it again to retry."));
         }},
        {"first user not created", [this](ScriptedMessages &s) {
             // Empties both password tables, so this case meets the first-user dialog instead of
             // the login.
             m_db.db().exec(QStringLiteral("DELETE FROM PASSWORD.tbPasswordAccess"));
             m_db.db().exec(QStringLiteral("DELETE FROM PASSWORD.tbpasswordmain"));
             s.onModal(QStringLiteral("frmFirstUser"), [](QDialog *d) { click(d, QStringLiteral("cmdCancel")); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one fixture, so the logged-in user is cleared each time to make the start
        // ask again.
        suite::currentUser().clear();
        ScriptedMessages script;
        c.script(script);
        // start() reports both the window, null here, and how the start ended, which the test maps
        // to an exit status.
        const app::Started started = app::start();
        EXPECT_EQ(started.window, nullptr);
        EXPECT_EQ(started.end, app::StartEnd::GivenUp) << "the program ends with status 0";
        EXPECT_EQ(Forms::instance().existing(QStringLiteral("frmOstrevanic")), nullptr);
        EXPECT_FALSE(anyWindowShown());
        // A failed start must not have written the Seafarer switch as a side effect.
        EXPECT_FALSE(platform::Settings::hasSeafarer());
    }
}

TEST_F(MainWindowTest, EmptyHospitalTableGivesAClearMessageAndNoWindow)
{
    // With the hospital table empty, start-up cannot read the hospital name and address it needs.
    m_db.db().exec(QStringLiteral("DELETE FROM Patient_Data.tbHospitalInfo"));
    // Logging in beforehand keeps the login dialog out of the way, so the empty table is the only
    // cause of the refusal.
    suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("X"));
    ScriptedMessages script;
    script.expect(QStringLiteral("The hospital record (Patient_Data.tbHospitalInfo) is empty.\n"
                                 "Enter the hospital's name and address there, then start the program again."));
    const app::Started started = app::start();
    EXPECT_EQ(started.window, nullptr);
    // Refused, unlike GivenUp in the login cases, is the outcome that ends with status 1.
    EXPECT_EQ(started.end, app::StartEnd::Refused) << "the program ends with status 1";
    EXPECT_FALSE(anyWindowShown());
}

TEST_F(MainWindowTest, StoredSwitchOrTheUsersDefaultTicksSeaFarerAndBindsTheSlots)
{
    addUser(QStringLiteral("SEA"), true);
    addUser(QStringLiteral("GEN"), false);
    struct Case { const char *stored; const char *user; bool ticked; };
    const Case cases[] = {
        {nullptr, "SEA", true}, {nullptr, "GEN", false}, {"False", "SEA", false}, {"True", "GEN", true}, {"garbage", "GEN", false},
    };
    for (const Case &c : cases) {
        // Labels a failure with the stored value and the user, e.g. "absent / SEA" for the first
        // case.
        SCOPED_TRACE(std::string(c.stored ? c.stored : "absent") + " / " + c.user);
        // Each case starts the program anew, so the registry and user are reset and the switch
        // stored or removed first.
        Forms::instance().reset();
        suite::currentUser().clear();
        platform::Settings::store().remove(QStringLiteral("Ostrevanic/Seafarer"));
        if (c.stored)
            platform::Settings::store().setValue(QStringLiteral("Ostrevanic/Seafarer"), QString::fromLatin1(c.stored));
        frmOstrevanic *main = start(QString::fromLatin1(c.user));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->seafarerTicked(), c.ticked);
        // The key exists afterwards only when the case stored it, so working out the switch never
        // writes it.
        EXPECT_EQ(platform::Settings::hasSeafarer(), c.stored != nullptr) << "reading wrote the switch";
        EXPECT_EQ(gFormSlots.examForm, c.ticked ? QStringLiteral("frmExaminationSeamens3") : QStringLiteral("frmExaminationA"));
        EXPECT_EQ(gFormSlots.listingForm, c.ticked ? QStringLiteral("frmListingSeamens") : QStringLiteral("frmListingA"));
        EXPECT_EQ(gFormSlots.physicalExamForm,
                  c.ticked ? QStringLiteral("frmPhysicalExamSeamens") : QStringLiteral("frmPhysicalExaminationA"));
        // The search-result slot holds the seafarer window under both bindings.
        EXPECT_EQ(gFormSlots.searchResultForm, QStringLiteral("frmSearchResultSeamens"));
        EXPECT_EQ(gFormSlots.resultEntryForm, c.ticked ? QStringLiteral("frmPhyExam") : QStringLiteral("frmPhysicalExaminationA"));
    }
}

TEST_F(MainWindowTest, TogglingSeaFarerWritesAtOnceKeepsTheSlotsAndSteersR2AndR3)
{
    // Stubs are registered before start so the worklist and patient search open as StubForms whose
    // loads and parents can be checked.
    registerStubs();
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->seafarerTicked());

    trigger(main, "mSeafarer");
    EXPECT_FALSE(main->seafarerTicked());
    EXPECT_EQ(platform::Settings::store().value(QStringLiteral("Ostrevanic/Seafarer")).toString(), QStringLiteral("False"));
    // The slots were bound when the program started and a toggle leaves them as they were.
    EXPECT_EQ(gFormSlots.examForm, QStringLiteral("frmExaminationSeamens3"));  // bound at start, for the run
    EXPECT_EQ(gFormSlots.physicalExamForm, QStringLiteral("frmPhysicalExamSeamens"));

    // Unticked: "Post Package" opens the worklist, "P.E. Result Entry" the patient search for requests.
    trigger(main, "mnuPERegister");
    EXPECT_EQ(gTaskMode, QStringLiteral("POSTENTRY"));
    EXPECT_TRUE(shown(QStringLiteral("frmSearchPost")));
    EXPECT_FALSE(shown(QStringLiteral("frmSearcher")));
    trigger(main, "mnuAnnualPE");
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchRequest"));
    EXPECT_TRUE(shown(QStringLiteral("frmSearcher")));
    // While unticked, the worklist opened from the menu is not parented to the main window.
    EXPECT_NE(stub(QStringLiteral("frmSearchPost"))->parentWidget(), main);

    // Ticked again: written at once; the buttons run the same handlers as the items.
    trigger(main, "mSeafarer");
    EXPECT_EQ(platform::Settings::store().value(QStringLiteral("Ostrevanic/Seafarer")).toString(), QStringLiteral("True"));
    // Ticked, the two buttons swap roles: Post Package sets SearchPatient and Result Entry sets
    // POSTENTRY and opens the worklist.
    click(main, QStringLiteral("cmdPostPackage"));
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchPatient"));
    click(main, QStringLiteral("cmdResultEntr"));
    EXPECT_EQ(gTaskMode, QStringLiteral("POSTENTRY"));
    StubForm *worklist = stub(QStringLiteral("frmSearchPost"));
    EXPECT_TRUE(worklist->isVisible());
    EXPECT_EQ(worklist->parentWidget(), main) << "the worklist is kept with the main window";
    // Chosen again while open: brought forward, not loaded again.
    trigger(main, "mnuAnnualPE");
    // A load count still at 1 shows the open worklist was reused rather than created again.
    EXPECT_EQ(worklist->loads, 1);
    EXPECT_EQ(worklist->parentWidget(), main);
    EXPECT_TRUE(worklist->isVisible());
}

TEST_F(MainWindowTest, EveryTaskItemSetsItsModeAndCodeAndShowsItsWindow)
{
    registerStubs();
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    // Cases give the item name, its caption with the ampersand marking the access key, the task
    // mode, the company code (nullptr when left alone) and the window expected to open.
    struct Case { const char *item; const char *caption; const char *mode; const char *code; const char *window; };
    const Case cases[] = {
        {"mnuOPRequest", "Out-patient Request Entry", "SearchOutPatient", nullptr, "frmSearcher"},
        {"mnuOPConsult", "Out-patient Consultation", "SearchOutConsultation", nullptr, "frmSearcher"},
        {"mnuDunmor", "&Dunmor Annual P.E. Result Entry", "Dunmor", "D2", "frmSearchCompany"},
        {"mnuSBH", "&KELTA Annual P.E. Result Entry", "SBH", "", "frmSearchCompany"},
        {"mnuQuaylo", "Qu&aylo Annual P.E. Result Entry", "Quaylo", "QUAY", "frmSearchCompany"},
        {"mnuBrask", "&Brask Annual P.E. Result Entry", "Brask", "B19", "frmSearchCompany"},
        {"mnuTaiwan", "&Taiwan Pre-Employment P.E. Entry", "Taiwan", nullptr, "frmSearcher"},
        {"mnuOtherCountry", "&Other Country Pre-Employment P.E. Entry", "OtherCountry", "Other", "frmSearchCompany"},
        {"mnuDunmorResult", "&Dunmor Annual P.E. Result Inquiry/Update", "Dunmor", "D2", "frmSearchCompanyResult"},
        {"mnuSBHResult", "&KELTA Annual P.E. Result Inquiry/Update", "SBH", "S9", "frmSearchCompanyResult"},
        {"mnuQuayloResult", "Qu&aylo Annual P.E. Result Inquiry/Update", "QuayloResult", "QUAY", "frmSearchCompanyResult"},
        {"mnuBraskResult", "&Brask Annual P.E. Result Inquiry/Update", "Brask", "B19", "frmSearchCompanyResult"},
        {"mnuTaiwanResult", "&Taiwan Annual P.E. Result Inquiry/Update", "TaiwanResult", nullptr, "frmSearchResultSeamens"},
        {"mnuOtherResult", "&Other Country Annual P.E. Result Inquiry/Update", "OtherCountry", "OTHE", "frmSearchCompanyResult"},
        {"mnuUpdate", "Inquiry/Update of Patient's Result", "SearchResult", nullptr, "frmSearchResultSeamens"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *item = main->menuItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromLatin1(c.caption));
        // Of these items only mnuUpdate and the two mnuOP items are expected visible and enabled;
        // all the others are hidden and disabled.
        const bool reachable = QByteArray(c.item) == "mnuUpdate";
        EXPECT_EQ(item->isVisible(), reachable || QByteArray(c.item).startsWith("mnuOP"));
        EXPECT_EQ(item->isEnabled(), reachable || QByteArray(c.item).startsWith("mnuOP"));
        // Stub windows persist between cases, so all are hidden first; shown() then reflects only
        // the window this item opened.
        for (const QString &w : kStubbed)
            if (platform::Form *f = Forms::instance().existing(w))
                f->hide();
        // A sentinel company code: an item expected to leave the code alone must still find "KEPT"
        // afterwards.
        gCompanyCode = QStringLiteral("KEPT");
        item->setEnabled(true);  // the hidden items are wired all the same
        item->trigger();
        EXPECT_EQ(gTaskMode, QString::fromLatin1(c.mode));
        EXPECT_EQ(gCompanyCode, c.code ? QString::fromLatin1(c.code) : QStringLiteral("KEPT"));
        EXPECT_TRUE(shown(QString::fromLatin1(c.window))) << c.window;
    }
    // The parent of the out-patient request items is hidden: both are out of reach.
    EXPECT_FALSE(main->findChild<QMenu *>(QStringLiteral("mnuOPEntry"))->menuAction()->isVisible());
    for (const char *separator : {"mnuSeparator1", "mnuSeparator2"})
        EXPECT_FALSE(main->menuItem(QString::fromLatin1(separator))->isVisible()) << separator;
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuSeparator3"))->isVisible());
}

TEST_F(MainWindowTest, RegisterOutPatientSetsTheIndexValuesBeforeItLoads)
{
    registerStubs();
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    // A mode is set beforehand so the test can see that registration leaves it unchanged.
    gTaskMode = QStringLiteral("SearchResult");
    click(main, QStringLiteral("cmdRegister"));
    StubForm *index = stub(QStringLiteral("frmOutPatientIndex"));
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->isVisible());
    EXPECT_EQ(index->seenAtLoad.value(QStringLiteral("FormType")).toString(), QStringLiteral("New Registration"));
    // The index window must see its form type and return column already set when its load runs,
    // not after.
    EXPECT_EQ(index->seenAtLoad.value(QStringLiteral("ReturnColumn")).toInt(), 3);
    for (const char *name : {"LastName", "FirstName", "MiddleName"}) {
        // property() gives an invalid QVariant for a property never set, so a valid empty value
        // proves the name fields were cleared before load.
        EXPECT_TRUE(index->seenAtLoad.value(QString::fromLatin1(name)).isValid()) << name;
        EXPECT_EQ(index->seenAtLoad.value(QString::fromLatin1(name)).toString(), QString()) << name;
    }
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchResult"));  // no task mode is set

    // Unloading and then running the deferred deletions leaves no index window, so the F2 press
    // must open a new one.
    index->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Makes the main window active before the key press, so F2 is handled by it.
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_F2);
    EXPECT_TRUE(shown(QStringLiteral("frmOutPatientIndex"))) << "F2";

    // The charge windows open with nothing set.
    trigger(main, "mnuPostCharge");
    trigger(main, "mnuCancellation");
    EXPECT_TRUE(shown(QStringLiteral("frmPostCharge")));
    EXPECT_TRUE(shown(QStringLiteral("frmRequestCancellation")));
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchResult"));

    // The company search of the main window sets no mode either.
    main->ShowCompanySearch();
    EXPECT_TRUE(shown(QStringLiteral("frmSearchCompany")));
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchResult"));
}

TEST_F(MainWindowTest, ReportItemsSetTheReportTypeAndShowTheDialogModal)
{
    registerStubs();
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    struct Case { const char *item; const char *dialog; const char *type; };
    const Case cases[] = {
        {"mnuDaily", "frmReportDateRange", "A"}, {"mnuDailyCensus", "frmReportDate", "A"}, {"mnuCompany", "frmReportDateRange", "D"},
        {"mnuAll", "frmReportDateRange", "B"},   {"mniCensusWalkIn", "frmReportDateRange", "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QString seen;
        {
            // The script is scoped to one case, so each case's handler answers only its own
            // dialog.
            ScriptedMessages script;
            script.onModal(QString::fromLatin1(c.dialog), [&seen](QDialog *d) {
                // The cast holds because registerStubs made every report dialog name a StubForm;
                // the report type it saw at load is copied out for the check below.
                seen = static_cast<StubForm *>(d)->seenAtLoad.value(QStringLiteral("ReportType")).toString();
                static_cast<platform::Form *>(d)->unload();  // the dialog unloads on Cancel
            });
            trigger(main, c.item);
        }
        EXPECT_EQ(seen, QString::fromLatin1(c.type));
        // Destroys the unloaded dialog so the next case loads a new one and reads its own report
        // type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuCensusReport"))->text(), QStringLiteral("Census Report (per &Company)"));
}

// Every menu title has an access key, none shared with another title of its
// bar or menu.
TEST_F(MainWindowTest, EveryMenuTitleHasAnAccessKeyOfItsOwn)
{
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    // Collects the menu bar's entries and every menu's entries as separate levels, since an access
    // key only has to be unique among its siblings.
    QList<QList<QAction *>> levels{main->findChild<QMenuBar *>()->actions()};
    for (QMenu *m : main->findChildren<QMenu *>())
        levels << m->actions();
    for (const QList<QAction *> &level : levels) {
        QSet<QChar> keys;
        for (QAction *a : level) {
            // Only entries that open a submenu are titles; plain items are skipped.
            if (!a->menu())
                continue;
            const QString title = a->text();
            // The key is the character after the first ampersand, e.g. "&File" gives F; one
            // upper-cased so "&file" and "&Find" count as the same key.
            const qsizetype amp = title.indexOf(QLatin1Char('&'));
            // A title ending in its ampersand has no key character, so that case fails here too
            // before at() is reached.
            ASSERT_TRUE(amp >= 0 && amp + 1 < title.size()) << title.toStdString() << " has no access key";
            const QChar key = title.at(amp + 1).toUpper();
            EXPECT_FALSE(keys.contains(key)) << title.toStdString() << " shares Alt+" << QString(key).toStdString();
            keys.insert(key);
        }
    }
}

TEST_F(MainWindowTest, ItemsOfWindowsNotBuiltYetSaySoAndOpenNothing)
{
    // No stubs are registered in this test, and each listed item or button is expected to answer
    // with the not-available message and open nothing.
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    for (const char *item : {"mnuOutPatientRegister", "mnuPERegister", "mnuPostCharge", "mnuCancellation", "mnuAnnualPE", "mnuUpdate",
                             "mnuDaily", "mnuDailyCensus", "mnuCompany", "mnuAll", "mniCensusWalkIn"}) {
        ScriptedMessages script;
        script.expect(platform::kNotAvailable);
        trigger(main, item);
        // done() reports that the expected message actually appeared for this item.
        EXPECT_TRUE(script.done()) << item;
    }
    for (const char *button : {"cmdRegister", "cmdPostPackage", "cmdResultEntr", "cmdInquiry"}) {
        ScriptedMessages script;
        script.expect(platform::kNotAvailable);
        click(main, QString::fromLatin1(button));
        EXPECT_TRUE(script.done()) << button;
    }
    EXPECT_EQ(gTaskMode, QStringLiteral("SearchResult"));
    // Any visible top-level widget other than the main window means something opened when it
    // should not have.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            EXPECT_EQ(w, main) << w->objectName().toStdString();
        }
}

TEST_F(MainWindowTest, RegisterOpdFillsTheSelectedPatientPanel)
{
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    QStringList loaded;
    // The hook lambda has no captures, so it reaches this test's local list through a static
    // pointer, which is cleared again at the end of the test.
    static QStringList *calls = nullptr;
    calls = &loaded;
    gLoadPhysicalExamHook = [](const QString &idNum, const QString &) { *calls << idNum; };
    auto *panel = main->findChild<QGroupBox *>(QStringLiteral("fraPat"));

    // Builds a dialog handler that types a last name, searches, and selects the row whose column 1
    // equals the wanted visit number.
    auto choose = [](const QString &lastName, const QString &idNum) {
        return [lastName, idNum](QDialog *d) {
            // The last name is typed key by key into the box rather than set all at once.
            QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtLastName")), lastName);
            click(d, QStringLiteral("cmdSearch"));
            auto *grid = qobject_cast<platform::Grid *>(platform::controls::find(d, QStringLiteral("grdPatients")));
            // Starts after the grid's fixed rows so a header row is never matched as a visit.
            for (int r = grid->fixedRows(); r < grid->rows(); ++r)
                if (grid->textMatrix(r, 1) == idNum) {
                    grid->setRow(r);
                    click(d, QStringLiteral("cmdSelect"));
                    return;
                }
            // Reached only when no listed row matches, so the test reports which visit was
            // missing.
            ADD_FAILURE() << "visit not listed: " << idNum.toStdString();
        };
    };
    {
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmPatientSearch"), choose(QStringLiteral("dela"), QStringLiteral("500001B")));
        click(main, QStringLiteral("cmdOPDReg"));
    }
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(text(main, QStringLiteral("txtSname")), QStringLiteral("DELA CRUZ"));
    EXPECT_EQ(text(main, QStringLiteral("txtFname")), QStringLiteral("JUAN"));
    EXPECT_EQ(text(main, QStringLiteral("txtMname")), QStringLiteral("SANTOS"));
    EXPECT_EQ(text(main, QStringLiteral("txtHospNo")), QStringLiteral("100001"));
    EXPECT_EQ(text(main, QStringLiteral("txtIDNum")), QStringLiteral("500001B"));
    EXPECT_EQ(gTaskMode, QString());  // nothing is set

    // "Close" hides the panel and keeps its texts: "Result" still loads that patient.
    click(main, QStringLiteral("cmdClosePat"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(text(main, QStringLiteral("txtIDNum")), QStringLiteral("500001B"));
    click(main, QStringLiteral("cmdPE"));
    // The panel was closed, yet Result loads the patient from the texts it kept, and exactly once.
    EXPECT_EQ(loaded, QStringList{QStringLiteral("500001B")});

    // A second choice overwrites all five boxes and shows the panel again.
    {
        ScriptedMessages script;
        // The search text contains an apostrophe and must still reach the matching visit.
        script.onModal(QStringLiteral("frmPatientSearch"), choose(QStringLiteral("O'BR"), QStringLiteral("500002B")));
        click(main, QStringLiteral("cmdOPDReg"));
    }
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(text(main, QStringLiteral("txtSname")), QStringLiteral("O'BRIEN"));
    // The second patient has no middle name, so the previous patient's middle name must be gone.
    EXPECT_EQ(text(main, QStringLiteral("txtMname")), QString());
    EXPECT_EQ(text(main, QStringLiteral("txtIDNum")), QStringLiteral("500002B"));

    // Cancelling the search changes nothing.
    {
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmPatientSearch"), [](QDialog *d) { click(d, QStringLiteral("cmdCancel")); });
        click(main, QStringLiteral("cmdOPDReg"));
    }
    // A cancelled search leaves the visit number of the last choice in place.
    EXPECT_EQ(text(main, QStringLiteral("txtIDNum")), QStringLiteral("500002B"));
    calls = nullptr;
}

TEST_F(MainWindowTest, ResultUnderTheGeneralBindingExplainsInsteadOfLoading)
{
    // Stores the switch as unticked before start, so the slots are bound to the general windows.
    platform::Settings::setSeafarer(false);
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    static int calls = 0;
    calls = 0;
    gLoadPhysicalExamHook = [](const QString &, const QString &) { ++calls; };
    // Chooses a patient directly, so Result has a visit to act on without the search dialog.
    suite::currentUser().zorvikclasses().choosePatient({QStringLiteral("500001B"), {QStringLiteral("DELA CRUZ"), {}, {}, QStringLiteral("100001")}});
    // Ticking the switch now does not rebind the slots, so the answer stays until the next start.
    trigger(main, "mSeafarer");
    ScriptedMessages script;
    script.expect(QStringLiteral("Seafarer results open only when the program starts with \"SeaFarer\" ticked.\n"
                                 "Tick \"SeaFarer\" in the File menu and start the program again."));
    click(main, QStringLiteral("cmdPE"));
    // The hook counts loads; zero shows the message replaced the load entirely.
    EXPECT_EQ(calls, 0);
}

TEST_F(MainWindowTest, ExitApplicationAsksAndClosingEndsTheProgram)
{
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    QSignalSpy ended(main, &frmOstrevanic::applicationEnded);
    {
        ScriptedMessages script;
        // Answering No keeps the program running: the window stays shown and no end signal is
        // sent.
        script.expect(QStringLiteral("Do you really want to exit ?"), QStringLiteral("Exit Application"), platform::MsgResult::No);
        trigger(main, "mnuExitApp");
    }
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(ended.count(), 0);
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Do you really want to exit ?"), QStringLiteral("Exit Application"), platform::MsgResult::Yes);
        trigger(main, "mnuExitApp");
    }
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(Forms::instance().existing(QStringLiteral("frmOstrevanic")), nullptr);
    // Ending the program also leaves the global seafarer flag unticked.
    EXPECT_FALSE(gSeafarerTicked());

    // The close box ends it too, without a question.
    Forms::instance().reset();
    suite::currentUser().clear();
    main = start();
    ASSERT_NE(main, nullptr);
    QSignalSpy closed(main, &frmOstrevanic::applicationEnded);
    // Nothing is scripted here, so the close must finish without raising any message.
    ScriptedMessages noQuestion;
    main->close();
    EXPECT_EQ(closed.count(), 1);
}

// The start-up's hospital record and the patient search on each engine.
class MainWindowOnEngine : public MainWindowTest, public testing::WithParamInterface<platform::DbConfig::Backend> {};
// Runs the tests of this suite once per database engine, naming each run after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowOnEngine, testing::ValuesIn(testBackends()), backendName);

TEST_P(MainWindowOnEngine, StartsAndFindsAPatient)
{
    TestDatabase engine(GetParam());  // the current database while the test runs
    frmOstrevanic *main = start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gCompanyName, QStringLiteral("OSTREVA GENERAL HOSPITAL"));
    EXPECT_LE(qAbs(gServerDate.secsTo(QDateTime::currentDateTime())), 120);
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmPatientSearch"), [](QDialog *d) {
        setText(d, QStringLiteral("txtLastName"), QStringLiteral("nu"));
        setText(d, QStringLiteral("txtHospNum"), QStringLiteral("100005"));
        click(d, QStringLiteral("cmdSearch"));
        auto *grid = qobject_cast<platform::Grid *>(platform::controls::find(d, QStringLiteral("grdPatients")));
        // ASSERT returns from the handler if the first listed row is not the wanted visit, so no
        // wrong row gets selected.
        ASSERT_EQ(grid->textMatrix(1, 1), QStringLiteral("500005B"));
        EXPECT_EQ(grid->textMatrix(1, 6), QStringLiteral("12/10/2026 08:00"));
        grid->setRow(1);
        click(d, QStringLiteral("cmdSelect"));
    });
    click(main, QStringLiteral("cmdOPDReg"));
    // The surname holds a non-ASCII letter, which must come back unchanged from each engine.
    EXPECT_EQ(text(main, QStringLiteral("txtSname")), QStringLiteral("NUÑEZ"));
    EXPECT_EQ(text(main, QStringLiteral("txtIDNum")), QStringLiteral("500005B"));
    // Forms are removed while the engine database still exists, before it goes out of scope at the
    // end of the test.
    Forms::instance().reset();
}

TEST_F(MainWindowTest, InformantDialogOkUnloadsIt)
{
    // Only the main program's forms are registered here; no start or login takes place.
    app::registerMainForms();
    platform::Form *informant = Forms::instance().form(QStringLiteral("frmInformant"));
    ASSERT_NE(informant, nullptr);
    EXPECT_EQ(informant->windowTitle(), QStringLiteral("Information"));
    for (const char *box : {"txtEmployer", "txtBillName", "txtHospitalPlan", "txtAccountCode", "txtInformantName", "txtRelationship"})
        EXPECT_TRUE(platform::controls::exists(informant, QString::fromLatin1(box))) << box;
    informant->showModeless();
    click(informant, QStringLiteral("cmdOk"));
    // Pressing OK must unload the dialog so the registry no longer holds it.
    EXPECT_EQ(Forms::instance().existing(QStringLiteral("frmInformant")), nullptr);
}

}  // namespace tst_mainwindow
