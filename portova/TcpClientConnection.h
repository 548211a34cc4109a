#pragma once
// A served TCP connection as the port holders talk to their clients.
#include "ClientConnection.h"
#include "TcpConnection.h"

class TTcpClientConnection : public TClientConnection {
public:
    explicit TTcpClientConnection(TTcpConnection& connection) : FConnection(connection) {}

    void Write(const std::string& bytes) override { FConnection.Write(bytes); }
    bool Connected() const override { return FConnection.Connected(); }
    std::string ReadAvailable(int timeoutMs) override { return FConnection.ReadAvailable(timeoutMs); }

private:
    TTcpConnection& FConnection;
};
