/*
 * Tests packets in both directions: fields set on a packet become a wire string through GetData,
 * and ParseData cuts one frame from the front of a receive buffer and fills the fields again. A
 * frame is the start byte 02, a two-byte LEN, LEN bytes of header and payload, and a two-byte CRC,
 * so it is five bytes longer than LEN. Parameter names and types come from the table that the
 * PacketTest fixture provides, so a value's encoding depends on its identifier. Results are
 * compared as bytes, as dump text and by what is left in the buffer.
 */
#include "KYVPacket.h"

#include "Exception.h"
#include "support/FrameBytes.h"
#include "support/ParameterTypesTable.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using PacketTest = ParameterTypesTable;

constexpr uint16_t kSupplyVoltage = 0x1021; // 1.33, UINT16
constexpr uint16_t kStringType = 0x200A;    // 2.10, STRING

// Fills the header fields shared by the cases. It is called before the payload setters, once the
// packet is new, so the type is known by then.
void Address(TKYVPacket& packet, uint8_t type)
{
    packet.SetReqID(0x12);
    packet.SetDAddr(5);
    packet.SetSAddr(1);
    packet.SetType(type);
}

TEST_F(PacketTest, WorkedGetValFrame)
{
    TKYVPacket request;
    Address(request, ptGETVAL);
    request.SetParameterID(kSupplyVoltage);
    const std::string wire = request.GetData();
    // After 02 and LEN 00 0B (11) come nine header bytes, among them ReqID 00 12, DAddr 00 05,
    // SAddr 00 01 and the type 3A, then the identifier 10 21. The last two bytes are the CRC.
    // Numbers go high byte first.
    EXPECT_EQ(BytesToHex(wire), "02 00 0B 00 00 12 00 05 00 01 00 3A 10 21 3F 6C");
    EXPECT_EQ(request.GetLength(), 0); // building leaves the LEN field alone

    // Parsing removes what it takes from the string it is given, so it works on a copy.
    std::string buffer = wire;
    TKYVPacket parsed;
    EXPECT_EQ(parsed.ParseData(buffer), prOK);
    EXPECT_TRUE(buffer.empty());
    // Parsing does fill in LEN, which building left at 0.
    EXPECT_EQ(parsed.GetLength(), 11);
    EXPECT_EQ(parsed.GetCRC(), 0x3F6C);
    EXPECT_EQ(parsed.Type, ptGETVAL);
    EXPECT_EQ(parsed.GetReqID(), 0x12);
    EXPECT_EQ(parsed.GetDAddr(), 5);
    EXPECT_EQ(parsed.GetSAddr(), 1);
    EXPECT_EQ(parsed.GetParameterID(), kSupplyVoltage);
    EXPECT_EQ(parsed.GetIDText(), "1.33");
    EXPECT_EQ(parsed.GetText(),
              " GETVAL SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:0 FType:IMMEDIATE ID: 1.33 Name: Supply Voltage");
}

