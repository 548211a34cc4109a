// The filter editor: its window over the packet filter files of one folder. It takes no
// arguments and needs a display.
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
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (!HasDisplay()) {
        std::cerr << "sivlet needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n";
        return 1;
    }
    return RunFilterEditorWindow(argc, argv);
}
