#pragma once
// A served TCP connection as the port holders talk to their clients. Every write is bounded: a
// client that reads nothing for the write bound is disconnected, with a log line, and the write
// raises.
#include "ClientConnection.h"
#include "TcpConnection.h"

class TTcpClientConnection : public TClientConnection {
public:
    // writeBoundMs: how long a write may wait while the client reads nothing.
    TTcpClientConnection(TTcpConnection& connection, int writeBoundMs);

    void Write(const std::string& bytes) override;
    bool Connected() const override { return !FConnection.PeerGone(); }
    std::string ReadAvailable(int timeoutMs) override { return FConnection.ReadAvailable(timeoutMs); }
    bool WriteNow(const std::string& bytes) override;
    void Disconnect() override { FConnection.Disconnect(); }
    void Hold(const std::string& bytes) override { FHeld += bytes; }
    void Flush() override;

private:
    void LogStalled(int boundMs) const;
    void WriteBounded(const std::string& bytes);

    TTcpConnection& FConnection;
    const int FWriteBoundMs;
    // What Hold kept; the client's own thread only.
    std::string FHeld;
};
