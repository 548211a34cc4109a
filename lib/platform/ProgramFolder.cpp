/*
 * Finds the folder of the running executable through /proc, unless an override is set. The
 * override is guarded by a lock and consulted on each call, so a change takes effect at once; an
 * empty override means none.
 */
#include "ProgramFolder.h"

#include "Exception.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex folderLock;
std::string folderOverride;

std::string WithTrailingSlash(const std::string& folder)
{
    return (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
    // treated as too long.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        throw Exception(std::string("Cannot find the program's folder: ") + (length < 0 ? std::strerror(errno) : "path too long"));
    std::string path(buffer, static_cast<size_t>(length));
    // A program file replaced while it runs (a rebuild) is reported with this suffix.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

} // namespace

std::string ProgramFolder()
{
    {
        std::lock_guard<std::mutex> guard(folderLock);
        if (!folderOverride.empty())
            return folderOverride;
    }
    const std::string path = ExecutablePath();
    // Keeps the slash: "/opt/app/tool" gives "/opt/app/".
    return path.substr(0, path.rfind('/') + 1);
}

void SetProgramFolderForTests(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(folderLock);
    // Emptiness is tested first, since adding a slash to an empty text would make the override
    // "/".
    folderOverride = folder.empty() ? std::string() : WithTrailingSlash(folder);
}
