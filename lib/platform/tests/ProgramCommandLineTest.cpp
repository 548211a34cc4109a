/*
 * Checks the shared handling of program arguments against one sample usage description.
 * AnswerCommandLine either lets the program go on or names its exit status, and writes help and
 * refusals to separate streams. HelpText and UsageLine build their texts from the same
 * description, so accepted options and printed options cannot drift apart.
 */
#include "ProgramCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// An entry that starts with a dash is an option the program accepts; FILE only describes a
// positional argument, so neither FILE nor -FILE counts as a known option.
const TProgramUsage kUsage{"server",
                           "[--hidden] [FILE]",
                           "Serves things.",
                           {{"--hidden", "run without a window"}, {"FILE", "the file to serve"}},
                           "  ~/.config/server.ini"};

TEST(ProgramCommandLine, AnswersHelpRefusesUnknownOptionsAndLetsTheRestThrough)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // No value means the program should carry on. Otherwise it is the exit status: 0 after
        // help, 2 after a refused option.
        std::optional<int> status;
        bool help;    // the help text on out
        std::string err;
    };
    const std::string refusedX = "server: unknown option '--x'\nusage: server [--hidden] [FILE]\n";
    // Arguments are judged from left to right and the first deciding one wins: --help --x prints
    // help with status 0, while --x --help is refused with status 2. Options must match in full,
    // so --hid is not taken for --hidden.
    const Case cases[] = {
        {"nothing", {}, std::nullopt, false, ""},
        {"a known option and a file", {"--hidden", "plant.vrx"}, std::nullopt, false, ""},
        {"a lone dash is no option", {"-"}, std::nullopt, false, ""},
        {"a word that names an argument is no option", {"FILE"}, std::nullopt, false, ""},
        {"long help", {"--help"}, 0, true, ""},
        {"short help after a known option", {"--hidden", "-h"}, 0, true, ""},
        {"help before an unknown option", {"--help", "--x"}, 0, true, ""},
        {"unknown long option", {"--x"}, 2, false, refusedX},
        {"unknown option before help", {"--x", "--help"}, 2, false, refusedX},
        {"a prefix of a known option", {"--hid"}, 2, false,
         "server: unknown option '--hid'\nusage: server [--hidden] [FILE]\n"},
        {"an argument's name written as an option", {"-FILE"}, 2, false,
         "server: unknown option '-FILE'\nusage: server [--hidden] [FILE]\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerCommandLine(kUsage, c.arguments, out, err), c.status) << c.name;
        // Help goes only to out and a refusal only to err; the other stream must stay empty.
        EXPECT_EQ(out.str(), c.help ? HelpText(kUsage) : "") << c.name;
        EXPECT_EQ(err.str(), c.err) << c.name;
    }
}

TEST(ProgramCommandLine, HelpTextNamesWhatItDoesEveryArgumentAndTheSettings)
{
    // Descriptions start at column 16: two blanks, the name, then padding, which is 6 blanks after
    // the 8 characters of --hidden. The --help line is added by HelpText and is not part of the
    // description.
    EXPECT_EQ(HelpText(kUsage), "usage: server [--hidden] [FILE]\n"
                                "\n"
                                "Serves things.\n"
                                "\n"
                                "Arguments:\n"
                                "  --hidden      run without a window\n"
                                "  FILE          the file to serve\n"
                                "  --help, -h    print this text and exit\n"
                                "\n"
                                "Settings:\n"
                                "  ~/.config/server.ini\n");
    TProgramUsage bare = kUsage;
    bare.Synopsis.clear();
    bare.Arguments = {{"--a-very-long-option", "wraps"}};
    // Without a synopsis no blank may trail the program name.
    EXPECT_EQ(UsageLine(bare), "usage: server");
    // The name takes 2 + 20 = 22 columns and so passes column 16; its description moves to the
    // next line, indented by 16.
    EXPECT_NE(HelpText(bare).find("  --a-very-long-option\n                wraps\n"), std::string::npos) << HelpText(bare);
}

} // namespace
