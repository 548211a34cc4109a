// Opening system files, the command line and monitoring on and off, with the user's answers
// scripted.
#include "MonitoringCore.h"

#include "IdentifierFixture.h"
#include "NoSerialServer.h"
#include "ProgramFolder.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Exercises a monitoring core from the outside: systems are written to a temporary folder, opened
// directly, as a chosen file or through command-line arguments, and then the core's maps, status
// records, log lines and captions are compared. Opening fills the maps and gives the poll items
// their status records; opening a chosen file also asks whether to start, and the answer decides
// if monitoring runs. Dialogs go to a recorder that takes its answers from a queue, so an answer
// has to be queued before the call that asks. Notifications are counted by a host attached to the
// fixture's core alone.
const std::string kNorthMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kHill = "TYPE0202603140926099";
const std::string kBase = "TYPE0202603140926101";
const std::string kNorth = "TYPE1202603140926001";
const std::string kSouth = "TYPE1202603140926002";
// Compared as a whole text, so a change of wording in the core has to be repeated here.
const char kMasterMissing[] = "Master modem not found in file. Use TIRAX KYV PC Setup to assign a master modem.";

// Counts what the core told its window.
class CountingHost : public TMonitoringHost {
public:
    void LogLineAppended(const std::string&) override { ++Appended; }
    void LogReplaced() override { ++Replaced; }
    void MonitoringChanged() override { ++Monitoring; }
    void NetworksChanged() override { ++Networks; }
    void NetworkSelected() override { ++Selected; }
    void StatusGridCleared() override { ++GridCleared; }

    int Appended = 0;
    int Replaced = 0;
    int Monitoring = 0;
    int Networks = 0;
    int Selected = 0;
    int GridCleared = 0;
};

// googletest builds a new instance for each test, so queued answers, recorded calls, files and the
// state of the core do not carry over from one test to the next.
class MonitoringCoreTest : public testing::Test {
protected:
    // Hooks is declared before Scope and is therefore filled first; with the two members swapped,
    // Scope would be handed a pointer that is not constructed yet.
    MonitoringCoreTest() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks) {}

    std::string Write(const std::string& name, const FixtureSystem& system)
    {
        Folder.WriteFile(name, SystemText(system));
        return Folder.File(name);
    }

    // Packs the same text that Write stores plainly. The suite's key in force at this moment goes
    // into the packing, which the key test below depends on.
    std::string WriteContainer(const std::string& name, const FixtureSystem& system)
    {
        SaveSystemContainer(Folder.File(name), SystemText(system));
        return Folder.File(name);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the settings home, the identifier file and the scripted dialogs are in place
    // before the core is constructed and outlast it.
    TTestConfigHome Home;
    ScopedIdentifierFile Identifiers;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    ScopedNoSerialServer NoServer;
    CountingHost Host;
    // Cores created inside a test have no host, so the counts in Host come from this core only.
    TMonitoringCore Core{&Host};
};

TEST_F(MonitoringCoreTest, StartsIdleWithNothingToStart)
{
    EXPECT_EQ(Core.LogLines, std::vector<std::string>{"Monitoring Idle"});
    EXPECT_FALSE(Core.IsMonitoring());
    // Start and stop are not opposites: with nothing to poll both are disabled, whereas after a
    // stop start alone is enabled.
    EXPECT_FALSE(Core.StartEnabled());
    EXPECT_FALSE(Core.StopEnabled());
    EXPECT_FALSE(Core.TimerEnabled());
    EXPECT_EQ(Core.MonitoringMenuCaption(), "&Monitoring");
    EXPECT_EQ(Core.LogFileLabel(), "Log file name");
    EXPECT_EQ(Core.MemoLineLimit, 1000);
    // Without records the time range is inverted, its first time lying far after its last.
    // Reopening a file has to bring back exactly this state.
    EXPECT_EQ(Core.FirstRecordTime, EncodeDate(2200, 1, 1));
    EXPECT_EQ(Core.LastRecordTime, 0);
}

