#pragma once
// Whole-file reads, and writes that never leave a half-written file behind.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Writes bytes to path through a new temporary file in the same folder: every write is checked,
// the data is flushed to disk, and the temporary file is renamed over the target (a symbolic
// link is followed, so the file it points to is replaced). The new file keeps the mode of the
// file it replaces. On any failure the temporary file is removed, the old file stays as it was,
// false is returned and *error (when given) says what failed and why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

// The same written piece by piece, so that a large file need not be held whole: Open, Write as
// often as needed, Commit. Each step returns false and says why in *error (when given) on
// failure; the temporary file is then gone and the old file stays as it was, as it does when the
// writer is destroyed without a successful Commit.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(std::string path);
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;
    ~TAtomicFileWriter();

    bool Open(std::string* error);
    bool Write(std::string_view bytes, std::string* error);
    bool Commit(std::string* error);

private:
    bool Abandon(const char* step, int code, std::string* error);

    std::string path_;
    std::string target_;
    std::string temporary_;
    int handle_ = -1;
};

enum class TFileReadResult { Read, Missing, Failed };

// Reads the whole file into bytes. Missing: there is no file of that name; Failed: it exists but
// cannot be read, or is not a regular file (a folder, a FIFO, a device: reading one could block
// for ever); *error, when given, says why.
TFileReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::string* error);

// The same, handing the bytes to piece as they are read (pieces of at most pieceSize bytes), so
// that a large file need not be held whole. A failure part way (Failed) comes after some pieces.
TFileReadResult ReadFileInPieces(const std::string& path, size_t pieceSize,
                                 const std::function<void(std::string_view)>& piece, std::string* error);
