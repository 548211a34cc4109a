#pragma once
// Clients of a serial server under test: a terminal on the command port, a program that speaks
// frames on a raw port, and a plain socket from a chosen loopback address that may read slowly
// or not at all.
#include "SimClient.h"
#include "TcpClient.h"

#include <cstdint>
#include <string>

// A terminal on the command port.
class TTerminal {
public:
    // Connects and reads up to the first prompt (or the password prompt, when asked for it).
    explicit TTerminal(uint16_t port, const std::string& firstEnding = "> ");
    // What came up to and with the ending; all that came when it did not within the time.
    std::string ReadUntil(const std::string& ending, int timeoutMs = 10000);
    // Sends the line and gives the reply up to the next prompt.
    std::string Send(const std::string& line, int timeoutMs = 10000);

    TTcpClient Link;
    std::string Pending;
};

// A program that speaks frames on a raw port.
class TRawClient : public SimClient {
public:
    explicit TRawClient(uint16_t port);

    void Send(const std::string& bytes) override;
    std::string ReadSome(int timeoutMs) override;
    // Everything until the server closes the connection, or the time is over.
    std::string ReadToEnd(int timeoutMs = 10000);
    std::string Peer();

    TTcpClient Link;
    bool Closed = false;
};

// A TCP connection from a loopback address of the test's choice. A slow one announces a small
// receive buffer and segment size, so that what the server sends soon stops leaving.
class TLoopbackSocket {
public:
    TLoopbackSocket(const std::string& localAddress, uint16_t port, bool slow = false);
    ~TLoopbackSocket();
    TLoopbackSocket(const TLoopbackSocket&) = delete;
    TLoopbackSocket& operator=(const TLoopbackSocket&) = delete;

    bool Connected() const { return Fd >= 0; }
    // False when the bytes could not all be sent.
    bool Send(const std::string& bytes);
    // Reads until the text came (true), or the server closed, or the time is over (false).
    bool ReadUntil(const std::string& text, int timeoutMs);
    // Whether the server closed the connection within the time.
    bool ClosedByServer(int timeoutMs);

    int Fd = -1;
    std::string Received;
    bool PeerClosed = false;

private:
    // Waits for bytes and appends them; false on time-out or end.
    bool ReadMore(int timeoutMs);
};

// Whether the server has read everything that the client on clientPort sent to serverPort: its
// end of the connection holds no unread bytes (loopback IPv4 only).
bool ServerHasRead(uint16_t serverPort, uint16_t clientPort);