TEST_F(MonitoringCoreTest, OpensAContainerAndPlainXmlAlike)
{
    const std::string paths[] = {WriteContainer("system.vrx", TwoNetworkSystem()),
                                 Write("plain.vrx", TwoNetworkSystem())};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A new core for each path keeps the second pass from succeeding on data left by the
        // first.
        TMonitoringCore core;
        core.OpenSystemFile(path);
        // The three lists run in parallel in file order: index 1 is the master kBase, the network
        // kSouth and the name South.
        EXPECT_EQ(core.MasterIDs, (std::vector<std::string>{kNorthMaster, kBase}));
        EXPECT_EQ(core.NetworkIDs, (std::vector<std::string>{kNorth, kSouth}));
        EXPECT_EQ(core.NetworkNames, (std::vector<std::string>{"North", "South"}));
        EXPECT_EQ(core.SelectedNetwork(), 0);
        // Three modems belong to North and one to South.
        ASSERT_EQ(core.ModemsByID.size(), 4u);
        const TMMTinyModem& relay = core.ModemsByID.at(kRelay);
        EXPECT_EQ(relay.Address, 12);
        EXPECT_EQ(relay.MasterAddress, 1);
        EXPECT_EQ(relay.Name, "Relay");
        EXPECT_EQ(relay.NetID, "4660");
        EXPECT_EQ(relay.NetworkID, kNorth);
        EXPECT_EQ(relay.NetworkName, "North");
        EXPECT_EQ(relay.X, 300);
        EXPECT_EQ(relay.Y, 150);
        EXPECT_EQ(core.ModemsByID.at(kHill).Address, 0); // no 1.398
        // A network whose net ID is not known carries this text instead of an empty string.
        EXPECT_EQ(core.ModemsByID.at(kBase).NetID, "UNKNOWN NETID");
        EXPECT_EQ(core.ModemsByAddress.size(), 4u);
        // The key is the network ID followed directly by the decimal address. Address 1 occurs in
        // both networks, so the ID in front keeps the two masters apart; Hill has no stored
        // address and is filed under 0.
        EXPECT_EQ(core.ModemsByAddress.at(kNorth + "12").ModemID, kRelay);
        EXPECT_EQ(core.ModemsByAddress.at(kNorth + "0").ModemID, kHill);
        EXPECT_EQ(core.ModemsByAddress.at(kSouth + "1").ModemID, kBase);
        EXPECT_EQ(core.Links.size(), 3u);
        // A link is a pair of modem IDs, so the order inside the pair counts in this comparison.
        EXPECT_EQ(core.Links[1], std::make_pair(kRelay, kHill));
        // South names a partner that is not there: its port gets an empty entry.
        EXPECT_EQ(core.RedundancyMap, (std::map<std::string, std::string>{
                                          {"127.0.0.1:55555:COM3", "10.0.0.2:4001"}, {"10.0.0.2:4001", ""}}));
        EXPECT_EQ(core.Settings.PollList.size(), 3u);
        EXPECT_EQ(core.Settings.MsgDelay, 2);
    }
    // The local cores report to the fixture's recorder too, so an empty list means that neither
    // storage form caused a message or a question.
    EXPECT_TRUE(Hooks->Calls().empty());
}

TEST_F(MonitoringCoreTest, ContainersOpenWithTheSuitesSystemFileKey)
{
    Home.WriteSuiteIni("[Keys]\nSystemFileKey=Devevedo\n");
    const std::string path = WriteContainer("system.vrx", TwoNetworkSystem());
    // The key changes between packing and opening, so the open below fails only if it takes the
    // key from the settings as they are now.
    Home.WriteSuiteIni("[Keys]\nSystemFileKey=another\n");
    Core.OpenSystemFile(path);
    EXPECT_TRUE(Core.ModemsByID.empty());
    // With the first key restored the same file opens, which shows that the key alone caused the
    // empty result and the container was intact.
    Home.WriteSuiteIni("[Keys]\nSystemFileKey=Devevedo\n");
    Core.OpenSystemFile(path);
    EXPECT_EQ(Core.ModemsByID.size(), 4u);
}

