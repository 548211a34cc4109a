#pragma once
// One row of the modem view's parameter grid, the grid's categories and the building of its rows
// from a modem of the model. Plain C++; main thread only, like the model it reads.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TMModem;
class TMProperty;

// A grid row: a parameter of the modem, or the header row of a category.
struct TMPropertyInfo {
    bool Selected = false;
    bool CategoryRow = false;
    // On a category row: the category's expanded flag when the row was built.
    bool Expanded = false;
    int32_t Category = 0;
    std::string Name;
    uint16_t Identifier = 0xFFFF;
    // Not owned; null on category rows.
    TMProperty* Property = nullptr;
};

// A range of identifier numbers (the lower 12 bits) shown under one heading.
struct TMCategory {
    uint16_t Low;
    uint16_t High;
    std::string Name;
    bool Expanded;
    // Whether its parameters are listed outside the service modes.
    bool ShownNormally;
};

constexpr int kCategoryCount = 11;
using TMCategoryTable = std::array<TMCategory, kCategoryCount>;
// The table each view copies at its construction.
const TMCategoryTable& DefaultCategoryTable();
// The first category whose range holds the identifier's number; the last one when none does.
int CategoryOfId(uint16_t id);

// The logical columns of the grid.
enum TMGridColumn { gcName, gcID, gcValue, gcType, gcUpdated, gcRW, gcPreviousValue, gcColumnCount };
const char* GridColumnHeader(int logicalColumn);

// What decides which parameters are listed and how.
struct TMRowOptions {
    bool User = true;
    bool Maintenance = false;
    bool Factory = false;
    bool Categories = true;
    int ServiceMode = 0;
};

// The sort order shared by every modem view.
struct TMRowSort {
    int Column = gcName;
    bool Ascending = false;
};

// Whether the identifier's level is chosen and its category may be shown in the running mode.
bool IsIdListed(uint16_t id, const TMRowOptions& options, const TMCategoryTable& categories);
// The rows of the modem in display order; none for a null modem.
std::vector<TMPropertyInfo> BuildPropertyRows(TMModem* modem, const TMRowOptions& options,
                                              const TMCategoryTable& categories, const TMRowSort& sort);
// The text of a row in a logical column; a value the parameter cannot show gives the empty text.
std::string PropertyCellText(const TMPropertyInfo& row, int logicalColumn);
