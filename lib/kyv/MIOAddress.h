#pragma once
// The configuration model's I/O address of a Pelko device: a kind and a number, written as five
// upper-case hexadecimal digits (kind, then the number in four).
#include <cstdint>
#include <string>

class TMIOAddress {
public:
    // Each field keeps only its leading hexadecimal digits when it needs more than its width.
    std::string GetText() const;
    // Takes only a text of exactly 5 characters: the kind from the first (decimal), the number from
    // the other four (hexadecimal). A bad kind raises EConvertError, a bad number the base library's
    // hex-text Exception; the kind is stored before the number is read.
    void SetText(const std::string& text);

    int8_t Kind = 1;
    int32_t Number = 0;
};
