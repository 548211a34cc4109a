#include "FileTools.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name is drawn again only while the drawn one is taken; this bounds a folder that fills up.
constexpr int kTempNameTries = 1000;

// Its own generator, so that the process's std::rand sequence stays as it was.
std::mt19937& TempNameGenerator()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// A write-protected file: no write permission for anyone, or none for us. The first also holds for
// root, who may write anything.
bool IsWriteProtected(const std::string& fileName)
{
    struct stat info;
    if (stat(fileName.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || access(fileName.c_str(), W_OK) != 0;
}

} // namespace

std::string GetUniqueTempFileName(const std::string& folder)
{
    std::uniform_int_distribution<int> number(1, 99999999);
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        const std::string name = folder + "temp_filter_file" + IntToStr(number(TempNameGenerator())) + ".tmp";
        const int handle = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            close(handle);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

bool SaveTextSafely(const std::string& fileName, const std::string& text)
{
    if (IsWriteProtected(fileName)) {
        TiraxBase::ShowInfoMessage("File is write protected");
        return false;
    }
    return WriteFileAtomically(fileName, text, nullptr);
}

void AppendLineToFile(const std::string& fileName, const std::string& text)
{
    std::ofstream file(fileName, std::ios::binary | std::ios::app);
    if (!file)
        throw Exception("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    file << text << "\r\n";
    file.close();
    if (!file)
        throw Exception("Cannot write to file \"" + fileName + "\". " + std::strerror(errno));
}

bool RenameFileWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails when the name is taken.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    if (unlink(from.c_str()) == 0)
        return true;
    unlink(to.c_str());
    return false;
}
