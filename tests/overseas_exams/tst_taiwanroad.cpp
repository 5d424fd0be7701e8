#include <gtest/gtest.h>

#include <QTest>

#include "search/SearchWindows.h"
#include "platform/ui/Grid.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_taiwanroad {

using namespace platform;

namespace {

const QString kSaved = QStringLiteral("Data successfully saved.");

class TaiwanRoadTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override { suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST")); }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
        gResultEntryOpened = 0;
    }
    TestDatabase t{GetParam()};
};

void clickRow(Grid *g, int row)
{
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRect(row, 1).center()));
}

// The Taiwan roads as a clerk walks them: the request found by the patient
// search opens the examination, which is saved; the result inquiry finds
// the examinee, lists the result, re-opens it and lists it again after.
TEST_P(TaiwanRoadTest, FromTheRequestToTheSavedResultAndBackThroughTheInquiry)
{
    t.db().exec("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, MiddleName, "
                "AccountNum, DoctorID, CaseType, RefNum, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {"500009T", "100002", "C-TW-01", "O'BRIEN", "PATRICK", "", "AR-1001", "D001", "O", "102", ""});
    ScriptedMessages script;

    // "Taiwan": the one request of the control number opens the examination at once.
    searchtest::freshClient(QStringLiteral("Taiwan"), QString(), false);
    Form *searcher = Forms::instance().form(QStringLiteral("frmSearcher"));
    searcher->showModeless();
    script.onModal(QStringLiteral("frmPETaiwan"), [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtIDNum"), "500009T");
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "102");
        EXPECT_EQ(controls::text(d, "txtNationality"), "IRISH") << "the look-up ran when the sheet showed";
        controls::setText(d, "txtPassportNum", "P1234567");
        // The examinee's Taiwan medical history, handed the examinee as the boxes stand.
        script.onModal(QStringLiteral("frmMedHistTaiwan"), [](QDialog *history) {
            EXPECT_EQ(controls::text(history, "txtHospNum"), "100002");
            EXPECT_EQ(controls::text(history, "txtSname"), "O'BRIEN");
            EXPECT_EQ(controls::text(history, "txtFname"), "PATRICK");
            controls::click(history, "cmdCancel");
        });
        controls::click(d, "cmdView");
        script.onModal(QStringLiteral("frmExamTaiwan"), [](QDialog *lab) {
            controls::click(lab, "optHIV_1");
            controls::click(lab, "cmdOk");
        });
        controls::click(d, "cmdNext");
        script.expect(kSaved);
        controls::click(d, "cmdSave");
    });
    searchtest::typeInto(searcher, "txtControlNo", "C-TW-01");
    controls::click(searcher, "cmdSearch");
    ASSERT_TRUE(script.done());
    searcher->unload();

    // "TaiwanResult": the examinee by hospital number, the result by a click.
    gTaskMode = QStringLiteral("TaiwanResult");
    Form *inquiry = Forms::instance().form(QStringLiteral("frmSearchResultSeamens"));
    inquiry->showModeless();
    searchtest::typeInto(inquiry, "txtHospNo", "100002");
    controls::click(inquiry, "cmdSearch");
    auto *patients = inquiry->findChild<Grid *>(QStringLiteral("grdPatient"));
    auto *results = inquiry->findChild<Grid *>(QStringLiteral("grdResults"));
    ASSERT_EQ(patients->textMatrix(1, 5), "100002");
    clickRow(patients, 1);
    ASSERT_EQ(results->textMatrix(1, 1), "500009T");
    EXPECT_EQ(results->textMatrix(1, 4), "");  // no examiner was picked

    // Re-opened by a double-click, printed, and listed again afterwards.
    script.onModal(QStringLiteral("frmPETaiwan"), [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtPassportNum"), "P1234567");
        EXPECT_TRUE(controls::value(Forms::instance().form(QStringLiteral("frmExamTaiwan")), "optHIV_1").toBool());
        script.onModal(QStringLiteral("frmExamTaiwan"), [](QDialog *lab) {
            platform::controls::setText(lab, "txtRemarks", "fit to work");
            controls::click(lab, "cmdCancel");
        });
        controls::click(d, "cmdNext");
        script.onModal(QStringLiteral("frmReportView"), [](QDialog *viewer) { viewer->close(); });
        controls::click(d, "cmdPrint");
    });
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    ASSERT_TRUE(script.done());
    ASSERT_EQ(results->rows(), 2) << "listed again after the sheet closed";
    EXPECT_EQ(results->textMatrix(1, 3), "fit to work");
}

INSTANTIATE_TEST_SUITE_P(Backends, TaiwanRoadTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_taiwanroad
