/*
 * Runs one connected socket that several threads may use at once. The read methods first take from
 * the buffer and call Fill for more until a deadline fixed at their start. Reads and writes hold a
 * SocketUse, which counts them under stateLock_; Disconnect only shuts a busy socket down, and the
 * last use closes it. Attach moves a busy old socket to retired_ with its count. Writers take
 * writeLock_ first and stateLock_ after it, and stateLock_ is not held across a blocking wait, so
 * that Disconnect can always get in.
 */
#include "TcpConnection.h"

#include "MainThread.h"
#include "MainThreadWait.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 4096;

// Callers compute this once per call, so that several waits share one limit. The maximum time
// point marks "no limit" and must not have anything added to it.
std::chrono::steady_clock::time_point DeadlineAfter(int timeoutMs)
{
    if (timeoutMs < 0)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds for poll(): -1 without limit, rounded up so that a wait never ends early.
int PollTimeout(std::chrono::steady_clock::time_point deadline)
{
    if (deadline == std::chrono::steady_clock::time_point::max())
        return -1;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

bool IsClosedError(int error)
{
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ESHUTDOWN || error == ECONNABORTED;
}

// Sorts errors that mean a lost link into ETcpConnectionClosed, so callers can tell an ended
// connection from other failures.
[[noreturn]] void ThrowSocketError(const char* what, int error)
{
    if (IsClosedError(error))
        throw ETcpConnectionClosed("Connection closed");
    throw ETcpError(std::string(what) + ": " + std::strerror(error));
}

bool IsLoopback(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr) && v6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

} // namespace

// Keeps the socket open while a read or write uses it outside the state lock; a Disconnect in
// the meantime only shuts it down, and the last use closes it.
class TTcpConnection::SocketUse {
public:
    explicit SocketUse(TTcpConnection& connection) : connection_(connection)
    {
        // Check and count happen under one lock, so no Disconnect can close the socket between
        // them. If this throws, nothing was counted and the destructor does not run.
        std::lock_guard<std::mutex> guard(connection_.stateLock_);
        if (connection_.fd_ < 0 || connection_.shutDown_)
            throw ETcpConnectionClosed("Not connected");
        ++connection_.busy_;
        fd = connection_.fd_;
    }
    ~SocketUse()
    {
        std::lock_guard<std::mutex> guard(connection_.stateLock_);
        // The number tells whether Attach has replaced the socket meanwhile. A socket in use is
        // not closed, so its number cannot have been given to the new one.
        if (fd == connection_.fd_) {
            --connection_.busy_;
            connection_.CloseSocketIfIdle();
        } else {
            connection_.EndRetiredUse(fd);
        }
    }
    SocketUse(const SocketUse&) = delete;
    SocketUse& operator=(const SocketUse&) = delete;

    int fd = -1;

private:
    TTcpConnection& connection_;
};

TTcpConnection::TTcpConnection(int socketFd)
{
    Attach(socketFd);
}

TTcpConnection::~TTcpConnection()
{
    Disconnect();
}

void TTcpConnection::Attach(int socketFd)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    if (fd_ >= 0 && busy_ > 0) {
        // A read or write still inside the old socket ends as closed, and the socket closes
        // after it: its number must not pass to another descriptor under it.
        if (!shutDown_)
            shutdown(fd_, SHUT_RDWR);
        // Takes the current use count along; those uses then end through EndRetiredUse and no
        // longer touch busy_, which starts from 0 for the new socket.
        retired_.push_back({fd_, busy_});
    } else if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = socketFd;
    shutDown_ = false;
    busy_ = 0;
    buffer_.clear();
    head_ = 0;
    // Both endpoints are read now and kept, so PeerAddress and the others still answer after the
    // socket has closed.
    peer_ = EndpointOf(socketFd, true);
    local_ = EndpointOf(socketFd, false);
}

TTcpConnection::Endpoint TTcpConnection::EndpointOf(int socketFd, bool peer)
{
    Endpoint endpoint;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* name = reinterpret_cast<sockaddr*>(&address);
    // Fails when the peer has already gone, for example; the endpoint then stays empty, with port
    // 0 and not loopback.
    if ((peer ? getpeername(socketFd, name, &length) : getsockname(socketFd, name, &length)) != 0)
        return endpoint;
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        endpoint.port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        endpoint.port = ntohs(v6.sin6_port);
    }
    endpoint.address = text;
    endpoint.loopback = IsLoopback(address);
    return endpoint;
}

