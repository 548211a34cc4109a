// The timer's run over queued records: flag poles, triggers on their targets and crossings,
// alarm, trigger and action lines in a temporary log folder, actions that cannot run, the
// newest record of a modem, the Status page and the trimming of caches and the log page.
#include "MonitoringCore.h"

#include "IdentifierFixture.h"
#include "KYVIdentifiers.h"
#include "MEmailAction.h"
#include "MShellAction.h"
#include "MWriteToFileAction.h"
#include "NoSerialServer.h"
#include "ScriptedUserInteraction.h"
#include "StringList.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// These must match the IDs in the system that TwoNetworkSystem describes, because Record looks
// modems up by them and triggers are aimed at them. The relay and the master belong to the network
// kNorth and the base does not, which the test of trigger targets relies on.
const std::string kMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kBase = "TYPE0202603140926101";
const std::string kNorth = "TYPE1202603140926001";
const std::string kSystem = "TYPE2202603140926001";

// Records what the core showed on its pages.
class PagesHost : public TMonitoringHost {
public:
    // The callbacks with empty bodies leave no trace here; tests that care about log text read
    // Core.LogLines instead.
    void LogLineAppended(const std::string&) override {}
    void LogReplaced() override {}
    void MonitoringChanged() override {}
    void NetworksChanged() override {}
    void NetworkSelected() override {}
    void StatusGridCleared() override {}
    void TriggerLogged(const std::string& line) override { Triggers.push_back(line); }
    void AlarmLogged(const std::string& line) override { Alarms.push_back(line); }
    void ActionLogged(const std::string& line) override { Actions.push_back(line); }
    void AlarmMarked(const std::string& modemID) override { Marked.push_back(modemID); }
    void LogLinesChanged(size_t removed, size_t appended) override { Changes.emplace_back(removed, appended); }

    // The lists keep growing through a test, so a test that counts per step or per run clears them
    // first.
    std::vector<std::string> Triggers;
    std::vector<std::string> Alarms;
    std::vector<std::string> Actions;
    std::vector<std::string> Marked;
    std::vector<std::pair<size_t, size_t>> Changes;
};

// Builds a trigger by value; it has no effect until it is handed to AddTrigger. The default id
// 0xFFFF becomes -1 in the signed KYVID field and is used for conditions that name no identifier,
// such as acLinkBreaks.
TMTrigger Trigger(const std::string& name, const std::string& target, _TdMAlarmCondition condition,
                  uint16_t id = 0xFFFF, const std::string& threshold = "", bool alarm = false)
{
    TMTrigger trigger;
    trigger.Name = name;
    trigger.TargetID = target;
    trigger.Condition = condition;
    trigger.KYVID = static_cast<int16_t>(id);
    trigger.Threshold = threshold;
    trigger.IsAlarm = alarm;
    return trigger;
}

// The file's lines (CR LF ended); none for a missing file.
std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> list;
    // A directory at that path gives an empty list too, so a caller cannot tell it from an absent
    // or empty file.
    if (!std::filesystem::is_regular_file(path))
        return list;
    TStringList lines;
    lines.SetText(ReadTextFile(path));
    for (int i = 0; i < lines.Count(); ++i)
        list.push_back(lines[i]);
    return list;
}

