#pragma once
// The client end of a TCP link: connect, then the reads and writes of TTcpConnection.
#include "TcpConnection.h"

#include <cstdint>
#include <string>

class TTcpClient : public TTcpConnection {
public:
    // Closes an open link first. An empty host is "localhost"; every address of the host is
    // tried in turn within timeoutMs in all (0 or less: the system's own limit). Raises
    // ETcpHostNotFound, ETcpConnectionRefused (when an address refused and none accepted),
    // ETcpTimeout, or ETcpError for any other failure.
    void Connect(const std::string& host, uint16_t port, int timeoutMs);
};
