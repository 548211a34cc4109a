// The whole road of monitoring: three simulated lines behind one real serial server started
// hidden, and a simulated direct TCP frame port. A redundant network shares its partner's
// thread and takes over while the partner is silent; link checks come back as link records;
// a stop in the middle of a poll still queues its result.
#include "MonitoringCore.h"

#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "ProcessTools.h"
#include "ProgramRun.h"
#include "QueueReader.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;

// A serial-server connection on this machine, as the configuration program stores it.
std::string ServerConnection(const std::string& port)
{
    TKYVConnection connection;
    connection.ConnectionStyle = csRemoteServer;
    connection.SetFromAddressText(port);
    connection.SerialBPS = "19200";
    connection.SerialSettings = "8N1";
    return connection.GetSettingsText();
}

TMPollItem Item(const FixtureNetwork& network, int address, uint16_t id, const std::string& value = "")
{
    TMPollItem item = TwoModemItem(network, address, id, 2500, value);
    item.DirectIP = network.masterPort.find(":COM") == std::string::npos;
    return item;
}

void SetSilent(TKyvSimulator& sim, bool silent)
{
    TKyvSimFaults faults;
    faults.Silent = silent;
    sim.SetFaults(faults);
}

// The addresses of the modems that answered on the line, in order.
std::vector<uint16_t> Answered(TKyvSimulator& sim)
{
    std::vector<uint16_t> modems;
    for (const TKyvSimLogEntry& entry : sim.Log().Entries()) {
        if (entry.Event == TKyvSimEvent::Sent)
            modems.push_back(entry.Modem);
    }
    return modems;
}

class PollingRoad : public testing::Test {
protected:
    PollingRoad() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks)
    {
        for (auto& line : Lines) {
            line = std::make_unique<TKyvSimulator>();
            line->SetRadioDelay(20);
            line->SetValueText(1, LinkRssiKyvId, "-72 dBm, From 0");
        }
        Direct.SetRadioDelay(20);
        DirectPort = "127.0.0.1:" + std::to_string(Direct.StartTcp(0));
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + std::to_string(CommandPort) + "\nTimeout=600\n[Devices]\n" +
                          "COM1=" + Lines[0]->StartPty() + "\nCOM2=" + Lines[1]->StartPty() + "\nCOM3=" +
                          Lines[2]->StartPty() + "\n");
        Server = std::make_unique<TProgramRun>(TIRAX_TEST_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
        // The local-server style finds it running and starts no other.
        PreviousSource = SetProcessListSource([] { return TProcessList{"portova"}; });
    }
    ~PollingRoad() override
    {
        Core.StopPolling();
        SetProcessListSource(PreviousSource);
    }

    std::string ServerPort(int com) const
    {
        return "127.0.0.1:" + std::to_string(CommandPort) + ":COM" + std::to_string(com);
    }

    void Load(const FixtureSystem& system)
    {
        ASSERT_TRUE(Server->WaitForOutput("Accepting Command connections on IP port " + std::to_string(CommandPort),
                                          kWaitMs));
        Folder.WriteFile("system.vrx", SystemText(system));
        Core.OpenSystemFile(Folder.File("system.vrx"));
        Core.Settings.MsgDelay = 0;
        Core.Settings.CycleDelay = 0;
    }

    bool WaitForResults(const std::string& port, size_t count)
    {
        return Reader.WaitForResults({{port, count}}, kWaitMs);
    }
    bool WaitForNotices(size_t count)
    {
        return Reader.WaitFor([&](const std::vector<TMMLogEntry>&) { return Reader.Notices().size() >= count; },
                              kWaitMs);
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    std::unique_ptr<TKyvSimulator> Lines[3];
    TKyvSimulator Direct;
    std::string DirectPort;
    const uint16_t CommandPort = FreeTcpPort();
    std::unique_ptr<TProgramRun> Server;
    TProcessListSource PreviousSource;
    TMonitoringCore Core;
    TQueueReader Reader{Core};
};

