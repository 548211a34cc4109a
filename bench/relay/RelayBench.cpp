// How fast kyv get round trips go against simulated modems on pseudo-terminals, and what the
// serial server spends on them. One run prints:
//   - frames written straight to the pseudo-terminal (the limit), frames through a raw port of
//     the serial server and "kyv get" lines through its command port: round trips per second,
//     median and 99th-percentile latency, and how they compare with the limit;
//   - the server's processor time per command-port round trip, from the server's own getrusage
//     (the server runs in a process of its own, forked before any thread starts);
//   - 1, 10, 50 and 200 command clients sharing one port, their total rate as a ratio to one
//     client's, and one client on each of 1 and 4 ports (each port its own simulated line);
//   - a device lost while one request waits for its reply and three commands wait for the port:
//     when each queued command is answered, and the server's processor time meanwhile;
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

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include <iterator>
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
        Write("kyv get 1.769");
        const std::string reply = ReadReply();
        if (reply.rfind("value ", 0) != 0)
            throw Exception("Unexpected reply: " + reply);
    }

    void Write(const std::string& line) { FClient.Write(line + "\r\n"); }
    // What came before the next prompt.
    std::string ReadReply(int timeoutMs = kWaitMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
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

private:
    TTcpClient FClient;
    std::string FPending;
};

struct TFigures {
    std::string Way;
    double RoundTripsPerSecond = 0;
    double MedianMs = 0;
    double P99Ms = 0;
};

// The value below which the fraction of the values lies; 0 for none.
double Quantile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

TFigures Figures(const std::string& way, const std::vector<double>& latencies, double seconds)
{
    return {way, static_cast<double>(latencies.size()) / seconds, Quantile(latencies, 0.5), Quantile(latencies, 0.99)};
}

