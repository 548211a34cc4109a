/*
 * Feeds byte chunks to a TKYVProtocol and checks the result code, the frames that reach the queue
 * and how long the reading side waits. Frames are built as strings whose request ID later
 * identifies them: Feed hands the bytes to AddData, which cuts them into packets, and TakeAll
 * drains the queue in arrival order. A packet that leaves the protocol, through GetPacket,
 * GetNonAckPacket or the OnPacket handler, belongs to the receiver, who must delete it. Bytes of
 * an unfinished frame stay buffered between chunks until the rest arrives or Flush drops them.
 */
#include "KYVProtocol.h"

#include "support/FrameBytes.h"
#include "support/ParameterTypesTable.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class ProtocolTest : public ParameterTypesTable {
protected:
    uint8_t Feed(const std::string& bytes)
    {
        // The length goes through a uint16_t, so one chunk can hold at most 65535 bytes; a longer
        // string would be cut to its size modulo 65536.
        return protocol.AddData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    }

    // ReqIDs of every queued frame, oldest first; empties the queue.
    std::vector<int> TakeAll()
    {
        std::vector<int> reqIds;
        // The loop ends with a GetPacket call on the empty queue, and the 1 ms time-out keeps that
        // call short. The setting stays in force afterwards, so a test that needs another wait
        // must set it again.
        protocol.SetTimeout(1);
        bool timedOut = false;
        while (TKYVPacket* packet = protocol.GetPacket(timedOut)) {
            reqIds.push_back(packet->GetReqID());
            delete packet;
        }
        return reqIds;
    }

    TKYVProtocol protocol;
};

std::string GetVal(uint16_t reqId) { return FrameBytes(FrameBody(reqId, ptGETVAL, "10 21")); }
// The leading 04 counts the bytes after it: two for the identifier 10 21 and two for the value 00
// 7D, which is 125.
std::string Value(uint16_t reqId) { return FrameBytes(FrameBody(reqId, ptVALUE, "04 10 21 00 7D")); }
std::string Ack(uint16_t reqId) { return FrameBytes(FrameBody(reqId, ptACK, "00 03")); }

std::string WithBadCRC(std::string frame)
{
    // XOR with a non-zero mask changes the last byte whatever it holds, so the frame keeps its
    // length but fails its check.
    frame.back() ^= 0x55;
    return frame;
}

TEST_F(ProtocolTest, FrameSplitAtEveryByteBoundary)
{
    const std::string frame = Value(7);
    // Both pieces hold at least one byte. The protocol is not flushed between rounds, so a byte
    // left over from one split would spoil the next.
    for (size_t split = 1; split < frame.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(Feed(frame.substr(0, split)), prIncomplete);
        EXPECT_EQ(protocol.GetPacketCount(), 0u);
        EXPECT_EQ(Feed(frame.substr(split)), prOK);
        EXPECT_EQ(TakeAll(), std::vector<int>{7});
    }
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_EQ(Feed(frame.substr(i, 1)), prIncomplete) << i;
    }
    EXPECT_EQ(Feed(frame.substr(frame.size() - 1)), prOK);
    EXPECT_EQ(TakeAll(), std::vector<int>{7});
}

