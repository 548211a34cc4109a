#pragma once
// Bytes written as hexadecimal texts ("02 00 0B"), and raw frames with any content but a good
// checksum, for the frame and parameter tests.
#include <cstdint>
#include <string>

// "02 00 0B" to its bytes.
std::string HexToBytes(const std::string& hex);
// Bytes to "02 00 0B".
std::string BytesToHex(const std::string& bytes);
// STX, LEN, the body (FType to the end of the payload) and its CRC. LEN is 9 less than the body
// length unless given.
std::string FrameBytes(const std::string& bodyHex, int length = -1);
// A body of FType 0, the ReqID, DAddr 5, SAddr 1, D-TTL 0, the type and the payload.
std::string FrameBody(uint16_t reqId, uint8_t type, const std::string& payloadHex);
