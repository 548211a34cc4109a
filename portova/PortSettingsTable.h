#pragma once
// The port settings table of the settings pages: a header row, one row per serial port (port
// name, speed in bit/s, character settings, raw IP port, description) and an empty last row for
// a new entry. Connection threads read it through the lookups while the settings pages change
// it; one lock guards it.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The columns of a port row.
enum TPortColumn { pcName, pcSpeed, pcSettings, pcIPPort, pcDescription };

constexpr int PortSettingsColumnCount = pcDescription + 1;
using TPortRow = std::array<std::string, PortSettingsColumnCount>;

// A raw IP port and the serial port of the row that names it.
struct TRawMapping {
    uint16_t IPPort;
    std::string PortName;
};

class TPortSettingsTable {
public:
    // The header and one empty row.
    TPortSettingsTable();

    // The header, a row for each port in order, then an empty row.
    void SetPortRows(const std::vector<TPortRow>& rows);
    // Every row, the header first and the empty last row included.
    std::vector<TPortRow> GetRows() const;
    // An edit of one cell below the header; an edit of the last row adds a new empty last row.
    // Cells outside the table are left alone.
    void SetCell(int row, int column, const std::string& text);

    // One cell of the port's row with its default: column 1 "9600", 2 "8N1", 3 "0" when the
    // port has no row or the cell is empty; column 3 as a decimal number (0 when it holds none),
    // column 4 in double quotes, columns 0 to 2 in upper case; "" for a column outside the table.
    std::string GetPortSetting(const std::string& portName, int column) const;
    // Port name, speed, settings and raw IP port joined by commas.
    std::string GetPortDefaults(const std::string& portName) const;
    // The port name (as entered) of the first row whose raw IP port is the local port; "" for
    // none and for a number below 1.
    std::string GetMappedPort(int localPort) const;
    // Every raw IP port from 1 to 65535 once, with the first row that names it, in row order.
    std::vector<TRawMapping> GetRawMappings() const;

private:
    // The first port row of the name, letter case ignored; null for none. Under the lock.
    const TPortRow* FindRow(const std::string& portName) const;

    mutable std::mutex FLock;
    std::vector<TPortRow> FRows;
};