TEST_F(PollingRoad, ThreadsPerGroupKeyFailoverAndLinkChecks)
{
    FixtureNetwork n1 = TwoModemNetwork(1, ServerPort(1));
    n1.connection = ServerConnection(n1.masterPort);
    FixtureNetwork n2 = TwoModemNetwork(2, ServerPort(2), SimNetworkID(1));
    n2.connection = ServerConnection(n2.masterPort);
    // No connection in the file: its port text decides.
    const FixtureNetwork n3 = TwoModemNetwork(3, ServerPort(3));
    const FixtureNetwork n4 = TwoModemNetwork(4, DirectPort);
    FixtureSystem system;
    system.networks = {n1, n2, n3, n4};
    system.pollItems = {Item(n1, 1, VoltageKyvId),          Item(n2, 1, VoltageKyvId),
                        Item(n1, 2, LinkCheckKyvId, "1"),   Item(n3, 1, TemperatureKyvId),
                        Item(n3, 2, TemperatureKyvId),      Item(n4, 2, VoltageKyvId)};
    Load(system);
    Core.StartPolling();

    ASSERT_EQ(Core.Threads().size(), 3u);
    EXPECT_EQ(Core.Threads().count(n1.masterPort), 1u);
    EXPECT_EQ(Core.Threads().at(n1.masterPort)->SecondaryKey, n2.masterPort);
    EXPECT_EQ(Core.Threads().count(n3.masterPort), 1u);
    EXPECT_EQ(Core.Threads().count(DirectPort), 1u);

    ASSERT_TRUE(WaitForResults(n1.masterPort, 4));
    ASSERT_TRUE(WaitForResults(n3.masterPort, 4));
    ASSERT_TRUE(WaitForResults(DirectPort, 2));
    // Items of one line one after the other, in poll-list order.
    const std::vector<uint16_t> third = Answered(*Lines[2]);
    ASSERT_GE(third.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(third.begin(), third.begin() + 4), (std::vector<uint16_t>{1, 2, 1, 2}));
    EXPECT_TRUE(Answered(*Lines[1]).empty());

    // The link check's result is a link record with its partner.
    TMMLogEntry link;
    for (const TMMLogEntry& record : Reader.OfKind('M')) {
        if (record.Port == n1.masterPort && record.Modem.ModemID == SimModemID(12))
            link = record;
    }
    EXPECT_EQ(static_cast<uint16_t>(link.KyvID), LinkRssiKyvId);
    EXPECT_EQ(link.Partner, "1");
    EXPECT_EQ(link.OtherModem.ModemID, SimModemID(11));
    EXPECT_EQ(link.Value.rfind("0 dBm, From 1", 0), 0u) << link.Value;

    // The primary line goes silent: the partner takes over; then both; then the primary is back.
    SetSilent(*Lines[0], true);
    ASSERT_TRUE(WaitForNotices(1));
    ASSERT_TRUE(WaitForResults(n2.masterPort, 2));
    SetSilent(*Lines[1], true);
    ASSERT_TRUE(WaitForNotices(2));
    SetSilent(*Lines[0], false);
    ASSERT_TRUE(WaitForNotices(3));
    EXPECT_EQ(Reader.Notices(), (std::vector<std::string>{"Starting to poll secondary network",
                                                          "Starting to poll both networks",
                                                          "Starting to poll primary network"}));
    for (const TMMLogEntry& record : Reader.Records)
        EXPECT_FALSE(record.Port.empty());
}

TEST_F(PollingRoad, AStopInsideAPollStillQueuesItsResult)
{
    const FixtureNetwork n3 = TwoModemNetwork(3, ServerPort(3));
    FixtureSystem system;
    system.networks = {n3};
    system.pollItems = {Item(n3, 2, TemperatureKyvId)};
    Load(system);
    Lines[2]->SetRadioDelay(400);
    Core.StartPolling();
    ASSERT_TRUE(Lines[2]->Log().WaitForCount(TKyvSimEvent::Received, 1, kWaitMs));
    Core.StopPolling();
    ASSERT_TRUE(Reader.WaitForCount('M', 1, kWaitMs));
    EXPECT_EQ(Reader.OfKind('M').front().Modem.ModemID, SimModemID(32));
    EXPECT_EQ(Reader.OfKind(':').size(), 1u);
}

} // namespace
