/*
 * Saving turns a text into one checksummed block of bytes, and loading undoes the same steps in
 * reverse. SaveToFile puts the identification in front, compresses, fills the header, mixes each
 * byte with key and pad, then adds the checksum. LoadChecked tests size and checksum before it
 * unmixes, inflates and strips the identification, so each step can rely on the one before.
 * header_ carries the payload length and identification length between these steps, and data_
 * holds the payload in its current stage. Both directions must use the same Key and checksum
 * constants.
 */
#include "Protector.h"

#include "Compressor.h"
#include "Exception.h"
#include "StreamString.h"
#include "SuiteKeys.h"
#include "TiraxBase.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kMagic = 705;
constexpr uint32_t kVersion = 256;
constexpr size_t kChecksumSize = 2;
constexpr uint16_t kPolynomial = 0x1021;

// Defaults of the suite's own values; Suite.ini [Keys] may replace them, and files then need the
// same values to be read.
constexpr int32_t kDefaultCrcInitial = 0x4B59;
constexpr int32_t kDefaultCrcFinalXor = 0x7A3D;
constexpr char kDefaultSystemFileKey[] = "Devevedo";

uint16_t Checksum(const uint8_t* bytes, size_t length)
{
    // Both constants are cut to their low 16 bits. They are looked up again for each checksum, and
    // the two 1 flags ask CountCRC to reverse the bits of the data and of the result.
    const auto initial = static_cast<uint16_t>(SuiteKeyInt("ProtectorCrcInitial", kDefaultCrcInitial));
    const auto finalXor = static_cast<uint16_t>(SuiteKeyInt("ProtectorCrcFinalXor", kDefaultCrcFinalXor));
    return TiraxBase::CountCRC(bytes, static_cast<uint32_t>(length), initial, kPolynomial, 1, 1, finalXor);
}

// Lowest byte first, whatever the byte order of the machine: 705 (0x2C1) becomes C1 02 00 00.
void PutUInt32(uint8_t* target, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUInt32(const uint8_t* source)
{
    uint32_t value = 0;
    // Runs from the highest byte down, the mirror of PutUInt32: C1 02 00 00 gives 0x2C1 again.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | source[i];
    return value;
}

// Fields are placed one by one at fixed offsets, so the file layout does not depend on how the
// compiler lays out the struct. ReadHeader must use the same offsets; 20 bytes of numbers and 28
// reserved bytes make up the 48.
void WriteHeader(const TProtectorHeader& header, uint8_t* target)
{
    PutUInt32(target, header.Magic);
    PutUInt32(target + 4, header.Version);
    PutUInt32(target + 8, header.DataSize);
    PutUInt32(target + 12, header.Compressed);
    PutUInt32(target + 16, header.FileIdLength);
    std::copy(std::begin(header.Reserved), std::end(header.Reserved), target + 20);
}

TProtectorHeader ReadHeader(const uint8_t* source)
{
    TProtectorHeader header;
    header.Magic = GetUInt32(source);
    header.Version = GetUInt32(source + 4);
    header.DataSize = GetUInt32(source + 8);
    header.Compressed = GetUInt32(source + 12);
    header.FileIdLength = GetUInt32(source + 16);
    std::copy(source + 20, source + TProtector::kHeaderSize, std::begin(header.Reserved));
    return header;
}

uint8_t KeyByte(const std::string& key, size_t index)
{
    // An empty key yields 0, which XOR leaves without effect and which avoids a modulo by zero.
    // With a key of 3 bytes, index 4 takes byte 1.
    return key.empty() ? 0 : static_cast<uint8_t>(key[index % key.size()]);
}

} // namespace

void TProtector::SaveToFile(const std::string& path, const std::string& data)
{
    // Also resets header_, so the reserved bytes are written as zeros. The public settings such as
    // Key and FileID are kept.
    Clear();
    // The identification is joined on before compression and is compressed with the data, so
    // loading has to inflate before it can look for it.
    std::string payload = UseFileID ? FileID + "\r\n" + data : data;
    if (CompressData) {
        TCompressor compressor;
        payload = compressor.CompressString(payload);
        if (compressor.LastResult != 0)
            throw Exception("Cannot compress the data for \"" + path + "\"");
    }

    header_.Magic = kMagic;
    header_.Version = kVersion;
    header_.DataSize = static_cast<uint32_t>(payload.size());
    header_.Compressed = CompressData ? 1 : 0;
    // The CR LF is not counted; TakeFileID adds 2 for it.
    header_.FileIdLength = static_cast<uint32_t>(FileID.size());

    // A payload of 5 bytes needs 48 + 10 + 2 = 60 bytes.
    std::vector<uint8_t> bytes(kHeaderSize + 2 * payload.size() + kChecksumSize);
    WriteHeader(header_, bytes.data());
    std::random_device seed;
    std::mt19937 random(seed());
    // The standard does not allow uint8_t as the distribution's type, hence int and the cast
    // below.
    std::uniform_int_distribution<int> padByte(0, 255);
    for (size_t i = 0; i < payload.size(); ++i) {
        const auto pad = static_cast<uint8_t>(padByte(random));
        bytes[kHeaderSize + 2 * i] = pad;
        // With payload 0x41, key 0x10 and pad 0xA0 the pair is A0 F1; unmixing computes 0x10 ^
        // 0xA0 ^ 0xF1 = 0x41. Fresh pads make two saves of the same data differ.
        bytes[kHeaderSize + 2 * i + 1] = static_cast<uint8_t>(static_cast<uint8_t>(payload[i]) ^ KeyByte(Key, i) ^ pad);
    }
    // The checksum covers the header and the mixed pairs but not itself. It therefore says nothing
    // about whether the key fits on loading.
    const size_t checked = bytes.size() - kChecksumSize;
    const uint16_t checksum = Checksum(bytes.data(), checked);
    bytes[checked] = static_cast<uint8_t>(checksum >> 8);
    bytes[checked + 1] = static_cast<uint8_t>(checksum);

    TStreamString buffer;
    buffer.AppendBytes(bytes.data(), bytes.size());
    buffer.SaveToFile(path);
}

