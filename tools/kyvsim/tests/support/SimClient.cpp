/*
 * Plays the other end of the simulated line, over a serial device or a TCP connection, and builds
 * the request frames the tests send. The two clients differ only in Send and ReadSome. ReadBytes
 * and NextFrame are built on ReadSome, and FramesUntil on NextFrame; an empty string from ReadSome
 * means that nothing came in time. NextFrame passes its bytes to the reassembler, so what it has
 * read is no longer there for ReadBytes.
 */
#include "SimClient.h"

#include "KyvSimulator.h"
#include "SerialDevice.h"
#include "TcpClient.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

class PtyClient : public SimClient {
public:
    explicit PtyClient(const std::string& device)
    {
        if (!Device.Open(device))
            throw std::runtime_error(Device.LastError());
    }

    // A failed ASSERT leaves only Send: the failure is recorded, but the test goes on to its next
    // line.
    void Send(const std::string& bytes) override { ASSERT_EQ(Device.Write(bytes, 2000), bytes.size()); }

    std::string ReadSome(int timeoutMs) override
    {
        pollfd wait {Device.Handle(), POLLIN, 0};
        // Time-out (0) and error (-1) both end as an empty string.
        if (poll(&wait, 1, timeoutMs) <= 0)
            return std::string();
        return Device.Read(4096);
    }

private:
    SerialDevice Device;
};

class TcpClient : public SimClient {
public:
    explicit TcpClient(uint16_t port) { Link.Connect("127.0.0.1", port, 2000); }

    void Send(const std::string& bytes) override { Link.Write(bytes); }
    std::string ReadSome(int timeoutMs) override { return Link.ReadAvailable(timeoutMs); }

private:
    TTcpClient Link;
};

int MillisecondsUntil(Clock::time_point deadline)
{
    // A negative time-out would make poll wait without limit, so a deadline already passed gives
    // 0: look once and return.
    return std::max(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

} // namespace

std::unique_ptr<TKyvSimulator> StartTcpSimulatorFor(TKYVConnection& connection, uint16_t master, int radioDelayMs, int timeoutMs)
{
    auto simulator = std::make_unique<TKyvSimulator>();
    simulator->SetRadioDelay(radioDelayMs);
    connection.ConnectionStyle = csDirectPort;
    // Port 0 lets the system choose a free port, and StartTcp returns the one in use. The
    // connection is only set up here; the caller opens it and keeps the simulator alive meanwhile.
    connection.IPPort = simulator->StartTcp(0);
    connection.Timeout = timeoutMs;
    connection.MasterAddress = master;
    return simulator;
}

std::string SimClient::ReadBytes(size_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    // The last piece is added whole, so more than count bytes can come back; fewer come back when
    // the time runs out.
    while (bytes.size() < count) {
        const std::string more = ReadSome(MillisecondsUntil(deadline));
        if (more.empty())
            break;
        bytes += more;
    }
    return bytes;
}

std::unique_ptr<TKYVPacket> SimClient::NextFrame(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Reassembler.SetTimeout(1);
    for (;;) {
        // One read can bring several frames, so those already complete are given out before the
        // line is read again.
        if (Reassembler.GetPacketCount() > 0) {
            bool timedOut = false;
            return std::unique_ptr<TKYVPacket>(Reassembler.GetPacket(timedOut));
        }
        const std::string bytes = ReadSome(MillisecondsUntil(deadline));
        if (bytes.empty())
            return nullptr;
        Reassembler.AddData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    }
}

std::vector<std::unique_ptr<TKYVPacket>> SimClient::FramesUntil(bool (*last)(const TKYVPacket&), int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::unique_ptr<TKYVPacket>> frames;
    while (auto frame = NextFrame(MillisecondsUntil(deadline))) {
        // The frame is judged before it is moved into the list, as the pointer is null afterwards.
        // The last frame is part of the result; if it never comes, the frames so far are returned.
        const bool done = last(*frame);
        frames.push_back(std::move(frame));
        if (done)
            break;
    }
    return frames;
}

void PrintTo(SimLineKind kind, std::ostream* out)
{
    *out << (kind == SimLineKind::Pty ? "pseudo-terminal" : "TCP port");
}

std::unique_ptr<SimClient> ConnectSimClient(TKyvSimulator& simulator, SimLineKind kind)
{
    if (kind == SimLineKind::Pty)
        return ConnectPtyClient(simulator.StartPty());
    return std::make_unique<TcpClient>(simulator.StartTcp(0));
}

std::unique_ptr<SimClient> ConnectPtyClient(const std::string& device)
{
    return std::make_unique<PtyClient>(device);
}

namespace {

// Null means that no value is set, which differs from an empty one: SetValBytesFrame may pass an
// empty string. Text goes through SetValue, bytes go in as they are.
std::string RequestFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint8_t type, uint16_t id,
                         const std::string* valueText, const std::string* valueBytes)
{
    TKYVPacket frame;
    frame.SetType(type);
    frame.SetParameterID(id);
    if (valueText != nullptr)
        frame.GetParameter()->SetValue(*valueText);
    if (valueBytes != nullptr) {
        frame.GetParameter()->SetRawValue(*valueBytes);
    }
    frame.SetReqID(reqId);
    frame.SetDAddr(dAddr);
    frame.SetSAddr(sAddr);
    return frame.GetData();
}

} // namespace

std::string GetValFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id)
{
    return RequestFrame(reqId, dAddr, sAddr, ptGETVAL, id, nullptr, nullptr);
}

std::string SetValFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id, const std::string& valueText)
{
    return RequestFrame(reqId, dAddr, sAddr, ptSETVAL, id, &valueText, nullptr);
}

std::string SetValBytesFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id, const std::string& value)
{
    return RequestFrame(reqId, dAddr, sAddr, ptSETVAL, id, nullptr, &value);
}

int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    // Part milliseconds are cut off, so 299.9 counts as 299 and fails a lower bound of 300.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}