// The caller must hold stateLock_. Disconnect calls it for an idle socket, SocketUse when a use
// ends, so whichever comes last does the closing.
void TTcpConnection::CloseSocketIfIdle()
{
    if (shutDown_ && busy_ == 0 && fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

void TTcpConnection::EndRetiredUse(int socketFd)
{
    // The caller must hold stateLock_. With a read and a write inside the old socket, the first to
    // end lowers the count from 2 to 1 and the second closes it.
    const auto retired = std::find_if(retired_.begin(), retired_.end(),
                                      [socketFd](const RetiredSocket& socket) { return socket.fd == socketFd; });
    if (retired == retired_.end() || --retired->busy > 0)
        return;
    close(retired->fd);
    retired_.erase(retired);
}

void TTcpConnection::Disconnect()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    // After the first call the socket is either gone or marked as shut down, so repeated calls do
    // not shut it down again.
    if (fd_ < 0)
        return;
    if (!shutDown_) {
        // Wakes a read or write blocked on this socket in another thread.
        shutdown(fd_, SHUT_RDWR);
        shutDown_ = true;
    }
    // Received input that nobody has taken yet is dropped here; a reader that wants it must take
    // it before the disconnect.
    buffer_.clear();
    head_ = 0;
    CloseSocketIfIdle();
}

bool TTcpConnection::Connected() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    if (fd_ < 0 || shutDown_)
        return false;
    if (head_ < buffer_.size())
        return true;
    char probe = 0;
    // Peeks without waiting and leaves the byte in place. A result of 0 means the peer closed its
    // end; EAGAIN means the link is open but quiet.
    const ssize_t n = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return true;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

bool TTcpConnection::PeerGone() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    if (fd_ < 0 || shutDown_)
        return true;
    // POLLRDHUP reports the peer's close even while its last bytes are unread, where the peek in
    // Connected would still see data.
    pollfd look{fd_, POLLRDHUP, 0};
    return poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void TTcpConnection::Write(const std::string& bytes)
{
    // Held for the whole text, since send may take only part of it and another writer's bytes
    // could otherwise land in between. Taken before SocketUse, so a writer waiting its turn does
    // not count as using the socket.
    std::lock_guard<std::mutex> writeGuard(writeLock_);
    SocketUse use(*this);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a gone peer into EPIPE; the default SIGPIPE would end the
        // process.
        const ssize_t n = send(use.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSocketError("Cannot send", errno);
        sent += static_cast<size_t>(n);
    }
}

void TTcpConnection::Write(const std::string& bytes, int stallMs)
{
    // With 0 the lock is only tried, since queueing behind another writer would already be
    // waiting.
    std::unique_lock<std::mutex> writeGuard(writeLock_, std::defer_lock);
    if (stallMs > 0)
        writeGuard.lock();
    else if (!writeGuard.try_lock())
        throw ETcpTimeout("Cannot send: another write is under way");
    // Lives outside the block so that this call's SocketUse ends before Disconnect below, which
    // can then close the socket at once unless a read is still inside.
    bool stalled = false;
    {
        SocketUse use(*this);
        size_t sent = 0;
        while (sent < bytes.size() && !stalled) {
            // The socket itself is blocking, so each send asks not to wait; the waiting is left to
            // the poll, which has the time limit.
            const ssize_t n = send(use.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                ThrowSocketError("Cannot send", errno);
            // The wait restarts after every byte that left: only a peer that reads nothing stalls.
            pollfd wait{use.fd, POLLOUT, 0};
            int ready = 0;
            do {
                ready = PollKeepingMainThreadAlive(&wait, 1, stallMs);
            } while (ready < 0 && errno == EINTR);
            if (ready < 0)
                ThrowSocketError("Cannot wait to send", errno);
            // Waking without POLLOUT brings no progress either. If the poll reports a hang-up or
            // an error, that counts as a closed connection and not as a slow peer.
            stalled = ready == 0 || (wait.revents & POLLOUT) == 0;
            if (stalled && (wait.revents & (POLLHUP | POLLERR)) != 0)
                throw ETcpConnectionClosed("Connection closed");
        }
    }
    if (stalled) {
        // Part of the text may already be out, and a later write would reach the peer as its
        // continuation, so the link cannot be kept.
        Disconnect();
        throw ETcpTimeout("The peer read nothing for " + std::to_string(stallMs) + " ms");
    }
}

bool TTcpConnection::Fill(Clock::time_point deadline)
{
    SocketUse use(*this);
    char chunk[kReadChunk];
    // Off the main thread a wait without limit needs no poll first: the read itself waits, and
    // Disconnect's shutdown ends it.
    bool readWaits = deadline == Clock::time_point::max() && !IsMainThread();
    for (;;) {
        if (!readWaits) {
            pollfd wait{use.fd, POLLIN, 0};
            // The remaining time is worked out anew on each turn, so interruptions do not lengthen
            // the wait. A limit of 0 still looks once and picks up input already there.
            const int ready = PollKeepingMainThreadAlive(&wait, 1, PollTimeout(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                ThrowSocketError("Cannot wait for input", errno);
            if (ready == 0)
                return false;
        }
        // After a poll the read must not block: readiness can prove false, and the loop then polls
        // again within the same deadline.
        const ssize_t n = recv(use.fd, chunk, sizeof chunk, readWaits ? 0 : MSG_DONTWAIT);
        if (n > 0) {
            // Locks just for the append; holding the lock during the wait would keep Disconnect
            // from waking it.
            std::lock_guard<std::mutex> guard(stateLock_);
            buffer_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        // Comes from the peer's close as well as from our own shutdown. After a peer's close, an
        // unfinished line stays buffered and ReadAvailable can still fetch it.
        if (n == 0)
            throw ETcpConnectionClosed("Connection closed");
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            ThrowSocketError("Cannot receive", errno);
        // A socket left non-blocking does not wait in its read.
        readWaits = readWaits && errno == EINTR;
    }
}

std::string TTcpConnection::TakeBuffered(size_t count)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return TakeBufferedLocked(count);
}

std::string TTcpConnection::TakeBufferedLocked(size_t count)
{
    // head_ never passes the buffer's end, so substr cannot throw; a count beyond the rest, npos
    // included, takes what there is.
    std::string taken = buffer_.substr(head_, count);
    head_ += taken.size();
    // Byte-wise readers advance head_ instead of moving the rest each time; what is taken goes
    // once it is at least half of the buffer.
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ >= kReadChunk && head_ * 2 >= buffer_.size()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
    return taken;
}

std::optional<std::string> TTcpConnection::TakeLine(char terminator, size_t& searched)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    // searched counts from head_, so a long line is not scanned again from its start after each
    // Fill. With "abc" buffered it becomes 3; when "d\r\n" follows, the search resumes there, 6
    // bytes are taken and "abcd" is returned. This needs a single reader, as head_ must not move
    // between the calls.
    const size_t end = buffer_.find(terminator, head_ + searched);
    if (end == std::string::npos) {
        searched = buffer_.size() - head_;
        return std::nullopt;
    }
    std::string line = TakeBufferedLocked(end + 1 - head_);
    line.pop_back();
    if (terminator == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::string> TTcpConnection::ReadLn(int timeoutMs, char terminator)
{
    const auto deadline = DeadlineAfter(timeoutMs);
    size_t searched = 0; // buffered bytes already known to hold no terminator
    for (;;) {
        // Looks in the buffer before the socket, so a line already received is returned even with
        // a limit of 0 or after the peer has closed.
        if (auto line = TakeLine(terminator, searched))
            return line;
        if (!Fill(deadline))
            return std::nullopt;
    }
}

std::optional<char> TTcpConnection::ReadByte(int timeoutMs)
{
    const auto deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        const std::string taken = TakeBuffered(1);
        if (!taken.empty())
            return taken.front();
        if (!Fill(deadline))
            return std::nullopt;
    }
}

std::string TTcpConnection::ReadAvailable(int timeoutMs)
{
    const auto deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        // npos empties the buffer in one go; Fill is called only when it was empty, and one
        // successful Fill is enough to return.
        std::string taken = TakeBuffered(std::string::npos);
        if (!taken.empty())
            return taken;
        if (!Fill(deadline))
            return "";
    }
}

std::string TTcpConnection::PeerAddress() const
{
    // Attach may replace the endpoints from another thread, so the text is copied under the lock.
    std::lock_guard<std::mutex> guard(stateLock_);
    return peer_.address;
}

uint16_t TTcpConnection::PeerPort() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return peer_.port;
}

bool TTcpConnection::IsPeerLoopback() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return peer_.loopback;
}

std::string TTcpConnection::LocalAddress() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return local_.address;
}

uint16_t TTcpConnection::LocalPort() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return local_.port;
}
