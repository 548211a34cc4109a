#pragma once
// A TCP server: listens on a set of ports (all local IPv4 addresses) and serves every accepted
// connection on a thread of its own, which runs the connect step and then the serve step and
// closes the connection after them. Stop ends every connection and joins every thread; no
// thread outlives the server.
#include "TcpConnection.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TTcpBindFailure {
    uint16_t Port;
    std::string Message;
};

class TTcpServer {
public:
    using Handler = std::function<void(TTcpConnection&)>;

    TTcpServer();
    ~TTcpServer();
    TTcpServer(const TTcpServer&) = delete;
    TTcpServer& operator=(const TTcpServer&) = delete;

    // Each takes effect for connections accepted afterwards. A failure that leaves a step ends
    // the connection (it is traced).
    void SetOnConnect(Handler handler);
    void SetOnExecute(Handler handler);

    // Stops a running server, then binds each port on its own (0 takes a free port; a port
    // named twice is bound once) and serves those that could be bound. Returns the ports that
    // could not be bound, with the reason.
    std::vector<TTcpBindFailure> Start(const std::vector<uint16_t>& ports);
    // Closes the listeners, ends every connection and waits for their threads. Must not be
    // called from a connection's own thread.
    void Stop();
    // Whether at least one port is listened on.
    bool Active() const;
    // The ports listened on, in the order asked for, with the port actually taken for 0.
    std::vector<uint16_t> BoundPorts() const;

private:
    struct Session;
    struct Listener {
        int fd;
        uint16_t port;
    };

    void StopLocked();
    void AcceptLoop();
    void Accept(int listenerFd);
    void ReapFinishedSessions();
    // Waits until Stop wakes the accept thread or the time is over; true when woken.
    bool WaitForWake(int timeoutMs) const;

    mutable std::mutex lock_; // guards everything below but the accept thread itself
    Handler onConnect_;
    Handler onExecute_;
    std::vector<Listener> listeners_;
    std::list<std::unique_ptr<Session>> sessions_;
    std::mutex controlLock_; // one Start or Stop at a time
    int wakeFd_ = -1;        // tells the accept thread to end
    std::thread acceptThread_;
};
