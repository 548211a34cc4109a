/*
 * Opens a TCP link to a named host and hands the connected socket to the base class. Connect drops
 * the old link, resolves the name and tries the addresses in order against one shared deadline.
 * TryConnect reports errno values instead of throwing, so that Connect can go on to the next
 * address and choose the exception at the end.
 */
#include "TcpClient.h"

#include "MainThreadWait.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Ties the getaddrinfo list to a scope, so Connect may return or throw halfway through walking it.
struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

AddressList Resolve(const std::string& host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    // A temporary resolver failure (EAI_AGAIN) is reported as host not found as well, so callers
    // cannot tell it from a wrong name.
    if (result == EAI_NONAME || result == EAI_NODATA || result == EAI_FAIL || result == EAI_AGAIN)
        throw ETcpHostNotFound("Host not found: " + host);
    if (result != 0)
        throw ETcpError("Cannot resolve " + host + ": " + gai_strerror(result));
    return AddressList(list);
}

// The error of one connect attempt; 0 on success (the socket is then in `fd`).
int TryConnect(const addrinfo& address, SteadyClock::time_point deadline, bool limited, int& fd)
{
    fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0)
        return errno;
    int error = 0;
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        // A non-blocking or interrupted connect goes on in the background. Once the socket turns
        // writable, SO_ERROR holds the outcome, and 0 ends the loop as success.
        while (error == EINPROGRESS || error == EINTR) {
            int waitMs = -1;
            if (limited) {
                // Rounds up, so 0.3 ms left waits 1 ms instead of giving up early; a deadline
                // already past still gets one look with 0.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
                waitMs = left > 0 ? static_cast<int>(left) : 0;
            }
            pollfd wait{fd, POLLOUT, 0};
            const int ready = PollKeepingMainThreadAlive(&wait, 1, waitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                error = ready == 0 ? ETIMEDOUT : errno;
                break;
            }
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        close(fd);
        fd = -1;
        return error;
    }
    // Goes back to blocking mode, which the unlimited Write relies on: it treats EAGAIN as a
    // failure.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 0;
}

} // namespace

void TTcpClient::Connect(const std::string& host, uint16_t port, int timeoutMs)
{
    Disconnect();
    const std::string name = host.empty() ? "localhost" : host;
    const AddressList addresses = Resolve(name, port);
    const bool limited = timeoutMs > 0;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    bool refused = false;
    int lastError = 0;
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
        int fd = -1;
        lastError = TryConnect(*address, deadline, limited, fd);
        if (lastError == 0) {
            Attach(fd);
            return;
        }
        // A refusal is remembered over later errors: if the first address refuses and the second
        // is unreachable, the caller still gets ETcpConnectionRefused.
        refused = refused || lastError == ECONNREFUSED;
        // The addresses share one deadline, so after a time-out there is normally nothing left for
        // the next.
        if (lastError == ETIMEDOUT)
            break;
    }
    const std::string target = name + ":" + std::to_string(port);
    if (refused)
        throw ETcpConnectionRefused("Connection refused by " + target);
    if (lastError == ETIMEDOUT)
        throw ETcpTimeout("Connect to " + target + " timed out");
    throw ETcpError("Cannot connect to " + target + ": " + std::strerror(lastError));
}
