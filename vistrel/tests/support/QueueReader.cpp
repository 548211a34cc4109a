/*
 * Drains the core's queue into Records and lets a test wait for a condition on them. The waits all
 * go through WaitFor, which calls Take and then tests everything collected so far, so records from
 * earlier waits count too. OfKind and Notices only filter Records and don't see what is still
 * queued.
 */
#include "QueueReader.h"

#include <chrono>
#include <thread>

void TQueueReader::Take()
{
    // Polling threads fill the queue meanwhile. Copying and clearing under one lock keeps a record
    // that arrives between the two from being lost.
    std::lock_guard<std::mutex> lock(Core.QueueLock);
    Records.insert(Records.end(), Core.Queue.begin(), Core.Queue.end());
    Core.Queue.clear();
}

bool TQueueReader::WaitFor(const std::function<bool(const std::vector<TMMLogEntry>&)>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Take();
        if (condition(Records))
            return true;
        // Checked after the condition, so even a timeout of 0 looks at the queue once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool TQueueReader::WaitForCount(char kind, size_t count, int timeoutMs)
{
    return WaitFor([kind, count](const std::vector<TMMLogEntry>& records) { return CountOfKind(records, kind) >= count; },
                   timeoutMs);
}

bool TQueueReader::WaitForResults(const std::map<std::string, size_t>& perPort, int timeoutMs)
{
    return WaitFor(
        [&perPort](const std::vector<TMMLogEntry>& records) {
            // A port without records reads as 0 here, so one that hasn't answered yet simply
            // counts as too few.
            std::map<std::string, size_t> found;
            for (const TMMLogEntry& record : records)
                found[record.Port] += record.Kind == 'M' ? 1 : 0;
            for (const auto& [port, count] : perPort) {
                if (found[port] < count)
                    return false;
            }
            return true;
        },
        timeoutMs);
}

std::vector<TMMLogEntry> TQueueReader::OfKind(char kind) const
{
    std::vector<TMMLogEntry> found;
    for (const TMMLogEntry& record : Records) {
        if (kind == 0 || record.Kind == kind)
            found.push_back(record);
    }
    return found;
}

std::vector<std::string> TQueueReader::Notices() const
{
    std::vector<std::string> notices;
    for (const TMMLogEntry& record : Records) {
        if (record.Kind == '+' && record.Value.starts_with("Starting to poll"))
            notices.push_back(record.Value);
    }
    return notices;
}

size_t CountOfKind(const std::vector<TMMLogEntry>& records, char kind)
{
    size_t count = 0;
    for (const TMMLogEntry& record : records)
        count += kind == 0 || record.Kind == kind ? 1 : 0;
    return count;
}
