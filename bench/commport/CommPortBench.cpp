// How fast the serial-port component hands received packets to its owner, on a pseudo-terminal,
// with the owner's notifications going through the main-thread hand-off as in a window program.
//  1. Latency: one length-field packet at a time; the time from its last byte entering the line
//     to OnPacketReceived on the main thread (median, 99th percentile, worst).
//     The line alone (a device waiting on the pseudo-terminal) is measured first for comparison.
//  2. Throughput: packets written back to back by another thread; whether all arrive, in order,
//     and how long that takes.
//
//   commport [latency rounds] [back-to-back packets]
#include "ComDeviceSettings.h"
#include "CommPort.h"
#include "MainThread.h"
#include "SerialDevicePty.h"
#include "TiraxBase.h"
#include "WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string LengthFrame(const std::string& payload)
{
    const uint16_t crc = TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(payload.data()),
                                             static_cast<uint32_t>(payload.size()), 0xFFFF, 0x1021, 1, 1, 0);
    return std::string{'\x02', static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size() & 0xFF)}
        + payload + std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

std::string Payload(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "packet %06d", index);
    return text;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Latency(TCommPort& port, SerialDevicePty& line, int rounds)
{
    std::vector<double> times;
    Clock::time_point arrived;
    bool received = false;
    port.OnPacketReceived = [&](TCommPort* sender) {
        arrived = Clock::now();
        received = true;
        sender->GetPacket(0, true);
    };
    for (int i = 0; i < rounds; ++i) {
        received = false;
        const std::string frame = LengthFrame(Payload(i));
        // Taken before the write: an upper bound, whichever thread runs first afterwards.
        const Clock::time_point sent = Clock::now();
        if (!line.Send(frame))
            std::exit(2);
        const Clock::time_point deadline = sent + std::chrono::seconds(5);
        while (!received && Clock::now() < deadline)
            CheckSynchronize(50);
        if (!received) {
            std::printf("latency: packet %d never arrived\n", i);
            std::exit(1);
        }
        times.push_back(Milliseconds(arrived - sent));
    }
    std::sort(times.begin(), times.end());
    std::printf("latency over %d packets: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", rounds,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back());
}

// The line alone, for comparison: the same frames read by a plain device that waits on it.
void LineLatency(SerialDevicePty& line, int rounds)
{
    SerialDevice device;
    TWakeSignal never;
    if (!device.Open(line.DevicePath()))
        std::exit(2);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const std::string frame = LengthFrame(Payload(i));
        // Taken before the write: an upper bound, whichever thread runs first afterwards.
        const Clock::time_point sent = Clock::now();
        if (!line.Send(frame))
            std::exit(2);
        std::string got;
        while (got.size() < frame.size() && SerialWaitForInput(device.Handle(), never, 5000))
            got += device.Read(frame.size() - got.size());
        times.push_back(Milliseconds(Clock::now() - sent));
    }
    std::sort(times.begin(), times.end());
    std::printf("the line alone over %d packets: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", rounds,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back());
}

void Throughput(TCommPort& port, SerialDevicePty& line, int count)
{
    int next = 0;
    bool inOrder = true;
    port.OnPacketReceived = [&](TCommPort* sender) {
        while (sender->u32GetPacketCount() > 0) {
            const std::string packet = sender->GetPacket(0, true);
            if (packet.substr(0, packet.size() - 2) != Payload(next))
                inOrder = false;
            ++next;
        }
    };
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += LengthFrame(Payload(i));
    const Clock::time_point start = Clock::now();
    std::atomic<bool> sent{false};
    std::thread writer([&] { sent = line.Send(bytes, 60000); });
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    while (next < count && Clock::now() < deadline)
        CheckSynchronize(50);
    const Clock::time_point end = Clock::now();
    writer.join();
    std::printf("back to back: %d of %d packets arrived, %s, in %.1f ms (%.0f packets/s, %zu bytes)%s\n", next,
                count, inOrder ? "in order" : "OUT OF ORDER", Milliseconds(end - start),
                next / (Milliseconds(end - start) / 1000.0), bytes.size(), sent ? "" : "; the writer timed out");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    RegisterMainThread(nullptr);
    SerialDevicePty line;
    LineLatency(line, rounds);
    InstallComDeviceMap(
        std::make_shared<TComDeviceSettings>(std::map<std::string, std::string>{{"COM1", line.DevicePath()}}));
    {
        TCommPort port;
        port.vSetPacketMode(true);
        port.vSetPacketModeType(Commporttools::pmtTIRAX_KYV);
        port.Open();
        if (!port.bGetConnected())
            return 2;
        Latency(port, line, rounds);
        Throughput(port, line, count);
    }
    InstallComDeviceMap(nullptr);
    UnregisterMainThread();
    return 0;
}
