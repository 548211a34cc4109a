#pragma once
// The class library's string list, as far as the programs use it: 8-bit texts in order, found
// without regard to ASCII letter case, read and written as comma, delimited or line text, and
// read as name=value items.
#include "Exception.h"

#include <string>
#include <vector>

// Raised for an index outside the list: "List index out of bounds (<index>)".
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class TStringList {
public:
    int Count() const { return static_cast<int>(Items.size()); }
    // Appends; the result is the new item's index.
    int Add(const std::string& text);
    // 0 <= index <= Count.
    void Insert(int index, const std::string& text);
    void Delete(int index);
    void Clear() { Items.clear(); }
    const std::string& operator[](int index) const;
    std::string& operator[](int index);

    // First item equal to text ignoring case, or -1.
    int IndexOf(const std::string& text) const;
    // Orders the items ignoring case; equal items keep their order.
    void Sort();
    // Binary search in a sorted list: true and the first equal item's index, or false and the
    // index at which text would be inserted.
    bool Find(const std::string& text, int& index) const;

    // Delimited text: items joined by Delimiter; an item holding a blank, a control character,
    // QuoteChar or Delimiter stands in quotes with its quotes doubled; a list of one empty item
    // is two quotes. Reading: blanks and control characters separate items outside quotes, a
    // quoted item runs to the next single quote (an unclosed one to the end), and a NUL byte
    // ends the text.
    char Delimiter = ',';
    char QuoteChar = '"';
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    // Delimited text with ',' and '"', whatever Delimiter and QuoteChar hold.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);

    // Every item followed by CR LF. Reading splits at CR, LF or CR LF; a line end after the last
    // line adds no empty item.
    std::string Text() const;
    void SetText(const std::string& text);

    // Items of the form name=value (split at the first '='); names are found ignoring case.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(const std::string& name) const;
    // The value of the first item of that name; "" when there is none.
    std::string Values(const std::string& name) const;
    // Replaces the first item of that name or appends one; an empty value deletes the item.
    void SetValue(const std::string& name, const std::string& value);

    std::vector<std::string>::const_iterator begin() const { return Items.begin(); }
    std::vector<std::string>::const_iterator end() const { return Items.end(); }

private:
    void CheckIndex(int index, int limit) const;

    std::vector<std::string> Items;
};
