// The traffic log page: how many lines it shows and keeps, new lines once the log is full, the
// direction colours after the time stamp, and clearing the log itself.
#include "FormSetupMain.h"
#include "FrameCommNetworkView.h"
#include "FrameTreeSystemView.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "MNetwork.h"
#include "QtColor.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>

namespace {

// Fills a connection's traffic log with numbered lines and checks which of them the page shows.
// Log() writes to the connection module only; the page catches up when it is chosen, when its line
// limit changes or when ViewUpdate() runs, so a test logs first and then sets off one of these.
// `logged` numbers the lines through a whole test and is not reset when the log is cleared, so the
// last number tells whether the newest line has arrived.
class CommNetworkViewTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        network = &AddNetwork("North", 1);
        ShowPage(Main(), network->GetID(), "");
    }
    TMCommNetworkView& View() const { return *Main().MCommNetworkView1; }
    TKYVCommModule& Module() const { return *network->GetCommModule(); }
    void Log(int lines, const std::string& text = "line")
    {
        for (int i = 0; i < lines; ++i)
            Module().Log(text + " " + std::to_string(++logged), lkPlain);
    }
    void Choose() const { ShowPage(Main(), network->GetID(), "MCommNetworkView1"); }
    // Blocks count from 0 at the top. A number past the end gives an invalid block, whose text is
    // empty, so a wrong index fails the comparison instead of crashing.
    std::string Line(int index) const
    {
        return ToStdString(View().RichEdit1->document()->findBlockByNumber(index).text());
    }
    std::string LastLine() const { return Line(View().LineCount() - 1); }

    TMNetwork* network = nullptr;
    int logged = 0;
};

// With a limit of 1000, loading shows 999 lines, 4002 to 5000. Another 201 make 1200, which is not
// above 1.2 x 1000; one more makes 1201, and the view cuts back to the limit itself, 4203 to 5202.
TEST_F(CommNetworkViewTest, ShowsOneLessThanTheLimitThenTrimsAboveOnePointTwoTimesIt)
{
    Log(5000);
    Choose();
    ASSERT_FALSE(View().isHidden());
    EXPECT_EQ(View().LineCount(), 999);
    EXPECT_TRUE(LastLine().ends_with("line 5000")) << LastLine();
    EXPECT_TRUE(Line(0).ends_with("line 4002")) << Line(0);

    Log(201);
    View().ViewUpdate();
    EXPECT_EQ(View().LineCount(), 1200) << "not above 1.2 times the limit yet";
    Log(1);
    View().ViewUpdate();
    EXPECT_EQ(View().LineCount(), 1000);
    EXPECT_TRUE(LastLine().ends_with("line 5202"));
    EXPECT_TRUE(Line(0).ends_with("line 4203"));
    // The lines cut off are gone, not kept as an undo history of the page.
    EXPECT_EQ(View().RichEdit1->document()->availableUndoSteps(), 0);
}

TEST_F(CommNetworkViewTest, SmallLimits)
{
    struct Row {
        int limit;
        int logBefore;
        int shownAfterReload;
        int logMore;
        int shownAfterRefresh;
    };
    const Row rows[] = {
        {1000, 10, 10, 5, 15}, // a short log is shown whole
        {1, 10, 0, 1, 1},      // N = 1: nothing at first, then one line
        {1, 10, 0, 2, 1},      // two new lines are trimmed back to one
        {0, 10, 0, 3, 0},      // N = 0: always empty
    };
    Choose();
    for (const Row& row : rows) {
        SCOPED_TRACE("limit " + std::to_string(row.limit) + ", more " + std::to_string(row.logMore));
        Module().TrafficLog.Clear();
        Log(row.logBefore);
        // QSpinBox signals a change only when the value differs, so another value goes in first:
        // 999 before 1000, and 1000 before 1 or 0. Otherwise the next line might reload nothing.
        View().EditLines->setValue(row.limit == 1000 ? 999 : 1000);
        View().EditLines->setValue(row.limit); // each change reloads
        EXPECT_EQ(View().LineCount(), row.shownAfterReload);
        Log(row.logMore);
        View().ViewUpdate();
        EXPECT_EQ(View().LineCount(), row.shownAfterRefresh);
        if (row.shownAfterRefresh > 0) {
            EXPECT_TRUE(LastLine().ends_with("line " + std::to_string(logged)));
        }
    }
}

