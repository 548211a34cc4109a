/*
 * Checks that TPelkoProtocol passes received text to its packet, reports each parse through
 * OnPacket, and builds text from the same packet with GetData. Received and outgoing data share
 * that one packet, so parsing replaces what was prepared for sending, and ClearData resets it.
 */
#include "PelkoProtocol.h"

#include <gtest/gtest.h>

namespace {

TEST(PelkoProtocol, EveryParseFiresTheEvent)
{
    TPelkoProtocol protocol;
    EXPECT_EQ(protocol.DebugMemo, nullptr);
    std::vector<int> seen;
    // The event also fires for empty and unrecognised texts, with command 0, so a handler has to
    // look at the command first.
    protocol.OnPacket = [&seen, &protocol](TPelkoProtocol& sender) {
        EXPECT_EQ(&sender, &protocol);
        seen.push_back(sender.Packet().GetCommand());
    };
    protocol.ParseData("");
    protocol.ParseData("C1076");
    protocol.ParseData("not a frame");
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));

    // Without a handler parsing just fills the record.
    protocol.OnPacket = nullptr;
    protocol.ParseData("C107F");
    EXPECT_EQ(protocol.Packet().GetCommand(), 2);
}

TEST(PelkoProtocol, BuiltFramesParseBack)
{
    TPelkoProtocol protocol;
    EXPECT_EQ(protocol.GetData(), "");
    for (uint8_t command : {uint8_t(6), uint8_t(3)}) { // GET, PING
        protocol.Packet().SetCommand(command);
        protocol.Packet().FirstAddress = 0x12;
        protocol.Packet().SecondAddress = 0xFE;
        const std::string frame = protocol.GetData();
        ASSERT_FALSE(frame.empty());

        TPelkoProtocol receiver;
        int fired = 0;
        receiver.OnPacket = [&](TPelkoProtocol& sender) {
            ++fired;
            EXPECT_EQ(sender.Packet().GetCommand(), command);
            EXPECT_EQ(sender.Packet().FirstAddress, 0x12);
            EXPECT_EQ(sender.Packet().SecondAddress, 0xFE);
        };
        receiver.ParseData(frame);
        // The handler has run by the time ParseData returns, so the locals it captures by
        // reference are still alive.
        EXPECT_EQ(fired, 1);
    }
    protocol.ClearData();
    EXPECT_EQ(protocol.Packet().GetCommand(), 0);
    EXPECT_EQ(protocol.Packet().FirstAddress, 0);
    EXPECT_EQ(protocol.GetData(), "");
}

} // namespace
