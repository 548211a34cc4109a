// The filter editor: its window over the packet filter files of one folder. It takes no
// arguments and needs a display.
#include "Display.h"
#include "FormMain.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (!HasDisplay()) {
        std::cerr << "sivlet needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunFilterEditorWindow(argc, argv);
}
