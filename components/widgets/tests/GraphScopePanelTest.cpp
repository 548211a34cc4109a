// The graph scope panel under the offscreen platform: its graph list, the scale of a graph,
// pixels of each style at computed points (with a picture for a person to look at), the lattice,
// and degenerate panels that must still finish drawing.
#include "GraphScopePanel.h"

#include "QtColor.h"
#include "UiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

QRgb Rgb(TColor color)
{
    return ToQColor(color).rgb() & 0xFFFFFF;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

class GraphScopePanelTest : public UiTest {
protected:
    // 200 x 100 with a border of 2: left 3, right 198, bottom 98, middle 50, height 96.
    void SetUp() override
    {
        UiTest::SetUp();
        panel = std::make_unique<TGraphScopePanel>();
        panel->resize(200, 100);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->vSetDefaultLineColor(clRed);
        panel->vSetDefaultHiliteColor(clYellow);
        panel->vSetDefaultFillColor(clNavy);
    }

    void TearDown() override
    {
        panel.reset();
        UiTest::TearDown();
    }

    TGraph& Graph(const std::string& name, const std::vector<double>& values)
    {
        TGraph* graph = panel->CreateGraph(name);
        EXPECT_NE(graph, nullptr);
        for (double value : values)
            graph->AddValue(value);
        return *graph;
    }

    QRgb Pixel(int x, int y) const { return panel->Plane().pixel(x, y) & 0xFFFFFF; }

    bool ColumnHas(int x, int y1, int y2, TColor color) const
    {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            if (Pixel(x, y) == Rgb(color))
                return true;
        return false;
    }

    void Draw(const char* picture)
    {
        panel->ManualPaint();
        SaveWidgetPicture(panel.get(), picture);
    }

    std::unique_ptr<TGraphScopePanel> panel;
};

TEST_F(GraphScopePanelTest, StartsAsDocumented)
{
    TGraphScopePanel fresh;
    EXPECT_EQ(fresh.width(), 100);
    EXPECT_EQ(fresh.height(), 50);
    EXPECT_EQ(fresh.tdGetCanvasRect(), TRect(0, 0, 100, 50));
    EXPECT_EQ(fresh.DefaultGraphStyle(), gsLINE);
    EXPECT_EQ(fresh.DefaultGraphAlign(), gaLEFT);
    EXPECT_EQ(fresh.tdGetDefaultLineColor(), clYellow);
    EXPECT_EQ(fresh.tdGetDefaultBarColor(), RGBToColor(255, 50, 0));
    EXPECT_EQ(fresh.tdGetDefaultHiliteColor(), clLime);
    EXPECT_EQ(fresh.tdGetDefaultFillColor(), clMaroon);
    EXPECT_EQ(fresh.tdGetGridColor(), clGreen);
    EXPECT_EQ(fresh.tdGetZerolineColor(), clWhite);
    EXPECT_EQ(fresh.tdGetBackgroundColor(), clBlack);
    EXPECT_EQ(fresh.tdGetBorderColor(), clGray);
    EXPECT_EQ(fresh.u32GetGridSize(), 10u);
    EXPECT_EQ(fresh.u32GetBorderWidth(), 2u);
    EXPECT_EQ(fresh.u32GetZerolineWidth(), 1u);
    EXPECT_FALSE(fresh.AutoPaint);
    EXPECT_EQ(fresh.u32GetGraphCount(), 0u); // no preview graph outside a designer

    TGraph graph("g");
    EXPECT_EQ(graph.u32GetValueCount(), 0u);
    EXPECT_EQ(graph.Capacity, 500u);
    EXPECT_EQ(graph.LineWidth, 1u);
    EXPECT_EQ(graph.DotSize, 4u);
    EXPECT_EQ(graph.MaxValue, 100);
    EXPECT_EQ(graph.MinValue, 0);
    EXPECT_FALSE(graph.ShowDots);
    EXPECT_TRUE(graph.FitToCount);
    EXPECT_EQ(graph.LineColor, clBlack);
}

TEST_F(GraphScopePanelTest, GraphList)
{
    panel->vSetDefaultGraphStyle(gsWIDE_BAR);
    panel->vSetDefaultGraphAlign(gaRIGHT);
    TGraph* first = panel->CreateGraph("rssi");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "rssi");
    EXPECT_EQ(first->Style, gsWIDE_BAR);
    EXPECT_EQ(first->Align, gaRIGHT);
    EXPECT_EQ(first->LineColor, clRed);
    EXPECT_EQ(first->HiliteColor, clYellow);
    EXPECT_EQ(first->FillColor, clNavy);
    EXPECT_EQ(first->BarColor, RGBToColor(255, 50, 0));
    EXPECT_EQ(panel->CreateGraph("rssi"), nullptr) << "a second graph of one name";
    EXPECT_EQ(panel->u32GetGraphCount(), 1u);
    TGraph* second = panel->CreateGraph("noise");
    EXPECT_EQ(panel->GetGraph("noise"), second);
    EXPECT_EQ(panel->GetGraph("RSSI"), nullptr);

    // Values go to the named graph, to the first for an empty name, nowhere for an unknown one.
    panel->AddValue("noise", 1);
    panel->AddValue("", 2);
    panel->AddValue("unknown", 3);
    EXPECT_EQ(second->u32GetValueCount(), 1u);
    ASSERT_EQ(first->u32GetValueCount(), 1u);
    EXPECT_EQ(first->GetValue(0), 2);

    EXPECT_FALSE(panel->DeleteGraph("unknown"));
    EXPECT_EQ(panel->u32GetGraphCount(), 2u);
    EXPECT_TRUE(panel->DeleteGraph("rssi"));
    EXPECT_EQ(panel->u32GetGraphCount(), 1u);
    EXPECT_EQ(panel->GetGraph("rssi"), nullptr);
    panel->AddValue("", 4); // the first graph is now "noise"
    EXPECT_EQ(second->u32GetValueCount(), 2u);

    EXPECT_TRUE(panel->DeleteGraph("noise"));
    panel->AddValue("", 5); // no graph: nothing happens
    EXPECT_EQ(panel->u32GetGraphCount(), 0u);
}

