/*
 * Replaces files by way of a temporary file and a rename, and reads regular files whole or in
 * pieces. A writer goes through Open, any number of Write calls and Commit; handle_ is valid while
 * writing is possible, and temporary_ is non-empty while there is a file to clean up. A failing
 * step after Open has created the file goes through Abandon, which clears both, so later calls
 * fail with EBADF. Reading whole is built on reading in pieces, so both refuse the same kinds of
 * file.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A file directly under the root keeps "/" as its folder, where the substring would be empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns false in every case, so callers can report and leave in one statement.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

std::string Reason(const std::string& path, const char* step, int code)
{
    return "Cannot save " + path + " (" + step + "): " + std::strerror(code);
}

// The mode a plain new file would get: 0666 less the process's umask. Read from /proc because
// umask() itself can only be read by changing it, which would race with other threads.
mode_t NewFileMode()
{
    // Used when /proc cannot be read or has no such line; it gives mode 0644.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The value is octal: a umask of 0027 gives 0666 & ~0027 = 0640.
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::string ResolveTarget(const std::string& path)
{
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and never report one.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A single write may take only part of the data: if 4096 of 10000 bytes go out, the next call
// starts at offset 4096 with 5904 left.
bool WriteAll(int handle, std::string_view bytes, int& code)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(handle, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A result of zero sets no errno, so it is reported as a full disk rather than with a
            // stale code.
            code = written < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be flushed does not undo the save.
void FlushFolder(const std::string& folder)
{
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    fsync(handle);
    close(handle);
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(std::string path) : path_(std::move(path)) {}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (!temporary_.empty())
        Abandon("", 0, nullptr);
}

bool TAtomicFileWriter::Open(std::string* error)
{
    target_ = ResolveTarget(path_);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string pattern = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    handle_ = mkostemp(name.data(), O_CLOEXEC);
    if (handle_ < 0)
        return Fail(error, Reason(path_, "creating a temporary file", errno));
    temporary_ = name.data();
    struct stat old {};
    // mkostemp creates the file with mode 0600, so the old file's permission bits, or those of a
    // plain new file, have to be set explicitly.
    const mode_t mode = stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (fchmod(handle_, mode) != 0)
        return Abandon("setting the file mode", errno, error);
    return true;
}

bool TAtomicFileWriter::Write(std::string_view bytes, std::string* error)
{
    if (handle_ < 0)
        return Fail(error, Reason(path_, "writing", EBADF));
    int code = 0;
    if (!WriteAll(handle_, bytes, code))
        return Abandon("writing", code, error);
    return true;
}

bool TAtomicFileWriter::Commit(std::string* error)
{
    if (handle_ < 0)
        return Fail(error, Reason(path_, "writing", EBADF));
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content.
    if (fsync(handle_) != 0)
        return Abandon("flushing to disk", errno, error);
    const int closed = close(handle_);
    // Cleared before the result is checked: Linux releases the descriptor even when close fails,
    // and Abandon must not close a number that another thread may have reused.
    handle_ = -1;
    if (closed != 0)
        return Abandon("closing", errno, error);
    if (rename(temporary_.c_str(), target_.c_str()) != 0)
        return Abandon("replacing the file", errno, error);
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // remove it.
    temporary_.clear();
    FlushFolder(FolderOf(target_));
    return true;
}

// Takes the error code by value, since close and unlink here may change errno before the message
// is built.
bool TAtomicFileWriter::Abandon(const char* step, int code, std::string* error)
{
    if (handle_ >= 0)
        close(handle_);
    handle_ = -1;
    unlink(temporary_.c_str());
    temporary_.clear();
    return Fail(error, Reason(path_, step, code));
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    TAtomicFileWriter file(path);
    // The first failing step ends the chain with its own message, so a later step cannot overwrite
    // it.
    return file.Open(error) && file.Write(bytes, error) && file.Commit(error);
}

TFileReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::string* error)
{
    bytes.clear();
    struct stat info {};
    // Only a size hint to avoid regrowing; the reading itself goes on to the end of the file,
    // whatever its size by then.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<size_t>(info.st_size));
    const TFileReadResult result =
        ReadFileInPieces(path, 1 << 20, [&bytes](std::string_view piece) { bytes.append(piece); }, error);
    // A failure part way has already appended pieces, which callers must not take for the file.
    if (result != TFileReadResult::Read)
        bytes.clear();
    return result;
}

TFileReadResult ReadFileInPieces(const std::string& path, size_t pieceSize,
                                 const std::function<void(std::string_view)>& piece, std::string* error)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0) {
        if (errno == ENOENT)
            return TFileReadResult::Missing;
        if (error)
            *error = "Cannot read " + path + ": " + std::strerror(errno);
        return TFileReadResult::Failed;
    }
    struct stat info {};
    // Checked on the open handle, so the answer is about the very file that is read even if the
    // path changes meanwhile.
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = "Cannot read " + path + ": " + (S_ISDIR(info.st_mode) ? "it is a folder" : "not a regular file");
        close(handle);
        return TFileReadResult::Failed;
    }
    // At least one byte, because a read of size zero returns 0 and would look like the end of the
    // file.
    std::vector<char> buffer(pieceSize > 0 ? pieceSize : 1);
    for (;;) {
        const ssize_t count = read(handle, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            if (error)
                *error = "Cannot read " + path + ": " + std::strerror(errno);
            close(handle);
            return TFileReadResult::Failed;
        }
        if (count == 0)
            break;
        try {
            // The view points into buffer, which the next read overwrites, so the callback must
            // copy what it wants to keep.
            piece(std::string_view(buffer.data(), static_cast<size_t>(count)));
        } catch (...) {
            // The handle is a plain number with no owner, so it is closed here before the
            // callback's exception travels on.
            close(handle);
            throw;
        }
    }
    close(handle);
    return TFileReadResult::Read;
}
