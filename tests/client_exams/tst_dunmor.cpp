/*
 * Tests for the Dunmor examination sheet and its companion result-entry window, run once for each
 * database backend. They cover the gate that holds back Save and Print until the companion has
 * been opened, and the 107 values the codec reads from both windows. They also cover reopening a
 * stored result through the inquiry, refused saves, keyboard handling, the company search
 * procedure and the printed form. textPlaces maps each text box to its 1-based value position. The
 * fixture's open() loads the sheet with a request, values() encodes both windows, and
 * gResultEntryOpened is expected back at 0 whenever the sheet goes away.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "app/App.h"
#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "client_exams/Dunmor.h"
#include "client_exams/FamilyFixture.h"
#include "client_exams/Module.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_dunmor {

using namespace platform;
using namespace platform::fields;

namespace {

using namespace family_tests;

// Form names checked with loaded() and used as keys for scripted modal actions.
const QString kSheet = QStringLiteral("frmPEDunmor");
const QString kCompanion = QStringLiteral("frmExamDunmor");

// Every text box and the value it travels as.
QList<Place> textPlaces()
{
    // Positions are 1-based: a box at position p fills expected[p - 1]. Positions 7 (company
    // code), 100 (rating) and 105 (exam date) come from no text box.
    QList<Place> p = {{"txtHospNo", 1},        {"txtIDNum", 2},        {"txtContNo", 3},       {"txtSname", 4},
                      {"txtFname", 5},         {"txtMname", 6},        {"txtPosition", 8},     {"txtChildren", 9},
                      {"txtSickDetails", 10},  {"txtMentalDetails", 11}, {"txtTBDetails", 12}, {"txtOperations", 13},
                      {"txtSmallpox", 14},     {"txtSuccess", 15},     {"txtCTD", 16},         {"txtPrevWork", 17},
                      {"txtAppearance", 18},   {"txtDevelop", 19},     {"txtSkin", 20},        {"txtTemperature", 21},
                      {"txtPulse", 22},        {"txtSis", 23},         {"txtDia", 24},         {"txtUR", 25},
                      {"txtUL", 26},           {"txtCR", 27},          {"txtCL", 28},          {"txtBlind", 29},
                      {"txtFields", 30},       {"txtGood", 63},        {"txtFair", 64},        {"txtBad", 65},
                      {"txtGums", 66},         {"txtHt", 103},         {"txtWt", 104},         {"txtMental", 106},
                      {"txtTB", 107}};
    // Adds the tooth boxes; the tests treat positions 31 to 62 as teeth.
    p << toothPlaces(31);
    const char *companion[] = {"txtEars",       "txtHR",       "txtHL",     "txtHanded",   "txtEyes",      "txtNose",
                               "txtTonsils",    "txtNeck",     "txtHeart",  "txtLungs",    "txtInspiration", "txtExpiration",
                               "txtAbdomen",    "txtGentalia", "txtVenereal", "txtHernia", "txtInguinal",  "txtVeins",
                               "txtFlat",       "txtHemo",     "txtDefects", "txtSpine",   "txtChest",     "txtNervous",
                               "txtPattellar",  "txtPupillary", "txtRomberg", "txtSerology", "txtAlbumen", "txtType",
                               "txtSugar",      "txtHemoglobin", "txtFeces"};
    // The 33 companion names fill positions 67 to 99, so "txtFeces" lands at 99 and 100 stays free
    // for the rating. The third field marks the box as the companion's.
    for (int i = 0; i < 33; ++i)
        p << Place{companion[i], 67 + i, true};
    // Examiner and department head codes, which the round-trip test reads back as MedicalExaminer
    // (101) and DepartmentHead (102).
    p << Place{"txtECode", 101, true} << Place{"txtHCode", 102, true};
    return p;
}

class DunmorTest : public FamilyTest {
protected:
    DunmorTest() : FamilyTest("Dunmor") {}

    // Both windows encoded in codec order; the tests pass this same list straight to
    // spVes_SavePEDunmor.
    QStringList values() { return client_exams::dunmorCodec().encodeTexts({sheet(), companion()}); }
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEDunmor").toInt(); }
    // Reads a stored result by form type "1" and ID No., the same two parameters the printed
    // report takes.
    Recordset stored(const QString &id) { return db().call("VESTREL..spVes_ViewResult", {"1", id}); }
};

TEST_P(DunmorTest, SaveWaitsForTheResultEntryAndCarriesTheCompanionsEntries)
{
    // Each scripted expect answers the next message the sheet shows, so their order must match the
    // clicks.
    ScriptedMessages script;
    open();
    // Before the companion has been opened, Save is refused with the gate message.
    script.expect(kGate, "Message", MsgResult::OK);
    controls::click(sheet(), "cmdSave");
    // Print is refused with the same gate message, and neither attempt stores a row.
    script.expect(kGate, "Message", MsgResult::OK);
    controls::click(sheet(), "cmdPrint");
    EXPECT_EQ(storedRows(), 0);
    ASSERT_TRUE(loaded(kSheet)) << "the window stays with its contents";
    EXPECT_EQ(controls::text(sheet(), "txtSname"), "O'BRIEN");

    // The companion's "&Cancel" only hides it: its entries go out with the save.
    script.onModal(kCompanion, [](QDialog *d) {
        controls::setText(d, "txtEars", "clear");
        controls::click(d, "cmdCancel");
    });
    // "Next" opens the companion modally; the scripted action types into it and cancels, which
    // only hides it.
    controls::click(sheet(), "cmdNext");
    EXPECT_EQ(gResultEntryOpened, 1);
    EXPECT_TRUE(loaded(kCompanion));
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(sheet(), "cmdSave");
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_FALSE(loaded(kCompanion)) << "the companion unloads with the sheet";
    EXPECT_EQ(gResultEntryOpened, 0);
    // The entry typed before Cancel reached the stored row.
    EXPECT_EQ(stored("500002B").text("Ears"), "clear");

    // Opened again, the gate is shut again and the companion starts fresh.
    open(kSantos);
    EXPECT_EQ(controls::text(companion(), "txtEars"), "");
    // The gate is shut again, so this save is refused and the count stays at O'Brien's one row.
    script.expect(kGate);
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(storedRows(), 1);
    // The close box resets the gate too.
    resultEntry(script);
    sheet()->close();
    EXPECT_EQ(gResultEntryOpened, 0);
    EXPECT_FALSE(loaded(kCompanion));
}

TEST_P(DunmorTest, TheHundredAndSevenValuesInTheirOrder)
{
    gCompanyCode.clear();  // the entry list empties it when it closes
    // The request's fields are padded with blanks: hospital "100002", ID " 500002B " and examiner
    // " D001 " reach values 1, 2 and 101 trimmed.
    open({"  O'BRIEN ", " PATRICK", "", "C-26002", "100002", "T-9", " 500002B ", " D001 ", "REYES, ANTONIO LIM"});
    // Only the date survives: 14:30 on 5 March 2024 is sent as "03/05/2024" (value 105).
    controls::setValue(sheet(), "dtExamDate", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QStringList expected;
    // Starts with 107 blanks, then fills only the places the opened request sets.
    for (int i = 1; i <= 107; ++i)
        expected << "";
    expected[0] = "100002";
    expected[1] = "500002B";
    expected[2] = "C-26002";
    expected[3] = "O'BRIEN";
    expected[4] = "PATRICK";
    expected[6] = "D2";          // the family's own code, not the emptied gCompanyCode
    expected[99] = "A";          // the rating the companion starts with
    expected[100] = "D001";      // the examiner the entry list wrote
    expected[104] = "03/05/2024";
    // The count is asserted first, so a wrong length fails here rather than as a long list
    // mismatch.
    ASSERT_EQ(client_exams::dunmorCodec().count(), 107);
    EXPECT_EQ(values(), expected);

    // Each box lands at its place and nowhere else, trimmed.
    for (const Place &p : textPlaces()) {
        // Each box gets " N " with N its own position, so a value that lands in the wrong place
        // names itself.
        Form *w = p.companion ? companion() : sheet();
        controls::setText(w, QString::fromLatin1(p.control),
                          fitted(controls::require(w, QString::fromLatin1(p.control)), QStringLiteral(" %1 ").arg(p.position)));
        // What the box actually holds after the typing, which is what the codec reads.
        const QString held = controls::text(w, QString::fromLatin1(p.control));
        const bool tooth = p.position >= 31 && p.position <= 62;
        // Teeth are sent untrimmed and every other box trimmed. For example, txtPulse holds " 22 "
        // and value 22 becomes "22".
        expected[p.position - 1] = tooth ? held : held.trimmed();
        // Asserted after each box, so a box that also changes some other value fails at that box.
        ASSERT_EQ(values(), expected) << p.control;
    }
    // A tooth keeps the blank it holds; any other box of blanks sends "".
    controls::setText(sheet(), "txtUpperR1", " ");
    // txtUpperR1 is value 31, the first tooth.
    expected[30] = " ";
    controls::setText(sheet(), "txtGood", "   ");
    // txtGood is value 63, not a tooth, so three blanks are sent as "".
    expected[62] = "";
    // The short answers to the family questions at their places.
    controls::setText(sheet(), "txtMental", " YES ");
    controls::setText(sheet(), "txtTB", "NO");
    expected[105] = "YES";
    expected[106] = "NO";
    controls::click(companion(), "optRating_2");
    // Rating elements 0 to 3 give "A" to "D", so element 2 gives "C".
    expected[99] = "C";
    EXPECT_EQ(values(), expected);

    // Stored as sent: the blank tooth too.
    db().call("VESTREL..spVes_SavePEDunmor", QVariantList(expected.begin(), expected.end()));
    const Recordset rs = stored(expected[1]);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("UpperR1"), " ");
    EXPECT_EQ(rs.text("CompanyCode"), "D2");
    // txtHt held " 103 " from the loop and was sent trimmed.
    EXPECT_EQ(rs.text("Height"), "103");
    EXPECT_EQ(rs.text("Rating"), "C");
    EXPECT_EQ(rs.text("MentalInFamily"), "YES");
    EXPECT_EQ(rs.text("TBInFamily"), "NO");
}

TEST_P(DunmorTest, RoundTripThroughTheInquiry)
{
    ScriptedMessages script;
    open();
    // Fills every place in textPlaces through the fixture helper.
    typeEverywhere(textPlaces());
    controls::setText(sheet(), "txtUpperL8", " ");
    controls::setText(sheet(), "txtMental", "YES");
    controls::setValue(sheet(), "dtExamDate", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    resultEntry(script, [](QDialog *d) { controls::click(d, "optRating_3"); });
    // Captured before the save so the reopened windows can be compared with what was sent.
    const QStringList saved = values();
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    ASSERT_EQ(storedRows(), 1);

    // Re-opened: the stored values (the short answers too), the doctors of
    // the grid row, nothing of the transaction number.
    QStringList reopened;
    // ReadBackDunmor shows the sheet modally; this action inspects it while it is open.
    script.onModal(kSheet, [&](QDialog *d) {
        reopened = values();
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtUpperL8"), " ");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        EXPECT_EQ(controls::text(d, "txtMental"), "YES");
        correctReopened(script, d, [](QDialog *c) { EXPECT_TRUE(controls::value(c, "optRating_3").toBool()); });
    });
    // The grid row's key is padded with blanks and still finds the stored row.
    client_exams::ReadBackDunmor(gridRow(" 500002B "));
    QStringList expected = saved;
    // On reopening, the examiner and head come from the grid row's doctors, not from the stored
    // values.
    expected[100] = "D002";
    expected[101] = "D003";
    EXPECT_EQ(reopened, expected);
    EXPECT_EQ(storedRows(), 1) << "saving the key again updates its row";
    const Recordset rs = stored("500002B");
    EXPECT_EQ(rs.text("Position"), "O'Brien's trade");
    EXPECT_EQ(rs.text("MedicalExaminer"), "D002");
    EXPECT_EQ(rs.text("DepartmentHead"), "D003");

    // A rating outside A to D re-opens as A; a row without a date as today.
    db().exec("UPDATE Vestrel.tbVestrelPEDunmor SET Rating = ?, Transdate = NULL WHERE IDNum = ?", {"X", "500002B"});
    script.onModal(kSheet, [&](QDialog *d) {
        EXPECT_TRUE(controls::value(companion(), "optRating_0").toBool());
        EXPECT_EQ(values().at(99), "A");
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
        controls::click(d, "cmdCancel");
    });
    client_exams::ReadBackDunmor(gridRow("500002B"));

    // A key without a stored row opens the windows as created.
    script.onModal(kSheet, [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "");
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "");
        EXPECT_TRUE(controls::value(companion(), "optRating_0").toBool());
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate(2003, 9, 16));
        controls::click(d, "cmdCancel");
    });
    client_exams::ReadBackDunmor(gridRow("500099B"));
    // The cancelled reopenings stored nothing new.
    EXPECT_EQ(storedRows(), 1);
}

TEST_P(DunmorTest, AFailingSaveKeepsBothWindowsAndPrintsNothing)
{
    ScriptedMessages script;
    open();
    // The fixture helper returns the refusals it met; this sheet gives two.
    EXPECT_EQ(refusedSaves(script, "txtEars").size(), 2);

    // An empty ID No. is refused before anything is sent.
    controls::setText(sheet(), "txtIDNum", " ");
    script.expect("There is no ID No.: open the examinee's request first. Nothing was saved.");
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(loaded(kSheet));
}

TEST_P(DunmorTest, EscapeCancelsTheSheetAndEnterMovesOnAsTabDoes)
{
    ScriptedMessages script;
    open();
    // The sheet must be shown and active for key clicks to move focus.
    sheet()->show();
    QApplication::setActiveWindow(sheet());
    QWidget *position = sheet()->findChild<QWidget *>("txtPosition");
    position->setFocus();
    // Enter moves focus as Tab does, from txtPosition to txtHt.
    QTest::keyClick(position, Qt::Key_Return);
    EXPECT_EQ(sheet()->focusWidget(), sheet()->findChild<QWidget *>("txtHt")) << "the paper's entry order";
    position->setFocus();
    QTest::keyClick(position, Qt::Key_Tab);
    EXPECT_EQ(sheet()->focusWidget(), sheet()->findChild<QWidget *>("txtHt")) << "the paper's entry order";
    // Escape on the companion closes it, as its Cancel does.
    resultEntry(script, [](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    // Escape on the sheet unloads both windows, resets the gate and saves nothing.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_FALSE(loaded(kCompanion));
    EXPECT_EQ(gResultEntryOpened, 0);
    EXPECT_EQ(storedRows(), 0);
}

TEST_P(DunmorTest, TheCompanyInquiryListsTheStoredResults)
{
    // Opens a request, sets its date and department head, saves the encoded values directly and
    // unloads the sheet so the next open starts fresh.
    auto save = [&](const Request &r, const QDate &date, const QString &head) {
        open(r);
        controls::setValue(sheet(), "dtExamDate", date);
        controls::setText(companion(), "txtHCode", head);
        const QStringList v = values();
        db().call("VESTREL..spVes_SavePEDunmor", QVariantList(v.begin(), v.end()));
        sheet()->unload();
    };
    save(kOBrien, QDate(2025, 6, 1), "D003");
    // A second O'Brien examination under the same hospital number, dated earlier and with no
    // department head.
    save({"O'BRIEN", "PATRICK", "", "C-26009", "100002", "T-19", "500009B", "D002", ""}, QDate(2024, 6, 1), "");
    save(kSantos, QDate(2025, 1, 1), "D002");

    // Mode "0" lists patients of a company; the name fragment "o'b" matches O'Brien once, although
    // he has two rows.
    const Recordset some = db().call("VESTREL..spVes_SearchCompanyResult", {"0", "D2", "o'b", ""});
    ASSERT_EQ(some.recordCount(), 1);
    EXPECT_EQ(some.at(0, 0).toString(), "O'BRIEN");
    EXPECT_EQ(some.at(0, 4).toString(), "100002") << "the hospital number in column 5";
    // The company code matches regardless of case and returns O'Brien and Santos; an unknown
    // company returns nothing.
    EXPECT_EQ(db().call("VESTREL..spVes_SearchCompanyResult", {"0", "d2", "", ""}).recordCount(), 2);
    EXPECT_EQ(db().call("VESTREL..spVes_SearchCompanyResult", {"0", "B19", "", ""}).recordCount(), 0);

    // Mode "1" lists one patient's results, here both O'Brien rows, oldest first.
    const Recordset results = db().call("VESTREL..spVes_SearchCompanyResult", {"1", "D2", "", "100002"});
    ASSERT_EQ(results.recordCount(), 2);
    const QStringList first = {"500009B", "", "VILLANUEVA, CARMEN ORTIZ", "D002", "", ""};
    const QStringList second = {"500002B", "", "REYES, ANTONIO LIM", "D001", "HALVORSEN, ERIK ", "D003"};
    for (int row = 0; row < 2; ++row) {
        QStringList got;
        for (int c : {0, 2, 3, 4, 5, 6})
            got << results.at(row, c).toString();
        EXPECT_EQ(got, row == 0 ? first : second) << "oldest first: key 1, remarks 3, doctors 4 to 7";
    }
    // Mode "1" without a hospital number returns no rows.
    EXPECT_EQ(db().call("VESTREL..spVes_SearchCompanyResult", {"1", "D2", "", ""}).recordCount(), 0);
}

TEST_P(DunmorTest, SaveAndPrintShowsTheDunmorFormFromTheStoredRow)
{
    ScriptedMessages script;
    open();
    controls::setText(sheet(), "txtPosition", "Welder");
    controls::setText(sheet(), "txtUpperL8", "X");
    controls::setText(sheet(), "txtLowerR1", "V");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
    resultEntry(script, [](QDialog *d) {
        controls::setText(d, "txtChest", "Normal");
        controls::setText(d, "txtHCode", "D003");
        controls::click(d, "optRating_1");
    });
    QString caption, text;
    // Print saves first, then shows the report view; this action checks the report loaded for the
    // stored row.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "DunmorForm.rpt");
        EXPECT_EQ(gReport->parameterText(0), "1");
        EXPECT_EQ(gReport->parameterText(1), "500002B");
        text = gReport->document().toText();
        // When DUNMOR_PDF names a file, the rendered form is also written there as a PDF.
        if (const QByteArray out = qgetenv("DUNMOR_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(sheet(), "cmdPrint");
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_EQ(storedRows(), 1) << "printed after the save";
    // Each fragment is a tab-separated line of the report's text and must appear somewhere in it.
    for (const char *shown : {"Name\tO'BRIEN, PATRICK\tExamination date\t03/05/2024", "Position applied for\tWelder",
                              "UPPER\tX", "LOWER\tV", "Chest X-ray\tNormal", "Rating\tB", "REYES, ANTONIO LIM\tHALVORSEN, ERIK"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
}

// Runs every test once for each backend that testBackends() returns.
INSTANTIATE_TEST_SUITE_P(Backends, DunmorTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_dunmor
