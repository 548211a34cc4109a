#include "TextCommandParser.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Items(const TStringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

using Words = std::vector<std::string>;

struct SplitCase {
    std::string Line;
    Words Texts;
    std::vector<bool> Quoted;
};

TEST(CommandWords, SplitLikeTheCommandLineReaderDoes)
{
    const SplitCase cases[] = {
        {"kyv get -d5 1.650\r\n", {"kyv", "get", "-d5", "1.650"}, {false, false, false, false}},
        {"  open\tCOM1   9600 \r\n", {"open", "COM1", "9600"}, {false, false, false}},
        {"", {}, {}},
        {"   \r\n", {}, {}},
        // The ESC that the line reader leaves of an arrow key separates like a blank.
        {"\x1b\r\n", {}, {}},
        {"open\x1b\x7f" "COM1", {"open", "\x7f" "COM1"}, {false, false}},
        {"kyv set \"Modem Name\" \"New modem 5\"\r\n", {"kyv", "set", "Modem Name", "New modem 5"},
         {false, false, true, true}},
        {"say \"a \"\"quoted\"\" word\"", {"say", "a \"quoted\" word"}, {false, true}},
        {"\"\"", {""}, {true}},
        {"\"\"\"\"", {"\""}, {true}},
        // Text right after a closing quote begins the next word; a quote inside a word is text.
        {"\"ab\"cd", {"ab", "cd"}, {true, false}},
        {"ab\"cd\"", {"ab\"cd\""}, {false}},
        // An unclosed quote runs to the end of the line, without its line end.
        {"set \"open end \r\n", {"set", "open end "}, {false, true}},
        {"set \"-a", {"set", "-a"}, {false, true}},
        // A NUL byte ends the line.
        {std::string("kyv\0get", 7), {"kyv"}, {false}},
        {std::string("\"a\0b\"", 5), {"a"}, {true}},
        // Bytes above 127 belong to words.
        {"n\xE4me \xFF", {"n\xE4me", "\xFF"}, {false, false}},
    };
    for (const auto& c : cases) {
        const auto words = SplitCommandWords(c.Line);
        Words texts;
        std::vector<bool> quoted;
        for (const auto& word : words) {
            texts.push_back(word.Text);
            quoted.push_back(word.Quoted);
        }
        EXPECT_EQ(texts, c.Texts) << c.Line;
        EXPECT_EQ(quoted, c.Quoted) << c.Line;
    }
}

struct ParseCase {
    std::string Text;
    Words Lines;
    Words Switches;
};

TEST(TextCommandParser, SeparatesSwitchesFromWords)
{
    const ParseCase cases[] = {
        {"kyv\r\nget\r\n-d5\r\n-s0\r\n-a\r\n1.650\r\n", {"kyv", "get", "1.650"}, {"-d5", "-s0", "-a"}},
        // A negative number is a value given as a word.
        {"set\r\n-5\r\n1.234\r\n", {"set", "-5", "1.234"}, {}},
        {"-12\n-\n-0\n-x5\n", {"-12"}, {"-", "-0", "-x5"}},
        // Lines end with CR LF, CR or LF; an empty line stays a word.
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}, {}},
        // Hexadecimal is no number here, so "-$10" is a switch.
        {"-$10\r\n-0x10\r\n", {}, {"-$10", "-0x10"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        TTextCommandParser parser(c.Text);
        EXPECT_EQ(Items(parser.Lines), c.Lines) << c.Text;
        EXPECT_EQ(Items(parser.Switches), c.Switches) << c.Text;
    }
}

TEST(TextCommandParser, QuotedWordsOfACommandLineAreNeverSwitches)
{
    TTextCommandParser parser(SplitCommandWords("kyv set -a \"Modem Name\" \"-x\" \"\" -7 -d3\r\n"));
    EXPECT_EQ(Items(parser.Lines), (Words {"kyv", "set", "Modem Name", "-x", "", "-7"}));
    EXPECT_EQ(Items(parser.Switches), (Words {"-a", "-d3"}));
    // The same words as lines of a text lose their quoting, and a quoted line break with them.
    TTextCommandParser fromText("kyv\r\nset\r\n-x\r\n");
    EXPECT_EQ(Items(fromText.Switches), (Words {"-x"}));
    TTextCommandParser multiLine(SplitCommandWords("set \"two\rlines\""));
    EXPECT_EQ(Items(multiLine.Lines), (Words {"set", "two\rlines"}));
}

TEST(TextCommandParser, SwitchValues)
{
    const struct {
        Words Switches;
        const char* Prefix;
        int32_t Value;
    } cases[] = {
        {{"-d5", "-s0", "-a"}, "-d", 5},
        {{"-d5", "-s0", "-a"}, "-s", 0},
        {{"-a"}, "-d", 0},
        {{}, "-d", 0},
        {{"-d65535"}, "-d", 65535},
        {{"-d65536"}, "-d", 0},
        {{"-d123456"}, "-d", 0},
        {{"-dx"}, "-d", 0},
        {{"-d"}, "-d", 0},
        {{"-d-5"}, "-d", -5},
        {{"-d-1234"}, "-d", -1234},
        {{"-d-12345"}, "-d", 0},
        {{"-d00012"}, "-d", 12},
        {{"-d7", "-d9"}, "-d", 7},
        // Letter case counts.
        {{"-D7"}, "-d", 0},
        {{"-dx", "-d9"}, "-d", 0},
    };
    for (const auto& c : cases) {
        TStringList switches;
        for (const auto& s : c.Switches)
            switches.Add(s);
        EXPECT_EQ(GetSwitchValue(c.Prefix, switches), c.Value) << c.Prefix << " " << (c.Switches.empty() ? "" : c.Switches[0]);
    }
}

TEST(SettingTexts, StopBits)
{
    const struct {
        const char* Settings;
        TdStopBits StopBits;
        const char* Text;
    } cases[] = {
        {"8N1", sbOne, "1"},          {"8N1.5", sbOnePointFive, "1.5"}, {"8N2", sbTwo, "2"},
        {"7O1.5", sbOnePointFive, "1.5"}, {"8E2x", sbTwo, "2"},     {"8N1.50", sbOne, "1"},
        {"", sbOne, "1"},             {"8N", sbOne, "1"},               {"8N3", sbOne, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopBitsFromSettings(c.Settings), c.StopBits) << c.Settings;
        EXPECT_EQ(StopBitsToText(StopBitsFromSettings(c.Settings)), c.Text) << c.Settings;
    }
    EXPECT_EQ(StopBitsToText(static_cast<TdStopBits>(9)), "1");
}

TEST(SettingTexts, ParityAndPortName)
{
    const struct {
        char Letter;
        TdParityBits Parity;
        const char* Text;
    } cases[] = {
        {'E', pbEven, "E"}, {'e', pbEven, "E"},     {'O', pbOdd, "O"},      {'o', pbOdd, "O"},
        {'M', pbMark, "M"}, {'m', pbMark, "M"},     {'S', pbSpace, "S"},    {'s', pbSpace, "S"},
        {'N', pbNoParity, "N"}, {'x', pbNoParity, "N"}, {'\0', pbNoParity, "N"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParityFromLetter(c.Letter), c.Parity) << c.Letter;
        EXPECT_EQ(ParityToText(ParityFromLetter(c.Letter)), c.Text) << c.Letter;
    }
    EXPECT_EQ(ParityToText(static_cast<TdParityBits>(5)), "?");
    EXPECT_EQ(PortNameFromNumber(12), "COM12");
    EXPECT_EQ(PortNameFromNumber(1), "COM1");
}

} // namespace