TEST_F(MonitoringCoreTest, EveryPollItemStartsWithAnNARecord)
{
    // The clock is pinned before the file is opened because the records take their time during
    // loading; only a fixed clock allows the exact comparison below.
    Core.Clock = [] { return EncodeDate(2026, 3, 14) + EncodeTime(12, 0, 0, 0); };
    Core.OpenSystemFile(Write("system.vrx", TwoNetworkSystem()));
    ASSERT_EQ(Core.StatusList.size(), 3u);
    // Status records are keyed by the modem ID followed directly by the identifier text, here the
    // relay's ID and 1.80.
    const TMMLogEntry& voltage = Core.StatusList.at(kRelay + "1.80");
    EXPECT_EQ(voltage.Value, "NA");
    EXPECT_EQ(voltage.Modem.Name, "Relay");
    // A record for a value that is read has the kind ':', while the link check further down has
    // 'E'.
    EXPECT_EQ(voltage.Kind, ':');
    EXPECT_EQ(voltage.Port, "127.0.0.1:55555:COM3");
    EXPECT_EQ(voltage.Time, Core.Clock());
    // The link check is kept as the link record it gives, with its partner.
    const TMMLogEntry& link = Core.StatusList.at(kNorthMaster + "linkaddr12");
    // Records hold the identifier as a signed 16-bit number. Without the cast an unsigned constant
    // above 32767 would be compared with a negative number and differ.
    EXPECT_EQ(link.KyvID, static_cast<int16_t>(LinkRssiKyvId));
    EXPECT_EQ(link.Partner, "12");
    // The partner is given as address 12 and resolved within the modem's own network, which leads
    // to the relay.
    EXPECT_EQ(link.OtherModem.ModemID, kRelay);
    EXPECT_EQ(link.Kind, 'E');
    EXPECT_EQ(Core.StatusList.at(kBase + "1.83").Modem.NetworkName, "South");
}

TEST_F(MonitoringCoreTest, AFileWithoutASystemChangesNothing)
{
    // A good system is loaded first so that there is something to lose when the three bad files
    // follow.
    Core.OpenSystemFile(Write("system.vrx", TwoNetworkSystem()));
    Folder.WriteFile("nosystem.vrx", "<FileInfo>\n<FileType>x</FileType>\n</FileInfo>\n");
    // The length is given because the text holds a zero byte: 2 control bytes, 7 characters and
    // the zero make 10. Without it the string would end at the zero and be 9 bytes long.
    Folder.WriteFile("binary.vrd", std::string("\x01\x02<System\x00", 10));
    for (const char* name : {"nosystem.vrx", "binary.vrd", "missing.vrx"}) {
        SCOPED_TRACE(name);
        Core.OpenSystemFile(Folder.File(name));
        EXPECT_EQ(Core.ModemsByID.size(), 4u);
        EXPECT_EQ(Core.NetworkNames.size(), 2u);
        EXPECT_EQ(Core.StatusList.size(), 3u);
        EXPECT_FALSE(Core.IsMonitoring());
    }
    // The files that cannot be read say why, with their names.
    const std::vector<std::string> said = Hooks->Texts();
    // Three files give two messages: nosystem.vrx can be read as XML, holds no system and is
    // passed over silently.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "The file " + Folder.File("binary.vrd") +
                           " cannot be read: its size does not match its container header (it was cut short or is no "
                           "such file).");
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(said[1].starts_with("The file " + Folder.File("missing.vrx") + " cannot be read: ")) << said[1];
}