// Opens a two-network system from a temporary folder and drives the core by hand, without a modem,
// server or thread. The order of the members matters: they are built from top to bottom and
// destroyed in reverse, so Host exists before Core takes its address and outlives it, and the
// folders remain until Core is gone.
class RecordProcessingTest : public testing::Test {
protected:
    RecordProcessingTest() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks)
    {
        FixtureSystem system = TwoNetworkSystem();
        // Sends the logs to a folder of their own, so that the files of one test never mix with
        // those of another.
        system.logDir = Logs.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
        Core.OpenSystemFile(Folder.File("system.vrx"));
        // The core reads the same hand-moved time that Record stamps on its entries, so ages and
        // the order of records do not depend on how fast the test runs.
        Core.Clock = [this] { return Time; };
        // The run works without threads: the tests queue the records themselves.
        Core.Monitoring = true;
    }

    // Needs the system file to be open, since the modem is looked up in it. The entry takes the
    // time at which it is built, so build it just before it is processed.
    TMMLogEntry Record(const std::string& modemID, char kind, uint16_t id, const std::string& value)
    {
        TMMLogEntry record;
        record.Modem = Core.FindModem(modemID);
        record.Kind = kind;
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        record.Port = "127.0.0.1:55555:COM3";
        record.Time = Time;
        return record;
    }
    // A link check answer of the master about the relay. Partner "12" is what sets this series
    // apart from one with another partner: looking it up later with "13" finds nothing.
    TMMLogEntry Link(const std::string& value)
    {
        TMMLogEntry record = Record(kMaster, 'M', LinkRssiKyvId, value);
        record.Partner = "12";
        record.OtherModem = Core.FindModem(kRelay);
        return record;
    }

    // Queues the record and runs the timer once; time moves on a second per record.
    void Process(const TMMLogEntry& record)
    {
        Core.AddLogEntry(record);
        // The count of one also proves that no earlier record was still waiting in the queue.
        EXPECT_EQ(Core.ProcessQueue(), 1u);
        Time += 1.0 / 86400;
    }

    void AddTrigger(const TMTrigger& trigger) { Core.Settings.AddTrigger(trigger); }
    // Settings takes ownership, and the returned pointer is borrowed from it. The mapping joins
    // trigger and action by ID, so the caller's copy of the trigger will do in place of the stored
    // one.
    TMAction* AddAction(std::unique_ptr<TMAction> action, const std::string& name, const TMTrigger& trigger)
    {
        action->SetName(name);
        TMAction* added = Core.Settings.AddAction(std::move(action));
        Core.Settings.AddMapping(trigger.GetID(), added->GetID());
        return added;
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Folder;
    TTempFolder Logs;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    ScopedNoSerialServer NoServer;
    PagesHost Host;
    TMonitoringCore Core{&Host};
    // Noon on that day: the whole part of the value counts days and 0.5 is half a day.
    TDateTime Time = EncodeDate(2026, 3, 14) + 0.5;
};

TEST_F(RecordProcessingTest, LinkBreaksOnceLinkOkAndTheFailedPole)
{
    AddTrigger(Trigger("Breaks", kRelay, acLinkBreaks));
    AddTrigger(Trigger("Ok", kRelay, acLinkOk));
    // The poles carry over from step to step, so the rows depend on their order. The second
    // failure fires nothing because the pole is already up; the answer "121" lowers it and fires
    // "Ok", and "122" finds it down and stays silent.
    const struct {
        char kind;
        const char* value;
        std::vector<std::string> fired;
        bool failed;
    } steps[] = {{'M', "120", {}, false},
                 {'+', "No Response Received ", {"Breaks"}, true},
                 {':', "", {}, true}, // a request changes nothing
                 {'+', "No Response Received ", {}, true},
                 {'M', "121", {"Ok"}, false},
                 {'M', "122", {}, false}};
    for (const auto& step : steps) {
        Host.Triggers.clear();
        Process(Record(kRelay, step.kind, VoltageKyvId, step.value));
        EXPECT_EQ(Host.Triggers.size(), step.fired.size()) << step.kind << step.value;
        // Both sizes bound the loop because the EXPECT above does not stop the test, and a trigger
        // that did not fire would otherwise be read past the end.
        for (size_t i = 0; i < step.fired.size() && i < Host.Triggers.size(); ++i)
            EXPECT_NE(Host.Triggers[i].find(" " + step.fired[i] + ": Relay"), std::string::npos) << Host.Triggers[i];
        EXPECT_EQ(Core.FailedPole.IsRaised(kRelay), step.failed) << step.kind << step.value;
    }
    EXPECT_TRUE(Core.RespondingPole.IsRaised(kRelay));
    // The master has had no record, so neither an answer nor a failure has touched its pole.
    EXPECT_FALSE(Core.RespondingPole.IsRaised(kMaster));
}

