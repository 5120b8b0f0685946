/*
 * Checks that SingleLineText joins words across a run of line breaks, with the blanks around it,
 * into one blank, drops breaks at either end, and leaves unbroken text alone.
 */
#include "SingleLineText.h"

#include <gtest/gtest.h>

using namespace endomira;

TEST(SingleLineText, LineBreaksBecomeOneBlankBetweenWords) {
    const struct {
        QString In, Out;
    } cases[] = {
        {"Rua A\nSão Paulo", "Rua A São Paulo"},
        {"Rua A\r\n\r\nSão Paulo", "Rua A São Paulo"},
        {"Rua A, \nSão Paulo", "Rua A, São Paulo"},
        {"Rua A\n São Paulo", "Rua A São Paulo"},
        {"\nRua A\n", "Rua A"},
        {QStringLiteral("a\u2028b\u2029c\u0085d\ve\ff"), "a b c d e f"},
        {"sem quebra", "sem quebra"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SingleLineText(c.In), c.Out) << qPrintable(c.In);
        // HasLineBreak must be true exactly when joining changed the text.
        EXPECT_EQ(HasLineBreak(c.In), c.In != c.Out) << qPrintable(c.In);
        EXPECT_FALSE(HasLineBreak(SingleLineText(c.In)));
    }
}