// What could be read of a damaged file is watched, with a warning that names the file and the
// line; a file that cannot be read leaves the system watched before as it was.
TEST_F(MonitoringCoreTest, ADamagedFileIsWatchedAsFarAsItWasRead)
{
    std::string text = SystemText(TwoNetworkSystem());
    const size_t end = text.rfind("</System>");
    // Stops here if the tag is absent, because erasing from npos would throw.
    ASSERT_NE(end, std::string::npos);
    // The cut falls after the last network and poll item, so all of the content can still be read
    // and only the closing tag is lost.
    text.erase(end);
    Folder.WriteFile("cut.vrx", text);
    Core.OpenSystemFile(Folder.File("cut.vrx"));
    const auto calls = Hooks->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].messageKind, UserInteraction::MessageKind::Warning);
    EXPECT_TRUE(calls[0].text.starts_with("The system file " + Folder.File("cut.vrx") + " is damaged at line ")) << calls[0].text;
    EXPECT_TRUE(calls[0].text.ends_with(": the text ends inside <System> of line " +
                                        std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find("<System>")), '\n')) +
                                        ". Only part of it could be read."))
        << calls[0].text;
    EXPECT_EQ(Core.NetworkNames, (std::vector<std::string>{"North", "South"}));
    EXPECT_EQ(Core.Settings.PollList.size(), 3u);
    EXPECT_EQ(Core.StatusList.size(), 3u);

    const std::string container = WriteContainer("cut-container.vrx", TwoNetworkSystem());
    const std::string bytes = Folder.ReadFile("cut-container.vrx");
    // One missing byte is enough to contradict the size in the container header. Unlike cut XML
    // text, a short container is refused as a whole.
    Folder.WriteFile("cut-container.vrx", bytes.substr(0, bytes.size() - 1));
    Core.OpenSystemFile(container);
    EXPECT_EQ(Hooks->Texts().back(), "The file " + container +
                                         " cannot be read: its size does not match its container header (it was cut "
                                         "short or is no such file).");
    // These values still come from cut.vrx, which was opened before the refused container.
    EXPECT_EQ(Core.NetworkNames, (std::vector<std::string>{"North", "South"}));
    EXPECT_EQ(Core.StatusList.size(), 3u);
}

