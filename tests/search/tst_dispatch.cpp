/*
 * Drives frmSearcher's row pick through app::dispatch. Each test lists rows in one search mode,
 * switches gTaskMode as the main menu would, and double-clicks a row. It then checks which window
 * opens and the order in which values reach it. standins::log records writes to controls and
 * module values, and ProcedureSpy answers and records stored-procedure calls. ScriptedMessages
 * catches message boxes and modal shows, so a test can read the log while the window is up and
 * then reject it. Forms are unloaded after each case so no window state carries into the next.
 */
#include <gtest/gtest.h>

#include "app/Dispatch.h"
#include "platform/fields/Groups.h"
#include "search/SearchWindows.h"
#include "search/frmSearcher.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_dispatch {

using namespace searchtest;
using platform::MsgResult;

namespace {

// Charge check answered in every case. An empty Package list means the admission is not yet
// charged, so the SearchPatient pick goes straight to registration.
const QString kCheckCharge = QStringLiteral("Vestrel..spVes_CheckIFCharge");
// Computed once when the tests start; the dtExamDate entries expect the pick to stamp today's date
// in ISO form.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// Rows of an out-patient search (columns 1 to 14).
platform::Recordset outPatientRows(const QList<QStringList> &rows)
{
    return rowsOf({"LastName", "FirstName", "MiddleName", "HospNum", "CivilStatus", "Sex", "BirthDate", "Age",
                   "Religion", "AccountNum", "Company", "Street", "Barangay", "Town"},
                  rows);
}

// The account number equals the hospital number apart from a leading blank, so the
// out-consultation pick treats the row as the patient's own plan: optPlan=0 and no company
// written.
const QStringList kOwnPlan = {"LIM", "JOSE", "TAN", "H0003", "4", "M", "11/2/1985", "41", "RC",
                              " H0003", "", "12 MABINI ST", "SAN ROQUE", "PASIG"};
// Account D2 with a company name is a company plan: optPlan=1, with txtCompCode and txtCompany
// written.
const QStringList kCompanyPlan = {"LIM", "JOSE", "TAN", "H0003", "4", "M", "11/2/1985", "41", "RC",
                                  "D2", "DUNMOR INDUSTRIES", "12 MABINI ST", "SAN ROQUE", "PASIG"};

// Each entry of `entries` prefixed with the window's name.
QStringList of(const QString &window, const QStringList &entries)
{
    // Entries starting with 'g' are module values such as gExaminerCode, which the log records
    // without a window prefix. For example, of("frmX", {"load", "gA=1"}) gives {"frmX load",
    // "gA=1"}.
    QStringList out;
    for (const QString &e : entries)
        out << (e.startsWith(QLatin1Char('g')) ? e : window + QLatin1Char(' ') + e);
    return out;
}

class DispatchTest : public testing::Test {
protected:
    // Unloads every form, so a window loaded or given properties in one test is fresh in the next.
    void TearDown() override { platform::Forms::instance().unloadAll(); }

    // Opens the search in `searchMode`, lists `rows` (two at least, so that
    // nothing opens by itself) and then switches to `mode`, as the main menu would.
    search::frmSearcher *listed(const QString &searchMode, const QString &procedure, const platform::Recordset &rows,
                                const QString &mode)
    {
        freshClient(searchMode);
        // The list is filled under the search mode, and only then is the mode switched. This lets
        // a mode that lists nothing itself, such as SearchRequestTVN, pick from a list made under
        // another mode.
        gTaskMode = searchMode;
        auto *w = qobject_cast<search::frmSearcher *>(app::dispatch::showWindow(QStringLiteral("frmSearcher")));
        // Answered before Enter so the search's procedure call returns exactly these rows.
        spy.answer(procedure, rows);
        typeInto(w, "txtLastname", "X");
        pressEnter(w, "txtLastname");
        // A count equal to the row count shows the list filled. With two rows or more, the search
        // does not open a window on its own.
        EXPECT_EQ(platform::controls::text(w, "lblNumber"), QString::number(rows.recordCount()));
        gTaskMode = mode;
        // Log and spy are cleared so each test sees only what the pick itself does.
        standins::clearLog();
        spy.clear();
        return w;
    }

    void doubleClick(search::frmSearcher *w, int row)
    {
        platform::Grid *g = grid(w, "grdPatient");
        // The row is made current before the signal, as a real double-click would leave it.
        g->setRow(row);
        emit g->rowDoubleClicked(row);
    }

