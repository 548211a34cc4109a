#pragma once
// Cuts a stream of received bytes into Kyv frames and hands the good ones to a handler or to a
// first-in, first-out queue, from which another thread takes them with a time-out.
//
// AddData, Flush and the receive buffer belong to the one thread that delivers bytes; GetPacket,
// GetNonAckPacket and DeletePackets may run on others. OnPacket and OnRawData run on the thread
// that called AddData, never under the queue lock.
#include "KYVPacket.h"
#include "Sync.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class TKYVProtocol {
public:
    // The largest LEN accepted from the line.
    static constexpr uint16_t MaxFrameLength = 512;

    TKYVProtocol();
    ~TKYVProtocol();
    TKYVProtocol(const TKYVProtocol&) = delete;
    TKYVProtocol& operator=(const TKYVProtocol&) = delete;

    // Appends the bytes and takes every complete frame. Returns 0 when all went well, else the
    // first problem met (a TKYVParseResult): bad checksum, stray bytes between frames or no STX
    // at all, incomplete, refused, too long. Bad input is dropped and the cutting goes on behind
    // it; bytes before the first STX of a call are dropped silently.
    uint8_t AddData(const uint8_t* data, uint16_t length);
    // The oldest queued frame, waiting up to Timeout ms for one; null and timedOut true when none
    // came (at once for a Timeout of 0 or less). The caller owns the frame.
    TKYVPacket* GetPacket(bool& timedOut);
    // As GetPacket, deleting ACK frames, until another frame or none comes.
    TKYVPacket* GetNonAckPacket(bool& timedOut);
    void DeletePackets();
    // Empties the receive buffer and the queue.
    void Flush();
    void SetTimeout(int32_t milliseconds);
    int32_t GetTimeout() const;
    // Frames waiting in the queue.
    size_t GetPacketCount();
    // Whether the receive buffer holds the start of a frame still incomplete (feeding thread).
    bool HasPartialFrame() const { return !Buffer.empty(); }
    // A copy of the most recent good frame.
    const TKYVPacket& GetLastPacket() const;

    // When set, receives every good frame instead of the queue, and owns it.
    std::function<void(TKYVPacket*)> OnPacket;
    // Called with RawDataTag and the bytes of each AddData call that met a problem, when the
    // tag is not 0.
    std::function<void(uint8_t, const std::string&)> OnRawData;
    uint8_t RawDataTag = 0;

private:
    std::string Buffer;
    int32_t Timeout = 0;
    TKYVPacket LastPacket;
    std::deque<TKYVPacket*> Queue;
    TCriticalSection QueueLock;
    std::condition_variable_any QueueChanged;

    // Takes one frame at position or steps over what cannot start one, moving position past what
    // it used; the parse result.
    uint8_t CutOneFrame(size_t& position);
    void Deliver(std::unique_ptr<TKYVPacket> packet);
};
