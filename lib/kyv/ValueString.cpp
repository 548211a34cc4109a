/*
 * Holds a byte string as a list of separately allocated bytes, and builds, cuts and reads it.
 * Bytes enter one at a time through vAppendByte, except those vSetLength has the list add. The
 * list counts from 0 while callers count from 1, so the methods that take a position turn 0 away
 * and subtract one before they reach the list. Numbers go in high byte first, the order in which
 * u32GetValue reads them back.
 */
#include "ValueString.h"

#include <cstring>

std::string v8_data::strGetString() const { return std::string(1, static_cast<char>(Byte)); }

v16_data::v16_data(uint16_t value) : High(static_cast<uint8_t>(value >> 8)), Low(static_cast<uint8_t>(value & 0xFF)) {}

std::string v16_data::strGetString() const
{
    // The braces build the string from two characters, so zero bytes stay in it: 0x0041 gives 00
    // 41, two bytes long.
    return {static_cast<char>(High), static_cast<char>(Low)};
}

// The other constructors run this one first, directly or through another, so names are off before
// the first byte is added.
TValueString::TValueString() : items("TValueString::TValueString")
{
    // Bytes are found by position only; generated names would cost a scan per byte.
    items.bGenerateNames = 0;
}

TValueString::TValueString(const char* text) : TValueString()
{
    *this = text;
}

TValueString::TValueString(const std::string& text) : TValueString()
{
    vAppendString(text);
}

TValueString::TValueString(const TValueString& other) : TValueString()
{
    *this += other;
}

TValueString::TValueString(const unsigned char* data, uint32_t length) : TValueString()
{
    vAppend(data, length);
}

// Passes through std::string and not a C text, so the value 0 still becomes one zero byte.
TValueString::TValueString(const v8_data& value) : TValueString(value.strGetString()) {}

TValueString::TValueString(const v16_data& value) : TValueString(value.strGetString()) {}

TValueString::TValueString(const v32_data& value) : TValueString(value.High.strGetString() + value.Low.strGetString()) {}

TValueString::TValueString(uint8_t value) : TValueString(v8_data(value)) {}

TValueString::TValueString(uint16_t value) : TValueString(v16_data(value)) {}

// 0x01020304 splits into 0x0102 and 0x0304 and gives 01 02 03 04. Leading zero bytes are kept, so
// the length is 4 for any number.
TValueString::TValueString(uint32_t value)
    : TValueString(v16_data(static_cast<uint16_t>(value >> 16)).strGetString() +
                   v16_data(static_cast<uint16_t>(value & 0xFFFF)).strGetString())
{
}

void TValueString::vAppendByte(unsigned char byte)
{
    items.strAdd(new unsigned char(byte), std::string());
}

void TValueString::vAppend(const unsigned char* data, uint32_t length)
{
    // Null adds nothing, so assigning a null text leaves the string empty.
    if (data == nullptr)
        return;
    // With length 0 the data must hold a terminating zero, since strlen runs until it finds one.
    if (length == 0)
        length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(data)));
    for (uint32_t i = 0; i < length; ++i)
        vAppendByte(data[i]);
}

void TValueString::vAppendString(const std::string& text)
{
    for (char c : text)
        vAppendByte(static_cast<unsigned char>(c));
}

TValueString& TValueString::operator=(const char* text)
{
    items.vClear();
    vAppend(reinterpret_cast<const unsigned char*>(text), 0);
    return *this;
}

TValueString& TValueString::operator=(const TValueString& other)
{
    // Without this test, assigning a string to itself would clear the bytes before they could be
    // copied.
    if (this != &other) {
        items.vClear();
        *this += other;
    }
    return *this;
}

TValueString& TValueString::operator+=(const TValueString& other)
{
    // Counted first, so that appending a string to itself doubles it once.
    const uint32_t count = other.u32GetLength();
    for (uint32_t i = 0; i < count; ++i)
        vAppendByte(*other.items.pGetAt(i));
    return *this;
}

std::string TValueString::strGetString() const
{
    std::string text;
    text.reserve(u32GetLength());
    for (uint32_t i = 0; i < u32GetLength(); ++i)
        text += static_cast<char>(*items.pGetAt(i));
    return text;
}

uint32_t TValueString::u32GetLength() const { return items.u32GetCount(); }

unsigned char* TValueString::operator[](uint32_t position)
{
    // Position 0 is caught first because position - 1 would wrap round to the largest uint32_t.
    return position == 0 ? nullptr : items.pGetAt(position - 1);
}

const unsigned char* TValueString::operator[](uint32_t position) const
{
    return position == 0 ? nullptr : items.pGetAt(position - 1);
}

void TValueString::vSetLength(uint32_t count)
{
    items.vClear();
    items.vAddItems(count);
}

TValueString TValueString::vstrSubString(uint32_t start, uint32_t count) const
{
    TValueString result;
    if (start == 0 || start > u32GetLength())
        return result;
    // With 5 bytes and start 4, two are available, so a count of 9 becomes 2. The test above keeps
    // this subtraction from wrapping.
    const uint32_t available = u32GetLength() - start + 1;
    if (count > available)
        count = available;
    for (uint32_t i = 0; i < count; ++i)
        result.vAppendByte(*items.pGetAt(start - 1 + i));
    return result;
}

void TValueString::vDelete(uint32_t start, uint32_t count)
{
    if (start == 0)
        return;
    items.vDeleteRange(start - 1, count);
}

TValueString TValueString::vstrCut(uint32_t start, uint32_t count, uint32_t extra)
{
    TValueString result;
    if (start == 0 || start > u32GetLength() || count == 0)
        return result;
    result = vstrSubString(start, count);
    // After this deletion the bytes that followed the piece begin at start, so extra is deleted
    // from the same position. "ABCDE" cut with start 2, count 2, extra 1 returns "BC" and leaves
    // "AE".
    vDelete(start, result.u32GetLength());
    if (extra > 0)
        vDelete(start, extra);
    return result;
}

uint32_t TValueString::u32GetValue() const
{
    if (u32GetLength() > 4)
        return 0;
    uint32_t value = 0;
    // Each step moves the earlier bytes up by 8 bits: 01 02 gives 1 * 256 + 2 = 258. An empty
    // string gives 0.
    for (uint32_t i = 0; i < u32GetLength(); ++i)
        value = (value << 8) | *items.pGetAt(i);
    return value;
}