TEST_F(RecordProcessingTest, DropsBelowFiresOnCrossingsOnlyAndKeepsTheLinkPole)
{
    AddTrigger(Trigger("Weak", kMaster, acDropsBelow, LinkRssiKyvId, "-90"));
    // The pole of a link is keyed by the ID of the reporting modem followed by that of its
    // partner, in this order.
    const std::string linkKey = kMaster + kRelay;
    // A crossing needs a numeric value on the other side of -90 just before. From -85 to -95
    // fires; from -95 to -97 stays below and does not, and that step also takes the broken pole
    // down again. The number is read from the front of the text, ahead of "dBm, From 12".
    const struct {
        const char* value;
        bool fired;
        bool broken;
    } steps[] = {{"-95 dBm, From 12", false, false}, // the series has only its initial "NA"
                 {"-85 dBm, From 12", false, false},
                 {"-95 dBm, From 12", true, true},
                 {"-97 dBm, From 12", false, false},
                 {"-85 dBm, From 12", false, false},
                 {"-91 dBm, From 12", true, true}};
    for (const auto& step : steps) {
        Host.Triggers.clear();
        Process(Link(step.value));
        EXPECT_EQ(Host.Triggers.size(), step.fired ? 1u : 0u) << step.value;
        EXPECT_EQ(Core.BrokenLinkPole.IsRaised(linkKey), step.broken) << step.value;
    }
}

TEST_F(RecordProcessingTest, TriggersOnModemNetworkAndSystemTargets)
{
    AddTrigger(Trigger("Modem", kRelay, acNotResponding));
    AddTrigger(Trigger("Network", kNorth, acNotResponding));
    AddTrigger(Trigger("System", kSystem, acNotResponding));
    // A record fires the triggers on its modem, on the network of that modem and on the system.
    // The relay meets all three, the master shares only network and system with them, and the
    // base, in the other network, meets only the system.
    const struct {
        std::string modem;
        size_t fired;
    } steps[] = {{kRelay, 3}, {kMaster, 2}, {kBase, 1}};
    for (const auto& step : steps) {
        Host.Triggers.clear();
        Process(Record(step.modem, '+', TemperatureKyvId, "No Response Received "));
        EXPECT_EQ(Host.Triggers.size(), step.fired) << step.modem;
    }
    // A failover notice is a failure of its modem, also the one that goes back to the primary.
    Host.Triggers.clear();
    Process(Record(kRelay, '+', VoltageKyvId, "Starting to poll primary network"));
    // The relay had already failed in the loop, yet all three fire again: unlike acLinkBreaks,
    // acNotResponding does not wait for the pole to go down first.
    EXPECT_EQ(Host.Triggers.size(), 3u);
    EXPECT_TRUE(Core.FailedPole.IsRaised(kRelay));
}

