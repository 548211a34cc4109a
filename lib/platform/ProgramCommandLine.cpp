/*
 * Answers a help request or an unknown option from a usage description and otherwise lets the
 * program go on. The scan stops at the first argument that settles the matter, so the order of the
 * arguments decides between help and refusal. Usage errors reuse the line that heads the help
 * text.
 */
#include "ProgramCommandLine.h"

#include <algorithm>

namespace {

bool IsOption(const std::string& argument)
{
    // A lone "-" is too short to be an option and passes through as an ordinary argument.
    return argument.size() >= 2 && argument[0] == '-';
}

bool IsHelp(const std::string& argument)
{
    return argument == "--help" || argument == "-h";
}

bool Knows(const TProgramUsage& usage, const std::string& option)
{
    // Whole-text comparison: a usage naming "--port" does not cover "--port=5".
    return std::any_of(usage.Arguments.begin(), usage.Arguments.end(),
                       [&](const TProgramArgument& known) { return known.Name == option; });
}

void AppendArgument(std::string& text, const std::string& name, const std::string& help)
{
    constexpr size_t kColumn = 16;
    text += "  " + name;
    // Help starts in column 16: "FILE" takes 6 with its indent and gets 10 blanks; a name of 14 or
    // more characters puts its help on the next line.
    text += name.size() + 2 < kColumn ? std::string(kColumn - 2 - name.size(), ' ') : std::string("\n") + std::string(kColumn, ' ');
    text += help + "\n";
}

} // namespace

std::string UsageLine(const TProgramUsage& usage)
{
    return "usage: " + usage.Program + (usage.Synopsis.empty() ? "" : " " + usage.Synopsis);
}

std::string HelpText(const TProgramUsage& usage)
{
    std::string text = UsageLine(usage) + "\n\n" + usage.Summary + "\n\nArguments:\n";
    for (const TProgramArgument& argument : usage.Arguments)
        AppendArgument(text, argument.Name, argument.Help);
    AppendArgument(text, "--help, -h", "print this text and exit");
    text += "\nSettings:\n" + usage.Settings + "\n";
    return text;
}

std::optional<int> AnswerCommandLine(const TProgramUsage& usage, const std::vector<std::string>& arguments,
                                     std::ostream& out, std::ostream& err)
{
    for (const std::string& argument : arguments) {
        // Tested before the unknown-option check, because the usage need not list the help
        // options.
        if (IsHelp(argument)) {
            out << HelpText(usage);
            out.flush();
            return 0;
        }
        if (IsOption(argument) && !Knows(usage, argument)) {
            err << usage.Program << ": unknown option '" << argument << "'\n" << UsageLine(usage) << "\n";
            err.flush();
            return 2;
        }
    }
    return std::nullopt;
}
