// The trend graphs' series as the core builds and feeds them, and what the link map shows of the
// records: icon labels, link colours by the flag poles and link labels.
#include "MonitoringCore.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "KYVIdentifiers.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// The modem IDs of TwoNetworkSystem: the first three belong to its network North, the last to
// South. They must stay equal to the fixture's, because modems and series keys are looked up by
// them.
const std::string kMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kHill = "TYPE0202603140926099";
const std::string kBase = "TYPE0202603140926101";

// A time on one fixed day in the hour after ten: At(1, 5) is 10:01:05. The records of these tests
// stay before 10:30, where Open sets the core's clock.
TDateTime At(int minute, int second)
{
    return EncodeDate(2026, 3, 14) + EncodeTime(10, minute, second, 0);
}

// Holds a core and the description of the system it is to open. A test changes System as it needs,
// calls Open to write and load it, then feeds records straight into the core, so that no modem is
// polled.
class TrendSeriesTest : public testing::Test {
protected:
    TrendSeriesTest() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks)
    {
        System = TwoNetworkSystem();
        System.logDir = Folder.Path() + "/";
    }

    // Writes System as it is now and loads it, so changes to it must come first. Called again, it
    // overwrites the file and opens the new system in the same core.
    void Open()
    {
        Folder.WriteFile("system.vrx", SystemText(System));
        Core.Clock = [] { return At(30, 0); };
        Core.OpenSystemFile(Folder.File("system.vrx"));
    }

    // Builds a value record as an answer from the modem would give it. The modems are looked up in
    // the core, so Open must have run. With a partner, the record also carries that modem's
    // address as text, "12" for the relay.
    TMMLogEntry Record(const std::string& modemID, uint16_t id, const std::string& value, TDateTime time,
                       const std::string& partnerID = "")
    {
        TMMLogEntry record;
        record.Modem = Core.FindModem(modemID);
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        record.Time = time;
        if (!partnerID.empty()) {
            record.OtherModem = Core.FindModem(partnerID);
            record.Partner = std::to_string(record.OtherModem.Address);
        }
        return record;
    }

    // Throws std::out_of_range for a key without a series, which fails the test.
    TScopeSeries& Series(const std::string& key) { return *Core.SeriesMap.at(key); }
    // Caches the record, also when no series has its key.
    void Cache(const TMMLogEntry& record)
    {
        // AddGraphValue throws for a key without a series, but has cached the record by then. The
        // relay's link records to the master are such a case: no poll item asks for them, yet the
        // labels below show them.
        try {
            Core.AddGraphValue(record, true);
        } catch (const Exception&) {
        }
    }

    TTestConfigHome Home;
    ScopedIdentifierFile Identifiers;
    TTempFolder Folder;
    // Declared before Scope, which is constructed from it; members are initialised in the order of
    // declaration.
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    FixtureSystem System;
    TMonitoringCore Core;
};

TEST_F(TrendSeriesTest, OneSeriesPerPollItemWithItsUnitCapacityAndColour)
{
    // Many items built within one clock tick: each still gets a colour of its own.
    for (int i = 0; i < 40; ++i)
        System.pollItems.push_back(FixturePollItem(System.networks[0], kHill, static_cast<uint16_t>(0x1000 + i)));
    // A second item of the relay's voltage: its series is the one kept.
    TMPollItem again = System.pollItems[0];
    // The odd timeout marks the later item, so that the check below can tell which of the two the
    // series kept.
    again.Timeout = 7777;
    System.pollItems.push_back(again);
    Open();
    Core.Settings.DataCacheSize = 3;
    // Open has built the series already; they are built again so that the changed cache size
    // reaches them.
    Core.BuildSeries();

    ASSERT_EQ(Core.SeriesCount(), Core.SeriesMap.size());
    // The fixture's 3 items and the 40 added ones. The repeated voltage item has the key of the
    // first, so 44 items give 43 series.
    EXPECT_EQ(Core.SeriesMap.size(), 43u);
    std::set<TColor> colours;
    std::string previous;
    for (size_t i = 0; i < Core.SeriesCount(); ++i) {
        std::string key;
        TScopeSeries* series = Core.SeriesAt(i, &key);
        // Strictly rising keys: SeriesAt goes through the series in key order and gives no key
        // twice.
        EXPECT_LT(previous, key);
        previous = key;
        colours.insert(series->GetLineColor());
        EXPECT_EQ(series->GetHiliteColor(), series->GetLineColor());
        EXPECT_TRUE(series->GetShowDots());
    }
    // One past the last index gives a null pointer, not an exception.
    EXPECT_EQ(Core.SeriesAt(Core.SeriesCount()), nullptr);
    EXPECT_EQ(colours.size(), Core.SeriesMap.size());
    EXPECT_EQ(Series(kRelay + "1.80").PollItem.Timeout, 7777);
    EXPECT_EQ(Series(kRelay + "1.80").UnitText, "V");
    EXPECT_EQ(Series(kBase + "1.83").UnitText, "C");

    // Capacity is the settings' cache size: trimmed to it while monitoring.
    Core.Monitoring = true;
    for (int second = 0; second < 5; ++second)
        Core.AddGraphValue(Record(kRelay, VoltageKyvId, std::to_string(120 + second), At(0, second)), false);
    // Of the raw values 120 to 124 the last three stay. The first of them, 122, is in tenths of a
    // volt and becomes 12.2.
    ASSERT_EQ(Series(kRelay + "1.80").Count(), 3u);
    EXPECT_DOUBLE_EQ(Series(kRelay + "1.80").GetValues().front().Value, 12.2);
}

