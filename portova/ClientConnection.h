#pragma once
// The client side of a port use: the TCP connection of a command or raw client, as the muxer
// talks to it. Writes raise Exception once the client has gone.
#include <string>

class TClientConnection {
public:
    virtual ~TClientConnection() = default;

    virtual void Write(const std::string& bytes) = 0;
    // True while the client is there.
    virtual bool Connected() const = 0;
    // Every byte at hand, waiting at most timeoutMs while there is none; "" when none came.
    virtual std::string ReadAvailable(int timeoutMs) = 0;

    // The text followed by CR LF.
    void WriteLine(const std::string& text) { Write(text + "\r\n"); }
};
