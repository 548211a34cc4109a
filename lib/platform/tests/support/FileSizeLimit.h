#pragma once
// Makes writes beyond a file size fail with EFBIG for as long as it lives: a real write failure
// that, unlike permissions, also stops root.
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    struct rlimit Old {};
    struct sigaction OldAction {};
};
