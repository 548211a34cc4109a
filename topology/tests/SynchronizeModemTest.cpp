// Synchronisation of a model modem with a simulated modem on a TCP frame port: what is written,
// what is taken from the modem, what is held back or read back, and when the modem saves and
// resets, as the simulator's request log shows it.
#include "Msetupoperations.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The dotted form in these comments splits the id: the top four bits stand before the dot, the
// lower twelve after it. 0x1100 is 1 and 0x100, so 1.256. The simulator's request log and the
// fault texts use the dotted form, the model calls use the number.
constexpr uint16_t kTxFrequency = 0x1100;   // 1.256
constexpr uint16_t kRxFrequency = 0x1101;   // 1.257
constexpr uint16_t kRouteCount = 0x1190;    // 1.400
constexpr uint16_t kRoute1 = 0x1800;        // 1.2048
constexpr uint16_t kRoute2 = 0x1801;        // 1.2049
constexpr uint16_t kSoftware = 0x128A;      // 1.650
constexpr uint16_t kMaintenance = 0x5121;   // 5.289
constexpr uint16_t kProgramming = 0x130F;   // 1.783
constexpr uint16_t kPort1Function = 0x1200; // 1.512
constexpr uint16_t kPort1Rate = 0x1202;     // 1.514
constexpr uint16_t kPort2Rate = 0x120A;     // 1.522
constexpr uint16_t kFilterHeader3 = 0x1BBA;  // 1.3002
constexpr uint16_t kFilterExtension3 = 0x1BD8; // 1.3032
// The leading "Finish" is how the recorded progress log marks this kind of entry; the rest has to
// match the program's message character for character.
constexpr char kSaved[] = "Finish Settings were saved into modem EEPROM\r\n\r\nSynchronization succesful!";
// Has no "Finish" of its own because it is compared as the tail of the kProblems entry.
constexpr char kPortLines[] = "Cannot change port settings because modem is connected through the port!\r\n"
                              "Please use a VELM-2D connector in programming mode or radio connection and "
                              "Synchronize again\r\n";
constexpr char kFixed[] = "Finish Problematic settings were fixed by loading them from the modem";
constexpr char kFirmware[] = "Finish Not all settings are supported by the modem.\r\nThis is not an error, but "
                             "please\r\nconsider updating your modem firmware.\r\n";
// Only the start of an entry: the individual problems follow in the same text, so tests fetch the
// entire line with ProgressLine and look at what comes after this prefix.
constexpr char kProblems[] = "Finish There were some problems with the operation: \r\n";

// Pairs two model modems with two simulated ones: Master with the modem at the port, Remote with
// the one reached by radio. Tests edit the model, run SynchronizeModem and then compare three
// records: the model's properties, the simulator's values and request log, and the texts shown to
// the user.
class SynchronizeModemTest : public testing::Test, public SimulatedNetwork {
protected:
    SynchronizeModemTest()
    {
        ConnectOverTcp();
        Master = ModelModem("SN-ATTACHED", "Alpha", 1);
        Remote = ModelModem("SN-RADIO", "Beta", 2);
    }

    // Goes through SetValue, which counts as a user's edit and leaves the property waiting to be
    // written. SyncedOnce uses LoadValue instead, where model and modem are meant to agree.
    static void Edit(TMModem* modem, uint16_t id, const std::string& text) { modem->GetProperty(id)->SetValue(text); }
    // Reads the simulator's side, so a test can tell a value that arrived in the modem from one
    // that only stands in the model.
    std::string Sim(uint16_t address, uint16_t id) { return Modems.GetValueText(address, id); }
    void Fault(uint16_t address, const std::string& text)
    {
        // Starts from an empty fault set on each call, so the modem gets just the fault named in
        // the text, for example "error=4:1.256".
        TKyvSimFaults faults;
        ApplyKyvSimFault(text, faults);
        Modems.SetModemFaults(address, faults);
    }
    // Syncs the master once so that model and modem agree, then forgets the traffic.
    void SyncedOnce()
    {
        // Tests call this once per case in a loop; without the reset the previous case's fault
        // would still hit the synchronisation below.
        Modems.SetModemFaults(kSimAttached, std::nullopt);
        // The frequency is set to the same value on both sides, because an earlier case may have
        // left them apart.
        Modems.SetValueText(kSimAttached, kTxFrequency, "438000000");
        Master->GetProperty(kTxFrequency)->LoadValue("438000000");
        SynchronizeModem(Master);
        ASSERT_FALSE(Master->IsSyncNeeded());
        Modems.SetValueText(kSimAttached, 0x1C00, "No"); // what a refused save leaves
        // Both logs are emptied last, so that request positions and progress lines found
        // afterwards belong to the run under test, not to this preparation.
        Modems.Log().Clear();
        Progress.Log.clear();
    }

