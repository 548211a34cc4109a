// Polling threads against simulated modems on direct TCP frame ports: one thread per group key,
// items in order with their delays, failover between redundant networks, link checks, items
// that send nothing, the connection a poll uses, and a stop in the middle of a poll.
#include "MonitoringCore.h"

#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "NoSerialServer.h"
#include "QueueReader.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the core's polling threads against simulators on loopback ports and judges them from two
// sides: the requests a simulator logged and the records that arrive in the core's queue. Most
// tests describe networks and poll items, load them from a file, start polling, wait for a number
// of events and stop. Because the threads run on their own, exact comparisons cover the first
// events only, and counts are lower bounds unless no further request is possible. The last test
// starts no thread and checks just which connection a poll item would use.
constexpr int kWaitMs = 15000;
// A poll of a silent modem lasts about this long. It has to be far below kWaitMs so that several
// timeouts and the resulting failover fit into one wait: 15000 / 400 leaves room for some 37.
constexpr int32_t kShortTimeoutMs = 400;

// One simulated line: modems 1 (attached) and 2, answering at once.
struct SimLine {
    // Sim is declared before Port, so the simulator exists when the initializer of Port starts it.
    // Port number 0 lets the system pick a free port, which keeps several lines in one test apart.
    SimLine() : Sim(std::make_unique<TKyvSimulator>()), Port("127.0.0.1:" + std::to_string(Sim->StartTcp(0)))
    {
        Sim->SetRadioDelay(0);
    }
    // Counts what the simulator received, answered or not. While a thread is still polling, a
    // later call may give a higher number.
    size_t Requests() const
    {
        size_t count = 0;
        for (const TKyvSimLogEntry& entry : Sim->Log().Entries())
            count += entry.Event == TKyvSimEvent::Received ? 1 : 0;
        return count;
    }
    // Hands over a complete fault set with only Silent chosen, so false means the default
    // behaviour.
    void SetSilent(bool silent)
    {
        TKyvSimFaults faults;
        faults.Silent = silent;
        Sim->SetFaults(faults);
    }

    std::unique_ptr<TKyvSimulator> Sim;
    std::string Port;
};

// For a link check the value is the partner's address; items that read something leave it empty.
TMPollItem Item(const FixtureNetwork& network, int address, uint16_t id, const std::string& value = "")
{
    return TwoModemItem(network, address, id, kShortTimeoutMs, value);
}

// The partner is named by its network ID, not by its port. An empty text means a network without
// redundancy.
FixtureNetwork Network(int n, const SimLine& line, const std::string& redundantTo = "")
{
    return TwoModemNetwork(n, line.Port, redundantTo);
}

class PollingThreadTest : public testing::Test {
protected:
    PollingThreadTest() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks) {}

    // Loads the system with delays 0 unless given.
    void Load(const FixtureSystem& system, int msgDelay = 0, int cycleDelay = 0)
    {
        Folder.WriteFile("system.vrx", SystemText(system));
        Core.OpenSystemFile(Folder.File("system.vrx"));
        // Opening the file sets both delays from its contents, so they are overwritten afterwards;
        // set before the open they would be lost.
        Core.Settings.MsgDelay = msgDelay;
        Core.Settings.CycleDelay = cycleDelay;
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    ScopedNoSerialServer NoServer;
    TMonitoringCore Core;
    // Reader refers to Core and is declared after it, so it is destroyed while the core still
    // exists.
    TQueueReader Reader{Core};
};

