// kyvsim: serves simulated modems until SIGINT or SIGTERM.
#include "Exception.h"
#include "KyvSimCommandLine.h"
#include "KyvSimulator.h"
#include "StopSignals.h"

#include <iostream>

namespace {

void PrintLine(const std::string& line)
{
    std::cout << line << std::endl;
}

int Serve(const TKyvSimSettings& settings)
{
    BlockStopSignals();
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
    WaitForStopSignal();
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
