/*
 * Turns a modem's parameter values into the ordered rows of a grid and supplies the text of their
 * cells. BuildPropertyRows drops the identifiers that IsIdListed or RouteRowListed refuses,
 * collects the rest by category, sorts them through SortKey and puts headers in between when
 * categories are on. An identifier holds its level in the top 4 bits and its number in the lower
 * 12, and both steer the filtering. Rows keep plain pointers to the modem's properties, so they
 * must not outlive them.
 */
#include "MPropertyInfo.h"

#include "DateTime.h"
#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KYVValue.h"
#include "MModem.h"
#include "MProperty.h"
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace {

constexpr const char* kSourceRoute = "Source Route";
constexpr const char* kRouteCount = "Route Count";

uint16_t IdNumber(uint16_t id) { return id & 0x0FFF; }

// A value that throws an Exception on reading becomes empty text, so one such parameter does not
// stop the sorting or the display of the others.
std::string SafeValue(TMProperty* property)
{
    try {
        return property->GetValue();
    } catch (const Exception&) {
        return std::string();
    }
}

std::string ReadWriteKey(TMProperty* property)
{
    const _KyvParameterInfo info = property->GetDefinition();
    return std::string(info.readable ? "1" : "0") + (info.writable ? "1" : "0");
}

// The key a row sorts by in the column; numbers compare as zero-padded texts.
std::string SortKey(const TMPropertyInfo& row, int column)
{
    if (column == gcName)
        return row.Name;
    if (column == gcID) {
        // Without the padding 1000 would sort before 267 as text; with it 00267 comes before
        // 01000. The level is left out, so 1.267 and 5.267 get equal keys.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(IdNumber(row.Identifier)));
        return digits;
    }
    if (row.Property == nullptr)
        return std::string();
    switch (column) {
    case gcValue: return SafeValue(row.Property);
    case gcType: return row.Property->GetTypeName();
    case gcUpdated: return TimeToStr(row.Property->LastSeen);
    case gcRW: return ReadWriteKey(row.Property);
    // Sorts rows that need a sync apart from the rest, not by the previous value that the cell
    // shows.
    case gcPreviousValue: return row.Property->IsSyncNeeded() ? "1" : "0";
    default: return std::string();
    }
}

// Keys are worked out once per row, not once per comparison.
void SortRows(std::vector<TMPropertyInfo>& rows, const TMRowSort& sort)
{
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const TMPropertyInfo& row : rows)
        keys.push_back(SortKey(row, sort.Column));
    // Sorting row numbers keeps keys and rows in step: keys {b, a} ascending give the order {1,
    // 0}, and the rows are then moved out in that order. Rows with equal keys have no set order.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sort.Ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    std::vector<TMPropertyInfo> sorted;
    sorted.reserve(rows.size());
    for (size_t index : order)
        sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

// A "Source Route" row is listed while the route count reaches the number its name ends in.
// Without a route count, or a name not ending in three digits, the row is listed.
bool RouteRowListed(const std::string& name, TMProperty* routeCount)
{
    if (name.find(kSourceRoute) == std::string::npos || routeCount == nullptr || name.size() < 3)
        return true;
    const std::string tail = name.substr(name.size() - 3);
    if (!std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return true;
    // A name ending in 012 is listed from a count of 12 upwards and hidden at 11.
    const auto count = static_cast<uint16_t>(routeCount->GetValueAsFloat());
    return count >= static_cast<uint16_t>(std::stoi(tail));
}

} // namespace

const TMCategoryTable& DefaultCategoryTable()
{
    // The order here is the display order, and the index is what rows keep as Category. The two
    // flags are Expanded and ShownNormally: Commands starts collapsed and is listed in a service
    // mode only.
    static const TMCategoryTable table = {{
        {256, 383, "Radio Settings", true, true},
        {384, 511, "Protocol & Network Settings", true, true},
        {512, 639, "Port Settings", true, true},
        {768, 1023, "Diagnostics Settings", true, true},
        {640, 767, "Additional Setup", true, true},
        {2048, 2999, "Routing Tables", true, true},
        {3000, 3071, "Packet Filters", true, false},
        {3072, 4096, "Commands", false, false},
        {32, 255, "Counters", true, true},
        {1, 31, "Identifiers", true, false},
        {1024, 2047, "Calibration", true, true},
    }};
    return table;
}

int CategoryOfId(uint16_t id)
{
    const uint16_t number = IdNumber(id);
    const TMCategoryTable& table = DefaultCategoryTable();
    for (int index = 0; index < kCategoryCount; ++index)
        if (number >= table[index].Low && number <= table[index].High)
            return index;
    // Reached by number 0 alone, which no range covers; it falls under Calibration.
    return kCategoryCount - 1;
}

const char* GridColumnHeader(int logicalColumn)
{
    static const char* const headers[gcColumnCount] = {"Name", "ID", "Value", "Type", "Updated", "RW",
                                                       "Previous Value"};
    return logicalColumn >= 0 && logicalColumn < gcColumnCount ? headers[logicalColumn] : "";
}

bool IsIdListed(uint16_t id, const TMRowOptions& options, const TMCategoryTable& categories)
{
    // 0x110B has level 1 and number 267, so User lists it under Radio Settings. Levels other than
    // 0, 1, 5 and 9 are never listed.
    const int level = id >> 12;
    const bool levelChosen = ((level == 0 || level == 1) && options.User) || (level == 5 && options.Maintenance) ||
                             (level == 9 && options.Factory);
    return levelChosen && (categories[CategoryOfId(id)].ShownNormally || options.ServiceMode != 0);
}

std::vector<TMPropertyInfo> BuildPropertyRows(TMModem* modem, const TMRowOptions& options,
                                              const TMCategoryTable& categories, const TMRowSort& sort)
{
    std::vector<TMPropertyInfo> rows;
    if (modem == nullptr)
        return rows;
    std::array<std::vector<TMPropertyInfo>, kCategoryCount> lists;
    TdKYVValues values;
    modem->GetProperties().GetKYVValues(values);
    // Looked up without creating it: the view never adds parameters to the modem.
    const uint16_t routeCountId = TKYVIdentifiers::GetIdInfoByName(kRouteCount).id;
    TMProperty* routeCount =
        modem->GetProperties().HasProperty(routeCountId) ? modem->GetProperty(routeCountId) : nullptr;
    for (const TKYVValue& value : values) {
        if (!IsIdListed(value.Id, options, categories))
            continue;
        TMPropertyInfo row;
        row.Name = TKYVIdentifiers::GetIdInfo(value.Id).name;
        row.Identifier = value.Id;
        row.Category = CategoryOfId(value.Id);
        row.Property = modem->GetProperty(value.Id);
        if (RouteRowListed(row.Name, routeCount))
            lists[row.Category].push_back(std::move(row));
    }
    for (int index = 0; index < kCategoryCount; ++index) {
        const TMCategory& category = categories[index];
        // Empty categories get a header row too; a collapsed one keeps its header and leaves its
        // rows out.
        if (options.Categories) {
            SortRows(lists[index], sort);
            TMPropertyInfo header;
            header.CategoryRow = true;
            header.Expanded = category.Expanded;
            header.Category = index;
            header.Name = category.Expanded ? category.Name : category.Name + " (Hidden)";
            rows.push_back(std::move(header));
        }
        // Expanded counts only while headers are shown; without them the rows of all categories
        // are joined here and sorted as one list below.
        if (category.Expanded || !options.Categories)
            std::move(lists[index].begin(), lists[index].end(), std::back_inserter(rows));
    }
    if (!options.Categories)
        SortRows(rows, sort);
    return rows;
}

std::string PropertyCellText(const TMPropertyInfo& row, int logicalColumn)
{
    if (logicalColumn == gcName)
        return row.Name;
    TMProperty* property = row.Property;
    if (property == nullptr)
        return std::string();
    switch (logicalColumn) {
    // Level, dot and number in decimal: 0x110B gives 1.267.
    case gcID: return std::to_string(row.Identifier >> 12) + "." + std::to_string(IdNumber(row.Identifier));
    case gcValue: return SafeValue(property);
    case gcType: return property->GetTypeName();
    case gcUpdated: return property->LastSeen == 0 ? "Never" : DateOrTimeToStr(property->LastSeen);
    case gcRW: {
        const _KyvParameterInfo info = property->GetDefinition();
        return std::string(info.readable ? "R" : "") + (info.writable ? "W" : "");
    }
    case gcPreviousValue: return property->GetUndoValue();
    default: return std::string();
    }
}
