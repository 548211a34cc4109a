/*
 * Converts between bytes and spaced hexadecimal text, and builds raw frames from such text with a
 * CRC that matches the body.
 */
#include "FrameBytes.h"

#include "TiraxBase.h"

#include <cstdio>

std::string HexToBytes(const std::string& hex)
{
    std::string bytes;
    // Each step passes two digits and one separator: "02 00 0B" is read at offsets 0, 3 and 6.
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string BytesToHex(const std::string& bytes)
{
    std::string hex;
    char digits[4];
    // Unsigned, since a negative char would widen to int and print as more than two digits.
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", c);
        hex += (hex.empty() ? "" : " ") + std::string(digits);
    }
    return hex;
}

std::string FrameBytes(const std::string& bodyHex, int length)
{
    const std::string body = HexToBytes(bodyHex);
    const uint16_t len = static_cast<uint16_t>(length >= 0 ? length : static_cast<int>(body.size()));
    // The CRC covers the body alone, so a given length alters LEN without changing the checksum.
    const uint16_t crc = TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(body.data()),
                                             static_cast<uint32_t>(body.size()), 0xFFFF, 0x1021, 1, 1, 0);
    return std::string{'\x02', static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)} + body +
           std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

std::string FrameBody(uint16_t reqId, uint8_t type, const std::string& payloadHex)
{
    char header[32];
    // Nine bytes, with the ReqID high byte first: 0x1234 becomes "12 34".
    std::snprintf(header, sizeof header, "00 %02X %02X 00 05 00 01 00 %02X", reqId >> 8, reqId & 0xFF, type);
    return std::string(header) + (payloadHex.empty() ? "" : " " + payloadHex);
}
