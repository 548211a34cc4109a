#pragma once
// The serial server's log as the connection threads and the port holders use it. The server
// window supplies the real one; until one is installed, lines go nowhere.
#include <memory>
#include <string>

class TServerLog {
public:
    virtual ~TServerLog() = default;
    // Queues the local date and time, a blank and the text.
    virtual void LogLine(const std::string& text) = 0;
    // LogLine, only while detailed logs are switched on.
    virtual void LogDetail(const std::string& text) = 0;
    // The traffic lines of one frame: LogDetail of detailText and the bytes as EscapedWire writes
    // them, then LogLine of dumpText and the frame's one-line dump. A log may build both later,
    // off the exchange that logged them, and the first not at all while detailed logs are off.
    virtual void LogFrame(const std::string& detailText, const std::string& dumpText, const std::string& wire);
};

// Every byte as a backslash and two hexadecimal digits.
std::string EscapedWire(const std::string& wire);
// The one-line dump of the frame the bytes hold; the bytes escaped when they hold no good frame.
std::string FrameDumpText(const std::string& wire);

// Any thread. An empty pointer goes back to the silent log.
void SetServerLog(std::shared_ptr<TServerLog> log);
// Never empty; the caller's copy stays valid while a new log is installed.
std::shared_ptr<TServerLog> GetServerLog();
