// Communication logs written through the records and loaded back into the window's log page,
// caches and time range; the daily file names by the core's clock.
#include "MonitoringCore.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "ScriptedUserInteraction.h"
#include "SysUtils.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::string kNorthMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kBase = "TYPE0202603140926101";

// A time on 14 March 2026, the day that the fixed clock and the expected file names share.
TDateTime At(int hour, int minute, int second, int millisecond)
{
    return EncodeDate(2026, 3, 14) + EncodeTime(hour, minute, second, millisecond);
}

class LogLoadingTest : public testing::Test {
protected:
    // Scope takes Hooks, so Hooks has to be declared and built before it.
    LogLoadingTest() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks)
    {
        FixtureSystem system = TwoNetworkSystem();
        system.logDir = Folder.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
        // A fixed noon keeps the date in the log file names at 20260314, whatever day the tests
        // run.
        Core.Clock = [] { return At(12, 0, 0, 0); };
        Core.OpenSystemFile(Folder.File("system.vrx"));
    }

    // A record of a loaded modem as the polling threads make it.
    TMMLogEntry Record(const std::string& modemID, char kind, uint16_t id, const std::string& value, TDateTime time)
    {
        TMMLogEntry record;
        record.Modem = Core.FindModem(modemID);
        record.Kind = kind;
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        record.Time = time;
        record.Port = "127.0.0.1:55555:COM3";
        return record;
    }

    // Asks the core each time, so the name follows the clock when a test moves it.
    std::string CommLog() const { return Core.GetLogFileName(lkComm); }

    TTestConfigHome Home;
    ScopedIdentifierFile Identifiers;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    // Declared last and so destroyed first, while the folder, the identifiers and the scripted
    // user interaction still exist.
    TMonitoringCore Core;
};

TEST_F(LogLoadingTest, ALogWrittenThroughTheRecordsLoadsBack)
{
    // Mixes requests, a failure and three value records. The last one is the earliest, so the file
    // is deliberately not in time order.
    const TMMLogEntry written[] = {
        Record(kRelay, ':', VoltageKyvId, "", At(10, 0, 0, 0)),
        Record(kRelay, 'M', VoltageKyvId, "125", At(10, 0, 1, 250)),
        Record(kNorthMaster, 'E', LinkCheckKyvId, "12", At(10, 0, 2, 0)),
        Record(kNorthMaster, 'M', LinkRssiKyvId, "-85 from 12", At(10, 0, 3, 5)),
        Record(kBase, '+', TemperatureKyvId, "No response", At(10, 0, 4, 0)),
        Record(kBase, 'M', TemperatureKyvId, "31", At(9, 59, 0, 0)),
    };
    for (const TMMLogEntry& record : written)
        record.AppendToFile(CommLog());
    EXPECT_EQ(CommLog(), Folder.File("varovuza_Main_20260314.log"));

    Core.LoadLogFile(CommLog());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Hooks->Calls().empty()) << Hooks->Texts().front();
    // Value records only, in file order.
    EXPECT_EQ(Core.LogLines,
              (std::vector<std::string>{written[1].ToLogLine(), written[3].ToLogLine(), written[5].ToLogLine()}));
    EXPECT_EQ(Core.MemoLineLimit, 1003);
    // The range comes from comparing times, not from the first and last line: 9:59:00 stands last
    // in the file. The '+' record of 10:00:04 does not extend it, as it holds no value.
    EXPECT_EQ(Core.FirstRecordTime, At(9, 59, 0, 0));
    EXPECT_EQ(Core.LastRecordTime, At(10, 0, 3, 5));

    // The modems are known again by ID; the link record finds its partner by address.
    const auto voltage = Core.EntryCache.equal_range(kRelay + "1.80");
    // An assertion that ends the test, because the next lines dereference the iterator.
    ASSERT_EQ(std::distance(voltage.first, voltage.second), 1);
    EXPECT_EQ(voltage.first->second.Value, "125");
    EXPECT_EQ(voltage.first->second.Time, At(10, 0, 1, 250));
    // Link records are keyed by the partner's address instead of a parameter identifier, here
    // "linkaddr" and 12.
    const auto link = Core.EntryCache.equal_range(kNorthMaster + "linkaddr12");
    ASSERT_EQ(std::distance(link.first, link.second), 1);
    EXPECT_EQ(link.first->second.OtherModem.Name, "Relay");
    EXPECT_EQ(link.first->second.OtherModem.ModemID, kRelay);
    // The last entry in key order goes in once more.
    EXPECT_EQ(Core.EntryCache.count(kRelay + "1.80"), 1u);
    // The base's modem ID ends in 101 and sorts after 001 and 012, so its entry is the doubled
    // one: three records make four entries.
    EXPECT_EQ(Core.EntryCache.count(kBase + "1.83"), 2u);
    EXPECT_EQ(Core.EntryCache.size(), 4u);
    EXPECT_EQ(Core.StatusList.at(kRelay + "1.80").Value, "125");
    EXPECT_EQ(Core.StatusList.at(kNorthMaster + "linkaddr12").Value, "-85 from 12");

    // Loading the same file again inserts every record again.
    Core.LoadLogFile(CommLog());
    // The second load adds another three records and one repeat, 4 + 4 = 8, while the log lines
    // are replaced and stay at three. The line limit grows by three again.
    EXPECT_EQ(Core.EntryCache.size(), 8u);
    EXPECT_EQ(Core.LogLines.size(), 3u);
    EXPECT_EQ(Core.MemoLineLimit, 1006);
}

