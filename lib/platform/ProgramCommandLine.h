#pragma once
// The command line of a program, looked at before any window or server exists: "--help" prints
// what the program does, its arguments and where its settings live; an option the program does
// not know is refused with its usage line. Arguments that are no option (a file, a word) are the
// program's to read. Plain C++, so that it needs no display.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TProgramArgument {
    // "--hidden" for an option (begins with '-'), "FILE" for an argument that is no option.
    std::string Name;
    std::string Help;
};

struct TProgramUsage {
    std::string Program;   // "portova"
    std::string Synopsis;  // what follows the program's name in the usage line: "[--hidden]"
    std::string Summary;   // what the program does, one or more lines
    std::vector<TProgramArgument> Arguments;
    std::string Settings;  // where its settings live, one or more lines
};

// "usage: <program> <synopsis>".
std::string UsageLine(const TProgramUsage& usage);
// The usage line, the summary, the arguments (with --help) and the settings.
std::string HelpText(const TProgramUsage& usage);

// Goes through the arguments (without the program's name) in order: the first "--help" or "-h"
// writes HelpText to out and gives 0; the first option (a text of two or more characters that
// begins with '-') the usage does not name writes "<program>: unknown option '<it>'" and the usage
// line to err and gives 2. Nothing when the program may go on.
std::optional<int> AnswerCommandLine(const TProgramUsage& usage, const std::vector<std::string>& arguments,
                                     std::ostream& out, std::ostream& err);
