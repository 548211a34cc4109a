#include "NonBlockingOutput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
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

// Room kept free of lines for the notice that may follow them, so that the notice always fits.
const size_t kNoticeRoom = DroppedLine(SIZE_MAX).size();

} // namespace

TNonBlockingOutput::TNonBlockingOutput(int fd, std::chrono::milliseconds readerPatience)
    : FFd(fd), FReaderPatience(readerPatience)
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

// The bound applies to what the output leaves waiting, not to the batch: a batch larger than the
// bound is written as it fills, so a file or a reader that keeps up gets all of it.
void TNonBlockingOutput::WriteLines(const std::vector<std::string>& lines)
{
    TBatch batch{std::chrono::steady_clock::now() + FReaderPatience, false};
    for (const std::string& line : lines) {
        if (!MakeRoom(line.size() + 1, batch)) {
            ++FDropped;
            continue;
        }
        NoteDropped();
        FPending += line;
        FPending += '\n';
        FNoticeAt = std::string::npos;
    }
    NoteDropped();
    Flush();
}

void TNonBlockingOutput::Drain(std::chrono::milliseconds bound)
{
    NoteDropped();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!Flush()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitWritable(static_cast<int>(left.count())))
            return;
    }
}

bool TNonBlockingOutput::MakeRoom(size_t bytes, TBatch& batch)
{
    const auto fits = [&] { return FPending.size() + bytes + kNoticeRoom <= PendingLimit; };
    if (batch.OutputHeld)
        return fits();
    while (!fits()) {
        const size_t waiting = FPending.size();
        Flush();
        if (FPending.size() < waiting)
            FReaderStuck = false;
        // A line longer than the bound waits alone.
        if (fits() || FPending.empty())
            return true;
        if (FBroken || FReaderStuck) {
            batch.OutputHeld = true;
            return false;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(batch.Deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitWritable(static_cast<int>(left.count()))) {
            FReaderStuck = true;
            batch.OutputHeld = true;
            return false;
        }
    }
    return true;
}

void TNonBlockingOutput::NoteDropped()
{
    if (FDropped == 0)
        return;
    if (FNoticeAt != std::string::npos) {
        FPending.erase(FNoticeAt);
    } else {
        FNoticeAt = FPending.size();
        FNoticeCount = 0;
    }
    FNoticeCount += FDropped;
    FDropped = 0;
    FPending += DroppedLine(FNoticeCount);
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
    if (FNoticeAt != std::string::npos)
        FNoticeAt = done > FNoticeAt ? std::string::npos : FNoticeAt - done;
    if (FBroken) {
        FPending.clear();
        FNoticeAt = std::string::npos;
    }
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
