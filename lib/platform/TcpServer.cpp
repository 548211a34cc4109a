/*
 * Serves several listening ports with one accept thread and one thread per connection. Start opens
 * the listeners and then starts AcceptLoop; Accept wraps each new socket in a Session whose thread
 * runs onConnect, then onExecute, then disconnects. Stopping goes the other way: wake and join the
 * accept thread, close the listeners, disconnect the sessions, join their threads. controlLock_
 * keeps Start and Stop apart, while lock_ guards the lists and handlers for short moments. A
 * handler must not call Stop or Start, because they join the thread it runs on.
 */
#include "TcpServer.h"

#include "DebugTrace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Pause after an accept that failed for lack of resources, so that the loop does not spin.
constexpr int kAcceptRetryMs = 100;

std::string BindFailureText(uint16_t port, const char* step)
{
    // Reads errno, so it must be called before anything else can change it; OpenListener therefore
    // builds the text before it closes the socket.
    return "Could not listen on IP port " + std::to_string(port) + " (" + step + "): " + std::strerror(errno);
}

// A listening socket on all local IPv4 addresses; -1 with the reason on failure.
int OpenListener(uint16_t port, std::string& failure)
{
    // Non-blocking, because a connection can vanish between poll and accept; a blocking accept
    // would then hold the accept thread and with it Stop.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        failure = BindFailureText(port, "socket");
        return -1;
    }
    const int on = 1;
    // Lets a restarted server bind while connections of the previous run linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    const char* step = nullptr;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        step = "bind";
    else if (listen(fd, SOMAXCONN) != 0)
        step = "listen";
    if (step) {
        failure = BindFailureText(port, step);
        close(fd);
        return -1;
    }
    return fd;
}

// Asks the socket itself, since for port 0 the system chooses the number; 0 means it could not be
// found out.
uint16_t BoundPortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void RunStep(const TTcpServer::Handler& step, TTcpConnection& connection)
{
    if (step)
        step(connection);
}

} // namespace

// The session's thread works through a plain pointer to this, so it must be joined before the
// session is destroyed. finished is atomic because that thread sets it while the accept thread
// reads it.
struct TTcpServer::Session {
    std::shared_ptr<TTcpConnection> connection;
    std::thread thread;
    std::atomic<bool> finished{false};
};

TTcpServer::TTcpServer()
{
    // Non-blocking, so the read that drains it in StopLocked cannot hang.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw ETcpError(std::string("Cannot create the server's wake-up event: ") + std::strerror(errno));
}

TTcpServer::~TTcpServer()
{
    // The accept thread polls wakeFd_, so it must have ended before the descriptor closes.
    Stop();
    close(wakeFd_);
}

void TTcpServer::SetOnConnect(Handler handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Accept copies the handlers for each connection, so a change reaches later connections and
    // not the running ones.
    onConnect_ = std::move(handler);
}

void TTcpServer::SetOnExecute(Handler handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    onExecute_ = std::move(handler);
}

std::vector<TTcpBindFailure> TTcpServer::Start(const std::vector<uint16_t>& ports)
{
    std::lock_guard<std::mutex> control(controlLock_);
    StopLocked();
    std::vector<TTcpBindFailure> failures;
    std::vector<Listener> listeners;
    std::vector<uint16_t> asked;
    for (const uint16_t port : ports) {
        // A repeated port is opened once, but 0 may repeat, as each gets its own free port: {8080,
        // 8080, 0, 0} asks for three listeners.
        if (port != 0 && std::find(asked.begin(), asked.end(), port) != asked.end())
            continue;
        asked.push_back(port);
        std::string failure;
        const int fd = OpenListener(port, failure);
        if (fd < 0)
            failures.push_back({port, failure});
        else
            listeners.push_back({fd, BoundPortOf(fd)});
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Must be set before the accept thread starts, which copies the list once. Ports that
        // failed do not stop the others; with none open there is no thread and Active stays false.
        listeners_ = listeners;
    }
    if (!listeners.empty())
        acceptThread_ = std::thread(&TTcpServer::AcceptLoop, this);
    return failures;
}

void TTcpServer::Stop()
{
    std::lock_guard<std::mutex> control(controlLock_);
    StopLocked();
}

