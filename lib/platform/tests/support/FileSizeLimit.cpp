#include "FileSizeLimit.h"

#include <stdexcept>

TFileSizeLimit::TFileSizeLimit(rlim_t bytes)
{
    // Without this the process would be killed instead of seeing the failed write.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &OldAction);
    getrlimit(RLIMIT_FSIZE, &Old);
    struct rlimit limit = Old;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        sigaction(SIGXFSZ, &OldAction, nullptr);
        throw std::runtime_error("Cannot limit the file size");
    }
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &Old);
    sigaction(SIGXFSZ, &OldAction, nullptr);
}
