#include "KYVParameterText.h"

#include "Exception.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

bool IsSpace(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

void SkipSpaces(const std::string& text, size_t& pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
}

// Reads a quoted item at pos (on the opening quote); a doubled quote stands for one.
std::string ReadQuoted(const std::string& text, size_t& pos)
{
    std::string item;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == kQuote) {
            if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
                item += kQuote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        item += text[pos++];
    }
    return item;
}

std::string ReadPlain(const std::string& text, size_t& pos)
{
    const size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != kDelimiter)
        ++pos;
    return text.substr(start, pos - start);
}

bool NeedsQuotes(const std::string& item)
{
    for (char c : item)
        if (IsSpace(c) || c == '\0' || c == kQuote || c == kDelimiter)
            return true;
    return false;
}

std::string Quoted(const std::string& item)
{
    std::string result(1, kQuote);
    for (char c : item) {
        result += c;
        if (c == kQuote)
            result += kQuote;
    }
    return result + kQuote;
}

} // namespace

std::vector<std::string> CommaTextToList(const std::string& text)
{
    std::vector<std::string> items;
    size_t pos = 0;
    SkipSpaces(text, pos);
    while (pos < text.size()) {
        items.push_back(text[pos] == kQuote ? ReadQuoted(text, pos) : ReadPlain(text, pos));
        SkipSpaces(text, pos);
        if (pos < text.size() && text[pos] == kDelimiter) {
            if (pos + 1 == text.size())
                items.emplace_back();
            ++pos;
            SkipSpaces(text, pos);
        }
    }
    return items;
}

std::string ListToCommaText(const std::vector<std::string>& items)
{
    if (items.size() == 1 && items[0].empty())
        return std::string(2, kQuote);
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += kDelimiter;
        text += NeedsQuotes(items[i]) ? Quoted(items[i]) : items[i];
    }
    return text;
}

int IndexOfText(const std::vector<std::string>& items, const std::string& text)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (SameText(items[i], text))
            return static_cast<int>(i);
    return -1;
}

std::string FormatText(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return length < 0 ? std::string() : std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

std::vector<std::string> SplitAtSeparator(char separator, const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos || found + 1 == text.size()) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    return pieces;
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
    const int day = StrToIntDef(text.substr(0, 2), 0);
    const int month = StrToIntDef(text.substr(2, 2), 0);
    const int year = StrToIntDef(text.substr(4, 4), 0);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1 && year <= 9998;
}
