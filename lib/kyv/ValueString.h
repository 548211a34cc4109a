#pragma once
// The byte string in which values, data blocks and packets are put together piece by piece, and
// the big-endian byte and word records placed into it. Positions count from 1.
#include "DynamicList.h"

#include <cstdint>
#include <string>

struct v8_data {
    v8_data() = default;
    explicit v8_data(uint8_t value) : Byte(value) {}
    std::string strGetString() const;

    uint8_t Byte = 0;
};

// High byte first.
struct v16_data {
    v16_data() = default;
    explicit v16_data(uint16_t value);
    std::string strGetString() const;

    uint8_t High = 0;
    uint8_t Low = 0;
};

// High word first: the four bytes are the number big-endian.
struct v32_data {
    v16_data High;
    v16_data Low;
};

class TValueString {
public:
    TValueString();
    // The bytes before the terminating zero.
    TValueString(const char* text);
    // Every byte, zero bytes included.
    TValueString(const std::string& text);
    TValueString(const TValueString& other);
    TValueString(const unsigned char* data, uint32_t length);
    explicit TValueString(const v8_data& value);
    explicit TValueString(const v16_data& value);
    explicit TValueString(const v32_data& value);
    // Numbers go in big-endian, like the records above.
    explicit TValueString(uint8_t value);
    explicit TValueString(uint16_t value);
    explicit TValueString(uint32_t value);

    // Appends length bytes; a length of 0 means up to the terminating zero.
    void vAppend(const unsigned char* data, uint32_t length);
    void vAppendString(const std::string& text);

    TValueString& operator=(const char* text);
    TValueString& operator=(const TValueString& other);
    TValueString& operator+=(const TValueString& other);

    std::string strGetString() const;
    uint32_t u32GetLength() const;
    // The byte at that position; null when the position is 0 or beyond the end.
    unsigned char* operator[](uint32_t position);
    const unsigned char* operator[](uint32_t position) const;

    // Empties the string, then holds count zero bytes.
    void vSetLength(uint32_t count);
    // Bytes start .. start+count-1, the count cut at the end; empty when start is 0 or beyond the end.
    TValueString vstrSubString(uint32_t start, uint32_t count) const;
    void vDelete(uint32_t start, uint32_t count);
    // Removes and returns bytes start .. start+count-1, then removes up to extra bytes after them.
    TValueString vstrCut(uint32_t start, uint32_t count, uint32_t extra);
    // The bytes as one big-endian number; 0 when there are more than 4.
    uint32_t u32GetValue() const;

private:
    void vAppendByte(unsigned char byte);

    TDynamicList<unsigned char> items;
};
