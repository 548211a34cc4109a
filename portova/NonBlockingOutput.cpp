#include "NonBlockingOutput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DroppedLine(size_t count)
{
    return "(" + std::to_string(count) + " log lines were dropped: the output was not read)\n";
}

} // namespace

TNonBlockingOutput::TNonBlockingOutput(int fd) : FFd(fd)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        return;
    if (S_ISSOCK(info.st_mode)) {
        FSocket = true;
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        // A new open file description: O_NONBLOCK on the shared one would reach the shell too.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            FFd = own;
            FOwnFd = true;
        } else {
            FPollFirst = true;
        }
    }
}

TNonBlockingOutput::~TNonBlockingOutput()
{
    if (FOwnFd)
        close(FFd);
}

void TNonBlockingOutput::WriteLines(const std::vector<std::string>& lines)
{
    Flush();
    for (const std::string& line : lines) {
        const size_t notice = FDropped > 0 ? DroppedLine(FDropped).size() : 0;
        if (FPending.size() + notice + line.size() + 1 > PendingLimit) {
            ++FDropped;
            continue;
        }
        if (FDropped > 0) {
            FPending += DroppedLine(FDropped);
            FDropped = 0;
        }
        FPending += line;
        FPending += '\n';
    }
    Flush();
}

void TNonBlockingOutput::Drain(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!Flush()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitWritable(static_cast<int>(left.count())))
            return;
    }
}

bool TNonBlockingOutput::Flush()
{
    size_t done = 0;
    while (done < FPending.size()) {
        const size_t written = WriteSome(FPending.data() + done, FPending.size() - done);
        if (written == 0)
            break;
        done += written;
    }
    FPending.erase(0, done);
    if (FBroken)
        FPending.clear();
    return FPending.empty();
}

size_t TNonBlockingOutput::WriteSome(const char* bytes, size_t count)
{
    if (FPollFirst) {
        if (!WaitWritable(0))
            return 0;
        count = std::min<size_t>(count, PIPE_BUF);
    }
    for (;;) {
        const ssize_t written =
            FSocket ? send(FFd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL) : write(FFd, bytes, count);
        if (written >= 0)
            return static_cast<size_t>(written);
        if (errno == EINTR)
            continue;
        // An output that has gone (its reader closed it) will never take anything.
        FBroken = errno != EAGAIN && errno != EWOULDBLOCK;
        return 0;
    }
}

bool TNonBlockingOutput::WaitWritable(int timeoutMs) const
{
    pollfd wait{FFd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = poll(&wait, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (wait.revents & POLLOUT) != 0;
}
