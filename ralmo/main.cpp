// The configuration program: its main window and dialogs over the configuration model. The one
// parameter may be a service-mode word. It needs a display.
#include "Display.h"
#include "RalmoForms.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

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