void TTcpServer::StopLocked()
{
    if (acceptThread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
        acceptThread_.join();
        uint64_t count = 0;
        // Resets the event's counter; left above 0, it would end the next AcceptLoop as soon as it
        // started.
        [[maybe_unused]] const ssize_t drained = read(wakeFd_, &count, sizeof count);
    }
    std::list<std::unique_ptr<Session>> ending;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const Listener& listener : listeners_)
            close(listener.fd);
        listeners_.clear();
        // The accept thread has ended, so no session can be added any more. They are moved out and
        // joined without lock_, since a handler that calls BoundPorts, for instance, needs that
        // lock to finish.
        ending.swap(sessions_);
    }
    // Shut every connection down first, so that all threads end together.
    for (const auto& session : ending)
        session->connection->Disconnect();
    for (const auto& session : ending)
        session->thread.join();
}

bool TTcpServer::Active() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return !listeners_.empty();
}

std::vector<uint16_t> TTcpServer::BoundPorts() const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<uint16_t> ports;
    for (const Listener& listener : listeners_)
        ports.push_back(listener.port);
    return ports;
}

bool TTcpServer::WaitForWake(int timeoutMs) const
{
    pollfd wake{wakeFd_, POLLIN, 0};
    return poll(&wake, 1, timeoutMs) > 0;
}

void TTcpServer::AcceptLoop()
{
    // Entry 0 is the wake-up event, the rest are listeners. The copy stays valid because
    // StopLocked joins this thread before it closes them.
    std::vector<pollfd> waits{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const Listener& listener : listeners_)
            waits.push_back({listener.fd, POLLIN, 0});
    }
    for (;;) {
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            DebugPrint(std::string("TCP server stops accepting: ") + std::strerror(errno));
            return;
        }
        // Checked before the listeners, so connections still queued are not taken up once a stop
        // is asked for.
        if (waits[0].revents != 0)
            return;
        for (size_t i = 1; i < waits.size(); ++i)
            if (waits[i].revents & POLLIN)
                Accept(waits[i].fd);
    }
}

void TTcpServer::Accept(int listenerFd)
{
    // Without SOCK_NONBLOCK the accepted socket is blocking, even though its listener is not;
    // TTcpConnection's unlimited Write depends on that.
    const int fd = accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            DebugPrint(std::string("TCP server cannot accept a connection: ") + std::strerror(errno));
            // The connection stays queued, so poll would report it again at once. Waiting on the
            // wake-up event lets Stop cut the pause short.
            WaitForWake(kAcceptRetryMs);
        }
        return;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Ended threads are collected here and not as they end, so a finished session may stay in the
    // list until the next connection or Stop.
    ReapFinishedSessions();

    auto session = std::make_unique<Session>();
    session->connection = std::make_shared<TTcpConnection>(fd);
    Handler onConnect;
    Handler onExecute;
    {
        std::lock_guard<std::mutex> guard(lock_);
        onConnect = onConnect_;
        onExecute = onExecute_;
    }
    // Moving the unique_ptr into sessions_ later leaves the Session at the same address, so the
    // thread can keep this pointer.
    Session* running = session.get();
    try {
        session->thread = std::thread([running, onConnect, onExecute] {
            TTcpConnection& connection = *running->connection;
            // An exception leaving a thread's function would terminate the whole process, so
            // failures of one connection end here in the trace.
            try {
                RunStep(onConnect, connection);
                RunStep(onExecute, connection);
            } catch (const std::exception& e) {
                DebugPrint("TCP connection from " + connection.PeerAddress() + " ended by a failure: " + e.what());
            } catch (...) {
                DebugPrint("TCP connection from " + connection.PeerAddress() + " ended by an unknown failure");
            }
            connection.Disconnect();
            // Set last, after the disconnect, so that whoever sees it and joins waits only for the
            // thread to return.
            running->finished = true;
        });
    } catch (const std::system_error& e) {
        DebugPrint(std::string("TCP server cannot serve a connection: ") + e.what());
        return; // the connection closes with its session
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The thread may have finished already by now; its flag is then seen at the next reaping.
    sessions_.push_back(std::move(session));
}

void TTcpServer::ReapFinishedSessions()
{
    std::list<std::unique_ptr<Session>> finished;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            // Taken before the splice, which moves the node into the other list, where stepping on
            // from it would leave sessions_.
            auto next = std::next(it);
            if ((*it)->finished)
                finished.splice(finished.end(), sessions_, it);
            it = next;
        }
    }
    // Joins outside lock_, so that BoundPorts, Active and the handler setters are not held up by a
    // thread that is just ending.
    for (const auto& session : finished)
        session->thread.join();
}
