/*
 * Keeps the table in one vector whose first entry is the header, so port rows start at index 1.
 * Changes and lookups take FLock, and lookups hand out copies. Cells are stored as entered:
 * defaults, upper case and number conversion are applied when a cell is read.
 */
#include "PortSettingsTable.h"

#include "SysUtils.h"

#include <algorithm>

namespace {

const TPortRow kHeaderRow = {"Serial Port", "BPS (9600)", "Settings (8N1)", "Raw IP Port (none)", "Description"};
const TPortRow kCellDefaults = {"", "9600", "8N1", "0", ""};

// The raw IP port cell as a number; 0, which is no port, when it holds none.
int32_t IPPortNumber(const std::string& cell) { return StrToIntDef(cell, 0); }

} // namespace

TPortSettingsTable::TPortSettingsTable() : FRows{kHeaderRow, TPortRow{}} {}

void TPortSettingsTable::SetPortRows(const std::vector<TPortRow>& rows)
{
    std::vector<TPortRow> table{kHeaderRow};
    table.insert(table.end(), rows.begin(), rows.end());
    table.push_back(TPortRow{});
    // The new table is built before locking, so readers wait only for the swap. The old rows are
    // freed after the guard has let go, since it is destroyed first.
    std::lock_guard<std::mutex> guard(FLock);
    FRows.swap(table);
}

std::vector<TPortRow> TPortSettingsTable::GetRows() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FRows;
}

void TPortSettingsTable::SetCell(int row, int column, const std::string& text)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (row < 1 || row >= static_cast<int>(FRows.size()) || column < 0 || column >= PortSettingsColumnCount)
        return;
    FRows[row][column] = text;
    // Text in the last row makes it a port row, so a new empty one follows; clearing a cell there
    // adds nothing.
    if (row == static_cast<int>(FRows.size()) - 1 && !text.empty())
        FRows.push_back(TPortRow{});
}

const TPortRow* TPortSettingsTable::FindRow(const std::string& portName) const
{
    const std::string wanted = UpperCase(portName);
    const auto found = std::find_if(FRows.begin() + 1, FRows.end(),
                                    [&](const TPortRow& row) { return UpperCase(row[pcName]) == wanted; });
    return found == FRows.end() ? nullptr : &*found;
}

std::string TPortSettingsTable::GetPortSetting(const std::string& portName, int column) const
{
    if (column < 0 || column >= PortSettingsColumnCount)
        return "";
    std::string cell;
    {
        // The cell is copied out under the lock because the row pointer leads into FRows, which a
        // writer may change afterwards.
        std::lock_guard<std::mutex> guard(FLock);
        if (const TPortRow* row = FindRow(portName))
            cell = (*row)[column];
    }
    if (cell.empty())
        cell = kCellDefaults[column];
    switch (column) {
    case pcDescription:
        return "\"" + cell + "\"";
    case pcIPPort:
        return IntToStr(IPPortNumber(cell));
    default:
        return UpperCase(cell);
    }
}

std::string TPortSettingsTable::GetPortDefaults(const std::string& portName) const
{
    // GetPortSetting takes FLock itself and the mutex is not recursive, so the lock must not be
    // held here.
    return portName + "," + GetPortSetting(portName, pcSpeed) + "," + GetPortSetting(portName, pcSettings) + "," +
           GetPortSetting(portName, pcIPPort);
}

std::string TPortSettingsTable::GetMappedPort(int localPort) const
{
    // Cells without a number count as 0, so a search for 0 would match the first row that has no
    // raw IP port.
    if (localPort < 1)
        return "";
    std::lock_guard<std::mutex> guard(FLock);
    for (size_t i = 1; i < FRows.size(); ++i) {
        if (IPPortNumber(FRows[i][pcIPPort]) == localPort)
            return FRows[i][pcName];
    }
    return "";
}

std::vector<TRawMapping> TPortSettingsTable::GetRawMappings() const
{
    std::vector<TRawMapping> mappings;
    std::lock_guard<std::mutex> guard(FLock);
    for (size_t i = 1; i < FRows.size(); ++i) {
        const int32_t number = IPPortNumber(FRows[i][pcIPPort]);
        // The range is checked before the narrowing below, which would turn 65537 into port 1.
        if (number < 1 || number > 65535)
            continue;
        const auto port = static_cast<uint16_t>(number);
        // The first row wins, as in GetMappedPort: if COM1 and COM2 both name 7001, only COM1 is
        // listed.
        const bool seen = std::any_of(mappings.begin(), mappings.end(),
                                      [&](const TRawMapping& mapping) { return mapping.IPPort == port; });
        if (!seen)
            mappings.push_back({port, FRows[i][pcName]});
    }
    return mappings;
}
