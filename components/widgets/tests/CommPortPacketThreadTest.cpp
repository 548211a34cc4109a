/*
 * Sends raw bytes down a serial line to an open TCommPort and checks how its reading thread cuts
 * them into packets, announces them and logs them. Receive ends a stream with a known sentinel
 * packet, so the arrival of the sentinel shows that all earlier bytes have been handled. The
 * remaining tests cover disabled events, the length of the log, clearing and closing in
 * mid-stream.
 */
#include "CommPort.h"

#include "CommPortLines.h"
#include "PollUntil.h"
#include "TiraxBase.h"

#include <gtest/gtest.h>

using namespace Commporttools;

namespace {

std::string Escaped(const std::string& bytes)
{
    return TiraxBase::EncodeEscapedText(bytes, TiraxBase::EscapeEveryByte, "");
}

class PacketThread : public testing::Test {
protected:
    void SetUp() override
    {
        Port.vSetPacketMode(true);
        Port.OnPacketReceived = [this](TCommPort*) { ++Notified; };
    }

    // Sends the bytes, one write or one write a byte (each read before the next is written),
    // then a sentinel packet that every case ends outside a packet for; gives the packets
    // before the sentinel.
    std::vector<std::string> Receive(const std::string& bytes, bool byteByByte, const std::string& sentinel,
                                     const std::string& sentinelPacket)
    {
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        if (byteByByte) {
            for (const char b : bytes) {
                EXPECT_TRUE(Lines.Com1.Send(std::string(1, b)));
                EXPECT_TRUE(PollUntil([&] { return Port.u32GetInputCount() == 0; }, 2000));
            }
        } else {
            EXPECT_TRUE(Lines.Com1.Send(bytes));
        }
        EXPECT_TRUE(Lines.Com1.Send(sentinel));
        std::vector<std::string> packets;
        // Packets are taken from the front in order of arrival. A case must not produce the
        // sentinel's own text, or the wait could end early.
        const bool ended = PollUntil([&] {
            while (Port.u32GetPacketCount() > 0)
                packets.push_back(Port.GetPacket(0, true));
            return !packets.empty() && packets.back() == sentinelPacket;
        }, 5000);
        EXPECT_TRUE(ended) << "the sentinel did not arrive";
        if (ended)
            packets.pop_back();
        return packets;
    }

    // Members are destroyed in reverse order, so the port goes first, while the lines and the
    // counter its handler uses still exist.
    TCommPortLines Lines;
    std::atomic<int> Notified{0};
    TCommPort Port;
};

TEST_F(PacketThread, CutsEachModesByteStreams)
{
    // Length 0 leaves just the two CRC bytes, so the packet is "ZZ". The explicit size keeps the
    // zero bytes, at which a plain C string would end.
    const std::string kyvSentinel("\x02\x00\x00ZZ", 5);
    // The literal is split because the hex escape would otherwise take in the E as a further
    // digit.
    const std::string endSentinel = "\x02" "END\x03";
    struct Case {
        const char* Name;
        TdPacketModeType Mode;
        std::string Bytes;
        std::vector<std::string> Packets;
        std::string LastRxLine; // of the last packet before the sentinel
    };
    const std::string eight("\x02\x00\x03" "abc\x11\x22", 8);
    // In length-field mode a packet is the payload plus two CRC bytes: length 3 gives the five
    // bytes "abc\x11\x22". The length 0x65, 101, is over the limit, so "zz" falls outside a packet
    // and the next start gives "q12". In the delimited modes a second start restarts the packet,
    // so "ab" is lost and "cd" remains.
    const Case cases[] = {
        {"payload and CRC after a length field", pmtTIRAX_KYV, eight, {"abc\x11\x22"}, "RX: " + Escaped(eight)},
        {"bytes before the start are dropped", pmtTIRAX_KYV, std::string("xy\x03\x02\x00\x01q12", 9), {"q12"}, ""},
        {"length 0 gives the CRC alone", pmtTIRAX_KYV, std::string("\x02\x00\x00\xAA\xBB", 5), {"\xAA\xBB"}, ""},
        {"a start inside a packet is data", pmtTIRAX_KYV, std::string("\x02\x00\x01\x02\x01\x02", 6),
         {std::string("\x02\x01\x02", 3)}, ""},
        {"a length over MaxPacketLen abandons the packet", pmtTIRAX_KYV,
         std::string("\x02\x00\x65zz\x02\x00\x01q12", 11), {"q12"}, ""},
        {"delimited: a new start drops the partial packet", pmtNORMAL, "x\x02" "ab\x02" "cd\x03", {"cd"},
         "RX: " + Escaped("\x02" "cd\x03")},
        {"end mode cuts alike", pmtEND, "x\x02" "ab\x02" "cd\x03", {"cd"}, ""},
        {"length mode cuts alike", pmtLENGTH, "x\x02" "ab\x02" "cd\x03", {"cd"}, ""},
        {"an end outside a packet is dropped", pmtNORMAL, "\x03zz\x03", {}, ""},
        {"an empty packet", pmtNORMAL, "\x02\x03", {""}, ""},
    };
    Port.Open();
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            Port.vSetPacketModeType(c.Mode);
            const bool kyv = c.Mode == pmtTIRAX_KYV;
            const auto packets = Receive(c.Bytes, byteByByte, kyv ? kyvSentinel : endSentinel, kyv ? "ZZ" : "END");
            EXPECT_EQ(packets, c.Packets) << c.Name << (byteByByte ? ", byte by byte" : "");
            const TStringList lines = Port.pGetCommunicationBuffer();
            if (!c.LastRxLine.empty() && lines.Count() >= 2) {
                // The last line belongs to the sentinel, so the case's own last packet is the one
                // before it.
                EXPECT_EQ(lines[lines.Count() - 2], c.LastRxLine) << c.Name;
            }
        }
    }
}

