/*
 * Converts between the day-count date-time, calendar fields, C library times and text in the
 * user's locale. DayNumber and CivilDate are inverse to each other and carry the calendar
 * arithmetic; SplitValue cuts a value into day and milliseconds for the decoding functions. Output
 * goes from DecodeDate and DecodeTime through ToCalendar to strftime or mktime, while clock times
 * come back through FromCalendar and the Encode functions. The sign rule for days before
 * 1899-12-30 is kept in two places, SplitValue for taking apart and ComposeDateTime for putting
 * together, which must agree.
 */
#include "DateTime.h"

#include "Exception.h"
#include "SysUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;
// 1899-12-30 lies this many days after the 0000-03-01 origin of the civil-day arithmetic.
constexpr int64_t kCivilOffset = 693899;

// Day count of a Gregorian date from the civil-day origin (H. Hinnant's algorithm).
int64_t DayNumber(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March here, so that a leap day falls at the end of its year and does
    // not shift the months after it.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The term (153 * m + 2) / 5 gives the days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1899-12-30 the era is 4 and dayOfEra 109511, so 4 * 146097 + 109511 - 693899 gives 0,
    // the base day.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - kCivilOffset;
}

// The inverse of DayNumber, undoing its steps in reverse order: era, year of era, day of year,
// month counted from March.
void CivilDate(int64_t dayNumber, int64_t& year, unsigned& month, unsigned& day)
{
    const int64_t days = dayNumber + kCivilOffset;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // 146096, they give 145999 / 365 = 399; without them the result would be 400, one year too
    // far.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month indexes the table, so it must be 1 to 12; TryEncodeDate tests that before it calls
// here.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Splits a value into its day and the milliseconds of its time of day, rounded to the nearest
// millisecond; the time of day of a negative value counts from its day's midnight all the same.
bool SplitValue(TDateTime value, int64_t& dayNumber, int64_t& msOfDay)
{
    // The limit keeps the product below within int64_t: 1e9 days are 8.64e16 milliseconds. NaN and
    // infinities could not be converted at all.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    // The whole value is rounded before it is split, so a positive value a hair before midnight
    // moves on to the next day instead of giving a time of 24:00. For -1.25 this is -108000000 ms,
    // which splits into day -1 and 21600000 ms, or 06:00.
    const auto ms = static_cast<int64_t>(std::nearbyint(value * static_cast<double>(kMSecsPerDay)));
    dayNumber = ms / kMSecsPerDay;
    msOfDay = std::llabs(ms % kMSecsPerDay);
    return true;
}

// A value whose date decodes to zeros still gets January 1 as month and day, so that strftime is
// given fields within their ranges.
struct tm ToCalendar(TDateTime value)
{
    uint16_t year, month, day, hour, minute, second, millisecond;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, millisecond);
    struct tm calendar {};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month > 0 ? month - 1 : 0;
    calendar.tm_mday = day > 0 ? day : 1;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    // A negative value leaves it to mktime to find out whether summer time applies.
    calendar.tm_isdst = -1;
    // Locale formats may show the weekday or day of the year, so both are filled in. The double
    // modulo keeps the weekday non-negative: day 0 gives 6 (Saturday) and day -1 gives 5 (Friday).
    if (month > 0) {
        const int64_t dayNumber = DayNumber(year, month, day);
        calendar.tm_yday = static_cast<int>(dayNumber - DayNumber(year, 1, 1));
        // 1899-12-30 was a Saturday.
        calendar.tm_wday = static_cast<int>(((dayNumber + 6) % 7 + 7) % 7);
    }
    return calendar;
}

std::string FormatCalendar(const char* format, const struct tm& calendar)
{
    char buffer[256];
    // strftime returns 0 when the text does not fit, which makes the result an empty string.
    const size_t length = std::strftime(buffer, sizeof buffer, format, &calendar);
    return std::string(buffer, length);
}

TDateTime FromCalendar(const struct tm& calendar, int millisecond)
{
    const int second = calendar.tm_sec > 59 ? 59 : calendar.tm_sec;  // a leap second
    return ComposeDateTime(EncodeDate(calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday),
                           EncodeTime(calendar.tm_hour, calendar.tm_min, second, millisecond));
}

