// The monitoring program: its window over the monitoring core. The one argument, when given, is
// the system file to open and monitor at once. It needs a display.
#include "Display.h"
#include "FormMain.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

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
