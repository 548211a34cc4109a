// The operations that write modems on the road the program takes: the network's connection in
// the local-server style starts the real serial server hidden, which serves simulated modems on a
// pseudo-terminal as COM1.
#include "Msetupoperations.h"

#include "KYVCommModule.h"
#include "KYVValue.h"
#include "MainThread.h"
#include "Mtestthread.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <regex>
#include <gtest/gtest.h>

namespace {

// The leading hex digit holds the part before the dot and the other three the part after it:
// 0x1100 is 1 and 0x100 = 256, and 0x120A is 1 and 0x20A = 522.
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257
constexpr uint16_t kPort2Rate = 0x120A;   // 1.522

// Sets up the server's settings and two modems of the model, the attached one at address 1 and one
// reached by radio at 2, before an operation opens the connection.
class ModemOperationsServerTest : public testing::Test, public SimulatedNetwork {
protected:
    ModemOperationsServerTest()
    {
        Road.AimAt(*Network.GetCommModule());
        // Broadcasts get no answer: the server gives up on them after its reply time-out.
        Road.WriteSettings(Home.TiraxFolder(), "Timeout=300\n", Modems.StartPty());
        // Longer than the server's 300 ms, so on a broadcast the server gives up first and the
        // program hears from it instead of timing out itself.
        Network.GetCommModule()->Connection.Timeout = 2000;
        Master = ModelModem("SN-ATTACHED", "Alpha", 1);
        Remote = ModelModem("SN-RADIO", "Beta", 2);
    }


    // A member of this class and not of its base, so it is destroyed before the simulated modems
    // that its server talks to.
    TLocalServerRoad Road;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};

TEST_F(ModemOperationsServerTest, Synchronisation)
{
    // Three settings with three outcomes in one run: the TX frequency is accepted, the attached
    // modem answers the RX frequency with an error, and the rate of the port in use is held back
    // by the operation itself.
    TKyvSimFaults unsupported;
    ApplyKyvSimFault("error=4:1.257", unsupported);
    Modems.SetModemFaults(kSimAttached, unsupported);
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    Master->GetProperty(kRxFrequency)->SetValue("468250000");
    Master->GetProperty(kPort2Rate)->SetValue("9600 bps");
    SynchronizeModem(Master);

    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), "468250000");
    // The modem keeps its old RX frequency, as the write was answered with an error.
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kRxFrequency), "438000000");
    // The test never sets this property, so the value shows that synchronising also reads from the
    // modem into the model.
    EXPECT_EQ(Master->GetProperty(ModemParameter::ReportedSerial)->GetValue(), "100001");
    const std::string report = ProgressLine("Finish There were some problems with the operation: \r\n");
    EXPECT_NE(report.find("Cannot change port settings because modem is connected through the port!"), std::string::npos);
    EXPECT_NE(report.find("RX Frequency "), std::string::npos) << report;
    EXPECT_TRUE(ProgressHas("Finish Not all settings are supported by the modem.\r\nThis is not an error, but "
                            "please\r\nconsider updating your modem firmware.\r\n"));
    EXPECT_TRUE(ProgressHas("Finish Settings were saved into modem EEPROM\r\n\r\nSynchronization succesful!"));
    // The two failures differ afterwards. The held-back rate stays marked for a later
    // synchronisation, while the setting the modem does not support loses its mark.
    EXPECT_TRUE(Master->GetProperty(kPort2Rate)->IsSyncNeeded());
    EXPECT_FALSE(Master->GetProperty(kRxFrequency)->IsSyncNeeded());
    const std::vector<std::string> requests = RequestLines(Modems);
    ASSERT_FALSE(requests.empty());
    // Nothing may be sent after this request, so the test looks at the end of the log and not just
    // for the line's presence.
    EXPECT_EQ(requests.back(), "SET 0 1.3090 Yes");
    EXPECT_EQ(Modems.Log().CountOverlappingRequests(), 0u);
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

