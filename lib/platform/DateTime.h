#pragma once
// The class library's date-time: days since 1899-12-30 as a double, the fraction being the time
// of day. Days before 1899-12-30 are negative, and there the fraction still counts as time of
// day in absolute terms: -1.25 is 1899-12-29 06:00. Values are local times.
#include <cstdint>
#include <ctime>
#include <string>

using TDateTime = double;

// Years 1 to 9999 of the Gregorian calendar; impossible fields raise EConvertError
// "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);
// The day of date with the time of day of time, minding the sign rule above (plain addition
// goes wrong for days before 1899-12-30).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Both round to the nearest millisecond. A value outside the years 1 to 9999 decodes to a date
// of zeros.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond);

// The local clock, to the millisecond; Date has no time of day, Time no day.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The user's locale decides these forms: the short date is strftime's %x, the long time %X.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
// The date, then a blank and the time unless the time is exactly midnight.
std::string DateTimeToStr(TDateTime value);
// The form a span or stamp takes when shown as it comes: below one day the time alone, a whole
// number of days the date alone, anything else date and time.
std::string DateOrTimeToStr(TDateTime value);

// Reads what DateTimeToStr, DateToStr and TimeToStr write (a text holding only a time gives a
// value below one day). Blanks around the text are ignored.
bool TryStrToDateTime(const std::string& text, TDateTime& value);
// Raises EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(const std::string& text);

// Between the C library's seconds since 1970 (UTC) and the local date-time; whole seconds.
TDateTime TimeTToDateTime(std::time_t time);
// (time_t)-1 for a value that is not a valid date-time.
std::time_t DateTimeToTimeT(TDateTime value);
