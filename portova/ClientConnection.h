#pragma once
// The client side of a port use: the TCP connection of a command or raw client, as the muxer
// talks to it. Writes raise Exception once the client has gone, and when the client has read
// nothing for the write bound of the connection (it is then disconnected).
#include <string>

class TClientConnection {
public:
    virtual ~TClientConnection() = default;

    virtual void Write(const std::string& bytes) = 0;
    // True while the client is there: it has not closed its end nor been disconnected. Input it
    // sent before it left does not keep it there.
    virtual bool Connected() const = 0;
    // Every byte at hand, waiting at most timeoutMs while there is none; "" when none came.
    virtual std::string ReadAvailable(int timeoutMs) = 0;
    // Writes without waiting at all, from any thread; false when that could not be done (the
    // client's own thread was writing, or the client reads nothing and is disconnected).
    virtual bool WriteNow(const std::string& bytes)
    {
        try {
            Write(bytes);
            return true;
        } catch (...) {
            return false;
        }
    }
    // Ends the connection; any thread.
    virtual void Disconnect() {}
    // The client's own thread: keeps the bytes to leave with the next Write or Flush, so that a
    // reply and what follows it at once go out together. Written at once where nothing is kept.
    virtual void Hold(const std::string& bytes) { Write(bytes); }
    // Writes what Hold kept; raises as Write does.
    virtual void Flush() {}

    // The text followed by CR LF.
    void WriteLine(const std::string& text) { Write(text + "\r\n"); }
};
