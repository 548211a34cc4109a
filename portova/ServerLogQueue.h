#pragma once
// The serial server's log queue: any thread logs into it, and the server's tick moves what
// waits there into the log. A line is queued as it came, with the time it came; its time stamp,
// escapes and frame dumps are written when the tick takes it, off the thread that logged it.
#include "DateTime.h"
#include "ServerLog.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// The date and time as the short date and long time formats write them, a blank and the text,
// its control characters (bytes below 32 and 127) written as "\" and two hexadecimal digits.
std::string TimeStampedLogLine(TDateTime when, const std::string& text);

class TServerLogQueue : public TServerLog {
public:
    // Queues the text stamped with the local date and time now.
    void LogLine(const std::string& text) override;
    // LogLine while detailed logs are on.
    void LogDetail(const std::string& text) override;
    // Keeps the frame's bytes: its lines are built when the tick takes them.
    void LogFrame(const std::string& detailText, const std::string& dumpText, const std::string& wire) override;
    // Queues the text unchanged.
    void QueueLogLine(const std::string& text);
    // Every queued text, oldest first; the queue is empty afterwards.
    std::vector<std::string> TakeLines();

    // "Detailed server logs".
    void SetDetailed(bool on) { FDetailed = on; }

private:
    enum class TForm { AsItCame, Stamped, StampedWire, StampedFrame };
    struct TEntry {
        TForm Form;
        std::chrono::system_clock::time_point At;
        std::string Text;
        std::string Wire;
    };
    void Queue(TEntry entry);
    // The entry's text before its stamp and escapes.
    static std::string TextOf(const TEntry& entry);

    std::mutex FLock;
    std::vector<TEntry> FLines;
    std::atomic<bool> FDetailed{false};
};