TEST_F(PacketThread, WithEventsDisabledPacketsArriveUnannounced)
{
    Port.Open();
    Port.DisableEvents();
    ASSERT_TRUE(Lines.Com1.Send("\x02one\x03\x02two\x03"));
    ASSERT_TRUE(PollUntil([&] { return Port.u32GetPacketCount() == 2; }, 5000));
    EXPECT_EQ(Notified, 0);
    Port.EnableEvents();
    ASSERT_TRUE(Lines.Com1.Send("\x02three\x03"));
    // Enabling events does not announce the two earlier packets; the third alone brings the count
    // to 1.
    ASSERT_TRUE(PollUntil([&] { return Notified == 1; }, 5000));
    EXPECT_EQ(Port.u32GetPacketCount(), 3u);
}

TEST_F(PacketThread, TheCommunicationListKeepsTheNewest100Lines)
{
    Port.Open();
    std::string bytes;
    for (int i = 0; i < 150; ++i)
        bytes += "\x02" + std::to_string(i) + "\x03";
    ASSERT_TRUE(Lines.Com1.Send(bytes));
    ASSERT_TRUE(PollUntil([&] { return Port.u32GetPacketCount() == 150; }, 5000));
    const TStringList lines = Port.pGetCommunicationBuffer();
    ASSERT_EQ(lines.Count(), 100);
    // 150 packets were logged and the oldest 50, numbers 0 to 49, dropped out. The packets
    // themselves are all kept, so index 149 still works.
    EXPECT_EQ(lines[0], "RX: " + Escaped("\x02" "50\x03"));
    EXPECT_EQ(lines[99], "RX: " + Escaped("\x02" "149\x03"));
    EXPECT_EQ(Port.GetPacket(149, false), "149");
}

TEST_F(PacketThread, ClearingDropsAPartialPacket)
{
    Port.vSetPacketModeType(pmtTIRAX_KYV);
    Port.Open();
    ASSERT_TRUE(Lines.Com1.Send(std::string("\x02\x00\x05" "ab", 5)));
    ASSERT_TRUE(PollUntil([&] { return Port.strGetReadBuffer() == "ab"; }, 2000));
    Port.ClearPacketBuffers();
    EXPECT_EQ(Port.strGetReadBuffer(), "");
    // Outside a packet "cde" is dropped and the new frame gives "XY". Had the partial packet
    // survived, it would have taken these bytes up to its seven, five of payload and two of CRC.
    ASSERT_TRUE(Lines.Com1.Send(std::string("cde\x02\x00\x00XY", 8)));
    ASSERT_TRUE(PollUntil([&] { return Port.u32GetPacketCount() == 1; }, 2000));
    EXPECT_EQ(Port.GetPacket(0, true), "XY");
}

TEST_F(PacketThread, ClosingWhileBytesStreamInStopsTheReadsBeforeTheDeviceGoes)
{
    Port.vSetPacketMode(false);
    // Whether Close meets a read in progress depends on timing, hence the repeated rounds.
    for (int round = 0; round < 20; ++round) {
        Port.Open();
        ASSERT_TRUE(Lines.Com1.Send(std::string(2000, 'x')));
        Port.Close();
        EXPECT_FALSE(Port.bGetConnected());
    }
}

} // namespace