TEST_F(PollingThreadTest, AThreadPerGroupKeyPollsItsItemsInOrder)
{
    SimLine a, b, c;
    // The second network names the first as its partner, so both share a thread under the port of
    // the first; the third stands alone. Three networks therefore give two threads.
    const FixtureNetwork na = Network(1, a), nb = Network(2, b, SimNetworkID(1)), nc = Network(3, c);
    FixtureSystem system;
    system.networks = {na, nb, nc};
    system.pollItems = {Item(na, 1, VoltageKyvId), Item(nb, 1, TemperatureKyvId), Item(na, 2, TemperatureKyvId),
                        Item(nc, 2, VoltageKyvId)};
    Load(system);
    Core.StartPolling();

    ASSERT_EQ(Core.Threads().size(), 2u);
    // This reference and the one to the third thread are used only before StopPolling, which
    // empties the map they come from.
    const PollingThread& first = *Core.Threads().at(a.Port);
    EXPECT_EQ(first.PrimaryKey, a.Port);
    EXPECT_EQ(first.SecondaryKey, b.Port);
    std::vector<std::string> itemPorts;
    for (const TMPollItem& item : first.PollItems)
        itemPorts.push_back(item.MasterPort + " " + item.TargetID);
    // The thread keeps the order of the poll list across both networks, with the partner's item in
    // the middle. SimModemID(21) is modem 1 of network 2.
    EXPECT_EQ(itemPorts, (std::vector<std::string>{a.Port + " " + SimModemID(11), b.Port + " " + SimModemID(21),
                                                   a.Port + " " + SimModemID(12)}));
    const PollingThread& third = *Core.Threads().at(c.Port);
    EXPECT_EQ(third.SecondaryKey, "");
    ASSERT_EQ(third.PollItems.size(), 1u);

    // Two cycles of the primary network; its partner is not polled while it answers.
    ASSERT_TRUE(Reader.WaitForResults({{a.Port, 4}, {c.Port, 2}}, kWaitMs));
    Core.StopPolling();
    // The partner's item is in the thread's list, yet no request for it may be sent while the
    // primary network answers.
    EXPECT_EQ(b.Requests(), 0u);
    std::vector<std::string> modemsOnA;
    for (const TMMLogEntry& record : Reader.OfKind(':')) {
        if (record.Port == a.Port)
            modemsOnA.push_back(record.Modem.ModemID);
    }
    ASSERT_GE(modemsOnA.size(), 4u);
    // Only the first four are compared, since further polls may have started before the stop. Two
    // items in two cycles give the pattern 11, 12, 11, 12.
    EXPECT_EQ(std::vector<std::string>(modemsOnA.begin(), modemsOnA.begin() + 4),
              (std::vector<std::string>{SimModemID(11), SimModemID(12), SimModemID(11), SimModemID(12)}));
    // Results carry what the modems hold.
    const std::vector<TMMLogEntry> results = Reader.OfKind('M');
    // The first result on this line belongs to the first item, modem 1, which is why its value and
    // name are checked below.
    const auto onA = std::find_if(results.begin(), results.end(),
                                  [&](const TMMLogEntry& record) { return record.Port == a.Port; });
    ASSERT_NE(onA, results.end());
    EXPECT_EQ(onA->Value, a.Sim->GetValueText(1, VoltageKyvId));
    EXPECT_EQ(onA->Modem.Name, "Master 1");
}

TEST_F(PollingThreadTest, MessageAndCycleDelaysFollowTheirItems)
{
    SimLine line;
    const FixtureNetwork network = Network(1, line);
    FixtureSystem system;
    system.networks = {network};
    system.pollItems = {Item(network, 1, VoltageKyvId), Item(network, 2, VoltageKyvId)};
    // A message delay of one second after the first item, none after the last.
    Load(system, 1, 0);
    Core.StartPolling();
    // Five requests give the indexes 0 to 4 used below, covering two full cycles and the start of
    // a third.
    ASSERT_TRUE(line.Sim->Log().WaitForCount(TKyvSimEvent::Received, 5, kWaitMs));
    Core.StopPolling();
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const TKyvSimLogEntry& entry : line.Sim->Log().Entries()) {
        if (entry.Event == TKyvSimEvent::Received)
            times.push_back(entry.Time);
    }
    using std::chrono::milliseconds;
    // Requests 0, 2, 4 are of the first item: each is followed by the message delay.
    EXPECT_GE(times[1] - times[0], milliseconds(1000));
    EXPECT_GE(times[3] - times[2], milliseconds(1000));
    // A gap also contains the exchange with the modem, so the one after the last item is compared
    // with its neighbour instead of a fixed limit that a slow machine could exceed.
    EXPECT_LT(times[2] - times[1], times[1] - times[0]);
    EXPECT_LT(times[4] - times[3], times[3] - times[2]);
}

