// The monitoring program: its window over the monitoring core. The one argument, when given, is
// the system file to open and monitor at once. It needs a display.
#include "Display.h"
#include "FormMain.h"
#include "ProgramCommandLine.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

namespace {

const TProgramUsage kUsage{
    "vistrel",
    "[SYSTEM-FILE]",
    "Monitors networks of radio modems: polls the parameters and link checks a system file lists,\n"
    "shows them on the link map, the trend graphs and the status page, writes the logs and runs the\n"
    "triggers' actions. Needs a display.",
    {{"SYSTEM-FILE", "a system file (.vrx) to open and monitor at once; a name without '/' is looked\n"
                     "                for beside the program"}},
    "  The poll list, triggers, actions and log folder are part of the system file.\n"
    "  In $XDG_CONFIG_HOME/tirax/ (default ~/.config/tirax/):\n"
    "  VarovUZA/1.0.ini [Preferences] WorkingDir  the folder the file dialogs open in (ralmo's)\n"
    "  The parameter identifiers are read from VarovUZA.ID beside the program."};

} // namespace

int main(int argc, char** argv)
{
    // Dates and times follow the user's locale; numbers keep '.' as decimal separator.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (const auto status = AnswerCommandLine(kUsage, {argv + 1, argv + argc}, std::cout, std::cerr))
        return *status;
    if (!HasDisplay()) {
        std::cerr << "vistrel needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunMonitoringWindow(argc, argv);
}
