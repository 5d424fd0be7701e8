/*
 * Checks the application's input helpers against fixed tables of cases. The helpers are key
 * filters that upper-case or drop characters, whether typed or pasted into Qt boxes; right-padding
 * of codes; the last-name check, which asks a database procedure and then the user; date parsing
 * and three ways of counting age; the sex and age rules for services; and refreshing the global
 * server date. Each table row feeds one helper and compares its result. ScriptedMessages fixes
 * which message may appear and which button answers it, and its done() fails any expected message
 * that never came.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <iostream>
#include <QTest>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/modErrorHandling.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "platform/ui/KeyFilter.h"
#include "support/Paste.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_modfunc {

using platform::MsgResult;

namespace {

// Latin-1 code points of the capital and small letter; they differ by 0x20, as ASCII capitals and
// small letters do.
constexpr int kEnye = 0xD1;       // Ñ
constexpr int kSmallEnye = 0xF1;  // ñ

// Compared verbatim with the message the last-name check shows for a name carrying a generational
// suffix, so every character of it, wording included, must match.
const QString kLabels = QStringLiteral("Please enter labels like Jr, Sr, II, VI or the like in the patient's firstname...");

// Builds the question asked about a last name the database does not list. padded must already
// carry one blank on each side, because the check pads the caller's name before quoting it: an
// unknown name X is quoted as " X ".
QString spellingQuestion(const QString &padded)
{
    return QStringLiteral("The lastname '") + padded
           + QStringLiteral("' may not be spelled correctly. Select the 'Yes' botton if correct or 'No' botton if not...");
}

// Types a text key by key, as the keyboard delivers it (any Latin-1 letter).
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // The key code is the capital's code point, which for Latin-1 letters is also Qt's key
        // value (Qt::Key_A is 'A', Qt::Key_Ntilde is 0xD1). The event text keeps the character as
        // typed, so a box without a filter inserts it unchanged.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // sendEvent delivers synchronously, so the box's text already holds every character when
        // typeInto returns and no event loop has to run.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

}  // namespace

// --- Key filters ------------------------------------------------------------

TEST(KeyFilters, UpperCaseKeyReturnsEveryKey)
{
    // Pairs of key in and key out. Small Latin-1 letters become their capitals (é 0xE9 to 0xC9).
    // Digits, the apostrophe and the ASCII control codes 8, 13 and 27 (backspace, carriage return,
    // escape) come back unchanged.
    const std::pair<int, int> cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {kSmallEnye, kEnye}, {0xE9 /* é */, 0xC9}, {'7', '7'},
        {8, 8}, {13, 13}, {27, 27}, {'\'', '\''}, {0xFF /* ÿ has no capital in the code page */, 0xFF},
    };
    // The input key is streamed into the failure message so a failing row can be told apart from
    // the others.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ModFunc_UpperCaseKey(in), out) << "key " << in;
}

TEST(KeyFilters, NameKeyFilterAdmitsEveryLetterTheApostropheCommaHyphenAndBlank)
{
    // A key out of 0 means the filter swallowed it. Letters of any script are upper-cased (š at
    // 0x0161 becomes 0x0160, beyond Latin-1). Apostrophe, comma, hyphen and blank are kept as name
    // characters, while period, digits and brackets are dropped. Tab, carriage return and
    // backspace pass, so the box can still be edited and left.
    const std::pair<int, int> cases[] = {
        {'a', 'A'}, {'Q', 'Q'}, {kSmallEnye, kEnye}, {kEnye, kEnye}, {',', ','}, {'-', '-'}, {' ', ' '},
        {'\'', '\''}, {0xE9 /* é */, 0xC9}, {0xFC /* ü */, 0xDC}, {0x0161 /* š */, 0x0160},
        {'.', 0}, {'7', 0}, {'(', 0}, {'%', 0},
        {13, 13}, {8, 8}, {9, 9},
    };
    for (const auto &[in, out] : cases) {
        // ModFunc_NameKeyFilter rewrites its argument in place, so each row works on a copy and
        // the table itself stays as written.
        int key = in;
        ModFunc_NameKeyFilter(key);
        EXPECT_EQ(key, out) << "key " << in;
    }
}

