// How long the serial server takes to stop after clients left commands behind: each client opens
// the port, sends "kyv get" to a modem that answers over the radio in 2.5 s and leaves at once;
// once the server has read every command, it is sent SIGTERM. Prints the stop time and how many
// requests reached the line after the signal. Runs the real program (started hidden) against
// simulated modems on a pseudo-terminal.
//
//   stop [clients] [program]     (default: 40 clients, the portova built beside this bench)
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "PollUntil.h"
#include "ProgramRun.h"
#include "ServerClients.h"
#include "TestFolders.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRadioDelayMs = 2500;
constexpr int kReplyTimeoutMs = 3000;
constexpr uint16_t kRemote = 2; // over the radio in the simulator's network
constexpr int kWaitMs = 20000;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int Run(int clients, const std::string& program)
{
    ScopedIdentifierFile identifiers;
    TTestConfigHome home;
    TKyvSimulator modems;
    modems.SetRadioDelay(kRadioDelayMs);
    const std::string pty = modems.StartPty();
    const uint16_t commandPort = FreeTcpPort();
    std::filesystem::create_directories(home.TiraxFolder() + "/Portova");
    std::ofstream(home.TiraxFolder() + "/Portova/1.0.ini")
        << "[Settings]\nCommandModePort=" << commandPort << "\nTimeout=" << kReplyTimeoutMs
        << "\nPorts=COM1\n[Devices]\nCOM1=" << pty << "\n";

    TProgramRun server(program, {"--hidden"});
    if (!server.WaitForOutput("Accepting Command connections on IP port " + std::to_string(commandPort), kWaitMs)) {
        std::fprintf(stderr, "The server did not start:\n%s\n", server.Output().c_str());
        return 1;
    }
    const std::string command = "kyv get -d" + std::to_string(kRemote) + " 1.769\r\n";
    for (int i = 0; i < clients; ++i) {
        TTerminal client(commandPort);
        client.Send("open COM1");
        client.Link.Write(command);
        const uint16_t clientPort = client.Link.LocalPort();
        if (!PollUntil([&] { return ServerHasRead(commandPort, clientPort); }, kWaitMs)) {
            std::fprintf(stderr, "The server did not read client %d's command\n", i + 1);
            return 1;
        }
    }

    const auto signalled = Clock::now();
    server.Signal(SIGTERM);
    const int status = server.WaitForExit(clients * (kReplyTimeoutMs + 1000) + kWaitMs);
    const double stopSeconds = SecondsSince(signalled);
    const auto entries = modems.Log().Entries();
    const auto late = std::count_if(entries.begin(), entries.end(), [&](const TKyvSimLogEntry& entry) {
        return entry.Event == TKyvSimEvent::Received && entry.Time > signalled;
    });
    std::printf("%d clients sent \"kyv get\" to a modem answering in %.1f s (reply time-out %.1f s) and left\n",
                clients, kRadioDelayMs / 1000.0, kReplyTimeoutMs / 1000.0);
    std::printf("  stop after SIGTERM:               %8.2f s%s\n", stopSeconds, status == -1 ? " (still running)" : "");
    std::printf("  requests on the line after it:    %8ld\n", static_cast<long>(late));
    return status == -1 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 40;
    const std::string program = argc > 2 ? argv[2] : TIRAX_BENCH_BIN_DIR "/portova";
    return Run(std::max(clients, 1), program);
}
