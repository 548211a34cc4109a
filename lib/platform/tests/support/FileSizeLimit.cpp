#include "FileSizeLimit.h"

#include <csignal>
#include <stdexcept>

TFileSizeLimit::TFileSizeLimit(rlim_t bytes)
{
    // Without this the process would be killed instead of seeing the failed write.
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &Old);
    struct rlimit limit = Old;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("Cannot limit the file size");
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
}
