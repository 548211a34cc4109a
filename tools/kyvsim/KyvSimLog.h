#pragma once
// The simulator's record of the line: every frame that reached it and when, every frame and
// stray byte sent back, and why a request got no answer. Tests read it to show what a client
// sent and that its exchanges never overlap; a person reads it as a file or on the console.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class TKyvSimEvent {
    Received,  // a frame with a good checksum reached the line
    BadData,   // bytes reached the line that made no good frame
    Sent,      // a frame went out (answer, ACK, unsolicited)
    Garbage,   // stray bytes went out
    NoAnswer,  // a request was left unanswered, and why
    LineError, // bytes could not be written
};

struct TKyvSimLogEntry {
    std::chrono::steady_clock::time_point Time;
    TKyvSimEvent Event = TKyvSimEvent::Received;
    int Line = 0;             // 0 the pseudo-terminal, 1, 2, ... the TCP connections in turn
    uint16_t Modem = 0;       // the modem that answered or sent; 0 for what was received
    uint16_t ReqID = 0;       // of the frame, when there is one
    // For Received: answers to earlier requests of the line not yet fully sent when this one
    // came. A client that waits for its answers never makes this other than 0.
    int PendingAnswers = 0;
    std::string Bytes;        // as they crossed the line
    std::string Text;         // the frame's dump line, with what was done to it
};

// "RECEIVED", "BAD DATA", "SENT", "GARBAGE", "NO ANSWER", "LINE ERROR".
std::string KyvSimEventName(TKyvSimEvent event);

class TKyvSimLog {
public:
    TKyvSimLog();
    TKyvSimLog(const TKyvSimLog&) = delete;
    TKyvSimLog& operator=(const TKyvSimLog&) = delete;

    // Stamps the entry with the time of the call and keeps it; writes its line to the file and
    // the echo when they are set.
    void Add(TKyvSimLogEntry entry);
    std::vector<TKyvSimLogEntry> Entries() const;
    void Clear();
    // Waits until the entries satisfy the condition or the time is over; false on time-out.
    bool WaitFor(const std::function<bool(const std::vector<TKyvSimLogEntry>&)>& condition, int timeoutMs) const;
    // Waits for the count of entries of one event.
    bool WaitForCount(TKyvSimEvent event, size_t count, int timeoutMs) const;
    // Received frames that came while answers to earlier requests of their line were pending.
    size_t CountOverlappingRequests() const;

    // Appends every later entry to the file as a line. Raises Exception when it cannot be opened.
    void WriteToFile(const std::string& path);
    // Every later entry's line also goes here (the program's console), under the log's lock.
    void SetEcho(std::function<void(const std::string&)> echo);
    // "hh:mm:ss:zzz +12.345 line 0 SENT modem 2 <dump> | \02\00..." for the entry.
    std::string FormatEntry(const TKyvSimLogEntry& entry) const;

private:
    const std::chrono::steady_clock::time_point Start;
    const double StartClock; // the local date-time at Start
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    std::vector<TKyvSimLogEntry> Items;
    std::ofstream File;
    std::function<void(const std::string&)> Echo;
};
