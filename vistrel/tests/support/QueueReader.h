#pragma once
// Reads what the polling threads queue in the monitoring core. The queue tells nobody when a
// record arrives, so it is looked at every few milliseconds.
#include "MonitoringCore.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TQueueReader {
public:
    explicit TQueueReader(TMonitoringCore& core) : Core(core) {}

    // Moves the queued records into Records until the condition holds on them; false when it
    // still does not after timeoutMs.
    bool WaitFor(const std::function<bool(const std::vector<TMMLogEntry>&)>& condition, int timeoutMs);
    // Until that many records of that kind came (all kinds for 0).
    bool WaitForCount(char kind, size_t count, int timeoutMs);
    // Until every port has at least its number of value records ('M').
    bool WaitForResults(const std::map<std::string, size_t>& perPort, int timeoutMs);
    // Records of that kind, in queue order (all for 0).
    std::vector<TMMLogEntry> OfKind(char kind) const;
    // The values of the '+' records that are failover notices, in order.
    std::vector<std::string> Notices() const;

    std::vector<TMMLogEntry> Records;

private:
    void Take();

    TMonitoringCore& Core;
};

// How many of the records are of that kind (all for 0).
size_t CountOfKind(const std::vector<TMMLogEntry>& records, char kind);
