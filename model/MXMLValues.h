#pragma once
// How the model's XML readers and writers spell flags and read numbers and time stamps.
#include "DateTime.h"

#include <cstdint>
#include <string>

class TXMLNode;

namespace MXMLValues {

// "1" or "0".
const char* FlagText(bool flag);
// True for an integer text above 0; false for anything else.
bool IsPositiveInteger(const std::string& text);
// The identifier "level.number" of a value line's text (what names the line, e.g. "the
// property's <KYVID>"). False for a text that is no identifier, which is told as damage of the
// element; a part that is no integer raises EConvertError, as StringToIdentifier does.
bool ReadIdentifier(const TXMLNode& element, const std::string& what, const std::string& text, uint16_t& id);
// The time stamp "yyyymmdd hh:mm:ss:zzz" of the element's value line of that name (its text, or
// null when the line is absent). An absent line leaves stamp as it is, an empty one gives 0
// (never); a text that is no time stamp leaves it too, and is told as damage of the element.
void ReadTimeStamp(const TXMLNode& element, const char* name, const std::string* text, TDateTime& stamp);

} // namespace MXMLValues