TEST_F(PollingThreadTest, FailoverNoticesFollowThePrimaryGoingSilentAndBack)
{
    SimLine a, b;
    const FixtureNetwork na = Network(1, a), nb = Network(2, b, SimNetworkID(1));
    FixtureSystem system;
    system.networks = {na, nb};
    system.pollItems = {Item(na, 1, VoltageKyvId), Item(nb, 1, VoltageKyvId)};
    Load(system);
    Core.StartPolling();

    const auto resultsOn = [this](const std::string& port, size_t count) {
        return Reader.WaitForResults({{port, count}}, kWaitMs);
    };
    const auto notices = [this](size_t count) {
        // The predicate ignores the records passed to it and counts the notices gathered since the
        // start, so the calls below wait for 1, 2 and 3 in total.
        return Reader.WaitFor([&](const std::vector<TMMLogEntry>&) { return Reader.Notices().size() >= count; },
                              kWaitMs);
    };
    ASSERT_TRUE(resultsOn(a.Port, 2));
    EXPECT_EQ(b.Requests(), 0u);

    // The next poll of the primary line has to run into its timeout before the first notice can
    // come.
    a.SetSilent(true);
    ASSERT_TRUE(notices(1));
    ASSERT_TRUE(resultsOn(b.Port, 2));
    // Read once the partner is answering, this is the baseline for the primary line. The later
    // reading must be higher, because after both lines fell silent the primary one is polled
    // again.
    const size_t requestsOnA = a.Requests();
    b.SetSilent(true);
    ASSERT_TRUE(notices(2));
    // The partner stays silent, so the third notice can only come from an answer on the primary
    // line.
    a.SetSilent(false);
    ASSERT_TRUE(notices(3));
    const size_t onAAfterBoth = a.Requests();
    ASSERT_TRUE(resultsOn(a.Port, 4));
    Core.StopPolling();

    EXPECT_EQ(Reader.Notices(), (std::vector<std::string>{"Starting to poll secondary network",
                                                          "Starting to poll both networks",
                                                          "Starting to poll primary network"}));
    // While the secondary network answered, the primary one was not polled.
    EXPECT_GT(onAAfterBoth, requestsOnA);
    // Each notice comes right after the result that caused it, with that result's modem and port.
    for (size_t i = 1; i < Reader.Records.size(); ++i) {
        const TMMLogEntry& record = Reader.Records[i];
        // Failed polls have the kind '+' as well, so the beginning of the text is needed to pick
        // out the notices.
        if (record.Kind != '+' || !record.Value.starts_with("Starting"))
            continue;
        const TMMLogEntry& cause = Reader.Records[i - 1];
        EXPECT_TRUE(cause.Kind == 'M' || cause.Kind == '+') << record.Value;
        EXPECT_EQ(record.Port, cause.Port) << record.Value;
        EXPECT_EQ(record.Modem.ModemID, cause.Modem.ModemID) << record.Value;
        // The first two notices must follow a failed poll and the return to the primary network a
        // successful one, so the two sides of the comparison are true, true and false in turn.
        EXPECT_EQ(cause.IsCommFailure(), record.Value != "Starting to poll primary network") << record.Value;
    }
}

TEST_F(PollingThreadTest, LinkCheckGivesALinkRecordWithItsPartner)
{
    SimLine line;
    // The stored text ends in From 0 while the result must end in From 2, so the check also shows
    // that the partner asked for appears in the value.
    line.Sim->SetValueText(1, LinkRssiKyvId, "-72 dBm, From 0");
    const FixtureNetwork network = Network(1, line);
    FixtureSystem system;
    system.networks = {network};
    system.pollItems = {Item(network, 1, LinkCheckKyvId, "2")};
    Load(system);
    Core.StartPolling();
    ASSERT_TRUE(Reader.WaitForCount('M', 1, kWaitMs));
    Core.StopPolling();

    // Request and result carry different identifiers: the poll goes out as a link check holding
    // the partner's address, and its answer comes back as a link strength.
    const TMMLogEntry request = Reader.OfKind('E').front();
    EXPECT_EQ(static_cast<uint16_t>(request.KyvID), LinkCheckKyvId);
    EXPECT_EQ(request.Value, "2");
    const TMMLogEntry result = Reader.OfKind('M').front();
    EXPECT_EQ(static_cast<uint16_t>(result.KyvID), LinkRssiKyvId);
    EXPECT_EQ(result.Value, "-72 dBm, From 2");
    EXPECT_EQ(result.Partner, "2");
    EXPECT_EQ(result.Modem.ModemID, SimModemID(11));
    // Partner address 2 is resolved inside network 1, which gives SimModemID(12).
    EXPECT_EQ(result.OtherModem.ModemID, SimModemID(12));
    EXPECT_EQ(result.OtherModem.Name, "Remote 1");
    EXPECT_DOUBLE_EQ(result.NumericValue(), -72);
    // The key names the modem and its partner, so links from one modem to different partners stay
    // separate series.
    EXPECT_EQ(result.SeriesKey(), SimModemID(11) + "linkaddr2");
}