TEST_F(CommNetworkViewTest, NewLinesStillComeOnceTheLogIsFull)
{
    View().EditLines->setValue(10000);
    Log(TKYVCommModule::MaxLogLines);
    Choose();
    EXPECT_EQ(View().LineCount(), TKYVCommModule::MaxLogLines - 1);
    for (int round = 0; round < 3; ++round) {
        Log(7);
        // The log stays at its maximum, so its count no longer tells that something was added; the
        // page has to notice new lines in another way.
        ASSERT_EQ(Module().TrafficLog.Count(), TKYVCommModule::MaxLogLines);
        View().ViewUpdate();
        EXPECT_TRUE(LastLine().ends_with("line " + std::to_string(logged))) << LastLine();
        // The first of the seven new lines: they carry the numbers `logged` - 6 to `logged`, so
        // this and the check above show that none was skipped.
        EXPECT_TRUE(Line(View().LineCount() - 7).ends_with("line " + std::to_string(logged - 6)));
    }
    // Three rounds of 7 add 21 lines, and none of the older ones is trimmed away for them.
    EXPECT_EQ(View().LineCount(), TKYVCommModule::MaxLogLines - 1 + 21);
}

TEST_F(CommNetworkViewTest, ColoursByTheDirectionAfterTheTimeStamp)
{
    struct Row {
        uint8_t kind;
        const char* text;
        TColor color;
    };
    const Row rows[] = {
        {lkOutgoingText, "kyv get 1 1.769", clBlue},
        {lkIncomingText, "value \"Alpha\"", clGreen},
        {lkOutgoingPacket, "02 0B 00", clNavy},
        {lkIncomingPacket, "02 0C 00", clOlive},
        {lkPlain, "Sending text: OUT:not a direction", clBlack},
        {lkPlain, "OUTPACKET in the middle", clBlack},
    };
    Choose();
    for (const Row& row : rows)
        Module().Log(row.text, row.kind);
    View().ViewUpdate();
    // Must hold before the loop, which pairs row i with text block i and with log entry i.
    ASSERT_EQ(View().LineCount(), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text);
        const QTextBlock block = View().RichEdit1->document()->findBlockByNumber(static_cast<int>(i));
        const QColor shown = block.begin().fragment().charFormat().foreground().color();
        EXPECT_EQ(shown, ToQColor(rows[i].color));
        EXPECT_EQ(TMCommNetworkView::LineColor(Module().TrafficLog[static_cast<int>(i)]), rows[i].color);
    }
    // A line that holds no time stamp names no direction.
    EXPECT_EQ(TMCommNetworkView::LineColor("OUT:kyv get"), clBlack);
    SaveWidgetPicture(&View(), "ralmo-traffic-view");
}

TEST_F(CommNetworkViewTest, ClearEmptiesTheConnectionsOwnLog)
{
    Log(20);
    Choose();
    ASSERT_EQ(View().LineCount(), 20);
    QTest::mouseClick(View().ButtonClear, Qt::LeftButton);
    EXPECT_EQ(Module().TrafficLog.Count(), 0);
    // The page empties with the click itself, without a ViewUpdate().
    EXPECT_EQ(View().LineCount(), 0);
    Log(2);
    View().ViewUpdate();
    EXPECT_EQ(View().LineCount(), 2);
    EXPECT_EQ(View().GetSelectedID(), network->GetID());

    // A new connection module starts its count again.
    network->SetCommModule(std::make_unique<TKYVCommModule>());
    // Module() asks the network each time, so these lines go into the new module. The page keeps
    // its 2 lines and adds the 3, which gives 5.
    Log(3);
    View().ViewUpdate();
    EXPECT_EQ(View().LineCount(), 5);
    EXPECT_TRUE(LastLine().ends_with("line " + std::to_string(logged)));
}

} // namespace
