// On/off words come from the identifier file, whatever words it uses, and replies are read by
// their value.
#include "KYVSwitchWords.h"

#include "IdentifierFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(KYVSwitchWordsTest, WordsAreTheParametersOwn)
{
    const ScopedIdentifierFile sample;
    const struct {
        uint16_t id;
        std::string on;
        std::string off;
    } cases[] = {
        {0x1C00, "Yes", "No"},  // 1.3072 Save User Settings
        {0x1C11, "Yes", "No"},  // 1.3089 Initialize Radio
        {0x1C12, "Yes", "No"},  // 1.3090 Reset
        {0x130F, "ON", "OFF"},  // 1.783 Programming Mode
        {0x1C13, "True", "False"}, // 1.3091: no choices in the file, a BOOLEAN's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SwitchWord(c.id, true), c.on);
        EXPECT_EQ(SwitchWord(c.id, false), c.off);
    }
}

TEST(KYVSwitchWordsTest, AnotherFileGivesItsOwnWords)
{
    TTempFolder folder;
    FixtureDefinition initialize{"1.3089", "Initialize Radio", "BOOLEAN", "0", "1", "STATIC", {"\\00", "\\01"},
                                 {"Off", "On"}};
    folder.WriteFile("VarovUZA.ID", FixtureFile({initialize}));
    const ScopedIdentifierFile fixture(folder.File("VarovUZA.ID"));
    EXPECT_EQ(SwitchWord(0x1C11, true), "On");
    EXPECT_TRUE(SameParameterValue(0x1C11, "On", "on"));
    EXPECT_FALSE(SameParameterValue(0x1C11, "On", "Yes"));
}

TEST(KYVSwitchWordsTest, RepliesCompareByValue)
{
    const ScopedIdentifierFile sample;
    const struct {
        uint16_t id;
        std::string sent;
        std::string reply;
        bool same;
    } cases[] = {
        {0x1C11, "Yes", "Yes", true},
        {0x1C11, "Yes", "yes", true},   // choices ignore letter case
        {0x1C11, "Yes", "No", false},
        {0x1C11, "No", "", false},      // a failed write gives no reply, which is no value
        {0x1C11, "Yes", "True", false}, // not a word of this parameter
        {0x1190, "5", "05", true},      // 1.400: the same number
        {0x1190, "5", "6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent + " / " + c.reply);
        EXPECT_EQ(SameParameterValue(c.id, c.sent, c.reply), c.same);
    }
}

} // namespace