TEST_F(GraphScopePanelTest, ClearEmptiesEveryGraphWithoutShowing)
{
    Graph("a", {1, 2, 3});
    Graph("b", {4});
    panel->ManualPaint();
    const QImage shown = panel->Plane().copy();
    PaintCounter paints;
    panel->installEventFilter(&paints);
    panel->Clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->GetGraph("a")->u32GetValueCount(), 0u);
    EXPECT_EQ(panel->GetGraph("b")->u32GetValueCount(), 0u);
    EXPECT_NE(panel->Plane(), shown); // the image holds an empty screen now
    EXPECT_NE(Pixel(100, 94), Rgb(clRed)); // graph b's value 4 is gone from the image
    EXPECT_EQ(paints.count, 0) << "Clear showed its image";
    panel->ManualPaint();
    EXPECT_GT(paints.count, 0);
}

TEST_F(GraphScopePanelTest, ScaleOfAGraph)
{
    TGraph& graph = Graph("g", {});
    const struct {
        const char* name;
        int32_t max;
        int32_t min;
        double value;
        int32_t y;
    } cases[] = {
        {"100 at the top", 100, 0, 100, 2},
        {"0 at the bottom", 100, 0, 0, 98},
        {"a negative value below it", 100, 0, -10, 107},
        {"truncated", 100, 0, 50.5, 49}, // 98 - 48.48
        {"the minimum only changes the scale", 100, 50, 0, 98},
        {"maximum equal to minimum: bottom", 7, 7, 1000, 98},
    };
    for (const auto& c : cases) {
        graph.MaxValue = c.max;
        graph.MinValue = c.min;
        EXPECT_EQ(panel->i32GraphY(graph, c.value), c.y) << c.name;
    }
    EXPECT_EQ(panel->i32GetDrawAreaMiddle(), 50);
}

TEST_F(GraphScopePanelTest, LineOfTwoValuesSpansTheWidth)
{
    for (uint32_t capacity : {500u, 3u}) {
        panel->DeleteGraph("g");
        Graph("g", {20, 80}).Capacity = capacity;
        Draw("graph_two_values");
        EXPECT_TRUE(ColumnHas(4, 76, 80, clRed)) << capacity;
        EXPECT_TRUE(ColumnHas(196, 19, 24, clRed)) << capacity;
        EXPECT_TRUE(ColumnHas(60, 55, 67, clRed)) << capacity;
    }
}

