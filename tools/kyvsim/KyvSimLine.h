#pragma once
// The lines a simulator serves: a pseudo-terminal standing in for the serial line to the attached
// modem, and the TCP connections of a port that carries frames. Each line has one thread that
// reads it (its own for the pseudo-terminal, the TCP server's for a connection); the simulator's
// writer thread writes to it.
#include "KYVProtocol.h"
#include "SerialDevicePty.h"
#include "TcpConnection.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TKyvSimLine {
public:
    explicit TKyvSimLine(int number) : Number(number) {}
    virtual ~TKyvSimLine() = default;
    TKyvSimLine(const TKyvSimLine&) = delete;
    TKyvSimLine& operator=(const TKyvSimLine&) = delete;

    // True when every byte went out; false when the line is closed, stopped or stays blocked.
    virtual bool Write(const std::string& bytes) = 0;

    const int Number;
    // Cuts what the line's reading thread receives into frames; used by that thread only.
    TKYVProtocol Reassembler;
    // Answers scheduled for this line and not yet fully written; guarded by the simulator's lock.
    int PendingAnswers = 0;
};

// A pseudo-terminal: clients open DevicePath() as their serial port.
class TKyvSimPtyLine : public TKyvSimLine {
public:
    // Raises Exception when the system gives no pseudo-terminal.
    TKyvSimPtyLine();
    ~TKyvSimPtyLine() override;

    const std::string& DevicePath() const { return Pty.DevicePath(); }
    // Starts the reading thread, which hands every chunk of received bytes to onBytes.
    void Start(std::function<void(const std::string&)> onBytes);
    // Wakes the reading thread and any write and joins the thread; final.
    void Stop();
    // While held, the reading thread leaves what the client writes unread, as a modem that holds
    // the line off: the client's output backs up. At most one chunk read before may still come.
    void HoldReading(bool held);
    // Waits at most WriteTimeoutMs for room while the client reads slowly. Once a write found no
    // room in that time, nobody reads: later writes take only what fits at once, as bytes on a
    // serial line nobody listens to are lost, until one goes out whole again.
    bool Write(const std::string& bytes) override;

    static constexpr int WriteTimeoutMs = 2000;

private:
    void ReadLoop(const std::function<void(const std::string&)>& onBytes);
    // Waits until the terminal is ready for the events or the line stops; false on stop or time-out.
    bool WaitReady(short events, int timeoutMs) const;

    SerialDevicePty Pty;
    int WakeFd = -1; // readable once the line stops
    bool Unread = false; // used by the writing thread only
    std::mutex HoldLock; // guards Held and Stopping
    std::condition_variable HoldChanged;
    bool Held = false;
    bool Stopping = false;
    std::thread Reader;
};

// One TCP connection of the frame port, valid while the server's thread serves it.
class TKyvSimTcpLine : public TKyvSimLine {
public:
    TKyvSimTcpLine(int number, TTcpConnection& connection) : TKyvSimLine(number), Connection(connection) {}

    bool Write(const std::string& bytes) override;
    // Disconnects and makes later writes fail at once; afterwards the connection may go.
    void Close();

private:
    TTcpConnection& Connection;
    std::mutex WriteLock; // guards Closed and keeps Close from passing a write under way
    bool Closed = false;
};
