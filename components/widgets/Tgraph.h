#pragma once
// One graph of the graph scope panel: plain values, each drawn at the next position from left to
// right, with its own scale, style and colours. The graph owns its values.
#include "Color.h"
#include "DynamicList.h"

#include <cstdint>
#include <memory>
#include <string>

enum _GraphStyle : uint8_t { gsLINE, gsFLAT_LINE, gsSMALL_BAR, gsWIDE_BAR, gsLAST };
enum _GraphAlign : uint8_t { gaLEFT, gaRIGHT };

// One value of a graph.
struct TGraphValue {
    double Value = 0;
};

// The values in the order they were added, each under a name the list draws.
using TGraphValueList = TDynamicList<TGraphValue>;

class TGraph {
public:
    explicit TGraph(std::string name);
    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;

    // Appends a value: no painting, no trimming.
    void AddValue(double value);
    uint32_t u32GetValueCount() const { return ValueList->u32GetCount(); }
    // The value at index (0 past the end).
    double GetValue(uint32_t index) const;

    std::unique_ptr<TGraphValueList> ValueList;
    _GraphStyle Style = gsLINE;
    _GraphAlign Align = gaLEFT;
    TColor LineColor = clBlack;
    TColor BarColor = clBlack; // stored only
    TColor HiliteColor = clBlack;
    TColor FillColor = clBlack;
    std::string Name;
    uint32_t Capacity = 500; // positions across the panel when not fitted to the count
    uint32_t LineWidth = 1;
    uint32_t DotSize = 4;
    int32_t MaxValue = 100;
    int32_t MinValue = 0;
    uint32_t Reserved = 0;
    bool ShowDots = false;
    bool FitToCount = true; // spread the values over the width
};
