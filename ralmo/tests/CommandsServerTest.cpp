// The main window's commands that drive modems, through the real serial server to simulated
// modems.
#include "FormSetupMain.h"
#include "FrameTreeSystemView.h"
#include "KYVCommModule.h"
#include "KYVFilter.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MProperty.h"
#include "MRoute.h"
#include "MSystem.h"
#include "RequestLog.h"
#include "support/SimulatedRalmo.h"

namespace {

// The main window as host, with a connection dialog that the user confirms unchanged.
class ConfirmingHost : public TMMainWindowHost {
public:
    explicit ConfirmingHost(TMMainWindowHost& main) : Main(main) {}
    void ExecuteAction(const std::string& name) override { Main.ExecuteAction(name); }
    void SelectSubject(const std::string& id, const std::string& frame) override { Main.SelectSubject(id, frame); }
    void SetActiveIcon(const std::string& id) override { Main.SetActiveIcon(id); }
    void ShowModemViewFirstPage() override { Main.ShowModemViewFirstPage(); }
    bool AskTerminalAddress(TMModem* modem, int32_t& address) override { return Main.AskTerminalAddress(modem, address); }
    bool EditConnection(TKYVCommModule*) override
    {
        ++ConnectionDialogs;
        return true;
    }
    bool AskDetectedModem(TMNetwork* network, const std::string& serial, bool& add, TMModem*& picked) override
    {
        return Main.AskDetectedModem(network, serial, add, picked);
    }
    bool SelectString(const std::string& caption, const TStringList& lines, std::string& selected) override
    {
        return Main.SelectString(caption, lines, selected);
    }

    TMMainWindowHost& Main;
    int ConnectionDialogs = 0;
};

class CommandsServerTest : public SimulatedRalmoTest {
protected:
    void SetUp() override
    {
        SimulatedRalmoTest::SetUp();
        Main().show();
    }
    void Select(const std::string& id)
    {
        Main().MTreeSystemView1->Refresh();
        Main().MTreeSystemView1->Refresh();
        Main().SelectSubject(id, "");
    }
    // The routes of a master with one remote modem behind a link, with the network-wide values as
    // the simulated modems hold them, so that only the routes differ.
    void PrepareRoutes()
    {
        for (const TKYVValue& value : Network->GetTopology()->GetCompatibilityValues())
            Network->GetDefaultModem()->GetProperty(value.Id)->LoadValue(Modems.GetValueText(kAttachedModem, value.Id));
        Master->GetFilterSet()->AddFilter(std::make_unique<TKYVFilter>());
        Remote->AddTerminal(0x10);
        Network->AddLink(Master, Remote, nullptr);
    }
};

TEST_F(CommandsServerTest, ConnectionThenDetectSelectsTheAttachedModem)
{
    ConfirmingHost host(Main());
    SetMainWindowHost(&host);
    Select(Network->GetID());
    hooks->QueueYesNo(true);
    Main().ActionList1->Execute("Connect");
    SetMainWindowHost(&Main());
    EXPECT_EQ(host.ConnectionDialogs, 1);
    EXPECT_TRUE(Said("Detect connected modem?"));
    EXPECT_EQ(Main().GetSelectedModemID(), Master->GetID());
    EXPECT_FALSE(Network->GetCommModule()->IsConnected());
}

TEST_F(CommandsServerTest, AddModemUsingHardwareAddsTheAttachedModem)
{
    TMNetwork* south = System().AddNetwork(true);
    south->SetName("South");
    Road->AimAt(*south->GetCommModule());
    Select(south->GetID());
    hooks->QueueCustomButton(mrOk); // "connect the modem"
    Main().ActionList1->Execute("ModemAdd");
    ASSERT_EQ(south->GetModemCount(), 1) << ::testing::PrintToString(hooks->Texts());
    EXPECT_EQ(south->GetModem(0)->GetSerial(), "SN-ATTACHED");
    EXPECT_FALSE(RequestLinesStarting(Modems, "GET 0 ").empty());
}

TEST_F(CommandsServerTest, CalculateRoutesWritesTheRoutesIntoTheMaster)
{
    PrepareRoutes();
    Select(Network->GetID());
    hooks->QueueYesNo(true); // synchronise the master now
    Main().ActionList1->Execute("NetworkCalculateRoutes");
    EXPECT_EQ(Modems.GetValueText(kAttachedModem, RoutingTable::Count), "1");
    EXPECT_EQ(Modems.GetValueText(kAttachedModem, RoutingTable::FirstEntry), "0002:00000010");
    EXPECT_FALSE(RequestLinesStarting(Modems, "SET 0 1.2048").empty());
}

TEST_F(CommandsServerTest, SetAsMasterRecalculatesTheRoutes)
{
    PrepareRoutes();
    Network->RemoveLinkBetween(Master->GetID(), Remote->GetID());
    Network->AddLink(Remote, Master, nullptr);
    Master->AddTerminal(0x20);
    Remote->GetFilterSet()->AddFilter(std::make_unique<TKYVFilter>());
    Select(Remote->GetID());
    hooks->QueueYesNo(false); // not synchronised: nothing is written
    Main().ActionList1->Execute("ModemSetMaster");
    EXPECT_EQ(Network->GetMaster(), Remote);
    // The calculation ran for the new master: its table was rebuilt and synchronising it offered.
    EXPECT_TRUE(Said("Do you wish Synchronize the master now?"));
    EXPECT_FALSE(Remote->GetProperty(RoutingTable::Count)->GetValue().empty());
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET ").empty());
}

} // namespace
