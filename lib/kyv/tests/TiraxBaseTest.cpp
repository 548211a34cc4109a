/*
 * Pins down exact results of small helpers for hex and checksum texts, backslash escapes,
 * splitting, time stamps, the program path, messages and colours. Tables set odd inputs beside
 * plain ones and compare with literal results. Escapes and time stamps are also sent there and
 * back, which brings out the texts that do not survive. The message tests put scripted or failing
 * hooks in place of the user interaction, so the answers come from the test and not from a dialog.
 */
#include "TiraxBase.h"

#include "ByteValues.h"
#include "Exception.h"
#include "ProgramFolder.h"
#include "ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

using namespace TiraxBase;

namespace {

TEST(TiraxBaseHex, FixedWidthKeepsLeadingDigits)
{
    // digits is an exact width, not a minimum: short numbers get zeros in front, and long ones
    // lose their low digits, so 0x1234 at width 2 is "12" and not "34".
    struct Case {
        uint32_t value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {0x1234, 2, "12"},
        {0x1234, 6, "001234"},
        {0xABC, 4, "0ABC"},
        {0xFFFFFFFF, 1, "F"},
        {0x1234, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToHexFixed(c.value, c.digits), c.text) << c.text;
}

TEST(TiraxBaseHex, HexStringCheckIgnoresCase)
{
    EXPECT_TRUE(IsHexString(""));
    EXPECT_TRUE(IsHexString("09afAF"));
    EXPECT_FALSE(IsHexString("12G4"));
    // StringHexToInt accepts backslashes, but this check does not.
    EXPECT_FALSE(IsHexString("\\1A"));
    EXPECT_FALSE(IsHexString(" 1"));
}

TEST(TiraxBaseHex, HexTextToNumber)
{
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Backslashes are skipped and the remaining digits read as one number, so \1a\2B is 0x1A2B and
    // backslashes alone are 0.
    const Case cases[] = {
        {"\\1a\\2B", 0x1A2B},
        {"", 0},
        {"\\\\", 0},
        {"ffffffff", 0xFFFFFFFF},
        {"123456789", 0x23456789}, // low 32 bits kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHexToInt(c.text), c.value) << c.text;
}

TEST(TiraxBaseHex, BadHexTextRaisesWithConvertedText)
{
    // The message shows the text after its backslashes were taken out and its letters raised:
    // \ab\x is reported as ABX.
    const std::pair<const char*, const char*> cases[] = {
        {"12G4", "12G4"},
        {"\\ab\\x", "ABX"},
        {"-1", "-1"},
    };
    for (const auto& [text, shown] : cases) {
        try {
            StringHexToInt(text);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, std::string("Exception Error => Invalid HexString '") + shown +
                                     "' => [TiraxBase::StringHexToInt]");
        }
    }
}

TEST(TiraxBaseHex, RandomHexStringHasAskedLength)
{
    std::srand(7);
    for (int digits : {4, 8, 128, 1, 5, 0}) {
        const std::string text = RandomHexString(digits);
        EXPECT_EQ(text.size(), static_cast<size_t>(digits));
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    }
    // A negative length counts as 0 instead of turning into a huge size.
    EXPECT_EQ(RandomHexString(-3), "");
}

TEST(TiraxBaseCrc, CatalogueChecksOf123456789)
{
    const std::string check = "123456789";
    EXPECT_EQ(strCountCRC(check, 0xFFFF, 0x1021, 1, 1, 0), "6F91");      // MCRF4XX, the frame checksum
    EXPECT_EQ(strCountCRC(check, 0xFFFF, 0x8005, 1, 1, 0), "6F91");      // the polynomial is fixed
    // The last argument is XORed onto the finished value: 0x6F91 ^ 0xFFFF is 0x906E, which
    // strCountCRCX25 gives as well.
    EXPECT_EQ(strCountCRC(check, 0xFFFF, 0x1021, 1, 1, 0xFFFF), "906E");
    EXPECT_EQ(strCountCRCX25(check), "906E");
    EXPECT_EQ(strCountCRC(check, 0xFFFF, 0x1021, 0, 0, 0), "29B1");      // CCITT-FALSE
    EXPECT_EQ(strCountCRC(check, 0x0000, 0x1021, 0, 0, 0), "31C3");      // XMODEM
    EXPECT_EQ(strCountCRC(check, 0xFFFF, 0x1021, 2, 2, 0), "29B1");      // only 1 counts as set
    EXPECT_EQ(CountCRC(reinterpret_cast<const unsigned char*>(check.data()), 9, 0xFFFF, 0, 1, 1, 0), 0x6F91);
}

TEST(TiraxBaseCrc, NoBytesGiveTheInitialValueTransformed)
{
    EXPECT_EQ(strCountCRCX25(""), "0000");
    EXPECT_EQ(strCountCRC("", 0x1234, 0x1021, 0, 0, 0), "1234");
    // A null pointer counts as no data, whatever the length says.
    EXPECT_EQ(CountCRC(nullptr, 5, 0xFFFF, 0x1021, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(strCountCRC(std::string(1, '\0'), 0, 0x1021, 0, 0, 0), "0000");
}

TEST(TiraxBaseEscape, DecodeReplacesOnlyCompleteEscapes)
{
    // An escape is a backslash and two hex digits. In A\41\4 the first gives A and the second, a
    // digit short, stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"A\\41\\4", "AA\\4"},
        {"\\zz", "\\zz"},
        {"\\4", "\\4"},
        {"\\c8\\0a", "\xC8\n"},
        {"\\\\41", "\\A"}, // the first backslash is not followed by hex digits
        {"", ""},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(DecodeEscapedText(text), decoded) << text;
}

TEST(TiraxBaseEscape, EncodeEscapesByMode)
{
    const std::string sample = "A\n\xC8";
    struct Case {
        uint8_t mode;
        std::string text;
        std::string charset;
        std::string encoded;
    };
    // Mode 0 escapes high bytes and mode 1 control characters as well; mode 2 keeps letters,
    // digits, blanks and tabs; mode 3 keeps only the characters of charset; mode 4 keeps nothing.
    // Modes 5 and 7 give an empty text, not the input.
    const Case cases[] = {
        {0, sample, "", "A\n\\C8"},
        {1, sample, "", "A\\0A\\C8"},
        {4, sample, "", "\\41\\0A\\C8"},
        {7, sample, "", ""},
        {5, sample, "", ""},
        {2, "a Z\t9_-\\", "", "a Z\t9\\5F\\2D\\5C"},
        {3, "abc,d", "ab", "ab\\63\\2C\\64"},
        {0, "\\41", "", "\\41"}, // a backslash is not escaped by modes 0 and 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeEscapedText(c.text, c.mode, c.charset), c.encoded) << int(c.mode) << " " << c.text;
}

TEST(TiraxBaseEscape, EscapedTextsRoundTrip)
{
    const std::string bytes = AllByteValues();
    // These modes escape the backslash itself, mode 3 because xyz does not contain it, so a
    // backslash in the result can only start an escape.
    for (uint8_t mode : {2, 3, 4})
        EXPECT_EQ(DecodeEscapedText(EncodeEscapedText(bytes, mode, "xyz")), bytes) << int(mode);
    EXPECT_EQ(EncodeEscapedText("abc", 4, ""), "\\61\\62\\63");

    std::string noBackslash = bytes;
    // Works by position: the byte with value 0x5C is taken to sit at index 0x5C.
    noBackslash.erase(static_cast<size_t>('\\'), 1);
    for (uint8_t mode : {0, 1})
        EXPECT_EQ(DecodeEscapedText(EncodeEscapedText(noBackslash, mode, "")), noBackslash) << int(mode);
}

TEST(TiraxBaseEscape, BackslashBeforeHexDoesNotSurviveModesZeroAndOne)
{
    // Mode 1 leaves \41 as it is, and decoding then takes it for the escape of A; text that may
    // hold backslashes needs another mode.
    EXPECT_EQ(DecodeEscapedText(EncodeEscapedText("\\41", 1, "")), "A");
}

TEST(TiraxBaseSplit, PiecesBetweenSeparators)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // A separator in last place does not split: "a,b," ends in the piece "b,", and "," alone is a
    // piece. One in front gives an empty first piece.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b,"}},
        {",a", {"", "a"}},
        {",", {","}},
        {"", {}},
        {"abc", {"abc"}},
    };
    TStringList list;
    // Shows that a call replaces the list; the later cases rely on it, as they share the list.
    list.Add("stale");
    for (const Case& c : cases) {
        SplitString(',', c.text, list);
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.pieces) << c.text;
    }
}

TEST(TiraxBaseTime, TimeStampRoundTrip)
{
    const TDateTime stamp = ComposeDateTime(EncodeDate(2024, 1, 31), EncodeTime(7, 5, 9, 4));
    EXPECT_EQ(DateTimeToText(stamp), "20240131 07:05:09:004");
    EXPECT_EQ(TimeToText(stamp), "07:05:09:004");
    EXPECT_EQ(DateToText("-", stamp), "2024-01-31");
    EXPECT_DOUBLE_EQ(TimeStampText("20240131 07:05:09:004"), stamp);
    EXPECT_EQ(TimeStampText("20240131 07:05:09:00"), 0.0); // 20 characters

    // Before 1899-12-30 the time of day still counts forward.
    const TDateTime old = ComposeDateTime(EncodeDate(1850, 6, 1), EncodeTime(18, 0, 0, 0));
    EXPECT_EQ(DateTimeToText(old), "18500601 18:00:00:000");
    EXPECT_DOUBLE_EQ(TimeStampText(DateTimeToText(old)), old);
}

TEST(TiraxBaseTime, UnreadableOrImpossibleStamps)
{
    EXPECT_EQ(TimeStampText("20240131-07:05:09:004"), 0.0);
    EXPECT_EQ(TimeStampText("2024013x 07:05:09:004"), 0.0);
    EXPECT_EQ(TimeStampText("20240131 07:05:09 004"), 0.0);
    // The layout is right here, but month 13 and hour 25 do not exist; that throws, while a wrong
    // layout gives 0.
    EXPECT_THROW(TimeStampText("20241331 07:05:09:004"), EConvertError);
    EXPECT_THROW(TimeStampText("20240131 25:05:09:004"), EConvertError);

    // Without a fallback: every one of them is no time stamp, the first day written is one.
    for (const char* text : {"20240131-07:05:09:004", "2024110X 14:25:09:481", "20240131 07:05:09:00",
                             "20241331 07:05:09:004", "20240131 25:05:09:004", ""}) {
        // 7 is a marker that shows a refused text leaves stamp untouched.
        TDateTime stamp = 7;
        EXPECT_FALSE(TryTimeStampText(text, stamp)) << text;
        EXPECT_EQ(stamp, 7.0) << text;
    }
    TDateTime stamp = 7;
    // 0 is a real time stamp, so the 0.0 of TimeStampText can mean two things; the return value
    // here tells them apart.
    EXPECT_TRUE(TryTimeStampText(DateTimeToText(0), stamp));
    EXPECT_EQ(stamp, 0.0);
}

TEST(TiraxBaseProgram, ProgramPathIsTheProgramFolder)
{
    SetProgramFolderForTests("/opt/tirax");
    EXPECT_EQ(GetProgramPath(), "/opt/tirax/");
    SetProgramFolderForTests("");
    EXPECT_EQ(GetProgramPath(), ProgramFolder());
    EXPECT_EQ(GetProgramPath().back(), '/');
}

struct MessageFixture : ::testing::Test {
    using Kind = UserInteraction::MessageKind;
    // Has to stand before scope, whose initializer reads it; members are initialized in the order
    // of declaration.
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope{hooks};
};

TEST_F(MessageFixture, MessagesGoToHooksWithTheirKinds)
{
    EXPECT_TRUE(ShowErrorMessage("broken"));
    EXPECT_TRUE(ShowInfoMessage("done"));
    hooks->QueueYesNo(true);
    hooks->QueueYesNo(false);
    hooks->QueueYesNo(true);
    EXPECT_TRUE(AskYesNo("sure?", 1));
    EXPECT_FALSE(AskYesNo("really?", 0));
    EXPECT_TRUE(AskYesNo("again?", 2));

    const auto calls = hooks->Calls();
    ASSERT_EQ(calls.size(), 5u);
    // The second argument of AskYesNo picks the kind: 1 gives a warning, 0 and 2 a confirmation.
    const Kind kinds[] = {Kind::Error, Kind::Information, Kind::Warning, Kind::Confirmation, Kind::Confirmation};
    const char* texts[] = {"broken", "done", "sure?", "really?", "again?"};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].messageKind, kinds[i]) << i;
        EXPECT_EQ(calls[i].text, texts[i]);
    }
}

