/*
 * Clients that talk to a server over loopback, each with reads bounded by a deadline on the steady
 * clock. The terminal sends a line and reads to the next prompt, keeping surplus bytes for the
 * next read. The raw client collects bytes and notes when the connection closes. The socket client
 * works on the bare descriptor, gathers what it receives without consuming it, and can be made
 * slow before it connects.
 */
#include "ServerClients.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectWaitMs = 10000;
// The line break keeps a "> " in the middle of a reply line from ending the read early.
const std::string kPrompt = "\r\n> ";

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    // Rounding up means 0 is returned only when the deadline has come: 0.4 ms left gives 1, not 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

TTerminal::TTerminal(uint16_t port, const std::string& firstEnding)
{
    Link.Connect("127.0.0.1", port, kConnectWaitMs);
    ReadUntil(firstEnding);
}

std::string TTerminal::ReadUntil(const std::string& ending, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    try {
        while (Pending.find(ending) == std::string::npos && MillisecondsLeft(deadline) > 0)
            Pending += Link.ReadAvailable(std::min(100, MillisecondsLeft(deadline)));
    } catch (const ETcpConnectionClosed&) {
    }
    const size_t at = Pending.find(ending);
    // With "ab\r\n> cd" pending and the prompt as ending, at is 2 and end is 6, so "cd" stays for
    // the next read.
    const size_t end = at == std::string::npos ? Pending.size() : at + ending.size();
    std::string text = Pending.substr(0, end);
    Pending.erase(0, end);
    return text;
}

std::string TTerminal::Send(const std::string& line, int timeoutMs)
{
    // Replies still pending up to an earlier prompt would be returned as the answer to this line.
    Link.Write(line + "\r\n");
    return ReadUntil(kPrompt, timeoutMs);
}

TRawClient::TRawClient(uint16_t port) { Link.Connect("127.0.0.1", port, kConnectWaitMs); }

void TRawClient::Send(const std::string& bytes) { Link.Write(bytes); }

std::string TRawClient::ReadSome(int timeoutMs)
{
    try {
        return Link.ReadAvailable(timeoutMs);
    } catch (const ETcpConnectionClosed&) {
        // An empty result may also mean that nothing came in time; Closed tells the two apart.
        Closed = true;
        return "";
    }
}

std::string TRawClient::ReadToEnd(int timeoutMs)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Closed && MillisecondsLeft(deadline) > 0)
        text += ReadSome(100);
    return text;
}

std::string TRawClient::Peer() { return "127.0.0.1:" + std::to_string(Link.LocalPort()); }

TLoopbackSocket::TLoopbackSocket(const std::string& localAddress, uint16_t port, bool slow)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Both options must be set before connect, because the handshake already announces the window
    // and the segment size.
    if (slow) {
        const int buffer = 2048;
        const int segment = 536;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return;
    }
    Fd = fd;
}

TLoopbackSocket::~TLoopbackSocket()
{
    if (Fd >= 0)
        close(Fd);
}

bool TLoopbackSocket::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (Fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a
        // SIGPIPE that would end the test process. One call may take only part of the bytes.
        const ssize_t n = send(Fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return Fd >= 0;
}

bool TLoopbackSocket::ReadMore(int timeoutMs)
{
    if (Fd < 0 || PeerClosed)
        return false;
    pollfd wait{Fd, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) <= 0)
        return false;
    char chunk[4096];
    const ssize_t n = recv(Fd, chunk, sizeof chunk, 0);
    // 0 is the orderly end; an error such as a reset counts as closed too.
    if (n <= 0) {
        PeerClosed = true;
        return false;
    }
    Received.append(chunk, static_cast<size_t>(n));
    return true;
}

bool TLoopbackSocket::ReadUntil(const std::string& text, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Received.find(text) == std::string::npos) {
        // A failed read alone may be a time-out, so only PeerClosed ends the wait before the
        // deadline.
        if (Fd < 0 || MillisecondsLeft(deadline) == 0 || (!ReadMore(MillisecondsLeft(deadline)) && PeerClosed))
            return false;
    }
    return true;
}

bool TLoopbackSocket::ClosedByServer(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The end shows only after the bytes before it are read, so they are drained into Received.
    while (Fd >= 0 && !PeerClosed && MillisecondsLeft(deadline) > 0)
        ReadMore(MillisecondsLeft(deadline));
    return PeerClosed;
}

// Its end of the connection is a line of /proc/net/tcp, with the unread bytes after the sent ones.
bool ServerHasRead(uint16_t serverPort, uint16_t clientPort)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const auto portOf = [](const std::string& address) {
            return static_cast<uint16_t>(std::stoul(address.substr(address.find(':') + 1), nullptr, 16));
        };
        // Ports and queue sizes are hexadecimal: D903 is port 55555, and a second queue number of
        // 1A means 26 unread bytes.
        if (portOf(local) == serverPort && portOf(remote) == clientPort)
            return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) == 0;
    }
    return false;
}