void TProtector::LoadFromFile(const std::string& path)
{
    Clear();
    try {
        LoadChecked(path);
    } catch (const std::exception& error) {
        // Callers read the file as plain text, or tell the user what Fault says.
        if (fault_ == TProtectorFault::None) {
            fault_ = TProtectorFault::Unreadable;
            faultText_ = error.what();
        }
    }
}

void TProtector::Fail(TProtectorFault fault, const char* text)
{
    fault_ = fault;
    faultText_ = text;
    throw Exception(text);
}

void TProtector::Clear()
{
    header_ = TProtectorHeader();
    data_.clear();
    validKeyFile_ = false;
    fault_ = TProtectorFault::None;
    faultText_.clear();
}

void TProtector::LoadChecked(const std::string& path)
{
    TStreamString buffer;
    buffer.LoadFromFile(path);
    const size_t size = buffer.Size();
    // Guarantees that a whole header can be read; a container without payload, 50 bytes, is
    // refused too.
    if (size <= kHeaderSize + kChecksumSize)
        Fail(TProtectorFault::Size, "Invalid file size!");
    const uint8_t* bytes = buffer.Memory();
    header_ = ReadHeader(bytes);
    // DataSize is widened before doubling, since 0x80000000 * 2 would wrap to 0 in 32 bits. This
    // equality also keeps UnmixBody within the buffer.
    if (size != 2 * static_cast<uint64_t>(header_.DataSize) + kHeaderSize + kChecksumSize)
        Fail(TProtectorFault::Size, "Invalid file size!");
    const uint16_t stored = static_cast<uint16_t>((bytes[size - 2] << 8) | bytes[size - 1]);
    if (stored != Checksum(bytes, size - kChecksumSize))
        Fail(TProtectorFault::Checksum, "Invalid CRC!");
    data_ = UnmixBody(bytes + kHeaderSize);
    // The flag in the file decides, not CompressData; a value other than 1 is taken as
    // uncompressed.
    if (header_.Compressed == 1)
        DecompressData();
    if (UseFileID)
        TakeFileID();
    else
        validKeyFile_ = true;
}

std::string TProtector::UnmixBody(const uint8_t* body) const
{
    return UnmixProtectedPairs(body, header_.DataSize, Key);
}

std::string UnmixProtectedPairs(const uint8_t* pairs, size_t count, const std::string& key)
{
    std::string payload(count, '\0');
    for (size_t i = 0; i < count; ++i)
        payload[i] = static_cast<char>(KeyByte(key, i) ^ pairs[2 * i] ^ pairs[2 * i + 1]);
    return payload;
}

void TProtector::DecompressData()
{
    TStreamString buffer;
    buffer.AppendText(data_);
    TCompressor compressor;
    compressor.MaxOutputSize = MaxDataSize;
    const int32_t result = compressor.DecompressStream(buffer);
    data_ = buffer.TakeText();
    // Tested before the general failure so that the caller can tell the two apart.
    if (result == TCompressor::kOutputLimit)
        Fail(TProtectorFault::OverLimit, "Data beyond the limit!");
    // An empty result counts as a failure even when the decompressor reports success.
    if (result != 0 || data_.empty()) {
        data_.clear();
        Fail(TProtectorFault::Compression, "Invalid compression data!");
    }
}

// The identification and the CR LF after it leave the data whatever the outcome.
void TProtector::TakeFileID()
{
    if (PassiveFileID) {
        FileID = data_.substr(0, header_.FileIdLength);
        // The sum is made in size_t so that a huge length from the file does not wrap in 32 bits
        // where size_t is wider. substr and erase stop at the end of the data, so too large a
        // length takes everything.
        data_.erase(0, static_cast<size_t>(header_.FileIdLength) + 2);
        validKeyFile_ = true;
        return;
    }
    const std::string found = data_.substr(0, FileID.size());
    data_.erase(0, FileID.size() + 2);
    validKeyFile_ = found == FileID;
    // Recorded without throwing: the remaining data stays readable through Data() although
    // ValidKeyFile is false.
    if (!validKeyFile_) {
        fault_ = TProtectorFault::FileID;
        faultText_ = "Invalid file ID!";
    }
}

std::string SystemFileProtectorKey()
{
    return SuiteKey("SystemFileKey", kDefaultSystemFileKey);
}
