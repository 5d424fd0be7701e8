/*
 * Tests the lookup helpers against each database backend: the global help object's exact lookup
 * and its pick list, the service and doctor records, and the listing dialog that writes a chosen
 * examiner into the examination form. Each test arms a ScriptedMessages object with callbacks for
 * the modal dialogs it expects, in the order they open. It then makes the call that opens them and
 * checks what the help object, the records or the form's boxes hold afterwards. LookupTest resets
 * the form registry, registers the lookup forms, clears the task mode and listing kind globals,
 * and seeds three package rows. ListingTest adds doctors on top of that. ProcedureSpy swaps a
 * registered procedure for a counting wrapper.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "app/clsDoctor.h"
#include "app/clsHelp.h"
#include "app/clsService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace app {
// Registers the lookup dialogs with the form registry; SetUp calls it after every reset, because
// the reset drops all registrations.
void registerLookupForms();
}

namespace tst_lookups {

using platform::MsgResult;
namespace controls = platform::controls;

namespace {

// The examiner boxes of the seafarer result companion, as the listing dialog
// writes them.
class StandInExamForm : public platform::Form {
public:
    StandInExamForm() : platform::Form(QStringLiteral("frmExaminationSeamens3"))
    {
        auto *layout = new QVBoxLayout(this);
        // These are the two boxes the listing tests read back through examiner(): the code goes
        // into txtECode and the name into txtExaminer.
        for (const char *name : {"txtECode", "txtExaminer"}) {
            auto *box = new QLineEdit;
            box->setObjectName(QString::fromLatin1(name));
            layout->addWidget(box);
        }
    }
};

// The cast is unchecked, so the name must belong to one of the dialog's grids.
platform::Grid *grid(QDialog *d, const char *name)
{
    return static_cast<platform::Grid *>(controls::find(d, QString::fromLatin1(name)));
}

// A user's double-click: the first click makes the row current, the second
// arrives as a double-click.
void doubleClick(platform::Grid *g, const QPoint &at)
{
    // The plain click comes first so the row under the pointer is current before the double-click
    // is handled.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    // The double-click event is built by hand and sent straight to the viewport, so it arrives
    // right after the click at the same point.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(g->viewport(), &dbl);
}

// Unchecked cast, like grid(): the name must belong to a line box of the dialog.
QLineEdit *box(QDialog *d, const char *name)
{
    return static_cast<QLineEdit *>(controls::find(d, QString::fromLatin1(name)));
}

// Calls to a procedure, counted and passed on to the real one.
class ProcedureSpy {
public:
    // The name must already be registered, because the result of find() is dereferenced without a
    // check; the wrapper forwards to the body that was registered at construction time.
    explicit ProcedureSpy(const QString &name) : m_name(name)
    {
        const platform::Procedures::Body real = platform::Procedures::instance().find(name)->body;
        // The wrapper is registered under the same name, so code that calls the procedure by name
        // reaches it with no change; it captures this, so it must not run after the spy is gone.
        platform::Procedures::instance().add(name, [this, real](platform::Database &db, const QVariantList &args) {
            calls << args;
            return real(db, args);
        });
    }
    // Re-registers the patient-data procedures, which puts the real load procedure back in place
    // of the wrapper so the captured this is never used after destruction.
    ~ProcedureSpy() { server::procedures::registerPatientData(); }
    // One entry per call, in call order, holding the arguments exactly as they were passed.
    QList<QVariantList> calls;

private:
    QString m_name;
};

// Every test runs once for each backend that testBackends() returns, through the two
// instantiations at the end of the file.
class LookupTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    // The order matters: the registry is reset first, so no form loaded or registered by an
    // earlier test survives, and only then are the lookup forms registered.
    void SetUp() override
    {
        platform::Forms::instance().reset();
        app::registerLookupForms();
        if (!platform::Forms::instance().isRegistered(QStringLiteral("frmExaminationSeamens3")))
            platform::Forms::instance().registerForm(QStringLiteral("frmExaminationSeamens3"), [] { return new StandInExamForm; });
        bindFormSlots(true);
        // Both globals steer the listing dialog, so a mode or kind left over from an earlier test
        // would change what it lists and whether it writes.
        gTaskMode.clear();
        gListingKind.clear();
        // The database is created per test for the backend parameter, so these rows start from
        // scratch each time.
        auto &db = t.db();
        // The seeded rows carry the edge cases: PK02's description has mixed case and a trailing
        // space, to tell a raw exact result from a trimmed, upper-cased pick. PK03's rate 1800.5
        // checks two-decimal formatting ("1800.50").
        const char *insert = "INSERT INTO BUILD_FILE.tbCoExamItem (ItemID, RevenueID, Description, Rate, Status) VALUES (?, ?, ?, ?, ?)";
        db.exec(QString::fromLatin1(insert), {"PK01", "PK", "ADMISSION", 100, "A"});
        db.exec(QString::fromLatin1(insert), {"PK02", "PK", "Annual Package ", 2500, "A"});
        db.exec(QString::fromLatin1(insert), {"PK03", "PK", "ANNUAL CHECK-UP", 1800.5, "A"});
    }
    // Dialogs still loaded when a test ends are dropped here, so they cannot answer the next
    // test's scripted modals.
    void TearDown() override { platform::Forms::instance().reset(); }

    // The package lookup as the registration windows set it up.
    void packageLookup(const QString &code)
    {
        // sqlQuery is the exact statement, bound to the given code. When it finds no row, the pick
        // list opens, filled from SQLQuerySearch.
        gHelp().sqlQuery = HelpStatement::query(
            QStringLiteral("SELECT ItemID AS code, Description, Rate AS RateE FROM BUILD_FILE.tbCoExamItem WHERE RevenueID = ? AND ItemID = ?"),
            {QStringLiteral("PK"), code});
        gHelp().SQLQuerySearch = HelpStatement::query(
            QStringLiteral("SELECT ItemID, Description FROM BUILD_FILE.tbCoExamItem WHERE RevenueID = ? ORDER BY ItemID"),
            {QStringLiteral("PK")});
        // The caption keeps its trailing space; the pick-list test reads it back unchanged from
        // lblCaption.
        gHelp().HelpCaption = QStringLiteral("List Of Packages ");
    }

    // Built before SetUp runs, as a member initialiser, from the backend this test instance was
    // given.
    TestDatabase t{GetParam()};
};

}  // namespace

// --- clsHelp and its pick list ------------------------------------------------

TEST_P(LookupTest, ExactLookupGivesTheFirstRowAsTheServerReturnsIt)
{
    ScriptedMessages script;  // no pick list may open
    packageLookup(QStringLiteral("PK02"));
    // With an empty revenue id, no rate is looked up, so ItemAmount stays empty.
    ASSERT_TRUE(gHelp().Help_FindItem(QStringLiteral("PK02"), QString()));
    EXPECT_EQ(gHelp().ItemCode, QStringLiteral("PK02"));
    EXPECT_EQ(gHelp().ItemDescription, QStringLiteral("Annual Package "));  // not trimmed, not upper-cased
    EXPECT_EQ(gHelp().ItemAmount, QString());

    // With a revenue id the rate is fetched and formatted with two decimals: 2500 becomes
    // "2500.00".
    ASSERT_TRUE(gHelp().Help_FindItem(QStringLiteral("PK02"), QStringLiteral("PK")));
    EXPECT_EQ(gHelp().ItemAmount, QStringLiteral("2500.00"));

    // Several rows: the first one.
    gHelp().sqlQuery = HelpStatement::query(
        QStringLiteral("SELECT ItemID AS code, Description FROM BUILD_FILE.tbCoExamItem WHERE RevenueID = ? ORDER BY ItemID DESC"),
        {QStringLiteral("PK")});
    // This statement binds only the revenue id and sorts descending, so it finds PK03, PK02, PK01,
    // and the first row, PK03, is taken even though the code passed is empty.
    ASSERT_TRUE(gHelp().Help_FindItem(QString(), QString()));
    EXPECT_EQ(gHelp().ItemCode, QStringLiteral("PK03"));

    // A procedure as the exact statement: the exam item with its rate.
    gHelp().sqlQuery = HelpStatement::procedure(QStringLiteral("Build_file.dbo.Help_SearchExams"),
                                                {QStringLiteral("1"), QStringLiteral("PK"), QStringLiteral("PK03")});
    // The procedure's arguments are the ones given in HelpStatement::procedure; the rate 1800.5
    // comes back as "1800.50".
    ASSERT_TRUE(gHelp().Help_FindItem(QStringLiteral("PK03"), QStringLiteral("PK")));
    EXPECT_EQ(gHelp().ItemDescription, QStringLiteral("ANNUAL CHECK-UP"));
    EXPECT_EQ(gHelp().ItemAmount, QStringLiteral("1800.50"));
}

// The package and revenue-centre pick lists head their columns alike on
// either engine.
TEST_P(LookupTest, PickListsHeadTheirColumnsAsTheirStatementsNameThem)
{
    // Two modal scripts follow, one for each procedure's pick list.
    ScriptedMessages script;
    QStringList headings;
    // Reads the heading row (row 0) from column 1 onwards, then cancels, so each lookup ends with
    // nothing picked.
    const auto listed = [&headings](QDialog *d) {
        platform::Grid *g = grid(d, "gridRecord");
        QStringList h;
        for (int c = 1; c < g->cols(); ++c)
            h << g->textMatrix(0, c);
        headings << h.join(QLatin1Char('|'));
        controls::click(d, QStringLiteral("cmdCancel"));
    };
    script.onModal(QStringLiteral("frmHelpSearch"), listed).onModal(QStringLiteral("frmHelpSearch"), listed);
    // Each tuple gives a procedure and the first argument of its exact and of its list statement.
    for (const auto &[procedure, exact, list] :
         {std::tuple{"Build_file.dbo.Help_SearchAdmPackage", "1", "2"}, std::tuple{"Build_file.dbo.Help_SearchRevenueCode", "7", "8"}}) {
        const QString name = QString::fromLatin1(procedure);
        // Worked through: the package procedure gets exact arguments {"1", "NOSUCH", "M"} and list
        // arguments {"2", "", "M"}; the revenue procedure gets {"7", "NOSUCH"} and {"8", ""}. The
        // list variant drops the code and keeps the rest.
        const QVariantList args = name.endsWith(QLatin1String("Package")) ? QVariantList{QStringLiteral("NOSUCH"), QStringLiteral("M")}
                                                                            : QVariantList{QStringLiteral("NOSUCH")};
        gHelp().sqlQuery = HelpStatement::procedure(name, QVariantList{QString::fromLatin1(exact)} + args);
        gHelp().SQLQuerySearch = HelpStatement::procedure(name, QVariantList{QString::fromLatin1(list), QString()} + args.mid(1));
        // No row has the code NOSUCH, so the pick list opens; the callback cancels it, so the
        // lookup returns false.
        EXPECT_FALSE(gHelp().Help_FindItem(QStringLiteral("NOSUCH"), QString()));
    }
    // Both scripted pick lists must have opened.
    EXPECT_TRUE(script.done());
    // Both procedures head their first column with the lower-case "code" on every backend.
    EXPECT_EQ(headings, (QStringList{"code|Description", "code|Description"}));
}

TEST_P(LookupTest, TypingMovesToTheFirstMatchingDescriptionAndEnterTakesIt)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Search"));
        EXPECT_EQ(controls::text(d, QStringLiteral("lblCaption")), QStringLiteral("List Of Packages "));
        EXPECT_EQ(controls::text(d, QStringLiteral("txtSearch")), QStringLiteral("AN"));  // the typed code, upper-cased
        platform::Grid *g = grid(d, "gridRecord");
        EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("PK01"));
        // The search box starts with the typed code upper-cased, and the grid moves to the first
        // description that begins with it.
        EXPECT_EQ(g->row(), 2) << "ADMISSION does not begin with AN";
        // Typed letters are upper-cased and appended, giving ANNX; no description begins with it,
        // so the current row stays.
        QTest::keyClicks(box(d, "txtSearch"), QStringLiteral("nx"));
        EXPECT_EQ(controls::text(d, QStringLiteral("txtSearch")), QStringLiteral("ANNX"));
        EXPECT_EQ(g->row(), 2) << "no match keeps the row";
        // Return in the search box takes the current row, which is PK02.
        QTest::keyClick(box(d, "txtSearch"), Qt::Key_Return);
    });
    // No item has the code "an", so the exact lookup fails and the pick list opens.
    packageLookup(QStringLiteral("an"));
    ASSERT_TRUE(gHelp().Help_FindItem(QStringLiteral("an"), QString()));
    EXPECT_EQ(gHelp().ItemCode, QStringLiteral("PK02"));
    EXPECT_EQ(gHelp().ItemDescription, QStringLiteral("ANNUAL PACKAGE"));  // a pick is trimmed and upper-cased
    // No revenue id was passed, so no rate is looked up even for a pick.
    EXPECT_EQ(gHelp().ItemAmount, QString());
}

TEST_P(LookupTest, ArrowKeysMoveBetweenSearchBoxAndRows)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
        // Focus changes take effect only in the active window, and the focus checks below depend
        // on them.
        QApplication::setActiveWindow(d);
        platform::Grid *g = grid(d, "gridRecord");
        QLineEdit *search = box(d, "txtSearch");
        EXPECT_EQ(g->row(), 1) << "an empty search keeps the first row";
        // Down in the search box hands focus to the grid without moving the row.
        QTest::keyClick(search, Qt::Key_Down);
        EXPECT_EQ(d->focusWidget(), g);
        // Starting from row 1, two Downs reach row 3, the last data row.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->row(), 3);
        QTest::keyClick(g, Qt::Key_Up);
        QTest::keyClick(g, Qt::Key_Up);
        EXPECT_EQ(g->row(), 1);
        QTest::keyClick(g, Qt::Key_Up);  // from the first row back to the search box
        EXPECT_EQ(d->focusWidget(), search);
        EXPECT_EQ(g->row(), 1);
        // Down into the grid, Down to row 2, then Enter takes PK02.
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Enter);
    });
    // An empty code matches no item, so the pick list opens with every package and no search text.
    packageLookup(QString());
    ASSERT_TRUE(gHelp().Help_FindItem(QString(), QString()));
    EXPECT_EQ(gHelp().ItemCode, QStringLiteral("PK02"));
}

TEST_P(LookupTest, SearchTextIsAPatternAndADoubleClickTakesARow)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
        platform::Grid *g = grid(d, "gridRecord");
        // Typed as "a?n" and upper-cased to A?N, where ? stands for one letter: ADMISSION's third
        // letter is M, so the match is ANNUAL PACKAGE in row 2.
        QTest::keyClicks(box(d, "txtSearch"), QStringLiteral("a?n"));
        EXPECT_EQ(g->row(), 2) << "A?N: first and third letters A and N";
        // * stands for any run of characters, so AN*UP reaches ANNUAL CHECK-UP in row 3.
        controls::setText(d, QStringLiteral("txtSearch"), QStringLiteral("AN*UP"));
        EXPECT_EQ(g->row(), 3);
        // # stands for one digit here; no description begins with one, so row 3 stays current.
        controls::setText(d, QStringLiteral("txtSearch"), QStringLiteral("#"));
        EXPECT_EQ(g->row(), 3) << "no description begins with a digit";
        // The cell in the first data row, second column, which holds PK01's description.
        const QRect cell = g->visualRect(g->model()->index(1, 2));
        doubleClick(g, cell.center());
    });
    // The exact statement is bound to ZZ, which no item has, so the pick list opens whatever code
    // is passed below.
    packageLookup(QStringLiteral("ZZ"));
    ASSERT_TRUE(gHelp().Help_FindItem(QString(), QStringLiteral("PK")));
    EXPECT_EQ(gHelp().ItemCode, QStringLiteral("PK01"));
    EXPECT_EQ(gHelp().ItemAmount, QStringLiteral("100.00")) << "a pick with a revenue id asks for the rate";
}

TEST_P(LookupTest, CancelEscapeAndCloseBoxGiveNothingEvenAfterAnEarlierPick)
{
    // Each entry is one way of closing the pick list without taking a row.
    const std::function<void(QDialog *)> endings[] = {
        [](QDialog *d) { controls::click(d, QStringLiteral("cmdCancel")); },
        [](QDialog *d) { QTest::keyClick(box(d, "txtSearch"), Qt::Key_Escape); },
        [](QDialog *d) { QTest::keyClick(grid(d, "gridRecord"), Qt::Key_Escape); },
        [](QDialog *d) { d->close(); },
    };
    int n = 0;
    for (const auto &ending : endings) {
        // A fresh script for each round: the first pick list selects its current row, and the
        // second ends the list the way this round tests.
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdSelect")); })
            .onModal(QStringLiteral("frmHelpSearch"), ending);
        packageLookup(QStringLiteral("X"));
        // The code X matches no item, so the pick list opens and Select takes the first row, PK01.
        // The rate is then asked for in the XR centre.
        ASSERT_TRUE(gHelp().Help_FindItem(QStringLiteral("X"), QStringLiteral("XR")));
        EXPECT_EQ(gHelp().ItemAmount, QStringLiteral("0.00")) << "no exam of that code in the X-ray centre";
        // The second lookup ends without a pick, and must clear the fields the first pick filled.
        EXPECT_FALSE(gHelp().Help_FindItem(QStringLiteral("X"), QStringLiteral("XR"))) << "ending " << n;
        EXPECT_EQ(gHelp().ItemCode, QString());
        EXPECT_EQ(gHelp().ItemDescription, QString());
        EXPECT_EQ(gHelp().ItemAmount, QString());
        ++n;
    }
}

TEST_P(LookupTest, SelectWithoutARowChangesNothing)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
        // With no matching rows the grid holds only its heading row.
        EXPECT_EQ(grid(d, "gridRecord")->rows(), 1) << "no blank row to land on";
        // Neither Select nor Return has a row to take, so the dialog must stay open until it is
        // cancelled.
        controls::click(d, QStringLiteral("cmdSelect"));
        QTest::keyClick(box(d, "txtSearch"), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "nothing to take: the list stays open";
        controls::click(d, QStringLiteral("cmdCancel"));
    });
    packageLookup(QStringLiteral("X"));
    // No item has the revenue id NONE, so the list statement returns no rows.
    gHelp().SQLQuerySearch = HelpStatement::query(
        QStringLiteral("SELECT ItemID, Description FROM BUILD_FILE.tbCoExamItem WHERE RevenueID = ?"), {QStringLiteral("NONE")});
    EXPECT_FALSE(gHelp().Help_FindItem(QStringLiteral("X"), QString()));
    EXPECT_EQ(gHelp().ItemCode, QString());
}

TEST_P(LookupTest, APickListTheServerRefusesReachesTheCallerWithoutOpening)
{
    ScriptedMessages script;  // neither a message nor the pick list
    packageLookup(QStringLiteral("X"));
    // The server has no procedure of this name, so filling the pick list fails.
    gHelp().SQLQuerySearch = HelpStatement::procedure(QStringLiteral("Build_file.dbo.Help_NotOnThisServer"), {QStringLiteral("2")});
    // The database error reaches the caller as an exception, before any message or dialog is
    // shown.
    EXPECT_THROW(gHelp().Help_FindItem(QStringLiteral("X"), QString()), platform::DbError);
    EXPECT_EQ(gHelp().ItemCode, QString());
}

TEST_P(LookupTest, SectionExistsAsksTheServer)
{
    // These rows are the ones the test database holds; no rows are seeded here.
    EXPECT_TRUE(gHelp().SectionExists(QStringLiteral("LB"), QStringLiteral("HEM")));
    EXPECT_FALSE(gHelp().SectionExists(QStringLiteral("XR"), QStringLiteral("HEM")));
    // LB02's rate comes back formatted to two decimals; a code not in the given centre gives
    // "0.00" rather than an empty string.
    EXPECT_EQ(gHelp().GetAmount(QStringLiteral("LB"), QStringLiteral("LB02")), QStringLiteral("90.00"));
    EXPECT_EQ(gHelp().GetAmount(QStringLiteral("LB"), QStringLiteral("XR01")), QStringLiteral("0.00"));
}

// --- Service and doctor records ----------------------------------------------------

TEST_P(LookupTest, ServiceLoadsOnceAndClearsForBlankOrUnknownCodes)
{
    // Counts every call to the service load procedure while still running the real one.
    ProcedureSpy spy(QStringLiteral("Patient_Data..sp_Adm_LoadService"));
    clsService service;
    service.setCode(QStringLiteral("16"));
    EXPECT_EQ(service.code(), QStringLiteral("16"));
    EXPECT_EQ(service.ServiceName(), QStringLiteral("OBSTETRICS"));
    // The code is unchanged, so setCode sends no second call.
    service.setCode(QStringLiteral("16"));
    EXPECT_EQ(spy.calls.size(), 1) << "the same code again sends nothing";

    // A code of spaces counts as blank: code and name are cleared with no call to the server.
    service.setCode(QStringLiteral("   "));
    EXPECT_EQ(service.code(), QString());
    EXPECT_EQ(service.ServiceName(), QString());
    EXPECT_EQ(spy.calls.size(), 1) << "a blank code clears without a call";

    // "16 " differs from "16" as text, so the record loads again and sends the code untrimmed.
    service.setCode(QStringLiteral("16 "));
    ASSERT_EQ(spy.calls.size(), 2);
    EXPECT_EQ(spy.calls.last().value(0).toString(), QStringLiteral("16 ")) << "the code goes as typed";

    // An unknown code clears both the code and the name.
    service.setCode(QStringLiteral("99"));
    EXPECT_EQ(service.code(), QString());
    EXPECT_EQ(service.ServiceName(), QString());
}

TEST_P(LookupTest, ALoadThatFailsIsShownAndKeepsTheNewCode)
{
    clsService service;
    service.setCode(QStringLiteral("9"));
    ASSERT_EQ(service.ServiceName(), QStringLiteral("GYNECOLOGY"));
    // Replaces the load procedure with one that always throws, so the next setCode fails.
    platform::Procedures::instance().add(QStringLiteral("Patient_Data..sp_Adm_LoadService"),
                                         [](platform::Database &, const QVariantList &) -> platform::Recordset {
                                             throw platform::DbError(QStringLiteral("The connection was lost."));
                                         });
    {
        // The block keeps this script to the one failing load.
        ScriptedMessages script;
        // The error text is shown in a message with an OK button.
        script.expect(QStringLiteral("The connection was lost."), QString(), MsgResult::OK);
        service.setCode(QStringLiteral("13"));
    }
    // The real procedures go back before the assertions, so a failed expectation cannot leave the
    // throwing body in place.
    server::procedures::registerPatientData();
    // The new code is kept while the name still comes from the last successful load (code 9).
    EXPECT_EQ(service.code(), QStringLiteral("13"));
    EXPECT_EQ(service.ServiceName(), QStringLiteral("GYNECOLOGY"));
}

TEST_P(LookupTest, DoctorCompleteNameHasAMiddleNameOnlyWhenThereIsOne)
{
    // D020's names carry stray spaces and its middle name is blank, to check trimming and the
    // dropped middle name.
    t.db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Status) VALUES (?, ?, ?, ?, ?)"),
                {"D020", " SOLIS ", "MARA ", "   ", "A"});
    struct Case { QString code; QString readBack; QString name; };
    const Case cases[] = {
        {QStringLiteral("D001"), QStringLiteral("D001"), QStringLiteral("REYES, ANTONIO, LIM")},
        {QStringLiteral("D003"), QStringLiteral("D003"), QStringLiteral("HALVORSEN, ERIK")},  // null middle name
        {QStringLiteral("D020"), QStringLiteral("D020"), QStringLiteral("SOLIS, MARA")},      // blank middle name
        {QStringLiteral("D999"), QString(), QString()},  // unknown: no name, not a lone comma
        {QString(), QString(), QString()},
    };
    // A fresh record for each case, so no earlier load can leave names behind.
    for (const Case &c : cases) {
        clsDoctor doctor;
        doctor.setCode(c.code);
        EXPECT_EQ(doctor.code(), c.readBack) << c.code.toStdString();
        EXPECT_EQ(doctor.CompleteName(), c.name) << c.code.toStdString();
    }
    clsDoctor doctor;
    // A known code is loaded first, so the check below shows the unknown code clearing names that
    // were set.
    doctor.setCode(QStringLiteral("D002"));
    doctor.setCode(QStringLiteral("D999"));
    EXPECT_EQ(doctor.LastName, QString()) << "an unknown code clears the names";
}

// --- Listing dialog ------------------------------------------------------------------

class ListingTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        const QString insert =
            QStringLiteral("INSERT INTO BUILD_FILE.tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Status) VALUES (?, ?, ?, ?, ?)");
        // D015 sorts with D001 under REYES and is told apart by first name (ANA before ANTONIO).
        t.db().exec(insert, {"D015", "REYES", "ANA", "CRUZ", "A"});
        t.db().exec(insert, {"D016", "SANTIAGO", "LUIS", "", "A"});
        // SANCHEZ is inactive, so searching for SAN must list only SANTIAGO.
        t.db().exec(insert, {"D017", "SANCHEZ", "RITA", "", "I"});
    }

    // Reads a box of the examination form the listing dialog writes into.
    QString examiner(const char *name) { return controls::text(gExamForm(), QString::fromLatin1(name)); }
};

TEST_P(ListingTest, DoctorListingWritesTheChosenExaminerUnderResultEntry)
{
    // The pick is written only under this exact task mode or SearchResult; other spellings and
    // modes write nothing.
    gTaskMode = QStringLiteral("POSTENTRY");
    gListingKind = QStringLiteral("Doctor");
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmListingSeamens"), [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Listing"));
        EXPECT_EQ(controls::text(d, QStringLiteral("lblHeading")), QStringLiteral("Doctor"));
        // Only the Vessel kind shows the Add button.
        EXPECT_FALSE(controls::find(d, QStringLiteral("cmdAdd"))->isVisibleTo(d));
        platform::Grid *g = grid(d, "grdList");
        QStringList listed;
        // Column 4 holds the DoctorID, as its heading in a later test shows.
        for (int r = 1; r < g->rows(); ++r)
            listed << g->textMatrix(r, 4);
        // Active doctors only, by last, first and middle name.
        EXPECT_EQ(listed, (QStringList{"D003", "D015", "D001", "D016", "D002"}));

        // Two rows means the heading plus one doctor; the typed letters match last names by their
        // first letters.
        QTest::keyClicks(box(d, "txtSearchStr"), QStringLiteral("san"));
        EXPECT_EQ(g->rows(), 2) << "only the active doctors whose last name begins with SAN";
        EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("SANTIAGO"));

        // REY gives two doctors plus the heading, ordered by first name.
        controls::setText(d, QStringLiteral("txtSearchStr"), QStringLiteral("REY"));
        ASSERT_EQ(g->rows(), 3);
        EXPECT_EQ(g->textMatrix(1, 2), QStringLiteral("ANA"));
        EXPECT_EQ(g->textMatrix(2, 2), QStringLiteral("ANTONIO"));
        // Select takes the current row, the first match, D015.
        controls::click(d, QStringLiteral("cmdSelect"));
    });
    ASSERT_NE(gListingForm(), nullptr);
    gListingForm()->showModal();
    EXPECT_EQ(examiner("txtECode"), QStringLiteral("D015"));
    EXPECT_EQ(examiner("txtExaminer"), QStringLiteral("ANA REYES"));  // first name and last name, no middle name
    EXPECT_FALSE(platform::Forms::instance().isLoaded(QStringLiteral("frmListingSeamens"))) << "Select unloads the dialog";
}

// The lists headed by their statements' columns read alike on either engine.
TEST_P(ListingTest, ListsAreHeadedByTheirColumnsAsDeclared)
{
    const struct {
        const char *kind;
        QStringList headings;
    } cases[] = {
        {"Vessel", {"VesselCode", "VesselName"}},
        {"Office", {"OfficeCode", "Office"}},
        {"Department", {"DepartmentID", "Department"}},
        {"Rights1", {"RightID", "Rights"}},
        {"Company", {"CompanyID", "Company", "AccountNum"}},
    };
    // Each kind opens the dialog under SearchResult and is cancelled, so only the headings are
    // read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        gTaskMode = QStringLiteral("SearchResult");
        gListingKind = QString::fromLatin1(c.kind);
        ScriptedMessages script;
        QStringList headings;
        script.onModal(QStringLiteral("frmListingSeamens"), [&headings](QDialog *d) {
            platform::Grid *g = grid(d, "grdList");
            // Headings are read from column 1 onwards, the same span as in the pick-list test.
            for (int col = 1; col < g->cols(); ++col)
                headings << g->textMatrix(0, col);
            controls::click(d, QStringLiteral("cmdCancel"));
        });
        ASSERT_NE(gListingForm(), nullptr);
        gListingForm()->showModal();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(headings, c.headings);
    }
}

TEST_P(ListingTest, KeysMoveToTheRowsAndEnterSelects)
{
    gTaskMode = QStringLiteral("SearchResult");
    gListingKind = QStringLiteral("Doctor");
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmListingSeamens"), [](QDialog *d) {
        QApplication::setActiveWindow(d);
        platform::Grid *g = grid(d, "grdList");
        // VIL matches only VILLANUEVA, D002.
        QTest::keyClicks(box(d, "txtSearchStr"), QStringLiteral("VIL"));
        // Down moves focus from the search box to the grid, and Return there selects the current
        // row; SearchResult mode writes the pick too.
        QTest::keyClick(box(d, "txtSearchStr"), Qt::Key_Down);
        EXPECT_EQ(d->focusWidget(), g);
        QTest::keyClick(g, Qt::Key_Return);
    });
    gListingForm()->showModal();
    EXPECT_EQ(examiner("txtECode"), QStringLiteral("D002"));
    EXPECT_EQ(examiner("txtExaminer"), QStringLiteral("CARMEN VILLANUEVA"));
}

TEST_P(ListingTest, ColumnsFitTheDialogAndNothingFoundLeavesNoRowToSelect)
{
    gTaskMode = QStringLiteral("POSTENTRY");
    gListingKind = QStringLiteral("Doctor");
    // A preset code shows whether anything was written over it.
    controls::setText(gExamForm(), QStringLiteral("txtECode"), QStringLiteral("D9"));
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmListingSeamens"), [](QDialog *d) {
        QApplication::setActiveWindow(d);
        platform::Grid *g = grid(d, "grdList");
        const QRect code = g->cellRect(1, 4);
        EXPECT_EQ(g->textMatrix(0, 4), QStringLiteral("DoctorID"));
        EXPECT_GT(code.width(), 0);
        // The right edge of the code column lies within the grid's width.
        EXPECT_LE(code.right(), g->width()) << "the code column is in sight without scrolling";

        // No doctor's last name begins with ZZZ.
        QTest::keyClicks(box(d, "txtSearchStr"), QStringLiteral("ZZZ"));
        EXPECT_EQ(g->rows(), 1) << "the headings alone, no blank row";
        // Down, Return and Select all find no row to take.
        QTest::keyClick(box(d, "txtSearchStr"), Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
        controls::click(d, QStringLiteral("cmdSelect"));
        EXPECT_TRUE(d->isVisible()) << "nothing to take: the list stays open";
        controls::click(d, QStringLiteral("cmdCancel"));
    });
    gListingForm()->showModal();
    // Nothing was taken, so the preset code stays.
    EXPECT_EQ(examiner("txtECode"), QStringLiteral("D9"));
}

TEST_P(ListingTest, OtherTaskModesAndEveryWayOutWriteNothing)
{
    gListingKind = QStringLiteral("Doctor");
    const std::pair<QString, std::function<void(QDialog *)>> cases[] = {
        {QStringLiteral("SearchPatient"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdSelect")); }},
        {QString(), [](QDialog *d) { controls::click(d, QStringLiteral("cmdSelect")); }},
        {QStringLiteral("postentry"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdSelect")); }},
        {QStringLiteral("POSTENTRY"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdCancel")); }},
        {QStringLiteral("POSTENTRY"), [](QDialog *d) { QTest::keyClick(box(d, "txtSearchStr"), Qt::Key_Escape); }},
        {QStringLiteral("POSTENTRY"), [](QDialog *d) { QTest::keyClick(grid(d, "grdList"), Qt::Key_Escape); }},
        {QStringLiteral("POSTENTRY"), [](QDialog *d) { d->close(); }},
    };
    // The boxes are reset each round, so a write in any round would show.
    for (const auto &[mode, action] : cases) {
        controls::setText(gExamForm(), QStringLiteral("txtECode"), QStringLiteral("D9"));
        controls::setText(gExamForm(), QStringLiteral("txtExaminer"), QStringLiteral("KEPT"));
        // "postentry" in lower case differs from POSTENTRY, so mode names compare with case.
        gTaskMode = mode;
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmListingSeamens"), action);
        gListingForm()->showModal();
        EXPECT_EQ(examiner("txtECode"), QStringLiteral("D9")) << "mode '" << mode.toStdString() << "'";
        EXPECT_EQ(examiner("txtExaminer"), QStringLiteral("KEPT"));
        // Every way out also unloads the dialog.
        EXPECT_FALSE(platform::Forms::instance().isLoaded(QStringLiteral("frmListingSeamens")));
    }
}

TEST_P(ListingTest, KindsListTheirTablesAndOnlySomeFilter)
{
    gTaskMode = QStringLiteral("POSTENTRY");
    // A rowsBefore of -1 skips the count before typing.
    struct Case { QString kind; QString heading; QString typed; int rowsBefore; int rowsAfter; };
    const Case cases[] = {
        {QStringLiteral("Nation"), QStringLiteral("Nationality"), QStringLiteral("fil"), 4, 1},
        {QStringLiteral("Religion"), QStringLiteral("Religion"), QStringLiteral("ISL"), 3, 1},
        {QStringLiteral("Vessel"), QStringLiteral("Vessel"), QStringLiteral("MT"), 2, 1},
        {QStringLiteral("Company"), QStringLiteral("Company"), QStringLiteral("BLUE"), -1, 1},
        {QStringLiteral("Office"), QStringLiteral("TREVOS OFFICES"), QStringLiteral("PORT"), 2, 2},
        {QStringLiteral("Orig_Dept"), QStringLiteral("Department"), QStringLiteral("X"), 1, 1},
        {QStringLiteral("Department"), QStringLiteral("Department"), QStringLiteral("X"), 1, 1},
        {QStringLiteral("Rights1"), QStringLiteral("Rights"), QStringLiteral("X"), 2, 2},
        {QStringLiteral("Rights2"), QStringLiteral("Rights"), QStringLiteral("X"), 2, 2},
        {QStringLiteral("doctor"), QString(), QStringLiteral("REY"), 0, 0},  // kinds compare with case
        {QStringLiteral("Unknown"), QString(), QStringLiteral("A"), 0, 0},
    };
    for (const Case &c : cases) {
        gListingKind = c.kind;
        ScriptedMessages script;
        script.onModal(QStringLiteral("frmListingSeamens"), [&c](QDialog *d) {
            platform::Grid *g = grid(d, "grdList");
            // A grid of exactly two rows whose first data cell is empty counts as no rows, so a
            // single blank row is not a match. Example: two rows with an empty cell give 0, four
            // rows give 3.
            const auto dataRows = [g] { return g->rows() == 2 && g->textMatrix(1, 1).isEmpty() ? 0 : g->rows() - 1; };
            EXPECT_EQ(controls::text(d, QStringLiteral("lblHeading")), c.heading) << c.kind.toStdString();
            // Add shows only for Vessel, whatever the kind lists.
            EXPECT_EQ(controls::find(d, QStringLiteral("cmdAdd"))->isVisibleTo(d), c.kind == QLatin1String("Vessel"));
            // The Company kind's count before typing is not checked.
            if (c.rowsBefore >= 0) {
                EXPECT_EQ(dataRows(), c.rowsBefore) << c.kind.toStdString();
            }
            QTest::keyClicks(box(d, "txtSearchStr"), c.typed);
            // Office and Rights keep their counts after typing, which shows their lists are not
            // filtered by the search box.
            EXPECT_EQ(dataRows(), c.rowsAfter) << c.kind.toStdString() << " after typing " << c.typed.toStdString();
            // When a row is current, Select closes the dialog; otherwise it stays open and is
            // cancelled below.
            controls::click(d, QStringLiteral("cmdSelect"));
            if (c.rowsAfter == 0) {
                EXPECT_TRUE(d->isVisible()) << "Select without a row changes nothing";
                controls::click(d, QStringLiteral("cmdCancel"));
            }
        });
        gListingForm()->showModal();
    }
}

TEST_P(ListingTest, AddedVesselEndsAsTheOnlyListedRow)
{
    gListingKind = QStringLiteral("Vessel");
    ScriptedMessages script;
    // The order of events: the listing opens, Add opens the vessel dialog, saving shows the
    // message, and the listing is then checked and cancelled.
    script
        .onModal(QStringLiteral("frmListingSeamens"),
                 [](QDialog *d) {
                     ASSERT_TRUE(controls::find(d, QStringLiteral("cmdAdd"))->isVisibleTo(d));
                     controls::click(d, QStringLiteral("cmdAdd"));
                     EXPECT_EQ(controls::text(d, QStringLiteral("txtSearchStr")), QStringLiteral("V9"));
                     platform::Grid *g = grid(d, "grdList");
                     ASSERT_EQ(g->rows(), 2);
                     EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("V9"));
                     EXPECT_EQ(g->textMatrix(1, 2), QStringLiteral("MV O'HARA STAR"));
                     controls::click(d, QStringLiteral("cmdCancel"));
                 })
        .onModal(QStringLiteral("frmAddVessel"),
                 [](QDialog *d) {
                     EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Vessel"));
                     // The leading space and lower case go away: the code is stored as V9.
                     QTest::keyClicks(box(d, "txtVesselCode"), QStringLiteral(" v9"));
                     QTest::keyClicks(box(d, "txtVesselName"), QStringLiteral("mv o'hara star and more text"));
                     // Typed text is upper-cased and cut at 20 characters: "MV O'HARA STAR AND M"
                     // is 20 characters long.
                     EXPECT_EQ(controls::text(d, QStringLiteral("txtVesselName")), QStringLiteral("MV O'HARA STAR AND M"));
                     // The trailing space is dropped when saved, as the stored name read back
                     // below shows.
                     controls::setText(d, QStringLiteral("txtVesselName"), QStringLiteral("MV O'HARA STAR "));
                     controls::click(d, QStringLiteral("cmdSave"));
                 })
        .expect(QStringLiteral("Data successfully saved."), QStringLiteral("Message"), MsgResult::OK);
    gListingForm()->showModal();
    // The apostrophe is stored as typed.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"V9"}).toString(),
              QStringLiteral("MV O'HARA STAR"));
}

TEST_P(ListingTest, VesselWithoutCodeOrNameIsRefusedAndCancelListsTheExactCode)
{
    gListingKind = QStringLiteral("Vessel");
    // The count before any save attempt, compared at the end to prove that no vessel was added.
    const int before = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoVessel")).toInt();
    ScriptedMessages script;
    script
        .onModal(QStringLiteral("frmListingSeamens"),
                 [](QDialog *d) {
                     // MV matches vessel names, and V001 comes first.
                     QTest::keyClicks(box(d, "txtSearchStr"), QStringLiteral("MV"));
                     EXPECT_EQ(grid(d, "grdList")->textMatrix(1, 1), QStringLiteral("V001"));
                     // The first Add opens the vessel dialog, which refuses three saves and is
                     // then cancelled.
                     controls::click(d, QStringLiteral("cmdAdd"));
                     // A partial name is no vessel code: nothing is listed.
                     EXPECT_EQ(grid(d, "grdList")->textMatrix(1, 1), QString());
                     // The second Add opens the vessel dialog again, which is closed with Escape.
                     controls::click(d, QStringLiteral("cmdAdd"));
                     controls::click(d, QStringLiteral("cmdCancel"));
                 })
        .onModal(QStringLiteral("frmAddVessel"),
                 [](QDialog *d) {
                     controls::setText(d, QStringLiteral("txtVesselName"), QStringLiteral("MV NO CODE"));
                     // A code made only of spaces counts as missing.
                     controls::setText(d, QStringLiteral("txtVesselCode"), QStringLiteral("   "));
                     controls::click(d, QStringLiteral("cmdSave"));
                     controls::setText(d, QStringLiteral("txtVesselCode"), QStringLiteral("V001"));
                     controls::setText(d, QStringLiteral("txtVesselName"), QString());
                     controls::click(d, QStringLiteral("cmdSave"));
                     controls::setText(d, QStringLiteral("txtVesselName"), QStringLiteral("MV DUPLICATE"));
                     // V001 already exists, so saving it is refused with an error and leaves the
                     // stored name unchanged.
                     controls::click(d, QStringLiteral("cmdSave"));
                     // After each refusal the vessel dialog stays open.
                     EXPECT_TRUE(d->isVisible());
                     controls::click(d, QStringLiteral("cmdCancel"));
                 })
        .expect(QStringLiteral("Please enter the vessel code."), QStringLiteral("Input Check"), MsgResult::OK)
        .expect(QStringLiteral("Please enter the vessel name."), QStringLiteral("Input Check"), MsgResult::OK)
        .expect(QStringLiteral("ERROR : Vessel code V001 is already on file."), QStringLiteral("Error"), MsgResult::OK)
        .onModal(QStringLiteral("frmAddVessel"), [](QDialog *d) { QTest::keyClick(box(d, "txtVesselCode"), Qt::Key_Escape); });
    gListingForm()->showModal();
    // None of the refused saves added a row.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BUILD_FILE.tbCoVessel")).toInt(), before);
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"), {"V001"}).toString(),
              QStringLiteral("MV BLUE HORIZON"));
}

// backendName names each instance after its backend, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Backends, LookupTest, testing::ValuesIn(testBackends()), backendName);
INSTANTIATE_TEST_SUITE_P(Backends, ListingTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_lookups