TEST_F(MonitoringCoreTest, ANetworkWithoutMasterStopsTheLoadingThere)
{
    FixtureSystem system = TwoNetworkSystem();
    // West is an intact copy of South placed behind the network that gets spoilt. If loading
    // merely skipped the bad network, West would appear in the names.
    FixtureNetwork third = system.networks[1];
    third.id = "TYPE1202603140926003";
    third.name = "West";
    system.networks.push_back(third);
    const struct {
        const char* row;
        std::function<void(FixtureNetwork&)> spoil;
    } cases[] = {
        {"no master", [](FixtureNetwork& n) { n.master = ""; }},
        {"master not among the modems", [](FixtureNetwork& n) { n.master = "TYPE0nobody"; }},
        {"master without address", [](FixtureNetwork& n) { n.modems[0].address.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Spoils a copy, so the damage of one case does not reach the next.
        FixtureSystem spoilt = system;
        c.spoil(spoilt.networks[1]);
        auto hooks = std::make_shared<ScriptedUserInteraction>();
        // Takes over from the fixture's recorder for this pass only, so the calls are counted from
        // zero and the check after the loop finds the outer recorder untouched.
        ScopedUserInteraction scope(hooks);
        // North is still loaded, so the question whether to start comes even after the error and
        // needs an answer.
        hooks->QueueYesNo(false);
        TMonitoringCore core;
        core.OpenChosenSystemFile(Write("spoilt.vrx", spoilt));
        EXPECT_EQ(core.NetworkNames, std::vector<std::string>{"North"});
        // These are North's three modems; the spoilt network leaves none of its own behind.
        EXPECT_EQ(core.ModemsByID.size(), 3u);
        EXPECT_EQ(core.SelectedNetwork(), -1); // the map is not refreshed
        ASSERT_EQ(hooks->Calls().size(), 2u);
        EXPECT_EQ(hooks->Calls()[0].kind, ScriptedUserInteraction::CallKind::ShowMessage);
        EXPECT_EQ(hooks->Calls()[0].messageKind, UserInteraction::MessageKind::Error);
        EXPECT_EQ(hooks->Calls()[0].text, kMasterMissing);
        EXPECT_EQ(hooks->Calls()[1].text, "Start Monitoring?");
    }
    // With the first network spoilt nothing is loaded and nothing asked.
    FixtureSystem first = system;
    first.networks[0].master = "";
    // No answer is queued, because with no network loaded the question must not come.
    Core.OpenChosenSystemFile(Write("first.vrx", first));
    EXPECT_TRUE(Core.MasterIDs.empty());
    EXPECT_EQ(Hooks->Texts(), std::vector<std::string>{kMasterMissing});
}

TEST_F(MonitoringCoreTest, ReopeningStopsMonitoringClearsAndAsksAgain)
{
    const std::string path = Write("system.vrx", TwoNetworkSystem());
    // The question is asked inside the open call, so its answer has to be waiting beforehand.
    Hooks->QueueYesNo(true);
    Core.OpenChosenSystemFile(path);
    EXPECT_TRUE(Core.IsMonitoring());
    // The next lines plant a recognisable leftover in each store that reopening has to reset: both
    // record times, the status list, the queue and the redundancy map.
    Core.FirstRecordTime = 1;
    Core.LastRecordTime = 2;
    Core.StatusList["stale"] = TMMLogEntry();
    Core.AddLogEntry(TMMLogEntry());
    Core.RedundancyMap["old:1"] = "old:2";

    Hooks->QueueYesNo(false);
    Core.OpenChosenSystemFile(path);
    EXPECT_FALSE(Core.IsMonitoring());
    EXPECT_TRUE(Core.StartEnabled());
    EXPECT_FALSE(Core.StopEnabled());
    EXPECT_EQ(Core.MonitoringMenuCaption(), "Monitoring off");
    EXPECT_EQ(Core.FirstRecordTime, EncodeDate(2200, 1, 1));
    EXPECT_EQ(Core.LastRecordTime, 0);
    EXPECT_EQ(Core.StatusList.count("stale"), 0u);
    EXPECT_EQ(Core.StatusList.size(), 3u);
    EXPECT_TRUE(Core.Queue.empty());
    EXPECT_EQ(Core.RedundancyMap.count("old:1"), 0u);
    EXPECT_EQ(Hooks->Texts(), (std::vector<std::string>{"Start Monitoring?", "Start Monitoring?"}));
    // The grid is cleared once by each of the two opens, the first one included, although there
    // was nothing to clear then.
    EXPECT_EQ(Host.GridCleared, 2);

    // A system without networks never asks and leaves monitoring off.
    FixtureSystem empty;
    Core.OpenChosenSystemFile(Write("empty.vrx", empty));
    EXPECT_FALSE(Core.IsMonitoring());
    EXPECT_EQ(Hooks->Texts().size(), 2u);
    // Nor does it keep the previous system's poll list.
    EXPECT_TRUE(Core.Settings.PollList.empty());
}

TEST_F(MonitoringCoreTest, MonitoringOnAndOff)
{
    Core.SetMonitoring(true);
    EXPECT_EQ(Core.LogLines.back(), "Poll list empty, cannot start monitoring.");
    EXPECT_FALSE(Core.IsMonitoring());
    EXPECT_FALSE(Core.StartEnabled()); // left as it was
    // A refused start changes no state, so the window is not told about it either.
    EXPECT_EQ(Host.Monitoring, 0);

    FixtureSystem system = TwoNetworkSystem();
    system.logDir = "/var/log/tirax/";
    Core.OpenSystemFile(Write("system.vrx", system));
    // Opening with OpenSystemFile asks nothing and starts nothing; monitoring has to be switched
    // on separately.
    Core.SetMonitoring(true);
    EXPECT_TRUE(Core.IsMonitoring());
    EXPECT_TRUE(Core.TimerEnabled());
    EXPECT_FALSE(Core.StartEnabled());
    EXPECT_TRUE(Core.StopEnabled());
    ASSERT_GE(Core.LogLines.size(), 2u);
    // Searching backwards from position 0 can match only at position 0, so this tests for a
    // prefix. The line before the last one is meant, as the start writes two.
    EXPECT_EQ(Core.LogLines[Core.LogLines.size() - 2].rfind("KYV ID File Version: ", 0), 0u);
    EXPECT_EQ(Core.LogLines.back(), "Polling Started. MsgDelay = 2 CycleDelay = 5 Number of polled items = 3");
    EXPECT_EQ(Core.LogFileLabel(), "Log file path: /var/log/tirax/");
    EXPECT_EQ(Core.MonitoringMenuCaption(), "Monitoring on, Offline mode");

    // The count is taken before the repeated start, which must not log a second set of start
    // lines.
    const size_t lines = Core.LogLines.size();
    Core.SetMonitoring(true); // already on: only the menu items
    EXPECT_EQ(Core.LogLines.size(), lines);

    // The marked value lets this record be told from results that a running poll may add to the
    // queue.
    TMMLogEntry queued;
    queued.Value = "queued before the stop";
    Core.AddLogEntry(queued);
    Core.SetMonitoring(false);
    EXPECT_FALSE(Core.IsMonitoring());
    EXPECT_FALSE(Core.TimerEnabled());
    EXPECT_TRUE(Core.StartEnabled());
    EXPECT_FALSE(Core.StopEnabled());
    {
        // A poll still under way may queue its result after the stop; nothing from before it stays.
        std::lock_guard<std::mutex> lock(Core.QueueLock);
        for (const TMMLogEntry& record : Core.Queue)
            EXPECT_NE(record.Value, queued.Value);
    }
    EXPECT_EQ(Core.MonitoringMenuCaption(), "Monitoring off");

    // The mode is changed while monitoring is off, and the caption after the next start has to
    // follow it.
    Core.Settings.Online = true;
    Core.SetMonitoring(true);
    EXPECT_EQ(Core.MonitoringMenuCaption(), "Monitoring on, Online mode");
}

TEST_F(MonitoringCoreTest, CommandLine)
{
    Folder.WriteFile("system.vrx", SystemText(TwoNetworkSystem()));
    Folder.WriteFile("with,comma.vrx", SystemText(TwoNetworkSystem()));
    // Bare names in the table are looked up in this folder. The setting outlives the cores, so it
    // is reset after the loop.
    SetProgramFolderForTests(Folder.Path());
    // The last column is compared as a prefix. It separates two idle outcomes: without a usable
    // argument no start is tried and the idle line remains, while two arguments or a missing file
    // lead to a start that is refused for its empty poll list.
    const struct {
        const char* row;
        std::vector<std::string> arguments;
        size_t networks;
        bool monitoring;
        const char* lastLine;
    } cases[] = {
        {"none", {}, 0, false, "Monitoring Idle"},
        {"one empty argument", {""}, 0, false, "Monitoring Idle"},
        {"a name in the program's folder", {"system.vrx"}, 2, true, "Polling Started."},
        {"a path", {Folder.File("system.vrx")}, 2, true, "Polling Started."},
        {"a path holding a comma", {Folder.File("with,comma.vrx")}, 2, true, "Polling Started."},
        {"a name holding a comma", {"with,comma.vrx"}, 2, true, "Polling Started."},
        {"two arguments open nothing", {Folder.File("system.vrx"), "x"}, 0, false,
         "Poll list empty, cannot start monitoring."},
        {"a missing file", {"missing.vrx"}, 0, false, "Poll list empty, cannot start monitoring."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMonitoringCore core;
        core.RunCommandLine(c.arguments);
        EXPECT_EQ(core.NetworkNames.size(), c.networks);
        EXPECT_EQ(core.IsMonitoring(), c.monitoring);
        EXPECT_EQ(core.LogLines.back().rfind(c.lastLine, 0), 0u) << core.LogLines.back();
    }
    SetProgramFolderForTests("");
    // The missing file, by its name in the program's folder.
    const std::vector<std::string> said = Hooks->Texts();
    // One message for all rows also shows that a start from the command line does not ask the user
    // to confirm it.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with("The file " + Folder.File("missing.vrx") + " cannot be read: ")) << said[0];
}

TEST_F(MonitoringCoreTest, CaptionNamesTheSelectedNetwork)
{
    // With no network selected the name in front is empty, so the caption begins with the
    // separator itself.
    EXPECT_EQ(Core.CaptionText().rfind(" - TIRAX KYV Monitoring ", 0), 0u);
    Core.OpenSystemFile(Write("system.vrx", TwoNetworkSystem()));
    EXPECT_EQ(Core.CaptionText().rfind("North - TIRAX KYV Monitoring 2.", 0), 0u) << Core.CaptionText();
    Core.SelectNetwork(1);
    EXPECT_EQ(Core.CaptionText().rfind("South - TIRAX KYV Monitoring ", 0), 0u);
    EXPECT_EQ(Host.Networks, 1);
    // Two selections: loading picks the first network by itself, and SelectNetwork(1) adds the
    // second.
    EXPECT_EQ(Host.Selected, 2);
}

// The number 0x118E is 1 * 4096 + 398, the packed form of 1.398. For M the first modem gives 5, as
// its second match is ignored; the later modem M skips the unreadable a.b, accepts 01.0398 as the
// same number and gives 7, which replaces the 5.
TEST_F(MonitoringCoreTest, MasterPropertyValue)
{
    TXMLFile document;
    document.LoadFromText("<Network>\n"
                          "<Modem>\n<ID>M</ID>\n<Properties>\n"
                          "<Property>\n<KYVID>1.398</KYVID>\n<Value>5</Value>\n</Property>\n"
                          "<Property>\n<KYVID>1.398</KYVID>\n<Value>6</Value>\n</Property>\n"
                          "</Properties>\n</Modem>\n"
                          "<Modem>\n<ID>X</ID>\n<Properties>\n"
                          "<Property>\n<KYVID>1.398</KYVID>\n<Value>9</Value>\n</Property>\n"
                          "</Properties>\n</Modem>\n"
                          "<Modem>\n<ID>M</ID>\n<Properties>\n"
                          "<Property>\n<KYVID>a.b</KYVID>\n<Value>8</Value>\n</Property>\n"
                          "<Property>\n<KYVID>01.0398</KYVID>\n<Value>7</Value>\n</Property>\n"
                          "</Properties>\n</Modem>\n"
                          "</Network>\n");
    const TXMLNode* network = document["Network"];
    // The first match inside a modem, the last matching modem.
    EXPECT_EQ(TMonitoringCore::GetMasterPropertyValue(network, "M", 0x118E), "7");
    EXPECT_EQ(TMonitoringCore::GetMasterPropertyValue(network, "X", 0x118E), "9");
    // An unknown modem and an unknown property both give an empty text, so a caller cannot tell
    // them apart by the result.
    EXPECT_EQ(TMonitoringCore::GetMasterPropertyValue(network, "Y", 0x118E), "");
    EXPECT_EQ(TMonitoringCore::GetMasterPropertyValue(network, "M", 0x1100), "");
}

TEST_F(MonitoringCoreTest, FindModem)
{
    Core.OpenSystemFile(Write("system.vrx", TwoNetworkSystem()));
    EXPECT_EQ(Core.FindModem(kRelay).Name, "Relay");
    EXPECT_EQ(Core.FindModem("nobody").Name, "");
    // Hill has address 0 as well although it exists, so the address alone does not show that a
    // modem was not found.
    EXPECT_EQ(Core.FindModem("nobody").Address, 0);
}

} // namespace