// Round trips one after the other: adds their latencies and gives the time they took.
double RunRoundTrips(int roundTrips, const std::function<void()>& roundTrip, std::vector<double>& latencies)
{
    const auto start = Clock::now();
    for (int i = 0; i < roundTrips; ++i) {
        const auto sent = Clock::now();
        roundTrip();
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TFigures Measure(const std::string& way, int roundTrips, const std::function<void()>& roundTrip)
{
    roundTrip(); // opens what the first use opens
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(roundTrips));
    const double seconds = RunRoundTrips(roundTrips, roundTrip, latencies);
    return Figures(way, latencies, seconds);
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

// What the machine allows any relay between a TCP client and the line: one thread that waits on
// both with one poll and hands on whatever bytes arrive, without looking at them. The server's
// processor time per round trip is compared with this one's.
class TBareRelay {
public:
    explicit TBareRelay(const std::string& device)
    {
        if (!FDevice.Open(device))
            throw Exception("Cannot open " + device + ": " + FDevice.LastError());
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(FListener, 1) != 0 ||
            getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw Exception("The bare relay cannot listen");
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Relay(); });
    }
    // Ends when its client has gone (or when none came).
    ~TBareRelay()
    {
        shutdown(FListener, SHUT_RDWR);
        FThread.join();
        close(FListener);
    }
    TBareRelay(const TBareRelay&) = delete;
    TBareRelay& operator=(const TBareRelay&) = delete;
    uint16_t Port() const { return FPort; }

private:
    void Relay()
    {
        const int client = accept(FListener, nullptr, nullptr);
        if (client >= 0) {
            const int one = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            HandOn(client);
            close(client);
        }
        FDevice.Close();
    }

    void HandOn(int client)
    {
        char chunk[4096];
        for (;;) {
            pollfd waits[2] = {{client, POLLIN, 0}, {FDevice.Handle(), POLLIN, 0}};
            if (poll(waits, 2, -1) <= 0)
                return;
            if (waits[0].revents != 0) {
                const ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0)
                    return;
                FDevice.Write(std::string(chunk, static_cast<size_t>(got)), kWaitMs);
            }
            if (waits[1].revents != 0) {
                const ssize_t got = read(FDevice.Handle(), chunk, sizeof chunk);
                if (got <= 0 || send(client, chunk, static_cast<size_t>(got), MSG_NOSIGNAL) != got)
                    return;
            }
        }
    }

    SerialDevice FDevice;
    int FListener = -1;
    uint16_t FPort = 0;
    std::thread FThread;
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
    // User and system time in microseconds, and the times a thread gave up or lost the processor.
    struct TUsage {
        double CpuMicroseconds = 0;
        double Switches = 0;
        TUsage PerRoundTrip(const TUsage& before, int roundTrips) const
        {
            return {(CpuMicroseconds - before.CpuMicroseconds) / roundTrips, (Switches - before.Switches) / roundTrips};
        }
    };
    TUsage Usage()
    {
        const std::string answer = Ask("cpu");
        char* end = nullptr;
        TUsage usage;
        usage.CpuMicroseconds = std::strtod(answer.c_str(), &end);
        usage.Switches = std::strtod(end, nullptr);
        return usage;
    }
    // Starts the bare relay between a TCP port and the device; gives the port.
    uint16_t StartBareRelay(const std::string& device)
    {
        return static_cast<uint16_t>(StrToIntDef(Ask("bare " + device), 0));
    }
    // Waits for the bare relay to end after its client has gone, freeing the device.
    void EndBareRelay() { Ask("bare-end"); }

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

    static std::unique_ptr<TBareRelay>& BareRelay()
    {
        static std::unique_ptr<TBareRelay> relay;
        return relay;
    }

    // False for "quit".
    static bool Answer(const std::string& command, TSilentHost& host, std::unique_ptr<TServerCore>& server, int answers)
    {
        std::string answer = "ok";
        if (command == "load") {
            server = std::make_unique<TServerCore>(host);
            server->LoadSettings();
        } else if (command.rfind("bare ", 0) == 0) {
            BareRelay() = std::make_unique<TBareRelay>(command.substr(5));
            answer = IntToStr(BareRelay()->Port());
        } else if (command == "bare-end") {
            BareRelay().reset();
        } else if (command == "cpu") {
            // The log lines of the round trips so far are written out first, so that they count.
            if (server)
                server->MoveQueuedLogLines();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const auto micro = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
            answer = std::to_string(micro(usage.ru_utime) + micro(usage.ru_stime)) + " " +
                     std::to_string(usage.ru_nvcsw + usage.ru_nivcsw);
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
// Round trips on each line side by side, one thread per line, for a while: their round trips per
// second in all.
double ParallelRate(const std::vector<std::function<void()>>& roundTrips, double seconds)
{
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (const auto& roundTrip : roundTrips) {
        threads.emplace_back([&] {
            try {
                while (Clock::now() < end) {
                    roundTrip();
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
        throw Exception("A round trip of the parallel run failed");
    return static_cast<double>(done) / elapsed;
}

// Command clients, each with its port opened, side by side.
double SharedRate(uint16_t commandPort, const std::vector<std::string>& portOfClient, double seconds)
{
    std::vector<std::unique_ptr<TCommandRoundTrip>> clients;
    std::vector<std::function<void()>> roundTrips;
    for (const std::string& port : portOfClient) {
        clients.push_back(std::make_unique<TCommandRoundTrip>(commandPort, port));
        roundTrips.emplace_back(std::ref(*clients.back()));
    }
    return ParallelRate(roundTrips, seconds);
}

// Frames straight to each pseudo-terminal, side by side: what the simulated lines allow at once.
double DirectRate(const std::vector<std::string>& ptys, double seconds)
{
    std::vector<std::unique_ptr<TPtyLine>> lines;
    std::vector<std::unique_ptr<TFrameRoundTrip>> exchanges;
    std::vector<std::function<void()>> roundTrips;
    for (const std::string& pty : ptys) {
        lines.push_back(std::make_unique<TPtyLine>(pty));
        exchanges.push_back(std::make_unique<TFrameRoundTrip>(*lines.back()));
        roundTrips.emplace_back(std::ref(*exchanges.back()));
    }
    return ParallelRate(roundTrips, seconds);
}

// A way of round trips measured in batches taken in turn with the other ways', so that the
// machine's drift during a run falls on every way alike. For a way through the server process,
// its processor time and context switches per round trip are the median of the batches'.
struct TInterleavedWay {
    std::string Name;
    std::function<void()> RoundTrip;
    bool ThroughServer = false;
    std::vector<double> Latencies;
    double Seconds = 0;
    std::vector<double> Cpu;
    std::vector<double> Switches;
};

void MeasureInterleaved(std::vector<TInterleavedWay>& ways, int roundTrips, TServerProcess& server)
{
    constexpr int kBatches = 10;
    const int perBatch = std::max(1, roundTrips / kBatches);
    for (TInterleavedWay& way : ways)
        way.RoundTrip(); // opens what the first use opens
    for (int batch = 0; batch < kBatches; ++batch) {
        for (TInterleavedWay& way : ways) {
            const TServerProcess::TUsage before = way.ThroughServer ? server.Usage() : TServerProcess::TUsage();
            way.Seconds += RunRoundTrips(perBatch, way.RoundTrip, way.Latencies);
            if (!way.ThroughServer)
                continue;
            const TServerProcess::TUsage used = server.Usage().PerRoundTrip(before, perBatch);
            way.Cpu.push_back(used.CpuMicroseconds);
            way.Switches.push_back(used.Switches);
        }
    }
}

void PrintWays(const std::vector<TFigures>& figures, int roundTrips)
{
    const TFigures& limit = figures.front();
    std::printf("kyv get round trips against simulated modems on a pseudo-terminal, %d per way; the first three\n"
                "taken in turn, in batches\n\n",
                roundTrips);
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

// One client's request waits for a reply that never comes and three more clients' commands wait
// for the port when the device goes: how long after the loss each queued command is answered,
// and the server's processor time from the loss until the last answer, or one reply time-out
// when that is later.
void PrintDeviceLoss(TServerProcess& server, TKyvSimulator& line, uint16_t commandPort, const std::string& portName)
{
    const auto received = [&line] {
        const auto entries = line.Log().Entries();
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const TKyvSimLogEntry& entry) {
            return entry.Event == TKyvSimEvent::Received;
        }));
    };
    line.SetUnknownAddressSilent(true);
    TCommandRoundTrip waiting(commandPort, portName);
    const char* const commands[] = {"kyv get 1.769", "kyv set 1.769 Beta", "kyv set -d65535 1.769 Gamma"};
    std::vector<std::unique_ptr<TCommandRoundTrip>> queued;
    for (size_t i = 0; i < std::size(commands); ++i)
        queued.push_back(std::make_unique<TCommandRoundTrip>(commandPort, portName));
    const size_t before = received();
    waiting.Write("kyv get -d77 1.769");
    if (!line.Log().WaitForCount(TKyvSimEvent::Received, before + 1, kWaitMs))
        throw Exception("The waiting request did not reach the line");
    for (size_t i = 0; i < queued.size(); ++i)
        queued[i]->Write(commands[i]);
    // Time for the commands to reach the port's lock behind the waiting request.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const TServerProcess::TUsage atLoss = server.Usage();
    const auto lost = Clock::now();
    line.Stop();
    std::printf("\ndevice lost with one request waiting and three commands queued, 3 s reply time-out\n");
    for (size_t i = 0; i < queued.size(); ++i) {
        const std::string reply = queued[i]->ReadReply(30000);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - lost).count();
        std::string shown = reply;
        std::replace(shown.begin(), shown.end(), '\r', ' ');
        std::replace(shown.begin(), shown.end(), '\n', '|');
        std::printf("%-28s answered after %8.1f ms: %s\n", commands[i], ms, shown.c_str());
    }
    // At least one reply time-out, the time a queued command might otherwise take.
    std::this_thread::sleep_until(lost + std::chrono::seconds(3));
    const double seconds = std::chrono::duration<double>(Clock::now() - lost).count();
    const double cpu = (server.Usage().CpuMicroseconds - atLoss.CpuMicroseconds) / 1e6;
    std::printf("server processor time over the %.1f s after the loss: %.3f s (%.1f %% of a core)\n", seconds, cpu,
                100.0 * cpu / seconds);
}

int Run(int roundTrips, double seconds)
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TSettingsHome home;
    TServerProcess server;
    // One simulated line per port, one for the direct way and one for the bare relay, so that no
    // two share a simulator's threads or wait for each other's device.
    std::vector<std::unique_ptr<TKyvSimulator>> lines;
    std::vector<std::string> ptys;
    for (int i = 0; i < kPorts + 2; ++i) {
        lines.push_back(std::make_unique<TKyvSimulator>());
        lines.back()->SetValueText(1, kModemName, "Alpha");
        ptys.push_back(lines.back()->StartPty());
    }
    const std::string& directPty = ptys[kPorts];
    const std::string& barePty = ptys[kPorts + 1];
    // Before the server opens the ports' lines.
    const double oneLine = DirectRate({ptys[0]}, seconds);
    const double allLines = DirectRate(std::vector<std::string>(ptys.begin(), ptys.begin() + kPorts), seconds);

    const std::vector<uint16_t> ports = FreePorts(2);
    home.Write(ServerSettingsText(ports[0], ports[1], std::vector<std::string>(ptys.begin(), ptys.begin() + kPorts)));
    server.Load();
    std::vector<TFigures> figures;
    std::vector<TInterleavedWay> ways;
    {
        TPtyLine direct(directPty);
        TFrameRoundTrip directRoundTrip(direct);
        TTcpLine bare(server.StartBareRelay(barePty));
        TFrameRoundTrip bareRoundTrip(bare);
        TCommandRoundTrip commandRoundTrip(ports[0], "COM1");
        ways.push_back({"direct (limit)", std::ref(directRoundTrip), false, {}, 0, {}, {}});
        ways.push_back({"bare relay", std::ref(bareRoundTrip), true, {}, 0, {}, {}});
        ways.push_back({"command port", std::ref(commandRoundTrip), true, {}, 0, {}, {}});
        MeasureInterleaved(ways, roundTrips, server);
    }
    server.EndBareRelay();
    for (TInterleavedWay& way : ways)
        figures.push_back(Figures(way.Name, way.Latencies, way.Seconds));
    {
        TTcpLine line(ports[1]);
        TFrameRoundTrip roundTrip(line);
        figures.push_back(Measure("raw port", roundTrips, std::ref(roundTrip)));
    }
    const TFigures& command = figures[2];
    PrintWays(figures, roundTrips);
    std::printf("\ncommand port overhead over the limit: median %+.1f us, p99 %.3f ms "
                "(targets: <= 60 us, p99 <= 1 ms)\n",
                (command.MedianMs - figures.front().MedianMs) * 1000.0, command.P99Ms);
    std::printf("processor time per round trip, median of %zu batches (target for the server: <= 25 us)\n",
                ways[2].Cpu.size());
    std::printf("%-16s %10.1f us %8.2f context switches\n", "command port", Quantile(ways[2].Cpu, 0.5), Quantile(ways[2].Switches, 0.5));
    std::printf("%-16s %10.1f us %8.2f context switches\n", "bare relay", Quantile(ways[1].Cpu, 0.5), Quantile(ways[1].Switches, 0.5));
    std::fflush(stdout);

    // Each count against a one-client run just before it, so that the machine's drift between
    // runs does not show as a ratio.
    std::vector<TRatio> clients;
    for (const int count : {10, 50, 200}) {
        const double one = SharedRate(ports[0], {"COM1"}, seconds);
        const double rate = SharedRate(ports[0], std::vector<std::string>(static_cast<size_t>(count), "COM1"), seconds);
        clients.push_back({"1 client", one, 1.0});
        clients.push_back({IntToStr(count) + " clients", rate, rate / one});
    }
    char title[128];
    std::snprintf(title, sizeof title, "command clients sharing COM1, %.1f s each, each count after one client", seconds);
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
    // What the simulated lines allow side by side, without the server.
    portRows.push_back({"1 line direct", oneLine, 1.0});
    portRows.push_back({IntToStr(kPorts) + " lines direct", allLines, allLines / oneLine});
    PrintRatios("one command client per port, each port its own line; then the lines written directly",
                ">= 3.5 for 4 ports", portRows);
    std::fflush(stdout);
    PrintDeviceLoss(server, *lines[kPorts - 1], ports[0], "COM" + IntToStr(kPorts));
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
