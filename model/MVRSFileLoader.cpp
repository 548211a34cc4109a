/*
 * Reads a whole file into memory, checks its size against the character count in the header, and
 * only then decodes the text with the key taken at construction.
 */
#include "MVRSFileLoader.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "Protector.h"

#include <algorithm>

namespace {

constexpr size_t kChecksumSize = 2;
constexpr size_t kLengthOffset = 8;

int32_t ReadLength(const std::string& bytes)
{
    // Little-endian: the bytes 2C 01 00 00 give 300. The cast through uint8_t keeps bytes above 7F
    // from being sign-extended.
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[kLengthOffset + i])) << (8 * i);
    return static_cast<int32_t>(length);
}

} // namespace

TMVRSFileLoader::TMVRSFileLoader() : Key(SystemFileProtectorKey()) {}

void TMVRSFileLoader::LoadFromFile(const std::string& path)
{
    std::string bytes;
    std::string error;
    if (ReadWholeFile(path, bytes, &error) != TFileReadResult::Read)
        throw Exception("Cannot open file \"" + path + "\". " + error);
    // Cleared only after a successful read, so an exception leaves the previous result in place.
    Header.fill(0);
    Text.clear();
    Loaded = false;
    if (bytes.size() <= HeaderSize + kChecksumSize)
        return;
    const int32_t length = ReadLength(bytes);
    // The 64-bit sum cannot overflow; a length of 100 needs exactly 250 bytes.
    if (length < 0 || 2 * static_cast<uint64_t>(length) + HeaderSize + kChecksumSize != bytes.size())
        return;
    std::copy_n(bytes.begin(), HeaderSize, Header.begin());
    Text = UnmixProtectedPairs(reinterpret_cast<const uint8_t*>(bytes.data()) + HeaderSize, static_cast<size_t>(length),
                               Key);
    Loaded = true;
}
