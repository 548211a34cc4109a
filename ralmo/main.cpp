// The configuration program: its main window and dialogs over the configuration model. The one
// parameter may be a service-mode word. It needs a display.
#include "RalmoForms.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

} // namespace

int main(int argc, char** argv)
{
    // Dates and times follow the user's locale; numbers keep '.' as decimal separator.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (!HasDisplay()) {
        std::cerr << "ralmo needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunRalmo(argc, argv);
}
