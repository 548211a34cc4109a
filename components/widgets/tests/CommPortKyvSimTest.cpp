// The serial-port component against the simulated modems: its length-field frames are the
// modems' frames.
#include "CommPort.h"

#include "CommPortLines.h"
#include "IdentifierFixture.h"
#include "VarovUzaValue.h"
#include "KYVPacket.h"
#include "KyvSimulator.h"
#include "PollUntil.h"
#include "SimClient.h"

#include <gtest/gtest.h>

using namespace Commporttools;

namespace {

TEST(CommPortWithSimulatedModems, AGetValPayloadIsAnsweredWithOneValuePacket)
{
    const ScopedIdentifierFile identifiers;
    TCommPortLines lines;
    TKyvSimulator modems;
    // COM3 leads to the simulator's pseudo-terminal; the map has to be installed before the port
    // opens.
    InstallComDeviceMap(std::make_shared<TComDeviceSettings>(
        std::map<std::string, std::string>{{"COM3", modems.StartPty()}}));

    TCommPort port;
    port.vSetComPort(cpCOM03);
    port.vSetPacketMode(true);
    port.vSetPacketModeType(pmtTIRAX_KYV);
    port.vSetMaxPacketLen(0xFFFF);
    port.Open();
    ASSERT_TRUE(port.bGetConnected());

    const uint16_t modemName = StringToIdentifier("1.769");
    // The frame is a start byte, two length bytes, the payload and two CRC bytes. Cutting 3 in
    // front and 2 behind, 5 in all, leaves the payload for WriteString.
    const std::string request = GetValFrame(0x1234, 0, 7, modemName);
    // The component adds start, length and CRC itself.
    port.WriteString(request.substr(3, request.size() - 5));
    ASSERT_TRUE(modems.Log().WaitForCount(TKyvSimEvent::Received, 1, 3000));
    EXPECT_EQ(modems.Log().Entries().front().Bytes, request);

    ASSERT_TRUE(PollUntil([&] { return port.u32GetPacketCount() >= 1; }, 3000));
    EXPECT_EQ(port.u32GetPacketCount(), 1u);
    const std::string packet = port.GetPacket(0, true);
    // Without two CRC bytes the unsigned subtraction below would wrap round.
    ASSERT_GE(packet.size(), 2u);
    // A received packet lacks the start and length but keeps its CRC, which the length field does
    // not count. Both are put back so that ParseData gets a whole frame.
    const size_t length = packet.size() - 2;
    std::string frame = std::string{'\x02', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + packet;
    TKYVPacket reply;
    ASSERT_EQ(reply.ParseData(frame), prOK);
    EXPECT_EQ(reply.Type, ptVALUE);
    // The answer carries the request's identifier plus one.
    EXPECT_EQ(reply.GetReqID(), 0x1235);
    EXPECT_EQ(reply.GetParameter()->GetID(), modemName);
    EXPECT_EQ(reply.GetParameter()->GetValue(), "Modem 1");
    port.Close();
}

} // namespace