// Whatever lies between good frames, every good frame of the chunk is queued at once, in order;
// the result is the first problem met.
TEST_F(ProtocolTest, GoodFramesAmongBadBytes)
{
    // Garbage ahead of the first frame does not count as a problem, while garbage behind a good
    // frame gives prNoSTX. In "all of it" the leading 55 is therefore passed over and the bad CRC
    // of frame 2 decides the result, although a bad length and a refused type follow.
    const struct {
        const char* what;
        std::string chunk;
        uint8_t result;
        std::vector<int> queued;
    } cases[] = {
        {"several frames", GetVal(1) + Value(2) + Ack(3), prOK, {1, 2, 3}},
        {"bad CRC first", WithBadCRC(GetVal(1)) + Value(2), prBadCRC, {2}},
        {"bad CRC between", GetVal(1) + WithBadCRC(Value(2)) + Ack(3), prBadCRC, {1, 3}},
        {"garbage before", HexToBytes("41 42 43") + GetVal(1), prOK, {1}},
        {"garbage between", GetVal(1) + HexToBytes("FF 41") + GetVal(2), prNoSTX, {1, 2}},
        {"garbage after", GetVal(1) + HexToBytes("FF 41"), prNoSTX, {1}},
        {"noisy STX, LEN too long", HexToBytes("02 03 00") + GetVal(1) + GetVal(2), prTooLong, {1, 2}},
        {"unknown type", FrameBytes(FrameBody(9, 0x50, "")) + GetVal(1), prRefused, {1}},
        {"LEN below 9", FrameBytes("00 00") + GetVal(1), prRefused, {1}},
        {"record past LEN", FrameBytes(FrameBody(9, ptVALUE, "09 10 21")) + GetVal(1), prRefused, {1}},
        {"all of it", HexToBytes("55") + GetVal(1) + WithBadCRC(Ack(2)) + HexToBytes("02 FF FF") + Value(3) +
                          FrameBytes(FrameBody(4, 0x50, "")) + Ack(5),
         prBadCRC, {1, 3, 5}},
        {"good then incomplete", GetVal(1) + GetVal(2).substr(0, 5), prIncomplete, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the buffer so that a partial frame from an earlier chunk cannot join up with
        // this one.
        protocol.Flush();
        EXPECT_EQ(Feed(c.chunk), c.result);
        EXPECT_EQ(TakeAll(), c.queued);
    }
}

// Line noise full of STX bytes is stepped over one byte at a time; that must not move the rest of
// the chunk each time (64 KiB chunks of it took seconds).
TEST_F(ProtocolTest, LongNoisyChunksAreCutInLinearTime)
{
    // This is the largest chunk Feed can pass. Every position looks like an STX followed by the
    // length 02 02, which is 514 and too long, so no position can be skipped cheaply.
    const std::string noise(0xFFFF, '\x02');
    const auto start = Clock::now();
    for (int chunk = 0; chunk < 4; ++chunk) {
        EXPECT_EQ(Feed(noise), prTooLong);
        protocol.Flush();
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));

    std::string frames;
    // Stopping 20 bytes early keeps the total within 0xFFFF after the last frame is added, as long
    // as a GetVal frame is no longer than that.
    for (uint16_t reqId = 0; frames.size() + 20 < 0xFFFF; ++reqId)
        frames += GetVal(reqId);
    EXPECT_EQ(Feed(frames), prOK);
    EXPECT_EQ(TakeAll().size(), frames.size() / GetVal(0).size());
}

// Bytes that cannot start a frame are reported at once instead of being held as incomplete, so the
// next good frame is unaffected.
TEST_F(ProtocolTest, StrayBytesWaitForNothing)
{
    EXPECT_EQ(Feed(HexToBytes("41 42")), prNoSTX);
    EXPECT_EQ(Feed(GetVal(1)), prOK);
    EXPECT_EQ(TakeAll(), std::vector<int>{1});
    EXPECT_EQ(Feed(""), prOK);
}

TEST_F(ProtocolTest, FlushDropsBufferAndQueue)
{
    Feed(GetVal(1) + GetVal(2).substr(0, 6));
    protocol.Flush();
    EXPECT_EQ(protocol.GetPacketCount(), 0u);
    // Had Flush kept the first six bytes, this remainder would complete frame 2 and give prOK.
    EXPECT_EQ(Feed(GetVal(2).substr(6)), prNoSTX);
    EXPECT_EQ(protocol.GetPacketCount(), 0u);
}

TEST_F(ProtocolTest, LastFrameIsACopy)
{
    Feed(GetVal(1) + Value(2));
    EXPECT_EQ(protocol.GetLastPacket().GetReqID(), 2);
    EXPECT_EQ(protocol.GetLastPacket().GetParameter()->GetValue(), "125");
}

