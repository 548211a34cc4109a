// The monitoring core's polling threads and what they reach of it.
#include "MonitoringCore.h"

// Spreads the poll items over one thread per group key and passes the threads through two holders:
// ThreadMap while they run, FinishingThreads once told to stop. StopPolling moves them across
// without waiting, ReapFinishedThreads joins those that have ended, and JoinAllThreads blocks
// until the rest are done. Lookups and appends for the threads hold QueueLock and work on copies.
TMMTinyModem TMonitoringCore::FindModemByAddress(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(QueueLock);
    const auto modem = ModemsByAddress.find(key);
    return modem == ModemsByAddress.end() ? TMMTinyModem() : modem->second;
}

void TMonitoringCore::AddLogEntry(const TMMLogEntry& record)
{
    std::lock_guard<std::mutex> lock(QueueLock);
    Queue.push_back(record);
}

void TMonitoringCore::AddWarning(const std::string& text)
{
    std::lock_guard<std::mutex> lock(QueueLock);
    Warnings.push_back(text);
}

std::string TMonitoringCore::GetGroupKey(const std::string& port) const
{
    const auto partner = RedundancyMap.find(port);
    return partner == RedundancyMap.end() ? port : partner->second;
}

void TMonitoringCore::StartPolling()
{
    StopPolling();
    ReapFinishedThreads();
    for (const TMPollItem& item : Settings.PollList) {
        const std::string key = GetGroupKey(item.MasterPort);
        std::unique_ptr<PollingThread>& thread = ThreadMap[key];
        if (!thread) {
            thread = std::make_unique<PollingThread>(this);
            thread->Online = Settings.Online;
            thread->CycleDelay = static_cast<uint16_t>(Settings.CycleDelay);
            thread->MsgDelay = static_cast<uint16_t>(Settings.MsgDelay);
            thread->PrimaryKey = key;
            thread->Connections = ConnectionsByPort;
        }
        // With B mapped to A in RedundancyMap, items on ports A and B share the thread under key
        // A; the item on B makes B its secondary key.
        if (thread->PrimaryKey != item.MasterPort)
            thread->SecondaryKey = item.MasterPort;
        thread->PollItems.push_back(item);
    }
    // Started only when all items are handed out, so no thread runs while its PollItems still
    // grows.
    for (auto& [key, thread] : ThreadMap)
        thread->Start();
}

void TMonitoringCore::StopPolling()
{
    for (auto& [key, thread] : ThreadMap) {
        thread->Stop();
        FinishingThreads.push_back(std::move(thread));
    }
    ThreadMap.clear();
}

void TMonitoringCore::ReapFinishedThreads()
{
    std::erase_if(FinishingThreads, [](const std::unique_ptr<PollingThread>& thread) {
        if (!thread->Finished())
            return false;
        thread->Join();
        return true;
    });
}

void TMonitoringCore::JoinAllThreads()
{
    StopPolling();
    for (const std::unique_ptr<PollingThread>& thread : FinishingThreads)
        thread->Join();
    FinishingThreads.clear();
}
