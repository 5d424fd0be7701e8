/*
 * Checks that double-clicking a stored result in a company result inquiry re-opens it on the sheet
 * chosen by `gTaskMode`, or on no sheet, and that the results grid is listed again exactly once
 * afterwards. `store` seeds results through the save procedures. The fixture's `inquiry` drives a
 * menu item until O'Brien's results are listed. `doubleClickFirstResult` counts the calls to the
 * results procedure that the spy records after the double-click. `ScriptedMessages` answers each
 * modal sheet that opens and cancels it or saves from it.
 */
#include <gtest/gtest.h>

#include "app/ClientFamily.h"
#include "app/Dispatch.h"
#include "search/SearchWindows.h"
#include "suite/CurrentUser.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_reopen {

// The company result inquiry's double-click on a stored result: the family
// of the task mode re-opens it, then the patient's results are listed again.

using namespace searchtest;
using namespace platform;

namespace {

// The spy watches this procedure, so each recorded call is one listing of the results grid.
const QString kResults = QStringLiteral("VESTREL..spVes_SearchCompanyResult");

// A stored result of O'Brien (hospital number 100002), `count` values with
// the identity, the examiner D001 and department head D003 at their places.
struct Stored {
    const char *procedure;
    int count;
    int examiner, deptHead, date;  // value positions
    const char *company;
};
// Builds `s.count` empty values, fills the identity at fixed 0-based indexes and puts the doctors
// and date at their 1-based positions minus one. For example, kDunmor's examiner at 101 lands in
// v[100]. Every position must lie in 1..count; kQuaylo's date at 113 is its last value.
void store(Database &db, const Stored &s, const QString &key)
{
    QStringList v(s.count);
    v[0] = "100002";
    v[1] = key;
    v[2] = "C-26002";
    v[3] = "O'BRIEN";
    v[4] = "PATRICK";
    // Index 6 (value 7) holds the family's company code, which lets the company inquiry find the
    // row.
    v[6] = QString::fromLatin1(s.company);
    v[s.examiner - 1] = "D001";
    v[s.deptHead - 1] = "D003";
    v[s.date - 1] = "09/05/2024";
    db.call(QString::fromLatin1(s.procedure), QVariantList(v.begin(), v.end()));
}
const Stored kDunmor{"VESTREL..spVes_SavePEDunmor", 107, 101, 102, 105, "D2"};
const Stored kQuaylo{"VESTREL..spVes_SavePEQuaylo", 113, 110, 111, 113, "QUAY"};
const Stored kBrask{"VESTREL..spVes_SavePEBrask", 99, 96, 97, 99, "B19"};

class ReopenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a fresh client with a logged-in user, and the spy is set on the
        // results procedure before any listing happens.
        freshClient(QString(), QString(), false);
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        spy.watch(kResults);
    }
    void TearDown() override
    {
        // Unloading every form and clearing the user keeps one test's windows and login from
        // reaching the next.
        Forms::instance().unloadAll();
        suite::currentUser().clear();
    }

    // The inquiry of the menu item, O'Brien found and his results listed.
    Form *inquiry(const char *menuItem)
    {
        // Runs the menu item's task, searches by the last name "o'b", then double-clicks row 1 of
        // the patient grid, which lists that patient's results in grdResults.
        Form *w = app::dispatch::runTaskItem(*app::dispatch::taskItem(QString::fromLatin1(menuItem)));
        typeInto(w, "txtLastname", "o'b");
        pressEnter(w, "txtLastname");
        Grid *patients = grid(w, "grdPatient");
        patients->setRow(1);
        emit patients->rowDoubleClicked(1);
        return w;
    }
    // The user's double-click on the first result; counts the listings that follow.
    int doubleClickFirstResult(Form *w)
    {
        // The spy is cleared first, so the count covers only the listings that the double-click
        // itself causes.
        spy.clear();
        Grid *results = grid(w, "grdResults");
        results->setRow(1);
        emit results->rowDoubleClicked(1);
        return int(spy.calls().size());
    }

    TestDatabase t;
    ScriptedMessages script;
    ProcedureSpy spy;
};

