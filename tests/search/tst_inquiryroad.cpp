/*
 * Walks the client end to end as a logged-in user. An examination is saved, found through the
 * Inquiry/Update menu, re-opened by double-clicking its result, saved again, and checked in the
 * database. The helpers drive real widgets: type clears a box before typing, pickExaminer scripts
 * the modal doctors' listing, and clickRow sends a mouse click to a grid cell. ScriptedMessages
 * answers expected messages and handles modal windows, so each expect or onModal must be
 * registered before the click that raises it. The form registry and current user are global, so
 * each test resets both when done.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "ClientForms.h"
#include "search/SearchWindows.h"
#include "app/Globals.h"
#include "app/frmOstrevanic.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/start/Settings.h"
#include "suite/CurrentUser.h"
#include "support/ClientStart.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_inquiryroad {

using namespace platform;

namespace {

const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kTitle = QStringLiteral("Messsage");

void type(QWidget *window, const char *control, const QString &text)
{
    // Cleared first so the typed text replaces what the box held instead of adding to it.
    searchtest::box(window, control)->clear();
    searchtest::typeInto(window, control, text);
}

// Picks the examiner through page 2's "..." and the doctors' listing.
void pickExaminer(ScriptedMessages &script, Form *page2, const QString &typed)
{
    // Registered before the click because cmdExaminer opens the listing modally. The click returns
    // only after this callback has searched, selected row 1 and pressed cmdSelect.
    script.onModal(QStringLiteral("frmListingSeamens"), [typed](QDialog *d) {
        type(d, "txtSearchStr", typed);
        d->findChild<Grid *>(QStringLiteral("grdList"))->setRow(1);
        controls::click(d, QStringLiteral("cmdSelect"));
    });
    controls::click(page2, QStringLiteral("cmdExaminer"));
}

void clickRow(Grid *g, int row)
{
    // cellRect is in grid coordinates, but the click goes to the viewport, so the cell's centre is
    // mapped into viewport coordinates first.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRect(row, 1).center()));
}

}  // namespace

// A new user's road through the inquiry: a seafarer examination is stored,
// found again by name, re-opened from its previous results, changed and
// saved; the inquiry then lists the change.
TEST(InquiryRoad, StoredExaminationIsFoundReopenedChangedAndFoundChanged)
{
    // This test has no fixture, so the database and the cleanup at its end are its own.
    TestDatabase t;
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(true);
    // Cleared so no task mode left by an earlier test steers the menus.
    gTaskMode.clear();
    ScriptedMessages script;
    // Logs in with these credentials; a null main window means the start failed.
    app::frmOstrevanic *main = startAsUser(t.db(), script, {QStringLiteral("EMP01"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}},
                                           QStringLiteral("inquiry-Passw0rd"));
    ASSERT_NE(main, nullptr);

    // The examination of visit 500003B, opened from the "Selected Patient" panel and saved.
    controls::setText(main, QStringLiteral("txtIDNum"), QStringLiteral("500003B"));
    controls::click(main, QStringLiteral("cmdPE"));
    Form *page1 = gPhysicalExamForm();
    type(page1, "txtHt", QStringLiteral("160"));
    // Typing VILL selects the first listed doctor; the inquiry later shows VILLANUEVA, CARMEN as
    // examiner.
    pickExaminer(script, gExamForm(), QStringLiteral("VILL"));
    script.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(page1, QStringLiteral("cmdSave"));
    controls::click(page1, QStringLiteral("cmdCancel"));
    ASSERT_TRUE(script.done());

    // "Inquiry/Update of Patient's Result": found by name, its results listed.
    main->menuItem(QStringLiteral("mnuUpdate"))->trigger();
    Form *inquiry = Forms::instance().existing(QStringLiteral("frmSearchResultSeamens"));
    ASSERT_NE(inquiry, nullptr);
    // Typed in lowercase, yet it finds the one SANTOS patient, so the search does not depend on
    // case.
    type(inquiry, "txtLastname", QStringLiteral("santos"));
    QTest::keyClick(controls::find(inquiry, QStringLiteral("txtLastname")), Qt::Key_Return);
    EXPECT_EQ(controls::text(inquiry, QStringLiteral("lblNumber")), QStringLiteral("1"));
    auto *patients = inquiry->findChild<Grid *>(QStringLiteral("grdPatient"));
    auto *results = inquiry->findChild<Grid *>(QStringLiteral("grdResults"));
    // Clicking a patient fills grdResults with that patient's examinations: column 1 is the visit
    // number, column 4 the examiner.
    clickRow(patients, 1);
    ASSERT_EQ(results->textMatrix(1, 1), QStringLiteral("500003B"));
    EXPECT_EQ(results->textMatrix(1, 4), QStringLiteral("VILLANUEVA, CARMEN"));

    // Re-opened from the list: the stored examination, changed and saved again.
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    page1 = gPhysicalExamForm();
    ASSERT_TRUE(page1->isVisible());
    // Height and examiner code come back as stored: 160, and D002 for the doctor picked by VILL.
    EXPECT_EQ(controls::text(page1, QStringLiteral("txtHt")), QStringLiteral("160"));
    EXPECT_EQ(controls::text(gExamForm(), QStringLiteral("txtECode")), QStringLiteral("D002"));
    type(page1, "txtHt", QStringLiteral("165"));
    // REY picks another doctor, afterwards listed as REYES, ANTONIO.
    pickExaminer(script, gExamForm(), QStringLiteral("REY"));
    script.expect(kSaved, kTitle, MsgResult::OK);
    controls::click(page1, QStringLiteral("cmdSave"));
    ASSERT_TRUE(script.done());

    // The inquiry finds the change; the examination is one row still.
    clickRow(patients, 1);
    ASSERT_EQ(results->rows(), 2);
    EXPECT_EQ(results->textMatrix(1, 4), QStringLiteral("REYES, ANTONIO"));
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT Height FROM REGISTER.tbPhysicalExamination WHERE idnum = ?"),
                            {"500003B"}).toString(),
              QStringLiteral("165"));

    // No fixture here, so the global forms and user are reset by hand.
    Forms::instance().reset();
    suite::currentUser().clear();
}

namespace {

// Runs the general, non-seafarer road once per database backend. TearDown resets the global forms
// and user even when an assertion ends the test early.
class GeneralInquiryRoad : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
    }
    TestDatabase t{GetParam()};
};

}  // namespace

// A run bound to the general windows: an earlier sheet saved with its
// request's slip is listed by the inquiry with its boxes empty, re-opens
// with that slip, and a save over another workstation's change says to
// open it again rather than to try again.
TEST_P(GeneralInquiryRoad, EmptyBoxesListTheResultsAndTheEarlierSheetReopensWithItsSlip)
{
    Forms::instance().reset();
    registerAllForms();
    Settings::setSeafarer(false);
    gTaskMode.clear();
    ScriptedMessages script;
    app::frmOstrevanic *main = startAsUser(t.db(), script, {QStringLiteral("EMP01"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}},
                                           QStringLiteral("inquiry-Passw0rd"));
    ASSERT_NE(main, nullptr);

    // The earlier sheet as the entry list fills it for request 102.
    Form *sheet = Forms::instance().form(QStringLiteral("frmPhyExam"));
    // Boxes and values pair by index, filling the sheet as the entry list would for request 102
    // (visit 500002B, hospital number 100002).
    const char *boxes[] = {"txtSname", "txtFname", "txtContNo", "txtHospNo", "txtIDNum", "txtCode", "txtCompany", "txtTransNo"};
    const QString cells[] = {"O'BRIEN", "PATRICK", "C-26002", "100002", "500002B", "AR-1001", "BLUEWAVE SHIPPING", "102"};
    for (int i = 0; i < 8; ++i)
        controls::setText(sheet, QString::fromLatin1(boxes[i]), cells[i]);
    controls::setText(sheet, QStringLiteral("txtOthers"), QStringLiteral("scar left knee"));
    script.expect(kSaved, QStringLiteral("Message"), MsgResult::OK);
    controls::click(sheet, QStringLiteral("cmdSave"));
    ASSERT_TRUE(script.done());

    main->menuItem(QStringLiteral("mnuUpdate"))->trigger();
    Form *inquiry = Forms::instance().existing(QStringLiteral("frmSearchResultSeamens"));
    ASSERT_NE(inquiry, nullptr);
    // Return with an empty name box still lists the examinees.
    QTest::keyClick(controls::find(inquiry, QStringLiteral("txtLastname")), Qt::Key_Return);
    auto *patients = inquiry->findChild<Grid *>(QStringLiteral("grdPatient"));
    auto *results = inquiry->findChild<Grid *>(QStringLiteral("grdResults"));
    int obrien = -1;
    // Row 0 is the header; the patient is found by hospital number in column 5, trimmed before
    // comparing.
    for (int r = 1; r < patients->rows(); ++r)
        if (patients->textMatrix(r, 5).trimmed() == QStringLiteral("100002"))
            obrien = r;
    ASSERT_GT(obrien, 0) << "empty boxes list the examinees, as in a seafarer run";
    // The count label equals the data rows, header excluded.
    EXPECT_EQ(controls::text(inquiry, QStringLiteral("lblNumber")), QString::number(patients->rows() - 1));
    clickRow(patients, obrien);
    ASSERT_EQ(results->textMatrix(1, 1), QStringLiteral("500002B"));

    // A second connection stands for another workstation.
    std::unique_ptr<Database> desk2 = t.openAnother();
    // Runs while the re-opened sheet is modal. It checks that the slip number and note were
    // loaded, then changes the stored row and bumps its Revision from the other connection before
    // this window saves.
    script.onModal(QStringLiteral("frmPhyExam"), [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, QStringLiteral("txtTransNo")), QStringLiteral("102"));
        EXPECT_EQ(controls::text(d, QStringLiteral("txtOthers")), QStringLiteral("scar left knee"));
        desk2->exec(QStringLiteral("UPDATE Vestrel.tbVestrelPEResult SET Others = ?, Revision = Revision + 1 WHERE IDNum = ?"),
                    {QStringLiteral("other desk"), QStringLiteral("500002B")});
        controls::setText(d, QStringLiteral("txtOthers"), QStringLiteral("mine"));
        // Expected before cmdSave because the message appears during the click: the save is
        // refused and the user is told to open the result again.
        script.expect(QStringLiteral("Data not saved.\nThe result of ID No. 500002B was changed at another workstation "
                                     "since it was opened. Nothing was saved: open it again to see what is stored now."),
                      QStringLiteral("Message"), MsgResult::OK);
        controls::click(d, QStringLiteral("cmdSave"));
        // Closes the sheet so the double-click returns.
        d->reject();
    });
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    EXPECT_TRUE(script.done());
    // The other workstation's text remains, so the refused save wrote nothing.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT Others FROM Vestrel.tbVestrelPEResult WHERE IDNum = ?"), {"500002B"}).toString(),
              QStringLiteral("other desk"));
}

// One instance per backend from testBackends(), named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, GeneralInquiryRoad, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_inquiryroad