TEST_F(ModemOperationsServerTest, ValueInAllModems)
{
    ASSERT_EQ(Network.AddLink(Master, Remote, nullptr), TMNetwork::lrDone);
    ChangeValueInAllModems(&Network, TKYVValue(kTxFrequency, "468250000"));
    // The remote modem is written before the master it is reached through, and for each modem the
    // value comes before the 1.3089 request. The master goes by its address 1 here, not by 0.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET"),
              (std::vector<std::string>{"SET 2 1.256 468250000", "SET 2 1.3089 Yes", "SET 1 1.256 468250000",
                                        "SET 1 1.3089 Yes"}));
    EXPECT_TRUE(UserTexts().empty());
    EXPECT_EQ(Remote->GetProperty(kTxFrequency)->GetValue(), "468250000");
}

TEST_F(ModemOperationsServerTest, FrequencyChange)
{
    // Differs from the model's address 1. Reading 7 again at the end shows that the operation
    // leaves the modem's own address in place and not the model's.
    Modems.SetValueText(kSimAttached, ModemParameter::Address, "7");
    Modems.SetSameFrequencyOnly(true);
    // The operation first asks for confirmation and then for the new frequency, so the answers are
    // queued in that order.
    User->QueueYesNo(true);
    User->QueueInput("468250000");
    ChangeNetworkFrequency(&Network);
    const std::vector<std::string> lines = RequestLines(Modems);
    for (const char* broadcast : {"SET 65535 1.256 468250000", "SET 65535 1.257 468250000", "SET 65535 1.3089 Yes",
                                  "GET 65535 1.769", "SET 65535 1.3072 Yes"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), broadcast), 3) << broadcast;
    for (uint16_t address : {kSimAttached, kSimRadio})
        EXPECT_EQ(Modems.GetValueText(address, kRxFrequency), "468250000") << address;
    EXPECT_EQ(Modems.GetValueText(kSimAttached, ModemParameter::Address), "7");
    EXPECT_TRUE(ProgressLine("Finish Operation completed.").size() > 0);
}

TEST_F(ModemOperationsServerTest, RadioTests)
{
    RegisterMainThread({});
    std::vector<std::string> lines;
    // The wait sits inside the helper: the thread has ended before its object is destroyed and
    // before the test reads the lines its reports added.
    const auto run = [&](uint8_t type, const TdModemConnectionInfoVector& list) {
        TMTestThread thread(type, Network.GetCommModule()->Connection);
        thread.SetRepeatCount(2);
        thread.SetTargetAddress(kSimRadio);
        thread.SetConnectionList(list);
        thread.SetOnReport([&lines](TMTestThread& reporting) { lines.push_back(reporting.GetReport()); });
        thread.Resume();
        EXPECT_TRUE(thread.WaitFor(TLocalServerRoad::StartWaitMs));
    };
    run(ttPing, {});
    // Two repeats give two ping reports. The poll below prints its list once although the same
    // count is set, so the count does not multiply its lines.
    ASSERT_EQ(lines.size(), 2u);
    // The measured time varies from run to run, so the pattern fixes everything but the digits.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Reply from 2: RSSI=0 time=[0-9]+ms"))) << lines[0];
    // The poll's lines are compared as a whole, so those of the ping have to go first.
    lines.clear();
    const TKYVConnection& connection = Network.GetCommModule()->Connection;
    run(ttRadioPoll, {{connection, kSimAttached, "Alpha"}, {connection, kSimRadio, "Beta"}});
    EXPECT_EQ(lines, (std::vector<std::string>{"Polling modems through radio",
                                               "Response from Alpha: Serial number is SN-ATTACHED\r\n",
                                               "Response from Beta: Serial number is SN-RADIO\r\n",
                                               "Radio Connection Test results: \r\nAll modems responded\r\n"}));
    UnregisterMainThread();
}

} // namespace
