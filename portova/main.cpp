// The serial server. Started by hand on a display it shows its window (minimised with
// --minimized); with --hidden, as the other programs start it, or where no display is, it runs
// without one: the log goes to standard output and SIGINT, SIGTERM or SIGHUP stops it. That path never
// creates an application object, so it needs no display.
#include "ConsoleHost.h"
#include "Display.h"
#include "FormServer.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

bool HasArgument(int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Dates and times in the log follow the user's locale; numbers keep '.' as decimal separator.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (!HasArgument(argc, argv, "--hidden") && HasDisplay())
        return RunServerWindow(argc, argv, HasArgument(argc, argv, "--minimized"));
    try {
        return RunHiddenServer(STDOUT_FILENO);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
