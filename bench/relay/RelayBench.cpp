// How fast kyv get round trips go against simulated modems on pseudo-terminals, and what the
// serial server spends on them. One run prints:
//   - frames written straight to the pseudo-terminal (the limit), frames through a raw port of
//     the serial server and "kyv get" lines through its command port: round trips per second,
//     median and 99th-percentile latency, and how they compare with the limit;
//   - the server's processor time per command-port round trip, from the server's own getrusage
//     (the server runs in a process of its own, forked before any thread starts);
//   - 1, 10, 50 and 200 command clients sharing one port, their total rate as a ratio to one
//     client's, and one client on each of 1 and 4 ports (each port its own simulated line);
//   - with the model built, a network frequency change through the serial server against one on
//     a direct TCP line to the simulated modems.
//
//   relay [round trips per way] [seconds per shared-port run]
#include "CommPortHolder.h"
#include "FrequencyChange.h"
#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KYVPacket.h"
#include "KYVProtocol.h"
#include "KyvSimulator.h"
#include "SerialDevice.h"
#include "ServerCore.h"
#include "SettingsStore.h"
#include "SysUtils.h"
#include "TcpClient.h"
#include "TcpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRoundTrips = 1000;
constexpr double kDefaultSeconds = 2.0;
constexpr int kWaitMs = 3000;
constexpr uint16_t kModemName = 0x1301; // 1.769

class TSilentHost : public TServerHost {
public:
    void LogChanged(size_t, const std::vector<std::string>&) override {}
    void FillPortGrid(const std::string&) override {}
};

// One way of carrying frames to the modems and back.
class TFrameLine {
public:
    virtual ~TFrameLine() = default;
    virtual void Send(const std::string& bytes) = 0;
    // The bytes at hand, waiting at most timeoutMs for the first; "" when none came.
    virtual std::string Receive(int timeoutMs) = 0;
};

class TPtyLine : public TFrameLine {
public:
    explicit TPtyLine(const std::string& device)
    {
        if (!FDevice.Open(device))
            throw Exception("Cannot open " + device + ": " + FDevice.LastError());
    }
    void Send(const std::string& bytes) override { FDevice.Write(bytes, kWaitMs); }
    std::string Receive(int timeoutMs) override
    {
        pollfd wait{FDevice.Handle(), POLLIN, 0};
        return poll(&wait, 1, timeoutMs) > 0 ? FDevice.Read(4096) : std::string();
    }

private:
    SerialDevice FDevice;
};

class TTcpLine : public TFrameLine {
public:
    explicit TTcpLine(uint16_t port) { FClient.Connect("127.0.0.1", port, kWaitMs); }
    void Send(const std::string& bytes) override { FClient.Write(bytes); }
    std::string Receive(int timeoutMs) override { return FClient.ReadAvailable(timeoutMs); }

private:
    TTcpClient FClient;
};

std::string GetValFrame(uint16_t reqId)
{
    TKYVPacket frame;
    frame.SetType(ptGETVAL);
    frame.SetParameterID(kModemName);
    frame.SetReqID(reqId);
    return frame.GetData();
}

// One GETVAL and the wait for its VALUE.
class TFrameRoundTrip {
public:
    explicit TFrameRoundTrip(TFrameLine& line) : FLine(line) {}

    void operator()()
    {
        FReqID = static_cast<uint16_t>(FReqID + 2);
        FLine.Send(GetValFrame(FReqID));
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < deadline) {
            while (FReassembler.GetPacketCount() > 0) {
                bool timedOut = false;
                const std::unique_ptr<TKYVPacket> frame(FReassembler.GetPacket(timedOut));
                if (frame && frame->Type == ptVALUE && frame->GetReqID() == FReqID + 1)
                    return;
            }
            const std::string bytes = FLine.Receive(kWaitMs);
            FReassembler.AddData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
        }
        throw Exception("No reply to request " + IntToStr(FReqID));
    }

private:
    TFrameLine& FLine;
    TKYVProtocol FReassembler;
    uint16_t FReqID = 0;
};

// A terminal on the command port with the port opened.
class TCommandRoundTrip {
public:
    TCommandRoundTrip(uint16_t port, const std::string& portName)
    {
        FClient.Connect("127.0.0.1", port, kWaitMs);
        ReadReply();
        FClient.Write("open " + portName + "\r\n");
        if (ReadReply().rfind("opened", 0) != 0)
            throw Exception("The command port did not open " + portName);
    }