TEST_F(TrendSeriesTest, ValuesReachTheirSeries)
{
    Open();
    TScopeSeries& voltage = Series(kRelay + "1.80");
    // A link series is keyed by the asking modem's ID, "linkaddr" and the partner's address, here
    // the relay's 12.
    TScopeSeries& link = Series(kMaster + "linkaddr12");

    // The last argument decides whether the record goes into EntryCache: this one does, the link
    // record after it does not. The series and StatusList take both.
    Core.AddGraphValue(Record(kRelay, VoltageKyvId, "125", At(1, 0)), true);
    Core.AddGraphValue(Record(kMaster, LinkRssiKyvId, "-72 dBm, From 12", At(1, 1), kRelay), false);
    ASSERT_EQ(voltage.Count(), 1u);
    EXPECT_DOUBLE_EQ(voltage.GetValues()[0].Value, 12.5);
    EXPECT_EQ(voltage.GetValues()[0].Time, At(1, 0));
    ASSERT_EQ(link.Count(), 1u);
    EXPECT_DOUBLE_EQ(link.GetValues()[0].Value, -72);
    EXPECT_EQ(Core.EntryCache.count(kRelay + "1.80"), 1u);
    EXPECT_EQ(Core.EntryCache.count(kMaster + "linkaddr12"), 0u);
    EXPECT_EQ(Core.StatusList.at(kMaster + "linkaddr12").Value, "-72 dBm, From 12");

    // No number: the status takes it, the series not.
    Core.AddGraphValue(Record(kRelay, VoltageKyvId, "high", At(1, 2)), false);
    EXPECT_EQ(voltage.Count(), 1u);
    EXPECT_EQ(Core.StatusList.at(kRelay + "1.80").Value, "high");

    // A key without a series.
    try {
        // The hill modem has no temperature item among the polled ones, so no series waits for
        // this record. The exception is caught by hand because its message is checked too.
        Core.AddGraphValue(Record(kHill, TemperatureKyvId, "20", At(1, 3)), false);
        FAIL() << "no exception";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message, "Graph does not exist!");
    }
    // The status was stored before the exception, so the newest value is known even without a
    // graph.
    EXPECT_EQ(Core.StatusList.count(kHill + "1.83"), 1u);
}

TEST_F(TrendSeriesTest, ALoadedLogIsNotTrimmedAndNamesItsUnknownSeries)
{
    Open();
    // Smaller than the six voltage records of the log, so trimming while loading would show in the
    // count.
    Core.Settings.DataCacheSize = 2;
    Core.BuildSeries();
    const std::string log = Folder.File("comm.log");
    // Written newest first, so the rising times checked below must come from the loading and not
    // from the file.
    for (int second = 5; second >= 0; --second)
        Record(kRelay, VoltageKyvId, std::to_string(100 + second), At(2, second)).AppendToFile(log);
    Record(kHill, TemperatureKyvId, "20", At(2, 10)).AppendToFile(log);
    // A second record of the same unknown series: the user still gets one message for both.
    Record(kHill, TemperatureKyvId, "21", At(2, 11)).AppendToFile(log);
    Core.LoadLogFile(log);

    const TScopeSeries& voltage = Series(kRelay + "1.80");
    // All six in time order, and the newest cached record once more.
    ASSERT_EQ(voltage.Count(), 6u);
    EXPECT_EQ(voltage.GetValues().front().Time, At(2, 0));
    EXPECT_EQ(voltage.GetValues().back().Time, At(2, 5));
    EXPECT_EQ(Hooks->Texts(), std::vector<std::string>{"Log file contains graph Hill - " +
                                                       TKYVIdentifiers::GetIdName(TemperatureKyvId) +
                                                       " which does not appear in system file"});
}