    // The bar's text when the progress window showed that line: the last text set before it.
    std::string BarTextAt(const std::string& line) const
    {
        std::string text;
        for (const std::string& entry : Progress.Log) {
            // Tested before the entry can change the text, so the result is what the bar showed
            // when the line appeared. The first match counts.
            if (entry == line)
                return text;
            // Both entries carry a number before the text, so the cut is after the second space:
            // "SetPosition 0 Fixing problems..." gives "Fixing problems...". A "Step " entry has
            // no number and loses only its first five characters.
            if (entry.starts_with("Start ") || entry.starts_with("SetPosition "))
                text = entry.substr(entry.find(' ', entry.find(' ') + 1) + 1);
            else if (entry.starts_with("Step "))
                text = entry.substr(5);
        }
        // An answer that equals no bar title, so a missing line fails the comparison and names
        // itself in the failure output.
        return "(not shown: " + line + ")";
    }

    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};

TEST_F(SynchronizeModemTest, WhichValuesAreWritten)
{
    // With a count of 1 the master's first route is in use and its second is not. Remote gets a
    // count of 5 so that its route can only be turned down for not being the master's.
    Edit(Master, kRouteCount, "1");
    Edit(Remote, kRouteCount, "5");
    const struct {
        const char* name;
        TMModem* modem;
        uint16_t id;
        std::string model;
        // What the modem reported. The model's text is compared with it, and in the cases that
        // expect no write despite a difference, another rule decides: access level, command, route
        // count or role.
        std::string read;
        bool write;
    } cases[] = {
        {"changed", Master, kTxFrequency, "468250000", "438000000", true},
        {"equal", Master, kTxFrequency, "438000000", "438000000", false},
        {"read-only", Master, kSoftware, "9.99", "2.00", false},
        {"level 5", Master, kMaintenance, "3", "0", false},
        {"level 9", Master, ModemParameter::Serial, "SN-X", "SN-Y", false},
        {"command", Master, 0x1C00, "Yes", "No", false},
        {"route below the master's count", Master, kRoute1, "0002:000000FF", "", true},
        {"route at the master's count", Master, kRoute2, "0002:000000FF", "", false},
        {"route of a modem that is not the master", Remote, kRoute1, "0002:000000FF", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(c.modem, c.id, c.model);
        EXPECT_EQ(ShouldWriteProperty(c.modem->GetProperty(c.id), c.modem, c.read), c.write);
    }
    // A missing property or modem is answered with false instead of being dereferenced.
    EXPECT_FALSE(ShouldWriteProperty(nullptr, Master, "1"));
    EXPECT_FALSE(ShouldWriteProperty(Master->GetProperty(kTxFrequency), nullptr, "1"));
}

TEST_F(SynchronizeModemTest, PortSettingSets)
{
    // Runs one id past either end, so 0x11FF and 0x120E prove that the sets stop where they
    // should. 0x1200 and 0x1208 belong to both sets.
    for (int id = 0x11FF; id <= 0x120E; ++id) {
        const bool set1 = (id >= 0x1200 && id <= 0x1205) || id == 0x1208;
        const bool set2 = id == 0x1200 || (id >= 0x1208 && id <= 0x120D);
        EXPECT_EQ(IsPortSetting(static_cast<uint16_t>(id), 1), set1) << id;
        EXPECT_EQ(IsPortSetting(static_cast<uint16_t>(id), 2), set2) << id;
        // Port 7 gets the same answers as port 2: the second set also serves a number that is
        // neither 1 nor 2.
        EXPECT_EQ(IsPortSetting(static_cast<uint16_t>(id), 7), set2) << id;
    }
    EXPECT_TRUE(NeedsReset(kTxFrequency, "2.00"));
}

TEST_F(SynchronizeModemTest, EditsAreWrittenTheModemsValuesTakenThenSavedAndReset)
{
    // Five edits with different fates: the frequency, the count and the first route are written,
    // the second route lies beyond the count of 1, and the software version is read-only. For the
    // last two the model ends up with the modem's value.
    Edit(Master, kTxFrequency, "468250000");
    Edit(Master, kRouteCount, "1");
    Edit(Master, kRoute1, "0002:000000FF");
    Edit(Master, kRoute2, "0003:000000FF");
    Edit(Master, kSoftware, "9.99");
    SynchronizeModem(Master);

    EXPECT_EQ(Sim(kSimAttached, kTxFrequency), "468250000");
    EXPECT_EQ(Sim(kSimAttached, kRouteCount), "1");
    EXPECT_EQ(Sim(kSimAttached, kRoute1), "0002:000000FF");
    EXPECT_EQ(Master->GetProperty(kRoute2)->GetValue(), Sim(kSimAttached, kRoute2));
    EXPECT_EQ(Master->GetProperty(kSoftware)->GetValue(), "2.00");
    EXPECT_EQ(Master->GetProperty(kRxFrequency)->GetValue(), "438000000"); // new in the model
    EXPECT_EQ(Master->GetProperty(ModemParameter::ReportedSerial)->GetValue(), "100001");
    EXPECT_FALSE(Master->IsSyncNeeded());
    EXPECT_NE(Master->GetLastSync(), 0);

    const std::vector<std::string> requests = RequestLines(Modems);
    // The software version has to be read before the frequency is written and before the save, and
    // the reset has to be the last request. A reset sent earlier would come before the work was
    // finished.
    const int version = IndexOfRequest(requests, "GET 0 1.650");
    const int save = IndexOfRequest(requests, "SET 0 1.3072 Yes");
    ASSERT_GE(version, 0);
    ASSERT_GT(save, version);
    // The third argument is where the search starts, so only a write after the version read can
    // satisfy this.
    EXPECT_GT(IndexOfRequest(requests, "SET 0 1.256 468250000", version), version);
    EXPECT_EQ(requests.back(), "SET 0 1.3090 Yes");
    // The unused route must not be sent at all; comparing the final values alone would not show an
    // attempted write.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET 0 1.2049").size(), 0u);
    EXPECT_TRUE(ProgressHas("Start 0 Synchronizing"));
    EXPECT_TRUE(ProgressHas(kSaved));
    EXPECT_TRUE(ProgressLine(kProblems).empty());
    EXPECT_EQ(Progress.Log.back(), "HideProgress");
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

TEST_F(SynchronizeModemTest, APropertyMadeWithoutAValueIsReadAnEmptiedOneIsWritten)
{
    Master->GetProperty(kRxFrequency); // made by a view to fill its page
    // An empty text that was set is an edit and goes to the modem, whereas a property that never
    // had a value is filled from it. Treating both as "empty" would either wipe the modem's
    // frequency or bring the old name back.
    Edit(Master, ModemParameter::Name, ""); // the user emptied the name
    SynchronizeModem(Master);
    EXPECT_EQ(Master->GetProperty(kRxFrequency)->GetValue(), "438000000");
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.257").empty());
    EXPECT_EQ(Sim(kSimAttached, ModemParameter::Name), "");
    EXPECT_FALSE(Master->GetProperty(ModemParameter::Name)->IsSyncNeeded());
    EXPECT_TRUE(ProgressLine(kProblems).empty());
}

TEST_F(SynchronizeModemTest, NothingNeededAndNoMeansNoTraffic)
{
    SyncedOnce();
    // The answer is queued before the call because the question is asked inside it. Declining must
    // leave the request log empty, so the question has to come before any exchange with the modem.
    User->QueueYesNo(false);
    SynchronizeModem(Master);
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_EQ(UserTexts().back(), "No changes, sync not needed. Do you want to sync anyway?");

    // Anyway: nothing is written, the save still runs, and no reset follows.
    User->QueueYesNo(true);
    SynchronizeModem(Master);
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), 2u); // the read-all's start and the save
    EXPECT_EQ(RequestLines(Modems).back(), "SET 0 1.3072 Yes");
    EXPECT_TRUE(ProgressHas(kSaved));
}

