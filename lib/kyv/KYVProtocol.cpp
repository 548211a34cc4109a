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
// that arrived in the same chunk is not left waiting for bytes that may never come. The cutting
// walks the buffer with a position and drops what it used once at the end, so that a long chunk
// costs time in proportion to its length.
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
    size_t position = 0;
    for (bool firstPass = true; position < Buffer.size(); firstPass = false) {
        // Bytes before the first frame of a call are dropped silently; bytes between frames and a
        // buffer without any STX count as stray bytes.
        const size_t start = Buffer.find(static_cast<char>(TKYVPacket::STX), position);
        if (start == std::string::npos || (start > position && !firstPass))
            note(prNoSTX);
        if (start == std::string::npos) {
            position = Buffer.size(); // no frame can start in what is left
            break;
        }
        position = start;
        const uint8_t result = CutOneFrame(position);
        note(result);
        if (result == prIncomplete)
            break;
    }
    // A handler may have flushed the buffer meanwhile.
    Buffer.erase(0, std::min(position, Buffer.size()));
    if (firstProblem != prOK && RawDataTag != 0 && OnRawData)
        OnRawData(RawDataTag, received);
    return firstProblem;
}

uint8_t TKYVProtocol::CutOneFrame(size_t& position)
{
    // A frame of the largest accepted LEN fits this window: STX, LEN, the LEN bytes and the CRC.
    constexpr size_t kLargestFrame = MaxFrameLength + 5;
    // The common case of line noise is told from the LEN alone, before anything is made.
    if (position + 2 < Buffer.size()) {
        const auto length = static_cast<uint16_t>(static_cast<uint8_t>(Buffer[position + 1]) << 8 |
                                                  static_cast<uint8_t>(Buffer[position + 2]));
        if (length > MaxFrameLength) {
            ++position;
            return prTooLong;
        }
    }
    auto packet = std::make_unique<TKYVPacket>();
    packet->SetMaxLength(MaxFrameLength);
    std::string window = Buffer.substr(position, kLargestFrame);
    const size_t windowLength = window.size();
    const uint8_t result = packet->ParseData(window);
    position += windowLength - window.size();
    if (result == prOK)
        Deliver(std::move(packet));
    else if (result == prTooLong || result == prNoSTX)
        ++position; // an STX inside line noise: look for the next one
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