// Reads text with one strptime format; everything but trailing blanks must be used up.
bool ParseWith(const std::string& text, const char* format, struct tm& calendar)
{
    // Cleared for each attempt, so that fields left by a failed format do not leak into the next
    // one, and a date without a time reads as midnight.
    calendar = {};
    const char* rest = strptime(text.c_str(), format, &calendar);
    return rest && Trim(rest).empty();
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = static_cast<double>(DayNumber(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError("Invalid argument to date encode");
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value)
{
    // Neither 24:00 nor a second of 60 is accepted; FromCalendar therefore lowers a leap second
    // before it encodes.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    value = static_cast<double>(ms) / kMSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, value))
        throw EConvertError("Invalid argument to time encode");
    return value;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // Only the size of the time's fraction counts; a day part or sign in time is ignored. For day
    // -1 and 0.25 the fraction is subtracted, giving -1.25, where adding would give -0.75.
    const double timeOfDay = std::fabs(time - std::trunc(time));
    return date < 0 ? std::trunc(date) - timeOfDay : std::trunc(date) + timeOfDay;
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day)
{
    year = month = day = 0;
    int64_t dayNumber = 0;
    int64_t msOfDay = 0;
    // The range test also ensures that the year fits the 16-bit result. On failure the zeros set
    // above remain, and callers recognise this by month 0.
    if (!SplitValue(value, dayNumber, msOfDay) || dayNumber < kFirstDay || dayNumber > kLastDay)
        return;
    int64_t fullYear = 0;
    unsigned fullMonth = 0;
    unsigned fullDay = 0;
    CivilDate(dayNumber, fullYear, fullMonth, fullDay);
    year = static_cast<uint16_t>(fullYear);
    month = static_cast<uint16_t>(fullMonth);
    day = static_cast<uint16_t>(fullDay);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond)
{
    hour = minute = second = millisecond = 0;
    int64_t dayNumber = 0;
    int64_t msOfDay = 0;
    // The year range is not tested here, so a value outside the years 1 to 9999 can still have a
    // time of day.
    if (!SplitValue(value, dayNumber, msOfDay))
        return;
    millisecond = static_cast<uint16_t>(msOfDay % 1000);
    second = static_cast<uint16_t>(msOfDay / 1000 % 60);
    minute = static_cast<uint16_t>(msOfDay / 60000 % 60);
    hour = static_cast<uint16_t>(msOfDay / 3600000);
}

TDateTime Now()
{
    struct timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    struct tm calendar {};
    localtime_r(&clock.tv_sec, &calendar);
    return FromCalendar(calendar, static_cast<int>(clock.tv_nsec / 1000000));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time()
{
    const TDateTime now = Now();
    return now - std::trunc(now);
}

std::string DateToStr(TDateTime value) { return FormatCalendar("%x", ToCalendar(value)); }

std::string TimeToStr(TDateTime value) { return FormatCalendar("%X", ToCalendar(value)); }

std::string DateTimeToStr(TDateTime value)
{
    int64_t dayNumber = 0;
    int64_t msOfDay = 0;
    // Midnight is judged after rounding to the millisecond, so a tiny fraction left by arithmetic
    // does not bring out the time.
    if (SplitValue(value, dayNumber, msOfDay) && msOfDay == 0)
        return DateToStr(value);
    return DateToStr(value) + " " + TimeToStr(value);
}

std::string DateOrTimeToStr(TDateTime value)
{
    int64_t dayNumber = 0;
    int64_t msOfDay = 0;
    SplitValue(value, dayNumber, msOfDay);
    // Day 0 covers values between -1 and 1, so -0.25 is shown as 06:00. A value SplitValue refuses
    // also ends here, as dayNumber stays 0.
    if (dayNumber == 0)
        return TimeToStr(value);
    return msOfDay == 0 ? DateToStr(value) : DateTimeToStr(value);
}

bool TryStrToDateTime(const std::string& text, TDateTime& value)
{
    const std::string trimmed = Trim(text);
    struct tm calendar {};
    TDateTime date = 0;
    TDateTime time = 0;
    // ParseWith wants the whole text used up, so the formats can be tried in turn. Text that has
    // the form of a date but names an impossible one is refused below and not tried as a time.
    if (ParseWith(trimmed, "%x %X", calendar) || ParseWith(trimmed, "%x", calendar)) {
        if (!TryEncodeDate(calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday, date) ||
            !TryEncodeTime(calendar.tm_hour, calendar.tm_min, calendar.tm_sec, 0, time))
            return false;
        value = ComposeDateTime(date, time);
        return true;
    }
    if (ParseWith(trimmed, "%X", calendar) &&
        TryEncodeTime(calendar.tm_hour, calendar.tm_min, calendar.tm_sec, 0, time)) {
        value = time;
        return true;
    }
    return false;
}

TDateTime StrToDateTime(const std::string& text)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value))
        throw EConvertError("'" + text + "' is not a valid date and time");
    return value;
}

TDateTime TimeTToDateTime(std::time_t time)
{
    struct tm calendar {};
    localtime_r(&time, &calendar);
    return FromCalendar(calendar, 0);
}

std::time_t DateTimeToTimeT(TDateTime value)
{
    uint16_t year, month, day;
    DecodeDate(value, year, month, day);
    // Must be tested before ToCalendar, which would replace the zeros with January 1 and let
    // mktime make a time of it.
    if (month == 0)
        return static_cast<std::time_t>(-1);
    struct tm calendar = ToCalendar(value);
    return std::mktime(&calendar);
}
