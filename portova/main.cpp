// The serial server. Started by hand on a display it shows its window (minimised with
// --minimized); with --hidden, as the other programs start it, or where no display is, it runs
// without one: the log goes to standard output and SIGINT, SIGTERM or SIGHUP stops it. That path never
// creates an application object, so it needs no display.
#include "ConsoleHost.h"
#include "Display.h"
#include "FormServer.h"
#include "ProgramCommandLine.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

const TProgramUsage kUsage{
    "portova",
    "[--hidden | --minimized]",
    "The serial server: shares the PC's serial ports over TCP, through a command port for kyv text\n"
    "commands and raw frame ports. On a display it shows its window; with --hidden, or where there\n"
    "is no display, it runs without one, logs to standard output and stops on SIGINT, SIGTERM or\n"
    "SIGHUP.",
    {{"--hidden", "run without a window, even on a display"},
     {"--minimized", "start with the window minimised"}},
    "  $XDG_CONFIG_HOME/tirax/Portova/1.0.ini (default ~/.config/tirax/Portova/1.0.ini):\n"
    "  [Settings] (command port, password, time-out, ...), one section per port (COM1, ...), and\n"
    "  [Devices], which maps COM names to devices (proposed and saved on first start)."};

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
    if (const auto status = AnswerCommandLine(kUsage, {argv + 1, argv + argc}, std::cout, std::cerr))
        return *status;
    if (!HasArgument(argc, argv, "--hidden") && HasDisplay())
        return RunServerWindow(argc, argv, HasArgument(argc, argv, "--minimized"));
    try {
        return RunHiddenServer(STDOUT_FILENO);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
