#pragma once
// The client side of the simulator's tests: writes frames on the pseudo-terminal or the TCP port
// and reads back raw bytes or whole frames.
#include "KYVConnection.h"
#include "KYVPacket.h"
#include "KYVProtocol.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

enum class SimLineKind { Pty, Tcp };
// Names the line in the test's name instead of its bytes.
void PrintTo(SimLineKind kind, std::ostream* out);

class TKyvSimulator;

class SimClient {
public:
    virtual ~SimClient() = default;
    virtual void Send(const std::string& bytes) = 0;
    // The bytes at hand, waiting at most timeoutMs for the first; "" when none came.
    virtual std::string ReadSome(int timeoutMs) = 0;

    // Exactly count bytes, or fewer when the time ran out.
    std::string ReadBytes(size_t count, int timeoutMs);
    // The next frame with a good checksum; null when none came in time.
    std::unique_ptr<TKYVPacket> NextFrame(int timeoutMs);
    // Frames up to and including the first that satisfies last (or until the time is over).
    std::vector<std::unique_ptr<TKYVPacket>> FramesUntil(bool (*last)(const TKYVPacket&), int timeoutMs);

private:
    TKYVProtocol Reassembler;
};

// The default network of simulated modems on a raw TCP port, and `connection` aimed at it as a
// frame port with the given master address and reply time-out.
std::unique_ptr<TKyvSimulator> StartTcpSimulatorFor(TKYVConnection& connection, uint16_t master, int radioDelayMs, int timeoutMs);

// Serves the simulator on the line kind and connects a client to it.
std::unique_ptr<SimClient> ConnectSimClient(TKyvSimulator& simulator, SimLineKind kind);
std::unique_ptr<SimClient> ConnectPtyClient(const std::string& device);

// Request frames as a client builds them.
std::string GetValFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id);
std::string SetValFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id, const std::string& valueText);
// A SETVAL whose record carries these value bytes as they are.
std::string SetValBytesFrame(uint16_t reqId, uint16_t dAddr, uint16_t sAddr, uint16_t id, const std::string& value);

int MillisecondsSince(std::chrono::steady_clock::time_point start);
