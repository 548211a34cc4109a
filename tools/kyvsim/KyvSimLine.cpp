/*
 * Moves bytes between the simulator and its clients. The pseudo-terminal line runs its own thread,
 * which polls the terminal together with a wake event and passes what it reads to a callback; Stop
 * signals that event, which also ends a waiting write. The TCP line wraps a connection that others
 * read, and adds a lock so that closing and writing do not overlap.
 */
#include "KyvSimLine.h"

#include "Exception.h"
#include "SerialDevice.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0, since a negative time-out would make poll wait without end.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Frames must cross the terminal unchanged whatever the client sets: no echo, no line editing.
void MakeRaw(int handle)
{
    termios settings {};
    if (tcgetattr(handle, &settings) != 0)
        throw Exception("Cannot read the pseudo-terminal's settings (" + SystemErrorText(errno) + ")");
    cfmakeraw(&settings);
    if (tcsetattr(handle, TCSANOW, &settings) != 0)
        throw Exception("Cannot set the pseudo-terminal to raw mode (" + SystemErrorText(errno) + ")");
}

} // namespace

TKyvSimPtyLine::TKyvSimPtyLine() : TKyvSimLine(0)
{
    MakeRaw(Pty.DeviceHandle());
    // Non-blocking, so the write in Stop cannot hang.
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (WakeFd < 0)
        throw Exception("Cannot make an event for the pseudo-terminal (" + SystemErrorText(errno) + ")");
}

TKyvSimPtyLine::~TKyvSimPtyLine()
{
    // The reading thread polls WakeFd, so it has to be joined before the event is closed.
    Stop();
    close(WakeFd);
}

// Call it once: assigning over a running std::thread terminates the program.
void TKyvSimPtyLine::Start(std::function<void(const std::string&)> onBytes)
{
    Reader = std::thread([this, onBytes = std::move(onBytes)] { ReadLoop(onBytes); });
}

// The reader may be sleeping in either of two places, so both the condition and the event are
// signalled. The event is never read back, so it stays readable for later waits. Not for use
// inside onBytes, where the thread would join itself.
void TKyvSimPtyLine::Stop()
{
    {
        std::lock_guard<std::mutex> guard(HoldLock);
        Stopping = true;
    }
    HoldChanged.notify_all();
    const uint64_t one = 1;
    if (write(WakeFd, &one, sizeof one) < 0) {
        // Only a counter at its limit refuses, and that one is readable already.
    }
    if (Reader.joinable())
        Reader.join();
}

void TKyvSimPtyLine::HoldReading(bool held)
{
    {
        std::lock_guard<std::mutex> guard(HoldLock);
        Held = held;
    }
    HoldChanged.notify_all();
}

bool TKyvSimPtyLine::WaitReady(short events, int timeoutMs) const
{
    pollfd waits[2] = {{Pty.PeerHandle(), events, 0}, {WakeFd, POLLIN, 0}};
    int result = 0;
    do {
        result = poll(waits, 2, timeoutMs);
    } while (result < 0 && errno == EINTR);
    // A stop wins over ready bytes. Hang-up and error count as ready, so that the following read
    // or write reports them.
    return result > 0 && waits[1].revents == 0 && (waits[0].revents & (events | POLLHUP | POLLERR)) != 0;
}

void TKyvSimPtyLine::ReadLoop(const std::function<void(const std::string&)>& onBytes)
{
    char buffer[4096];
    for (;;) {
        if (!WaitReady(POLLIN, -1)) {
            // With no time-out, a false result means a stop or a failed poll; this look without
            // waiting tells which.
            pollfd wake {WakeFd, POLLIN, 0};
            if (poll(&wake, 1, 0) > 0)
                return;
            continue;
        }
        {
            std::unique_lock<std::mutex> guard(HoldLock);
            HoldChanged.wait(guard, [this] { return !Held || Stopping; });
            if (Stopping)
                return;
        }
        const ssize_t count = read(Pty.PeerHandle(), buffer, sizeof buffer);
        if (count > 0) {
            // HoldLock is released by now, so the callback may call HoldReading.
            onBytes(std::string(buffer, static_cast<size_t>(count)));
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            // The device end is held open, so this is a passing state (a hang-up while a client
            // closes); look again shortly rather than spin.
            pollfd wake {WakeFd, POLLIN, 0};
            if (poll(&wake, 1, 100) > 0)
                return;
        }
    }
}

bool TKyvSimPtyLine::Write(const std::string& bytes)
{
    // One deadline covers the whole write, not each piece.
    const auto deadline = Clock::now() + std::chrono::milliseconds(Unread ? 0 : WriteTimeoutMs);
    size_t sent = 0;
    // Set ahead of the loop, so that each failing return leaves it true and the next write does
    // not wait. Part of the bytes may have gone out by then.
    Unread = true;
    while (sent < bytes.size()) {
        const ssize_t result = write(Pty.PeerHandle(), bytes.data() + sent, bytes.size() - sent);
        if (result > 0)
            sent += static_cast<size_t>(result);
        else if (result < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!WaitReady(POLLOUT, MillisecondsUntil(deadline)))
            return false;
    }
    Unread = false;
    return true;
}

bool TKyvSimTcpLine::Write(const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(WriteLock);
    if (Closed)
        return false;
    try {
        Connection.Write(bytes);
        return true;
    } catch (const ETcpError&) {
        return false;
    }
}

void TKyvSimTcpLine::Close()
{
    // Disconnects before taking the lock: a write stuck in the connection holds WriteLock, and
    // Close would wait behind it.
    Connection.Disconnect();
    std::lock_guard<std::mutex> guard(WriteLock);
    Closed = true;
}
