/*
 * Keeps a list of named graphs and paints them as lines, steps or bars onto one shared plane.
 * Values go into a graph through AddValue and stay there, so vDrawPlane can rebuild the whole
 * picture from the list. It paints background and grid first, then the graphs in list order, so a
 * later graph covers an earlier one, and the middle line last. The four style methods share
 * i32GraphY for the height of a value and Step for the horizontal spacing, and handle very short
 * value lists before any spacing is computed.
 */
#include "GraphScopePanel.h"

#include <QPainter>

#include <algorithm>

TGraphScopePanel::TGraphScopePanel(QWidget* parent) : TScopeScreen(parent), Graphs("TGraphList")
{
}

// --- graphs

TGraph* TGraphScopePanel::CreateGraph(const std::string& name)
{
    // Names must stay unique because i32GetIndex stops at the first match: a second graph of the
    // same name could not be fetched or deleted by name. The caller gets null for a name already
    // taken.
    if (GetGraph(name) != nullptr)
        return nullptr;
    auto* graph = new TGraph(name);
    // Only style, alignment and colours come from the panel; scale, capacity and line width stay
    // as the TGraph constructor left them.
    graph->Style = defaultStyle_;
    graph->Align = defaultAlign_;
    graph->LineColor = DefaultLineColor();
    graph->BarColor = DefaultBarColor();
    graph->HiliteColor = DefaultHiliteColor();
    graph->FillColor = DefaultFillColor();
    Graphs.strAdd(graph, name);
    return graph;
}

