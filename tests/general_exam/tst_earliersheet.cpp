/*
 * Tests the earlier general examination sheet, frmPhyExam, once per database backend. It checks
 * the 114-value order of its codec and how the final-result page frmExaminationA fills from, and
 * writes back to, the global result buffer by task mode. It also covers the save's refusal and
 * failure paths, save-and-print, company picks, and the loader's round trip and its choice between
 * the two result tables. Globals such as `gResult*`, `gExaminer*` and `gDeptHead*` carry state
 * between the sheet, the page and the loader, so SetUp clears them and sets the task mode to
 * "SearchRequest". A last test cuts a server the test owns during a commit.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <thread>

#include "app/App.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "general_exam/LoadPhyExamResult.h"
#include "general_exam/Module.h"
#include "general_exam/frmPhyExam.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/OwnServer.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_earliersheet {

using namespace platform;

namespace {

const QString kSave = QStringLiteral("VESTREL..spVes_SavePEResult");
const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kNotSaved = QStringLiteral("Data not saved.. pls check entries.");

// Clicks with the mouse through QTest, so the button's own click handling runs; the named control
// must be a QAbstractButton.
void click(QWidget *w, const char *name)
{
    QTest::mouseClick(qobject_cast<QAbstractButton *>(controls::find(w, QString::fromLatin1(name))), Qt::LeftButton);
}

class EarlierSheetTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // The form registry is reset, then the suite, app and general-exam forms are registered.
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        general_exam::registerForms();
        bindFormSlots(true);  // the run that reaches this sheet from the menus
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        // The names and the result buffer are globals that outlive the forms, so each test clears
        // them.
        gExaminerName.clear();
        gDeptHeadName.clear();
        clearFinalResultBuffer();
        gTaskMode = QStringLiteral("SearchRequest");
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
    }

    Form *sheet() { return Forms::instance().form(QStringLiteral("frmPhyExam")); }
    bool loaded(const char *name) { return Forms::instance().existing(QString::fromLatin1(name)) != nullptr; }
    QStringList values() { return general_exam::frmPhyExam::codec().encodeTexts({sheet()}); }
    int storedRows() { return t.db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEResult").toInt(); }

    // The search window's request pick ("SearchRequest"), by control name.
    void pick(const QString &id = QStringLiteral("500002B"))
    {
        // Parallel arrays of nine control names and cell values; the stray spaces in the name
        // cells test trimming.
        const char *boxes[] = {"txtSname", "txtFname", "txtMname",   "txtContNo", "txtHospNo",
                               "txtIDNum", "txtCode",  "txtCompany", "txtTransNo"};
        const QString cells[] = {"O'BRIEN ", " PATRICK",          "",   "C-26002", "100002", id,
                                 "AR-1001",  "BLUEWAVE SHIPPING", "T-9"};
        for (int i = 0; i < 9; ++i)
            controls::setText(sheet(), QString::fromLatin1(boxes[i]), cells[i]);
        // Sets the examiner code and name as globals, as a request pick would.
        gExaminerCode = QStringLiteral("D001");
        gExaminerName = QStringLiteral("REYES, ANTONIO");
        // 1 December 2026 travels as "12/01/2026", month first, as value 114.
        controls::setValue(sheet(), "dtExamDate", QDate(2026, 12, 1));
    }
    // A results row in the loader's layout.
    static QStringList gridRow(const QString &key, const QString &status = "UNFIT")
    {
        // Cell 1 is the key, cell 3 the status and cells 4 to 7 the examiner and head names and
        // codes; cells 8 and 9 hold the account code and the company name.
        return {"",     key,       "12/01/2026",       status, "REYES, ANTONIO", "D001", "VILLANUEVA, CARMEN",
                "D002", "AR-1001", "BLUEWAVE SHIPPING"};
    }

    // Each test gets its own database on the backend chosen by the test parameter.
    TestDatabase t{GetParam()};
};

// Values 97 to 113 as a list of 17, from value 97.
QStringList buffered(const QStringList &all)
{
    // Indexes 96 to 112 hold values 97 to 113, the 17 values of the result buffer.
    return all.mid(96, 17);
}

}  // namespace

TEST_P(EarlierSheetTest, SendsTheHundredAndFourteenValuesInTheirOrder)
{
    pick();
    // The first seven values are the identity plus the account code; neither the company name nor
    // the transaction number appears among the 114.
    QStringList expected{"100002", "500002B", "C-26002", "O'BRIEN", "PATRICK", "", "AR-1001"};
    for (int v = 8; v <= 20; ++v)
        expected << "";
    // Values 21 and 22 are the colour vision pair: "Adequate" sends "Y" at 21 by default and
    // "Defective" sends at 22.
    expected << "Y"
             << ""
             << ""
             << "";
    // The 19 regions fill values 25 to 62 in pairs: a "Y" answer by default followed by an empty
    // finding.
    for (int region = 0; region < 19; ++region)
        expected << "Y"
                 << "";
    for (int v = 63; v <= 96; ++v)
        expected << "";
    // Value 112 is the buffered examiner code, which the pick's global code already fills.
    for (int v = 97; v <= 113; ++v)
        expected << (v == 112 ? "D001" : "");
    expected << "12/01/2026";
    ASSERT_EQ(expected.size(), 114);
    EXPECT_EQ(values(), expected) << "untouched, after a request pick alone";

    // Each entry at its place: boxes trimmed, teeth and Others as typed.
    struct Entry {
        const char *control;
        QVariant typed;  // a click when invalid
        int value;
        const char *sent;
    };
    // optColor_1 appears twice, to check values 21 and 22 after the same choice.
    const Entry entries[] = {
        {"txtHt", " 170 ", 8, "170"},
        {"txtResp", "18", 12, "18"},
        {"txtUFarOD", "20", 13, "20"},
        {"txtCFarOD", "25", 14, "25"},
        {"txtUFarOS", "30", 15, "30"},
        {"txtCNearOS", "2", 20, "2"},
        {"optColor_1", {}, 21, ""},
        {"optColor_1", {}, 22, "Y"},
        {"txtUHearAD", "15", 23, "15"},
        {"txtCHearAS", "20 ", 24, "20"},
        {"optSkin_1", {}, 25, "N"},
        {"txtSkinFind", " rash ", 26, "rash"},
        {"optBack_1", {}, 51, "N"},
        {"txtDentFind", "caries", 62, "caries"},
        {"optDent_1", {}, 61, "N"},
        {"txtRem", " fit ", 63, "fit"},
        {"txtUpperR1", " ", 64, " "},
        {"txtUpperL1", "x", 72, "x"},
        {"txtLowerR8", "f", 87, "f"},
        {"txtLowerL8", "d", 95, "d"},
        {"txtOthers", " scar ", 96, " scar "},
    };
    for (const Entry &e : entries) {
        // An invalid `typed` stands for a click, done by setting the option true.
        if (e.typed.isValid())
            controls::setValue(sheet(), QString::fromLatin1(e.control), e.typed);
        else
            controls::setValue(sheet(), QString::fromLatin1(e.control), true);
        EXPECT_EQ(values().at(e.value - 1), QString::fromLatin1(e.sent)) << e.control << " as value " << e.value;
    }
    EXPECT_EQ(values().at(20), "") << "Defective sends no Adequate";
    // Choosing Adequate again restores "Y" and "" at values 21 and 22.
    controls::setValue(sheet(), "optColor_0", true);
    EXPECT_EQ(values().mid(20, 2), QStringList({"Y", ""}));
}

TEST_P(EarlierSheetTest, FinalResultPageByTaskMode)
{
    gResultNXray = "clear";
    gResultFOther = "giardia";
    gResultRemarks = "see ortho";
    gResultRecoMemo = "recheck";
    gExaminerCode = "D001";
    gExaminerName = "REYES, ANTONIO";
    gDeptHeadCode = "D002";
    gDeptHeadName = "VILLANUEVA, CARMEN";
    struct Case {
        const char *mode;
        const char *recommendation;
        int chosen;   // element of optRecommend shown
        bool buffer;  // the results and the department head shown
        bool examiner;
    };
    // In "SearchResult" the recommendation "U" selects element 1, "P" selects 2, and empty or
    // unknown codes select 0. Other modes leave the buffer and head empty, and "Taiwan" leaves the
    // examiner empty as well.
    const Case cases[] = {
        {"SearchResult", "U", 1, true, true},   {"SearchResult", "P", 2, true, true},
        {"SearchResult", "", 0, true, true},    {"SearchResult", "X", 0, true, true},
        {"SearchRequest", "U", 0, false, true}, {"Taiwan", "U", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.recommendation);
        gTaskMode = c.mode;
        gResultRecommendation = c.recommendation;
        // The page is opened anew in each case with the mode and recommendation just set.
        Form *page = Forms::instance().form("frmExaminationA");
        EXPECT_TRUE(controls::value(page, QStringLiteral("optRecommend_%1").arg(c.chosen)).toBool());
        EXPECT_EQ(controls::text(page, "txtNXray"), c.buffer ? "clear" : "");
        EXPECT_EQ(controls::text(page, "txtFOther"), c.buffer ? "giardia" : "");
        EXPECT_EQ(controls::text(page, "txtRemarks"), c.buffer ? "see ortho" : "");
        EXPECT_EQ(controls::text(page, "txtRecoMemo"), c.buffer ? "recheck" : "");
        EXPECT_EQ(controls::text(page, "txtHCode"), c.buffer ? "D002" : "");
        EXPECT_EQ(controls::text(page, "txtDeptHead"), c.buffer ? "VILLANUEVA, CARMEN" : "");
        EXPECT_EQ(controls::text(page, "txtECode"), c.examiner ? "D001" : "");
        EXPECT_EQ(controls::text(page, "txtExaminer"), c.examiner ? "REYES, ANTONIO" : "");
        page->close();  // the close box stores nothing
        // The globals keep their values after the close.
        EXPECT_EQ(gResultRecommendation, c.recommendation);
        EXPECT_EQ(gResultNXray, "clear");
    }
}

TEST_P(EarlierSheetTest, ResultEntryOkStoresTheBufferAndCancelKeepsIt)
{
    ScriptedMessages script;
    pick();
    auto *d = sheet();
    // "&Result Entry" opens the final-result page, never the run's seafarer
    // companion.
    script.onModal("frmExaminationA", [&](QDialog *page) {
        EXPECT_EQ(controls::text(page, "txtECode"), "D001");
        EXPECT_EQ(controls::text(page, "txtExaminer"), "REYES, ANTONIO");
        // The typed "  clear " is buffered trimmed, as is the remarks " anemia\n".
        QTest::keyClicks(controls::find(page, "txtNXray"), "  clear ");
        QTest::keyClicks(controls::find(page, "txtFOther"), "giardia");
        controls::setText(page, "txtRemarks", " anemia\n");
        click(page, "optRecommend_1");
        click(page, "cmdDeptHead");
        click(page, "cmdOk");
    });
    // Both handlers are queued before "cmdNext", and the pick list opens from the page's head
    // button and selects the row with code D002.
    script.onModal("frmCodeSearch", [](QDialog *list) {
        auto *g = list->findChild<Grid *>("grdList");
        for (int r = g->fixedRows(); r < g->rows(); ++r)
            if (g->textMatrix(r, 1) == "D002")
                g->setRow(r);
        controls::click(list, "cmdOK");
    });
    click(d, "cmdNext");
    EXPECT_FALSE(loaded("frmExaminationA"));
    EXPECT_FALSE(loaded("frmExaminationSeamens3"));
    // Buffered indexes: 0 is the X-ray result, 11 the other finding, 12 the remarks, 13 the
    // recommendation, 15 the examiner code and 16 the head code.
    QStringList expected(17);
    expected[0] = "clear";
    expected[11] = "giardia";
    expected[12] = "anemia";
    expected[13] = "U";
    expected[15] = "D001";
    expected[16] = "D002";
    EXPECT_EQ(buffered(values()), expected);

    // "&Cancel" after editing leaves the buffer exactly as it was.
    script.onModal("frmExaminationA", [&](QDialog *page) {
        controls::setText(page, "txtNXray", "changed");
        click(page, "optRecommend_2");
        click(page, "cmdCancel");
    });
    click(d, "cmdNext");
    EXPECT_EQ(buffered(values()), expected);

    // The sheet's unload empties the 17 sent texts; the two names stay.
    gDeptHeadName = "VILLANUEVA, CARMEN";
    click(d, "cmdCancel");
    EXPECT_FALSE(loaded("frmPhyExam"));
    EXPECT_EQ(buffered(values()), QStringList(17)) << "a new sheet sends them empty";
    EXPECT_EQ(gExaminerName, "REYES, ANTONIO");
    EXPECT_EQ(gDeptHeadName, "VILLANUEVA, CARMEN");
    gTaskMode = "SearchResult";
    Form *page = Forms::instance().form("frmExaminationA");
    // Opened again in "SearchResult", the page shows the names but an empty examiner code.
    EXPECT_EQ(controls::text(page, "txtECode"), "");
    EXPECT_EQ(controls::text(page, "txtExaminer"), "REYES, ANTONIO");
    EXPECT_EQ(controls::text(page, "txtDeptHead"), "VILLANUEVA, CARMEN");
    EXPECT_TRUE(script.done());
}

TEST_P(EarlierSheetTest, SavesOnlyWhatTheSaveItselfStored)
{
    ScriptedMessages script;
    ProcedureSpy spy;
    spy.watch(kSave);
    // An empty ID No. is refused before anything is sent.
    script.expect(kNotSaved + "\nThere is no ID No.: open the examinee's request first.", "Message", MsgResult::OK);
    click(sheet(), "cmdSave");
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_TRUE(loaded("frmPhyExam"));

    // A stored earlier row does not make a failed save a success, and
    // neither save shows the viewer or closes the sheet.
    pick();
    controls::setValue(sheet(), "txtCode", "AR-1001");
    script.expect(kSaved, "Message", MsgResult::OK);
    click(sheet(), "cmdSave");
    ASSERT_EQ(storedRows(), 1);
    // Picks the same key again, so the failing save targets the row already stored.
    pick();
    controls::setText(sheet(), "txtSkinFind", "rash");
    ProcedureSpy refusing;
    // Every save now throws, and both Save and Print report the failure while the sheet keeps its
    // entries.
    refusing.answer(kSave, [](const QStringList &) -> Recordset { throw DbError("the server is away"); });
    script.expect(kNotSaved + "\nthe server is away", "Message", MsgResult::OK);
    click(sheet(), "cmdSave");
    script.expect(kNotSaved + "\nthe server is away", "Message", MsgResult::OK);
    click(sheet(), "cmdPrint");
    EXPECT_TRUE(loaded("frmPhyExam"));
    EXPECT_EQ(controls::text(sheet(), "txtSkinFind"), "rash") << "the entries stay";
    EXPECT_TRUE(script.done());
}

TEST_P(EarlierSheetTest, SaveAndPrintShowsTheLocalFormOfTheStoredRow)
{
    ScriptedMessages script;
    pick();
    controls::setValue(sheet(), "optSkin_1", true);
    controls::setText(sheet(), "txtSkinFind", "rash");
    controls::setText(sheet(), "txtUpperL8", "x");
    gResultNXray = "clear lung fields";
    gResultRecommendation = "U";
    gDeptHeadCode = "D002";
    QString caption, text;
    // The report has file name LocalForm.rpt with parameters "0" and the key. LOCALFORM_PDF
    // optionally exports it.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "LocalForm.rpt");
        EXPECT_EQ(gReport->parameterText(0), "0");
        EXPECT_EQ(gReport->parameterText(1), "500002B");
        text = gReport->document().toText();
        if (const QByteArray out = qgetenv("LOCALFORM_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    click(sheet(), "cmdPrint");  // no success message: the script would refuse one
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_FALSE(loaded("frmPhyExam"));
    EXPECT_EQ(storedRows(), 1);
    // The buffered "U" prints as "UNFIT", and the untouched colour vision prints as "Adequate".
    for (const char *shown : {"Name\tO'BRIEN, PATRICK\tExamination date\t12/01/2026", "Company\tBLUEWAVE SHIPPING",
                              "Skin\tN   rash", "UPPER\tx", "Chest X-ray, normal\tclear lung fields",
                              "Recommendation\tUNFIT", "Color vision\tAdequate"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
    EXPECT_TRUE(script.done());
}

// The company pick ("..." and Enter in the name box) stores the account
// code, which the printed form names the company by.
TEST_P(EarlierSheetTest, CompanyPicksStoreTheAccountCode)
{
    ScriptedMessages script;
    // Returns a pick-list handler that selects the row whose column 1 equals `code` and confirms
    // it.
    auto choose = [](const char *code) {
        return [code](QDialog *list) {
            auto *g = list->findChild<Grid *>("grdList");
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                if (g->textMatrix(r, 1) == QLatin1String(code))
                    g->setRow(r);
            controls::click(list, "cmdOK");
        };
    };
    struct Case {
        const char *name;
        const char *code, *account, *company;
        bool byEnter;
    };
    const Case cases[] = {{"the ... button", "NSM", "AR-1002", "NORTHSTAR MARINE", false},
                          {"Enter in the name box", "HFI", "AR-1003", "HARBOUR FOODS INC.", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case a new examination: a sheet opened empty never replaces a stored one.
        t.db().exec("DELETE FROM Vestrel.tbVestrelPEResult");
        pick();
        script.onModal("frmCodeSearch", choose(c.code));
        if (c.byEnter) {
            QWidget *box = controls::find(sheet(), "txtCompany");
            // "HARB" followed by Enter opens the company list, like the "..." button.
            controls::setText(sheet(), "txtCompany", "HARB");
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            click(sheet(), "cmdCompany");
        }
        EXPECT_EQ(controls::text(sheet(), "txtCode"), c.account);
        EXPECT_EQ(controls::text(sheet(), "txtCompany"), c.company);
        QString text;
        script.onModal("frmReportView", [&](QDialog *d) {
            text = gReport->document().toText();
            d->close();
        });
        click(sheet(), "cmdPrint");
        // The stored account is the picked code, while the printed form names the company.
        EXPECT_EQ(t.db().scalar("SELECT AccountNum FROM Vestrel.tbVestrelPEResult WHERE IDNum = '500002B'").toString(),
                  c.account);
        EXPECT_NE(text.indexOf(QStringLiteral("Company\t") + c.company), -1) << text.toStdString();
    }
    EXPECT_TRUE(script.done());
}

TEST_P(EarlierSheetTest, LoaderFillsBufferAndSheetAndASaveSendsItBack)
{
    ScriptedMessages script;
    pick();
    // The back, dental and colour groups are switched to their second element, and a one-space
    // tooth and a padded Others entry are typed.
    for (const char *region : {"optBack_1", "optDent_1", "optColor_1"})
        controls::setValue(sheet(), region, true);
    controls::setText(sheet(), "txtBackFind", "sprain");
    controls::setText(sheet(), "txtUpperL3", " ");
    controls::setText(sheet(), "txtOthers", " scar ");
    gResultNXray = "clear";
    gResultRecoMemo = "recheck";
    gResultRecommendation = "U";
    gDeptHeadCode = "D002";
    // The values are captured before the save, so the reload can be compared with exactly what was
    // sent.
    const QStringList first = values();
    script.expect(kSaved, "Message", MsgResult::OK);
    click(sheet(), "cmdSave");
    ASSERT_FALSE(loaded("frmPhyExam"));

    QStringList reloaded;
    script.onModal("frmPhyExam", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtCompany"), "BLUEWAVE SHIPPING");
        EXPECT_TRUE(controls::value(d, "optBack_1").toBool());
        EXPECT_TRUE(controls::value(d, "optColor_1").toBool());
        EXPECT_EQ(gResultNXray, "clear");
        EXPECT_EQ(gExaminerName, "REYES, ANTONIO");
        EXPECT_EQ(gDeptHeadName, "VILLANUEVA, CARMEN");
        reloaded = values();
        click(d, "cmdCancel");
    });
    // The loader takes the grid row, fills the buffer and the sheet and opens it; the handler
    // captures what a save would send.
    general_exam::LoadPhyExamResult(gridRow("500002B"));
    EXPECT_EQ(reloaded, first) << "the recommendation and codes from the grid, the rest from the store";

    // Read-back: only an exact "Y" is "Yes" or "Adequate"; a null date shows
    // today.
    t.db().exec(
        "UPDATE Vestrel.tbVestrelPEResult SET Skin = 'y', Face = NULL, "
        "Eyes = 'N', Adequate = 'y', "
        "Transdate = NULL WHERE IDNum = ?",
        {"500002B"});
    script.onModal("frmPhyExam", [&](QDialog *d) {
        // 'y', NULL and 'N' all show element 1, as does Adequate 'y'; the untouched Ears stays at
        // element 0.
        for (const char *no : {"optSkin_1", "optFace_1", "optEyes_1", "optColor_1"})
            EXPECT_TRUE(controls::value(d, no).toBool()) << no;
        EXPECT_TRUE(controls::value(d, "optEars_0").toBool());
        EXPECT_EQ(controls::value(d, "dtExamDate").toDate(), QDate::currentDate());
        // The grid status "FIT" becomes the recommendation "F".
        EXPECT_EQ(gResultRecommendation, "F");
        click(d, "cmdCancel");
    });
    general_exam::LoadPhyExamResult(gridRow("500002B", "FIT"));
    EXPECT_TRUE(script.done());
}

TEST_P(EarlierSheetTest, EachLoaderRefusesTheOtherSheetsRow)
{
    ScriptedMessages script;
    Database &db = t.db();
    // One row goes into each table, so the view procedure can report which table holds each key.
    db.exec(
        "INSERT INTO Vestrel.tbVestrelPhysicalExam (IDNum, HospNum, "
        "LastName) VALUES (?, ?, ?)",
        {"LIVE1", "100002", "O'BRIEN"});
    db.exec(
        "INSERT INTO Vestrel.tbVestrelPEResult (IDNum, HospNum, LastName) "
        "VALUES (?, ?, ?)",
        {"EARLY1", "100002", "O'BRIEN"});
    Recordset live = db.call("VESTREL..spVes_ViewResult", {"0", "LIVE1"});
    Recordset early = db.call("VESTREL..spVes_ViewResult", {"0", "EARLY1"});
    EXPECT_EQ(live.text("ResultStore"), "tbVestrelPhysicalExam");
    EXPECT_EQ(early.text("ResultStore"), "tbVestrelPEResult");
    // An unknown key returns no row.
    EXPECT_TRUE(db.call("VESTREL..spVes_ViewResult", {"0", "NONE"}).isEmpty());

    script.expect(
        "ID No. LIVE1 was examined on the general examination sheet; "
        "it opens there, not on the earlier sheet.");
    // A key stored by the general examination sheet is refused with a message and no sheet is
    // loaded.
    general_exam::LoadPhyExamResult(gridRow("LIVE1"));
    EXPECT_FALSE(loaded("frmPhyExam"));
    // The general inquiry lists both sheets' results: an earlier row opens on its own sheet.
    bindFormSlots(false);
    script.onModal("frmPhyExam", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtIDNum"), "EARLY1");
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        d->close();
    });
    // With the slots unbound, the hook receives the key in cell 1 and still opens the earlier
    // sheet, not frmPhysicalExaminationA.
    gLoadPEResultHook({"", "EARLY1"});
    EXPECT_FALSE(loaded("frmPhysicalExaminationA"));

    // A key without a stored result opens the sheet as it stands.
    script.onModal("frmPhyExam", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtIDNum"), "");
        d->reject();
    });
    // The key "NONE" opens the sheet with an empty ID No.
    general_exam::LoadPhyExamResult(gridRow("NONE"));
    EXPECT_TRUE(script.done());
}

INSTANTIATE_TEST_SUITE_P(Backends, EarlierSheetTest, testing::ValuesIn(testBackends()));

// On a server of the test's own, which the test holds and stops.
class EarlierSheetOnOwnServer : protected OnOwnServer, public EarlierSheetTest {};

// A result whose commit the link cut, stored by the server: the sheet saved
// again once the server is back is that save, stored once (it says so and
// closes), never refused as a result stored since it was opened empty.
TEST_P(EarlierSheetOnOwnServer, AResultStoredAfterAllIsTheSheetsOwnSave)
{
    // The test skips when no PostgreSQL server of its own is running.
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    pick();
    controls::setValue(sheet(), "txtCode", "AR-1001");
    // Sets the commit outcome wait to 500 ms.
    Database::setCommitOutcomeWaitMs(500);
    {
        ScriptedMessages script;
        script.expectStart("The connection to the database server broke while a save was being committed");
        // Commits are held, then a thread halts the server while the save waits on its commit; the
        // thread is joined after the click.
        OwnServer::holdCommits(t.db());
        std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
        click(sheet(), "cmdSave");
        halt.join();
        EXPECT_TRUE(script.done());
        // The message names the save by the sheet's caption, the examinee and the ID No.
        EXPECT_TRUE(script.shown().value(0).contains("(P.E. Form Entry of O'BRIEN, PATRICK (ID No. 500002B))"))
            << script.shown().value(0).toStdString();
    }
    ASSERT_TRUE(loaded("frmPhyExam")) << "not known: the sheet stays";
    // Once the server resumes, the same save succeeds, closes the sheet and leaves one row at
    // revision "1".
    server.control(QStringLiteral("resume"));
    {
        ScriptedMessages script;
        script.expect(kSaved, "Message", MsgResult::OK);
        click(sheet(), "cmdSave");
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(loaded("frmPhyExam"));
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(t.db().scalar("SELECT Revision FROM Vestrel.tbVestrelPEResult WHERE IDNum = '500002B'").toString(), "1");
}

// Runs only on the last backend of testBackends.
INSTANTIATE_TEST_SUITE_P(Backends, EarlierSheetOnOwnServer, testing::Values(testBackends().back()));

}  // namespace tst_earliersheet
