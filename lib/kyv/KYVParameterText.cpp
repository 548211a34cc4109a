/*
 * Converts between item lists and comma texts, and checks short texts before they are used as
 * identifiers or dates. Both list directions go through a TStringList, so its SetCommaText and
 * CommaText alone decide the form of such a text. The functions share no state, and the two checks
 * answer false for a text they reject.
 */
#include "KYVParameterText.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

TStringList CommaTextItems(const std::string& text)
{
    TStringList items;
    items.SetCommaText(text);
    return items;
}

std::string ItemsCommaText(const std::vector<std::string>& items)
{
    TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list.CommaText();
}

TStringList SplitPieces(char separator, const std::string& text)
{
    TStringList pieces;
    TiraxBase::SplitString(separator, text, pieces);
    return pieces;
}

std::string FormatText(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so a 300-character result is capped at
    // the 255 that fit beside the closing zero.
    return length < 0 ? std::string() : std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

bool TryReadIdentifierText(const std::string& item, uint16_t& id)
{
    if (item.size() < 3 || item[1] != '.')
        return false;
    try {
        id = StringToIdentifier(item);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool IsDateText(const std::string& text)
{
    int32_t whole = 0;
    if (text.size() != 8 || !TryStrToInt(text, whole) || whole == 0)
        return false;
    // The fields sit at fixed places: 31122024 gives day 31, month 12 and year 2024.
    const int day = StrToIntDef(text.substr(0, 2), 0);
    const int month = StrToIntDef(text.substr(2, 2), 0);
    const int year = StrToIntDef(text.substr(4, 4), 0);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1 && year <= 9998;
}
