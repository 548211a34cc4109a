#pragma once
// A panel that draws named graphs of plain values like an oscilloscope screen: each value at the
// next position from left to right, each graph with its own scale, in four styles, over a
// lattice of square cells with a zero line through the vertical middle. The panel owns its
// graphs. It draws into an off-screen image that paintEvent only copies, and only when asked
// (ManualPaint) or when AutoPaint is set.
//
// Main thread only. A graph whose maximum equals its minimum is drawn along the bottom; a
// GridSize of 0 draws no lattice.
#include "ScopeScreen.h"
#include "Tgraph.h"

#include "DynamicList.h"
#include "Rect.h"

#include <cstdint>
#include <string>

using TGraphList = TDynamicList<TGraph>;

class TGraphScopePanel : public TScopeScreen {
public:
    explicit TGraphScopePanel(QWidget* parent = nullptr);

    // A new graph with the panel's default style, align and colours; none when a graph of that
    // name exists.
    TGraph* CreateGraph(const std::string& name);
    // The first graph of that name, or none.
    TGraph* GetGraph(const std::string& name) const;
    // False when no graph has that name.
    bool DeleteGraph(const std::string& name);
    // To the named graph, or to the first graph for an empty name; nothing when there is none.
    void AddValue(const std::string& graphName, double value);
    // Every graph loses its values; the image is cleared, nothing is shown.
    void Clear();
    // Draws now, whatever AutoPaint says.
    void ManualPaint();
    TRect tdGetCanvasRect() const { return TRect(0, 0, plane_.width(), plane_.height()); }
    int32_t i32GetDrawAreaMiddle() const;
    uint32_t u32GetGraphCount() const { return Graphs.u32GetCount(); }

    // The y of a value in a graph's scale.
    int32_t i32GraphY(const TGraph& graph, double value) const;

    // --- accessors in the package's naming
    TColor tdGetBorderColor() const { return BorderColor(); }
    TColor tdGetBackgroundColor() const { return BackgroundColor(); }
    TColor tdGetGridColor() const { return GridColor(); }
    TColor tdGetZerolineColor() const { return ZerolineColor(); }
    void vSetBorderColor(TColor color) { SetBorderColor(color); }
    void vSetBackgroundColor(TColor color) { SetBackgroundColor(color); }
    void vSetGridColor(TColor color) { SetGridColor(color); }
    void vSetZerolineColor(TColor color) { SetZerolineColor(color); }
    void vSetBorderWidth(uint32_t width) { SetBorderWidth(width); }
    uint32_t u32GetBorderWidth() const { return BorderWidth(); }
    void vSetGridSize(uint32_t size) { SetGridSize(size); }
    uint32_t u32GetGridSize() const { return GridSize(); }
    void vSetZerolineWidth(uint32_t width) { SetZerolineWidth(width); }
    uint32_t u32GetZerolineWidth() const { return ZerolineWidth(); }
    _GraphStyle DefaultGraphStyle() const { return defaultStyle_; }
    void vSetDefaultGraphStyle(_GraphStyle style) { defaultStyle_ = style; }
    _GraphAlign DefaultGraphAlign() const { return defaultAlign_; }
    void vSetDefaultGraphAlign(_GraphAlign align) { defaultAlign_ = align; }
    TColor tdGetDefaultLineColor() const { return DefaultLineColor(); }
    TColor tdGetDefaultFillColor() const { return DefaultFillColor(); }
    TColor tdGetDefaultHiliteColor() const { return DefaultHiliteColor(); }
    TColor tdGetDefaultBarColor() const { return DefaultBarColor(); }
    void vSetDefaultLineColor(TColor color) { SetDefaultLineColor(color); }
    void vSetDefaultHiliteColor(TColor color) { SetDefaultHiliteColor(color); }
    void vSetDefaultFillColor(TColor color) { SetDefaultFillColor(color); }
    void vSetDefaultBarColor(TColor color) { SetDefaultBarColor(color); }

    TGraphList Graphs;

protected:
    void vDrawPlane() override;
    void vClearPlane(TCanvas& canvas) override;

private:
    void vDrawGrid(TCanvas& canvas);
    void vDrawZeroline(TCanvas& canvas);
    void vDraw(TCanvas& canvas, const TGraph& graph);
    void vDrawLine(TCanvas& canvas, const TGraph& graph);
    void vDrawFlatLine(TCanvas& canvas, const TGraph& graph);
    void vDrawSmallBar(TCanvas& canvas, const TGraph& graph);
    void vDrawWideBar(TCanvas& canvas, const TGraph& graph);
    void vDrawHilites(TCanvas& canvas, int32_t x, int32_t y, const TGraph& graph);
    // The horizontal step: width over the count's divisor when fitting (0 without a divisor),
    // else width over the capacity (0 for a capacity of 0).
    static double Step(const TGraph& graph, double width, int64_t fittedDivisor);
    static void vSetGraphPen(TCanvas& canvas, const TGraph& graph);
    int32_t InnerWidth() const;  // Width - 2 * BorderWidth
    int32_t i32GetIndex(const std::string& name) const;

    _GraphStyle defaultStyle_ = gsLINE;
    _GraphAlign defaultAlign_ = gaLEFT;
};
