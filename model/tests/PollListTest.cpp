/*
 * Builds poll lists from small networks and compares the items, flattened to text, with lines made
 * from the same modems. Most tests shape the system through the fixture and then call Build, which
 * stores the polled identifiers, clears the Modified mark and has the system rebuild the list.
 * Results are read from the returned copy or from the shared settings, whose list the next build
 * replaces. The last test leaves polling aside and resolves link labels across networks.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "support/SystemScope.h"

#include <gtest/gtest.h>

namespace {

constexpr int16_t kVoltage = 0x1050;   // 1.80
// Polling for this identifier yields items that carry kLinkCheck, so its own number appears in no
// expected line.
constexpr int16_t kLinkRssi = 0x1037;  // 1.55
constexpr int16_t kLinkCheck = 0x1C0E; // 1.3086
constexpr int16_t kRssi = 0x106F;      // 1.111

class PollListTest : public testing::Test {
protected:
    // Has to stay the first member: the references below are bound through it, and members are
    // initialised in the order of declaration.
    SystemScope scope_;
    TMSystem& system_ = *scope_.System;
    TMMonitoringSettings& settings_ = system_.GetMonitoringSettings();

    std::vector<TMPollItem> Build(std::vector<uint16_t> polled)
    {
        settings_.PolledIDs = std::move(polled);
        // Cleared right before the build, so a mark found afterwards comes from BuildPollList.
        settings_.Modified = false;
        system_.BuildPollList();
        return settings_.PollList;
    }
    // "target command id value" per item.
    static std::vector<std::string> Lines(const std::vector<TMPollItem>& items)
    {
        std::vector<std::string> lines;
        for (const TMPollItem& item : items)
            lines.push_back(item.TargetID + " " + item.CommandType + " " + std::to_string(item.KYVID) + " " +
                            item.Value);
        return lines;
    }
    // The trailing space stands for the empty value of a parameter poll: for kVoltage the modem's
    // ID is followed by " : 4176 ".
    static std::string Poll(TMModem* modem, int16_t id) { return modem->GetID() + " : " + std::to_string(id) + " "; }
    // A check goes to one end of a link and carries the other end's address as its value, so one
    // link gives two different lines.
    static std::string Check(TMModem* target, TMModem* partner)
    {
        return target->GetID() + " E " + std::to_string(kLinkCheck) + " " + std::to_string(partner->GetAddress());
    }
};

TEST_F(PollListTest, ParameterPollsInTheNetworksModemOrder)
{
    TMNetwork* network = scope_.AddChain(3);
    network->SetName("Harbour");
    network->SetNetID("N1");
    network->GetCommModule()->Connection.SerialPort = "COM3";
    TMModem* m = network->GetModem(0);
    TMModem* a = network->GetModem(1);
    TMModem* b = network->GetModem(2);
    const auto items = Build({kVoltage});
    EXPECT_EQ(Lines(items), (std::vector<std::string>{Poll(m, kVoltage), Poll(a, kVoltage), Poll(b, kVoltage)}));
    EXPECT_EQ(items[2].NetworkID, "N1");
    EXPECT_EQ(items[2].NetworkName, "Harbour");
    EXPECT_EQ(items[2].MasterPort, "localhost:55555:COM3");
    EXPECT_FALSE(items[2].DirectIP);
    EXPECT_EQ(items[2].Timeout, network->GetModemTimeout(b->GetID()));
    EXPECT_EQ(items[2].Timeout, 2 * network->GetTimeout()); // two hops from the master
    EXPECT_TRUE(settings_.Modified);
}

TEST_F(PollListTest, LinkPollsTwoPerLinkWhicheverLinkIdentifier)
{
    TMNetwork* network = scope_.AddChain(3);
    TMModem* m = network->GetModem(0);
    TMModem* a = network->GetModem(1);
    TMModem* b = network->GetModem(2);
    // Three modems in a chain have two links, each checked from both ends: four items.
    const std::vector<std::string> once = {Check(m, a), Check(a, m), Check(a, b), Check(b, a)};
    EXPECT_EQ(Lines(Build({kLinkRssi})), once);
    std::vector<std::string> twice = once;
    // Polling both link identifiers gives the four checks twice; equal items are not merged.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Lines(Build({kLinkRssi, kLinkCheck})), twice);

    TMLink* broken = network->NewLink(); // ends that resolve nowhere: no items
    broken->SetModem1(m);
    EXPECT_EQ(Lines(Build({kLinkCheck})), once);
}

TEST_F(PollListTest, TheMastersOwnSignalIsNotPolled)
{
    TMNetwork* network = scope_.AddChain(3);
    EXPECT_EQ(Lines(Build({kRssi})),
              (std::vector<std::string>{Poll(network->GetModem(1), kRssi), Poll(network->GetModem(2), kRssi)}));
    // A network without a master has no modem to leave out, so its lone modem becomes the third
    // item after the chain's two.
    TMNetwork* masterless = system_.AddNetwork(false);
    TMModem* lone = masterless->CreateModem();
    EXPECT_EQ(Build({kRssi}).size(), 3u);
    EXPECT_EQ(settings_.PollList.back().TargetID, lone->GetID());
}

TEST_F(PollListTest, OrderConnectionsAndTimeouts)
{
    TMNetwork* first = scope_.AddChain(2);
    TMNetwork* second = scope_.AddChain(1);
    second->GetCommModule()->Connection.OnlineTimeout = 7000;
    first->GetCommModule()->Connection.OnlineTimeout = 9000;
    TMModem* own = first->GetModem(1);
    own->SetConnectionMode(cmOwn);
    own->GetOwnConnection().ConnectionStyle = csDirectPort;
    own->GetOwnConnection().Address = "10.0.0.9";
    own->GetOwnConnection().IPPort = 4001;

    // By polled identifier, then network, then modem.
    EXPECT_EQ(Lines(Build({kVoltage, kRssi})),
              (std::vector<std::string>{Poll(first->GetModem(0), kVoltage), Poll(own, kVoltage),
                                        Poll(second->GetModem(0), kVoltage), Poll(own, kRssi)}));
    EXPECT_EQ(settings_.PollList[1].MasterPort, "localhost:55555:COM1"); // custom connections off

    // The own connection was set up before the first build and had no effect there. The switches
    // are read while building, so the list must be built again to show the direct address.
    settings_.UseCustomConnections = true;
    settings_.Online = true;
    const auto items = Build({kVoltage});
    EXPECT_EQ(items[1].MasterPort, "10.0.0.9:4001");
    EXPECT_TRUE(items[1].DirectIP);
    EXPECT_EQ(items[0].MasterPort, "localhost:55555:COM1");
    EXPECT_EQ(items[0].Timeout, 9000);
    EXPECT_EQ(items[2].Timeout, 7000);
}

TEST_F(PollListTest, NothingToPollLeavesTheSettingsUnmarked)
{
    // A stale item, so that the empty result also proves that the old list is dropped when there
    // is nothing to poll.
    settings_.AddPollItem(TMPollItem());
    EXPECT_TRUE(Build({kVoltage}).empty()); // no network
    EXPECT_FALSE(settings_.Modified);
    scope_.AddChain(2);
    EXPECT_TRUE(Build({}).empty());
    EXPECT_FALSE(settings_.Modified);
}

TEST_F(PollListTest, ALinkLabelFoundInAnotherNetwork)
{
    TMNetwork* own = scope_.AddChain(2);
    TMNetwork* other = scope_.AddChain(1);
    TMLink* link = *own->LinksBegin();
    EXPECT_EQ(link->GetLabelProperty(), nullptr);
    EXPECT_EQ(link->GetLabel(), "/");
    TMProperty* property = other->GetModem(0)->GetProperty(ModemParameter::Name);
    link->SetLabelPropertyID(property->GetID());
    EXPECT_EQ(link->GetLabelProperty(), property);
    EXPECT_EQ(link->GetLabel(), "Master Station");
    // An ID that matches no property falls back to the same text as having no label property.
    link->SetLabelPropertyID("TYPE6none");
    EXPECT_EQ(link->GetLabel(), "/");
}

} // namespace