TEST_F(SynchronizeModemTest, PortSettingsWaitForAnotherConnection)
{
    SyncedOnce();
    // One setting from each port set plus one that is no port setting. Only 1.522, from the set of
    // the port in use, is held back; 1.514 and the frequency go through in the same run.
    Edit(Master, kPort2Rate, "9600 bps");
    Edit(Master, kPort1Rate, "9600 bps");
    Edit(Master, kTxFrequency, "468250000");
    SynchronizeModem(Master);
    // Port 1 does not carry data (1.512 "OFF"): the second set is the port in use.
    EXPECT_EQ(ProgressLine(kProblems), std::string(kProblems) + kPortLines);
    // A setting held back stays marked as waiting, which keeps the modem as a whole in need of
    // synchronisation. Clearing the mark would lose the edit without the user noticing later.
    EXPECT_TRUE(Master->GetProperty(kPort2Rate)->IsSyncNeeded());
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.522").empty());
    EXPECT_EQ(Sim(kSimAttached, kPort1Rate), "9600 bps");
    EXPECT_EQ(Sim(kSimAttached, kTxFrequency), "468250000");
    EXPECT_TRUE(Master->IsSyncNeeded());

    // In programming mode the port settings are written like any other.
    Modems.SetValueText(kSimAttached, kProgramming, "ON");
    // Otherwise the problem report of the first run would still be found below.
    Progress.Log.clear();
    SynchronizeModem(Master);
    EXPECT_TRUE(ProgressLine(kProblems).empty());
    EXPECT_EQ(Sim(kSimAttached, kPort2Rate), "9600 bps");
    EXPECT_FALSE(Master->IsSyncNeeded());
}

