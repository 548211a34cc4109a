/*
 * Holds texts in a vector and converts them to and from delimited text, line text and name=value
 * items. The delimited writer and reader are a pair: NeedsQuotes and Quoted protect what
 * SetDelimitedText would otherwise split, and ReadQuoted undoes it. Name lookups all go through
 * IndexOfName, and Find relies on the order that Sort makes.
 */
#include "StringList.h"

#include "SysUtils.h"

#include <algorithm>

namespace {

// NUL is left out because it ends the text instead of separating items.
bool IsSeparatingBlank(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= ' ';
}

bool NeedsQuotes(const std::string& item, char delimiter, char quote)
{
    // The cast matters where char is signed: bytes from 128 up would be negative and pass for
    // control characters.
    return std::any_of(item.begin(), item.end(), [&](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter;
    });
}

// The item a"b becomes "a""b" when the quote is '"'.
std::string Quoted(const std::string& item, char quote)
{
    std::string result(1, quote);
    for (char c : item) {
        result += c;
        if (c == quote)
            result += quote;
    }
    return result + quote;
}

// From the opening quote at pos to the next single quote, doubled quotes read as one; an
// unclosed quote takes the rest of the text.
std::string ReadQuoted(const std::string& text, size_t end, size_t& pos, char quote)
{
    std::string item;
    ++pos;
    while (pos < end) {
        if (text[pos] != quote) {
            item += text[pos++];
        } else if (pos + 1 < end && text[pos + 1] == quote) {
            // Two quotes in a row stand for one, so both are skipped: "a""b" reads as a"b, and the
            // lone quote at the end closes the item.
            item += quote;
            pos += 2;
        } else {
            ++pos;
            break;
        }
    }
    return item;
}

void SkipBlanks(const std::string& text, size_t end, size_t& pos)
{
    while (pos < end && IsSeparatingBlank(text[pos]))
        ++pos;
}

// An item without '=' and one that starts with it both give "", so callers that must tell them
// apart look for '=' themselves.
std::string NameOf(const std::string& item)
{
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(0, equals);
}

} // namespace

// The limit itself is excluded; Insert passes Count() + 1 so that an index equal to Count()
// appends.
void TStringList::CheckIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

int TStringList::Add(const std::string& text)
{
    Items.push_back(text);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& text)
{
    CheckIndex(index, Count() + 1);
    Items.insert(Items.begin() + index, text);
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    Items.erase(Items.begin() + index);
}

const std::string& TStringList::operator[](int index) const
{
    CheckIndex(index, Count());
    return Items[static_cast<size_t>(index)];
}

std::string& TStringList::operator[](int index)
{
    CheckIndex(index, Count());
    return Items[static_cast<size_t>(index)];
}

int TStringList::IndexOf(const std::string& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items[static_cast<size_t>(i)], text))
            return i;
    return -1;
}

void TStringList::Sort()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

bool TStringList::Find(const std::string& text, int& index) const
{
    // Needs the order Sort gives, as both use CompareText. In a list of a and c, looking for b
    // gives false and index 1.
    const auto found = std::lower_bound(Items.begin(), Items.end(), text,
                                        [](const std::string& item, const std::string& wanted) {
                                            return CompareText(item, wanted) < 0;
                                        });
    index = static_cast<int>(found - Items.begin());
    return found != Items.end() && SameText(*found, text);
}

std::string TStringList::DelimitedText() const
{
    // Without the quotes this list would give empty text, which reads back as a list without
    // items.
    if (Items.size() == 1 && Items[0].empty())
        return std::string(2, QuoteChar);
    std::string result;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i > 0)
            result += Delimiter;
        // Empty items among others need no quotes: "" and x give ",x", and x and "" give "x,",
        // which both read back as two items.
        result += NeedsQuotes(Items[i], Delimiter, QuoteChar) ? Quoted(Items[i], QuoteChar) : Items[i];
    }
    return result;
}

void TStringList::SetDelimitedText(const std::string& text)
{
    Clear();
    // find gives npos when there is no NUL, and min then turns that into the text's length.
    const size_t end = std::min(text.find('\0'), text.size());
    size_t pos = 0;
    SkipBlanks(text, end, pos);
    while (pos < end) {
        if (text[pos] == QuoteChar) {
            Items.push_back(ReadQuoted(text, end, pos, QuoteChar));
        } else {
            const size_t start = pos;
            // May stop at once on a delimiter, which stores an empty item: "a,,b" gives a, "" and
            // b.
            while (pos < end && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != Delimiter)
                ++pos;
            Items.push_back(text.substr(start, pos - start));
        }
        SkipBlanks(text, end, pos);
        // The delimiter is optional here, since a blank or a closing quote has already ended the
        // item: "a b,c" gives a, b and c.
        if (pos < end && text[pos] == Delimiter) {
            // A delimiter that ends the text still closes an (empty) item.
            if (pos + 1 == end)
                Items.emplace_back();
            ++pos;
            SkipBlanks(text, end, pos);
        }
    }
}

std::string TStringList::CommaText() const
{
    // A new list has the default delimiter and quote, so this list's own settings play no part.
    TStringList comma;
    comma.Items = Items;
    return comma.DelimitedText();
}

void TStringList::SetCommaText(const std::string& text)
{
    TStringList comma;
    comma.SetDelimitedText(text);
    // Only the items are taken over; this list keeps its Delimiter and QuoteChar.
    Items = std::move(comma.Items);
}

std::string TStringList::Text() const
{
    std::string result;
    for (const std::string& item : Items)
        result += item + "\r\n";
    return result;
}

void TStringList::SetText(const std::string& text)
{
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        // Each line end is consumed once, with CR LF as a pair: "a\r\n\nb" gives a, an empty item
        // and b.
        const size_t lineEnd = std::min(text.find_first_of("\r\n", pos), text.size());
        Items.push_back(text.substr(pos, lineEnd - pos));
        pos = lineEnd;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

std::string TStringList::Names(int index) const { return NameOf((*this)[index]); }

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& item = (*this)[index];
    const size_t equals = item.find('=');
    // Later equals signs belong to the value: "a=b=c" gives "b=c".
    return equals == std::string::npos ? std::string() : item.substr(equals + 1);
}

int TStringList::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& item = Items[static_cast<size_t>(i)];
        // The test for '=' keeps a plain text from matching an empty name.
        if (item.find('=') != std::string::npos && SameText(NameOf(item), name))
            return i;
    }
    return -1;
}

std::string TStringList::Values(const std::string& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(const std::string& name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        Add(name + "=" + value);
    } else {
        // The caller's spelling of the name replaces the stored one, and the item keeps its place.
        Items[static_cast<size_t>(index)] = name + "=" + value;
    }
}
