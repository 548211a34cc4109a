// The traffic page on the user's road: a request through the real serial server, started hidden
// from the program's folder, to simulated modems; its lines show in their direction colours.
#include "FormSetupMain.h"
#include "FrameCommNetworkView.h"
#include "FrameTreeSystemView.h"
#include "KYVCommModule.h"
#include "KyvSimNetwork.h"
#include "KyvSimulator.h"
#include "Latin1.h"
#include "LocalServerRoad.h"
#include "MNetwork.h"
#include "QtColor.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

class TrafficViewServerTest : public RalmoTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first because it creates config, whose folder takes the road's
        // settings below.
        RalmoTest::SetUp();
        modems.SetRadioDelay(0);
        modems.SetValueText(1, KyvSimSerialNumber, "SN-ROAD");
        road = std::make_unique<TLocalServerRoad>();
        road->WriteSettings(config->TiraxFolder(), "", modems.StartPty());
    }
    void TearDown() override
    {
        // The road ends while the settings folder is still there; the base TearDown then drops
        // config.
        road.reset();
        RalmoTest::TearDown();
    }

    TKyvSimulator modems;
    std::unique_ptr<TLocalServerRoad> road;
};

TEST_F(TrafficViewServerTest, ARealExchangeShowsItsLinesInTheirColours)
{
    TMNetwork& north = AddNetwork("North", 1);
    TKYVCommModule& module = *north.GetCommModule();
    road->AimAt(module);
    ShowPage(Main(), north.GetID(), "MCommNetworkView1");
    TMCommNetworkView& view = *Main().MCommNetworkView1;
    ASSERT_FALSE(view.isHidden());

    ASSERT_TRUE(module.Connect(false));
    EXPECT_EQ(module.GetValue(0, KyvSimSerialNumber), "SN-ROAD");
    module.Disconnect();
    // The page is read straight after this notification, with no event processing in between, so
    // its lines have to be in the document when Notify returns.
    north.Notify();

    int outgoing = 0;
    int incoming = 0;
    for (QTextBlock block = view.RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
        const std::string text = ToStdString(block.text());
        // The first fragment's format stands for the whole line. An empty line has no fragment,
        // and the default format then gives black, the colour expected of lines that are neither
        // OUT nor IN.
        const QColor color = block.begin().fragment().charFormat().foreground().color();
        const std::string entry = TKYVCommModule::LogLineEntry(text);
        if (entry.starts_with("OUT:")) {
            ++outgoing;
            EXPECT_EQ(color, ToQColor(clBlue)) << text;
        } else if (entry.starts_with("IN:")) {
            ++incoming;
            EXPECT_EQ(color, ToQColor(clGreen)) << text;
        } else {
            EXPECT_EQ(color, ToQColor(clBlack)) << text;
        }
    }
    // Both directions must occur, since a page without any traffic lines would pass the colour
    // checks above.
    EXPECT_GT(outgoing, 0);
    EXPECT_GT(incoming, 0);
    // Counting against the log shows that no line was dropped or added.
    EXPECT_EQ(view.LineCount(), module.TrafficLog.Count());
    SaveWidgetPicture(&view, "ralmo-traffic-view-server");
}

} // namespace
