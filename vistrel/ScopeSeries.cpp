/*
 * Holds the points of one trend series for the panels that draw it: they are appended, sorted on
 * request and trimmed from the front, and repaints are passed on to the registered panels.
 */
#include "ScopeSeries.h"

#include <algorithm>
#include <utility>

TScopeSeries::TScopeSeries(std::string name) : Name(std::move(name))
{
}

void TScopeSeries::vAddValue(double value, TDateTime time)
{
    Values.emplace_back(value, time);
}

void TScopeSeries::vTrimValues(bool repaint)
{
    // The test also keeps the unsigned subtraction from wrapping; 503 points with a capacity of
    // 500 lose the first 3.
    if (Values.size() > Capacity)
        Values.erase(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Values.size() - Capacity));
    if (repaint)
        RepaintPanels();
}

void TScopeSeries::SortValues()
{
    std::stable_sort(Values.begin(), Values.end(),
                     [](const TSeriesValue& a, const TSeriesValue& b) { return a.Time < b.Time; });
}

size_t TScopeSeries::FindByTime(TDateTime time) const
{
    // A point exactly at time is passed over; with none later, the end iterator yields Count().
    const auto later = std::find_if(Values.begin(), Values.end(), [time](const TSeriesValue& point) { return point.Time > time; });
    return static_cast<size_t>(later - Values.begin());
}

void TScopeSeries::RepaintPanels()
{
    // A panel repaints only itself, so the list cannot change under the loop.
    for (TScopeSeriesPanel* panel : Panels)
        panel->ForcePaint();
}

void TScopeSeries::AddPanel(TScopeSeriesPanel* panel)
{
    Panels.push_back(panel);
}

void TScopeSeries::RemovePanel(TScopeSeriesPanel* panel)
{
    const auto found = std::find(Panels.begin(), Panels.end(), panel);
    if (found != Panels.end())
        Panels.erase(found);
}
