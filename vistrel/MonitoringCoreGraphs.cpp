// The trend graphs' series: built from the poll list, fed by the records of the timer's runs and
// of loaded logs.
#include "MonitoringCore.h"

#include "Exception.h"
#include "KYVIdentifiers.h"

// Keeps two views of the trend series in step: SeriesMap owns them, and SeriesOrder holds plain
// pointers into it so that a row number finds its series. BuildSeries empties both through
// DeleteGraphs, fills the map, then takes the pointers. The host hears of it before the
// destruction and after the rebuild. AddGraphValue later finds a series by the record's key and
// adds the point.
void TMonitoringCore::BuildSeries()
{
    DeleteGraphs();
    for (const TMPollItem& item : Settings.PollList) {
        const std::string key = item.SeriesKey();
        auto series = std::make_unique<TScopeSeries>(key);
        series->PollItem = item;
        const TColor color = NextSeriesColor();
        series->SetLineColor(color);
        series->SetShowDots(true);
        series->SetHiliteColor(color);
        series->UnitText = TKYVIdentifiers::GetIdUnit(static_cast<uint16_t>(item.KYVID));
        series->SetCapacity(static_cast<uint32_t>(std::max(Settings.DataCacheSize, 0)));
        // A second item with the same key destroys the series stored before, so pointers are
        // collected only after this loop.
        SeriesMap[key] = std::move(series);
    }
    SeriesOrder.reserve(SeriesMap.size());
    for (const auto& [key, series] : SeriesMap)
        SeriesOrder.emplace_back(key, series.get());
    Tell(&TMonitoringHost::SeriesBuilt);
}

void TMonitoringCore::DeleteGraphs()
{
    Tell(&TMonitoringHost::SeriesDeleting);
    SeriesOrder.clear();
    SeriesMap.clear();
}

TScopeSeries* TMonitoringCore::SeriesAt(size_t index, std::string* key) const
{
    if (index >= SeriesOrder.size())
        return nullptr;
    if (key)
        *key = SeriesOrder[index].first;
    return SeriesOrder[index].second;
}

void TMonitoringCore::SortAllSeries()
{
    for (const auto& [key, series] : SeriesMap)
        series->SortValues();
}

TColor TMonitoringCore::NextSeriesColor()
{
    return static_cast<TColor>(std::uniform_int_distribution<int32_t>(0, 16777214)(ColorGenerator));
}

void TMonitoringCore::AddGraphValue(const TMMLogEntry& record, bool addToCache)
{
    const std::string key = record.SeriesKey();
    if (addToCache)
        InsertIntoCache(record);
    // Set before the series is looked up, so a record without a series, or with a value that is no
    // number, still becomes its key's status entry.
    StatusList[key] = record;
    const auto found = SeriesMap.find(key);
    if (found == SeriesMap.end())
        throw Exception("Graph does not exist!");
    double value = 0;
    try {
        value = record.NumericValue();
    } catch (const Exception&) {
        return; // a value that is no number draws no point
    }
    found->second->vAddValue(value, record.Time);
    if (Monitoring)
        found->second->vTrimValues(false);
}
