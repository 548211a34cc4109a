#pragma once
// One series of the trend graphs: the time-stamped values of one poll item, how they are drawn,
// how many are kept while monitoring, and the panels that show it.
//
// Points stay in the order they were added; the panels find the points of their time window by
// a search from the first point, which relies on that order being the order of time (SortValues
// restores it after loading log files). The series does not own its panels and does not detach
// itself from them: its owner removes it from every panel (TScopePanel::RemoveAllSeries) before
// destroying it. Main thread only.
#include "Color.h"
#include "DateTime.h"
#include "MPollItem.h"
#include "TiraxBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum _SeriesStyle : uint8_t { ssLINE, ssFLAT_LINE, ssSMALL_BAR, ssWIDE_BAR, ssLAST };
enum _SeriesAlign : uint8_t { saLEFT, saRIGHT };

// One point: the value and when it was recorded.
struct TSeriesValue {
    TSeriesValue(double value, TDateTime time) : Value(value), Time(time) {}

    double Value;
    TDateTime Time;
};
static_assert(sizeof(TSeriesValue) == 16, "a point is two 64-bit floats");

using TdSeriesValues = std::vector<TSeriesValue>;

// What a series asks of a panel that shows it: to draw again now. The trend-graph panel of the
// monitoring program's window implements it.
class TScopeSeriesPanel {
public:
    virtual void ForcePaint() = 0;

protected:
    ~TScopeSeriesPanel() = default;
};

class TScopeSeries {
public:
    explicit TScopeSeries(std::string name);
    TScopeSeries(const TScopeSeries&) = delete;
    TScopeSeries& operator=(const TScopeSeries&) = delete;

    // Appends a point: no ordering check, no trimming, no repaint.
    void vAddValue(double value, TDateTime time);
    // Drops the oldest points (the first ones) down to Capacity; then repaints when asked.
    void vTrimValues(bool repaint);
    // Earliest first; points with equal times keep their order.
    void SortValues();
    // The position of the first point, searched from the first, later than time; Count() when
    // there is none.
    size_t FindByTime(TDateTime time) const;
    size_t Count() const { return Values.size(); }
    // ForcePaint on every registered panel, in registration order.
    void RepaintPanels();
    // Called by a panel when the series is added to it, and when it lets go of all its series.
    void AddPanel(TScopeSeriesPanel* panel);
    // Removes the first entry of panel, when there is one.
    void RemovePanel(TScopeSeriesPanel* panel);

    const std::string& GetName() const { return Name; }
    const TdSeriesValues& GetValues() const { return Values; }
    const std::vector<TScopeSeriesPanel*>& GetPanels() const { return Panels; }

    void SetCapacity(uint32_t capacity) { Capacity = capacity; }
    uint32_t GetLineWidth() const { return LineWidth; }
    void SetLineWidth(uint32_t width) { LineWidth = width; }
    uint32_t GetDotSize() const { return DotSize; }
    bool GetShowDots() const { return ShowDots; }
    void SetShowDots(bool show) { ShowDots = show; }
    // Colour numbers; only the red, green and blue bytes are kept.
    TColor GetLineColor() const { return static_cast<TColor>(LineColor.GetColor()); }
    void SetLineColor(TColor color) { LineColor.SetColorNumber(static_cast<uint32_t>(color)); }
    TColor GetHiliteColor() const { return static_cast<TColor>(HiliteColor.GetColor()); }
    void SetHiliteColor(TColor color) { HiliteColor.SetColorNumber(static_cast<uint32_t>(color)); }
    TColor GetFillColor() const { return static_cast<TColor>(FillColor.GetColor()); }

    // Written directly by the monitoring program's window.
    _SeriesStyle Style = ssLINE;
    _SeriesAlign Align = saLEFT; // stored only
    TMPollItem PollItem;
    bool Visible = true;
    std::string UnitText;

private:
    std::vector<TScopeSeriesPanel*> Panels;
    TRGBColor LineColor;   // line and bar outlines
    TRGBColor BarColor;    // stored only
    TRGBColor HiliteColor; // dots
    TRGBColor FillColor;   // inside of wide bars
    std::string Name;
    uint32_t Capacity = 500;
    uint32_t LineWidth = 1;
    uint32_t DotSize = 4;
    bool ShowDots = false;
    TdSeriesValues Values;
};
