/*
 * Builds a scrambled container around a text for tests.
 */
#include "VrsFile.h"

#include <cstdint>

std::string VrsBytes(const std::string& text, const std::string& key)
{
    std::string bytes(48, '\0');
    const auto length = static_cast<uint32_t>(text.size());
    // Lowest byte first: length 300, 0x12C, is stored as 2C 01 00 00.
    for (size_t i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto pad = static_cast<uint8_t>(0xA5 ^ i);
        bytes += static_cast<char>(pad);
        // The key repeats along the text and must not be empty.
        bytes += static_cast<char>(static_cast<uint8_t>(text[i]) ^ pad ^ static_cast<uint8_t>(key[i % key.size()]));
    }
    return bytes + "\x12\x34";
}
