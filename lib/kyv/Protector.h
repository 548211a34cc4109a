#pragma once
// The protected-file container of the programs' data files: the data, optionally behind a file
// identification line and optionally compressed, mixed with a key and random pad bytes, behind a
// 48-byte header and closed by a 16-bit checksum. It hides the text from casual reading and
// detects damage; it is no encryption.
//
// Layout (numbers little-endian): 705, 256, N payload bytes, compressed flag, length of FileID,
// 28 zero bytes; then per payload byte a pad byte and the mixed byte; then the checksum, high
// byte first. A container file is exactly 2 * N + 50 bytes long.
#include <cstdint>
#include <string>

// The header of the last file saved or loaded.
struct TProtectorHeader {
    uint32_t Magic = 0;        // 705 when written; never checked
    uint32_t Version = 0;      // 256 when written; never checked
    uint32_t DataSize = 0;     // N
    uint32_t Compressed = 0;   // 1 when the payload is compressed
    uint32_t FileIdLength = 0; // length of FileID when saved
    uint8_t Reserved[28] = {};
};

// Which check a load failed; the caller tells the user what is wrong with the file.
enum class TProtectorFault {
    None,
    Unreadable,  // the file could not be read
    Size,        // no container of this size: cut, grown, or no container at all
    Checksum,    // damaged, or written with other checksum constants
    Compression, // the compressed payload does not inflate
    OverLimit,   // the compressed payload inflates beyond MaxDataSize
    FileID,      // a valid container of another file identification
};

class TProtector {
public:
    static constexpr size_t kHeaderSize = 48;

    TProtector() = default;

    // Writes the container; raises Exception when the file cannot be written, and the old file
    // then stays as it was.
    void SaveToFile(const std::string& path, const std::string& data);
    // Never raises; ValidKeyFile tells whether the file was a valid container, Fault and
    // FaultText why not.
    void LoadFromFile(const std::string& path);
    void Clear();

    const std::string& Data() const { return data_; }
    bool ValidKeyFile() const { return validKeyFile_; }
    TProtectorFault Fault() const { return fault_; }
    // "Invalid file size!", "Invalid CRC!", "Invalid compression data!", "Data beyond the
    // limit!", "Invalid file ID!" or the file error; empty when the load passed every check.
    const std::string& FaultText() const { return faultText_; }
    const TProtectorHeader& Header() const { return header_; }

    // Mixed into every payload byte; an empty key leaves the payload unmixed.
    std::string Key;
    // Written in front of the data when UseFileID is on, and expected there on loading.
    std::string FileID;
    bool UseFileID = false;
    // On loading, take the file identification from the file instead of comparing it.
    bool PassiveFileID = false;
    // On saving, compress the data; loading follows the file's own header.
    bool CompressData = false;
    // When not 0, a compressed payload that inflates beyond this many bytes is refused (OverLimit)
    // as soon as its inflated part would pass the bound.
    uint64_t MaxDataSize = 0;

private:
    void LoadChecked(const std::string& path);
    std::string UnmixBody(const uint8_t* body) const;
    void DecompressData();
    void TakeFileID();
    [[noreturn]] void Fail(TProtectorFault fault, const char* text);

    std::string data_;
    bool validKeyFile_ = false;
    TProtectorFault fault_ = TProtectorFault::None;
    std::string faultText_;
    TProtectorHeader header_;
};

// The payload of a container body: per byte, its pad byte XOR its mixed byte XOR the key's byte
// at that position (the key repeats; an empty key mixes nothing). `pairs` holds 2 * count bytes.
std::string UnmixProtectedPairs(const uint8_t* pairs, size_t count, const std::string& key);

// The key of the configuration program's system, network and modem files ([Keys] SystemFileKey of
// Suite.ini, with the suite's own default).
std::string SystemFileProtectorKey();
