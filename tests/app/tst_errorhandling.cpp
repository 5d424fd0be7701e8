/*
 * Checks the application's error module and what happens when an exception escapes a button's
 * handler. The first two tests call modErrorHandling_ErrorText and modErrorHandling_RaiseError
 * directly and compare the VbError number, source and description they produce. The third builds a
 * small window and clicks its button three times. It uses ScriptedMessages to check that each
 * escaped exception shows the expected message in order, while the window and its typed text
 * survive.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/modErrorHandling.h"
#include "platform/db/Recordset.h"
#include "support/ScriptedMessages.h"

namespace tst_errorhandling {

TEST(ErrorHandling, EveryNumberHasTheUnknownErrorText)
{
    // Covers zero, a negative, a small value and INT32_MAX, so the text must not depend on the
    // number.
    for (int32_t number : {9999, 0, -1, 5, 2147483647})
        EXPECT_EQ(modErrorHandling_ErrorText(number), QStringLiteral("An unknown error has occurred!")) << number;
}

TEST(ErrorHandling, RaisedErrorCarriesNumberSourceAndText)
{
    struct Case { int32_t given; const char *source; int32_t raised; const char *text; };
    // The raised number is the given one plus -2147221504, so 0 gives -2147221504 and 9999 gives
    // -2147211505 in the first two rows.
    const Case cases[] = {
        {9999, "clsSearchRecord:Update Method", -2147221504 + 9999, "An unknown error has occurred!"},
        {9999, "clsSearchRecord:Hospnum Property Get", -2147211505, "An unknown error has occurred!"},
        {0, "clsPhysicalExam:Save Method", -2147221504, "An unknown error has occurred!"},
        // The 32-bit addition overflows: the platform's overflow error instead.
        {-2147483647, "clsSearchRecord:AddNew Method", 6, "Overflow"},
    };
    for (const Case &c : cases) {
        try {
            modErrorHandling_RaiseError(c.given, QString::fromLatin1(c.source));
            ADD_FAILURE() << "did not raise for " << c.given;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), c.raised) << c.given;
            EXPECT_EQ(e.source(), QString::fromLatin1(c.source));
            EXPECT_EQ(e.description(), QString::fromLatin1(c.text));
        }
    }
}

TEST(ErrorHandling, WhatEscapesAHandlerIsToldAndTheWindowStaysWithItsEntries)
{
    // A window whose button's work throws, clicked as a user clicks it.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *typed = new QLineEdit(QStringLiteral("typed before the click"));
    auto *button = new QPushButton(QStringLiteral("Save"));
    layout->addWidget(typed);
    layout->addWidget(button);
    int clicks = 0;
    // Each click throws a different kind: a DbError, then a std::exception, then a plain int, so
    // all three message forms in the script are exercised.
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1)
            throw platform::DbError(QStringLiteral("database is locked"));
        if (clicks == 2)
            throw std::runtime_error("out of paper");
        throw 42;
    });
    window.show();

    const QString kept = QStringLiteral("\nThe window stays open with everything typed in it.");
    ScriptedMessages script;
    script.expect(QStringLiteral("This could not be done: database is locked") + kept)
        .expect(QStringLiteral("This could not be done: out of paper") + kept)
        .expect(QStringLiteral("This could not be done: an unknown error") + kept);
    // Three clicks match the three scripted messages in order, and done() is false if any expected
    // message was not shown.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(typed->text(), QStringLiteral("typed before the click"));
}

}  // namespace tst_errorhandling
