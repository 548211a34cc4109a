/*
 * Opens both ends of a pseudo-terminal and passes bytes between a peer and whatever opens the
 * device path. The constructor either acquires both handles or throws with none left open, and the
 * destructor closes them. Send and Receive work on the non-blocking peer handle; each fixes one
 * deadline at its start and shares it over all its rounds, sleeping in WaitReady between
 * transfers.
 */
#include "SerialDevicePty.h"

#include "Exception.h"
#include "SerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    // Rounds down to whole milliseconds. A deadline already passed must give 0, since poll takes a
    // negative timeout as a wait without limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the handle to become ready; false when the time ran out.
bool WaitReady(int handle, short events, std::chrono::steady_clock::time_point deadline)
{
    pollfd wait {handle, events, 0};
    int result = 0;
    do {
        // The time left is worked out anew each round, so signals that interrupt poll do not
        // lengthen the wait.
        result = poll(&wait, 1, MillisecondsUntil(deadline));
    } while (result < 0 && errno == EINTR);
    // poll also reports POLLHUP and POLLERR unasked; either of them alone counts as not ready.
    return result > 0 && (wait.revents & events) != 0;
}

} // namespace

SerialDevicePty::SerialDevicePty()
{
    FPeer = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[PATH_MAX] = {};
    if (FPeer < 0 || grantpt(FPeer) != 0 || unlockpt(FPeer) != 0 || ptsname_r(FPeer, name, sizeof name) != 0) {
        // Saved first because close may overwrite errno. The destructor does not run after a
        // throwing constructor, so the handle is closed here.
        const int error = errno;
        if (FPeer >= 0)
            close(FPeer);
        throw Exception("No pseudo-terminal available (" + SystemErrorText(error) + ")");
    }
    FDevicePath = name;
    FDeviceHold = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FDeviceHold < 0) {
        const int error = errno;
        close(FPeer);
        throw Exception("Cannot open " + FDevicePath + " (" + SystemErrorText(error) + ")");
    }
}

SerialDevicePty::~SerialDevicePty()
{
    close(FDeviceHold);
    close(FPeer);
}

bool SerialDevicePty::Send(const std::string& bytes, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The terminal may take only part of the bytes; the next round goes on from there.
        const ssize_t result = write(FPeer, bytes.data() + sent, bytes.size() - sent);
        if (result > 0)
            sent += static_cast<size_t>(result);
        else if (result < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!WaitReady(FPeer, POLLOUT, deadline))
            return false;
    }
    return true;
}

std::string SerialDevicePty::Receive(size_t count, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string received;
    char buffer[4096];
    while (received.size() < count && WaitReady(FPeer, POLLIN, deadline)) {
        // Asks for no more than is missing: with count 5000, at most 4096 and then at most the
        // remainder, so surplus input stays queued for the next call.
        const ssize_t result = read(FPeer, buffer, std::min(sizeof buffer, count - received.size()));
        if (result > 0)
            received.append(buffer, static_cast<size_t>(result));
        else if (result < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return received;
}
