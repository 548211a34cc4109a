// The configuration program: its main window and dialogs over the configuration model. The one
// parameter may be a service-mode word. It needs a display.
#include "Display.h"
#include "ProgramCommandLine.h"
#include "RalmoForms.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

namespace {

const TProgramUsage kUsage{
    "ralmo",
    "[WORD]",
    "Configures networks of radio modems: builds a system of networks and modems, reads and writes\n"
    "the modems' settings through the serial server or a direct connection, and saves the system\n"
    "as a system file (.vrx). Needs a display.",
    {{"WORD", "a service-mode word: the settings then offer the service options"}},
    "  In $XDG_CONFIG_HOME/tirax/ (default ~/.config/tirax/):\n"
    "  VarovUZA/1.0.ini [Preferences]  the preferences, the last system file, the working folder\n"
    "  Suite.ini [Keys]                 the keys of the file formats and the service-mode words\n"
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
        std::cerr << "ralmo needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunRalmo(argc, argv);
}