TEST_F(ReopenTest, EachInquiryModeOpensItsFamilyWithTheStoredRowAndTheGridsDoctors)
{
    store(t.db(), kDunmor, "500002B");
    store(t.db(), kQuaylo, "500012B");
    store(t.db(), kBrask, "500022B");
    struct Case {
        const char *menuItem;
        QString mode;       // gTaskMode at the double-click
        QString sheet;      // empty: nothing opens
        QString companion;  // its companion, filled from the stored row and the grid
    };
    // Mode matching differs by family here: "quayloRESULT" opens the Quaylo sheet like
    // "QuayloResult", but "dunmor" and "BRASK" open nothing, and neither do the bare "Quaylo" and
    // "Taiwan".
    const QList<Case> cases = {
        {"mnuDunmorResult", "Dunmor", "frmPEDunmor", "frmExamDunmor"},
        {"mnuBraskResult", "Brask", "frmPEBrask", "frmExamBrask"},
        {"mnuQuayloResult", "QuayloResult", "frmPEQuaylo", "frmExamQuaylo"},
        {"mnuQuayloResult", "quayloRESULT", "frmPEQuaylo", "frmExamQuaylo"},
        // The other-country sheet gets the key and looks it up itself: this one it does not hold.
        {"mnuQuayloResult", "OtherCountry", "frmPEOtherCountry", {}},
        {"mnuQuayloResult", "Taiwan", {}, {}},
        {"mnuQuayloResult", "Quaylo", {}, {}},
        {"mnuDunmorResult", "dunmor", {}, {}},
        {"mnuBraskResult", "BRASK", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.mode + " " + c.menuItem).toStdString());
        Form *w = inquiry(c.menuItem);
        // The key of row 1 is read before the double-click, so the check after the re-listing can
        // show the same row is still first.
        const QString key = grid(w, "grdResults")->textMatrix(1, 1).trimmed();
        gTaskMode = c.mode;  // a later menu choice decides
        bool opened = false;
        // A handler is registered only when a sheet should open; otherwise `opened` stays false,
        // and the check after the double-click requires exactly that.
        if (!c.sheet.isEmpty())
            script.onModal(c.sheet, [&](QDialog *d) {
                opened = true;
                // A family that loads itself receives only the key, as the AdmissionNumber
                // property of the dialog.
                if (app::clientFamily(c.sheet).loadsItself) {
                    EXPECT_EQ(d->property("AdmissionNumber").toString(), key);
                }
                if (!c.companion.isEmpty()) {
                    EXPECT_EQ(controls::text(d, "txtIDNum"), key);
                    EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
                    // The companion must already exist but stay hidden, with the doctor names
                    // resolved from the stored codes D001 and D003; the expected head's name keeps
                    // its trailing space.
                    Form *companion = Forms::instance().existing(c.companion);
                    EXPECT_NE(companion, nullptr);
                    if (companion) {
                        EXPECT_FALSE(companion->isVisible());
                        EXPECT_EQ(controls::text(companion, "txtExaminer"), "REYES, ANTONIO LIM");
                        EXPECT_EQ(controls::text(companion, "txtHCode"), "D003");
                        EXPECT_EQ(controls::text(companion, "txtDeptHead"), "HALVORSEN, ERIK ");
                    }
                }
                // Cancelling is enough; the re-listing must still happen afterwards.
                controls::click(d, "cmdCancel");
            });
        // The count is 1 in every case, including the cases where no sheet opens.
        EXPECT_EQ(doubleClickFirstResult(w), 1) << "the results listed again, after \"&Cancel\" too";
        EXPECT_EQ(opened, !c.sheet.isEmpty());
        EXPECT_TRUE(script.done());
        EXPECT_EQ(grid(w, "grdResults")->textMatrix(1, 1).trimmed(), key);
        // Each case needs a fresh inquiry window, so every form is unloaded before the next one.
        Forms::instance().unloadAll();
    }
}

// Calls the hook directly with a row whose key cell is empty and a second cell of blanks only; in
// both modes nothing is loaded.
TEST_F(ReopenTest, ARowWithoutAKeyOpensNothing)
{
    store(t.db(), kQuaylo, "500012B");
    for (const char *mode : {"QuayloResult", "Dunmor"}) {
        gTaskMode = QString::fromLatin1(mode);
        gReopenClientResultHook({"", "   ", "09/05/2024", "", "REYES, ANTONIO LIM", "D001", "", ""});
        EXPECT_FALSE(Forms::instance().isLoaded("frmPEQuaylo")) << mode;
        EXPECT_FALSE(Forms::instance().isLoaded("frmPEDunmor")) << mode;
    }
}

TEST_F(ReopenTest, ASavedCorrectionShowsInTheListAtOnce)
{
    store(t.db(), kQuaylo, "500012B");
    Form *w = inquiry("mnuQuayloResult");
    // The companion's handler is registered inside the sheet's handler, before "cmdNext" opens the
    // companion, and the success message is expected before "cmdSave".
    script.onModal("frmPEQuaylo", [&](QDialog *d) {
        script.onModal("frmExamQuaylo", [](QDialog *c) {
            controls::setText(c, "txtRemarks", "Corrected");
            controls::click(c, "cmdOk");
        });
        controls::click(d, "cmdNext");
        script.expect(QStringLiteral("Data successfully saved."));
        controls::click(d, "cmdSave");
    });
    EXPECT_EQ(doubleClickFirstResult(w), 1);
    // After the single re-listing, cell 3 of row 1 already shows the remarks typed in the
    // companion.
    EXPECT_EQ(grid(w, "grdResults")->textMatrix(1, 3), "Corrected");
}

}  // namespace

}  // namespace tst_reopen
