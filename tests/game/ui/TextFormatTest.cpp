// Number formats and case mapping of labels.
#include <gtest/gtest.h>

#include "game/ui/TextFormat.h"

namespace game {
namespace {

TEST(TextFormatTest, NumbersFollowTheirFormats) {
    // An empty format gives the short form, so 0.95f widened to double still reads "0.95". Halves
    // round away from zero, 0.25 to "0.3", and -0.01 rounded to zero drops its minus.
    struct Case {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {3, "", "3"},          {1.5, "", "1.5"},       {0.95f, "", "0.95"},   {1234.5, "#0.0", "1234.5"},
        {0.25, "#0.0", "0.3"}, {12345.678, "N0", "12,346"}, {-1234, "#,##0", "-1,234"}, {2, "F2", "2.00"},
        {-0.01, "0.0", "0.0"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " " << c.format;
    EXPECT_EQ(FormatComposite("Score {0} / {0:N0}!", 1500), "Score 1500 / 1,500!");
    // An index without an argument and an unclosed brace are copied as they stand.
    EXPECT_EQ(FormatComposite("{1} {0", 7), "{1} {0");
}

TEST(TextFormatTest, CaseMappingCoversTheGamesScripts) {
    EXPECT_EQ(ToLower("High SCORE"), "high score");
    EXPECT_EQ(ToLower("РУССКИЙ Ёж"), "русский ёж");
    EXPECT_EQ(ToLower("TIẾNG VIỆT ĐƯỢC"), "tiếng việt được");
    EXPECT_EQ(ToUpper("français über"), "FRANÇAIS ÜBER");
    EXPECT_EQ(ToUpper("日本 한국어"), "日本 한국어");
    // Bytes that are not UTF-8 pass through unchanged and the letter after them is still mapped.
    EXPECT_EQ(ToLower(std::string("\xff\xfe" "A", 3)), std::string("\xff\xfe" "a", 3));
    EXPECT_EQ(Trim("  a b \n"), "a b");
}

}  // namespace
}  // namespace game
