// The synchronise to-do item against a simulated modem on a TCP frame port, through the system
// that the item looks its modem up in.
#include "KyvSimNetwork.h"
#include "KyvSimulator.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "SystemScope.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kAttached = 1;
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr int kReplyTimeoutMs = 1000;

TEST(TodoSync, SynchronisesASimulatedModemAndLeavesTheList)
{
    SystemScope scope;
    TTestConfigHome home;
    RecordingProgressWindow progress;
    TKyvSimulator modems;
    // No simulated radio delay, so the exchange stays well within the reply time-out.
    modems.SetRadioDelay(0);
    modems.SetValueText(kAttached, KyvSimSerialNumber, "SN-ATTACHED");
    modems.SetValueText(kAttached, kTxFrequency, "433000000");

    TMNetwork* network = scope.System->AddNetwork(false);
    TKYVConnection& connection = network->GetCommModule()->Connection;
    connection.ConnectionStyle = csDirectPort;
    connection.Address = "127.0.0.1";
    // The simulator returns the port it listens on, and the connection has to use that one.
    connection.IPPort = modems.StartTcp(0);
    connection.Timeout = kReplyTimeoutMs;
    TMModem* modem = network->NewModem(true);
    // Serial number and address match those of the simulated modem; only the frequency differs,
    // 438000000 here against 433000000 there.
    modem->SetSerial("SN-ATTACHED");
    modem->SetName("Alpha");
    modem->SetAddress(kAttached);
    modem->GetProperty(kTxFrequency)->SetValue("438000000"); // the user's edit, to be written

    network->GetTopology()->BuildTodoList();
    // Shares ownership, so the item stays alive through Execute and the rebuild even if the list
    // lets go of it.
    std::shared_ptr<TMTodoItem> item;
    // A reference to the topology's own list, so the last loop sees the rebuilt items without
    // fetching it again.
    const TMTodoList& list = network->GetTopology()->TodoList;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i)->GetText() == "Synchronize Alpha")
            item = list.Get(i);
    ASSERT_TRUE(item);

    // The item gets no modem passed in; success is visible in the simulator's value and in the
    // model's cleared mark.
    item->Execute();
    EXPECT_EQ(modems.GetValueText(kAttached, kTxFrequency), "438000000");
    EXPECT_FALSE(modem->IsSyncNeeded());
    network->GetTopology()->BuildTodoList();
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.Get(i)->GetText(), "Synchronize Alpha");
}

} // namespace