int32_t TGraphScopePanel::i32GetIndex(const std::string& name) const
{
    for (uint32_t i = 0; i < Graphs.u32GetCount(); ++i) {
        const TGraph* graph = Graphs.pGetAt(i);
        if (graph != nullptr && graph->Name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

TGraph* TGraphScopePanel::GetGraph(const std::string& name) const
{
    const int32_t index = i32GetIndex(name);
    return index < 0 ? nullptr : Graphs.pGetAt(static_cast<uint32_t>(index));
}

bool TGraphScopePanel::DeleteGraph(const std::string& name)
{
    const int32_t index = i32GetIndex(name);
    // The index is tested before the cast, since -1 would become 4294967295 as an unsigned
    // position.
    return index >= 0 && Graphs.bDelete(static_cast<uint32_t>(index));
}

void TGraphScopePanel::AddValue(const std::string& graphName, double value)
{
    // An empty name addresses the first graph in the list. If no graph is found, the value is
    // dropped silently.
    TGraph* graph = graphName.empty() ? Graphs.pGetAt(0) : GetGraph(graphName);
    if (graph != nullptr)
        graph->AddValue(value);
}

void TGraphScopePanel::Clear()
{
    for (uint32_t i = 0; i < Graphs.u32GetCount(); ++i) {
        if (TGraph* graph = Graphs.pGetAt(i))
            graph->ValueList->vClear();
        ClearPlane();
    }
}

void TGraphScopePanel::ManualPaint()
{
    vForcedPaint();
}

// --- geometry

int32_t TGraphScopePanel::i32GetDrawAreaMiddle() const
{
    return (height() - 2 * BorderPixels()) / 2 + BorderPixels();
}

int32_t TGraphScopePanel::InnerWidth() const
{
    return width() - 2 * BorderPixels();
}

// Pixel rows grow downwards, so the scaled value is subtracted from the bottom edge. With a draw
// area 100 pixels high, MinValue 0 and MaxValue 50, the scale is 2 and a value of 10 lies 20
// pixels above that edge.
int32_t TGraphScopePanel::i32GraphY(const TGraph& graph, double value) const
{
    // A graph without extent has no scale: its values lie on the bottom.
    const int64_t extent = static_cast<int64_t>(graph.MaxValue) - graph.MinValue;
    const double scale = extent == 0 ? 0.0 : u32GetDrawAreaHeight() / static_cast<double>(extent);
    return ClampPixel((height() - BorderPixels()) - value * scale);
}

// Pixels between neighbouring values. A fitted graph divides the width by the number of intervals
// its style needs, which the caller passes; otherwise Capacity sets the spacing, so it stays the
// same while values arrive. A width of 100 with Capacity 50 gives 2. A zero divisor gives step 0
// instead of a division by zero.
double TGraphScopePanel::Step(const TGraph& graph, double width, int64_t fittedDivisor)
{
    if (graph.FitToCount)
        return fittedDivisor > 0 ? width / static_cast<double>(fittedDivisor) : 0.0;
    return graph.Capacity > 0 ? width / graph.Capacity : 0.0;
}

// --- drawing

void TGraphScopePanel::vClearPlane(TCanvas& canvas)
{
    vClearBorderAndBackground(canvas);
    vDrawGrid(canvas);
}

void TGraphScopePanel::vDrawPlane()
{
    TCanvas canvas(plane_);
    vClearPlane(canvas);
    for (uint32_t i = 0; i < Graphs.u32GetCount(); ++i)
        if (const TGraph* graph = Graphs.pGetAt(i))
            vDraw(canvas, *graph);
    vDrawZeroline(canvas);
}

void TGraphScopePanel::vDrawGrid(TCanvas& canvas)
{
    // Square cells of GridSize pixels from the border on, the last ones cut at the far edges;
    // neighbouring cells share their outline, so the lattice is drawn as its lines.
    const int64_t size = std::min<uint32_t>(GridSize(), kPixelLimit);
    // A size of 0 would divide by zero below and keep the loops from ever advancing.
    if (size == 0)
        return;
    const int64_t b = BorderPixels();
    const int64_t w = width();
    const int64_t h = height();
    if (b >= w - b || b >= h - b)
        return; // no cell starts inside
    // Start of the last cell that begins inside the border. With width 100, border 2 and size 10
    // this is 2 + 95 / 10 * 10 = 92, the integer division rounding down to whole cells.
    const int64_t lastColumn = b + (w - b - 1 - b) / size * size;
    const int64_t lastRow = b + (h - b - 1 - b) / size * size;
    // A cell's outline starts on the last pixel of the cell before it; at position 0 there is no
    // such pixel, so the line stays at 0.
    const auto firstLine = [](int64_t position) { return position == 0 ? 0 : position - 1; };
    // The lattice stays inside the border.
    const QRect oldClip = canvas.ClipRect();
    canvas.SetClipRect(QRect(static_cast<int>(b), static_cast<int>(b), static_cast<int>(w - 2 * b), static_cast<int>(h - 2 * b)));
    canvas.SetPen(1, GridColor());
    const int top = static_cast<int>(firstLine(b));
    const int bottom = static_cast<int>(lastRow + size);
    const int left = static_cast<int>(firstLine(b));
    const int right = static_cast<int>(lastColumn + size);
    const auto vertical = [&](int64_t x) {
        canvas.MoveTo(static_cast<int>(x), top);
        canvas.LineTo(static_cast<int>(x), bottom);
    };
    const auto horizontal = [&](int64_t y) {
        canvas.MoveTo(left, static_cast<int>(y));
        canvas.LineTo(right, static_cast<int>(y));
    };
    vertical(firstLine(b));
    for (int64_t column = b; column <= lastColumn; column += size)
        vertical(column + size - 1);
    horizontal(firstLine(b));
    for (int64_t row = b; row <= lastRow; row += size)
        horizontal(row + size - 1);
    // The graphs and the middle line are painted on the same canvas afterwards and must not
    // inherit the grid's clipping.
    canvas.SetClipRect(oldClip);
}

void TGraphScopePanel::vDrawZeroline(TCanvas& canvas)
{
    vDrawZerolineAt(canvas, i32GetDrawAreaMiddle());
}

void TGraphScopePanel::vSetGraphPen(TCanvas& canvas, const TGraph& graph)
{
    // The width is capped while still unsigned, as a huge value could turn negative in the cast to
    // int.
    canvas.SetPen(static_cast<int>(std::min<uint32_t>(graph.LineWidth, kPixelLimit)), graph.LineColor);
}

void TGraphScopePanel::vDrawHilites(TCanvas& canvas, int32_t x, int32_t y, const TGraph& graph)
{
    vDrawDot(canvas, x, y, graph.DotSize, graph.HiliteColor);
}

void TGraphScopePanel::vDraw(TCanvas& canvas, const TGraph& graph)
{
    // The pen is set before the style is chosen, so the style methods rely on it and set none
    // themselves. An unknown style is drawn as a line.
    vSetGraphPen(canvas, graph);
    switch (graph.Style) {
    case gsFLAT_LINE: vDrawFlatLine(canvas, graph); break;
    case gsSMALL_BAR: vDrawSmallBar(canvas, graph); break;
    case gsWIDE_BAR: vDrawWideBar(canvas, graph); break;
    default: vDrawLine(canvas, graph); break;
    }
}

void TGraphScopePanel::vDrawLine(TCanvas& canvas, const TGraph& graph)
{
    const uint32_t count = graph.u32GetValueCount();
    const int32_t left = i32GetDrawAreaLeft();
    const int32_t right = i32GetDrawAreaRight();
    if (count == 0) {
        canvas.MoveTo(left, i32GetDrawAreaBottom());
        canvas.LineTo(right, i32GetDrawAreaBottom());
        return;
    }
    const int32_t firstY = i32GraphY(graph, graph.GetValue(0));
    canvas.MoveTo(left, firstY);
    if (count == 1) {
        canvas.LineTo(right, firstY);
        if (graph.ShowDots)
            vDrawHilites(canvas, left, firstY, graph);
        return;
    }
    // Two values always span the full draw area, whatever FitToCount and Capacity say.
    if (count == 2) {
        const int32_t lastY = i32GraphY(graph, graph.GetValue(1));
        canvas.LineTo(right, lastY);
        if (graph.ShowDots) {
            vDrawHilites(canvas, left, firstY, graph);
            vDrawHilites(canvas, right, lastY, graph);
        }
        return;
    }
    // Fitted to the count, the values span the draw area as two values do.
    const double width = graph.FitToCount ? static_cast<double>(right - left) : static_cast<double>(u32GetDrawAreaWidth());
    // Joining n points takes n - 1 intervals: five fitted values over 100 pixels lie 25 apart, the
    // last one on the right edge.
    const double step = Step(graph, width, count - 1);
    if (graph.ShowDots)
        vDrawHilites(canvas, left, firstY, graph);
    int32_t x = left;
    for (uint32_t i = 1; i < count; ++i) {
        // Each x is computed from the left edge rather than added to the previous one, so rounding
        // errors do not build up.
        x = ClampPixel(left + i * step);
        const int32_t y = i32GraphY(graph, graph.GetValue(i));
        canvas.LineTo(x, y);
        if (graph.ShowDots)
            vDrawHilites(canvas, x, y, graph);
    }
    // With left alignment the line drops to the middle after the newest value and runs on to the
    // right edge. Lists of fewer than three values have returned before this.
    if (graph.Align == gaLEFT) {
        canvas.LineTo(x, i32GetDrawAreaMiddle());
        canvas.LineTo(right, i32GetDrawAreaMiddle());
    }
}

// Draws a staircase: each value holds its height for one step, then a vertical line leads to the
// next. With border 2, inner width 100 and four fitted values, the first runs from x 3 to 28 and
// the second from 28 to 53. ShowDots has no effect in this style.
void TGraphScopePanel::vDrawFlatLine(TCanvas& canvas, const TGraph& graph)
{
    const uint32_t count = graph.u32GetValueCount();
    const int32_t b = BorderPixels();
    const int32_t end = InnerWidth() + b;
    if (count == 0) {
        canvas.MoveTo(b + 1, height() - b - 1);
        canvas.LineTo(end, height() - b - 1);
        return;
    }
    int32_t y = i32GraphY(graph, graph.GetValue(0));
    canvas.MoveTo(b + 1, y);
    if (count == 1) {
        canvas.LineTo(end, y);
        return;
    }
    const double step = Step(graph, InnerWidth(), count);
    int32_t x = ClampPixel(b + 1 + step);
    canvas.LineTo(x, y);
    for (uint32_t i = 1; i < count; ++i) {
        y = i32GraphY(graph, graph.GetValue(i));
        // The vertical edge comes first, at the x where the previous value ended; only then does x
        // move on.
        canvas.LineTo(x, y);
        x = ClampPixel(b + 1 + (i + 1) * step);
        canvas.LineTo(x, y);
    }
    if (graph.Align == gaLEFT) {
        const int32_t middle = static_cast<int32_t>(u32GetDrawAreaHeight() / 2) + b;
        canvas.LineTo(x, middle);
        canvas.LineTo(end, middle);
    }
}

void TGraphScopePanel::vDrawSmallBar(TCanvas& canvas, const TGraph& graph)
{
    const uint32_t count = graph.u32GetValueCount();
    if (count == 0) {
        // Without values, vDrawFlatLine takes its own empty branch and draws a line along the
        // bottom.
        vDrawFlatLine(canvas, graph);
        return;
    }
    const int32_t b = BorderPixels();
    if (count == 1) {
        const int32_t x = InnerWidth() / 2 + b + 1;
        canvas.MoveTo(x, height() - b);
        canvas.LineTo(x, i32GraphY(graph, graph.GetValue(0)));
        return;
    }
    // The bars stand 2 x BorderWidth above the bottom edge.
    const int32_t base = static_cast<int32_t>(u32GetDrawAreaHeight()) - b;
    // One interval more than there are bars leaves a full step free at both ends: four fitted bars
    // over 100 pixels with border 2 stand at 23, 43, 63 and 83. The count is widened first so that
    // adding 1 cannot wrap.
    const double step = Step(graph, InnerWidth(), static_cast<int64_t>(count) + 1);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = ClampPixel(b + 1 + (i + 1) * step);
        const int32_t y = i32GraphY(graph, graph.GetValue(i));
        canvas.MoveTo(x, base);
        canvas.LineTo(x, y);
        if (graph.ShowDots)
            vDrawHilites(canvas, x, y, graph);
    }
}

void TGraphScopePanel::vDrawWideBar(TCanvas& canvas, const TGraph& graph)
{
    const uint32_t count = graph.u32GetValueCount();
    if (count == 0) {
        vDrawFlatLine(canvas, graph);
        return;
    }
    const int32_t b = BorderPixels();
    const int32_t bottom = height() - b;
    canvas.SetBrush(graph.FillColor);
    if (count == 1) {
        vDrawBar(canvas, b + 1, i32GraphY(graph, graph.GetValue(0)), b + 1 + InnerWidth(), bottom);
        return;
    }
    const double step = Step(graph, InnerWidth(), count);
    // A bar's right edge uses the same formula as the next bar's left edge, so both round alike
    // and the bars meet without gaps. Three fitted bars over 100 pixels are each about 33.3 wide.
    for (uint32_t i = 0; i < count; ++i)
        vDrawBar(canvas, ClampPixel(b + 1 + i * step), i32GraphY(graph, graph.GetValue(i)),
                 ClampPixel(b + 1 + (i + 1) * step), bottom);
}
