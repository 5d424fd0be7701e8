/*
 * Tests the Brask family's examination sheet (frmPEBrask) and its companion (frmExamBrask) on each
 * test database engine. Each test first fills the sheet as the company entry list does (open). The
 * companion is worked only as a modal dialog through "&Result Entry", and saves stay shut until
 * that has been done. values() encodes both windows into the 99 values a save sends, and
 * textPlaces and positionOf give each box's or column's place among them. Saved rows are reopened
 * through gReopenClientResultHook, which stands for the company result inquiry.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>

#include "app/App.h"
#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "client_exams/Brask.h"
#include "client_exams/FamilyFixture.h"
#include "client_exams/Module.h"
#include "client_exams/frmExamBrask.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "server/records/BraskExamination.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_brask {

using namespace platform;
using namespace platform::fields;

namespace {

using namespace family_tests;

const QString kSheet = QStringLiteral("frmPEBrask");
const QString kCompanion = QStringLiteral("frmExamBrask");
// The ID number from kOBrien. It keys the stored row (IDNum) and is the second argument of the
// view procedure and of the report.
const QString kKey = QStringLiteral("500002B");

// Every text box and the value it travels as.
const QList<Place> &textPlaces()
{
    // Built once; places count from 1. The places left out hold option codes, the company code (7)
    // or the exam date (99).
    static const QList<Place> places = [] {
        QList<Place> p = {{"txtHospNo", 1},  {"txtIDNum", 2},   {"txtContNo", 3},  {"txtSname", 4},   {"txtFname", 5},
                          {"txtMname", 6},   {"txtPosition", 8}, {"txtPerDay", 11}, {"txtYears", 12}, {"txtMedicine", 14},
                          {"txtSports", 15}, {"txtLMP", 16}};
        // Each finding sits at 16 + 2k, just after its region's option code at 15 + 2k. For
        // example, the eye finding is at 18 and the eye option at 17; the last finding is at 46.
        const char *regions[] = {"txtEyeFind",    "txtEarFind",    "txtTeethFind",  "txtLungFind",   "txtCardioFind",
                                 "txtAbdoFind",   "txtHernialFind", "txtAnusFind",  "txtGenitoFind", "txtExtremFind",
                                 "txtMusculoFind", "txtSkinFind",  "txtCNSFind",    "txtBreastFind", "txtOthersFind"};
        for (int k = 1; k <= 15; ++k)
            p << Place{regions[k - 1], 16 + 2 * k};
        // Places 47 to 61. Place 62 is colour vision; blood group and Rh follow the vital signs.
        const char *vitals[] = {"txtHt",    "txtWt",    "txtBP",     "txtResp",   "txtPulse",  "txtHearR",  "txtHearL", "txtUFarR",
                                "txtUFarL", "txtCFarR", "txtCFarL", "txtUNearR", "txtUNearL", "txtCNearR", "txtCNearL"};
        for (int i = 0; i < 15; ++i)
            p << Place{vitals[i], 47 + i};
        const char *tests[] = {"txtChest", "txtECG",   "txtAudio", "txtVisual", "txtLung",  "txtCBC",
                               "txtUrine", "txtFeca",  "txtHepa",  "txtStress", "txtChem"};
        // Companion boxes at 64 + 2k, each after its test's option code at 63 + 2k. This runs from
        // 66 to 86.
        for (int k = 1; k <= 11; ++k)
            p << Place{tests[k - 1], 64 + 2 * k, true};
        const char *chemistry[] = {"txtSugar", "txtCholesterol", "txtUrea", "txtCR",
                                   "txtAlkaline", "txtSGPT", "txtSGOT", "txtUrineAnal"};
        for (int i = 0; i < 8; ++i)
            p << Place{chemistry[i], 87 + i, true};
        // Examiner code, department head code and remarks are the last three text places; place 99
        // is the exam date.
        p << Place{"txtECode", 96, true} << Place{"txtHCode", 97, true} << Place{"txtRemarks", 98, true};
        return p;
    }();
    return places;
}

// The place (counted from 1) of a stored column among the save's values.
int positionOf(const char *column)
{
    // An unknown column gives 0. The tests index values() with this, so the table's column order
    // is taken to be the save's order.
    return int(server::records::braskExamination().columnNames().indexOf(QString::fromLatin1(column))) + 1;
}

// A user's double-click on an option: the first click chooses it.
void doubleClick(QWidget *window, const QString &option)
{
    // The click chooses the option and the double-click that follows is what clears a clearable
    // group. The release that comes after ends the user's second click.
    QWidget *b = controls::require(window, option);
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
}

class BraskTest : public FamilyTest {
protected:
    BraskTest() : FamilyTest("Brask") {}

    // Both windows go into one list, so a companion value lands in the same list as the sheet's.
    QStringList values() { return client_exams::braskCodec().encodeTexts({sheet(), companion()}); }
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEBrask").toInt(); }
    // Reads back the saved row for kKey, which lets tests check stored text by column name.
    Recordset stored() { return db().call("VESTREL..spVes_ViewResult", {"4", kKey}); }
    // The company result inquiry's double-click on a previous result.
    void reopen(ScriptedMessages &script, std::function<void(QDialog *)> work, const QString &key = kKey)
    {
        // Registered before the hook fires, so the handler runs while the reopened sheet is modal.
        // work may already have saved and closed the sheet, so cancel is clicked only if the sheet
        // is still loaded.
        script.onModal(kSheet, [this, work](QDialog *d) {
            work(d);
            if (loaded(kSheet))
                controls::click(d, "cmdCancel");
        });
        // In this void helper the assert only leaves reopen; the calling test goes on.
        ASSERT_TRUE(gReopenClientResultHook);
        gReopenClientResultHook(gridRow(key));
    }
};

TEST_P(BraskTest, TheNinetyNineValuesOfAnUntouchedAndATypedExamination)
{
    // The company code must therefore come from somewhere other than gCompanyCode, since place 7
    // is still expected to be "B19".
    gCompanyCode.clear();  // the entry list empties it when it closes
    open();
    // A fixed date makes place 99 "03/05/2024" (month, day, year).
    controls::setValue(sheet(), "dtExamDate", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // Indices are places minus one.
    QStringList expected(99, QString());
    const QString identity[] = {"100002", kKey, "C-26002", "O'BRIEN", "PATRICK", "", "B19"};
    for (int i = 0; i < 7; ++i)
        expected[i] = identity[i];
    expected[8] = "Y";                      // optYear
    expected[9] = expected[12] = "N";       // optSmoke, optDrink
    // The index 14 + 2k is place 15 + 2k, the option just before each region's finding.
    for (int k = 1; k <= 15; ++k)
        expected[15 + 2 * k - 1] = "Y";     // the regions
    expected[61] = "N";                     // colour vision normal; blood group and Rh ""
    for (int k = 1; k <= 11; ++k)
        expected[63 + 2 * k - 1] = "Y";     // the tests
    expected[94] = "A";                     // fit to work
    // open() wrote D001 into txtECode, which is on the companion for this family.
    expected[95] = "D001";                  // the examiner the entry list wrote
    expected[98] = "03/05/2024";
    // The size is checked first, so a miscounted codec fails here rather than in a long list
    // comparison.
    ASSERT_EQ(client_exams::braskCodec().count(), 99);
    EXPECT_EQ(values(), expected);

    // Each box lands at its place and nowhere else, trimmed.
    for (const Place &p : textPlaces()) {
        // Each box gets its own place number, padded with spaces, so the value shows where it
        // landed. For example, txtHt gets " 47 " and expected[46] becomes "47". A box with a limit
        // of 2 would hold " 4", expected as "4".
        Form *w = p.companion ? companion() : sheet();
        controls::setText(w, QString::fromLatin1(p.control),
                          fitted(controls::require(w, QString::fromLatin1(p.control)), QStringLiteral(" %1 ").arg(p.position)));
        expected[p.position - 1] = controls::text(w, QString::fromLatin1(p.control)).trimmed();
        // Asserting after every box catches a box that writes to two places or overwrites an
        // earlier one.
        ASSERT_EQ(values(), expected) << p.control;
    }
    controls::setText(companion(), "txtRemarks", "  first line\nsecond line  ");
    // Only the ends are trimmed; the inner line break is kept.
    expected[97] = "first line\nsecond line";
    // The transaction number is not in textPlaces, so this change must leave the values unchanged.
    controls::setText(sheet(), "txtTransNo", "T-99");  // neither sent nor stored
    EXPECT_EQ(values(), expected);
}

TEST_P(BraskTest, GroupsSendTheirCodesAsChosen)
{
    ScriptedMessages script;
    open();
    sheet()->show();
    struct Choice {
        const char *name;
        bool companion;
        std::function<void(QWidget *)> act;
        const char *column;
        const char *sent;
    };
    // The choices act in turn on the same windows, so each starts where the last left off. After
    // both Rh boxes are checked, clicking chkRh_0 again leaves only chkRh_1, sent as "Rh-". When
    // both are checked, "Rh+" is sent.
    const Choice choices[] = {
        {"both Rh boxes", false, [](QWidget *w) { controls::click(w, "chkRh_1"); controls::click(w, "chkRh_0"); }, "RH", "Rh+"},
        {"Rh- alone", false, [](QWidget *w) { controls::click(w, "chkRh_0"); }, "RH", "Rh-"},
        {"blood group AB", false, [](QWidget *w) { controls::click(w, "optBT_2"); }, "BT", "AB"},
        {"blood group cleared", false, [](QWidget *w) { doubleClick(w, "optBT_2"); }, "BT", ""},
        {"region not normal", false, [](QWidget *w) { controls::click(w, "optLungs_1"); }, "Lungs", "N"},
        {"a smoker", false, [](QWidget *w) { controls::click(w, "optSmoke_0"); }, "Smoke", "Y"},
        {"colour vision abnormal", false, [](QWidget *w) { controls::click(w, "optColor_1"); }, "Vision", "A"},
        {"test not normal", true, [](QWidget *w) { controls::click(w, "optECG_1"); }, "ECG", "N"},
        {"test cleared", true, [](QWidget *w) { doubleClick(w, "optECG_1"); }, "ECG", ""},
        {"other test cleared", true, [](QWidget *w) { doubleClick(w, "optChem_0"); }, "Chemistry", ""},
        {"not fit to work", true, [](QWidget *w) { controls::click(w, "optReco_3"); }, "Recommendation", "D"},
    };
    for (const Choice &c : choices) {
        // Companion choices need "&Result Entry", which opens the companion, runs the action and
        // then clicks OK.
        if (c.companion)
            resultEntry(script, [&](QDialog *d) { c.act(d); });
        else
            c.act(sheet());
        EXPECT_EQ(values().at(positionOf(c.column) - 1), c.sent) << c.name;
    }
    // The double-click clears only the groups made so.
    doubleClick(sheet(), "optEyes_1");
    // A double-click on a region option still sends "N", as does the one on the recommendation
    // that follows with "B": these groups do not clear.
    EXPECT_EQ(values().at(positionOf("Eyes") - 1), "N");
    resultEntry(script, [](QDialog *d) { doubleClick(d, "optReco_1"); });
    EXPECT_EQ(values().at(positionOf("Recommendation") - 1), "B");
    EXPECT_TRUE(script.done());
}

// Saves one row, then rewrites one column at a time and checks how a reopened window chooses from
// it.
TEST_P(BraskTest, StoredCodesChooseAsTheyAreWritten)
{
    ScriptedMessages script;
    open();
    resultEntry(script);
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    ASSERT_EQ(storedRows(), 1);

    struct Case {
        const char *column;
        QVariant stored;
        const char *group;
        int elements;
        int chosen;  // -1: none
        const char *resent;
        bool companion = false;
    };
    // Matches are case-sensitive ("rh+" and "ab" choose nothing). A region stored as "y" or null
    // reads as "No". Colour vision is abnormal unless stored as "N". A companion test chooses
    // nothing unless its code matches. A recommendation that is unknown or null falls back to the
    // first option, sent as "A".
    const Case cases[] = {
        {"RH", "Rh-", "chkRh", 2, 1, "Rh-"},
        {"RH", "Rh+", "chkRh", 2, 0, "Rh+"},
        {"RH", "rh+", "chkRh", 2, -1, ""},
        {"BT", "O", "optBT", 4, 3, "O"},
        {"BT", "ab", "optBT", 4, -1, ""},
        {"BT", QVariant(), "optBT", 4, -1, ""},
        {"Eyes", "y", "optEyes", 2, 1, "N"},
        {"Others", QVariant(), "optOthers", 2, 1, "N"},
        {"LastYear", "N", "optYear", 2, 1, "N"},
        {"Drink", "Y", "optDrink", 2, 0, "Y"},
        {"Vision", "", "optColor", 2, 1, "A"},
        {"Vision", "N", "optColor", 2, 0, "N"},
        {"Chest", "", "optChest", 2, -1, "", true},
        {"Chest", "y", "optChest", 2, -1, "", true},
        {"Chest", "N", "optChest", 2, 1, "N", true},
        {"Stress", QVariant(), "optStress", 2, -1, "", true},
        {"Recommendation", "C", "optReco", 4, 2, "C", true},
        {"Recommendation", "X", "optReco", 4, 0, "A", true},
        {"Recommendation", QVariant(), "optReco", 4, 0, "A", true},
    };
    for (const Case &c : cases) {
        const QString what = QStringLiteral("%1 stored as %2").arg(c.column, c.stored.isNull() ? "null" : c.stored.toString());
        // The cases share one row, so each earlier update stays in place while the later ones run.
        db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelPEBrask SET %1 = ? WHERE IDNum = ?").arg(c.column),
                  {c.stored, kKey});
        reopen(script, [&](QDialog *) {
            QWidget *w = c.companion ? companion() : sheet();
            // Exactly the chosen element is checked, or none when chosen is -1.
            for (int e = 0; e < c.elements; ++e)
                EXPECT_EQ(controls::value(w, controls::indexedName(c.group, e)).toBool(), e == c.chosen)
                    << what.toStdString() << ", element " << e;
            EXPECT_EQ(values().at(positionOf(c.column) - 1), c.resent) << what.toStdString();
        });
    }
    EXPECT_TRUE(script.done());
}

TEST_P(BraskTest, TheRemarksExpanderTogglesBetweenItsTwoHeights)
{
    ScriptedMessages script;
    open();
    auto *remarks = [this] { return static_cast<client_exams::frmExamBrask *>(companion()); }();
    auto caption = [&] { return remarks->findChild<QPushButton *>("cmdExpand")->text(); };
    // The companion starts collapsed at 315, with "-->" as the caption.
    EXPECT_EQ(remarks->remarksHeight(), 315);
    EXPECT_EQ(caption(), "-->");
    resultEntry(script, [](QDialog *d) { controls::click(d, "cmdExpand"); });
    EXPECT_GT(remarks->remarksHeight(), 1300);
    // At 15 twips a pixel, 1385 twips is 92.33 pixels, so the box is 92 pixels high and 92 × 15 =
    // 1380.
    EXPECT_EQ(remarks->findChild<QWidget *>("txtRemarks")->height() * 15, 1380) << "1385 twips, in whole pixels";
    EXPECT_EQ(caption(), "<--") << "the companion keeps its state while hidden";

    // The toggle goes by the current height, not the caption. Setting 315 and clicking expands the
    // box (caption "<--"); setting 1400 and clicking collapses it ("-->").
    for (const int height : {315, 1400}) {
        remarks->setRemarksHeight(height);
        controls::click(remarks, "cmdExpand");
        EXPECT_EQ(caption(), height == 315 ? "<--" : "-->") << height;
        EXPECT_EQ(remarks->remarksHeight() > 315, height == 315) << height;
    }
    controls::click(sheet(), "cmdCancel");
    // The companion is looked up again, so this checks whichever companion the cancel leaves
    // behind.
    EXPECT_EQ(static_cast<client_exams::frmExamBrask *>(companion())->remarksHeight(), 315)
        << "a new examination starts collapsed";
}

TEST_P(BraskTest, RoundTripThroughTheCompanyInquiry)
{
    ScriptedMessages script;
    open();
    // The values carry apostrophes, which are typed into every unlocked box.
    typeEverywhere(textPlaces());
    controls::click(sheet(), "optYear_1");
    controls::click(sheet(), "optSmoke_0");
    controls::click(sheet(), "optGenito_1");
    controls::click(sheet(), "optColor_1");
    controls::click(sheet(), "optBT_3");
    controls::click(sheet(), "chkRh_1");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
    resultEntry(script, [](QDialog *d) {
        controls::click(d, "optAudio_1");
        doubleClick(d, "optHepa_0");
        controls::click(d, "optReco_2");
        controls::setText(d, "txtRemarks", "  Recheck BP\nin 3 months");
    });
    // Taken before the save, because a successful save closes the sheet.
    const QStringList saved = values();
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    EXPECT_FALSE(loaded(kSheet));
    ASSERT_EQ(storedRows(), 1);
    // The leading spaces are trimmed before storage.
    EXPECT_EQ(stored().text("Remarks"), "Recheck BP\nin 3 months");
    EXPECT_EQ(stored().text("CompanyCode"), "B19");

    QStringList reopened;
    reopen(script, [&](QDialog *d) {
        reopened = values();
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        // Inside the modal, correctReopened checks the grid row's doctors and the gate, then saves
        // a corrected position.
        correctReopened(script, d, [](QDialog *c) { EXPECT_TRUE(controls::value(c, "optReco_2").toBool()); });
    });
    QStringList expected = saved;
    // The reopened values differ from the saved ones only by the grid row's examiner and head
    // codes, at places 96 and 97.
    expected[95] = "D002";
    expected[96] = "D003";
    EXPECT_EQ(reopened, expected);
    EXPECT_EQ(storedRows(), 1) << "saving the key again updates its row";
    EXPECT_EQ(stored().text("Position"), "O'Brien's trade");
    EXPECT_EQ(stored().text("MedicalExaminer"), "D002");

    // A row without a date opens with today's.
    db().exec("UPDATE Vestrel.tbVestrelPEBrask SET Transdate = NULL WHERE IDNum = ?", {kKey});
    reopen(script, [&](QDialog *d) {
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
    });
    // A key without a stored row opens the windows as created.
    reopen(script, [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "");
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "");
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate(2003, 9, 16));
    }, "500099B");
    // Another family's mode opens nothing here.
    gTaskMode = "BRASK";
    gReopenClientResultHook(gridRow(kKey));
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_TRUE(script.done());
}

TEST_P(BraskTest, AFailingSaveKeepsBothWindowsAndPrintsNothing)
{
    ScriptedMessages script;
    open();
    script.expect(kGate);
    // Printing before "&Result Entry" meets the gate message, and nothing is sent.
    controls::click(sheet(), "cmdPrint");
    const QList<QStringList> sent = refusedSaves(script, "txtChest");
    ASSERT_EQ(sent.size(), 2);
    // Each call carries the 99 values plus two more arguments.
    EXPECT_EQ(sent.at(0).size(), 99 + 2) << "the values, the slip and the revision opened";
    EXPECT_EQ(storedRows(), 0);
}

TEST_P(BraskTest, TabFollowsThePapersOrder)
{
    open();
    sheet()->show();
    // Without an active window, the focus and the Tab key press would not move within the sheet.
    QApplication::setActiveWindow(sheet());
    // From the history to the regions, from the regions to the vital signs, on to hearing and vision.
    const char *steps[][2] = {{"txtLMP", "optEyes_0"}, {"txtEyeFind", "optEars_0"}, {"txtOthersFind", "txtHt"},
                              {"txtPulse", "txtHearR"}, {"txtCNearL", "optColor_0"}};
    // Each step focuses the first control, presses Tab and names the control that must take focus
    // next.
    for (const auto &step : steps) {
        QWidget *from = controls::require(sheet(), step[0]);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(sheet()->focusWidget()->objectName(), step[1]) << step[0];
    }
}

TEST_P(BraskTest, ViewMedicalHistoryOpensTheBraskQuestionnaireOnTheExaminee)
{
    ScriptedMessages script;
    open();
    // The questionnaire opens modally, filled from the sheet's hospital number and surname.
    script.onModal("frmMedHistBrask", [](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtHospNum"), "100002");
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        controls::click(d, "cmdCancel");
    });
    controls::click(sheet(), "cmdView");
    EXPECT_TRUE(script.done());
    // Cancelling the questionnaire leaves the sheet open.
    EXPECT_TRUE(loaded(kSheet));
}

TEST_P(BraskTest, SaveAndPrintShowsTheBraskFormAndTheInquiryListsIt)
{
    ScriptedMessages script;
    open();
    controls::setText(sheet(), "txtPosition", "Welder");
    controls::setText(sheet(), "txtLungFind", "Rales, right base");
    controls::click(sheet(), "optLungs_1");
    controls::click(sheet(), "optBT_0");
    controls::click(sheet(), "chkRh_0");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
    resultEntry(script, [](QDialog *d) {
        controls::setText(d, "txtChest", "Essentially normal");
        controls::setText(d, "txtSugar", "5.1 mmol/L");
        controls::setText(d, "txtHCode", "D003");
        controls::setText(d, "txtRemarks", "Recheck BP");
        controls::click(d, "optReco_1");
    });
    QString caption, text;
    // Print saves first, closes the sheet and then shows the report modally. The handler records
    // the report's file, parameters and text before closing it.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "BraskForm.rpt");
        EXPECT_EQ(gReport->parameterText(0), "4");
        EXPECT_EQ(gReport->parameterText(1), kKey);
        text = gReport->document().toText();
        // If BRASK_PDF names a file, the report is also written there as a PDF for inspection.
        if (const QByteArray out = qgetenv("BRASK_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(sheet(), "cmdPrint");
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_FALSE(loaded(kSheet));
    // The report's text separates fields with tabs. Each line must appear somewhere in it.
    for (const char *shown : {"Name\tO'BRIEN, PATRICK\tExamination date\t03/05/2024", "Position\tWelder",
                              "Lungs\tNo     Rales, right base", "Eyes and Pupils\tYes", "Blood group\tA\tRh\tRh+",
                              "Chest X-Ray\tYes     Essentially normal", "Fasting blood sugar\t5.1 mmol/L",
                              "Fit to work, with the following limitations.", "REMARKS:  Recheck BP",
                              "REYES, ANTONIO LIM\tHALVORSEN, ERIK"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();

    // The company result inquiry lists it with its remarks and doctors.
    const Recordset results = db().call("VESTREL..spVes_SearchCompanyResult", {"1", "B19", "", "100002"});
    ASSERT_EQ(results.recordCount(), 1);
    QStringList got;
    // Columns 0, 2, 4 and 6 of the inquiry row hold the key, the remarks, the examiner code and
    // the head code.
    for (int c : {0, 2, 4, 6})
        got << results.at(0, c).toString();
    EXPECT_EQ(got, QStringList({kKey, "Recheck BP", "D001", "D003"}));
}

// Runs every test once per backend from testBackends(), each named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, BraskTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_brask
