#pragma once
// The serial server's log queue: any thread logs into it, and the server's tick moves what
// waits there into the log.
#include "DateTime.h"
#include "ServerLog.h"

#include <atomic>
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
    // Queues the text unchanged.
    void QueueLogLine(const std::string& text);
    // Every queued text, oldest first; the queue is empty afterwards.
    std::vector<std::string> TakeLines();

    // "Detailed server logs".
    void SetDetailed(bool on) { FDetailed = on; }

private:
    std::mutex FLock;
    std::vector<std::string> FLines;
    std::atomic<bool> FDetailed{false};
};