TEST_F(GraphScopePanelTest, AlignDecidesWhereTheLineEnds)
{
    // Not fitted: ten positions of 20 pixels; three values end at x = 43.
    for (_GraphAlign align : {gaLEFT, gaRIGHT}) {
        panel->DeleteGraph("g");
        TGraph& graph = Graph("g", {80, 70, 90});
        graph.FitToCount = false;
        graph.Capacity = 10;
        graph.Align = align;
        Draw(align == gaLEFT ? "graph_align_left" : "graph_align_right");
        EXPECT_TRUE(ColumnHas(23, 29, 32, clRed));
        // Left-aligned, the line drops to the middle line at its last x (and runs on along it,
        // under the zero line).
        EXPECT_EQ(ColumnHas(43, 20, 48, clRed), align == gaLEFT);
        EXPECT_EQ(Pixel(100, 50), Rgb(clWhite));
    }
}

TEST_F(GraphScopePanelTest, FittedValuesSpanTheDrawArea)
{
    // Three values fitted to the count: at the left edge, the middle and the right edge.
    TGraph& graph = Graph("g", {10, 50, 90});
    graph.Align = gaRIGHT;
    Draw("graph_fitted");
    EXPECT_TRUE(ColumnHas(4, 85, 89, clRed));
    EXPECT_TRUE(ColumnHas(60, 63, 68, clRed));
    EXPECT_TRUE(ColumnHas(196, 10, 15, clRed));
}

TEST_F(GraphScopePanelTest, DotsAtThePoints)
{
    TGraph& graph = Graph("g", {20, 80, 50, 40});
    graph.ShowDots = true;
    graph.DotSize = 6;
    Draw("graph_dots");
    // The second value lies a third of the way across: 3 + 195 / 3 = 68, at y 98 - 76.8.
    EXPECT_EQ(Pixel(67, 20), Rgb(clYellow));
    EXPECT_EQ(Pixel(2, 78), Rgb(clYellow)); // the first point's dot, beside the line leaving it
}

TEST_F(GraphScopePanelTest, TheOtherStyles)
{
    // Two values, 60 and 30, over an inner width of 196.
    const struct {
        _GraphStyle style;
        const char* picture;
    } styles[] = {{gsFLAT_LINE, "graph_flat_line"}, {gsSMALL_BAR, "graph_small_bar"}, {gsWIDE_BAR, "graph_wide_bar"}};
    for (const auto& c : styles) {
        panel->DeleteGraph("g");
        TGraph& graph = Graph("g", {60, 30});
        graph.Style = c.style;
        graph.Align = gaRIGHT;
        Draw(c.picture);
        const int y60 = panel->i32GraphY(graph, 60);
        const int y30 = panel->i32GraphY(graph, 30);
        switch (c.style) {
        case gsFLAT_LINE: // steps of 98: flat at 60 up to 101, down to 30, flat to 199
            EXPECT_EQ(Pixel(50, y60), Rgb(clRed));
            EXPECT_TRUE(ColumnHas(101, y60 + 1, y30 - 1, clRed));
            EXPECT_EQ(Pixel(150, y30), Rgb(clRed));
            break;
        case gsSMALL_BAR: // steps of 196 / 3: bars at 68 and 133, standing 4 above the bottom
            EXPECT_TRUE(ColumnHas(68, y60, 80, clRed));
            EXPECT_TRUE(ColumnHas(133, y30, 80, clRed));
            EXPECT_NE(Pixel(68, 95), Rgb(clRed));
            EXPECT_NE(Pixel(100, 80), Rgb(clRed));
            break;
        default: // two boxes of 98 filled in navy, outlined in red
            EXPECT_EQ(Pixel(50, 70), Rgb(clNavy));
            EXPECT_EQ(Pixel(150, 80), Rgb(clNavy));
            EXPECT_EQ(Pixel(150, y60 + 5), Rgb(clBlack));
            EXPECT_EQ(Pixel(50, y60), Rgb(clRed));
            break;
        }
    }
}