// Covers a modem name the system lacks, a known name under a foreign network, and a network given
// by its number. The first two are reported together in one message.
TEST_F(LogLoadingTest, ModemsTheSystemDoesNotKnowAreNamedOnce)
{
    TMMLogEntry stranger = Record(kRelay, 'M', VoltageKyvId, "120", At(10, 0, 0, 0));
    stranger.Modem.Name = "Stranger";
    TMMLogEntry otherNetwork = Record(kRelay, 'M', VoltageKyvId, "121", At(10, 0, 1, 0));
    otherNetwork.Modem.NetworkName = "Elsewhere";
    TMMLogEntry known = Record(kRelay, 'M', VoltageKyvId, "122", At(10, 0, 2, 0));
    // The NetID stands for the network as well as its name.
    known.Modem.NetworkName = "4660";
    for (const TMMLogEntry& record : {stranger, otherNetwork, known})
        record.AppendToFile(CommLog());

    Core.LoadLogFile(CommLog());
    EXPECT_EQ(Hooks->Texts(), std::vector<std::string>{
                                  "Modem \"Stranger\" in log file not found in loaded system. \n"
                                  "Log file contains graph Stranger - Voltage which does not appear in system file\n"
                                  "Modem \"Relay\" in log file not found in loaded system. \n"
                                  "Log file contains graph Relay - Voltage which does not appear in system file"});
    // Unknown modems lose their place in the system, not their line: all three records are still
    // shown.
    EXPECT_EQ(Core.LogLines.size(), 3u);
    EXPECT_EQ(Core.EntryCache.count(kRelay + "1.80"), 2u); // the known one, and it once more
    // Without a modem ID the key is the bare identifier. "1.80" sorts before "TYPE", which leaves
    // the known relay entry last and therefore doubled.
    EXPECT_EQ(Core.EntryCache.count("1.80"), 2u);          // the two without a modem ID
}

