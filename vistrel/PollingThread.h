#pragma once
// One background poller: works through the poll items of one group key (a master port, or a
// network with its redundant partner), one poll at a time, and hands every request and result
// record to the monitoring core's queue. With a partner network it polls the primary network
// while that answers, switches to the secondary one when it fails and polls both once both
// failed.
//
// Threads: Execute runs on the thread Start makes; it reaches the core only through
// AddLogEntry, FindModem, FindModemByAddress and AddWarning (which take the core's QueueLock)
// and reads its Clock.
// The owner (the core) calls Start, Stop and Join on the main thread and sets every field before
// Start; the thread owns CommModule and changes only NextIndex and FailoverState. Stop sets a flag
// and cuts the pause short; a poll under way runs to its end and still queues its result.
// Poll failures become '+' records, never exceptions.
#include "KYVCommModule.h"
#include "KYVConnection.h"
#include "MMLogEntry.h"
#include "MPollItem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TMonitoringCore;

// Connections of the loaded system by their address text: what a poll of that port uses.
using TdConnectionMap = std::map<std::string, TKYVConnection>;

class PollingThread {
public:
    explicit PollingThread(TMonitoringCore* mainForm);
    // Stops and joins.
    ~PollingThread();
    PollingThread(const PollingThread&) = delete;
    PollingThread& operator=(const PollingThread&) = delete;

    void Start();
    // Tells the loop to end after the poll under way; returns at once.
    void Stop();
    // Waits for the loop's end; harmless when never started or joined already.
    void Join();
    // The loop has ended (a join then returns at once).
    bool Finished() const { return Ended.load(); }

    // One poll: the request record and the result record go to the core's queue; returns the
    // result record.
    TMMLogEntry PollOneItem(const TMPollItem& item);
    // The connection a poll of the item uses: the system's connection of the item's port, else
    // one made from the port text alone.
    TKYVConnection ConnectionFor(const TMPollItem& item, const TMMTinyModem& modem) const;

    uint32_t NextIndex = 0;
    uint8_t FailoverState = 0; // 0 primary network, 1 secondary network, 2 both
    TMonitoringCore* MainForm;
    TKYVCommModule CommModule;
    std::vector<TMPollItem> PollItems;
    uint16_t CycleDelay = 1; // seconds after the last item
    uint16_t MsgDelay = 1;   // seconds after every other item
    bool Online = false;
    std::string PrimaryKey;
    std::string SecondaryKey;
    TdConnectionMap Connections;

private:
    void Execute();
    // Polls or skips the item by the failover state; true when it was polled.
    bool PollWithFailover(const TMPollItem& item);
    void Notice(const TMMLogEntry& result, const std::string& text);
    bool HasPrimaryItem() const;
    // Waits the milliseconds unless told to stop first.
    void Pause(int milliseconds);

    std::thread Thread;
    std::mutex StopLock; // guards StopRequested
    std::condition_variable StopWake;
    bool StopRequested = false;
    std::atomic<bool> Ended{false};
    // No item of the primary port: every item is polled, without failover.
    bool PollAll = false;
};