TEST_F(PollingThreadTest, ItemsThatCannotBeSentSendNothing)
{
    SimLine line;
    const FixtureNetwork network = Network(1, line);
    FixtureSystem system;
    system.networks = {network};
    TMPollItem missing = Item(network, 1, VoltageKyvId);
    // No network of this system has a modem 99, so the item has no target to be sent to.
    missing.TargetID = SimModemID(99);
    TMPollItem otherKind = Item(network, 1, VoltageKyvId);
    otherKind.CommandType = 'X';
    system.pollItems = {missing, otherKind};
    Load(system);
    Core.StartPolling();
    // Four failures are two items in two cycles, which shows that a failing item ends neither the
    // cycle nor the thread.
    ASSERT_TRUE(Reader.WaitForCount('+', 4, kWaitMs));
    Core.StopPolling();
    const std::vector<TMMLogEntry> failures = Reader.OfKind('+');
    EXPECT_EQ(failures[0].Value, "Target modem not found in system");
    EXPECT_EQ(failures[1].Value, "Poll item command type is neither get nor set");
    EXPECT_EQ(failures[2].Value, failures[0].Value);
    EXPECT_TRUE(failures[0].IsCommFailure());
    EXPECT_EQ(line.Requests(), 0u);
}

TEST_F(PollingThreadTest, AStopInsideAPollStillQueuesItsResult)
{
    SimLine line;
    TKyvSimFaults late;
    // The answer comes after 300 ms, late enough to stop in between and far within the 5000 ms the
    // item is given below.
    late.LateReplyMs = 300;
    line.Sim->SetFaults(late);
    const FixtureNetwork network = Network(1, line);
    FixtureSystem system;
    system.networks = {network};
    system.pollItems = {Item(network, 1, VoltageKyvId)};
    system.pollItems[0].Timeout = 5000;
    Load(system);
    Core.StartPolling();
    // Waiting for the request to reach the modem makes sure that the stop falls inside the poll
    // and not before it.
    ASSERT_TRUE(line.Sim->Log().WaitForCount(TKyvSimEvent::Received, 1, kWaitMs));
    Core.StopPolling();
    EXPECT_TRUE(Core.Threads().empty());
    // The stop does not wait for the answer: the thread leaves the list of active ones at once and
    // is counted as finishing until it is joined.
    EXPECT_EQ(Core.FinishingThreadCount(), 1u);
    ASSERT_TRUE(Reader.WaitForCount('M', 1, kWaitMs));
    // One request in total means that the thread finished its poll and began no other after the
    // stop.
    EXPECT_EQ(line.Requests(), 1u);
    // The thread ends by itself and is joined at the next start.
    Core.Settings.PollList.clear();
    // The start is repeated because the thread may still be ending when its result is already
    // queued. With the poll list empty these starts add no polls and serve only to collect it.
    ASSERT_TRUE(Reader.WaitFor([&](const auto&) {
        Core.StartPolling();
        return Core.FinishingThreadCount() == 0;
    }, kWaitMs));
}

TEST_F(PollingThreadTest, WithoutItsPrimaryNetworkAThreadPollsAllAndWarnsOnce)
{
    SimLine a, b, c;
    // 2 names 1 as partner but 1 has no item; 3 names a partner that is not in the file.
    const FixtureNetwork na = Network(1, a), nb = Network(2, b, SimNetworkID(1)), nc = Network(3, c, SimNetworkID(9));
    FixtureSystem system;
    system.networks = {na, nb, nc};
    system.pollItems = {Item(nb, 1, VoltageKyvId), Item(nb, 2, VoltageKyvId), Item(nc, 1, VoltageKyvId)};
    Load(system);
    Core.StartPolling();
    // A thread that has no primary network is filed under an empty key.
    EXPECT_EQ(Core.Threads().count(""), 1u);
    // Two cycles are awaited on both lines, so a warning given once per cycle would show up as too
    // high a count below.
    ASSERT_TRUE(Reader.WaitForResults({{b.Port, 4}, {c.Port, 2}}, kWaitMs));
    Core.StopPolling();
    EXPECT_EQ(a.Requests(), 0u);
    // The warnings share the lock of the queue, and it is needed even after the stop because a
    // thread may still be finishing.
    std::lock_guard<std::mutex> lock(Core.QueueLock);
    ASSERT_EQ(Core.Warnings.size(), 2u);
    EXPECT_NE(Core.Warnings[0].find("polling all its items without failover"), std::string::npos);
}