TEST_F(GraphScopePanelTest, BorderLatticeAndZeroLine)
{
    Draw("graph_empty");
    for (const auto& [x, y] : {std::pair{0, 50}, {1, 50}, {199, 50}, {198, 50}, {100, 0}, {100, 99}})
        EXPECT_EQ(Pixel(x, y), Rgb(clGray)) << x << "," << y;
    // Cells of 10 from the border on: lines at 11, 21, ... in grid green.
    EXPECT_EQ(Pixel(11, 30), Rgb(clGreen));
    EXPECT_EQ(Pixel(51, 30), Rgb(clGreen));
    EXPECT_EQ(Pixel(30, 21), Rgb(clGreen));
    EXPECT_EQ(Pixel(15, 25), Rgb(clBlack));
    EXPECT_EQ(Pixel(100, 50), Rgb(clWhite));
    // An empty graph lies along the bottom.
    Graph("g", {});
    Draw("graph_no_values");
    EXPECT_EQ(Pixel(100, 98), Rgb(clRed));

    panel->vSetGridSize(0); // no lattice
    panel->ManualPaint();
    EXPECT_EQ(Pixel(11, 30), Rgb(clBlack));
    EXPECT_EQ(Pixel(100, 50), Rgb(clWhite));
    EXPECT_EQ(Pixel(0, 50), Rgb(clGray));
}

TEST_F(GraphScopePanelTest, DrawsOnlyWhenAsked)
{
    panel->ManualPaint();
    panel->vSetBackgroundColor(clTeal); // stores and calls Paint: nothing drawn without AutoPaint
    EXPECT_EQ(Pixel(15, 25), Rgb(clBlack));
    panel->vSetDefaultLineColor(clAqua); // stores only
    EXPECT_EQ(panel->tdGetDefaultLineColor(), clAqua);
    panel->AutoPaint = true;
    panel->vSetZerolineWidth(3);
    EXPECT_EQ(Pixel(15, 25), Rgb(clTeal));
    int white = 0;
    for (int y = 47; y <= 53; ++y)
        white += Pixel(100, y) == Rgb(clWhite) ? 1 : 0;
    EXPECT_EQ(white, 3);
    panel->vSetBorderColor(clBtnFace); // a system colour loses its high byte
    EXPECT_EQ(panel->tdGetBorderColor(), 0x0F);
}

TEST_F(GraphScopePanelTest, DegeneratePanelsFinishDrawing)
{
    const struct {
        const char* name;
        int width;
        int height;
        uint32_t gridSize;
        uint32_t border;
        int32_t max;
        int32_t min;
        bool fit;
        uint32_t capacity;
    } cases[] = {
        {"grid size 0", 200, 100, 0, 2, 100, 0, true, 500},
        {"grid size 1", 200, 100, 1, 2, 100, 0, true, 500},
        {"maximum equal to minimum", 200, 100, 10, 2, 5, 5, true, 500},
        {"capacity 0", 200, 100, 10, 2, 100, 0, false, 0},
        {"no height", 200, 0, 10, 2, 100, 0, true, 500},
        {"borders meet", 200, 3, 10, 2, 100, 0, true, 500},
        {"border wider than the panel", 200, 100, 10, 4000000000u, 100, 0, true, 500},
        {"no border", 200, 100, 10, 0, 100, 0, true, 500},
        {"extreme scale", 200, 100, 10, 2, 2147483647, -2147483647 - 1, true, 500},
    };
    for (const auto& c : cases) {
        panel = std::make_unique<TGraphScopePanel>();
        panel->resize(c.width, std::max(c.height, 1));
        panel->show();
        panel->resize(c.width, c.height);
        panel->vSetGridSize(c.gridSize);
        panel->vSetBorderWidth(c.border);
        for (_GraphStyle style : {gsLINE, gsFLAT_LINE, gsSMALL_BAR, gsWIDE_BAR}) {
            TGraph& graph = Graph(std::to_string(style), {1e300, -1e300, 50, 0, 100, 75});
            graph.Style = style;
            graph.MaxValue = c.max;
            graph.MinValue = c.min;
            graph.FitToCount = c.fit;
            graph.Capacity = c.capacity;
            graph.ShowDots = true;
        }
        RunWithHangGuard(c.name, [&] { panel->ManualPaint(); });
        if (c.height >= 100 && c.border < 100)
            SaveWidgetPicture(panel.get(), std::string("graph_degenerate_") + std::to_string(&c - cases));
    }
    EXPECT_EQ(Pixel(0, 0), Rgb(clGray)) << "the last case drew nothing";
}

} // namespace