TEST_F(LogLoadingTest, FailuresOfLoading)
{
    // A missing file changes nothing.
    Core.LoadLogFile(Folder.File("missing.log"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // last line begins with "Monitoring". A load that had replaced the lines with records would
    // fail it.
    EXPECT_EQ(Core.LogLines.back().rfind("Monitoring", 0), 0u);
}

TEST_F(LogLoadingTest, LinesThatAreNoRecordAreSkippedAndCounted)
{
    // Each bad line sits between good ones: the load reads past it and the problem box counts it.
    const std::string badLines[] = {
        "garbage",
        "20261318 03:31:03:000\tp\tNorth\t12\tRelay\tVALUE\t1.80\t126", // month 13
        "20260314 25:00:00:000\tp\tNorth\t12\tRelay\tVALUE\t1.80\t126", // hour 25
        "20260314 10:00:05:000\tp\tNorth\ttwelve\tRelay\tVALUE\t1.80\t126",
        "20260314 10:00:06:000\tp\tNorth\t12\tRelay\tVALUE\tx.y\t126",
    };
    std::string text;
    int second = 0;
    std::vector<std::string> goodLines;
    for (const std::string& bad : badLines) {
        // The counter sets both value and time, 120 at 10:01:00 up to 124 at 10:01:04, so a lost
        // or swapped line shows in the comparison.
        goodLines.push_back(Record(kRelay, 'M', VoltageKyvId, IntToStr(120 + second), At(10, 1, second, 0)).ToLogLine());
        // The blank line after each bad one is not counted: the message below speaks of 5 lines,
        // not 10.
        text += goodLines.back() + "\r\n" + bad + "\r\n\r\n";
        ++second;
    }
    // A good line after the last bad one proves that reading goes on to the end of the file.
    goodLines.push_back(Record(kRelay, 'M', VoltageKyvId, "199", At(10, 2, 0, 0)).ToLogLine());
    text += goodLines.back() + "\r\n";
    // The name has to equal what CommLog() gives for the fixed clock, or the load would not find
    // the text.
    Folder.WriteFile("varovuza_Main_20260314.log", text);

    Core.LoadLogFile(CommLog());
    // Compares whole lines, so each good record must also print exactly as it was read.
    EXPECT_EQ(Core.LogLines, goodLines);
    EXPECT_EQ(Core.LastRecordTime, At(10, 2, 0, 0));
    EXPECT_EQ(Core.StatusList.at(kRelay + "1.80").Value, "199");
    EXPECT_EQ(Hooks->Texts(),
              std::vector<std::string>{"5 line(s) of the log file hold no readable record and were skipped."});
}

// The check itself tells the user why loading is refused. The single text at the end shows that
// the successful call said nothing.
TEST_F(LogLoadingTest, LogsCanBeLoadedOnlyWithModems)
{
    EXPECT_TRUE(Core.CanLoadLogs());
    TMonitoringCore empty;
    EXPECT_FALSE(empty.CanLoadLogs());
    EXPECT_EQ(Hooks->Texts(),
              std::vector<std::string>{"A system with modems must be loaded before loading a log file"});
}

TEST_F(LogLoadingTest, AfterMidnightLinesGoToTheNewDaysFile)
{
    TDateTime now = At(23, 59, 59, 999);
    // Captures by reference, so assigning to now moves the core's clock.
    Core.Clock = [&now] { return now; };
    // One millisecond before midnight, the last moment that belongs to the file of the 14th.
    Record(kRelay, 'M', VoltageKyvId, "125", now).AppendToFile(CommLog());
    now = EncodeDate(2026, 3, 15);
    Record(kRelay, 'M', VoltageKyvId, "126", now).AppendToFile(CommLog());
    // The full listing also shows that the system file is untouched by name and that no further
    // file was made.
    EXPECT_EQ(FolderListing(Folder.Path()), "system.vrx varovuza_Main_20260314.log varovuza_Main_20260315.log");
    EXPECT_NE(Folder.ReadFile("varovuza_Main_20260315.log").find("\t126\r\n"), std::string::npos);
    // The alarm log takes its date from the same clock; only its name is asked for, nothing is
    // written.
    EXPECT_EQ(Core.GetLogFileName(lkAlarm), Folder.File("alarms_alr_20260315.log"));
}

} // namespace
