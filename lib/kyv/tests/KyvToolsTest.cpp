/*
 * Pins down the exact results of small helpers for byte order, frequency texts, file names,
 * version text and the command line, including what they return for empty or malformed input. Most
 * tests are tables of literal inputs and outputs; the version and command-line tests at the end
 * take their expectations from the running test program.
 */
#include "KyvTools.h"

#include <gtest/gtest.h>

namespace {

TEST(KyvTools, ByteAndWordHelpers)
{
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(WordToHexText(171), "00AB");
    EXPECT_EQ(WordToHexText(0xFFFF), "FFFF");
    EXPECT_EQ(MakeWord(0x12, 0x34), 0x1234);
    EXPECT_EQ(MakeWord(0x1FF, 0x01), 0xFF01); // kept to 16 bits
    // 0x112 counts as 0x12 and 0x178 as 0x78, so excess bits do not spill into the neighbouring
    // byte.
    EXPECT_EQ(MakeLong(0x112, 0x34, 0x56, 0x178), 0x12345678u); // low 8 bits of each
}

TEST(KyvTools, BytesToInteger)
{
    // The first byte is the most significant: 01 02 is 1 * 256 + 2 = 258. More than four bytes
    // give 0, not a cut-off number. The explicit lengths keep zero bytes that would otherwise end
    // the literal.
    const struct {
        std::string bytes;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {std::string("\x01", 1), 1},
        {std::string("\x01\x02", 2), 258},
        {std::string("\xFF\x00\x01", 3), 0xFF0001},
        {std::string("\x80\x00\x00\x01", 4), 0x80000001u},
        {std::string("\x01\x02\x03\x04\x05", 5), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(BytesToInteger(c.bytes), c.expected);
    }
}

// Zero becomes the empty text, which BytesToInteger reads as 0 again. Zero bytes after the first
// non-zero one must stay, or 41 00 30 would turn into another number.
TEST(KyvTools, IntegerToBytesLeavesOutLeadingZeroBytesOnly)
{
    EXPECT_EQ(IntegerToBytes(4660), std::string("\x12\x34", 2));
    EXPECT_EQ(IntegerToBytes(0), "");
    EXPECT_EQ(IntegerToBytes(0x00410030), std::string("\x41\x00\x30", 3));
    EXPECT_EQ(IntegerToBytes(0xFF000000u), std::string("\xFF\x00\x00\x00", 4));
    EXPECT_EQ(BytesToInteger(IntegerToBytes(0x00ABCDEF)), 0x00ABCDEFu);
}

TEST(KyvTools, FrequencyTextsAndBack)
{
    // The unit changes to MHz at 100000. The point stands before the last three digits, but before
    // the last six in the seven-digit row. Each text must also strip back to its digits.
    const struct {
        const char* digits;
        const char* text;
    } cases[] = {
        {"468250", "468.250 MHz"},
        {"1468250", "1.468250 MHz"},
        {"12500", "12.500 kHz"},
        {"6250", "6.250 kHz"},
        {"500", ".500 kHz"},
        {"100000", "100.000 MHz"},
        {"99999", "99.999 kHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(FrequencyToText(c.digits), c.text);
        EXPECT_EQ(StripFrequencyText(c.text), c.digits);
    }
    // Not a number counts as 0, so it is written as kHz.
    EXPECT_EQ(FrequencyToText("abcd"), "a.bcd kHz");
    // Blanks and both units go, but only the first point is removed, so 1.2.3 becomes 12.3.
    EXPECT_EQ(StripFrequencyText(" 1.2.3 kHz MHz "), "12.3");
}

TEST(KyvTools, FileNameParts)
{
    EXPECT_EQ(GetFileExtension("/home/u/nets/system.vrx"), "vrx");
    EXPECT_EQ(GetFileExtension("README"), "README");
    EXPECT_EQ(GetFileExtension("/a.b/c"), "b/c"); // only the last point counts
    EXPECT_EQ(StripFileExtension("filters.old.xml"), "filters.old");
    EXPECT_EQ(StripFileExtension("README"), "README");
    // The closing slash stays with the directory, so directory plus file name gives the path back.
    EXPECT_EQ(ExtractDirectory("/home/u/a.xml"), "/home/u/");
    EXPECT_EQ(ExtractDirectory("a.xml"), "");
    EXPECT_EQ(ExtractFileName("/home/u/a.xml"), "a.xml");
    EXPECT_EQ(ExtractFileName("/home/u/"), "");
}

TEST(KyvTools, ProgramVersionText)
{
    // The last number is dropped from the normal text; a version without a point gives an empty
    // text, and a PrivateBuild entry brings the full number plus the warning.
    EXPECT_EQ(GetProgramVersionText({{"FileVersion", "2.0.14.0"}}), "2.0.14");
    EXPECT_EQ(GetProgramVersionText({{"FileVersion", "2"}}), "");
    EXPECT_EQ(GetProgramVersionText({}), "");
    EXPECT_EQ(GetProgramVersionText({{"FileVersion", "2.0.14.0"}, {"PrivateBuild", "x"}}),
              "2.0.14.0 DEVELOPMENT VERSION - NOT FOR CUSTOMERS");
}

TEST(KyvTools, BuildGivesTheVersionEntries)
{
    const TVersionInfo info = ReadVersionInfo();
    // at() throws when an entry is absent, which fails the test.
    const std::string productVersion = info.at("ProductVersion");
    EXPECT_EQ(info.at("FileVersion"), productVersion + ".0");
    EXPECT_FALSE(info.at("CompanyName").empty());
    EXPECT_FALSE(info.at("ProductName").empty());
    EXPECT_EQ(info.at("OriginalFileName"), "kyv_KyvToolsTest");
    EXPECT_EQ(info.count("SpecialBuild"), 0u); // empty entries are absent
    // Either kind of build may run this test, so the expected text follows the entry that is
    // present.
    if (info.count("PrivateBuild") == 0) {
        EXPECT_EQ(GetProgramVersionText(), productVersion);
    } else {
        EXPECT_EQ(GetProgramVersionText(), productVersion + ".0 DEVELOPMENT VERSION - NOT FOR CUSTOMERS");
    }
}

TEST(KyvTools, CommandLineTextJoinsTheArgumentsAfterTheProgram)
{
    // Taking the arguments from gtest keeps the expectation right whatever flags the test is
    // started with.
    const std::vector<std::string> argv = testing::internal::GetArgvs();
    std::string expected;
    for (size_t i = 1; i < argv.size(); ++i)
        expected += (i > 1 ? "," : "") + argv[i];
    EXPECT_EQ(GetCommandLineText(), expected);
}

} // namespace
