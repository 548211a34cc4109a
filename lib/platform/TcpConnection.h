#pragma once
// One TCP connection with buffered, time-limited reads: the client's link and each connection
// that the server accepts. One thread reads at a time; writes may come from another thread, and
// Disconnect from any thread wakes a blocked read or write, which then raises
// ETcpConnectionClosed.
#include "Exception.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ETcpError : public Exception {
public:
    using Exception::Exception;
};
// Nothing listens on the port of a host that answered.
class ETcpConnectionRefused : public ETcpError {
public:
    using ETcpError::ETcpError;
};
// The host name cannot be resolved.
class ETcpHostNotFound : public ETcpError {
public:
    using ETcpError::ETcpError;
};
// A connect that did not complete within its time.
class ETcpTimeout : public ETcpError {
public:
    using ETcpError::ETcpError;
};
// The peer closed the connection, or it was disconnected here, or it was never connected.
class ETcpConnectionClosed : public ETcpError {
public:
    using ETcpError::ETcpError;
};

class TTcpConnection {
public:
    TTcpConnection() = default;
    // Takes over a connected socket.
    explicit TTcpConnection(int socketFd);
    virtual ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    // Sends every byte; raises ETcpConnectionClosed when the peer has gone.
    void Write(const std::string& bytes);
    // Sends every byte, but gives up when no byte could be sent for stallMs (0: none may wait, nor
    // may another write be under way): the connection is then disconnected and ETcpTimeout
    // raised. A peer that stops reading cannot hold the writer for longer than that.
    void Write(const std::string& bytes, int stallMs);

    // Time limits are in ms; a negative one waits without limit, 0 takes only what is there.
    // The text up to the terminator, which is not returned; with LF as terminator a CR before
    // it goes as well. nullopt when no whole line came in time (what came stays buffered).
    // Raises ETcpConnectionClosed when the peer closed before a whole line.
    std::optional<std::string> ReadLn(int timeoutMs, char terminator = '\n');
    // One byte; nullopt when none came in time.
    std::optional<char> ReadByte(int timeoutMs);
    // Every byte at hand, waiting only while there is none; "" when none came in time.
    std::string ReadAvailable(int timeoutMs);

    // True while open here and the peer has not closed, or unread input remains.
    bool Connected() const;
    // True once closed here, or the peer has closed its end or reset the connection, even while
    // input it sent before remains unread.
    bool PeerGone() const;
    // Closes the connection; any thread, any number of times.
    void Disconnect();

    std::string PeerAddress() const;
    uint16_t PeerPort() const;
    // Whether the peer is this machine (127.0.0.0/8 or ::1).
    bool IsPeerLoopback() const;
    std::string LocalAddress() const;
    uint16_t LocalPort() const;

protected:
    // Replaces the socket. An earlier one is closed, or, while a read or write is inside it, shut
    // down and closed when the last of them has ended.
    void Attach(int socketFd);

private:
    class SocketUse;
    struct Endpoint {
        std::string address;
        uint16_t port = 0;
        bool loopback = false;
    };

    using Clock = std::chrono::steady_clock;
    // Waits for input and appends it to the buffer: false on time-out. Clock::time_point::max()
    // waits without limit.
    bool Fill(Clock::time_point deadline);
    std::string TakeBuffered(size_t count);
    std::string TakeBufferedLocked(size_t count);
    // The next whole line, if buffered; `searched` carries how far earlier calls looked.
    std::optional<std::string> TakeLine(char terminator, size_t& searched);
    static Endpoint EndpointOf(int socketFd, bool peer);
    void CloseSocketIfIdle();
    // A read or write of a socket that Attach replaced has ended; the last one closes it.
    void EndRetiredUse(int socketFd);

    mutable std::mutex stateLock_; // everything below but the write lock
    std::mutex writeLock_;         // keeps the bytes of concurrent writes apart
    int fd_ = -1;
    bool shutDown_ = false;
    int busy_ = 0; // reads and writes under way; the socket closes when the last ends
    struct RetiredSocket {
        int fd;
        int busy;
    };
    std::vector<RetiredSocket> retired_; // replaced by Attach while still in use
    std::string buffer_;
    size_t head_ = 0; // bytes of buffer_ already taken
    Endpoint peer_;
    Endpoint local_;
};