    void operator()()
    {
        FClient.Write("kyv get 1.769\r\n");
        const std::string reply = ReadReply();
        if (reply.rfind("value ", 0) != 0)
            throw Exception("Unexpected reply: " + reply);
    }

private:
    // What came before the next prompt.
    std::string ReadReply()
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        size_t at = std::string::npos;
        while ((at = FPending.find("> ")) == std::string::npos) {
            if (Clock::now() > deadline)
                throw Exception("No prompt from the command port");
            FPending += FClient.ReadAvailable(kWaitMs);
        }
        std::string reply = FPending.substr(0, at);
        FPending.erase(0, at + 2);
        return reply;
    }

    TTcpClient FClient;
    std::string FPending;
};

struct TFigures {
    std::string Way;
    double RoundTripsPerSecond = 0;
    double MedianMs = 0;
    double P99Ms = 0;
};

TFigures Measure(const std::string& way, int roundTrips, const std::function<void()>& roundTrip)
{
    roundTrip(); // opens what the first use opens
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(roundTrips));
    const auto start = Clock::now();
    for (int i = 0; i < roundTrips; ++i) {
        const auto sent = Clock::now();
        roundTrip();
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double fraction) {
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(fraction * static_cast<double>(latencies.size())))];
    };
    return {way, roundTrips / seconds, at(0.5), at(0.99)};
}

// TCP ports that nothing listens on.
std::vector<uint16_t> FreePorts(size_t count)
{
    TTcpServer probe;
    probe.Start(std::vector<uint16_t>(count, 0));
    std::vector<uint16_t> ports = probe.BoundPorts();
    probe.Stop();
    return ports;
}

// The serial server's settings in a folder of their own, which goes at the end.
class TSettingsHome {
public:
    TSettingsHome()
    {
        char pattern[] = "/tmp/relay-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw Exception("Cannot create a settings folder");
        FFolder = pattern;
        setenv("XDG_CONFIG_HOME", FFolder.c_str(), 1);
    }
    ~TSettingsHome()
    {
        if (getpid() == FOwner)
            std::filesystem::remove_all(FFolder);
    }
    void Write(const std::string& text) const
    {
        std::filesystem::create_directories(FFolder + "/tirax/Portova");
        std::ofstream(FFolder + "/tirax/Portova/1.0.ini") << text;
    }

private:
    std::string FFolder;
    const pid_t FOwner = getpid();
};