TEST_F(RecordProcessingTest, AlarmTriggerAndActionLinesGoToTheLogFolder)
{
    // The threshold is in display units while records carry raw tenths: 126 stands for 12.6 and
    // does not fire, 121 for 12.1 and 119 for 11.9 do. It is a plain comparison, not a crossing,
    // so both low values raise an alarm.
    const TMTrigger low = Trigger("Low", kRelay, acLessThan, VoltageKyvId, "12.5", true);
    AddTrigger(low);
    auto write = std::make_unique<TMWriteToFileAction>();
    write->SetFilename(Logs.File("notes.txt"));
    write->SetOutput("low $ModemName$");
    AddAction(std::move(write), "Note", low);
    AddAction(std::make_unique<TMEmailAction>(), "Mail", low);
    auto shell = std::make_unique<TMShellAction>();
    shell->SetCommand(Logs.File("no-such-program"));
    AddAction(std::move(shell), "Siren", low);

    Process(Record(kRelay, 'M', VoltageKyvId, "126"));
    EXPECT_TRUE(Host.Alarms.empty());
    Process(Record(kRelay, 'M', VoltageKyvId, "121"));
    Process(Record(kRelay, 'M', VoltageKyvId, "119"));

    const std::string stamp = DateTimeToStr(Time);
    ASSERT_EQ(Host.Alarms.size(), 2u);
    // Cuts off the time before the first tab. The fields after it hold the raw value "121" beside
    // the threshold "12.5" as it was entered.
    EXPECT_EQ(Host.Alarms[0].substr(Host.Alarms[0].find('\t')),
              "\tNorth\t12\tRelay\t1.80\t" + TKYVIdentifiers::GetIdName(VoltageKyvId) + "\t121\tis less than\t12.5");
    EXPECT_EQ(FileLines(Core.GetLogFileName(lkAlarm)), Host.Alarms);
    EXPECT_EQ(FileLines(Core.GetLogFileName(lkTrigger)), Host.Triggers);
    EXPECT_NE(Host.Triggers[0].find("Low: Relay"), std::string::npos);
    EXPECT_EQ(Host.Marked, (std::vector<std::string>{kRelay, kRelay}));
    EXPECT_TRUE(Core.AlarmOn);

    // The file action appends; mail and the missing program say they did not run.
    EXPECT_EQ(FileLines(Logs.File("notes.txt")), (std::vector<std::string>{"low Relay", "low Relay"}));
    // Two firings with three actions each. They run in the order they were added, so indexes 0 to
    // 2 are Note, Mail and Siren of the first firing.
    ASSERT_EQ(Host.Actions.size(), 6u);
    EXPECT_EQ(FileLines(Core.GetLogFileName(lkAction)), Host.Actions);
    const std::string tail0 = Host.Actions[0].substr(Host.Actions[0].find(" Note "));
    EXPECT_EQ(tail0, " Note low Relay");
    EXPECT_NE(Host.Actions[1].find(" Mail not executed: this suite sends no mail"), std::string::npos);
    EXPECT_NE(Host.Actions[2].find(" Siren not run: "), std::string::npos) << Host.Actions[2];
    EXPECT_NE(Host.Actions[2].find("no-such-program"), std::string::npos) << Host.Actions[2];
    const std::string notRun = "Action Siren not run: ";
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a test for a prefix. One line is expected per firing.
    EXPECT_EQ(std::count_if(Core.LogLines.begin(), Core.LogLines.end(),
                            [&](const std::string& line) { return line.rfind(notRun, 0) == 0; }),
              2);
    EXPECT_EQ(Hooks->Texts(), (std::vector<std::string>(2, "Email action not executed: this suite sends no mail")));
    // Every processed record is in the communication log.
    EXPECT_EQ(FileLines(Core.GetLogFileName(lkComm)).size(), 3u);
}

TEST_F(RecordProcessingTest, AnUnwritableAlarmLogSparesLaterTriggersAndTheStatus)
{
    // Opening a directory for writing fails, which makes the alarm log fail on any platform and
    // without changing permissions.
    std::filesystem::create_directory(Core.GetLogFileName(lkAlarm)); // a folder where the file belongs
    // The alarm trigger is added first, so its failed write happens before "Later" has its turn.
    AddTrigger(Trigger("Alarm", kRelay, acLessThan, VoltageKyvId, "13", true));
    AddTrigger(Trigger("Later", kRelay, acLessThan, VoltageKyvId, "13"));
    Process(Record(kRelay, 'M', VoltageKyvId, "121"));

    EXPECT_EQ(Host.Triggers.size(), 2u);
    EXPECT_EQ(FileLines(Core.GetLogFileName(lkTrigger)).size(), 2u);
    // The page still gets the alarm line, although the file could not take it.
    EXPECT_EQ(Host.Alarms.size(), 1u);
    EXPECT_TRUE(Core.AlarmOn);
    EXPECT_EQ(Core.StatusList.at(kRelay + "1.80").Value, "121");
    EXPECT_TRUE(Core.RespondingPole.IsRaised(kRelay));
    EXPECT_EQ(std::count_if(Core.LogLines.begin(), Core.LogLines.end(),
                            [](const std::string& line) { return line.rfind("Exception writing to log: ", 0) == 0; }),
              1);
}