TEST(KeyFilters, AllowedKeyFilterWithTheFirstNameList)
{
    // The allowed list used here is the alphabet from ModFunc_UpperAlphabet plus blank, period and
    // hyphen; comma and digits are absent from it.
    const QString allowed = ModFunc_UpperAlphabet() + QStringLiteral(" .-");
    // result is what the filter returns, with 0 refusing the key. keyAfter is what the caller's
    // variable holds afterwards, which differs from result only when a key is refused.
    struct Case { int in; int result; int keyAfter; };
    // Tab, escape, backspace and carriage return pass even though the list lacks them, but control
    // code 3 does not. Ñ passes because the list holds it, while ñ is refused because this filter
    // upper-cases nothing outside a to z.
    const Case cases[] = {
        {'a', 'A', 'A'},                       // upper-cased in the result and in the caller's key
        {'.', '.', '.'}, {'-', '-', '-'}, {' ', ' ', ' '},
        {',', 0, ','}, {'7', 0, '7'},
        {9, 9, 9}, {27, 27, 27}, {8, 8, 8}, {13, 13, 13}, {3, 0, 3},
        {kSmallEnye, 0, kSmallEnye},           // only a-z are upper-cased here
        {kEnye, kEnye, kEnye},
    };
    for (const Case &c : cases) {
        int key = c.in;
        EXPECT_EQ(ModFunc_AllowedKeyFilter(allowed, key), c.result) << "key " << c.in;
        EXPECT_EQ(key, c.keyAfter) << "caller's key " << c.in;
    }
    // The alphabet is A to Z followed by Ñ, 26 plus 1 characters, with Ñ last.
    EXPECT_EQ(ModFunc_UpperAlphabet().size(), 27);
    EXPECT_EQ(ModFunc_UpperAlphabet().back().unicode(), kEnye);
    EXPECT_TRUE(ModFunc_UpperAlphabet().startsWith(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
}

// Runs the same filters through real key events into a QLineEdit. The upper-case filter keeps
// digits and the apostrophe, so "peña 7'" shows as "PEÑA 7'". The allowed-list filter turns "ma.
// ñino,x" into "MA. INOX" because ñ and the comma are refused.
TEST(KeyFilters, AttachedFiltersChangeWhatIsTypedIntoABox)
{
    struct Case { const char *name; KeyFilter filter; QString typed; QString shown; };
    const Case cases[] = {
        {"upper case", ModFunc_UpperCaseFilter(), QStringLiteral("peña 7'"), QStringLiteral("PEÑA 7'")},
        {"name", ModFunc_NameFilter(), QStringLiteral("dela cruz-peña, jr.7"), QStringLiteral("DELA CRUZ-PEÑA, JR")},
        {"name with other letters", ModFunc_NameFilter(), QStringLiteral("o'brien-müller"), QStringLiteral("O'BRIEN-MÜLLER")},
        {"first name", ModFunc_FirstNameFilter(), QStringLiteral("josé ma. ñino,7"), QStringLiteral("JOSÉ MA. ÑINO")},
        {"allowed list", ModFunc_AllowedFilter(ModFunc_UpperAlphabet() + QStringLiteral(" .-")),
         QStringLiteral("ma. ñino,x"), QStringLiteral("MA. INOX")},
    };
    for (const Case &c : cases) {
        QLineEdit box;
        // Thirty characters exceed every typed text, so only the filter decides what is shown.
        box.setMaxLength(30);
        ModFunc_AttachKeyFilter(&box, c.filter);
        typeInto(&box, c.typed);
        EXPECT_EQ(box.text(), c.shown) << c.name;
    }
    // The box's own limits still hold for a changed character.
    QLineEdit shortBox;
    // With room for three characters the fourth key is rejected even though the filter changed it.
    // A Backspace sent through QTest still deletes, so editing keys get through the filter.
    shortBox.setMaxLength(3);
    ModFunc_AttachKeyFilter(&shortBox, ModFunc_UpperCaseFilter());
    typeInto(&shortBox, QStringLiteral("abcd"));
    EXPECT_EQ(shortBox.text(), QStringLiteral("ABC"));
    QTest::keyClick(&shortBox, Qt::Key_Backspace);
    EXPECT_EQ(shortBox.text(), QStringLiteral("AB"));
}

// Text put in by any road a user has (the keys, the box's menu, a drop, the
// middle button) keeps the rules of typing: the filter and the box's length;
// a multi-line box keeps its line breaks.
TEST(KeyFilters, PastedTextKeepsTheRulesOfTypingByEveryRoad)
{
    struct Case {
        const char *name;
        KeyFilter filter;
        int maxLength;
        QString pasted;
        QString shown;
    };
    // Pasted text passes the same filter as typed keys. In the name row the semicolon, period and
    // 7 are dropped, so "; jr.7" ends as " JR". The short box keeps three of four characters.
    const Case cases[] = {
        {"upper case", ModFunc_UpperCaseFilter(), 30, QStringLiteral("peña 7'"), QStringLiteral("PEÑA 7'")},
        {"name", ModFunc_NameFilter(), 30, QStringLiteral("dela cruz-peña; jr.7"), QStringLiteral("DELA CRUZ-PEÑA JR")},
        {"first name", ModFunc_FirstNameFilter(), 30, QStringLiteral("josé ma. ñino,7"), QStringLiteral("JOSÉ MA. ÑINO")},
        {"short box", ModFunc_UpperCaseFilter(), 3, QStringLiteral("abcd"), QStringLiteral("ABC")},
    };
    // Each road is tried in turn. Where canPasteBy says the display offers no such route, the road
    // is reported on standard output and skipped rather than failed.
    for (const PasteRoad road : {PasteRoad::CtrlV, PasteRoad::ContextMenu, PasteRoad::Drop, PasteRoad::MiddleButton}) {
        // SCOPED_TRACE adds the road's name to every failure inside this iteration.
        SCOPED_TRACE(pasteRoadName(road));
        if (!canPasteBy(road)) {
            std::cout << "[ note     ] no selection clipboard on this display: " << pasteRoadName(road) << " is tried on the X display\n";
            continue;
        }
        for (const Case &c : cases) {
            QLineEdit box;
            box.setMaxLength(c.maxLength);
            ModFunc_AttachKeyFilter(&box, c.filter);
            // The box is shown before pasting, giving the drop and middle-button roads a widget on
            // screen.
            box.show();
            EXPECT_TRUE(pasteBy(road, &box, c.pasted));
            EXPECT_EQ(box.text(), c.shown) << c.name;
        }
        // The multi-line box gets platform::upperCaseKey directly instead of a ModFunc filter. The
        // expected text keeps the newline and loses the tab, so "no\tcardiomegaly" arrives as
        // "NOCARDIOMEGALY".
        QPlainTextEdit memo;
        platform::attachKeyFilter(&memo, platform::upperCaseKey);
        memo.show();
        EXPECT_TRUE(pasteBy(road, &memo, QStringLiteral("clear lung fields\nno\tcardiomegaly")));
        EXPECT_EQ(memo.toPlainText(), QStringLiteral("CLEAR LUNG FIELDS\nNOCARDIOMEGALY")) << "multi-line";
    }
}

// --- Text rules -----------------------------------------------------------

TEST(TextRules, PadRightBringsATextToTheWidth)
{
    // Globals_PadRight trims blanks from both ends, then fills with blanks on the right up to
    // width. A trimmed text longer than width gives an empty string rather than being cut: " LB01
    // " is 4 long after trimming and fits, "LB012" is 5 and gives "". An empty text gives width
    // blanks, and width 0 with any text gives "". A tab is not trimmed, so "\tX" at width 3 gets
    // one blank.
    struct Case { QString text; int width; QString result; };
    const Case cases[] = {
        {QStringLiteral("XR"), 4, QStringLiteral("XR  ")},
        {QStringLiteral("  XR "), 4, QStringLiteral("XR  ")},
        {QStringLiteral("LB01"), 4, QStringLiteral("LB01")},
        {QStringLiteral(" LB01  "), 4, QStringLiteral("LB01")},
        {QStringLiteral("LB012"), 4, QString()},
        {QString(), 4, QStringLiteral("    ")},
        {QStringLiteral("12"), 4, QStringLiteral("12  ")},
        {QStringLiteral("\tX"), 3, QStringLiteral("\tX ")},  // only blanks are trimmed
        {QStringLiteral("A"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Globals_PadRight(c.text, c.width), c.result) << '"' << c.text.toStdString() << "\" width " << c.width;
}

// Each test gets its own TestDatabase for the fixture's lifetime; the last-name check looks names
// up in it.
class ValidateLastNameTest : public testing::Test {
protected:
    TestDatabase t;
};

TEST_F(ValidateLastNameTest, RefusesSuffixesAndAsksAboutUnknownNames)
{
    // blankAnswer is passed to the check and, in these rows, is what it returns for a name of
    // blanks only. message is the one box the row expects, and answer is the button pressed in it.
    struct Case {
        QString name;
        bool blankAnswer;
        QString message;  // empty: none
        MsgResult answer;
        bool result;
    };
    // Case does not matter for known names. The suffix words JR and SR and roman numerals are
    // refused wherever they stand, and so is any word beginning with IV. A word that only starts
    // like a suffix ("JRX") leads to the spelling question instead. For an unknown name Yes
    // accepts and No refuses, and blankAnswer does not spare a non-blank name the question.
    const Case cases[] = {
        {QString(), false, {}, MsgResult::OK, false},
        {QStringLiteral("   "), true, {}, MsgResult::OK, true},
        {QStringLiteral("SANTOS"), false, {}, MsgResult::OK, true},
        {QStringLiteral("santos"), false, {}, MsgResult::OK, true},
        {QStringLiteral("O'BRIEN"), false, {}, MsgResult::OK, true},
        {QStringLiteral("DELA CRUZ"), false, {}, MsgResult::OK, true},
        {QStringLiteral("SANTOS JR"), false, kLabels, MsgResult::OK, false},
        {QStringLiteral("santos sr"), false, kLabels, MsgResult::OK, false},
        {QStringLiteral("Sr Santos"), false, kLabels, MsgResult::OK, false},
        {QStringLiteral("SANTOS III"), false, kLabels, MsgResult::OK, false},
        {QStringLiteral("IVANOV"), false, kLabels, MsgResult::OK, false},  // a word beginning with IV
        {QStringLiteral("SANTOS JRX"), false, spellingQuestion(QStringLiteral(" SANTOS JRX ")), MsgResult::No, false},
        {QStringLiteral("SANTOZ"), false, spellingQuestion(QStringLiteral(" SANTOZ ")), MsgResult::Yes, true},
        {QStringLiteral("SANTOZ"), false, spellingQuestion(QStringLiteral(" SANTOZ ")), MsgResult::No, false},
        {QStringLiteral("D'ANGELO"), true, spellingQuestion(QStringLiteral(" D'ANGELO ")), MsgResult::Yes, true},
    };
    for (const Case &c : cases) {
        // A fresh script per row keeps an unanswered expectation from spilling into the next row;
        // done() fails the row if its expected box never appeared.
        ScriptedMessages script;
        if (!c.message.isEmpty())
            script.expect(c.message, c.answer);
        QString name = c.name;
        EXPECT_EQ(ModFunc_ValidateLastName(name, c.blankAnswer), c.result) << c.name.toStdString();
        EXPECT_TRUE(script.done()) << c.name.toStdString();
        // Each box the check raised must have an empty title.
        for (const QString &title : script.titles()) {
            EXPECT_EQ(title, QString()) << "shared messages carry no title of their own";
        }
        // The caller's variable comes back with one blank on each side and otherwise unchanged: a
        // name N becomes " N ", with its letters left in their case. Blank names are left out of
        // this check.
        if (!c.name.trimmed().isEmpty()) {
            EXPECT_EQ(name, QLatin1Char(' ') + c.name + QLatin1Char(' ')) << "the caller's name is padded";
        }
    }
}

TEST_F(ValidateLastNameTest, AFailingQueryReachesTheCallerWithoutAMessage)
{
    // The registry entry under the name the check calls is replaced with one that throws, as a
    // lost connection would.
    auto &procedures = platform::Procedures::instance();
    procedures.add(QStringLiteral("Patient_Data..sp_Adm_ValidateLastName"),
                   [](platform::Database &, const QVariantList &) -> platform::Recordset {
                       throw platform::DbError(QStringLiteral("connection lost"));
                   });
    ScriptedMessages script;
    QString name = QStringLiteral("SANTOS");
    // The DbError reaches the caller, and no message box is shown on the way.
    EXPECT_THROW(ModFunc_ValidateLastName(name, false), platform::DbError);
    EXPECT_TRUE(script.shown().isEmpty());
    // Restores the procedures the other tests depend on. It runs even when an EXPECT above failed,
    // since EXPECT does not stop the test.
    server::procedures::registerPatientData();
}

// --- Dates and ages --------------------------------------------------------

TEST(DateRules, ParsesMonthDayYearWithAndWithoutLeadingZeros)
{
    // ModFunc_ParseDate accepts month/day/year with or without leading zeros or surrounding
    // blanks, a "yyyy-MM-dd hh:mm:ss" text, or a QDate. An impossible day (29 February outside a
    // leap year, month 13), the blank mask, a half-filled mask, words and an empty string all give
    // an invalid QDate.
    const std::pair<QVariant, QDate> cases[] = {
        {QStringLiteral("03/14/1985"), QDate(1985, 3, 14)},
        {QStringLiteral("3/4/1985"), QDate(1985, 3, 4)},
        {QStringLiteral(" 12/31/2026 "), QDate(2026, 12, 31)},
        {QStringLiteral("02/29/2024"), QDate(2024, 2, 29)},
        {QStringLiteral("1985-03-14 00:00:00"), QDate(1985, 3, 14)},
        {QDate(2001, 1, 2), QDate(2001, 1, 2)},
        {QStringLiteral("02/29/2023"), QDate()},
        {QStringLiteral("13/01/2020"), QDate()},
        {QStringLiteral("  /  /    "), QDate()},
        {QStringLiteral("12/  /    "), QDate()},
        {QStringLiteral("yesterday"), QDate()},
        {QString(), QDate()},
    };
    for (const auto &[value, date] : cases)
        EXPECT_EQ(ModFunc_ParseDate(value), date) << value.toString().toStdString();
    // ModFunc_ToDate gives midnight of the parsed day. For unreadable text it gives midnight of
    // day zero of the OLE Automation date count, not an invalid value.
    EXPECT_EQ(ModFunc_ToDate(QStringLiteral(" 3/14/1985 ")), QDateTime(QDate(1985, 3, 14), QTime(0, 0)));
    EXPECT_EQ(ModFunc_ToDate(QStringLiteral("not a date")), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// ModFunc_AgeFromDate divides the days from birth to today by 365.25 and rounds down, not toward
// zero. 365 days give 0.999 and so 0, 366 give 1.002 and so 1, and a birth one day after today
// gives -0.003 and so -1. Forty years holding ten leap days are 14610 days, exactly 40.0; one day
// fewer, 14609, gives 39.997 and so 39. A null value counts as age 0.
TEST(DateRules, AgeFromDateDividesTheDaysBy365Quarter)
{
    const QDate today(2026, 12, 14);
    struct Case { QVariant birth; int age; };
    const Case cases[] = {
        {QVariant(), 0},
        {today.addDays(-365).toString(QStringLiteral("MM/dd/yyyy")), 0},
        {today.addDays(-366).toString(QStringLiteral("MM/dd/yyyy")), 1},
        {today.addDays(1).toString(QStringLiteral("MM/dd/yyyy")), -1},
        {today, 0},
        {QStringLiteral("12/14/1986"), 40},
        {QStringLiteral("12/15/1986"), 39},  // 14609 days: the quarter days are not complete
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModFunc_AgeFromDate(c.birth, today), c.age) << c.birth.toString().toStdString();
    // Text that is no date throws VbError instead of returning a number; the test pins its error
    // number to 13.
    try {
        ModFunc_AgeFromDate(QStringLiteral("12/  /    "), today);
        ADD_FAILURE() << "a text that is no date must be refused";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 13);
    }
    // Without a date of its own it counts to the workstation's today.
    EXPECT_EQ(ModFunc_AgeFromDate(QDate::currentDate().addDays(-366)), 1);
}

// ModFunc_AgeInYears counts completed birthdays: the year difference, less one while this year's
// birthday is still ahead. Someone born on 29 February has no birthday in a common year until 1
// March, so the count moves on that day. A birth after today, and a text that is no date (31 in
// the month place, the blank mask), both give 0, never a negative age.
TEST(DateRules, AgeInYearsCountsBirthdays)
{
    struct Case { QString birth; QDate today; int age; };
    const Case cases[] = {
        {QStringLiteral("03/14/1985"), QDate(2026, 3, 14), 41},  // birthday today counts
        {QStringLiteral("03/15/1985"), QDate(2026, 3, 14), 40},  // birthday tomorrow does not
        {QStringLiteral("3/14/1985"), QDate(2026, 3, 13), 40},
        {QStringLiteral("02/29/2000"), QDate(2026, 2, 28), 25},  // no 29 February this year...
        {QStringLiteral("02/29/2000"), QDate(2026, 3, 1), 26},   // ...the new year comes on 1 March
        {QStringLiteral("02/29/2000"), QDate(2024, 2, 29), 24},
        {QStringLiteral("12/15/2026"), QDate(2026, 12, 14), 0},  // after today
        {QStringLiteral("12/14/2026"), QDate(2026, 12, 14), 0},
        {QStringLiteral("31/12/2000"), QDate(2026, 12, 14), 0},  // not a date
        {QStringLiteral("  /  /    "), QDate(2026, 12, 14), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModFunc_AgeInYears(c.birth, c.today), c.age) << c.birth.toStdString() << " on " << c.today.toString().toStdString();
}

// ModFunc_DateInRange refuses a date that cannot be read (30 February, blank mask). An empty,
// masked or unreadable bound (abc, 13/45/2026) is replaced by the date itself, so only a readable
// bound can put a date outside. Bounds are inclusive, as the row whose date equals its upper bound
// shows.
TEST(DateRules, DateInRangeTreatsMissingBoundsAsTheDateItself)
{
    const QString mask = ModFunc_EmptyDateMask();
    struct Case { QString date, lower, upper; bool result; };
    const Case cases[] = {
        {QStringLiteral("02/30/2020"), {}, {}, false},
        {QStringLiteral("  /  /    "), {}, {}, false},
        {QStringLiteral("03/14/1985"), {}, {}, true},
        {QStringLiteral("03/14/1985"), mask, mask, true},
        {QStringLiteral("12/14/2026"), {}, QStringLiteral("12/14/2026"), true},
        {QStringLiteral("12/15/2026"), {}, QStringLiteral("12/14/2026"), false},
        {QStringLiteral("1/5/2027"), {}, QStringLiteral("12/14/2026"), false},
        {QStringLiteral("12/31/1999"), QStringLiteral("01/01/2000"), {}, false},
        {QStringLiteral("1/1/2000"), QStringLiteral("01/01/2000"), QStringLiteral("1/31/2000"), true},
        {QStringLiteral("12/15/2026"), QStringLiteral("abc"), QStringLiteral("13/45/2026"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModFunc_DateInRange(c.date, c.lower, c.upper, true), c.result)
            << c.date.toStdString() << " in [" << c.lower.toStdString() << ", " << c.upper.toStdString() << "]";
}

// ModFunc_AgeAtServerDate divides the days by 365 instead of 365.25 and also rounds down: 365 days
// give 1, 364 give 0, and a birth one day ahead gives -1. Leap days therefore add up. Forty years
// before the server day are 14610 days, so 9 days fewer (14601) still divide to 40.003, and 11
// fewer (14599) to 39.997. Unreadable text and the blank mask give 0.
TEST(DateRules, AgeAtServerDateDividesTheDaysBy365)
{
    // gServerDate is a global other tests read, so it is saved here and put back at the end. The
    // server day is passed as MM/dd/yyyy text, the same form as the births.
    const QDateTime saved = gServerDate;
    gServerDate = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
    const QDate server = gServerDate.date();
    const auto text = [](const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    struct Case { QString birth; int age; };
    const Case cases[] = {
        {ModFunc_EmptyDateMask(), 0},
        {QStringLiteral("not a date"), 0},
        {text(server.addDays(-365)), 1},
        {text(server.addDays(-364)), 0},
        {text(server.addYears(-40).addDays(9)), 40},  // ahead of the calendar by about ten days at forty
        {text(server.addYears(-40).addDays(11)), 39},
        {text(server.addDays(1)), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModFunc_AgeAtServerDate(c.birth, text(server)), c.age) << c.birth.toStdString();
    gServerDate = saved;
}

// --- Service against sex and age ----------------------------------------------

TEST(ServiceRules, RulesApplyInOrderWithTheirMessages)
{
    // The messages are compared verbatim, spelling included.
    const QString male = QStringLiteral("Cannot use this service for male patient...");
    const QString newborn = QStringLiteral("Patient's age indicates that Newborn is not a valid service...");
    const QString pediatrics = QStringLiteral("Patient's age indicates that Pediatrics is not a valid service...");
    const QString obstetric =
        QStringLiteral("Patient's age indicates that this is a Pediatric case. Are you sure this is an obsteric case?");
    struct Case { QString code, sex, age; QString message; MsgResult answer; bool result; };
    // Codes 9 and 16 are refused for a male before any age rule, so 16 for a male of 10 gets the
    // male message, not the obstetric question. Code 13 is refused from age 1, and code 14 above
    // 15. Code 16 below 15 asks and follows the answer. The code is read as a rounded number after
    // leading blanks (15.5 to 16, 13.5 to 14, "9A" as 9). Sex is read in any case, an empty age
    // counts as 0, and "MED" passes every rule.
    const Case cases[] = {
        {QStringLiteral("16"), QStringLiteral("M"), QStringLiteral("10"), male, MsgResult::OK, false},  // male first
        {QStringLiteral("9"), QStringLiteral("M"), QStringLiteral("30"), male, MsgResult::OK, false},
        {QStringLiteral(" 9"), QStringLiteral("m"), QStringLiteral("30"), male, MsgResult::OK, false},
        {QStringLiteral("9A"), QStringLiteral("M"), QString(), male, MsgResult::OK, false},
        {QStringLiteral("15.5"), QStringLiteral("M"), QStringLiteral("40"), male, MsgResult::OK, false},  // rounds to 16
        {QStringLiteral("9"), QStringLiteral("F"), QStringLiteral("30"), {}, MsgResult::OK, true},
        {QStringLiteral("9"), QString(), QStringLiteral("30"), {}, MsgResult::OK, true},
        {QStringLiteral("13"), QStringLiteral("F"), QStringLiteral("0"), {}, MsgResult::OK, true},
        {QStringLiteral("13"), QStringLiteral("M"), QString(), {}, MsgResult::OK, true},
        {QStringLiteral("13"), QStringLiteral("M"), QStringLiteral("1"), newborn, MsgResult::OK, false},
        {QStringLiteral("14"), QStringLiteral("M"), QStringLiteral("15"), {}, MsgResult::OK, true},
        {QStringLiteral("14"), QStringLiteral("F"), QStringLiteral("16"), pediatrics, MsgResult::OK, false},
        {QStringLiteral("13.5"), QStringLiteral("F"), QStringLiteral("16"), pediatrics, MsgResult::OK, false},  // rounds to 14
        {QStringLiteral("16"), QStringLiteral("F"), QStringLiteral("14"), obstetric, MsgResult::Yes, true},
        {QStringLiteral("16"), QStringLiteral("F"), QStringLiteral("14"), obstetric, MsgResult::No, false},
        {QStringLiteral("16"), QString(), QString(), obstetric, MsgResult::No, false},  // an empty age is 0
        {QStringLiteral("16"), QStringLiteral("F"), QStringLiteral("15"), {}, MsgResult::OK, true},
        {QStringLiteral("16.5"), QStringLiteral("F"), QStringLiteral("20"), {}, MsgResult::OK, true},
        {QStringLiteral("MED"), QStringLiteral("M"), QStringLiteral("1"), {}, MsgResult::OK, true},
    };
    for (const Case &c : cases) {
        ScriptedMessages script;
        // Each expected message must come with an empty title and is answered with the row's
        // button.
        if (!c.message.isEmpty())
            script.expect(c.message, QString(), c.answer);
        EXPECT_EQ(ModFunc_ValidateServiceForPatient(c.code, c.sex, c.age), c.result)
            << "code '" << c.code.toStdString() << "' sex '" << c.sex.toStdString() << "' age '" << c.age.toStdString() << "'";
        EXPECT_TRUE(script.done());
    }
}

// --- Server date -------------------------------------------------------------

TEST(ServerDate, RefreshReadsTheServerClockOrFallsBackToTodayAtMidnight)
{
    // RefreshServerDate reads the server clock, which must be within 120 seconds of this
    // machine's. Once tbHospitalInfo has no rows it falls back to today at midnight. When the
    // table is gone, the failing query is absorbed with the same fallback instead of an exception.
    TestDatabase t;
    // gServerDate is made invalid first, so the valid value afterwards can only come from the
    // refresh.
    gServerDate = QDateTime();
    ModFunc_RefreshServerDate();
    ASSERT_TRUE(gServerDate.isValid());
    EXPECT_LT(qAbs(gServerDate.secsTo(QDateTime::currentDateTime())), 120);

    t.db().exec(QStringLiteral("DELETE FROM Patient_Data.tbHospitalInfo"));
    ModFunc_RefreshServerDate();
    EXPECT_EQ(gServerDate, QDateTime(QDate::currentDate(), QTime(0, 0)));

    t.db().exec(QStringLiteral("DROP TABLE Patient_Data.tbHospitalInfo"));
    gServerDate = QDateTime();
    ModFunc_RefreshServerDate();  // a failing query is no failure here
    EXPECT_EQ(gServerDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

}  // namespace tst_modfunc