TEST_F(SynchronizeModemTest, PortSettingsOfTheDataPortAreWrittenOverTheRadio)
{
    // Makes port 1 the data port, so 1.514 belongs to the set that a connection through the port
    // would hold back. Over the radio the link does not depend on the port, and the setting is
    // written.
    Modems.SetValueText(kSimRadio, kPort1Function, "KYV");
    SynchronizeModem(Remote);
    Modems.Log().Clear();
    Edit(Remote, kPort1Rate, "9600 bps");
    User->QueueYesNo(true); // by radio
    SynchronizeModem(Remote);
    EXPECT_TRUE(ProgressLine(kProblems).empty());
    EXPECT_EQ(Sim(kSimRadio, kPort1Rate), "9600 bps");
    // Requests to the radio modem carry its address, 2; those to the modem at the port carry 0.
    EXPECT_EQ(RequestLines(Modems).back(), "SET 2 1.3090 Yes");
}

TEST_F(SynchronizeModemTest, RefusedWritesAreReportedAndRepaired)
{
    // Three ways a write can fail, each with its own repair. A modem that keeps its old value has
    // that value taken into the model without another read, an unsupported setting is only
    // reported, and a denied one is read back. The firmware notice comes with both error codes,
    // but not with the kept value.
    const struct {
        const char* name;
        const char* fault;
        std::string problem;     // the start of the report line
        std::string modelAfter;  // 1.256 in the model afterwards
        bool readBack;
        bool firmwareNotice;
    } cases[] = {
        {"old value kept", "refuse-value=1.256",
         "Modem did not accept value: TX Frequency=468250000. Value is now 438000000", "438000000", false, false},
        {"unsupported", "error=4:1.256", "TX Frequency ", "468250000", false, true},
        // Read back, which fails as well: the model keeps its value.
        {"access denied", "error=2:1.256", "TX Frequency ", "468250000", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncedOnce();
        Fault(kSimAttached, c.fault);
        Edit(Master, kTxFrequency, "468250000");
        SynchronizeModem(Master);
        const std::string report = ProgressLine(kProblems);
        ASSERT_FALSE(report.empty());
        // sizeof counts the terminating null, so one is subtracted to land on the first character
        // after the prefix.
        EXPECT_TRUE(report.substr(sizeof(kProblems) - 1).starts_with(c.problem)) << report;
        EXPECT_EQ(Master->GetProperty(kTxFrequency)->GetValue(), c.modelAfter);
        // Not marked as waiting even where the model keeps 468250000: a refused value is reported
        // once and not tried again on each later run.
        EXPECT_FALSE(Master->GetProperty(kTxFrequency)->IsSyncNeeded());
        const std::vector<std::string> requests = RequestLines(Modems);
        const int write = IndexOfRequest(requests, "SET 0 1.256 468250000");
        ASSERT_GE(write, 0);
        // The search starts at the write, so the reads made before it do not count. Both sides are
        // booleans: whether a later read exists, and whether the case expects one.
        EXPECT_EQ(IndexOfRequest(requests, "GET 0 1.256", write) > write, c.readBack);
        EXPECT_EQ(ProgressHas(kFixed), c.readBack);
        EXPECT_EQ(ProgressHas(kFirmware), c.firmwareNotice);
        // A write was attempted: saved, then reset.
        EXPECT_EQ(requests.back(), "SET 0 1.3090 Yes");
    }
}


// The repair's step text belongs to the repair: the end of the run shows under the run's title.
TEST_F(SynchronizeModemTest, TheBarShowsTheRunsTitleWhenItEnds)
{
    // The second case uses the denied write because that is the one that triggers a read back, and
    // with it the repair's own bar text.
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {{"nothing refused", nullptr}, {"a refused value read back", "error=2:1.256"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncedOnce();
        if (c.fault != nullptr)
            Fault(kSimAttached, c.fault);
        Edit(Master, kTxFrequency, "468250000");
        SynchronizeModem(Master);
        // The repair step may appear only when there is something to repair; the run without a
        // fault must go straight to its end.
        EXPECT_EQ(ProgressHas("SetPosition 0 Fixing problems..."), c.fault != nullptr);
        if (c.fault != nullptr) {
            EXPECT_EQ(BarTextAt(kFixed), "Fixing problems...");
        }
        // Expected in both cases: after a repair the title has to be put back before the closing
        // message is shown.
        EXPECT_EQ(BarTextAt(kSaved), "Synchronizing");
    }
}

TEST_F(SynchronizeModemTest, WrittenFilterExtensionReadsItsHeaderBack)
{
    SyncedOnce();
    // Only the extension is edited. The header is not touched by the test, so its later read can
    // only come from the rule that ties the two together.
    Master->GetProperty(kFilterExtension3)->SetRawBytes(std::string(10, '\x05'));
    SynchronizeModem(Master);
    const std::vector<std::string> requests = RequestLines(Modems);
    const int write = IndexOfRequest(requests, "SET 0 1.3032 " + Master->GetProperty(kFilterExtension3)->GetValue());
    ASSERT_GE(write, 0) << ::testing::PrintToString(requests);
    // The header is read again after the extension was written, although nothing was refused. The
    // run therefore shows the repair message without a problem report, and the model ends with the
    // header the modem holds.
    EXPECT_GT(IndexOfRequest(requests, "GET 0 1.3002", write), write);
    EXPECT_TRUE(ProgressHas(kFixed));
    EXPECT_TRUE(ProgressLine(kProblems).empty());
    EXPECT_EQ(Master->GetProperty(kFilterHeader3)->GetValue(), Sim(kSimAttached, kFilterHeader3));
}

TEST_F(SynchronizeModemTest, SaveRefusedOrFailedSendsNoReset)
{
    // The save can fail in two ways: the modem answers but does not take the value, or it answers
    // with an error. Each has its own message, and neither may be followed by a reset.
    const struct {
        const char* fault;
        std::string message;
    } cases[] = {
        {"refuse-value=1.3072", "There was a problem saving the settings into modem EEPROM\r\n\r\nSynchronization failed!"},
        {"error=2:1.3072", "Synchronization failed. Please make sure the modem is properly connected and try again.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SyncedOnce();
        Fault(kSimAttached, c.fault);
        Edit(Master, kTxFrequency, "468250000");
        SynchronizeModem(Master);
        ASSERT_FALSE(UserTexts().empty());
        // Only the beginning is compared, since the message may go on after it.
        EXPECT_TRUE(UserTexts().back().starts_with(c.message)) << UserTexts().back();
        EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.3090").empty());
        EXPECT_FALSE(ProgressHas(kSaved));
        // The write itself went through before the save failed, so the modem already holds the new
        // frequency.
        EXPECT_EQ(Sim(kSimAttached, kTxFrequency), "468250000");
    }
}

TEST_F(SynchronizeModemTest, ReadsItCannotDoWithoutLeaveTheOperation)
{
    // The version read comes before the writes, so its failure ends the run with the modem
    // unchanged. The exception reaches the caller, but only after the progress window was hidden
    // and the connection closed.
    Fault(kSimAttached, "error=2:1.650");
    Edit(Master, kTxFrequency, "468250000");
    EXPECT_THROW(SynchronizeModem(Master), Exception);
    EXPECT_EQ(Progress.Log.back(), "HideProgress");
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.256").empty());
    // The edit is still waiting, so a later run can write it.
    EXPECT_TRUE(Master->GetProperty(kTxFrequency)->IsSyncNeeded());
}

TEST_F(SynchronizeModemTest, NoConnectionOrNoAddressEndsBeforeAnyWrite)
{
    Edit(Master, kTxFrequency, "468250000");
    // Remote is not the modem at the port, so it can only be reached by radio; refusing that ends
    // the run with advice to connect it locally.
    User->QueueYesNo(false); // not by radio
    SynchronizeModem(Remote);
    EXPECT_EQ(UserTexts().back(), "Connect the modem locally and try again");

    TKyvSimFaults silent;
    // Set only now, so that the first half meets a simulator that answers and its ending is due to
    // the user's refusal alone.
    silent.Silent = true;
    Modems.SetFaults(silent);
    Host.DialogOk = false;
    SynchronizeModem(Master);
    EXPECT_EQ(UserTexts().back(), "No connection");
    // The log was not cleared in between, so this covers both runs.
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.256").empty());
}

} // namespace
