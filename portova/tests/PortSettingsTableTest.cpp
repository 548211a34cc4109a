/*
 * Checks a table of serial port settings through its rows, its per-port lookups and its raw IP
 * port mappings. Each test fills a fresh table with SetPortRows or SetCell and compares what the
 * getters derive from those cells. Lookups normalise or default what was typed, while GetRows and
 * the mappings give port names as typed.
 */
#include "PortSettingsTable.h"

#include <gtest/gtest.h>

namespace {

TEST(PortSettingsTable, HeaderPortRowsAndAnEmptyLastRow)
{
    TPortSettingsTable table;
    const TPortRow header{"Serial Port", "BPS (9600)", "Settings (8N1)", "Raw IP Port (none)", "Description"};
    EXPECT_EQ(table.GetRows(), (std::vector<TPortRow>{header, TPortRow{}}));

    table.SetPortRows({{"COM1", "19200"}});
    EXPECT_EQ(table.GetRows(), (std::vector<TPortRow>{header, {"COM1", "19200"}, TPortRow{}}));
}

TEST(PortSettingsTable, TypingIntoTheLastRowAddsAnEmptyRow)
{
    TPortSettingsTable table;
    table.SetCell(1, 0, "COM2");
    table.SetCell(1, 1, "4800");
    // The header, a row past the end and a column past the last are all ignored, so the table
    // keeps three rows.
    table.SetCell(0, 0, "header");
    table.SetCell(5, 0, "outside");
    table.SetCell(2, 7, "outside");
    const auto rows = table.GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Serial Port");
    EXPECT_EQ(rows[1], (TPortRow{"COM2", "4800", "", "", ""}));
    EXPECT_EQ(rows[2], TPortRow{});
}

TEST(PortSettingsTable, CellsWithTheirDefaults)
{
    TPortSettingsTable table;
    table.SetPortRows({
        {"com1", "19200", "8e1", "4002", "Reserved to SCADA"},
        {"COM2", "", "", "abc", ""},
        {"COM1", "300", "7O2", "4003", "second row"},
    });
    struct Case {
        const char* Port;
        int Column;
        const char* Cell;
    };
    // Names match in any case and the first of two COM1 rows wins, so the speed is 19200, not 300.
    // Blank cells, the non-numeric abc and the unlisted COM9 give defaults, but COM9 has no name
    // to return.
    const Case cases[] = {
        {"COM1", 0, "COM1"}, {"Com1", 1, "19200"}, {"COM1", 2, "8E1"}, {"COM1", 3, "4002"},
        {"COM1", 4, "\"Reserved to SCADA\""},
        {"COM2", 1, "9600"}, {"COM2", 2, "8N1"}, {"COM2", 3, "0"}, {"COM2", 4, "\"\""},
        {"COM9", 0, ""},     {"COM9", 1, "9600"}, {"COM9", 2, "8N1"}, {"COM9", 3, "0"}, {"COM9", 4, "\"\""},
        {"COM1", -1, ""},    {"COM1", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetPortSetting(c.Port, c.Column), c.Cell) << c.Port << " " << c.Column;
    EXPECT_EQ(table.GetPortDefaults("COM1"), "COM1,19200,8E1,4002");
    EXPECT_EQ(table.GetPortDefaults("COM7"), "COM7,9600,8N1,0");
}

TEST(PortSettingsTable, RawPortsMapToTheFirstRowThatNamesThem)
{
    TPortSettingsTable table;
    table.SetPortRows({
        {"COM1", "", "", "0"},
        {"COM2", "", "", "abc"},
        {"com3", "", "", "4002"},
        {"COM4", "", "", "4002"},
        {"COM5", "", "", ""},
        {"COM6", "", "", "65536"},
        {"COM7", "", "", "4005"},
    });
    EXPECT_EQ(table.GetMappedPort(4002), "com3");
    EXPECT_EQ(table.GetMappedPort(4005), "COM7");
    EXPECT_EQ(table.GetMappedPort(4003), "");
    // COM1 holds 0 and the unusable cells default to 0, yet 0 must never find a port.
    EXPECT_EQ(table.GetMappedPort(0), "");
    EXPECT_EQ(table.GetMappedPort(-1), "");

    // Seven rows leave two mappings: COM4 repeats 4002, 65536 exceeds the 16-bit port range, and
    // the others name no port.
    const auto mappings = table.GetRawMappings();
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].IPPort, 4002);
    EXPECT_EQ(mappings[0].PortName, "com3");
    EXPECT_EQ(mappings[1].IPPort, 4005);
    EXPECT_EQ(mappings[1].PortName, "COM7");
}

} // namespace
