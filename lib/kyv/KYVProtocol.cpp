#include "KYVProtocol.h"

#include <algorithm>

#include <chrono>
#include <mutex>
#include <new>

TKYVProtocol::TKYVProtocol() = default;

TKYVProtocol::~TKYVProtocol()
{
    DeletePackets();
}

// Unlike a stop at the first problem, the cutting goes on behind bad input, so that a good frame
// that arrived in the same chunk is not left waiting for bytes that may never come.
uint8_t TKYVProtocol::AddData(const uint8_t* data, uint16_t length)
{
    const std::string received(reinterpret_cast<const char*>(data), data ? length : 0);
    try {
        Buffer += received;
    } catch (const std::bad_alloc&) {
        // The bytes are lost; the buffer goes on unchanged.
    }
    uint8_t firstProblem = prOK;
    const auto note = [&firstProblem](uint8_t result) {
        if (firstProblem == prOK)
            firstProblem = result;
    };
    for (bool firstPass = true; !Buffer.empty(); firstPass = false) {
        // Bytes before the first frame of a call are dropped silently; bytes between frames and a
        // buffer without any STX count as stray bytes.
        const size_t start = Buffer.find(static_cast<char>(TKYVPacket::STX));
        if (start == std::string::npos || (start > 0 && !firstPass))
            note(prNoSTX);
        Buffer.erase(0, start); // npos empties the buffer: no frame can start in it
        if (Buffer.empty())
            break;
        const uint8_t result = CutOneFrame();
        note(result);
        if (result == prIncomplete)
            break;
    }
    if (firstProblem != prOK && RawDataTag != 0 && OnRawData)
        OnRawData(RawDataTag, received);
    return firstProblem;
}

uint8_t TKYVProtocol::CutOneFrame()
{
    auto packet = std::make_unique<TKYVPacket>();
    packet->SetMaxLength(MaxFrameLength);
    const uint8_t result = packet->ParseData(Buffer);
    if (result == prOK)
        Deliver(std::move(packet));
    else if (result == prTooLong || result == prNoSTX)
        Buffer.erase(0, 1); // an STX inside line noise: look for the next one
    return result;
}

void TKYVProtocol::Deliver(std::unique_ptr<TKYVPacket> packet)
{
    std::string wire = packet->GetData();
    LastPacket.ParseData(wire);
    if (OnPacket) {
        OnPacket(packet.release());
        return;
    }
    {
        std::lock_guard<TCriticalSection> guard(QueueLock);
        Queue.push_back(packet.release());
    }
    QueueChanged.notify_all();
}

TKYVPacket* TKYVProtocol::GetPacket(bool& timedOut)
{
    // A time-out of zero or less still hands over a frame that is already queued: otherwise a
    // server configured with no reply time-out would refuse every reply it has received.
    TKYVPacket* packet = nullptr;
    std::unique_lock<TCriticalSection> lock(QueueLock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int32_t>(Timeout, 0));
    if (QueueChanged.wait_until(lock, deadline, [this] { return !Queue.empty(); })) {
        packet = Queue.front();
        Queue.pop_front();
    }
    timedOut = packet == nullptr;
    return packet;
}

TKYVPacket* TKYVProtocol::GetNonAckPacket(bool& timedOut)
{
    for (;;) {
        TKYVPacket* packet = GetPacket(timedOut);
        if (!packet || packet->Type != ptACK)
            return packet;
        delete packet;
    }
}

void TKYVProtocol::DeletePackets()
{
    std::lock_guard<TCriticalSection> guard(QueueLock);
    for (TKYVPacket* packet : Queue)
        delete packet;
    Queue.clear();
}

void TKYVProtocol::Flush()
{
    Buffer.clear();
    DeletePackets();
}

void TKYVProtocol::SetTimeout(int32_t milliseconds) { Timeout = milliseconds; }
int32_t TKYVProtocol::GetTimeout() const { return Timeout; }

size_t TKYVProtocol::GetPacketCount()
{
    std::lock_guard<TCriticalSection> guard(QueueLock);
    return Queue.size();
}

const TKYVPacket& TKYVProtocol::GetLastPacket() const { return LastPacket; }
