#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "platform/ControlNumber.h"
#include "platform/fields/Builder.h"
#include "support/Paste.h"
#include "support/Printers.h"

namespace tst_controlnumber {

using platform::foldControlNumber;
using platform::readControlNumber;

namespace {

// The characters that show nothing, and the blanks, that were taken for part
// of a number.
struct Invisible {
    char32_t code;
    const char *name;
};
const Invisible kInvisibles[] = {
    {0x200B, "zero-width space"}, {0x200C, "zero-width non-joiner"}, {0x200D, "zero-width joiner"},
    {0x2060, "word joiner"},      {0xFEFF, "byte-order mark"},       {0x00AD, "soft hyphen"},
    {0x200E, "left-to-right mark"}, {0x202E, "right-to-left override"}, {0x0007, "bell"},
    {0x0009, "tab"},              {0x000A, "line end"},              {0x007F, "delete"},
    {0xFE0F, "variation selector"}, {0x034F, "combining grapheme joiner"}, {0x3164, "Hangul filler"},
    {0x2028, "line separator"},   {0xE0041, "tag letter A"},
    // A control number holds no blank either.
    {0x0020, "blank"}, {0x00A0, "no-break space"}, {0x202F, "narrow no-break space"}, {0x3000, "ideographic space"},
    {0x2007, "figure space"},
};

QString ucs(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

// "C-26004" with `c` before it, inside it (after "C-26") and after it.
QStringList placed(const QString &c)
{
    return {c + QStringLiteral("C-26004"), QStringLiteral("C-26") + c + QStringLiteral("004"), QStringLiteral("C-26004") + c};
}

}  // namespace

TEST(ControlNumber, WhatShowsNothingAndBlanksAreLeftOutWhereverTheyStand)
{
    for (const Invisible &i : kInvisibles)
        for (const QString &typed : placed(ucs(i.code))) {
            const auto reading = readControlNumber(typed);
            EXPECT_EQ(reading.text, QStringLiteral("C-26004")) << i.name;
            EXPECT_FALSE(reading.refused()) << i.name << ": " << reading.refusal.toStdString();
        }
    // A number of invisibles alone is a blank number, not a refused one.
    const auto blank = readControlNumber(ucs(0x200B) + ucs(0xFEFF) + QStringLiteral(" "));
    EXPECT_EQ(blank.text, QString());
    EXPECT_FALSE(blank.refused());
}

TEST(ControlNumber, CompatibilityFormsAndSmallLettersReadAsTheNumberTheyShow)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("Ｃ－２６００４"), QStringLiteral("C-26004")},  // fullwidth, hyphen too
        {QStringLiteral("C-２６００４"), QStringLiteral("C-26004")},
        {QStringLiteral("c-26004"), QStringLiteral("C-26004")},
        {QStringLiteral("ｃ-26004"), QStringLiteral("C-26004")},  // fullwidth small letter
        {QStringLiteral("\u00A0C-26004\u3000"), QStringLiteral("C-26004")},  // no-break and ideographic blanks
        {QStringLiteral("C-2600\u2074"), QStringLiteral("C-26004")},  // superscript four
        {QStringLiteral("C-2600\u2463"), QStringLiteral("C-26004")},  // circled four
        {QStringLiteral("C 26\u00A0004"), QStringLiteral("C26004")},  // blanks inside are left out
        {QStringLiteral("q-0013 "), QStringLiteral("Q-0013")},
    };
    for (const auto &[typed, read] : cases) {
        const auto reading = readControlNumber(typed);
        EXPECT_EQ(reading.text, read) << typed.toStdString();
        EXPECT_FALSE(reading.refused()) << typed.toStdString();
    }
}

TEST(ControlNumber, ALetterThatOnlyLooksLatinIsRefusedInWordsNamingIt)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("\u0421-26004"), QStringLiteral("U+0421")},  // Cyrillic capital es
        {QStringLiteral("C-2600\u0417"), QStringLiteral("U+0417")},  // Cyrillic ze for a three
        {QStringLiteral("\u03A1-26004"), QStringLiteral("U+03A1")},  // Greek capital rho
        {QStringLiteral("C-26004\u0301"), QStringLiteral("U+0301")},  // an accent over the last digit
        {QStringLiteral("\u00C7-26004"), QStringLiteral("U+00C7")},
        {QStringLiteral("C-26004\U0001F600"), QStringLiteral("U+1F600")},
        {QStringLiteral("C-\uE000"), QStringLiteral("U+E000")},  // private use: shows as anything
    };
    for (const auto &[typed, code] : cases) {
        const auto reading = readControlNumber(typed);
        EXPECT_TRUE(reading.refused()) << typed.toStdString();
        EXPECT_TRUE(reading.refusal.contains(code)) << reading.refusal.toStdString();
        EXPECT_TRUE(reading.refusal.contains(QStringLiteral("letters A to Z"))) << reading.refusal.toStdString();
    }
}

// The box shows what is typed, pasted or written folded, so what the clerk
// sees is what the checks and the save send; its typing limit counts that.
TEST(ControlNumber, ABoxShowsTypedPastedAndWrittenTextFolded)
{
    QLineEdit *box = platform::fields::textBox(QStringLiteral("txtControlNo"), 10);
    platform::keepControlNumberReadable(box);
    box->show();
    const QString zwsp = ucs(0x200B);

    typeCharacters(box, QStringLiteral("c-26") + zwsp + QStringLiteral(" ００4") + ucs(0xFEFF));
    EXPECT_EQ(box->text(), QStringLiteral("C-26004"));
    EXPECT_EQ(box->cursorPosition(), 7);

    for (const PasteRoad road : {PasteRoad::CtrlV, PasteRoad::ContextMenu, PasteRoad::Drop, PasteRoad::MiddleButton}) {
        if (!canPasteBy(road))
            continue;
        box->clear();
        // Eleven characters pasted, seven shown: within the limit of ten.
        EXPECT_TRUE(pasteBy(road, box, QStringLiteral("C-2") + zwsp + zwsp + zwsp + zwsp + QStringLiteral("6004")))
            << pasteRoadName(road);
        EXPECT_EQ(box->text(), QStringLiteral("C-26004")) << pasteRoadName(road);
    }
    // Pasted into the middle, the caret stays after what was pasted.
    box->setText(QStringLiteral("C-004"));
    box->setCursorPosition(2);
    EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, box, zwsp + QStringLiteral("２") + ucs(0x00AD) + QStringLiteral("6")));
    EXPECT_EQ(box->text(), QStringLiteral("C-26004"));
    EXPECT_EQ(box->cursorPosition(), 4);

    // Written by code (a stored number, a search row), the same.
    box->setText(QStringLiteral("c-26\u3000004") + zwsp);
    EXPECT_EQ(box->text(), QStringLiteral("C-26004"));
    // A letter that only looks Latin stays in sight for the check to name.
    box->setText(QStringLiteral("\u0421-26004"));
    EXPECT_EQ(box->text(), QStringLiteral("\u0421-26004"));
    EXPECT_EQ(foldControlNumber(box->text()), box->text());
    delete box;
}

}  // namespace tst_controlnumber