TEST_F(RecordProcessingTest, NewestRecordOfAModemIsFoundByTime)
{
    Process(Link("-80 dBm, From 12"));
    Process(Record(kMaster, 'M', TemperatureKyvId, "30"));
    Process(Record(kMaster, ':', TemperatureKyvId, ""));
    // The identifier -1 accepts any. The newest entry is the request a second later, but requests
    // are passed over, so the answer "30" is returned.
    EXPECT_EQ(Core.FindLatestRecord(kMaster, -1, "0", true).Value, "30");
    EXPECT_EQ(Core.FindLatestRecord(kMaster, LinkRssiKyvId, "12", true).Value, "-80 dBm, From 12");
    EXPECT_EQ(Core.FindLatestRecord(kMaster, LinkRssiKyvId, "13", true).KyvID, -1);
    Process(Record(kMaster, '+', TemperatureKyvId, "No Response Received "));
    EXPECT_EQ(Core.FindLatestRecord(kMaster, -1, "0", true).Kind, '+');
    // The last argument says whether failures count. With false, the search goes back past the
    // failure to the last good value.
    EXPECT_EQ(Core.FindLatestRecord(kMaster, -1, "0", false).Value, "30");
    // A modem without records gives a placeholder instead of an error: kind ':', identifier -1 and
    // the current clock time.
    const TMMLogEntry none = Core.FindLatestRecord(kBase, -1, "0", true);
    EXPECT_EQ(none.Kind, ':');
    EXPECT_EQ(none.KyvID, -1);
    EXPECT_EQ(none.Time, Time);

    // With a link check failing beside a good value, "link breaks" fires once, not per item.
    AddTrigger(Trigger("Breaks", kMaster, acLinkBreaks));
    // The failure above left the master's pole up. This answer takes it down; without it the first
    // failure in the loop would find the pole raised and fire nothing.
    Process(Record(kMaster, 'M', TemperatureKyvId, "31"));
    Host.Triggers.clear();
    for (int cycle = 0; cycle < 3; ++cycle) {
        TMMLogEntry failure = Link("");
        failure.Kind = '+';
        failure.Value = "No Response Received ";
        Process(failure);
        Process(Record(kMaster, '+', TemperatureKyvId, "No Response Received "));
    }
    EXPECT_EQ(Host.Triggers.size(), 1u);
}

TEST_F(RecordProcessingTest, StatusRowsAndTrimmedCaches)
{
    for (int value = 100; value < 110; ++value)
        Process(Record(kRelay, 'M', VoltageKyvId, std::to_string(value)));
    EXPECT_EQ(Core.EntryCache.count(kRelay + "1.80"), 6u);
    // Entries with equal keys keep the order in which they were added, so the first is the oldest.
    // Of the ten values 100 to 109, the four oldest are gone and 104 leads.
    EXPECT_EQ(Core.EntryCache.lower_bound(kRelay + "1.80")->second.Value, "104");
    EXPECT_EQ(Core.FindLatestRecord(kRelay, -1, "0", true).Value, "109");

    // Three poll items' series: the status grid shows the relay's value; rows are entries + 2.
    EXPECT_EQ(Core.StatusRowCount, Core.StatusList.size() + 2);
    const auto relayRow = std::find_if(Core.StatusRows.begin(), Core.StatusRows.end(),
                                       [](const auto& row) { return row[1] == "Relay"; });
    // Stops the test here if no row was found, because the lines below dereference the iterator.
    ASSERT_NE(relayRow, Core.StatusRows.end());
    EXPECT_EQ((*relayRow)[0], "North");
    EXPECT_EQ((*relayRow)[2], "1.80");
    EXPECT_EQ((*relayRow)[5], Core.StatusList.at(kRelay + "1.80").ValueText());

    // The log page loses a tenth of its limit once it is longer than the limit, and is told so
    // once per run with the run's own lines.
    while (Core.LogLines.size() <= 1000)
        Core.AppendLogLine("filler");
    // The loop stops at 1001 lines. The next record makes 1002, over the limit of 1000, so 100 are
    // cut and 902 remain.
    const size_t before = Core.LogLines.size();
    Host.Changes.clear();
    Process(Record(kRelay, 'M', VoltageKyvId, "110"));
    EXPECT_EQ(Host.Changes, (std::vector<std::pair<size_t, size_t>>{{100, 1}}));
    EXPECT_EQ(Core.LogLines.size(), before + 1 - 100);

    // A run that brings far more lines than the limit cuts by tenths until within it.
    Host.Changes.clear();
    // 902 lines plus 2500 make 3402, and 25 cuts of 100 bring them to 902. The 2500 lines removed
    // are the 902 old ones and the first 1598 of this run. Those 1598 never reached the page, so
    // it is told of 902 removed and 902 appended.
    for (int i = 0; i < 2500; ++i)
        Core.AddLogEntry(Record(kRelay, 'M', VoltageKyvId, "111"));
    EXPECT_EQ(Core.ProcessQueue(), 2500u);
    EXPECT_LE(Core.LogLines.size(), 1000u);
    EXPECT_GT(Core.LogLines.size(), 900u);
    // Time has not moved since the loop, so a record built now has the same stamp and gives the
    // same line.
    EXPECT_EQ(Core.LogLines.back(), Record(kRelay, 'M', VoltageKyvId, "111").ToLogLine());
    ASSERT_EQ(Host.Changes.size(), 1u);
    EXPECT_EQ(Host.Changes[0].first, before + 1 - 100); // every line the page showed
    EXPECT_EQ(Host.Changes[0].second, Core.LogLines.size());
}

