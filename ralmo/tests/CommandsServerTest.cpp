// The main window's commands that drive modems, through the real serial server to simulated
// modems.
#include "FormSetupMain.h"
#include "FrameModemView.h"
#include "FrameTreeSystemView.h"
#include "KYVCommModule.h"
#include "KYVFilter.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MainThread.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MProperty.h"
#include "MRoute.h"
#include "MSystem.h"
#include "RequestLog.h"
#include "support/SimulatedRalmo.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTreeWidget>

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
        ASSERT_EQ(Network->AddLink(Master, Remote, nullptr), TMNetwork::lrDone);
    }
    // The master's routing table as its entries' texts, up to the count.
    std::vector<std::string> RoutingTableOf(TMModem& modem)
    {
        std::vector<std::string> entries;
        const int count = std::stoi(modem.GetProperty(RoutingTable::Count)->GetValue());
        for (int entry = 0; entry < count; ++entry)
            entries.push_back(modem.GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + entry))->GetValue());
        return entries;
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
    System().MarkSaved();
    Main().ActionList1->Execute("ModemAdd");
    ASSERT_EQ(south->GetModemCount(), 1) << ::testing::PrintToString(hooks->Texts());
    EXPECT_TRUE(System().IsModified());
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

TEST_F(CommandsServerTest, RowsSentShowTheirNewStateAtOnceAndASentNameReachesTheTree)
{
    constexpr uint16_t kTxFrequency = 0x1100; // 1.256
    Select(Master->GetID());
    TMModemView& view = *Main().MModemView1;
    ASSERT_EQ(FrameName(Main().GetActiveFrame()), "MModemView1");
    view.PageControl1->setCurrentWidget(view.TabSheetAdvanced);
    // The checks that the fixture's changes started have run, and no other is on its way.
    while (CheckSynchronize(500)) {
    }
    QApplication::processEvents();
    QTreeWidget* tree = Main().MTreeSystemView1->TreeView1;
    auto treeShows = [tree](const char* name) {
        return !tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    // Typed into the grid, then both rows selected.
    Master->GetProperty(ModemParameter::Name)->SetValue("Alpha North");
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    view.MakePropertyList();
    int rows = 0;
    for (TMPropertyInfo& row : view.GetRows()) {
        row.Selected = row.Identifier == ModemParameter::Name || row.Identifier == kTxFrequency;
        rows += row.Selected ? 1 : 0;
    }
    ASSERT_EQ(rows, 2);
    view.ViewUpdate();
    // What the window shows of the grid (its last painted picture), and what the grid draws now.
    QWidget* grid = view.DrawGrid1->viewport();
    auto shown = [this, grid] {
        QApplication::processEvents();
        const QPoint at = grid->mapTo(&Main(), QPoint(0, 0));
        return Main().screen()->grabWindow(Main().winId(), at.x(), at.y(), grid->width(), grid->height()).toImage();
    };
    auto drawnNow = [grid] { return grid->grab().toImage(); };
    const QImage before = shown();
    ASSERT_TRUE(before == drawnNow());
    ASSERT_TRUE(treeShows("Alpha"));

    view.ToolButtonSendSelectedClick();
    ASSERT_TRUE(Said("Success. To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem"))
        << testing::PrintToString(hooks->Texts());
    EXPECT_EQ(Modems.GetValueText(kAttachedModem, ModemParameter::Name), "Alpha North");
    EXPECT_FALSE(Master->GetProperty(kTxFrequency)->IsSyncNeeded());
    const QImage after = shown();
    EXPECT_TRUE(after != before) << "sent rows lose their bold text, Never and previous value";
    EXPECT_TRUE(after == drawnNow()) << "the window shows what the grid draws";
    SaveWidgetPicture(&view, "ralmo-modem-grid-after-send-selected");
    EXPECT_EQ(ToStdString(view.LabelModemName->text()), "Alpha North");
    const std::string changes = ToStdString(view.MemoChanges->toPlainText());
    EXPECT_EQ(changes.find("Alpha North"), std::string::npos) << changes;
    EXPECT_EQ(changes.find("468250000"), std::string::npos) << changes;

    // The tree names the modem by its sent name.
    EXPECT_TRUE(WaitFor([&treeShows] { return treeShows("Alpha North"); }));
    EXPECT_FALSE(treeShows("Alpha"));
}

// Set as master on the remote modem: the calculation turns the link away from the new master and
// builds the new master's table; the old master keeps Repeater only while it still relays.
struct SetAsMasterCase {
    const char* Name;
    bool OldMasterRelays; // a third modem hangs behind the old master
    TMModemRole OldMasterRole;
    std::vector<std::string> Routes;
};

// Test lists show the case by name rather than as raw bytes.
void PrintTo(const SetAsMasterCase& testCase, std::ostream* out)
{
    *out << testCase.Name;
}

class SetAsMasterTest : public CommandsServerTest, public ::testing::WithParamInterface<SetAsMasterCase> {};

TEST_P(SetAsMasterTest, RecalculatesTheRoutesFromTheNewMaster)
{
    PrepareRoutes();
    Master->AddTerminal(0x20);
    Remote->GetFilterSet()->AddFilter(std::make_unique<TKYVFilter>());
    if (GetParam().OldMasterRelays) {
        TMModem* third = ModelModem("SN-THIRD", "Gamma", 3);
        third->AddTerminal(0x30);
        ASSERT_EQ(Network->AddLink(Master, third, nullptr), TMNetwork::lrDone);
    }
    Select(Remote->GetID());
    hooks->QueueYesNo(false); // not synchronised: nothing is written
    Main().ActionList1->Execute("ModemSetMaster");

    EXPECT_EQ(Network->GetMaster(), Remote);
    EXPECT_EQ(Remote->GetRole(), mrMaster);
    EXPECT_EQ(Master->GetRole(), GetParam().OldMasterRole);
    EXPECT_NE(Network->GetLinkBetween(Remote->GetID(), Master->GetID()), nullptr);
    EXPECT_EQ(Network->GetLinkBetween(Master->GetID(), Remote->GetID()), nullptr);
    EXPECT_EQ(RoutingTableOf(*Remote), GetParam().Routes);
    EXPECT_EQ(Remote->GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + GetParam().Routes.size()))->GetValue(),
              "");
    EXPECT_TRUE(Said("Do you wish Synchronize the master now?"));
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET ").empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandsServerTest, SetAsMasterTest,
    ::testing::Values(SetAsMasterCase{"OldMasterAsLeaf", false, mrSubstation, {"0001:00000020"}},
                      SetAsMasterCase{"OldMasterRelays", true, mrRepeater, {"0001:00000020", "0001,0003:00000030"}}),
    [](const ::testing::TestParamInfo<SetAsMasterCase>& info) { return std::string(info.param.Name); });

} // namespace
