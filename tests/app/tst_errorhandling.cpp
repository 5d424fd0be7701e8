#include <gtest/gtest.h>

#include "app/modErrorHandling.h"

TEST(ErrorHandling, EveryNumberHasTheUnknownErrorText)
{
    for (int32_t number : {9999, 0, -1, 5, 2147483647})
        EXPECT_EQ(modErrorHandling_ErrorText(number), QStringLiteral("An unknown error has occurred!")) << number;
}

TEST(ErrorHandling, RaisedErrorCarriesNumberSourceAndText)
{
    struct Case { int32_t given; const char *source; int32_t raised; const char *text; };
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
