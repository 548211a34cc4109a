#pragma once
// Simulated modems behind one serial line: answers Kyv frames on a pseudo-terminal or on a TCP
// port that carries frames, like the modem attached to the line and the modems it reaches over
// the radio. The peer of every end-to-end test, and a stand-in for a network in demonstrations.
//
// Threads: one reads the pseudo-terminal, the TCP server runs one per connection, and one writer
// sends every answer in the order of its due time, so that frames never mix on a line. Stop ends
// and joins them all at once, also while answers are delayed.
#include "KyvSimFaults.h"
#include "KyvSimLog.h"
#include "KyvSimNetwork.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TKYVPacket;
class TKyvSimLine;
class TKyvSimPtyLine;
class TTcpConnection;
class TTcpServer;

class TKyvSimulator {
public:
    explicit TKyvSimulator(TKyvSimNetwork network = TKyvSimNetwork::MakeDefault());
    ~TKyvSimulator();
    TKyvSimulator(const TKyvSimulator&) = delete;
    TKyvSimulator& operator=(const TKyvSimulator&) = delete;

    // Opens a pseudo-terminal and serves it; gives the device a client opens as its serial port
    // (the same one when already serving). Raises Exception when the system has none to give.
    std::string StartPty();
    // Serves frames on the TCP port of every local IPv4 address (0 takes a free one); gives the
    // port. Each connection is a line of its own. Raises Exception when the port cannot be bound.
    uint16_t StartTcp(uint16_t port);
    // Stops serving: closes the lines, drops answers not yet sent and joins every thread.
    // Serving may start again afterwards.
    void Stop();

    // These apply to requests that come afterwards.
    void SetFaults(const TKyvSimFaults& faults);
    // Faults of one modem; nullopt gives it the network's again. Raises Exception for an address
    // no modem has.
    void SetModemFaults(uint16_t address, const std::optional<TKyvSimFaults>& faults);
    void SetRadioDelay(int milliseconds);
    // A modem over the radio with the starting values; raises as TKyvSimNetwork::AddModem.
    void AddModem(uint16_t address);
    void SetUnknownAddressSilent(bool silent);
    // The attached modem holds the pseudo-terminal's line off: what the client writes stays
    // unread until it is released. Nothing while no pseudo-terminal is served.
    void HoldPtyLine(bool held);
    void SetSameFrequencyOnly(bool sameOnly);
    // A modem's value as text by its type; empty when it holds none. Raise Exception for an
    // address no modem has, and SetValueText as TKyvSimModem::SetValueText.
    std::string GetValueText(uint16_t address, uint16_t id);
    void SetValueText(uint16_t address, uint16_t id, const std::string& text);

    TKyvSimLog& Log() { return FLog; }

private:
    using Clock = std::chrono::steady_clock;

    // One frame ready for the line, faults applied.
    struct OutFrame {
        std::string Garbage;
        std::string Bytes;
        std::string Text;
        uint16_t ReqID = 0;
        size_t PieceSize = 0; // 0: whole
        int GapMs = 0;
    };
    struct Job {
        std::shared_ptr<TKyvSimLine> Line;
        uint16_t Modem = 0;
        bool IsAnswer = true; // counts in the line's pending answers until fully written
        bool Finished = false;
        std::vector<OutFrame> Frames;
    };
    struct ModemState {
        uint64_t FramesSent = 0;
        int UnsolicitedIntervalMs = 0;
        Clock::time_point NextUnsolicited;
    };

    void EnsureWriter();
    void Feed(const std::shared_ptr<TKyvSimLine>& line, const std::string& bytes);
    void HandleFrame(const std::shared_ptr<TKyvSimLine>& line, std::unique_ptr<TKYVPacket> request);
    void ServeConnection(TTcpConnection& connection);
    void AddLine(const std::shared_ptr<TKyvSimLine>& line);
    void RemoveLine(const TKyvSimLine* line);
    TKyvSimModem& ModemAt(uint16_t address);

    // The rest runs under Lock.
    void Answer(const std::shared_ptr<TKyvSimLine>& line, const TKYVPacket& request, Clock::time_point arrival);
    void Schedule(Clock::time_point due, Job job);
    OutFrame Prepare(TKYVPacket& frame, uint16_t modem, const TKyvSimFaults& faults);
    void QueueUnsolicited(Clock::time_point now);
    std::optional<Clock::time_point> NextWake() const;
    void WriterLoop();
    void Run(std::unique_lock<std::mutex>& lock, Job& job);
    // Writes outside the lock; logs a line error when the bytes did not go.
    bool WriteUnlocked(std::unique_lock<std::mutex>& lock, const Job& job, const std::string& bytes);
    void FinishAnswer(Job& job);
    // Waits the time unless the simulator stops first; false on stop.
    bool Pause(std::unique_lock<std::mutex>& lock, int milliseconds);

    TKyvSimLog FLog;
    mutable std::mutex Lock; // everything below but the threads and the servers themselves
    std::condition_variable Changed;
    TKyvSimNetwork Network;
    std::map<uint16_t, ModemState> States;
    std::multimap<Clock::time_point, Job> Jobs; // equal due times keep their order
    std::vector<std::shared_ptr<TKyvSimLine>> Lines;
    int NextLineNumber = 1;
    bool Stopping = false;

    std::shared_ptr<TKyvSimPtyLine> Pty;
    std::unique_ptr<TTcpServer> TcpServer;
    std::thread Writer;
    std::mutex ControlLock; // one Start or Stop at a time
};