TEST_F(ProtocolTest, HandlerTakesFramesInsteadOfQueue)
{
    std::vector<int> handled;
    // With a handler set, the queue stays empty, so the GetPacket call below has to time out.
    protocol.OnPacket = [&handled](TKYVPacket* packet) {
        handled.push_back(packet->GetReqID());
        delete packet;
    };
    EXPECT_EQ(Feed(GetVal(1) + GetVal(2)), prOK);
    EXPECT_EQ(handled, (std::vector<int>{1, 2}));
    protocol.SetTimeout(20);
    bool timedOut = false;
    EXPECT_EQ(protocol.GetPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);
}

TEST_F(ProtocolTest, RawDataMonitorSeesProblemChunks)
{
    std::vector<std::string> seen;
    protocol.OnRawData = [&seen](uint8_t tag, const std::string& bytes) {
        // to_string widens the tag to an int, so it is written as the digit 7 and not as a
        // character.
        seen.push_back(std::to_string(tag) + ":" + BytesToHex(bytes));
    };
    Feed(HexToBytes("41"));
    protocol.RawDataTag = 7;
    Feed(GetVal(1));
    Feed(HexToBytes("42"));
    // The first stray byte comes before a tag is set and the good frame has no problem, which
    // leaves only the last chunk to be reported.
    EXPECT_EQ(seen, std::vector<std::string>{"7:42"});
}

TEST_F(ProtocolTest, WaitTimesOut)
{
    protocol.SetTimeout(50);
    bool timedOut = false;
    const auto start = Clock::now();
    EXPECT_EQ(protocol.GetPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
}

// A time-out of 0 turns GetPacket into a poll. The flag is still true from the first call, so the
// second call must clear it itself.
TEST_F(ProtocolTest, NoTimeoutStillTakesAQueuedFrameWithoutWaiting)
{
    protocol.SetTimeout(0);
    bool timedOut = false;
    EXPECT_EQ(protocol.GetPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);

    Feed(GetVal(1));
    std::unique_ptr<TKYVPacket> packet(protocol.GetPacket(timedOut));
    ASSERT_NE(packet, nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(protocol.GetPacketCount(), 0u);
}

TEST_F(ProtocolTest, WaitEndsAsSoonAsAFrameArrives)
{
    protocol.SetTimeout(10000);
    const auto start = Clock::now();
    std::thread feeder([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Feed(Value(4));
    });
    bool timedOut = true;
    TKYVPacket* packet = protocol.GetPacket(timedOut);
    const auto waited = Clock::now() - start;
    // The join has to come before the ASSERT, which returns from the test on failure: destroying a
    // thread that is still joinable terminates the program. The wait is measured before it, so the
    // join does not count.
    feeder.join();
    ASSERT_NE(packet, nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(packet->GetReqID(), 4);
    // The frame comes after about 30 ms; a wait that missed the arrival would last the full 10
    // seconds.
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    delete packet;
}

// Skipped acknowledgements are removed, not put back: after the wait that finds only Ack(4), the
// queue is empty.
TEST_F(ProtocolTest, NonAckWaitSkipsAcks)
{
    Feed(Ack(1) + Ack(2) + Value(3));
    protocol.SetTimeout(30);
    bool timedOut = true;
    TKYVPacket* packet = protocol.GetNonAckPacket(timedOut);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->GetReqID(), 3);
    EXPECT_FALSE(timedOut);
    delete packet;

    Feed(Ack(4));
    EXPECT_EQ(protocol.GetNonAckPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(protocol.GetPacketCount(), 0u);
}

TEST_F(ProtocolTest, QueuedFramesDieWithTheProtocol)
{
    auto owner = std::make_unique<TKYVProtocol>();
    const std::string frames = GetVal(1) + GetVal(2);
    owner->AddData(reinterpret_cast<const uint8_t*>(frames.data()), static_cast<uint16_t>(frames.size()));
    EXPECT_EQ(owner->GetPacketCount(), 2u);
    owner.reset(); // the leak checker fails the test if the frames stay behind
}

} // namespace