// The serial server in a child process, so that its getrusage counts the server alone. It is
// forked before the bench starts any thread and is told by lines on a pipe: "load" (read the
// settings and serve), "cpu" (its user and system time in microseconds so far), "quit".
class TServerProcess {
public:
    TServerProcess()
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw Exception("Cannot make the server's pipes");
        FPid = fork();
        if (FPid < 0)
            throw Exception("Cannot start the server process");
        if (FPid == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Serve(toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        FCommands = toChild[1];
        FAnswers = fdopen(fromChild[0], "r");
    }
    ~TServerProcess()
    {
        Ask("quit");
        close(FCommands);
        std::fclose(FAnswers);
        waitpid(FPid, nullptr, 0);
    }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    void Load()
    {
        if (Ask("load") != "ok")
            throw Exception("The server did not start");
    }
    double CpuMicroseconds() { return std::strtod(Ask("cpu").c_str(), nullptr); }

private:
    std::string Ask(const std::string& command)
    {
        const std::string line = command + "\n";
        if (write(FCommands, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return std::string();
        char answer[128] = {};
        if (!std::fgets(answer, sizeof answer, FAnswers))
            return std::string();
        return std::string(answer, strcspn(answer, "\n"));
    }

    // Between commands the server's one-second tick runs, as the console host runs it: it moves
    // the queued log lines into the log, writing them out.
    [[noreturn]] static void Serve(int commands, int answers)
    {
        TSilentHost host;
        std::unique_ptr<TServerCore> server;
        std::string pending;
        for (bool serving = true; serving;) {
            pollfd wait{commands, POLLIN, 0};
            if (poll(&wait, 1, 1000) == 0) {
                if (server)
                    server->Timer1Timer();
                continue;
            }
            char chunk[256];
            const ssize_t got = read(commands, chunk, sizeof chunk);
            if (got <= 0)
                break;
            pending.append(chunk, static_cast<size_t>(got));
            for (size_t end = pending.find('\n'); serving && end != std::string::npos; end = pending.find('\n')) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                serving = Answer(command, host, server, answers);
            }
        }
        if (server)
            server->StopListener();
        server.reset();
        _exit(0);
    }

    // False for "quit".
    static bool Answer(const std::string& command, TSilentHost& host, std::unique_ptr<TServerCore>& server, int answers)
    {
        std::string answer = "ok";
        if (command == "load") {
            server = std::make_unique<TServerCore>(host);
            server->LoadSettings();
        } else if (command == "cpu") {
            // The log lines of the round trips so far are written out first, so that they count.
            if (server)
                server->MoveQueuedLogLines();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const auto micro = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
            answer = std::to_string(micro(usage.ru_utime) + micro(usage.ru_stime));
        } else {
            return false;
        }
        answer += "\n";
        return write(answers, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    }

    pid_t FPid = -1;
    int FCommands = -1;
    FILE* FAnswers = nullptr;
};

// Command clients, each with its port opened, running round trips side by side for a while:
// their round trips per second in all.
double SharedRate(uint16_t commandPort, const std::vector<std::string>& portOfClient, double seconds)
{
    std::vector<std::unique_ptr<TCommandRoundTrip>> clients;
    for (const std::string& port : portOfClient)
        clients.push_back(std::make_unique<TCommandRoundTrip>(commandPort, port));
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&, roundTrip = client.get()] {
            try {
                while (Clock::now() < end) {
                    (*roundTrip)();
                    ++done;
                }
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "relay: %s\n", failure.what());
                failed = true;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (failed)
        throw Exception("A shared-port client failed");
    return static_cast<double>(done) / elapsed;
}

void PrintWays(const std::vector<TFigures>& figures, int roundTrips)
{
    const TFigures& limit = figures.front();
    std::printf("kyv get round trips against simulated modems on a pseudo-terminal, %d per way\n\n", roundTrips);
    std::printf("%-16s %14s %10s %10s %14s %16s\n", "way", "round trips/s", "median ms", "p99 ms", "rate / limit",
                "median - limit");
    for (const TFigures& each : figures) {
        std::printf("%-16s %14.1f %10.3f %10.3f %14.3f %+16.3f\n", each.Way.c_str(), each.RoundTripsPerSecond,
                    each.MedianMs, each.P99Ms, each.RoundTripsPerSecond / limit.RoundTripsPerSecond,
                    each.MedianMs - limit.MedianMs);
    }
}

struct TRatio {
    std::string What;
    double Rate = 0;
    double Ratio = 0;
};

void PrintRatios(const std::string& title, const std::string& target, const std::vector<TRatio>& rows)
{
    std::printf("\n%s (target: %s)\n", title.c_str(), target.c_str());
    std::printf("%-16s %14s %10s\n", "", "round trips/s", "ratio");
    for (const TRatio& row : rows)
        std::printf("%-16s %14.1f %10.3f\n", row.What.c_str(), row.Rate, row.Ratio);
}

constexpr int kPorts = 4;

void PrintFrequencyChange()
{
#ifdef TIRAX_BENCH_FREQUENCY_CHANGE
    // The serial server started for the change writes its log to the standard output it inherits.
    std::fflush(stdout);
    const int output = dup(STDOUT_FILENO);
    const int silent = open("/dev/null", O_WRONLY);
    dup2(silent, STDOUT_FILENO);
    double direct = 0;
    double served = 0;
    try {
        direct = FrequencyChangeSeconds(false);
        served = FrequencyChangeSeconds(true);
    } catch (...) {
        dup2(output, STDOUT_FILENO);
        throw;
    }
    dup2(output, STDOUT_FILENO);
    close(output);
    close(silent);
    std::printf("\nnetwork frequency change, modems on one frequency only, 3 s reply time-out (target: <= 1.5)\n");
    std::printf("%-16s %10.2f s\n%-16s %10.2f s\n%-16s %10.3f\n", "direct line", direct, "serial server", served,
                "ratio", served / direct);
#else
    std::printf("\nnetwork frequency change: not built (needs the model and the test helpers)\n");
#endif
}

std::string ServerSettingsText(uint16_t commandPort, uint16_t rawPort, const std::vector<std::string>& ptys)
{
    std::string text = "[Settings]\nCommandModePort=" + IntToStr(commandPort) + "\nTimeout=3000\nKeepOpen=1\n" +
                       "Ports=COM1\n[COM1]\nIPPort=" + IntToStr(rawPort) + "\n[Devices]\n";
    for (size_t i = 0; i < ptys.size(); ++i)
        text += "COM" + IntToStr(static_cast<int32_t>(i + 1)) + "=" + ptys[i] + "\n";
    return text;
}

int Run(int roundTrips, double seconds)
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TSettingsHome home;
    TServerProcess server;
    // One simulated line per port, so that the ports do not share a simulator's threads.
    std::vector<std::unique_ptr<TKyvSimulator>> lines;
    std::vector<std::string> ptys;
    for (int i = 0; i < kPorts; ++i) {
        lines.push_back(std::make_unique<TKyvSimulator>());
        lines.back()->SetValueText(1, kModemName, "Alpha");
        ptys.push_back(lines.back()->StartPty());
    }

    std::vector<TFigures> figures;
    {
        TPtyLine line(ptys[0]);
        TFrameRoundTrip roundTrip(line);
        figures.push_back(Measure("direct (limit)", roundTrips, std::ref(roundTrip)));
    }

    const std::vector<uint16_t> ports = FreePorts(2);
    home.Write(ServerSettingsText(ports[0], ports[1], ptys));
    server.Load();
    {
        TTcpLine line(ports[1]);
        TFrameRoundTrip roundTrip(line);
        figures.push_back(Measure("raw port", roundTrips, std::ref(roundTrip)));
    }
    double serverMicroseconds = 0;
    {
        TCommandRoundTrip roundTrip(ports[0], "COM1");
        roundTrip();
        const double before = server.CpuMicroseconds();
        figures.push_back(Measure("command port", roundTrips, std::ref(roundTrip)));
        serverMicroseconds = (server.CpuMicroseconds() - before) / (roundTrips + 1);
    }
    PrintWays(figures, roundTrips);
    std::printf("\ncommand port overhead over the limit: median %+.1f us, p99 %.3f ms "
                "(targets: <= 60 us, p99 <= 1 ms)\n",
                (figures[2].MedianMs - figures[0].MedianMs) * 1000.0, figures[2].P99Ms);
    std::printf("server processor time per command round trip: %.1f us (target: <= 25 us)\n", serverMicroseconds);
    std::fflush(stdout);

    std::vector<TRatio> clients;
    for (const int count : {1, 10, 50, 200}) {
        const double rate = SharedRate(ports[0], std::vector<std::string>(static_cast<size_t>(count), "COM1"), seconds);
        clients.push_back({IntToStr(count) + (count == 1 ? " client" : " clients"), rate,
                           clients.empty() ? 1.0 : rate / clients.front().Rate});
    }
    char title[96];
    std::snprintf(title, sizeof title, "command clients sharing COM1, %.1f s each", seconds);
    PrintRatios(title, ">= 0.9 at every count", clients);
    std::fflush(stdout);

    std::vector<TRatio> portRows;
    for (const int count : {1, kPorts}) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i)
            names.push_back("COM" + IntToStr(i));
        const double rate = SharedRate(ports[0], names, seconds);
        portRows.push_back({IntToStr(count) + (count == 1 ? " port" : " ports"), rate,
                            portRows.empty() ? 1.0 : rate / portRows.front().Rate});
    }
    PrintRatios("one command client per port, each port its own line", ">= 3.5 for 4 ports", portRows);
    std::fflush(stdout);
    PrintFrequencyChange();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int roundTrips = argc > 1 ? StrToIntDef(argv[1], 0) : kDefaultRoundTrips;
    const double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : kDefaultSeconds;
    if (roundTrips < 1 || !(seconds > 0)) {
        std::fprintf(stderr, "usage: relay [round trips per way, at least 1] [seconds per shared-port run]\n");
        return 2;
    }
    try {
        return Run(roundTrips, seconds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "relay: %s\n", failure.what());
        return 1;
    }
}
