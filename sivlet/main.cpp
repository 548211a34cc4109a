// The filter editor: its window over the packet filter files of one folder. It takes no
// arguments and needs a display.
#include "Display.h"
#include "FormMain.h"
#include "ProgramCommandLine.h"

#include <clocale>
#include <iostream>

namespace {

const TProgramUsage kUsage{
    "sivlet",
    "",
    "Edits the packet filter files of one folder (the program's folder at start) as a tree of files,\n"
    "sets and filters. Needs a display.",
    {},
    "  None of its own: the filter files are the settings it edits."};

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (const auto status = AnswerCommandLine(kUsage, {argv + 1, argv + argc}, std::cout, std::cerr))
        return *status;
    if (!HasDisplay()) {
        std::cerr << "sivlet needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunFilterEditorWindow(argc, argv);
}