TEST_F(PollingThreadTest, ConnectionsComeFromTheSystemFile)
{
    SimLine line;
    FixtureNetwork network = Network(1, line);
    TKYVConnection shared;
    // The item further down says it is not direct, and the port text alone would then lead to the
    // local server. A result can arrive only because this stored style is used instead.
    shared.ConnectionStyle = csDirectPort;
    shared.SetFromAddressText(line.Port);
    shared.SerialBPS = "38400";
    network.connection = shared.GetSettingsText();
    TKYVConnection own;
    own.ConnectionMode = cmOwn;
    own.ConnectionStyle = csRemoteServer;
    own.SetFromAddressText("10.9.9.9:55555:COM4");
    network.modemConnections[SimModemID(12)] = own.GetSettingsText();
    TKYVConnection notOwn = own;
    // Differs from the modem's own connection in mode and address. In network mode the entry must
    // be ignored, so its address may not appear among the ports.
    notOwn.ConnectionMode = cmNetwork;
    notOwn.SetFromAddressText("10.9.9.8:55555:COM4");
    network.modemConnections[SimModemID(11)] = notOwn.GetSettingsText();
    FixtureSystem system;
    system.networks = {network};
    system.pollItems = {Item(network, 1, VoltageKyvId)};
    system.pollItems[0].DirectIP = false; // the system's connection decides, not the item
    Load(system);

    std::vector<std::string> ports;
    for (const auto& [port, connection] : Core.ConnectionsByPort)
        ports.push_back(port);
    EXPECT_EQ(ports, (std::vector<std::string>{"10.9.9.9:55555:COM4", line.Port}));
    // This speed differs from the 9600 that a connection made from port text gets, which shows
    // that the stored settings were taken over.
    EXPECT_EQ(Core.ConnectionsByPort.at(line.Port).SerialBPS, "38400");
    Core.StartPolling();
    ASSERT_TRUE(Reader.WaitForCount('M', 1, kWaitMs));
    Core.StopPolling();
}

TEST(PollingThreadConnection, TheSystemsConnectionOfThePortElseOneFromItsText)
{
    TKYVConnection server;
    server.ConnectionStyle = csRemoteServer;
    server.Address = "radio";
    server.IPPort = 4001;
    server.SerialPort = "COM2";
    server.SerialBPS = "19200";
    server.SerialSettings = "8E1";
    server.PasswordEnabled = true;
    server.Password = "secret";
    server.Timeout = 9999;
    // The thread gets no core and is not started; choosing a connection uses only the fields set
    // here.
    PollingThread thread(nullptr);
    // The key is the address text radio:4001:COM2, the same form in which a poll item names its
    // port.
    thread.Connections[server.GetAddressText()] = server;
    thread.Online = true;
    TMMTinyModem modem;
    modem.MasterAddress = 7;

    // The first two rows find the stored connection and keep its style, speed and password
    // whatever the direct flag says. The others are built from the text: a COM part means a serial
    // server, local for localhost or an empty host and remote otherwise; without one the flag
    // chooses between a direct port and the local server. The timeout comes from the item, so 500
    // replaces the stored 9999, and zero or a negative number becomes 3000.
    const struct {
        const char* port;
        bool direct;
        int32_t timeout;
        TKYVConnectionStyle style;
        const char* speed;
        bool password;
        int32_t usedTimeout;
    } cases[] = {
        {"radio:4001:COM2", false, 500, csRemoteServer, "19200", true, 500},
        {"radio:4001:COM2", true, 500, csRemoteServer, "19200", true, 500},
        {"127.0.0.1:4001", true, 0, csDirectPort, "9600", false, 3000},
        {"127.0.0.1:4001", false, -5, csLocalServer, "9600", false, 3000},
        {"localhost:55555:COM1", true, 800, csLocalServer, "9600", false, 800},
        {":55555:COM1", false, 800, csLocalServer, "9600", false, 800},
        {"10.1.1.1:55555:COM1", true, 800, csRemoteServer, "9600", false, 800},
        {"10.1.1.1:4001", true, 800, csDirectPort, "9600", false, 800},
    };
    for (const auto& c : cases) {
        TMPollItem item;
        item.MasterPort = c.port;
        item.DirectIP = c.direct;
        item.Timeout = c.timeout;
        const TKYVConnection used = thread.ConnectionFor(item, modem);
        EXPECT_EQ(used.ConnectionStyle, c.style) << c.port;
        EXPECT_EQ(used.SerialBPS, c.speed) << c.port;
        EXPECT_EQ(used.PasswordEnabled, c.password) << c.port;
        EXPECT_EQ(used.Timeout, c.usedTimeout) << c.port;
        EXPECT_EQ(used.MasterAddress, 7) << c.port;
        EXPECT_TRUE(used.Online) << c.port;
        // Puts host and port together again and expects the item's text to begin with them. For
        // :55555:COM1 the host must therefore stay empty and not be filled in with a local name.
        EXPECT_EQ(std::string(c.port).rfind(used.Address + ":" + std::to_string(used.IPPort), 0), 0u) << c.port;
    }
}

} // namespace
