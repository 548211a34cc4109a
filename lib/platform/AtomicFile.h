#pragma once
// Whole-file reads, and writes that never leave a half-written file behind.
#include <string>

// Writes bytes to path through a new temporary file in the same folder: every write is checked,
// the data is flushed to disk, and the temporary file is renamed over the target (a symbolic
// link is followed, so the file it points to is replaced). The new file keeps the mode of the
// file it replaces. On any failure the temporary file is removed, the old file stays as it was,
// false is returned and *error (when given) says what failed and why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

enum class TFileReadResult { Read, Missing, Failed };

// Reads the whole file into bytes. Missing: there is no file of that name; Failed: it exists but
// cannot be read, or is not a regular file (a folder, a FIFO, a device: reading one could block
// for ever); *error, when given, says why.
TFileReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::string* error);
