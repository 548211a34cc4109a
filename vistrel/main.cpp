// The monitoring program: its window over the monitoring core. The one argument, when given, is
// the system file to open and monitor at once. It needs a display.
#include "FormMain.h"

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
        std::cerr << "vistrel needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunMonitoringWindow(argc, argv);
}
