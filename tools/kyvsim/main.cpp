// kyvsim: serves simulated modems until SIGINT or SIGTERM.
#include "Exception.h"
#include "KyvSimCommandLine.h"
#include "KyvSimulator.h"
#include "StopSignals.h"

#include <iostream>
#include <mutex>

namespace {

// The log echoes from the serving threads while the main thread prints the start lines.
void PrintLine(const std::string& line)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    std::cout << line << std::endl;
}

int Serve(const TKyvSimSettings& settings)
{
    BlockStopSignals();
    TKyvSimulator simulator(KyvSimNetworkFor(settings));
    if (!settings.LogFile.empty())
        simulator.Log().WriteToFile(settings.LogFile);
    // Echo before serving: a client that connects as soon as it reads the device path must find
    // its requests in the output. Requests come only from clients that read where to connect, so
    // the device path still comes first: scripts and tests read it from the first line.
    if (!settings.Quiet)
        simulator.Log().SetEcho(PrintLine);
    if (settings.Pty)
        PrintLine(simulator.StartPty());
    if (settings.TcpPort)
        PrintLine("TCP port " + std::to_string(simulator.StartTcp(*settings.TcpPort)));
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
