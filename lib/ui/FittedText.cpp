#include "FittedText.h"

#include "Latin1.h"

#include <QFontMetrics>

std::string FitCellText(const std::string& text, int room, const QFontMetrics& metrics, int extraCut)
{
    const int fits = room - 5;
    if (text.empty() || metrics.horizontalAdvance(ToQString(text)) <= fits)
        return text;
    // Halve the search instead of removing one character at a time: the width grows with the
    // length, so the longest prefix that fits is found in a few measurements.
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(ToQString(text.substr(0, middle))) <= fits)
            low = middle;
        else
            high = middle - 1;
    }
    const size_t kept = low > static_cast<size_t>(extraCut) ? low - extraCut : 0;
    return text.substr(0, kept) + "..";
}
