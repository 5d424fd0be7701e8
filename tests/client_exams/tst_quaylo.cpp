/*
 * Exercises the Quaylo examination sheet and its companion window through the shared FamilyTest
 * fixture, once against each database backend. The fixture encodes both windows into the 113
 * values the Quaylo codec sends, and untouched() builds the list an unchanged examination should
 * give, so tests edit controls and patch single positions of that list. Windows are driven through
 * scripted modal handlers: saving is gated until resultEntry has run, a successful save closes
 * both windows, and reopen plays the result inquiry's double-click through gReopenClientResultHook
 * in whatever gTaskMode is set. Rows are also written and read directly through the Vestrel
 * procedures, so the mapping is checked in both directions.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "client_exams/FamilyFixture.h"
#include "client_exams/Quaylo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "support/ProcedureSpy.h"

namespace tst_quaylo {

using namespace platform;
using namespace platform::fields;
using namespace family_tests;

namespace {

// The option groups and what each sends with nothing chosen: its last code.
struct Group {
    // Control name prefix; the group's buttons are base_0, base_1 and so on, as elements() finds
    // them.
    const char *base;
    // True when the group sits on the companion window rather than the sheet.
    bool companion;
    // One-based position among the encoded values; tests patch position - 1, so optXray at 98 is
    // value 97, which untouched() sets to P.
    int position;
    const char *none;
};
// Positions line up with untouched(): optColor 22 and optSpeech 27 are its A values at 21 and 26,
// and optSkin 28 and optDent 64 fall on the first and last slots of its Y loop (27 and 63).
const QList<Group> kGroups = {{"optColor", false, 22, "D"},  {"optSpeech", false, 27, "D"},
                              {"optSkin", false, 28, "N"},   {"optDent", false, 64, "N"},
                              {"optXray", true, 98, "L"},    {"optVDRL", true, 103, "2"},
                              {"optECG", true, 104, "1"},    {"optPsycho", true, 105, "1"},
                              {"optRecommend", true, 109, "P"}};

// Each test gets the Quaylo family's sheet and companion from FamilyTest and reaches the backend
// of its parameter through db().
class QuayloTest : public FamilyTest {
protected:
    QuayloTest() : FamilyTest("Quaylo") {}

    // The company entry list writes no date into this sheet.
    void open(const Request &r = kOBrien) { FamilyTest::open(r, false); }
    // One codec call covers both windows, sheet first, so a single list holds every value and
    // tests compare it whole.
    QStringList values() { return client_exams::quayloCodec().encodeTexts({sheet(), companion()}); }
    // Counts all rows regardless of key; the first test expects 0 before any accepted save.
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEQuaylo").toInt(); }
    // Mode 3 is the same type the report viewer receives as its first parameter.
    Recordset stored(const QString &id) { return db().call("VESTREL..spVes_ViewResult", {"3", id}); }
    // The strings go positionally as procedure arguments, in the order values() produces, so an
    // untouched() list can be stored directly.
    void store(const QStringList &v) { db().call("VESTREL..spVes_SavePEQuaylo", QVariantList(v.begin(), v.end())); }
    // The company result inquiry's double-click on a results row of `key`,
    // in the task mode of that moment; `look` plays the user on the sheet.
    void reopen(ScriptedMessages &script, const QString &key, std::function<void(QDialog *)> look)
    {
        // Runs when the sheet opens modally; if look left it loaded because no save closed it,
        // Cancel ends the modal before the next reopen.
        script.onModal(family().sheet, [this, look](QDialog *d) {
            look(d);
            if (loaded(family().sheet))
                controls::click(d, "cmdCancel");
        });
        // An ASSERT in a void helper only returns from reopen; callers that must know the sheet
        // appeared check a flag set inside look.
        ASSERT_NE(gReopenClientResultHook, nullptr);
        // The key is the second field; the fixed date and blanks fill the rest of the results row.
        gReopenClientResultHook({"", key, "09/05/2024", "", "", "", "", ""});
    }
    static QList<int> elements(Form *w, const char *base)
    {
        QList<int> out;
        // Stops at the first missing index, so numbering must run unbroken from _0; a base with no
        // _0 element gives an empty list.
        for (int e = 0; controls::exists(w, controls::indexedName(QString::fromLatin1(base), e)); ++e)
            out << e;
        return out;
    }
    // The chosen element of a group, -1 for none.
    static int chosen(Form *w, const char *base) { return selectedElement(w, QString::fromLatin1(base), elements(w, base)); }

    // The values of an examination as the untouched windows send them.
    static QStringList untouched(const Request &r, const QString &date)
    {
        // 113 empty strings, the codec's count; only the non-empty defaults are set below.
        QStringList v(113);
        v[0] = r.hosp;
        v[1] = r.id;
        v[2] = r.control;
        v[3] = r.last;
        v[4] = r.first;
        v[5] = r.middle;
        // Company code at value 6; the first test clears gCompanyCode yet still expects QUAY here.
        v[6] = "QUAY";
        v[21] = "A";
        v[26] = "A";
        // Sets the 19 slots 27, 29, ..., 63 to Y; n = 19 gives 25 + 38 = 63, the optDent slot.
        for (int n = 1; n <= 19; ++n)
            v[25 + 2 * n] = "Y";
        // Defaults at 97, 102, 103, 104 and 108 are the kGroups positions minus one; value 110
        // stays blank.
        v[97] = "P";
        v[102] = "2";
        v[103] = "0";
        v[104] = "0";
        v[108] = "P";
        v[109] = r.examinerCode;
        // 2024-09-05 arrives here as 09/05/2024, month first.
        v[112] = date;
        return v;
    }
};

// Before Result Entry a save only shows the gate message and writes nothing; afterwards the
// default list is checked, then edits and emptied groups are applied one at a time.
TEST_P(QuayloTest, TheHundredAndThirteenValuesOfAnUntouchedExaminationAndOfEmptyGroups)
{
    ScriptedMessages script;
    gCompanyCode.clear();  // the entry list empties it when it closes
    open();
    EXPECT_EQ(sheet()->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate())
        << "the entry list sets no date: a new examination is today's";
    // The time part is dropped; the expected value holds the day only.
    controls::setValue(sheet(), "dtExamDate", QDateTime(QDate(2024, 9, 5), QTime(14, 30)));
    script.expect(kGate, "Message", MsgResult::OK);
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(storedRows(), 0);

    resultEntry(script);
    // Guards untouched(): its length must match the codec.
    ASSERT_EQ(client_exams::quayloCodec().count(), 113);
    QStringList expected = untouched(kOBrien, "09/05/2024");
    EXPECT_EQ(values(), expected);

    // A tooth keeps its blank; a findings box sends its word alone; the
    // transaction number and the doctors' names go nowhere.
    controls::setText(sheet(), "txtUpperR1", " ");
    expected[65] = " ";
    controls::setText(sheet(), "txtFaceFind", "  scar  ");
    expected[30] = "scar";
    controls::setText(sheet(), "txtCHearAS", "20");
    // txtCHearAS lands at value 23 and is read back from column C_HearAD after the save.
    expected[23] = "20";
    controls::setText(companion(), "txtDetails", " knee\nscar ");
    // Only the ends are trimmed; the inner newline survives.
    expected[111] = "knee\nscar";
    controls::setText(companion(), "txtExaminer", "SOMEONE ELSE");
    EXPECT_EQ(values(), expected);

    // Any group left with nothing chosen sends the code of its last alternative.
    for (const Group &g : kGroups) {
        // The companion flag picks the window holding the group.
        Form *w = g.companion ? companion() : sheet();
        unselectElements(w, QString::fromLatin1(g.base), elements(w, g.base));
        expected[g.position - 1] = QString::fromLatin1(g.none);
        // ASSERT per group, so a failure names the group and stops before later groups change the
        // list further.
        ASSERT_EQ(values(), expected) << g.base;
    }
    // The finding options are never sent.
    for (const char *result : {"optXrayFind_1", "optCBC_0", "optUrine_0", "optStool_0"})
        controls::click(companion(), result);
    EXPECT_EQ(values(), expected);

    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(sheet(), "cmdSave");
    // A successful save closes both windows.
    EXPECT_FALSE(loaded(family().sheet));
    EXPECT_FALSE(loaded(family().companion));
    const Recordset rs = stored("500002B");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("UpperR1"), " ");
    // QUAY is stored even though gCompanyCode was cleared at the start.
    EXPECT_EQ(rs.text("CompanyCode"), "QUAY");
    EXPECT_EQ(rs.text("C_HearAD"), "20");
    EXPECT_EQ(rs.text("Details"), "knee\nscar");
    // optXray was emptied above, so its none code L is stored.
    EXPECT_EQ(rs.text("XrayExam"), "L");
    EXPECT_EQ(rs.text("Recomendation"), "P");
}

// Each case patches one column of a stored row, reopens it in result mode, checks the choice or
// text it produces, then restores the base row.
TEST_P(QuayloTest, AStoredResultReadsBackIntoBothWindows)
{
    ScriptedMessages script;
    gTaskMode = QStringLiteral("QuayloResult");
    QStringList base = untouched(kOBrien, "09/05/2024");
    // D003 is the code that reads back as the department head in the other tests.
    base[110] = "D003";
    store(base);

    struct Case {
        const char *column;
        QVariant stored;
        const char *group;  // the group it chooses in, or the box it fills
        int element;        // -1: none chosen
        // Stays a null QString unless given; a non-null text marks a box case, checked by text
        // instead of element.
        QString text = {};
    };
    // Bound as SQL NULL; for Skin, Urine, Psycho and Vision, null gives the same element as the
    // other blank or unmatched value.
    const QVariant null;
    // Codes match by exact case: Recomendation F gives 0 but f gives 2, Vision A gives 0 but a
    // gives 1, and VDRL both empty and R give 2.
    const QList<Case> cases = {
        {"XrayFinding", "", "optXrayFind", 0},          {"XrayFinding", "hilar shadow", "optXrayFind", 1},
        {"CBCFinding", "12.5", "optCBC", 0},            {"CBCFinding", "", "optCBC", 1},
        {"UrinalysisFinding", "3-5", "optUrine", 0},    {"UrinalysisFinding", null, "optUrine", 1},
        {"StoolFinding", "ova", "optStool", 0},         {"StoolFinding", "", "optStool", 1},
        {"VDRLFinding", "0", "optVDRL", 0},             {"VDRLFinding", "1", "optVDRL", 1},
        {"VDRLFinding", "", "optVDRL", 2},              {"VDRLFinding", "R", "optVDRL", 2},
        {"ECGFinding", "1", "optECG", 1},               {"ECGFinding", "", "optECG", 1},
        {"PsychoFinding", "0", "optPsycho", 0},         {"PsychoFinding", null, "optPsycho", 1},
        {"Recomendation", "F", "optRecommend", 0},      {"Recomendation", "U", "optRecommend", 1},
        {"Recomendation", "f", "optRecommend", 2},      {"XrayExam", "P", "optXray", 0},
        {"XrayExam", "L", "optXray", 1},                {"XrayExam", "", "optXray", -1},
        {"Vision", "A", "optColor", 0},                 {"Vision", "a", "optColor", 1},
        {"Vision", null, "optColor", 1},                {"Speech", "D", "optSpeech", 1},
        {"Skin", "Y", "optSkin", 0},                    {"Skin", "N", "optSkin", 1},
        {"Skin", "", "optSkin", 1},                     {"Skin", null, "optSkin", 1},
        {"Dental", "y", "optDent", 1},
        {"Details", "Old fracture\nhealed", "txtDetails", 0, "Old fracture\nhealed"},
        {"Backfinding", "scoliosis", "txtBackFind", 0, "scoliosis"},
        {"C_HearAD", "25", "txtCHearAS", 0, "25"},
        {"UpperL8", " ", "txtUpperL8", 0, " "},
    };
    for (const Case &c : cases) {
        // Labels failures as, for example, Skin = null.
        const QString label = QStringLiteral("%1 = %2").arg(c.column, c.stored.isNull() ? "null" : c.stored.toString());
        // The column name is spliced into the SQL text from the case table; the values go as bound
        // parameters.
        db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelPEQuaylo SET %1 = ? WHERE IDNum = ?").arg(c.column),
                  {c.stored, "500002B"});
        bool looked = false;
        reopen(script, "500002B", [&](QDialog *) {
            looked = true;
            // The sheet is used if it holds the name or its _0 element, otherwise the companion.
            Form *w = controls::exists(sheet(), c.group) || controls::exists(sheet(), QString(c.group) + "_0") ? sheet()
                                                                                                             : companion();
            if (!c.text.isNull())
                EXPECT_EQ(controls::text(w, c.group), c.text) << label.toStdString();
            else
                EXPECT_EQ(chosen(w, c.group), c.element) << label.toStdString();
        });
        // Catches a reopen that never showed the sheet, such as when the hook is unset.
        EXPECT_TRUE(looked) << label.toStdString();
        // Restores the base row so the next case differs in one column only.
        store(base);
    }
}

// Every writable box gets a distinct value with an apostrophe, the row is saved, then reopened,
// edited and saved again through the inquiry.
TEST_P(QuayloTest, RoundTripThroughTheInquiry)
{
    ScriptedMessages script;
    open();
    // Every text box of both windows, as a user types it.
    int n = 0;
    for (Form *w : {sheet(), companion()})
        for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
            // Skips locked and unnamed boxes and Qt's internal qt_ children, such as the line edit
            // inside a date editor.
            if (isLocked(box) || box->objectName().isEmpty() || box->objectName().startsWith("qt_"))
                continue;
            // The counter makes each box differ: O'V1, O'V2, and so on.
            box->setText(fitted(box, QStringLiteral("O'V%1").arg(++n)));
        }
    // Overrides that tooth's numbered value with a blank, which must survive the round trip.
    controls::setText(sheet(), "txtLowerR3", " ");
    controls::setText(companion(), "txtDetails", "O'Brien's old fracture\nhealed");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 9, 5));
    for (const char *choice : {"optColor_1", "optSpeech_1", "optSkin_1", "optEars_1", "optDent_1"})
        controls::click(sheet(), choice);
    // The lambda plays the user on the companion dialog that resultEntry opens.
    resultEntry(script, [](QDialog *d) {
        for (const char *choice : {"optXray_1", "optVDRL_0", "optECG_1", "optPsycho_1", "optRecommend_1"})
            controls::click(d, choice);
        controls::setText(d, "txtHCode", "D003");
    });
    // Taken before saving; the reopened windows must give exactly this list.
    const QStringList saved = values();
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    ASSERT_EQ(storedRows(), 1);

    // Re-opened from a key with blanks around it: every stored value, the
    // doctors by name, no transaction number, the gate shut until "&Result Entry".
    gTaskMode = QStringLiteral("QuayloResult");
    QStringList reopened;
    // A key with blanks on both sides must still find 500002B.
    reopen(script, " 500002B ", [&](QDialog *d) {
        reopened = values();
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "REYES, ANTONIO LIM");
        // The trailing blank of the stored name is kept.
        EXPECT_EQ(controls::text(companion(), "txtDeptHead"), "HALVORSEN, ERIK ");
        EXPECT_EQ(chosen(companion(), "optXrayFind"), 1) << "a stored X-ray finding";
        // The companion stays hidden and the first save only shows the gate until Result Entry.
        EXPECT_FALSE(companion()->isVisible());
        script.expect(kGate);
        controls::click(d, "cmdSave");
        resultEntry(script);
        controls::setText(d, "txtBuilt", "Stout");
        script.expect(kSaved);
        controls::click(d, "cmdSave");
    });
    // The values read at reopen must equal those saved first.
    EXPECT_EQ(reopened, saved);
    EXPECT_EQ(storedRows(), 1) << "saving the key again updates its row";
    EXPECT_EQ(stored("500002B").text("Built"), "Stout");
    EXPECT_EQ(stored("500002B").text("Details"), "O'Brien's old fracture\nhealed");

    // A row without a date opens with today's; a key without a row opens the windows as created.
    db().exec("UPDATE Vestrel.tbVestrelPEQuaylo SET Transdate = NULL WHERE IDNum = ?", {"500002B"});
    reopen(script, "500002B", [&](QDialog *d) {
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
    });
    // A key with no row gives blank boxes and no recommendation chosen, whereas a new entry starts
    // its X-ray finding on element 0.
    reopen(script, "500099B", [&](QDialog *d) {
        EXPECT_EQ(controls::text(d, "txtSname"), "");
        EXPECT_EQ(controls::text(d, "txtSkinFind"), "");
        EXPECT_EQ(chosen(companion(), "optRecommend"), -1);
    });
}

// A is stored with non-default values, reopened and cancelled; B then opens from the entry list
// and must show and save only defaults.
TEST_P(QuayloTest, ANewExaminationAfterAReopenCarriesNothingOfTheEarlierOne)
{
    ScriptedMessages script;
    QStringList a = untouched(kOBrien, "09/05/2024");
    a[29] = "N";                 // Head
    a[30] = "mass on the scalp";
    a[65] = "x";                 // UpperR1
    // 97 is optXray's code, 98 the X-ray finding text, 108 the recommendation code.
    a[97] = "L";
    a[98] = "hilar shadow";
    a[108] = "U";
    a[110] = "D003";
    a[111] = "Not fit for heights";
    store(a);

    gTaskMode = QStringLiteral("QuayloResult");
    reopen(script, "500002B", [&](QDialog *d) { EXPECT_EQ(controls::text(d, "txtFaceFind"), "mass on the scalp"); });
    // Cancel in reopen closed the sheet.
    EXPECT_FALSE(loaded(family().sheet));

    // B from the entry list: the windows as created, B's save with nothing of A.
    gTaskMode = QStringLiteral("Quaylo");
    open(kSantos);
    // No admission number is carried over from A.
    EXPECT_TRUE(sheet()->property("AdmissionNumber").toString().isEmpty());
    EXPECT_EQ(controls::text(sheet(), "txtFaceFind"), "");
    EXPECT_EQ(controls::text(sheet(), "txtUpperR1"), "");
    EXPECT_EQ(chosen(sheet(), "optHead"), 0);
    EXPECT_EQ(controls::text(companion(), "txtDetails"), "");
    EXPECT_EQ(controls::text(companion(), "txtHCode"), "");
    EXPECT_EQ(chosen(companion(), "optXrayFind"), 0);
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 9, 5));
    resultEntry(script);
    // B's values equal kSantos's defaults, so nothing of A survives in the encoding.
    EXPECT_EQ(values(), untouched(kSantos, "09/05/2024"));
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(stored("500003B").text("XrayFinding"), "");
    EXPECT_EQ(stored("500002B").text("XrayFinding"), "hilar shadow") << "A's row untouched";
}

// Print saves first, then opens two report viewers in turn, front page and then back page.
TEST_P(QuayloTest, SaveAndPrintShowsTheFrontPageThenTheBackPage)
{
    ScriptedMessages script;
    open();
    controls::setText(sheet(), "txtHt", "170");
    controls::setText(sheet(), "txtEarsFind", "wax");
    controls::click(sheet(), "optEars_1");
    controls::setText(sheet(), "txtUpperL8", "x");
    controls::setText(sheet(), "txtLowerR1", "f");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 9, 5));
    resultEntry(script, [](QDialog *d) {
        controls::setText(d, "txtCBC", "13.5");
        controls::click(d, "optRecommend_0");
        controls::setText(d, "txtDetails", "Scar on the left knee.");
        controls::setText(d, "txtRemarks", "Fit for sea duty");
        controls::setText(d, "txtHCode", "D003");
    });
    struct Shown {
        QString caption, file, type, key, text;
        int storedRows;
    };
    QList<Shown> shown;
    // Runs once per viewer, recording title, report file, both parameters, rendered text and the
    // row count at that moment, then closes the viewer.
    auto viewer = [&](QDialog *d) {
        // This ASSERT only leaves the lambda; the size check after the click still fails the test.
        ASSERT_TRUE(gReport);
        shown << Shown{d->windowTitle(), gReport->fileName(), gReport->parameterText(0), gReport->parameterText(1),
                       gReport->document().toText(), storedRows()};
        // With QUAYLO_PDF set to a path prefix, each page is also written as prefix1.pdf,
        // prefix2.pdf.
        if (const QByteArray out = qgetenv("QUAYLO_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out) + QString::number(shown.size()) + ".pdf");
        d->close();
    };
    // One handler per page, both for the same viewer form.
    script.onModal("frmReportView", viewer).onModal("frmReportView", viewer);
    controls::click(sheet(), "cmdPrint");
    EXPECT_FALSE(loaded(family().sheet));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].caption, "Report Generation");
    EXPECT_EQ(shown[0].file, "QuayloForm.rpt");
    EXPECT_EQ(shown[1].caption, "Report Generation Back Part");
    EXPECT_EQ(shown[1].file, "QuayloFormBackPart.rpt");
    for (const Shown &s : shown) {
        EXPECT_EQ(s.type, "3");
        EXPECT_EQ(s.key, "500002B");
        EXPECT_EQ(s.storedRows, 1) << "saved once, before the first page";
    }
    // Front text is tab-separated; optEars_1 prints as No followed by the finding, while Skin
    // keeps its default Yes.
    for (const char *front : {"Name\tO'BRIEN, PATRICK\tExamination date\t09/05/2024", "Height\t170",
                              "Ears\tNo   wax", "Skin\tYes", "UPPER\tx", "LOWER\tf"})
        EXPECT_NE(shown[0].text.indexOf(QString::fromLatin1(front)), -1) << front << "\n" << shown[0].text.toStdString();
    // The back page prints codes as words, such as optRecommend_0 as FIT, and wraps the CBC value
    // as Hgb 13.5 gms.
    for (const char *back : {"A. Chest X-ray\tPA:  Essentially Normal Chest", "B. Complete blood count\tHgb 13.5 gms.",
                             "C. Urinalysis\tNormal", "E. Sy-serological test (VDRL)\tNon-Reactive",
                             "Recommendation\tFIT", "Scar on the left knee.", "Fit for sea duty",
                             "REYES, ANTONIO LIM\tHALVORSEN, ERIK"})
        EXPECT_NE(shown[1].text.indexOf(QString::fromLatin1(back)), -1) << back << "\n" << shown[1].text.toStdString();
}

// Calls the search procedure directly: mode 0 lists matching examinees, mode 1 the results of one
// examinee.
TEST_P(QuayloTest, TheCompanyInquiryListsTheStoredResults)
{
    QStringList v = untouched(kOBrien, "09/05/2024");
    // Value 107 comes back as column 2 of the result row.
    v[107] = "For review";
    v[110] = "D003";
    store(v);
    // A lowercase fragment with an apostrophe still matches O'BRIEN.
    const Recordset examinees = db().call("VESTREL..spVes_SearchCompanyResult", {"0", "QUAY", "o'b", ""});
    ASSERT_EQ(examinees.recordCount(), 1);
    // Column 4 of an examinee row is the number mode 1 takes.
    EXPECT_EQ(examinees.at(0, 4).toString(), "100002");
    // The company code is given in lowercase here and still matches.
    const Recordset results = db().call("VESTREL..spVes_SearchCompanyResult", {"1", "quay", "", "100002"});
    ASSERT_EQ(results.recordCount(), 1);
    QStringList got;
    for (int c : {0, 2, 3, 4, 5, 6})
        got << results.at(0, c).toString();
    // Each doctor is listed by name and then code, D001 for the examiner and D003 for the
    // department head, with the trailing blank of the stored name kept.
    EXPECT_EQ(got, (QStringList{"500002B", "For review", "REYES, ANTONIO LIM", "D001", "HALVORSEN, ERIK ", "D003"}));
}

// Runs every test once per backend from testBackends, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, QuayloTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_quaylo
