// The operations that write modems on the road the program takes: the network's connection in
// the local-server style starts the real serial server hidden, which serves simulated modems on a
// pseudo-terminal as COM1.
#include "Msetupoperations.h"

#include "KYVCommModule.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257
constexpr uint16_t kPort2Rate = 0x120A;   // 1.522

class ModemOperationsServerTest : public testing::Test, public SimulatedNetwork {
protected:
    ModemOperationsServerTest()
    {
        Road.AimAt(*Network.GetCommModule());
        Road.WriteSettings(Home.TiraxFolder(), "", Modems.StartPty());
        Network.GetCommModule()->Connection.Timeout = 2000;
        Master = ModelModem("SN-ATTACHED", "Alpha", 1);
        Remote = ModelModem("SN-RADIO", "Beta", 2);
    }

    bool ProgressHas(const std::string& line) const
    {
        return std::find(Progress.Log.begin(), Progress.Log.end(), line) != Progress.Log.end();
    }
    std::string ProgressLine(const std::string& start) const
    {
        for (const std::string& line : Progress.Log) {
            if (line.starts_with(start))
                return line;
        }
        return std::string();
    }

    TLocalServerRoad Road;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};

TEST_F(ModemOperationsServerTest, Synchronisation)
{
    TKyvSimFaults unsupported;
    ApplyKyvSimFault("error=4:1.257", unsupported);
    Modems.SetModemFaults(kSimAttached, unsupported);
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    Master->GetProperty(kRxFrequency)->SetValue("468250000");
    Master->GetProperty(kPort2Rate)->SetValue("9600 bps");
    SynchronizeModem(Master);

    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), "468250000");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kRxFrequency), "438000000");
    EXPECT_EQ(Master->GetProperty(ModemParameter::ReportedSerial)->GetValue(), "100001");
    const std::string report = ProgressLine("Finish There were some problems with the operation: \r\n");
    EXPECT_NE(report.find("Cannot change port settings because modem is connected through the port!"), std::string::npos);
    EXPECT_NE(report.find("RX Frequency "), std::string::npos) << report;
    EXPECT_TRUE(ProgressHas("Finish Not all settings are supported by the modem.\r\nThis is not an error, but "
                            "please\r\nconsider updating your modem firmware.\r\n"));
    EXPECT_TRUE(ProgressHas("Finish Settings were saved into modem EEPROM\r\n\r\nSynchronization succesful!"));
    EXPECT_TRUE(Master->GetProperty(kPort2Rate)->IsSyncNeeded());
    EXPECT_FALSE(Master->GetProperty(kRxFrequency)->IsSyncNeeded());
    const std::vector<std::string> requests = RequestLines(Modems);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), "SET 0 1.3090 Yes");
    EXPECT_EQ(Modems.Log().CountOverlappingRequests(), 0u);
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

} // namespace
