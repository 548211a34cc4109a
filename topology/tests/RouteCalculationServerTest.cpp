// "Calculate routes", then Yes: the master's new routing table reaches the simulated master
// through the real serial server, started hidden, on a pseudo-terminal as COM1.
#include "KYVCommModule.h"
#include "KYVFilter.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MRoute.h"
#include "MSourceRoutingTopology.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <gtest/gtest.h>

namespace {

uint16_t Entry(int index)
{
    return static_cast<uint16_t>(RoutingTable::FirstEntry + index);
}

class RouteCalculationServerTest : public testing::Test, public SimulatedNetwork {
protected:
    RouteCalculationServerTest()
    {
        Road.AimAt(*Network.GetCommModule());
        Road.WriteSettings(Home.TiraxFolder(), "", Modems.StartPty());
        Network.GetCommModule()->Connection.Timeout = 2000;
        // The network-wide values as the modems hold them, so that only the routes differ.
        for (const TKYVValue& value : Network.GetTopology()->GetCompatibilityValues())
            Network.GetDefaultModem()->GetProperty(value.Id)->LoadValue(Modems.GetValueText(kSimAttached, value.Id));
        Master = ModelModem("SN-ATTACHED", "Alpha", 1);
        Remote = ModelModem("SN-RADIO", "Beta", 2);
        Master->GetFilterSet()->AddFilter(std::make_unique<TKYVFilter>());
        Remote->AddTerminal(0x10);
        Remote->AddTerminal(0x11);
        Network.AddLink(Master, Remote, nullptr);
    }

    TLocalServerRoad Road;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};

TEST_F(RouteCalculationServerTest, YesSynchronisesTheMasterWithEntriesBelowItsCountOnly)
{
    // An earlier, longer table in the real master.
    Modems.SetValueText(kSimAttached, RoutingTable::Count, "3");
    for (int entry = 0; entry < 3; ++entry)
        Modems.SetValueText(kSimAttached, Entry(entry), "0009:0000009" + std::to_string(entry));
    User->QueueYesNo(true);

    ASSERT_TRUE(Network.GetTopology()->CalculateRoutes());

    EXPECT_EQ(Modems.GetValueText(kSimAttached, RoutingTable::Count), "2");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, Entry(0)), "0002:00000010");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, Entry(1)), "0002:00000011");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, Entry(2)), "0009:00000092"); // beyond the count
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 0 1.2050").empty());
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 2 ").empty()); // only the master is written
    EXPECT_FALSE(Master->IsSyncNeeded());
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
    EXPECT_EQ(UserTexts().front(), "Do you wish Synchronize the master now?");
}

} // namespace