    // Test database, scripted answers to messages and modal shows, and the recorder of procedure
    // calls, all fresh per test.
    TestDatabase t;
    ScriptedMessages script;
    ProcedureSpy spy;
};

}  // namespace

TEST_F(DispatchTest, EachModeWritesTheRowInOrderAndThenShowsItsWindowModal)
{
    const QString patients = QStringLiteral("VESTREL..spVes_SearchPatient_New");
    const QString requests = QStringLiteral("VESTREL..spVes_SearchRequestForResult");
    const QString outPatients = QStringLiteral("VESTREL..spVes_SearchOutPatient");
    const QStringList identity = {"load", "txtSname=REYES", "txtFname=ANA", "txtMname=CRUZ", "txtContNo=C-0002",
                                  "txtHospNo=H0002", "txtIDNum=ADM-2", "txtTransNo=T-9"};
    struct Case {
        const char *mode;
        const char *searchMode;
        QString procedure;
        platform::Recordset rows;
        QString window;
        QStringList entries;  // of `window`, and the module values it saw change
        QString admissionNumber;  // set on the window before the pick
    };
    // Each window's entries run "load", then every written control in order, then "activate". Bare
    // g-entries are module values set during the pick.
    const QList<Case> cases = {
        {"SearchPatient", "SearchPatient", patients, patientRows({santos(), santos()}), "frmPERegister",
         {"load", "txtSname=SANTOS", "txtFname=MARIA", "txtMname=LIM", "txtControlNo=C-0001", "txtHospNo=H0001",
          "optStatus=1", "optSex=1", "txtBirth=03/07/1990", "txtWork=WELDER", "txtSSS=SSS-77", "txtCode=D2",
          "txtCompany=DUNMOR INDUSTRIES", "txtAdmNo=ADM-1", "activate"}},
        {"SearchRequest", "SearchRequest", requests, requestRows({reyes(), reyes()}), "frmPhysicalExaminationA",
         {"load", "txtSname=REYES", "txtFname=ANA", "txtMname=CRUZ", "txtContNo=C-0002", "txtHospNo=H0002",
          "txtIDNum=ADM-2", "txtCode=D2", "txtCompany=DUNMOR INDUSTRIES", "txtTransNo=T-9", "gExaminerCode=D001",
          "gExaminerName=VILLA, ROSA M", "dtExamDate=" + kToday, "activate"}},
        {"SearchOutPatient", "SearchOutPatient", outPatients, outPatientRows({kCompanyPlan, kOwnPlan}), "frmOutRequest",
         {"load", "txtSname=LIM", "txtFname=JOSE", "txtMname=TAN", "txtHospNo=H0003", "activate"}},
        {"SearchOutConsultation", "SearchOutConsultation", outPatients, outPatientRows({kCompanyPlan, kOwnPlan}),
         "frmOutConsultation",
         {"load", "txtSname=LIM", "txtFname=JOSE", "txtMname=TAN", "txtHospNo=H0003", "optStatus=3", "optSex=0",
          "txtBirth=11/02/1985", "txtStreet=12 MABINI ST", "txtBarangay=SAN ROQUE", "txtTown=PASIG", "optPlan=1",
          "txtCompCode=D2", "txtCompany=DUNMOR INDUSTRIES", "activate"}},
        // The company code is the hospital number (blanks aside): the patient's own plan.
        {"SearchOutConsultation", "SearchOutConsultation", outPatients, outPatientRows({kOwnPlan, kCompanyPlan}),
         "frmOutConsultation",
         {"load", "txtSname=LIM", "txtFname=JOSE", "txtMname=TAN", "txtHospNo=H0003", "optStatus=3", "optSex=0",
          "txtBirth=11/02/1985", "txtStreet=12 MABINI ST", "txtBarangay=SAN ROQUE", "txtTown=PASIG", "optPlan=0",
          "activate"}},
        {"Quaylo", "Quaylo", requests, requestRows({reyes(), reyes()}), "frmPEQuaylo",
         identity + QStringList{"dtExamDate=" + kToday, "activate"}},
        // Its load step reads the stored result first; the row's values then stand over it.
        {"Quaylo", "Quaylo", requests, requestRows({reyes(), reyes()}), "frmPEQuaylo",
         QStringList{"load", "txtSname=STORED Q-1"} + identity.mid(1) + QStringList{"dtExamDate=" + kToday, "activate"},
         "Q-1"},
        {"Taiwan", "Taiwan", requests, requestRows({reyes(), reyes()}), "frmPETaiwan",
         identity + QStringList{"gExaminerCode=D001", "gExaminerName=VILLA, ROSA M", "activate"}},
        // No search lists rows in this mode: a request list left from before is read at its own columns.
        {"SearchRequestTVN", "SearchRequest", requests, requestRows({reyes(), reyes()}), "frmPETolmaven",
         {"load", "txtSname=REYES", "txtFname=ANA", "txtMname=CRUZ", "txtContNo=H0002", "txtHospNo=D2",
          "txtIDNum=D001", "txtTransNo=ADM-2", "activate"}},
    };
    // Each case starts from a newly listed search window.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " -> " + c.window.toStdString());
        search::frmSearcher *w = listed(c.searchMode, c.procedure, c.rows, c.mode);
        spy.answer(kCheckCharge, rowsOf({"Package"}, {}));
        // Set on the target before the pick so its load step reads the stored result. The second
        // Quaylo case expects that stored name first, then overwritten by the row.
        if (!c.admissionNumber.isEmpty())
            platform::Forms::instance().form(c.window)->setProperty("AdmissionNumber", c.admissionNumber);
        QStringList atShow;
        // The show is modal, so this callback is the only point where the log can be read while
        // the window is up. Rejecting the dialog lets doubleClick return.
        script.onModal(c.window, [&atShow](QDialog *d) {
            atShow = standins::log();
            d->reject();
        });
        // Row 1 is the first data row, below the grid's header.
        doubleClick(w, 1);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(atShow, of(c.window, c.entries)) << "written in this order, then shown modal";
        // The log is unchanged after the dialog closes: no write or activation follows the show.
        EXPECT_EQ(standins::log(), atShow) << "nothing after the show";
        // For SearchPatient the charge check runs exactly once, with the picked row's admission
        // and hospital numbers.
        if (QString(c.mode) == QLatin1String("SearchPatient")) {
            ASSERT_EQ(spy.calls().size(), 1);
            EXPECT_EQ(spy.calls().at(0).args, (QStringList{"ADM-1", "H0001"}));
        }
        // The pick leaves the search list and its count untouched.
        EXPECT_EQ(platform::controls::text(w, "lblNumber"), QStringLiteral("2")) << "the list stays as it was";
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(DispatchTest, CivilStatusAndSexCodesChooseTheirOptionOrNone)
{
    struct Case {
        QString code;
        const char *group;
        int column;
        int before;
        int after;
    };
    // Each `before` is chosen so that a recognised code visibly changes the selection. Codes 1 to
    // 4 choose options 0 to 3, and M and F choose 0 and 1. Codes 5, empty, " 2", "m" and X leave
    // the earlier choice; for example, "m" with before 1 stays 1. So matching is exact, with no
    // trimming or case folding.
    const QList<Case> cases = {
        {"1", "optStatus", 6, 2, 0}, {"2", "optStatus", 6, 0, 1}, {"3", "optStatus", 6, 0, 2},
        {"4", "optStatus", 6, 0, 3}, {"5", "optStatus", 6, 2, 2}, {"", "optStatus", 6, 1, 1},
        {" 2", "optStatus", 6, 3, 3}, {"M", "optSex", 7, 1, 0},   {"F", "optSex", 7, 0, 1},
        {"m", "optSex", 7, 1, 1},    {"X", "optSex", 7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " code \"" + c.code.toStdString() + "\"");
        QStringList row = santos();
        // Case columns count from 1; the row list counts from 0.
        row[c.column - 1] = c.code;
        search::frmSearcher *w =
            listed("SearchPatient", "VESTREL..spVes_SearchPatient_New", patientRows({row, santos()}), "SearchPatient");
        spy.answer(kCheckCharge, rowsOf({"Package"}, {}));
        platform::Form *target = platform::Forms::instance().form("frmPERegister");
        // The option is preselected on the same registration window the pick then writes into.
        platform::fields::selectElement(target, c.group, c.before);
        script.onModal("frmPERegister", [](QDialog *d) { d->reject(); });
        doubleClick(w, 1);
        EXPECT_EQ(platform::fields::selectedElement(target, c.group, {0, 1, 2, 3}), c.after);
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(DispatchTest, AnAdmissionAlreadyChargedAsksBeforeOpeningTheEditingWindow)
{
    // No runs first, then Yes; each pass lists afresh and ends by unloading.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        search::frmSearcher *w =
            listed("SearchPatient", "VESTREL..spVes_SearchPatient_New", patientRows({santos(), santos()}), "SearchPatient");
        // Several charges: the first one's package is named.
        spy.answer(kCheckCharge, rowsOf({"Package"}, {{"PKG-A"}, {"PKG-B"}}));
        // First a notice naming the first package, then the question titled Message, whose answer
        // decides whether the editing window opens.
        script.expect("Package PKG-A was already charged to this patient.", MsgResult::OK)
            .expect("Do you want to edit information?", "Message", answer);
        QStringList atShow;
        if (answer == MsgResult::Yes)
            script.onModal("frmPERegisterEditing", [&atShow](QDialog *d) {
                atShow = standins::log();
                d->reject();
            });
        doubleClick(w, 1);
        EXPECT_TRUE(script.done());
        // Enter answers No, as the out-patient registration's question does.
        EXPECT_EQ(script.buttons().value(1), platform::MsgButtons::YesNoDefaultNo);
        // Either way the plain registration window is never created: an already charged admission
        // goes to frmPERegisterEditing or nowhere.
        EXPECT_EQ(platform::Forms::instance().existing("frmPERegister"), nullptr);
        if (answer == MsgResult::No) {
            EXPECT_TRUE(standins::log().isEmpty());
        } else {
            // Entry 0 is the load, entry 1 the first written box and entry 13 the admission
            // number. The 15 entries match the count of the plain registration pick.
            EXPECT_EQ(atShow.value(1), QStringLiteral("frmPERegisterEditing txtSname=SANTOS"));
            EXPECT_EQ(atShow.value(13), QStringLiteral("frmPERegisterEditing txtAdmNo=ADM-1"));
            EXPECT_EQ(atShow.size(), 15);
        }
        platform::Forms::instance().unloadAll();
    }
}

TEST_F(DispatchTest, ModesWithoutATaskWindowAndUnregisteredWindowsOpenNothing)
{
    const QString requests = QStringLiteral("VESTREL..spVes_SearchRequestForResult");
    // In these modes there is no task window: neither a double-click nor Return on the grid
    // writes, shows or asks anything.
    for (const char *mode : {"POSTENTRY", "Brask", "SearchResult"}) {
        SCOPED_TRACE(mode);
        search::frmSearcher *w = listed("SearchRequest", requests, requestRows({reyes(), reyes()}), mode);
        doubleClick(w, 1);
        QTest::keyClick(grid(w, "grdPatient"), Qt::Key_Return);
        EXPECT_TRUE(standins::log().isEmpty());
        EXPECT_TRUE(script.shown().isEmpty());
        platform::Forms::instance().unloadAll();
    }
    // A window of a later subsystem not there yet: nothing is written, nothing opens.
    search::frmSearcher *w = listed("SearchRequest", requests, requestRows({reyes(), reyes()}), "SearchRequest");
    // The slot names a window that was never registered. gExaminerCode staying empty shows the
    // pick sets no module value before that lookup fails.
    gFormSlots.resultEntryForm = QStringLiteral("frmNotBuiltYet");
    doubleClick(w, 1);
    EXPECT_TRUE(gExaminerCode.isEmpty());
    EXPECT_TRUE(standins::log().isEmpty());
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(DispatchTest, AFailingPickIsShownAndTheListStays)
{
    const QString requests = QStringLiteral("VESTREL..spVes_SearchRequestForResult");
    search::frmSearcher *w = listed("SearchRequest", requests, requestRows({reyes(), reyes()}), "SearchRequest");
    // A result-entry window in the slot that lacks a box the pick writes.
    gFormSlots.resultEntryForm = QStringLiteral("frmPETaiwan");
    // The missing control is reported in a message naming both the window and the control.
    script.expect("Window frmPETaiwan has no control txtCode", MsgResult::OK);
    doubleClick(w, 1);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(platform::controls::text(w, "lblNumber"), QStringLiteral("2"));
    // Row 2, column 1 still holds the second row's last name, so the grid was neither cleared nor
    // refilled.
    EXPECT_EQ(grid(w, "grdPatient")->textMatrix(2, 1), QStringLiteral("REYES"));
}

}  // namespace tst_dispatch
