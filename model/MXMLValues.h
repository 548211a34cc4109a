#pragma once
// How the model's XML readers and writers spell flags and read numbers and time stamps.
#include "DateTime.h"

#include <string>

namespace MXMLValues {

// "1" or "0".
const char* FlagText(bool flag);
// True for an integer text above 0; false for anything else.
bool IsPositiveInteger(const std::string& text);
// The time stamp "yyyymmdd hh:mm:ss:zzz"; 0 for a text that is not one (also for fields that
// make no date).
TDateTime ReadTimeStamp(const std::string& text);

} // namespace MXMLValues
