// How much of the serial server's log reaches a file when clients drive it at full speed: the
// real program, started as `portova --hidden > file` against simulated modems on a
// pseudo-terminal. Two runs, each ended with SIGTERM:
//   - one client looping "kyv get" for some seconds: round trips per second, log lines per
//     second that reached the file, and the share of the requests the modems received that the
//     file logs as "Send KYV";
//   - 15 clients' read-alls at once, the stop signalled as soon as the last has its answer: the
//     same share, which shows whether the last lines get out at a stop.
// Lines that the server dropped are counted from its notices.
//
//   log-output [seconds of the looping run]
#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KyvSimulator.h"
#include "SysUtils.h"
#include "TcpClient.h"
#include "TcpServer.h"
#include "TestFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 5.0;
constexpr int kReadAllClients = 15;
constexpr int kWaitMs = 20000;
const std::string kPrompt = "\r\n> ";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The lines the server's notices say it dropped.
size_t DroppedLines(const std::string& log)
{
    const std::string notice = " log lines were dropped: the output was not read)";
    size_t dropped = 0;
    for (size_t at = log.find(notice); at != std::string::npos; at = log.find(notice, at + 1)) {
        const size_t start = log.rfind('(', at);
        dropped += std::strtoull(log.c_str() + start + 1, nullptr, 10);
    }
    return dropped;
}

// `portova --hidden` with its standard output on a file, stopped with SIGTERM.
class TServerRun {
public:
    TServerRun(const TTestConfigHome& home, uint16_t commandPort, const std::string& device) : FLog(home.File("portova.log"))
    {
        std::filesystem::create_directories(home.File("tirax/Portova"));
        std::ofstream(home.File("tirax/Portova/1.0.ini"))
            << "[Settings]\nCommandModePort=" << commandPort << "\nTimeout=2000\nPorts=COM1\n[Devices]\nCOM1=" << device
            << "\n";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = TIRAX_BENCH_BIN_DIR "/portova";
        std::string hidden = "--hidden";
        char* arguments[] = {program.data(), hidden.data(), nullptr};
        const int failed = posix_spawn(&FPid, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            throw Exception("Cannot start " + program);
        const std::string listening = "Accepting Command connections on IP port " + std::to_string(commandPort);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (ReadFile(FLog).find(listening) == std::string::npos) {
            if (Clock::now() > deadline)
                throw Exception("The server did not start: " + ReadFile(FLog));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TServerRun()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    // Stops the server; its log.
    std::string Stop()
    {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
        return ReadFile(FLog);
    }

private:
    const std::string FLog;
    pid_t FPid = -1;
};

class TTerminal {
public:
    explicit TTerminal(uint16_t port)
    {
        FLink.Connect("127.0.0.1", port, kWaitMs);
        ReadUntil("> ");
        if (Send("open COM1").find("opened COM1") == std::string::npos)
            throw Exception("COM1 did not open");
    }
    std::string Send(const std::string& line)
    {
        FLink.Write(line + "\r\n");
        return ReadUntil(kPrompt);
    }

private:
    std::string ReadUntil(const std::string& ending)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (FPending.find(ending) == std::string::npos) {
            if (Clock::now() > deadline)
                throw Exception("No answer: " + FPending);
            FPending += FLink.ReadAvailable(kWaitMs);
        }
        const size_t end = FPending.find(ending) + ending.size();
        std::string text = FPending.substr(0, end);
        FPending.erase(0, end);
        return text;
    }

    TTcpClient FLink;
    std::string FPending;
};

uint16_t FreePort()
{
    TTcpServer probe;
    probe.Start({0});
    const uint16_t port = probe.BoundPorts().front();
    probe.Stop();
    return port;
}

size_t CountOf(TKyvSimulator& modems, TKyvSimEvent event)
{
    size_t count = 0;
    for (const TKyvSimLogEntry& entry : modems.Log().Entries())
        count += entry.Event == event ? 1 : 0;
    return count;
}

double Percent(size_t part, size_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// The log against the line: requests the modems received, frames both ways.
void ReportShare(const std::string& log, TKyvSimulator& modems, double seconds)
{
    const size_t requests = CountOf(modems, TKyvSimEvent::Received);
    const size_t frames = requests + CountOf(modems, TKyvSimEvent::Sent);
    const size_t sentLines = Occurrences(log, " Send KYV: ");
    std::printf("  %7zu requests, %7zu frames on the line; to the file: %8.0f log lines/s, \"Send KYV\" lines "
                "%5.1f %% of requests, frames %5.1f %% of frames, %zu lines dropped\n",
                requests, frames, static_cast<double>(Occurrences(log, "\n")) / seconds, Percent(sentLines, requests),
                Percent(sentLines + Occurrences(log, " Got KYV: "), frames), DroppedLines(log));
}

void LoopingClient(double seconds)
{
    TKyvSimulator modems;
    TTestConfigHome home;
    const uint16_t port = FreePort();
    TServerRun server(home, port, modems.StartPty());
    size_t roundTrips = 0;
    const auto start = Clock::now();
    {
        TTerminal terminal(port);
        modems.Log().Clear();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            terminal.Send("kyv get 1.769");
            ++roundTrips;
        }
    }
    const std::string log = server.Stop();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("one client looping kyv get: %.0f round trips/s\n", static_cast<double>(roundTrips) / elapsed);
    ReportShare(log, modems, elapsed);
}

void ReadAllsThenStop()
{
    TKyvSimulator modems;
    TTestConfigHome home;
    const uint16_t port = FreePort();
    TServerRun server(home, port, modems.StartPty());
    std::vector<std::unique_ptr<TTerminal>> terminals;
    for (int i = 0; i < kReadAllClients; ++i)
        terminals.push_back(std::make_unique<TTerminal>(port));
    modems.Log().Clear();
    const auto start = Clock::now();
    std::vector<std::thread> readers;
    for (auto& terminal : terminals)
        readers.emplace_back([&terminal] { terminal->Send("kyv getall"); });
    for (std::thread& reader : readers)
        reader.join();
    const std::string log = server.Stop();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d clients' read-alls, then the stop: %.2f s\n", kReadAllClients, elapsed);
    ReportShare(log, modems, elapsed);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : kDefaultSeconds;
    try {
        TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
        signal(SIGPIPE, SIG_IGN);
        LoopingClient(seconds);
        ReadAllsThenStop();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