TEST_F(MessageFixture, InputTextUsesPromptInputAndEditsInPlace)
{
    std::string value = "old";
    hooks->QueueInput("new");
    EXPECT_TRUE(InputText("Name", value));
    EXPECT_EQ(value, "new");
    // No value stands for a cancelled dialog: the call returns false and value keeps "new".
    hooks->QueueInput(std::nullopt);
    EXPECT_FALSE(InputText("Name", value));
    EXPECT_EQ(value, "new");

    const auto calls = hooks->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, "Name");
    EXPECT_EQ(calls[0].text, "Input");
}

// Hooks that fail on every call, like a dialog that cannot be shown.
class FailingHooks : public UserInteraction {
public:
    void ShowMessage(MessageKind, const std::string&) override { throw Exception("no display"); }
    bool AskYesNo(MessageKind, const std::string&) override { throw std::runtime_error("no display"); }
    // An int is no std::exception, so a handler for that type would let this one through.
    bool InputText(const std::string&, const std::string&, std::string&) override { throw 42; }
    void EndApplication() override {}
};

TEST(TiraxBaseMessages, FailureInsideGivesFalse)
{
    ScopedUserInteraction scope(std::make_shared<FailingHooks>());
    std::string value = "kept";
    EXPECT_FALSE(ShowErrorMessage("x"));
    EXPECT_FALSE(ShowInfoMessage("x"));
    // A question that could not be shown reads like a No.
    EXPECT_FALSE(AskYesNo("x", 1));
    EXPECT_FALSE(InputText("x", value));
    EXPECT_EQ(value, "kept");
}

TEST(TiraxBaseColor, ColourIsRedGreenBlueIgnoringSpare)
{
    TRGBColor color;
    EXPECT_EQ(color.GetColor(), 0u);
    color.SetColor(0x12, 0x34, 0x56, 0xFF);
    // Red is the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) is 0x563412. Spare is stored but
    // left out.
    EXPECT_EQ(color.GetColor(), 0x563412u);
    EXPECT_EQ(color.Spare, 0xFF);
    color.SetColor(255, 255, 255, 0);
    EXPECT_EQ(color.GetColor(), 0xFFFFFFu);
    // A system colour number loses its high byte.
    color.SetColorNumber(0xFF00000Fu);
    EXPECT_EQ(color.GetColor(), 0x00000Fu);
    // The high byte 0xFF is dropped, not moved into Spare, which is reset.
    EXPECT_EQ(color.Spare, 0);
}

TEST(TiraxBaseConstants, ControlCharacterTexts)
{
    EXPECT_EQ(STX, "\x02");
    EXPECT_EQ(ETX, "\x03");
    EXPECT_EQ(CR, "\r");
    EXPECT_EQ(LF, "\n");
}

} // namespace