// Every kind of record a poll leaves is kept at most 6 times under the key it is cached under,
// whether or not the Status page has an entry of that key, and none adds a row to the page.
TEST_F(RecordProcessingTest, EveryPollRecordIsTrimmedUnderItsOwnKeyAndAddsNoRow)
{
    const auto linkRequest = [this] { return Record(kMaster, 'E', LinkCheckKyvId, "12"); };
    const auto linkFailure = [this] {
        TMMLogEntry failure = Link("No Response Received ");
        failure.Kind = '+';
        return failure;
    };
    // The cases are functions, not finished records, so that every cycle gets the time current at
    // that moment. The order counts too: the link failures come after the link answers, which
    // makes a failure the newest record of that series in the check further down.
    const std::vector<std::pair<std::string, std::function<TMMLogEntry()>>> cases = {
        {"link check request", linkRequest},
        {"link check answer", [this] { return Link("-87 dBm, From 12"); }},
        {"link check failure", linkFailure},
        {"get request", [this] { return Record(kRelay, ':', VoltageKyvId, ""); }},
        {"get answer", [this] { return Record(kRelay, 'M', VoltageKyvId, "121"); }},
        {"get failure", [this] { return Record(kBase, '+', TemperatureKyvId, "No Response Received "); }},
    };
    for (const auto& [name, make] : cases) {
        const std::string key = make().SeriesKey();
        for (int cycle = 0; cycle < 10; ++cycle)
            Process(make());
        EXPECT_EQ(Core.EntryCache.count(key), 6u) << name;
    }
    // Jumping to the upper bound skips the rest of the equal keys, so each key is counted once.
    // This also covers keys that no case names.
    for (auto entry = Core.EntryCache.begin(); entry != Core.EntryCache.end();
         entry = Core.EntryCache.upper_bound(entry->first))
        EXPECT_LE(Core.EntryCache.count(entry->first), 6u) << entry->first;
    EXPECT_EQ(Core.FindLatestRecord(kMaster, LinkRssiKyvId, "12", true).Kind, '+');

    // One row per poll item; the request's key is no series and gets no entry of its own.
    EXPECT_EQ(Core.StatusList.count(linkRequest().SeriesKey()), 0u);
    // Sixty records later there is still one row for each poll item.
    EXPECT_EQ(Core.StatusRows.size(), Core.Settings.PollList.size());
    EXPECT_EQ(Core.StatusRowCount, Core.StatusRows.size() + 2);
}

TEST_F(RecordProcessingTest, NothingRunsWhileMonitoringIsOff)
{
    // The fixture switches monitoring on, so it has to be switched off before the record is queued
    // and the timer is run.
    Core.Monitoring = false;
    Core.AddLogEntry(Record(kRelay, 'M', VoltageKyvId, "120"));
    EXPECT_EQ(Core.ProcessQueue(), 0u);
    // Opening the system puts nothing in the cache, and a queued record gets there only through a
    // run.
    EXPECT_TRUE(Core.EntryCache.empty());
}

} // namespace