// Every type built, cut from the wire and dumped; the dump of the parsed frame must equal the
// built one's.
TEST_F(PacketTest, EveryTypeBuiltParsedAndDumped)
{
    // The length is LEN, not the frame size, and the text need only be the beginning of the dump.
    const struct {
        const char* what;
        std::function<void(TKYVPacket&)> build;
        int length;
        const char* text;
    } cases[] = {
        {"ACK OK", [](TKYVPacket& p) { Address(p, ptACK); p.SetAckKind(1); }, 11,
         " ACK/OK SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:0 FType:IMMEDIATE"},
        {"ACK SENT", [](TKYVPacket& p) { Address(p, ptACK); p.SetAckKind(2); }, 11, " ACK/SENT SAddr:0001H"},
        {"ACK ACK", [](TKYVPacket& p) { Address(p, ptACK); p.SetAckKind(3); }, 11, " ACK/ACK SAddr:0001H"},
        {"ACK other", [](TKYVPacket& p) { Address(p, ptACK); p.SetAckKind(9); }, 11, " ACK/*Unknown* SAddr:0001H"},
        {"ERROR 2", [](TKYVPacket& p) { Address(p, ptERROR); p.SetErrorCode(2); }, 12,
         " ERRORAccess denied (2) SAddr:0001H DAddr:0005H"},
        {"ERROR none", [](TKYVPacket& p) { Address(p, ptERROR); p.SetErrorCode(0xFFFF); }, 12,
         " ERRORNo error (65535) SAddr"},
        {"ERROR other", [](TKYVPacket& p) { Address(p, ptERROR); p.SetErrorCode(7); }, 12,
         " ERRORUnknown KYV Error (7) SAddr"},
        {"MULTI", [](TKYVPacket& p) { Address(p, ptMULTI); p.SetMultiData(HexToBytes("01 02 03")); }, 13,
         " MULTI SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:0 FType:IMMEDIATE"},
        {"SETVAL",
         [](TKYVPacket& p) {
             Address(p, ptSETVAL);
             p.FType = 1;
             p.DTTL = 3;
             // The identifier makes the value a UINT16, which gives LEN 14: nine header bytes, one
             // length byte, two for the identifier and two for 125.
             p.SetParameterID(kSupplyVoltage);
             p.GetParameter()->SetValue("125");
         },
         14,
         " SETVAL SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:3 FType:WAIT Parameter ID: 1.33 Name: Supply Voltage "
         "Value: 125"},
        {"VALUE",
         [](TKYVPacket& p) {
             Address(p, ptVALUE);
             p.SetParameterID(kStringType);
             p.GetParameter()->SetValue("Hi");
         },
         14, " VALUE SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:0 FType:IMMEDIATE Parameter ID: 2.10 Name: Type STRING "
             "Value: Hi"},
        {"GETVAL", [](TKYVPacket& p) { Address(p, ptGETVAL); p.SetParameterID(0x3001); }, 11,
         " GETVAL SAddr:0001H DAddr:0005H ReqID:0012H D-TTL:0 FType:IMMEDIATE ID: 3.1 Name: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKYVPacket built;
        c.build(built);
        const std::string wire = built.GetData();
        EXPECT_EQ(wire.size(), static_cast<size_t>(c.length + 5));
        // The casts keep a byte of 80 hex or more from being sign-extended where char is signed,
        // which would spoil the combined number.
        EXPECT_EQ((static_cast<uint8_t>(wire[1]) << 8) | static_cast<uint8_t>(wire[2]), c.length);
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(built.GetText().rfind(c.text, 0), 0u) << built.GetText();

        // The extra bytes stand for the start of a next frame and have to stay in the buffer.
        std::string buffer = wire + HexToBytes("02 00");
        TKYVPacket parsed;
        ASSERT_EQ(parsed.ParseData(buffer), prOK);
        EXPECT_EQ(BytesToHex(buffer), "02 00");
        EXPECT_EQ(parsed.GetText(), built.GetText());
        // Building again from the parsed packet has to give the same bytes, so no field was lost
        // on the way.
        EXPECT_EQ(BytesToHex(parsed.GetData()), BytesToHex(wire));
    }
}

TEST_F(PacketTest, ReceivedPayloads)
{
    // Three frames lie in one buffer and each ParseData call takes the first, so the calls below
    // have to follow this order. In the VALUE frame the length byte 04 covers the identifier 10 21
    // and the value 01 2C, which is 300, but not itself.
    std::string buffer = FrameBytes(FrameBody(1, ptERROR, "00 00 04")) + FrameBytes(FrameBody(2, ptMULTI, "02 AA BB")) +
                         FrameBytes(FrameBody(3, ptVALUE, "04 10 21 01 2C"));
    TKYVPacket error, multi, value;
    ASSERT_EQ(error.ParseData(buffer), prOK);
    EXPECT_EQ(error.GetErrorCode(), 4);
    ASSERT_EQ(multi.ParseData(buffer), prOK);
    // The leading 02 is the count of data bytes and is not part of the data returned.
    EXPECT_EQ(BytesToHex(multi.GetMultiData()), "AA BB");
    ASSERT_EQ(value.ParseData(buffer), prOK);
    EXPECT_EQ(value.GetParameter()->GetID(), kSupplyVoltage);
    EXPECT_EQ(value.GetParameter()->GetValue(), "300");
    EXPECT_TRUE(buffer.empty());
}

TEST_F(PacketTest, LongValueFrame)
{
    TKYVPacket packet;
    Address(packet, ptVALUE);
    packet.SetParameterID(kStringType);
    // 250 characters, two identifier bytes and one length byte make 253, and with the nine header
    // bytes LEN is 262, or 01 06, so both LEN bytes are in use.
    packet.GetParameter()->SetValue(std::string(250, 'v'));
    const std::string wire = packet.GetData();
    EXPECT_EQ(BytesToHex(wire.substr(1, 2)), "01 06"); // 9 + 253
    EXPECT_EQ(wire.size(), 262u + 5);

    // One less than this packet's LEN of 262.
    packet.SetMaxLength(261);
    try {
        packet.GetData();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "TKYVPacket::GetData(): Too long packet");
    }
}

TEST_F(PacketTest, RecordNotMatchingItsLengthByteIsNotSent)
{
    TKYVPacket packet;
    Address(packet, ptSETVAL);
    packet.SetParameterID(kSupplyVoltage);
    packet.GetParameter()->SetValue("125");
    // The record really holds 4 bytes after its length byte, two for the identifier and two for
    // the value. GetData throws instead of building a frame whose record contradicts itself.
    packet.GetParameter()->SetLengthByte(9);
    EXPECT_THROW(packet.GetData(), Exception);
}

