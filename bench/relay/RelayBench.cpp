// How fast kyv get round trips go against simulated modems on a pseudo-terminal, three ways:
// frames written straight to the pseudo-terminal (the limit), frames through a raw port of the
// serial server, and "kyv get" lines through its command port. Prints round trips per second,
// median and 99th-percentile latency of each way and how they compare with the limit.
//
//   relay [round trips per way]
#include "CommPortHolder.h"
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

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRoundTrips = 1000;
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

// Two TCP ports that nothing listens on.
std::vector<uint16_t> FreePorts()
{
    TTcpServer probe;
    probe.Start({0, 0});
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
    ~TSettingsHome() { std::filesystem::remove_all(FFolder); }
    void Write(const std::string& text) const
    {
        std::filesystem::create_directories(FFolder + "/tirax/Portova");
        std::ofstream(FFolder + "/tirax/Portova/1.0.ini") << text;
    }

private:
    std::string FFolder;
};

void Print(const std::vector<TFigures>& figures, int roundTrips)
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

int Run(int roundTrips)
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    TSettingsHome home;
    TKyvSimulator modems;
    modems.SetValueText(1, kModemName, "Alpha");
    const std::string pty = modems.StartPty();

    std::vector<TFigures> figures;
    {
        TPtyLine line(pty);
        TFrameRoundTrip roundTrip(line);
        figures.push_back(Measure("direct (limit)", roundTrips, std::ref(roundTrip)));
    }

    const std::vector<uint16_t> ports = FreePorts();
    home.Write("[Settings]\nCommandModePort=" + IntToStr(ports[0]) + "\nTimeout=3000\nKeepOpen=1\nPorts=COM1\n" +
               "[COM1]\nIPPort=" + IntToStr(ports[1]) + "\n[Devices]\nCOM1=" + pty + "\n");
    TSilentHost host;
    TServerCore server(host);
    server.LoadSettings();
    {
        TTcpLine line(ports[1]);
        TFrameRoundTrip roundTrip(line);
        figures.push_back(Measure("raw port", roundTrips, std::ref(roundTrip)));
    }
    {
        TCommandRoundTrip roundTrip(ports[0], "COM1");
        figures.push_back(Measure("command port", roundTrips, std::ref(roundTrip)));
    }
    server.StopListener();
    Print(figures, roundTrips);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int roundTrips = argc > 1 ? StrToIntDef(argv[1], 0) : kDefaultRoundTrips;
    if (roundTrips < 1) {
        std::fprintf(stderr, "usage: relay [round trips per way, at least 1]\n");
        return 2;
    }
    try {
        return Run(roundTrips);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "relay: %s\n", failure.what());
        return 1;
    }
}
