/*
 * Tests the Selbrook examination sheet once per database backend. It checks the order and trimming
 * of the 92 values its codec sends and the typing rules of its boxes. It also covers how a stored
 * row is read back into options and boxes, a full round trip from the entry menu through the
 * result inquiry to a correction, and a failing save beside a save-and-print. The FamilyTest
 * fixture opens the sheet and supplies the database. `ScriptedMessages` answers modal windows and
 * message boxes in the order they are registered.
 */
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "FamilyFixture.h"
#include "app/Dispatch.h"
#include "app/ReportService.h"
#include "client_exams/Selbrook.h"
#include "platform/ui/Grid.h"
#include "platform/fields/Groups.h"
#include "search/Module.h"
#include "support/ProcedureSpy.h"

namespace tst_selbrook {

using namespace platform;
using namespace platform::fields;
using namespace family_tests;

namespace {

const QString kSheet = QStringLiteral("frmPESelbrook");

// Every text box and the value it travels as (counted from 1).
QList<Place> textPlaces()
{
    // Positions count from 1. The gaps belong to the middle value 7 (company code), to the option
    // groups of kGroups and to the date. The tests treat positions 28 to 59 as the teeth that
    // toothPlaces adds.
    QList<Place> p = {{"txtHospNo", 1},      {"txtIDNum", 2},       {"txtContNo", 3},    {"txtSname", 4},
                      {"txtFname", 5},       {"txtMname", 6},       {"txtMarks", 8},     {"txtDiseases", 9},
                      {"txtBP", 10},         {"txtPulse", 11},      {"txtResp", 12},     {"txtHt", 13},
                      {"txtWt", 14},         {"txtUFarOD", 15},     {"txtCFarOD", 16},   {"txtUFarOS", 17},
                      {"txtCFarOS", 18},     {"txtUNearOD", 19},    {"txtCNearOD", 20},  {"txtUNearOS", 21},
                      {"txtCNearOS", 22},    {"txtUHearAD", 24},    {"txtCHearAS", 25},  {"txtDentFind", 27},
                      {"txtSkin", 61},       {"txtHead", 63},       {"txtNeck", 65},     {"txtChest", 67},
                      {"txtAbdomen", 69},    {"txtGenitals", 71},   {"txtExtremities", 73}, {"txtReflex", 75},
                      {"txtOthers", 77},     {"txtUrine", 79},      {"txtAlbumin", 81},  {"txtSugar", 83},
                      {"txtFeca", 85},       {"txtXrayNo", 86},     {"txtXrayFind", 88}, {"txtRemarks", 89},
                      {"txtECode", 90},      {"txtHCode", 91}};
    p << toothPlaces(28);
    return p;
}

// Every option group, the value it travels as and its second element's code.
struct Group {
    const char *base;
    int position;
    const char *second;
};
const Group kGroups[] = {{"optColor", 23, "D"},   {"optDent", 26, "N"},    {"optSkin", 60, "N"},    {"optHead", 62, "N"},
                         {"optNeck", 64, "N"},    {"optChest", 66, "N"},   {"optAbdomen", 68, "N"}, {"optGenital", 70, "N"},
                         {"optExtrem", 72, "N"},  {"optReflex", 74, "N"},  {"optOther", 76, "N"},   {"optUrine", 78, "N"},
                         {"optAlbumin", 80, "N"}, {"optSugar", 82, "N"},   {"optFeca", 84, "N"},    {"optXray", 87, "L"}};

class SelbrookTest : public FamilyTest {
protected:
    // "Selbrook" is the family name given to the shared fixture, which uses it to open this
    // family's sheet.
    SelbrookTest() : FamilyTest("Selbrook") {}

    bool loaded() { return FamilyTest::loaded(kSheet); }
    // The list the save would send, encoded from the sheet's current controls.
    QStringList values() { return client_exams::selbrookCodec().encodeTexts({sheet()}); }
    // Counts every stored Selbrook row, so a correction can be shown to replace the row rather
    // than add one.
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPESelbrook").toInt(); }
    // Reads one stored row by key with the same first argument "2" that the printed form receives
    // as its first parameter.
    Recordset stored(const QString &id) { return db().call("VESTREL..spVes_ViewResult", {"2", id}); }
    // The inquiry's results row, with the remarks in cell 3.
    static QStringList withRemarks(const QString &key, const QString &remarks)
    {
        // Starts from the fixture's results row for the key and replaces cell 3, where the inquiry
        // carries the remarks.
        QStringList row = gridRow(key);
        row[3] = remarks;
        return row;
    }

