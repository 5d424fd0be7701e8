/*
 * Tests the Taiwan examination windows, a sheet form and a laboratory form, whose controls a
 * shared codec turns into the argument list of one save procedure. The parameterized reading suite
 * decodes one stored column at a time into freshly registered windows, then checks the chosen
 * options, the boxes and the value encoded back. The backend suite drives the whole flow on each
 * backend. It opens a request, gates on result entry, refuses incomplete or failing saves, looks
 * up the examinee, reopens from the inquiry and prints. Every helper reads forms from the Forms
 * registry, so windows must be registered before use and reset afterwards. Each modal dialog is
 * met by a scripted handler that is registered before the click that opens it.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>

#include "app/ReportService.h"
#include "client_exams/FamilyFixture.h"
#include "overseas_exams/Module.h"
#include "overseas_exams/Taiwan.h"
#include "platform/fields/Groups.h"
#include "platform/fields/Builder.h"
#include "support/ProcedureSpy.h"

namespace tst_taiwan {

using namespace platform;
using namespace family_tests;
using namespace platform::fields;

namespace {

// Form names looked up in the Forms registry; the scripted modal handlers also wait on these
// names.
const QString kSheet = QStringLiteral("frmPETaiwan");
const QString kLab = QStringLiteral("frmExamTaiwan");
// The save procedure that ProcedureSpy watches or answers; its arguments are compared as whole
// string lists.
const QString kSave = QStringLiteral("VESTREL..spVes_SavePETaiwan");

Form *sheet() { return Forms::instance().form(kSheet); }
Form *lab() { return Forms::instance().form(kLab); }
// An option counts as chosen only when its control's value converts to true.
bool chosen(QWidget *w, const QString &option) { return controls::value(w, option).toBool(); }
// Encodes both pages in the codec table's field order; place() indexes this same order, so both
// must come from the one table.
QStringList values() { return overseas_exams::taiwanCodec().encodeTexts({sheet(), lab()}); }
// Position of a column in the codec's field list, matched without case, so "screening" finds
// "Screening"; -1 when no field has it.
int place(const QString &column)
{
    const QList<Field> &fields = overseas_exams::taiwanCodec().table().fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
// Re-encodes both windows on every call, so the value reflects the controls as they are now.
QString valueOf(const QString &column) { return values().at(place(column)); }

// Empties the registry first so that a form changed by one test is not seen by the next, then
// registers all three sets of forms again.
void registerWindows()
{
    Forms::instance().reset();
    suite::registerForms();
    app::registerForms();
    overseas_exams::registerForms();
}

// A stored value and how the windows show it and send it again.
struct Reading {
    // Used as the instance name through nameOf, so it must be unique and use only letters, digits
    // and underscores.
    const char *name;
    const char *column;
    // The raw column text fed to the decoder, with its blanks and case kept.
    QString stored;
    QStringList chosenOptions;               // on the page of the column (none: nothing chosen in the group)
    const char *group;                       // the group whose options are checked
    QList<std::pair<const char *, QString>> boxes;  // boxes and the text they show
    // The column's value after re-encoding the decoded windows; "" where the encoding leaves it
    // empty.
    QString sentAgain;
};

std::string nameOf(const testing::TestParamInfo<Reading> &info) { return info.param.name; }

class TaiwanReadingTest : public testing::TestWithParam<Reading> {
protected:
    // Each case gets its own fresh windows, so a decode in one case cannot leak into the next.
    void SetUp() override { registerWindows(); }
    void TearDown() override { Forms::instance().reset(); }
};

// Each stored code decodes to its controls and encodes back (trimmed where
// the save trims); the other columns stay as the fresh windows have them.
TEST_P(TaiwanReadingTest, DecodesToTheControlsAndEncodesBack)
{
    const Reading &r = GetParam();
    const QString column = QString::fromLatin1(r.column);
    // The column must exist in the codec's table; otherwise the test stops here.
    const Field *field = overseas_exams::taiwanCodec().table().field(column);
    ASSERT_TRUE(field);
    // Page 0 is the sheet; any other page number means the laboratory form.
    QWidget *page = field->page == 0 ? static_cast<QWidget *>(sheet()) : lab();
    // Decodes a row holding only this column, so every other control keeps what the fresh windows
    // show.
    overseas_exams::taiwanCodec().decode({sheet(), lab()}, StoredRow::fromMap({{column, r.stored}}));
    const QString group = QString::fromLatin1(r.group);
    // Options are named group_0, group_1 and so on; at most four are checked, stopping at the
    // first missing index, and each must be chosen exactly when it is listed.
    for (int e = 0; e < 4; ++e) {
        const QString option = controls::indexedName(group, e);
        if (!controls::exists(page, option))
            break;
        EXPECT_EQ(chosen(page, option), r.chosenOptions.contains(option)) << option.toStdString();
    }
    // Only the listed boxes are checked; an empty list asserts no box.
    for (const auto &[box, text] : r.boxes)
        EXPECT_EQ(controls::text(page, QString::fromLatin1(box)), text) << box;
    // For example "OTHERS- gel " chooses optScreen_2, shows "gel" in txtScreen and encodes back as
    // "OTHERS-gel".
    EXPECT_EQ(valueOf(column), r.sentAgain);
}

// Where a stored value matches nothing, the expected choice is the fresh window's default: HIV ""
// or " P" leaves optHIV_2 chosen and encodes "N", while an organ's "N " is not "N", so it chooses
// abnormal and encodes "A".
INSTANTIATE_TEST_SUITE_P(
    Taiwan, TaiwanReadingTest,
    testing::Values(
        // Methods: a word compared trimmed, "OTHERS-" and the text behind it, anything else chooses none.
        Reading{"OthersWithText", "Screening", "OTHERS-PA", {"optScreen_2"}, "optScreen", {{"txtScreen", "PA"}}, "OTHERS-PA"},
        Reading{"OthersAlone", "Screening", "OTHERS-", {"optScreen_2"}, "optScreen", {{"txtScreen", ""}}, "OTHERS-"},
        Reading{"OthersTextTrimmed", "Screening", "OTHERS- gel ", {"optScreen_2"}, "optScreen", {{"txtScreen", "gel"}},
                "OTHERS-gel"},
        Reading{"WordWithBlanks", "Screening", " EIA ", {"optScreen_0"}, "optScreen", {{"txtScreen", ""}}, "EIA"},
        Reading{"WordInLowerCase", "Screening", "eia", {}, "optScreen", {}, ""},
        Reading{"MethodEmpty", "Screening", "", {}, "optScreen", {}, ""},
        Reading{"Serodia", "Screening", "SERODIA", {"optScreen_1"}, "optScreen", {}, "SERODIA"},
        Reading{"WesternBlot", "Confirmatory", "WESTERN BLOT", {"optConfirm_0"}, "optConfirm", {}, "WESTERN BLOT"},
        Reading{"ConfirmOthers", "Confirmatory", "OTHERS-IFA", {"optConfirm_1"}, "optConfirm", {{"txtConfirm", "IFA"}},
                "OTHERS-IFA"},
        Reading{"Tpha", "SyphilisA", "TPHA", {"optSyphil_2"}, "optSyphil", {}, "TPHA"},
        Reading{"SyphilisOthers", "SyphilisA", "OTHERS-FTA", {"optSyphil_3"}, "optSyphil", {{"txtSyphil", "FTA"}},
                "OTHERS-FTA"},
        Reading{"Ria", "HepatitisA", "RIA", {"optHepaFind_1"}, "optHepaFind", {}, "RIA"},
        // "P-" and the species, or negative.
        Reading{"MalariaSpecies", "Malaria", "P-VIVAX", {"optMalaria_0"}, "optMalaria", {{"txtMalaria", "VIVAX"}}, "P-VIVAX"},
        Reading{"MalariaNoSpecies", "Malaria", "P-", {"optMalaria_0"}, "optMalaria", {{"txtMalaria", ""}}, "P-"},
        Reading{"MalariaNegative", "Malaria", "N", {"optMalaria_1"}, "optMalaria", {{"txtMalaria", ""}}, "N"},
        Reading{"MalariaEmpty", "Malaria", "", {"optMalaria_1"}, "optMalaria", {}, "N"},
        Reading{"StoolSpecies", "Stool", "P-ASCARIS ", {"optStool_0"}, "optStool", {{"txtStool", "ASCARIS"}}, "P-ASCARIS"},
        // "N", or "A-" and the finding; anything else is no answer.
        Reading{"ChestFinding", "Tuberculosis", "A-HILAR NODES", {"optTB_1"}, "optTB", {{"txtTB", "HILAR NODES"}},
                "A-HILAR NODES"},
        Reading{"ChestNormal", "Tuberculosis", "N", {"optTB_0"}, "optTB", {{"txtTB", ""}}, "N"},
        Reading{"ChestEmpty", "Tuberculosis", "", {}, "optTB", {}, ""},
        Reading{"ChestOther", "Tuberculosis", "X", {}, "optTB", {}, ""},
        // One-letter codes compared whole and untrimmed.
        Reading{"HivIndeterminate", "HIV", "I", {"optHIV_1"}, "optHIV", {}, "I"},
        Reading{"HivEmptyKeepsTheWindows", "HIV", "", {"optHIV_2"}, "optHIV", {}, "N"},
        Reading{"HivWithBlank", "HIV", " P", {"optHIV_2"}, "optHIV", {}, "N"},
        Reading{"SyphilisPositive", "Syphilis", "P", {"optSyphilis_0"}, "optSyphilis", {}, "P"},
        Reading{"PregnancyOther", "Pregnancy", "X", {"optPregnancy_1"}, "optPregnancy", {}, "N"},
        Reading{"OrganAbnormal", "Skin", "A", {"optSkin_1"}, "optSkin", {}, "A"},
        Reading{"OrganEmptyIsAbnormal", "Heart", "", {"optHeart_1"}, "optHeart", {}, "A"},
        Reading{"OrganWithBlank", "Lungs", "N ", {"optLungs_1"}, "optLungs", {}, "A"},
        Reading{"OrganNormal", "Eyes", "N", {"optEyes_0"}, "optEyes", {}, "N"},
        // Morphine and amphetamine: the positive column decides.
        Reading{"MorphinePositive", "MorphinePos", "350", {"optMorph_0"}, "optMorph", {{"txtMorphPos", "350"}}, "350"},
        Reading{"MorphineBlanks", "MorphinePos", "  ", {"optMorph_1"}, "optMorph", {{"txtMorphPos", "  "}}, ""},
        Reading{"AmphetamineNegative", "AmphetamineNeg", "120", {"optAmph_1"}, "optAmph", {{"txtAmphNeg", "120"}}, "120"}),
    nameOf);

// The words of the master file's codes.
TEST(TaiwanLabels, EachCodeItsWordAndNothingForTheRest)
{
    // Codes match whole and with case, so "m", "" and "X" all give an empty word.
    const std::pair<const char *, const char *> sexes[] = {{"M", "MALE"}, {"F", "FEMALE"}, {"m", ""}, {"", ""}, {"X", ""}};
    for (const auto &[code, word] : sexes)
        EXPECT_EQ(overseas_exams::sexWord(code), word) << code;
    // Only the single digits 0 to 5 name a status; "6", " 2" and "22" give "".
    const std::pair<const char *, const char *> statuses[] = {
        {"0", "CHILD"},     {"1", "SINGLE"},    {"2", "MARRIED"}, {"3", "WIDOW"}, {"4", "SEPARATED"},
        {"5", "DIVORCED"},  {"6", ""},          {"", ""},         {" 2", ""},     {"22", ""}};
    for (const auto &[code, word] : statuses)
        EXPECT_EQ(overseas_exams::civilStatusWord(code), word) << code;
}

// The request of the patient search, as the "Taiwan" road writes it: the
// identity only, nothing on the laboratory page, no date.
const Request kRequest{"O'BRIEN", "PATRICK", "", "C-26002", "100002", "T-9", "500002T", "", ""};

// Runs once per backend from testBackends(); SetUp registers the overseas forms after the base
// fixture's own setup.
class TaiwanTest : public FamilyTest {
protected:
    TaiwanTest() : FamilyTest("Taiwan") {}
    void SetUp() override
    {
        FamilyTest::SetUp();
        overseas_exams::registerForms();
    }

    // Counts every row of the Taiwan table, whatever its key.
    int storedRows() { return db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPETaiwan").toInt(); }
    // Reads one stored result through the view procedure with selector "5", the same value the
    // printed report receives as its first parameter.
    Recordset stored(const QString &id) { return db().call("VESTREL..spVes_ViewResult", {"5", id}); }

    // Fills the sheet's seven identity boxes in the order of the arrays below; the request's last
    // two strings are not used here.
    void open(const Request &r = kRequest)
    {
        const QString texts[] = {r.last, r.first, r.middle, r.control, r.hosp, r.id, r.trans};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtTransNo"};
        for (int i = 0; i < 7; ++i)
            controls::setText(sheet(), QString::fromLatin1(boxes[i]), texts[i]);
    }
    // "&Result Entry", closed through the laboratory page's close box.
    void resultEntryClosed(ScriptedMessages &script, std::function<void(QDialog *)> work)
    {
        // Registered before the click, because cmdNext opens the laboratory page modally and the
        // click returns only after that page closes.
        script.onModal(kLab, [work](QDialog *d) {
            work(d);
            // Closing with close() rather than a button exercises the page's close box.
            d->close();
        });
        controls::click(sheet(), "cmdNext");
    }
};

TEST_P(TaiwanTest, TheGateThenAnUntouchedSaveStoresTheOpeningValues)
{
    ScriptedMessages script;
    ProcedureSpy spy;
    // Only watched, not answered, so the save reaches the database and the row can be read back.
    spy.watch(kSave);
    open();
    // Before the laboratory page has ever been opened, save and print both stop at the gate
    // message and call nothing.
    for (const char *button : {"cmdSave", "cmdPrint"}) {
        script.expect(kGate, "Message", MsgResult::OK);
        controls::click(sheet(), button);
    }
    EXPECT_TRUE(spy.calls().isEmpty());
    ASSERT_TRUE(loaded(kSheet));

    // The laboratory page's close box only hides it, as its "&Cancel" does.
    resultEntryClosed(script, [](QDialog *d) { controls::setText(d, "txtRemarks", "fasting"); });
    EXPECT_EQ(controls::text(lab(), "txtRemarks"), "fasting");
    // Cleared so that the remarks place stays empty in the expected list below.
    controls::setText(lab(), "txtRemarks", "");
    script.expect(kSaved, "Message", MsgResult::OK);
    // A successful save closes both windows.
    controls::click(sheet(), "cmdSave");
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_FALSE(loaded(kLab));
    EXPECT_EQ(gResultEntryOpened, 0);

    // There are 69 encoded places, empty by default. The first seven hold the identity in save
    // order: hospital no., ID no., control no., last, first and middle name, then today's date.
    QStringList expected(69, QString());
    const QStringList identity = {"100002", "500002T", "C-26002", "O'BRIEN", "PATRICK", "",
                                  QDate::currentDate().toString("MM/dd/yyyy")};
    for (int i = 0; i < identity.size(); ++i)
        expected[i] = identity.at(i);
    // Positions are written 1-based, so 18 means index 17; the fresh windows start these organ and
    // test groups at "N".
    for (int organ : {18, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43})
        expected[organ - 1] = "N";
    for (int negative : {49, 52, 54, 56, 59, 60})
        expected[negative - 1] = "N";
    // The chest X-ray starts unanswered and stores no finding.
    expected << "T-9" << "";  // the Transaction No.; opened without a stored result
    ASSERT_EQ(spy.calls().size(), 1);
    // The spy keeps the arguments as strings, so the whole list must match, including the empty
    // places.
    EXPECT_EQ(spy.calls().first().args, expected);
    const Recordset row = stored("500002T");
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.text("Tuberculosis"), "");
    EXPECT_FALSE(row.columns().contains("Unused9", Qt::CaseInsensitive)) << "the empty places are not kept";
    // A value in an empty place would be lost: the call is refused whole.
    QStringList misplaced = expected;
    // Index 8 is one of the empty places; index 3, the last name, is changed too, so that a
    // partial write would show.
    misplaced[8] = "X";
    misplaced[3] = "CHANGED";
    EXPECT_THROW(db().call(kSave, QVariantList(misplaced.begin(), misplaced.end())), DbError);
    // The stored last name is still the original, so no part of the refused call was written.
    EXPECT_EQ(stored("500002T").text("LastName"), "O'BRIEN");
}

TEST_P(TaiwanTest, RefusedSavesKeepBothWindowsAndSendNothing)
{
    ScriptedMessages script;
    ProcedureSpy spy;
    // Every save attempt throws, which reaches the failure path without breaking the database.
    spy.answer(kSave, [](const QStringList &) -> Recordset { throw DbError(QStringLiteral("the server went away")); });
    open();
    // Morphine positive is chosen, but its value is typed only in the negative box.
    resultEntry(script, [](QDialog *d) {
        controls::click(d, "optMorph_0");
        controls::setText(d, "txtMorphNeg", "100");
    });
    // A positive result without its value would read back as negative.
    for (const char *button : {"cmdSave", "cmdPrint"}) {
        script.expect("H. Urine Test for Morphine: \"Positive, Value\" is chosen without a value. Type the value on the "
                      "laboratory page, or choose \"Negative, Value\". Nothing was saved.");
        // Save and print are refused alike; each message is expected once per click, in order.
        controls::click(sheet(), button);
    }
    EXPECT_TRUE(spy.calls().isEmpty());
    controls::setText(lab(), "txtMorphPos", "350");
    controls::click(lab(), "optAmph_0");
    script.expect("I. Urine Test for Amphetamine: \"Positive, Value\" is chosen without a value. Type the value on the "
                  "laboratory page, or choose \"Negative, Value\". Nothing was saved.");
    // With morphine now valid, the amphetamine check refuses the next save.
    controls::click(sheet(), "cmdSave");
    controls::setText(lab(), "txtAmphPos", "600");

    // A failing save is shown; nothing closes, nothing prints.
    for (const char *button : {"cmdSave", "cmdPrint"}) {
        script.expect("Data NOT saved: the server went away");
        // Each of these clicks reaches the procedure, so the two clicks make the two calls counted
        // below.
        controls::click(sheet(), button);
        ASSERT_TRUE(loaded(kSheet)) << button;
        ASSERT_TRUE(loaded(kLab)) << button;
        EXPECT_EQ(controls::text(lab(), "txtMorphPos"), "350");
    }
    ASSERT_EQ(spy.calls().size(), 2);
    const QStringList sent = spy.calls().first().args;
    // Indexes 60 to 63 are morphine positive and negative, then amphetamine positive and negative;
    // the "100" in the morphine negative box is left out because its option is not chosen.
    EXPECT_EQ(sent.mid(60, 4), QStringList({"350", "", "600", ""})) << "the box beside the option not chosen stays out";

    // A blank ID counts as none, so the check trims the box; no third call is made.
    controls::setText(sheet(), "txtIDNum", " ");
    script.expect("There is no ID No.: open the examinee's request first. Nothing was saved.");
    controls::click(sheet(), "cmdSave");
    EXPECT_EQ(spy.calls().size(), 2);
}

TEST_P(TaiwanTest, TheLookUpFillsTheExamineeAtEachActivation)
{
    ScriptedMessages script;
    open();
    // Age in whole years: on 1 July 2024 the birthday is still ahead, so 2024 - 1990 = 34 becomes
    // 33.
    const QString born = QDate(1990, 7, 2).toString("MM/dd/yyyy");
    int years = QDate::currentDate().year() - 1990;
    if (QDate::currentDate() < QDate(QDate::currentDate().year(), 7, 2))
        --years;
    QStringList seen;
    auto shown = [](QWidget *w) {
        QStringList out;
        for (const char *box : {"txtBirthDate", "txtNationality", "txtAge", "txtSex", "txtStatus"})
            out << controls::text(w, QString::fromLatin1(box));
        return out;
    };
    // The sheet is shown modally further down; the rest of this test runs inside the handler while
    // it is open.
    script.onModal(kSheet, [&](QDialog *d) {
        EXPECT_EQ(shown(d), QStringList({born, "IRISH", QString::number(years), "MALE", "SINGLE"}));
        // Entered in reading order, as the other sheets: the examination date
        // first, the passport number after it, then on to the height past the locked boxes.
        auto *sheet = qobject_cast<platform::Form *>(d);
        // tabStopAfter(nullptr) gives the first stop in the tab order.
        EXPECT_EQ(sheet->tabStopAfter(nullptr), controls::find(d, "dtExamDate"));
        EXPECT_EQ(sheet->tabStopAfter(controls::find(d, "dtExamDate")), controls::find(d, "txtPassportNum"));
        EXPECT_EQ(sheet->tabStopAfter(controls::find(d, "txtPassportNum")), controls::find(d, "txtHT"));
        // Pictures of both windows as shown, to look at.
        if (const QByteArray out = qgetenv("TAIWAN_SHOTS"); !out.isEmpty()) {
            d->grab().save(QString::fromLocal8Bit(out) + "-sheet.png");
            script.onModal(kLab, [out](QDialog *l) {
                l->grab().save(QString::fromLocal8Bit(out) + "-lab.png");
                l->close();
            });
            controls::click(d, "cmdNext");
        }
        // Changed in the master file meanwhile: read again when the laboratory page closes.
        db().exec("UPDATE Patient_Data.tbMaster SET CivilStatus = ?, Sex = ?, NationalityID = ? WHERE HospNum = ?",
                  {"9", "F", "NOR", "100002"});
        // The look-up runs again when the laboratory page closes, so the new values appear without
        // reopening the sheet.
        resultEntry(script);
        EXPECT_EQ(shown(d), QStringList({born, "NORWEGIAN", QString::number(years), "FEMALE", ""}));
        // No row: the boxes keep what they show.
        db().exec("DELETE FROM Patient_Data.tbMaster WHERE HospNum = ?", {"100002"});
        resultEntry(script);
        seen = shown(d);
        // Cancel closes the sheet without saving, and showModal below then returns.
        controls::click(d, "cmdCancel");
    });
    sheet()->showModal();
    // seen was taken inside the handler, after the master row was deleted.
    EXPECT_EQ(seen, QStringList({born, "NORWEGIAN", QString::number(years), "FEMALE", ""}));
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_EQ(storedRows(), 0) << "cancel saves nothing";
}

// What a user types and chooses on both pages: every box a value of its own.
void fillEverything()
{
    // Numbers the boxes in field order, giving "O'1", "O'2" and so on; the quote exercises quoting
    // on the way to the database.
    int n = 0;
    for (const Field &f : overseas_exams::taiwanCodec().table().fields()) {
        QWidget *page = f.page == 0 ? static_cast<QWidget *>(sheet()) : lab();
        // Each field's last control is taken as its text box; a field with no controls, or whose
        // last control is not a line edit, is skipped.
        QLineEdit *box = f.controls.isEmpty() ? nullptr : page->findChild<QLineEdit *>(f.controls.last());
        if (box && !isLocked(box))
            box->setText(QStringLiteral("O'%1").arg(++n).left(platform::fields::typingLimit(box) > 0 ? platform::fields::typingLimit(box) : 100));
    }
    // Four organs are set to abnormal, so their places differ from the fresh "N".
    for (const char *organ : {"optSkin_1", "optEars_1", "optLiver_1", "optLocomotor_1"})
        controls::click(sheet(), organ);
    for (const char *choice : {"optHIV_0", "optScreen_2", "optConfirm_0", "optSyphilis_0", "optSyphil_3", "optHepa_0",
                               "optHepaFind_1", "optMalaria_0", "optTB_1", "optStool_0", "optPregnancy_0", "optMorph_0"})
        controls::click(lab(), choice);
    // The method boxes get their own names, for example "O'txtScreen", replacing any number set
    // above.
    for (const char *box : {"txtScreen", "txtSyphil", "txtMalaria", "txtTB", "txtStool"})
        controls::setText(lab(), box, QStringLiteral("O'%1").arg(box));
    // The examiner code D001 is expected later to be replaced by the code from the inquiry's row.
    controls::setText(lab(), "txtECode", "D001");
    controls::setText(lab(), "txtHCode", "D003");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
}

TEST_P(TaiwanTest, AStoredExaminationReopensFromTheInquiryAndSavesUnchanged)
{
    ScriptedMessages script;
    open();
    fillEverything();
    controls::setText(sheet(), "txtEyes", "needs glasses");  // "Normal" keeps its remarks
    resultEntry(script);
    // Snapshot of the encoded values at save time, compared against the reopened windows below.
    const QStringList saved = values();
    script.expect(kSaved);
    controls::click(sheet(), "cmdSave");
    const Recordset first = stored("500002T");
    ASSERT_EQ(first.recordCount(), 1);
    EXPECT_EQ(first.text("Screening"), "OTHERS-O'txtScreen");
    EXPECT_EQ(first.text("EyesRemarks"), "needs glasses");

    // Registration must install the hook, which opens a stored result from an inquiry grid row.
    ASSERT_TRUE(gLoadTaiwanResultHook);
    QStringList reopened;
    script.onModal(kSheet, [&](QDialog *d) {
        reopened = values();
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate(2024, 3, 5));
        // The transaction number is not restored from the stored row.
        EXPECT_EQ(controls::text(d, "txtTransNo"), "");
        EXPECT_EQ(controls::text(d, "txtEyes"), "needs glasses");
        EXPECT_EQ(controls::text(lab(), "txtExaminer"), "VILLANUEVA, CARMEN ORTIZ");
        EXPECT_EQ(controls::text(lab(), "txtDeptHead"), "HALVORSEN, ERIK ") << "the grid's text, unchanged";
        EXPECT_FALSE(lab()->isVisible()) << "the laboratory page waits for \"&Result Entry\"";
        // The reopened laboratory page has not been entered yet, so the first save stops at the
        // gate; after result entry the second save succeeds.
        script.expect(kGate);
        controls::click(d, "cmdSave");
        resultEntry(script);
        script.expect(kSaved);
        controls::click(d, "cmdSave");
    });
    // The key is padded with blanks and still finds the row.
    gLoadTaiwanResultHook(gridRow(" 500002T "));
    QStringList expected = saved;
    // Indexes 67 and 68 hold the examiner and department head codes, which the reopened windows
    // take from the row.
    expected[67] = "D002";  // the doctors come from the inquiry's row
    expected[68] = "D003";
    EXPECT_EQ(reopened, expected);
    EXPECT_EQ(storedRows(), 1);
    const Recordset again = stored("500002T");
    // Every column except the doctors and the revision reads back unchanged; storedRows above
    // shows the second save updated the one row rather than adding another.
    for (const QString &column : first.columns())
        if (!QStringList({"Examiner", "DeptHead", "ExaminerName", "DeptHeadName", "Revision"})
                 .contains(column, Qt::CaseInsensitive))
            EXPECT_EQ(again.text(column), first.text(column)) << column.toStdString();

    // Selector '8' lists the patient's Taiwan results: key 1, doctors 4 to 7.
    const Recordset listed = db().call("VESTREL..spVes_SearchResult", {"8", "", "", " 100002 ", "", ""});
    // The hospital number is padded with blanks and still lists exactly one row.
    ASSERT_EQ(listed.recordCount(), 1);
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        cells << listed.at(0, c).toString();
    // The date cell goes through storedDate so that each backend's date type compares as
    // MM/dd/yyyy text.
    cells[1] = platform::fields::storedDate(listed.at(0, 1)).toString("MM/dd/yyyy");
    EXPECT_EQ(cells, QStringList({"500002T", "03/05/2024", saved.at(66), "VILLANUEVA, CARMEN ORTIZ", "D002",
                                  "HALVORSEN, ERIK ", "D003"}));
    // An empty hospital number lists nothing.
    EXPECT_EQ(db().call("VESTREL..spVes_SearchResult", {"8", "", "", "", "", ""}).recordCount(), 0);

    // A key without a stored row opens the windows as created.
    script.onModal(kSheet, [&](QDialog *d) {
        // An unknown key leaves every control as it was created, including an unanswered chest
        // X-ray and today's exam date.
        EXPECT_EQ(controls::text(d, "txtSname"), "");
        EXPECT_EQ(controls::text(lab(), "txtExaminer"), "");
        EXPECT_FALSE(chosen(lab(), "optTB_0"));
        EXPECT_FALSE(chosen(lab(), "optTB_1")) << "the chest X-ray starts unanswered";
        EXPECT_EQ(d->findChild<QDateEdit *>("dtExamDate")->date(), QDate::currentDate());
        controls::click(d, "cmdCancel");
    });
    gLoadTaiwanResultHook(gridRow("500099T"));
}

TEST_P(TaiwanTest, SaveAndPrintShowsTheTaiwanFormFromTheStoredRow)
{
    ScriptedMessages script;
    // The transaction number is padded, yet the report is given the trimmed key.
    open({"O'BRIEN", "PATRICK", "", "C-26002", "100002", "T-9", " 500002T ", "", ""});
    controls::setText(sheet(), "txtPassportNum", "P1234567");
    controls::setText(sheet(), "txtHT", "172");
    controls::click(sheet(), "optHeart_1");
    controls::setText(sheet(), "txtHeart", "murmur");
    controls::setValue(sheet(), "dtExamDate", QDate(2024, 3, 5));
    resultEntry(script, [](QDialog *d) {
        controls::click(d, "optScreen_2");
        controls::setText(d, "txtScreen", "PA");
        controls::click(d, "optStool_0");
        controls::setText(d, "txtStool", "ASCARIS");
        controls::setText(d, "txtMorphNeg", "12");
        controls::setText(d, "txtECode", "D001");
        controls::setText(d, "txtHCode", "D003");
    });
    QString caption, text;
    // The viewer is modal, so everything about it is checked inside the handler while it is open.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "TaiwanForm_New.rpt");
        EXPECT_EQ(gReport->parameterText(0), "5");
        EXPECT_EQ(gReport->parameterText(1), "500002T");
        EXPECT_TRUE(loaded(kSheet)) << "the sheet closes after the viewer";
        text = gReport->document().toText();
        // Exports a PDF only when the variable is set.
        if (const QByteArray out = qgetenv("TAIWAN_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(sheet(), "cmdPrint");
    // Once the viewer closes, the sheet is closed and exactly one row is stored.
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_FALSE(loaded(kSheet));
    EXPECT_EQ(storedRows(), 1);
    // Values typed on both pages appear, along with words looked up for nationality, status and
    // the doctors.
    for (const char *shown : {"O'BRIEN, PATRICK", "03/05/2024", "P1234567", "A. Height\t172 cms", "murmur", "OTHERS - PA",
                              "Positive, species: ASCARIS", "Negative, 12 ng / ml", "IRISH", "SINGLE", "REYES, ANTONIO LIM", "HALVORSEN, ERIK"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
    // The untouched chest X-ray prints no finding; a test without a value no unit.
    EXPECT_NE(text.indexOf("E. Chest X-ray for tuberculosis\n"), -1) << text.toStdString();
    // A cut-off test without a value prints just "Negative" at the end of its line.
    EXPECT_NE(text.indexOf("(cut-off 500 ng / ml)\tNegative\n"), -1) << text.toStdString();
    // None of these words may appear, since no value they would follow was typed.
    for (const char *bare : {"kgs", "mm Hg", "time/min", "Right"})
        EXPECT_EQ(text.indexOf(QString::fromLatin1(bare)), -1) << bare << ": a unit without its value";
}

// Every TaiwanTest case runs once per backend, with each instance named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, TaiwanTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_taiwan
