/*
 * Keeps a byte string and a read position, and moves whole files in and out of it. Appending
 * leaves the position at the end, so a reader must call SetPosition before reading what was
 * appended, while loading a file puts it at the start. The static file functions work without a
 * stream; LoadFromFile and SaveToFile go through them. Failures reported by the file layer become
 * Exceptions with the path in their text.
 */
#include "StreamString.h"

#include "AtomicFile.h"
#include "Exception.h"

#include <algorithm>
#include <cstring>
#include <utility>

void TStreamString::Clear()
{
    bytes_.clear();
    position_ = 0;
}

void TStreamString::AppendBytes(const void* bytes, size_t count)
{
    // With a count of 0 the pointer is not used.
    if (count > 0)
        bytes_.append(static_cast<const char*>(bytes), count);
    position_ = bytes_.size();
}

void TStreamString::AppendBytesWithin(const void* bytes, size_t count, size_t mostSize)
{
    const size_t needed = bytes_.size() + count;
    // With a bound of 100, a full buffer of 20 bytes that needs one more grows to 40, but a full
    // one of 40 goes straight to 100, because 80 is above half the bound. Past the bound nothing
    // is reserved and the plain append decides the growth.
    if (needed > bytes_.capacity() && needed <= mostSize) {
        const size_t doubled = std::max(needed, 2 * bytes_.capacity());
        // Where the step after this one would pass the bound, this one goes to the bound: the
        // last copy then moves at most half the bound.
        bytes_.reserve(doubled > mostSize / 2 ? mostSize : doubled);
    }
    AppendBytes(bytes, count);
}

void TStreamString::AppendText(const std::string& text)
{
    AppendBytes(text.data(), text.size());
}

std::string TStreamString::GetText()
{
    position_ = bytes_.size();
    return bytes_;
}

std::string TStreamString::TakeText()
{
    position_ = 0;
    // The exchange puts a new empty string in place; a merely moved-from string would have
    // unspecified content.
    return std::exchange(bytes_, std::string());
}

size_t TStreamString::ReadBytes(void* buffer, size_t count)
{
    // SetPosition accepts any offset, so this test must come before the subtraction, which would
    // otherwise wrap to a huge count.
    if (position_ >= bytes_.size())
        return 0;
    const size_t available = std::min(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, available);
    position_ += available;
    return available;
}

uint8_t TStreamString::GetByte(size_t offset)
{
    // A successful read leaves the position one past the offset; a failed one leaves it at the
    // offset.
    position_ = offset;
    uint8_t byte = 0;
    if (ReadBytes(&byte, 1) != 1)
        throw Exception("Stream read error");
    return byte;
}

namespace {

void RaiseUnlessRead(TFileReadResult result, const std::string& path, const std::string& error)
{
    switch (result) {
    case TFileReadResult::Read:
        return;
    case TFileReadResult::Missing:
        // A missing file gets this fixed wording; the error text is used only for other failures.
        throw Exception("Cannot open file \"" + path + "\". No such file or directory");
    case TFileReadResult::Failed:
        throw Exception("Cannot open file \"" + path + "\". " + error);
    }
}

[[noreturn]] void RaiseNotCreated(const std::string& path, const std::string& error)
{
    throw Exception("Cannot create file \"" + path + "\". " + error);
}

} // namespace

std::string TStreamString::ReadFile(const std::string& path)
{
    std::string bytes;
    std::string error;
    // error is passed by reference, so the text that ReadWholeFile stores in it is there when
    // RaiseUnlessRead runs.
    RaiseUnlessRead(ReadWholeFile(path, bytes, &error), path, error);
    return bytes;
}

void TStreamString::ReadFilePieces(const std::string& path, size_t pieceSize,
                                   const std::function<void(std::string_view)>& piece)
{
    std::string error;
    RaiseUnlessRead(ReadFileInPieces(path, pieceSize, piece, &error), path, error);
}

void TStreamString::WriteFile(const std::string& path, const std::string& bytes)
{
    std::string error;
    if (!WriteFileAtomically(path, bytes, &error))
        RaiseNotCreated(path, error);
}

void TStreamString::WriteFilePieces(const std::string& path, const std::function<void(const TPieceWriter&)>& produce)
{
    TAtomicFileWriter file(path);
    std::string error;
    if (!file.Open(&error))
        RaiseNotCreated(path, error);
    produce([&file, &path](std::string_view piece) {
        // A failed piece raises out of produce, and unless produce catches it Commit is not
        // reached.
        std::string error;
        if (!file.Write(piece, &error))
            RaiseNotCreated(path, error);
    });
    if (!file.Commit(&error))
        RaiseNotCreated(path, error);
}

void TStreamString::LoadFromFile(const std::string& path)
{
    // A raise leaves before the assignment, which is what keeps the old content and position.
    bytes_ = ReadFile(path);
    position_ = 0;
}

void TStreamString::SaveToFile(const std::string& path) const
{
    WriteFile(path, bytes_);
}
