/*
 * Finds the per-user configuration folder from the environment and creates folder paths one level
 * at a time.
 */
#include "ConfigFolder.h"

#include "Exception.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

std::string TiraxConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/tirax";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/tirax";
}

void EnsureFolderExists(const std::string& path)
{
    if (path.empty())
        return;
    // Starting at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b". A level that already
    // exists is accepted.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw Exception("Cannot create folder " + part + ": " + std::strerror(errno));
    }
}