    ScriptedMessages script;
};

TEST_P(SelbrookTest, TheNinetyTwoValuesInTheirOrder)
{
    gCompanyCode.clear();  // as the entry menu leaves it
    open();
    controls::setValue(sheet(), "dtExamDate", QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // Expected values use 0-based indexes, each one position minus one, and start all empty.
    QStringList expected(92, QString());
    expected[0] = "100002";
    expected[1] = "500002B";
    expected[2] = "C-26002";
    expected[3] = "O'BRIEN";
    expected[4] = "PATRICK";
    expected[6] = "S9";  // the family's code, though the entry list left gCompanyCode empty
    for (const Group &g : kGroups)
        expected[g.position - 1] = g.position == 23 ? "A" : g.position == 87 ? "P" : "Y";
    // Index 89 is value 90, the examiner code; value 91, the head code, stays empty.
    expected[89] = "D001";
    // The exam date of 5 March 2024 at 14:30 travels as "03/05/2024", month first, with the time
    // dropped.
    expected[91] = "03/05/2024";
    // The count is asserted first, so a codec of another length fails here rather than in the
    // comparison of the whole list.
    ASSERT_EQ(client_exams::selbrookCodec().count(), 92);
    EXPECT_EQ(values(), expected) << "untouched";

    // Each box lands at its place and nowhere else: trimmed, except the
    // teeth and the remarks.
    for (const Place &p : textPlaces()) {
        // Each box gets " N " with its own position N, passed through `fitted` for that control;
        // the text the control then holds is what the expectation uses.
        controls::setText(sheet(), p.control, fitted(controls::require(sheet(), p.control), QStringLiteral(" %1 ").arg(p.position)));
        const QString held = controls::text(sheet(), p.control);
        const bool asTyped = (p.position >= 28 && p.position <= 59) || p.position == 89;
        expected[p.position - 1] = asTyped ? held : held.trimmed();
        // The whole list is compared after each box, so a box that also changed some other value
        // fails at that box.
        ASSERT_EQ(values(), expected) << p.control;
    }
    // Remarks keep their leading spaces and newlines, a one-space tooth stays " ", and marks of
    // blanks only become "".
    controls::setText(sheet(), "txtRemarks", "  FIT TO WORK\nREVIEW IN 6 MONTHS\n");
    expected[88] = "  FIT TO WORK\nREVIEW IN 6 MONTHS\n";
    controls::setText(sheet(), "txtUpperR1", " ");
    expected[27] = " ";
    controls::setText(sheet(), "txtMarks", "   ");
    expected[7] = "";
    // Neither the transaction number nor the names of the doctors travel.
    controls::setText(sheet(), "txtTransNo", "T-99");
    controls::setText(sheet(), "txtDeptHead", "HALVORSEN, ERIK");
    EXPECT_EQ(values(), expected);

    // Clicking each group's `_1` element sends that group's second code, for example "D" for
    // colour vision and "L" for the X-ray view.
    for (const Group &g : kGroups) {
        controls::click(sheet(), QStringLiteral("%1_1").arg(QLatin1String(g.base)));
        expected[g.position - 1] = g.second;
        ASSERT_EQ(values(), expected) << g.base;
    }

    // Stored as sent.
    db().call("VESTREL..spVes_SavePESelbrook", QVariantList(expected.begin(), expected.end()));
    const Recordset rs = stored(expected[1]);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("LastName"), expected[3]);
    EXPECT_EQ(rs.text("UpperR1"), " ");
    EXPECT_EQ(rs.text("Remarks"), expected[88]);
    EXPECT_EQ(rs.text("ColorVision"), "D");
    EXPECT_EQ(rs.text("CompanyCode"), "S9");
}

TEST_P(SelbrookTest, TypingCapitalsAndTheXrayFinding)
{
    open();
    // The sheet is shown and made active so that the key events reach the focused box.
    sheet()->show();
    QApplication::setActiveWindow(sheet());
    struct Typing {
        const char *box;
        const char *typed;
        const char *shown;
    };
    // Marks, diseases and remarks are upper-cased as typed; the skin finding, the X-ray finding
    // and the height keep their case.
    const Typing typings[] = {{"txtMarks", "mole, left cheek", "MOLE, LEFT CHEEK"},
                              {"txtDiseases", "appendectomy 2019", "APPENDECTOMY 2019"},
                              {"txtRemarks", "fit", "FIT"},
                              {"txtSkin", "scar", "scar"},
                              {"txtXrayFind", "hilar mass", "hilar mass"},
                              {"txtHt", "5'7\"", "5'7\""}};
    for (const Typing &t : typings) {
        QWidget *box = controls::find(sheet(), t.box);
        box->setFocus();
        QTest::keyClicks(box, t.typed);
        EXPECT_EQ(controls::text(sheet(), t.box), t.shown) << t.box;
    }
    // Enter in the remarks starts a new line; in a box it moves on.
    QWidget *remarks = controls::find(sheet(), "txtRemarks");
    remarks->setFocus();
    // The Return lands in the remarks, after the upper-cased "FIT", and the focus does not move.
    QTest::keyClick(remarks, Qt::Key_Return);
    QTest::keyClicks(remarks, "review");
    EXPECT_EQ(controls::text(sheet(), "txtRemarks"), "FIT\nREVIEW");
    EXPECT_EQ(sheet()->focusWidget(), remarks);

    // Either finding option empties the finding text, the chosen one too.
    for (const char *option : {"optXrayFind_1", "optXrayFind_1", "optXrayFind_0"}) {
        controls::setText(sheet(), "txtXrayFind", "hilar mass");
        controls::click(sheet(), option);
        EXPECT_EQ(controls::text(sheet(), "txtXrayFind"), "") << option;
    }
    // A finding typed after the choice goes out whatever the option.
    controls::setText(sheet(), "txtXrayFind", " nodule ");
    // Index 87 is value 88; the finding goes out trimmed.
    EXPECT_EQ(values().at(87), "nodule");
    // Setting SELBROOK_PNG saves a screenshot of the sheet fitted into 1366 by 728 pixels.
    if (const QByteArray out = qgetenv("SELBROOK_PNG"); !out.isEmpty()) {
        sheet()->fitInto(QRect(0, 0, 1366, 768 - 40));
        sheet()->grab().save(QString::fromLocal8Bit(out));
    }
}

TEST_P(SelbrookTest, ReadBackRules)
{
    // A stored result with a finding on every row.
    open();
    // The findings are numbered in list order over positions 60 to 85, so Skin gets "FINDING 1",
    // Head "FINDING 2" and Neck "FINDING 3".
    int n = 0;
    for (const Place &p : textPlaces())
        if (p.position >= 60 && p.position <= 85)
            controls::setText(sheet(), p.control, QStringLiteral("FINDING %1").arg(++n));
    const QStringList saved = values();
    db().call("VESTREL..spVes_SavePESelbrook", QVariantList(saved.begin(), saved.end()));
    // The sheet is unloaded so that each read-back opens a new sheet.
    sheet()->unload();

    struct Check {
        const char *control;  // a box's text, or the element chosen in a group ("0", "1", "-1")
        QString shown;
    };
    struct Case {
        const char *name;
        QVariantMap stored;
        QList<Check> checks;
        QString remarks = QString();
    };
    // A default QVariant is bound as SQL NULL in the updates below.
    const QVariant null;
    // Only an exact "Y" selects element 0 of a region. "y", "N", empty and NULL select element 1,
    // and so do an empty or NULL X-ray view. A NULL or blank X-ray finding selects option 0, while
    // any text selects 1.
    const QList<Case> cases = {
        {"exact Y is normal and keeps its finding", {{"Skin", "Y"}}, {{"optSkin", "0"}, {"txtSkin", "FINDING 1"}}},
        {"lower-case y", {{"Head", "y"}}, {{"optHead", "1"}, {"txtHead", "FINDING 2"}}},
        {"N", {{"Neck", "N"}}, {{"optNeck", "1"}, {"txtNeck", "FINDING 3"}}},
        {"empty", {{"Chest", ""}, {"Urinalysis", ""}}, {{"optChest", "1"}, {"optUrine", "1"}}},
        {"null", {{"Abdomen", null}, {"Fecalysis", null}}, {{"optAbdomen", "1"}, {"optFeca", "1"}}},
        {"X-ray PA", {{"Xray", "P"}}, {{"optXray", "0"}}},
        {"X-ray L", {{"Xray", "L"}}, {{"optXray", "1"}}},
        {"X-ray empty", {{"Xray", ""}}, {{"optXray", "1"}}},
        {"X-ray null", {{"Xray", null}}, {{"optXray", "1"}}},
        {"finding blank", {{"XrayFinding", "   "}}, {{"optXrayFind", "0"}, {"txtXrayFind", "   "}}},
        {"finding null", {{"XrayFinding", null}}, {{"optXrayFind", "0"}, {"txtXrayFind", ""}}},
        {"finding text", {{"XrayFinding", "HILAR MASS"}}, {{"optXrayFind", "1"}, {"txtXrayFind", "HILAR MASS"}}},
        {"colour vision and dental answer",
         {{"ColorVision", "D"}, {"Dental", "N"}, {"DentalFinding", "CARIES"}},
         {{"optColor", "1"}, {"optDent", "1"}, {"txtDentFind", "CARIES"}}},
        {"dental finding on a normal row", {{"Dental", "Y"}, {"DentalFinding", "CALCULUS"}},
         {{"optDent", "0"}, {"txtDentFind", "CALCULUS"}}},
        {"remarks from the grid, whole", {}, {{"txtRemarks", "  FIT\n\nREVIEW IN 6 MONTHS\n"}},
         "  FIT\n\nREVIEW IN 6 MONTHS\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every column any case touches is reset before each case so that the previous case cannot
        // leak into it; the update has no WHERE and changes all rows of the table.
        db().exec("UPDATE Vestrel.tbVestrelPESelbrook SET Skin = 'Y', Head = 'Y', Neck = 'Y', Chest = 'Y', Abdomen = 'Y', "
                  "Urinalysis = 'Y', Fecalysis = 'Y', Xray = 'P', XrayFinding = '', ColorVision = 'A', Dental = 'Y', "
                  "DentalFinding = ''");
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelPESelbrook SET %1 = ?").arg(it.key()), {it.value()});
        bool shown = false;
        script.onModal(kSheet, [&](QDialog *d) {
            shown = true;
            for (const Check &check : c.checks) {
                const QString name = QString::fromLatin1(check.control);
                // An option group is read as the index of its chosen element among 0 and 1.
                const QString got = name.startsWith("opt") ? QString::number(selectedElement(d, name, {0, 1}))
                                                           : controls::text(d, name);
                EXPECT_EQ(got, check.shown) << check.control;
            }
            controls::click(d, "cmdCancel");
        });
        // The key is passed with spaces around it, and the read-back still opens the stored row.
        client_exams::ReadBackSelbrook(withRemarks(" 500002B ", c.remarks));
        EXPECT_TRUE(shown);
    }
}

// A new user's road: the entry list opens the window for O'Brien, the
// examination is typed and saved; the result inquiry finds it, re-opens it
// with its remarks and doctors, and a correction is saved over it.
TEST_P(SelbrookTest, RoundTripFromTheMenus)
{
    // Registers the search module's forms so the entry list and the result inquiry can be opened
    // from their menu items.
    search::registerForms();
    auto grid = [](QWidget *window, const char *name) { return window->findChild<Grid *>(QString::fromLatin1(name)); };
    // The entry list's request row of O'Brien (columns 1 to 11).
    ProcedureSpy spy;
    // The request search answers one row of O'Brien, in the listed column order, so the entry list
    // has a row 1 to open.
    spy.answer("VESTREL..spVes_SearchRequest",
               Recordset({"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum", "AccountNum", "Company",
                          "TransNum", "IDNum", "Examiner", "ExaminerName"},
                         {{kOBrien.last, kOBrien.first, kOBrien.middle, kOBrien.control, kOBrien.hosp, "", "",
                           kOBrien.trans, kOBrien.id, kOBrien.examinerCode, kOBrien.examiner}}));
    const QString remarks = "  FIT TO WORK\nFOLLOW-UP: BP";
    // The handler is registered before the menu runs, because Return on the request row opens the
    // sheet modally.
    script.onModal(kSheet, [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Annual Medical Examination ( Selbrook )");
        EXPECT_EQ(controls::text(d, "txtExaminer"), "REYES, ANTONIO LIM");
        EXPECT_TRUE(controls::find(d, "txtECode")->isHidden()) << "the codes are not shown";
        QTest::keyClicks(controls::find(d, "txtMarks"), "mole");
        QTest::keyClicks(controls::find(d, "txtBP"), "120/80");
        QTest::keyClicks(controls::find(d, "txtUFarOD"), "20");
        controls::click(d, "optColor_1");
        controls::click(d, "optDent_1");
        QTest::keyClicks(controls::find(d, "txtDentFind"), "caries");
        // A tooth entry keeps its lower case, and the stored read-back below expects "x".
        QTest::keyClicks(controls::find(d, "txtUpperL8"), "x");
        QTest::keyClicks(controls::find(d, "txtSkin"), "old scar");  // a finding on a normal row
        controls::click(d, "optChest_1");
        QTest::keyClicks(controls::find(d, "txtChest"), "rales");
        controls::click(d, "optXray_1");
        controls::click(d, "optXrayFind_1");
        QTest::keyClicks(controls::find(d, "txtXrayFind"), "HILAR MASS");
        controls::setText(d, "txtRemarks", remarks);
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(d, "cmdSave");
    });
    Form *entry = app::dispatch::runTaskItem(*app::dispatch::taskItem("mnuSBH"));
    Grid *requests = grid(entry, "grdPatient");
    requests->setRow(1);
    // Return on the selected request row opens the sheet.
    QTest::keyClick(requests, Qt::Key_Return);
    ASSERT_TRUE(script.done());
    // After a save that succeeds the sheet is unloaded.
    EXPECT_FALSE(loaded());
    const Recordset first = stored("500002B");
    ASSERT_EQ(first.recordCount(), 1);
    EXPECT_EQ(first.text("Mark"), "MOLE");
    EXPECT_EQ(first.text("CompanyCode"), "S9") << "found by the Selbrook inquiry";
    EXPECT_EQ(first.text("Remarks"), remarks);
    QTest::keyClick(entry, Qt::Key_Escape);

    // The inquiry: the examinee, then the results, then the re-open.
    Form *inquiry = app::dispatch::runTaskItem(*app::dispatch::taskItem("mnuSBHResult"));
    QWidget *lastName = controls::find(inquiry, "txtLastname");
    QTest::keyClicks(lastName, "o'b");
    QTest::keyClick(lastName, Qt::Key_Return);
    Grid *patients = grid(inquiry, "grdPatient");
    Grid *results = grid(inquiry, "grdResults");
    patients->setRow(1);
    emit patients->rowDoubleClicked(1);
    // The results row carries the key in cell 1 and the remarks in cell 3.
    ASSERT_EQ(results->textMatrix(1, 1), "500002B");
    EXPECT_EQ(results->textMatrix(1, 3), remarks) << "the list carries the remarks whole";

    // On re-opening, the boxes come from the stored row: the head's name and code are empty, the
    // exam date is today and the transaction number is empty.
    script.onModal(kSheet, [&](QDialog *d) {
        const QStringList expected = {"MOLE", "120/80", "20", "x", "old scar", "rales", "caries", "HILAR MASS",
                                      remarks, "REYES, ANTONIO LIM", "", "D001", ""};
        QStringList got;
        for (const char *box : {"txtMarks", "txtBP", "txtUFarOD", "txtUpperL8", "txtSkin", "txtChest", "txtDentFind",
                                "txtXrayFind", "txtRemarks", "txtExaminer", "txtDeptHead", "txtECode", "txtHCode"})
            got << controls::text(d, box);
        EXPECT_EQ(got, expected);
        for (const char *chosen : {"optColor_1", "optDent_1", "optSkin_0", "optChest_1", "optXray_1", "optXrayFind_1"})
            EXPECT_TRUE(controls::value(d, chosen).toBool()) << chosen;
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        // The department head through the doctors' pick list.
        script.onModal("frmCodeSearch", [](QDialog *pick) {
            auto *g = pick->findChild<Grid *>("grdList");
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                if (g->textMatrix(r, 1) == "D003")
                    g->setRow(r);
            controls::click(pick, "cmdOK");
        });
        controls::click(d, "cmdDeptHead");
        EXPECT_EQ(controls::text(d, "txtDeptHead"), "HALVORSEN, ERIK ");
        // Switching skin to abnormal keeps its finding "old scar", which the stored row shows
        // below.
        controls::click(d, "optSkin_1");
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(d, "cmdSave");
    });
    results->setRow(1);
    emit results->rowDoubleClicked(1);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(storedRows(), 1) << "the correction replaces the row";
    const Recordset second = stored("500002B");
    EXPECT_EQ(second.text("Skin"), "N");
    EXPECT_EQ(second.text("SkinFinding"), "old scar");
    EXPECT_EQ(second.text("ColorVision"), "D");
    EXPECT_EQ(second.text("DentalFinding"), "caries");
    EXPECT_EQ(second.text("DepartmentHead"), "D003");
    // Cell 6 of the listed row shows the new head's name, with its trailing space, after the
    // re-listing.
    EXPECT_EQ(results->textMatrix(1, 6), "HALVORSEN, ERIK ") << "the list read again";
}

TEST_P(SelbrookTest, AFailingSaveKeepsTheWindowAndSaveAndPrintShowsTheForm)
{
    {
        // The spy exists only in this block; the save and print below reach the real database
        // again.
        ProcedureSpy spy;
        spy.answer("VESTREL..spVes_SavePESelbrook", [](const QStringList &) -> Recordset {
            throw DbError(QStringLiteral("the server went away"));
        });
        open();
        controls::setText(sheet(), "txtMarks", "MOLE");
        // Both buttons try the save first; each shows the error, keeps the sheet and keeps its
        // text, so the spy records two calls.
        for (const char *button : {"cmdSave", "cmdPrint"}) {
            script.expect("Data NOT saved: the server went away");
            controls::click(sheet(), button);
            ASSERT_TRUE(loaded()) << button;
            EXPECT_EQ(controls::text(sheet(), "txtMarks"), "MOLE") << button;
        }
        EXPECT_EQ(spy.calls().size(), 2);
    }

    // No gate: "Save and &Print" saves at once and shows the paper form.
    controls::setText(sheet(), "txtHCode", "D003");
    controls::setText(sheet(), "txtDiseases", "APPENDECTOMY 2019");
    for (const auto &[box, typed] : {std::pair{"txtBP", "120/80"}, {"txtHt", "170 CM"}, {"txtUFarOD", "20"},
                                     {"txtCFarOD", "15"}, {"txtUHearAD", "15"}})
        controls::setText(sheet(), box, typed);
    controls::click(sheet(), "optChest_1");
    controls::setText(sheet(), "txtChest", "RALES");
    controls::setText(sheet(), "txtUpperL8", "x");
    controls::setText(sheet(), "txtLowerR1", "f");
    controls::setText(sheet(), "txtXrayFind", "HILAR MASS");
    controls::setText(sheet(), "txtRemarks", "FIT TO WORK\nREVIEW IN 6 MONTHS");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
    QString caption, text;
    // The report has file name SBHForm.rpt with parameters "2" and the key. SELBROOK_PDF
    // optionally exports the rendered form.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "SBHForm.rpt");
        EXPECT_EQ(gReport->parameterText(0), "2");
        EXPECT_EQ(gReport->parameterText(1), "500002B");
        text = gReport->document().toText();
        if (const QByteArray out = qgetenv("SELBROOK_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    // Print saves at once, shows the viewer, unloads the sheet and leaves exactly one stored row.
    controls::click(sheet(), "cmdPrint");
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_FALSE(loaded());
    EXPECT_EQ(storedRows(), 1) << "printed after the save";
    for (const char *shown : {"Name\tO'BRIEN, PATRICK\tExamination date\t03/05/2024", "MOLE", "APPENDECTOMY 2019", "Blood pressure\t120/80",
                              "Far vision OD 20/\tuncorrected 20    corrected 15", "Hearing\tAD 15/ 15\n",  // no "AS 15/" over the empty AS
                              "Chest\tFindings: RALES", "Skin\tNormal", "Color vision\tAdequate", "UPPER\tx", "LOWER\tf",
                              "View\tPA", "HILAR MASS", "FIT TO WORK", "REVIEW IN 6 MONTHS",
                              "REYES, ANTONIO LIM\tHALVORSEN, ERIK"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
}

// Each test runs once for each backend from testBackends, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, SelbrookTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_selbrook
