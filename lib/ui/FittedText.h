#pragma once
// The one rule by which grids and lists shorten a text that does not fit its cell: characters go
// from the end while the text is wider than the room less 5 pixels; when any went, extraCut more
// go and ".." is appended. Main thread only (font measuring).
#include <string>

class QFontMetrics;

// The shortened text for a room of that width: the cell's width, less what is drawn left of the
// text (a sign, an indent).
std::string FitCellText(const std::string& text, int room, const QFontMetrics& metrics, int extraCut = 1);
