// The monitoring window end to end: the sample system of the simulated plant opened as it
// stands, then the same system with a poll list of its own, saved by the model in the configuration
// program's compressed container and polled through a real serial server started hidden to the
// simulated modems. The values reach the Status page, the trend graphs and the link map.
#include "FormMain.h"

#include "DrawPanel.h"
#include "DrawPanelObjects.h"
#include "FreeTcpPort.h"
#include "KyvSimulator.h"
#include "MNetwork.h"
#include "ProcessTools.h"
#include "ProgramRun.h"
#include "ScriptedUserInteraction.h"
#include "ScopePanel.h"
#include "SystemFixture.h"
#include "SystemScope.h"
#include "TestFolders.h"
#include "UiTestSupport.h"
#include "XMLFile.h"

#include <QTabWidget>
#include <QTableWidget>

#include <memory>
#include <optional>

namespace {

constexpr int kWaitMs = 60000;
const std::string kControlRoom = "TYPE0Kyvsim.ControlRoom";
const std::string kPumpingStation = "TYPE0Kyvsim.PumpingStation";

std::string SamplePath()
{
    return std::string(TIRAX_TEST_DATA_DIR) + "/kyvsim-system.vrx";
}

class VistrelEndToEnd : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The model's scope has an identifier file of its own; the test's comes after it.
        SavePolledSystem(Folder.File("plant.vrx"));
        Identifiers.emplace();
        HooksScope.emplace(std::make_shared<ScriptedUserInteraction>());
        TKyvSimNetwork network;
        network.LoadFromFile(std::string(TIRAX_TEST_DATA_DIR) + "/kyvsim-network.xml");
        Simulator = std::make_unique<TKyvSimulator>(network);
        Simulator->SetRadioDelay(20);
        Simulator->SetValueText(1, VoltageKyvId, "125");
        Simulator->SetValueText(12, VoltageKyvId, "118");
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + std::to_string(CommandPort) + "\nTimeout=600\n[Devices]\n" +
                          "COM1=" + Simulator->StartPty() + "\n");
        Server = std::make_unique<TProgramRun>(TIRAX_TEST_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
        PreviousSource = SetProcessListSource([] { return TProcessList{"portova"}; });
        ASSERT_TRUE(Server->WaitForOutput("Accepting Command connections on IP port " + std::to_string(CommandPort),
                                          kWaitMs));
    }
    void TearDown() override
    {
        Form.reset();
        SetProcessListSource(PreviousSource);
        Server.reset();
        Simulator.reset();
        HooksScope.reset();
        Identifiers.reset();
        UiTest::TearDown();
    }

    // The sample with the simulated line on this test's serial server and a poll list of the
    // voltages and the link checks, saved through the model.
    void SavePolledSystem(const std::string& path)
    {
        SystemScope scope;
        TXMLFile sample;
        sample.LoadFromFile(SamplePath());
        scope.System->LoadFromXML(sample);
        TMNetwork* network = scope.System->GetNetwork(0);
        network->GetCommModule()->Connection.SetFromAddressText("127.0.0.1:" + std::to_string(CommandPort) + ":COM1");
        TMMonitoringSettings& settings = scope.System->GetMonitoringSettings();
        settings.PolledIDs = {VoltageKyvId, LinkRssiKyvId};
        settings.LogDir = Folder.Path() + "/";
        scope.System->BuildPollList();
        // The modems that answer at once; the slow and the faulty one stay out of the list.
        std::vector<TMPollItem> quick;
        for (TMPollItem& item : settings.PollList) {
            item.Timeout = 2000;
            if (item.TargetID == kControlRoom || item.TargetID == kPumpingStation)
                quick.push_back(item);
        }
        settings.PollList = quick;
        TXMLFile document;
        scope.System->SaveToXML(document);
        SaveSystemContainer(path, document.strGetAsText());
    }

    void ShowForm()
    {
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    TTestConfigHome Home;
    TTempFolder Folder;
    std::optional<ScopedIdentifierFile> Identifiers;
    std::optional<ScopedUserInteraction> HooksScope;
    std::unique_ptr<TKyvSimulator> Simulator;
    const uint16_t CommandPort = FreeTcpPort();
    std::unique_ptr<TProgramRun> Server;
    TProcessListSource PreviousSource;
    std::unique_ptr<TFormMain> Form;
};

TEST_F(VistrelEndToEnd, TheSampleAndASavedSystemPolledThroughTheSerialServer)
{
    const std::string saved = Folder.File("plant.vrx");
    ShowForm();
    TMonitoringCore& core = Form->Core();
    auto* map = Form->findChild<TDrawPanel*>("DrawPanel1");

    // The sample as it stands: its four modems where the file puts them, a series per poll item
    // (voltage, temperature and last RSSI of the modems, six link checks).
    core.OpenSystemFile(SamplePath());
    ASSERT_EQ(map->u32GetIconCount(), 4u);
    EXPECT_EQ(map->GetIconObject(kControlRoom)->Position, TPoint(140, 200));
    EXPECT_EQ(map->GetIconObject(kPumpingStation)->Position, TPoint(440, 200));
    EXPECT_EQ(map->u32GetLinkCount(), 3u);
    EXPECT_EQ(core.SeriesCount(), 17u);

    // The saved one: read from its compressed container and polled.
    core.OpenSystemFile(saved);
    ASSERT_EQ(map->u32GetIconCount(), 4u);
    ASSERT_GE(core.SeriesCount(), 4u);
    core.Settings.MsgDelay = 0;
    core.Settings.CycleDelay = 0;
    core.SetMonitoring(true);
    ASSERT_TRUE(core.IsMonitoring());
    TScopeSeries* master = core.SeriesMap.at(kControlRoom + "1.80").get();
    TScopeSeries* link = core.SeriesMap.at(kPumpingStation + "linkaddr1").get();
    const bool shown = QTest::qWaitFor(
        [&] {
            Form->Timer1Timer();
            return master->Count() >= 2 && link->Count() >= 1 &&
                   map->GetLinkObject(kControlRoom, kPumpingStation)->Label != "/";
        },
        kWaitMs);
    core.SetMonitoring(false);
    ASSERT_TRUE(shown) << map->GetLinkObject(kControlRoom, kPumpingStation)->Label;

    EXPECT_DOUBLE_EQ(master->GetValues().back().Value, 12.5);
    EXPECT_DOUBLE_EQ(link->GetValues().back().Value, -87);
    EXPECT_NE(map->GetLinkObject(kControlRoom, kPumpingStation)->Label.find("-87"), std::string::npos);
    EXPECT_EQ(map->GetLinkObject(kControlRoom, kPumpingStation)->Color, RGBToColor(0, 128, 0));
    // The Status page's row of the voltage.
    auto* status = Form->findChild<QTableWidget*>("StringGrid1");
    bool voltageRow = false;
    for (int row = 1; row < status->rowCount(); ++row) {
        const QTableWidgetItem* value = status->item(row, 5);
        const QTableWidgetItem* modem = status->item(row, 1);
        if (value && modem && modem->text() == "Control room" && value->text() == "12.5V")
            voltageRow = true;
    }
    EXPECT_TRUE(voltageRow);
    ASSERT_EQ(Form->GetScopePanels().size(), 1u);
    EXPECT_EQ(Form->GetScopePanels()[0]->Series.size(), core.SeriesCount());
    Form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    QTest::qWait(0);
    SaveWidgetPicture(Form.get(), "vistrel_end_to_end_graphs");
    Form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    QTest::qWait(0);
    SaveWidgetPicture(Form.get(), "vistrel_end_to_end_map");
    Form.reset();
}

} // namespace