// Result codes and what stays in the buffer.
TEST_F(PacketTest, ParseResults)
{
    const std::string good = FrameBytes(FrameBody(0x12, ptGETVAL, "10 21"));
    std::string badCRC = good;
    // Changes one bit in the CRC and leaves the rest of the frame intact.
    badCRC.back() ^= 1;
    // An incomplete, over-long or misaligned buffer is left untouched, whereas a complete frame
    // with a bad CRC or a refused body is removed, so the good one behind it comes next. Fewer
    // than three bytes count as incomplete even without a start byte. In the over-long case LEN is
    // 02 58, or 600, against a maximum of 512. The record 09 10 21 01 2C claims nine bytes where
    // four follow.
    const struct {
        const char* what;
        std::string buffer;
        uint8_t result;
        std::string rest;
        uint16_t maxLength;
    } cases[] = {
        {"one byte", HexToBytes("00"), prIncomplete, HexToBytes("00"), 0xFFFF},
        {"two bytes", HexToBytes("41 42"), prIncomplete, HexToBytes("41 42"), 0xFFFF},
        {"no STX", HexToBytes("00 02 00"), prNoSTX, HexToBytes("00 02 00"), 0xFFFF},
        {"header part", HexToBytes("02 00 0B 00 00 12 00 05"), prIncomplete, HexToBytes("02 00 0B 00 00 12 00 05"),
         0xFFFF},
        {"bad CRC then good", badCRC + good, prBadCRC, good, 0xFFFF},
        {"LEN above maximum", HexToBytes("02 02 58 00 00"), prTooLong, HexToBytes("02 02 58 00 00"), 512},
        {"unknown type", FrameBytes(FrameBody(1, 0x50, "01 02")) + good, prRefused, good, 0xFFFF},
        {"LEN 0", FrameBytes("") + good, prRefused, good, 0xFFFF},
        {"LEN 8", FrameBytes("00 00 01 00 05 00 01 00") + good, prRefused, good, 0xFFFF},
        {"ACK without payload", FrameBytes(FrameBody(1, ptACK, "")) + good, prRefused, good, 0xFFFF},
        {"ERROR short", FrameBytes(FrameBody(1, ptERROR, "00 02")) + good, prRefused, good, 0xFFFF},
        {"GETVAL short", FrameBytes(FrameBody(1, ptGETVAL, "10")) + good, prRefused, good, 0xFFFF},
        {"MULTI count past LEN", FrameBytes(FrameBody(1, ptMULTI, "05 01 02")) + good, prRefused, good, 0xFFFF},
        {"MULTI empty", FrameBytes(FrameBody(1, ptMULTI, "")) + good, prRefused, good, 0xFFFF},
        {"VALUE record past LEN", FrameBytes(FrameBody(1, ptVALUE, "09 10 21 01 2C")) + good, prRefused, good, 0xFFFF},
        {"VALUE record without identifier", FrameBytes(FrameBody(1, ptVALUE, "01 10")) + good, prRefused, good,
         0xFFFF},
        {"SETVAL empty", FrameBytes(FrameBody(1, ptSETVAL, "")) + good, prRefused, good, 0xFFFF},
        {"good", good + HexToBytes("02"), prOK, HexToBytes("02"), 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer = c.buffer;
        TKYVPacket packet;
        packet.SetMaxLength(c.maxLength);
        EXPECT_EQ(packet.ParseData(buffer), c.result);
        EXPECT_EQ(BytesToHex(buffer), BytesToHex(c.rest));
    }
}

TEST_F(PacketTest, UnknownTypeIsBuiltWithoutPayload)
{
    TKYVPacket packet;
    Address(packet, 0x50);
    const std::string wire = packet.GetData();
    // Five frame bytes and the nine of the header, with no payload.
    EXPECT_EQ(wire.size(), 14u);
    EXPECT_EQ(packet.GetText().rfind(" UNKNOWN SAddr:0001H", 0), 0u);
    std::string buffer = wire;
    // The receiving side refuses the type that could be built, but still takes the frame out of
    // the buffer.
    EXPECT_EQ(TKYVPacket().ParseData(buffer), prRefused);
    EXPECT_TRUE(buffer.empty());
}

TEST(KYVPacketReplies, ALinkCheckIsAnsweredWithTheLinkRecord)
{
    EXPECT_TRUE(IsValueReplyOf(0x1050, 0x1050));
    EXPECT_TRUE(IsValueReplyOf(KYV_LINK_CHECK_ID, KYV_LINK_CHECK_ID));
    // The received identifier comes first and the requested one second. This exception works one
    // way only: a link check received for an RSSI request does not count as its reply.
    EXPECT_TRUE(IsValueReplyOf(KYV_LINK_RSSI_ID, KYV_LINK_CHECK_ID));
    EXPECT_FALSE(IsValueReplyOf(KYV_LINK_CHECK_ID, KYV_LINK_RSSI_ID));
    EXPECT_FALSE(IsValueReplyOf(KYV_LINK_RSSI_ID, 0x1050));
}

} // namespace
