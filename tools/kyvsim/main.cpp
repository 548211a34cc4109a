// kyvsim: serves simulated modems until SIGINT or SIGTERM.
#include "Exception.h"
#include "KyvSimCommandLine.h"
#include "KyvSimulator.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

namespace {

// Blocked in every thread, so that the main thread alone takes them with sigwait.
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void PrintLine(const std::string& line)
{
    std::cout << line << std::endl;
}

int Serve(const TKyvSimSettings& settings)
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A caller that stops reading our output must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    TKyvSimulator simulator(KyvSimNetworkFor(settings));
    if (!settings.LogFile.empty())
        simulator.Log().WriteToFile(settings.LogFile);
    // The device path goes first: scripts and tests read it from the first line.
    if (settings.Pty)
        PrintLine(simulator.StartPty());
    if (settings.TcpPort)
        PrintLine("TCP port " + std::to_string(simulator.StartTcp(*settings.TcpPort)));
    if (!settings.Quiet)
        simulator.Log().SetEcho(PrintLine);
    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const TKyvSimSettings settings = ParseKyvSimCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (settings.Help) {
            std::cout << KyvSimHelpText();
            return 0;
        }
        return Serve(settings);
    } catch (const Exception& e) {
        std::cerr << "kyvsim: " << e.Message << std::endl;
        return 2;
    }
}
