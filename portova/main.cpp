// The serial server. Until its window exists it always runs without one, as `portova --hidden`
// asks: the log goes to standard output and SIGINT or SIGTERM stops it.
#include "ConsoleHost.h"

#include <exception>
#include <iostream>

int main(int, char**)
{
    try {
        return RunHiddenServer(std::cout);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