TEST_F(TrendSeriesTest, ANewSystemDropsTheSeriesAndTheirPoints)
{
    Open();
    Core.AddGraphValue(Record(kRelay, VoltageKyvId, "125", At(1, 0)), false);
    // Leaves the relay's voltage item, so its key exists before and after. The empty series shows
    // that the points aren't carried over to the new system.
    System.pollItems.resize(1);
    Open();
    EXPECT_EQ(Core.SeriesMap.size(), 1u);
    EXPECT_EQ(Series(kRelay + "1.80").Count(), 0u);
    System.pollItems.clear();
    Open();
    EXPECT_EQ(Core.SeriesCount(), 0u);
}

TEST_F(TrendSeriesTest, IconLabelsWithDiagnosticsLeaveOutTheLinkRecord)
{
    Open();
    // The link identifier is polled as well, to show that the label passes over it.
    Core.Settings.PolledIDs = {LinkRssiKyvId, VoltageKyvId, TemperatureKyvId};
    const TMMTinyModem relay = Core.FindModem(kRelay);
    EXPECT_EQ(Core.IconLabel(relay, false), "Relay");
    // Voltage and temperature each add a space and their value. With nothing cached only the two
    // spaces remain.
    EXPECT_EQ(Core.IconLabel(relay, true), "Relay  ");

    Cache(Record(kRelay, VoltageKyvId, "125", At(1, 0)));
    Cache(Record(kRelay, VoltageKyvId, "131", At(1, 5)));
    // The newest record of all, yet it leaves the label alone. The voltage shown is the later of
    // the two, 131 in tenths.
    Cache(Record(kRelay, LinkRssiKyvId, "-70 dBm, From 1", At(1, 6), kMaster));
    EXPECT_EQ(Core.IconLabel(relay, false), "Relay");
    EXPECT_EQ(Core.IconLabel(relay, true), "Relay 13.1V ");
}

TEST_F(TrendSeriesTest, LinkColoursFollowTheFlagPoles)
{
    // The poles rank: failed gives red whatever else is raised, then broken gives yellow, then
    // responding gives green, and with none raised the link is grey.
    const struct {
        bool responding;
        bool broken;
        bool failed;
        TColor colour;
    } cases[] = {
        {false, false, false, RGBToColor(128, 128, 128)}, {true, false, false, RGBToColor(0, 128, 0)},
        {true, true, false, RGBToColor(255, 255, 0)},     {false, true, false, RGBToColor(255, 255, 0)},
        {true, false, true, RGBToColor(255, 0, 0)},       {true, true, true, RGBToColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        // A core of its own for each case, so that poles raised in one don't colour the next.
        TMonitoringCore core;
        if (c.responding)
            core.RespondingPole.Raise(kRelay);
        // A broken link is raised under the source's ID followed by the target's, the other two
        // poles under the target's ID alone. The order matters: the reversed pair below is another
        // link.
        if (c.broken)
            core.BrokenLinkPole.Raise(kMaster + kRelay);
        if (c.failed)
            core.FailedPole.Raise(kRelay);
        // Raised for the source alone, or for the link the other way, nothing changes.
        core.RespondingPole.Raise(kMaster);
        core.FailedPole.Raise(kMaster);
        core.BrokenLinkPole.Raise(kRelay + kMaster);
        EXPECT_EQ(core.LinkColor(kMaster, kRelay), c.colour)
            << c.responding << c.broken << c.failed;
    }
}

TEST_F(TrendSeriesTest, LinkLabelsCarryTheNewestLinkValuesOfBothEnds)
{
    Open();
    const TMMTinyModem master = Core.FindModem(kMaster);
    const TMMTinyModem relay = Core.FindModem(kRelay);
    // What the first modem recorded of the second stands before the slash, the reverse after it.
    // Neither has a value yet.
    EXPECT_EQ(Core.LinkLabel(master, relay), "/");

    Cache(Record(kMaster, LinkRssiKyvId, "-80 dBm, From 12", At(1, 0), kRelay));
    Cache(Record(kMaster, LinkRssiKyvId, "-75 dBm, From 12", At(1, 1), kRelay));
    EXPECT_EQ(Core.LinkLabel(master, relay), "-75/");
    // The same record, seen from the other end, changes sides.
    EXPECT_EQ(Core.LinkLabel(relay, master), "/-75");

    // Of another partner, or not a number: no part of this label.
    Cache(Record(kRelay, LinkRssiKyvId, "-60 dBm, From 1", At(1, 2), kMaster));
    Cache(Record(kMaster, LinkRssiKyvId, "-50 dBm, From 99", At(1, 3), kHill));
    EXPECT_EQ(Core.LinkLabel(master, relay), "-75/-60");
    // Newer than the relay's -60 and without a number: the label shows nothing for that end and
    // doesn't fall back to the older value.
    TMMLogEntry noise = Record(kRelay, LinkRssiKyvId, "weak", At(1, 4), kMaster);
    Cache(noise);
    EXPECT_EQ(Core.LinkLabel(master, relay), "-75/");
}

} // namespace
