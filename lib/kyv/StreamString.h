#pragma once
// A growable in-memory byte stream with a current position and text access; the compressor and
// the protected-file container do their work in it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TStreamString
{
public:
    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    void Clear();
    // Any offset is accepted; reading beyond the end gives nothing.
    void SetPosition(size_t position) { position_ = position; }

    void AppendBytes(const void* bytes, size_t count);
    // The same for a stream that never grows beyond mostSize bytes: its memory grows by doubling
    // only while that stays well below mostSize and then by one step to mostSize, so that it never
    // holds an old buffer and a new one of twice the size (near twice mostSize) at once. Beyond
    // mostSize it grows as AppendBytes does.
    void AppendBytesWithin(const void* bytes, size_t count, size_t mostSize);
    void AppendText(const std::string& text);
    // The whole content, zero bytes included; leaves the position at the end.
    std::string GetText();
    // The same without a copy: the content moves out and the stream is left empty.
    std::string TakeText();
    // Reads up to count bytes from the position on; returns how many it read.
    size_t ReadBytes(void* buffer, size_t count);
    // Raises Exception "Stream read error" for an offset at or beyond the end.
    uint8_t GetByte(size_t offset);

    uint8_t* Memory() { return reinterpret_cast<uint8_t*>(bytes_.data()); }
    const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }

    // Raises Exception when the file cannot be read; the content is then unchanged.
    void LoadFromFile(const std::string& path);
    // The whole file as LoadFromFile reads it, without a stream; raises what LoadFromFile raises.
    static std::string ReadFile(const std::string& path);
    // The file as ReadFile reads it, handed to piece as it is read (at most pieceSize bytes at a
    // time); raises what ReadFile raises, after some pieces when a read fails part way.
    static void ReadFilePieces(const std::string& path, size_t pieceSize,
                               const std::function<void(std::string_view)>& piece);
    // Replaces the file as SaveToFile does, from bytes held elsewhere; raises what it raises.
    static void WriteFile(const std::string& path, const std::string& bytes);
    // The same from pieces: produce gets a function that appends a piece to the new file (and
    // raises when that fails); the file is replaced once produce returns.
    using TPieceWriter = std::function<void(std::string_view)>;
    static void WriteFilePieces(const std::string& path, const std::function<void(const TPieceWriter&)>& produce);
    // Replaces the file as a whole: a failed save raises and leaves the old file as it was.
    void SaveToFile(const std::string& path) const;

private:
    // Held as text, so that TakeText hands it over without a copy.
    std::string bytes_;
    size_t position_ = 0;
};
