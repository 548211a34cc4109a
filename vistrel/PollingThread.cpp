/*
 * Cycles through a fixed item list on a background thread and reports to the monitoring core
 * through queued log records. Execute takes the item at NextIndex, PollWithFailover decides
 * whether its network is due, and PollOneItem queues a request record, talks to the modem through
 * CommModule and queues the result. Whether that result is a communication failure moves
 * FailoverState, which decides which of the next items are skipped. Stop and Pause share
 * StopRequested under StopLock.
 */
#include "PollingThread.h"

#include "DebugTrace.h"
#include "KYVOperations.h"
#include "MonitoringCore.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

#include <chrono>

namespace {

constexpr int32_t kDefaultTimeoutMs = 3000;

const char kSecondaryNotice[] = "Starting to poll secondary network";
const char kBothNotice[] = "Starting to poll both networks";
const char kPrimaryNotice[] = "Starting to poll primary network";

// Compares text alone and resolves no name, so another name of this machine counts as remote.
bool IsLoopbackHost(const std::string& host)
{
    return host.empty() || SameText(host, "localhost") || host.starts_with("127.") || host == "::1";
}

// A port text with no connection of the system behind it: a direct frame port only for a
// direct item without a serial part, a serial server on this machine or another otherwise.
TKYVConnection ConnectionFromPortText(const TMPollItem& item)
{
    TStringList parts;
    TiraxBase::SplitString(':', item.MasterPort, parts);
    TKYVConnection connection;
    connection.Address = parts.Count() > 0 ? parts[0] : std::string();
    // A direct item on "box:4000" splits into two parts and gets csDirectPort;
    // "localhost:55555:COM3" has three, so its host decides and gives csLocalServer.
    if (item.DirectIP && parts.Count() == 2)
        connection.ConnectionStyle = csDirectPort;
    else
        connection.ConnectionStyle = IsLoopbackHost(connection.Address) ? csLocalServer : csRemoteServer;
    connection.SerialBPS = "9600";
    connection.SerialSettings = "8N1";
    connection.PasswordEnabled = false;
    connection.Password.clear();
    return connection;
}

} // namespace

PollingThread::PollingThread(TMonitoringCore* mainForm) : MainForm(mainForm) {}

PollingThread::~PollingThread()
{
    // The loop ends only on the stop flag, so joining without setting it first would wait forever.
    Stop();
    Join();
}

void PollingThread::Start()
{
    // Execute indexes PollItems without a check, so an empty list must not start it. With no
    // thread made, Ended is set and Finished reports true.
    if (!Thread.joinable() && MainForm && !PollItems.empty())
        Thread = std::thread([this] { Execute(); });
    else
        Ended = !Thread.joinable();
}

void PollingThread::Stop()
{
    {
        // Setting the flag under the lock keeps it from slipping in between Pause's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(StopLock);
        StopRequested = true;
    }
    StopWake.notify_all();
}

void PollingThread::Join()
{
    if (Thread.joinable())
        Thread.join();
}

bool PollingThread::HasPrimaryItem() const
{
    for (const TMPollItem& item : PollItems) {
        if (item.MasterPort == PrimaryKey)
            return true;
    }
    return false;
}

void PollingThread::Execute()
{
    // State 0 skips whatever is not on the primary port and leaves only through a failed primary
    // poll. Without a primary item nothing would ever be polled, hence the bypass.
    PollAll = !SecondaryKey.empty() && !HasPrimaryItem();
    if (PollAll)
        MainForm->AddWarning("No poll item on port \"" + PrimaryKey + "\", the primary network of \"" +
                             SecondaryKey + "\": polling all its items without failover");
    for (;;) {
        {
            // The lock is released before the poll, so Stop does not wait for a slow modem.
            std::lock_guard<std::mutex> lock(StopLock);
            if (StopRequested)
                break;
        }
        const TMPollItem item = PollItems[NextIndex];
        const bool polled = PollWithFailover(item);
        ++NextIndex;
        uint16_t delay = MsgDelay;
        if (NextIndex >= PollItems.size()) {
            NextIndex = 0;
            delay = CycleDelay;
        }
        DebugPrint("PollingThread work done");
        // With three items, MsgDelay 1 and CycleDelay 5, polled items are followed by 1001, 1001
        // and 5001 ms. A skipped item costs 1 ms, so passing over the idle network hardly delays
        // the other.
        Pause(polled ? delay * 1000 + 1 : 1);
    }
    Ended = true;
}

bool PollingThread::PollWithFailover(const TMPollItem& item)
{
    if (SecondaryKey.empty() || PollAll) {
        PollOneItem(item);
        return true;
    }
    const bool primary = item.MasterPort == PrimaryKey;
    const bool secondary = item.MasterPort == SecondaryKey;
    // State 1 skips the primary items too, so a primary network that recovers goes unnoticed until
    // the secondary one fails and state 2 polls both.
    if ((FailoverState == 0 && !primary) || (FailoverState == 1 && !secondary))
        return false;
    const TMMLogEntry result = PollOneItem(item);
    const bool failed = result.IsCommFailure();
    if (FailoverState == 0 && failed) {
        FailoverState = 1;
        Notice(result, kSecondaryNotice);
    } else if (FailoverState == 1 && failed) {
        FailoverState = 2;
        Notice(result, kBothNotice);
    } else if (FailoverState == 2 && !failed) {
        // The first answer in state 2 picks the network: a primary item leads back to 0, otherwise
        // 1.
        FailoverState = primary ? 0 : 1;
        Notice(result, primary ? kPrimaryNotice : kSecondaryNotice);
    }
    return true;
}

void PollingThread::Notice(const TMMLogEntry& result, const std::string& text)
{
    // Copying the result keeps its modem and port; PollOneItem has already queued that result, so
    // the notice follows it.
    TMMLogEntry notice = result;
    notice.Kind = '+';
    notice.Value = text;
    notice.Time = MainForm->Clock();
    MainForm->AddLogEntry(notice);
}

void PollingThread::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(StopLock);
    // The predicate makes a spurious wake-up go on waiting, and a stop requested before the call
    // returns at once.
    StopWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return StopRequested; });
}

TKYVConnection PollingThread::ConnectionFor(const TMPollItem& item, const TMMTinyModem& modem) const
{
    const auto known = Connections.find(item.MasterPort);
    // Works on a copy, so the item's timeout and the modem's master address do not reach the
    // shared map.
    TKYVConnection connection = known != Connections.end() ? known->second : ConnectionFromPortText(item);
    connection.SetFromAddressText(item.MasterPort);
    connection.MasterAddress = static_cast<uint16_t>(modem.MasterAddress);
    connection.Timeout = item.Timeout < 1 ? kDefaultTimeoutMs : item.Timeout;
    connection.Online = Online;
    return connection;
}

TMMLogEntry PollingThread::PollOneItem(const TMPollItem& item)
{
    const TMMTinyModem modem = MainForm->FindModem(item.TargetID);
    TMMLogEntry record;
    record.Modem = modem;
    record.KyvID = item.KYVID;
    record.Kind = item.CommandType;
    record.Port = item.MasterPort;
    record.Value = item.CommandType == 'E' ? item.Value : std::string();
    record.Time = MainForm->Clock();
    // Queued before the modem is checked or the link is used, so even a request that cannot be
    // sent leaves its record.
    MainForm->AddLogEntry(record);

    const uint16_t id = static_cast<uint16_t>(item.KYVID);
    if (modem.ModemID.empty()) {
        record.Kind = '+';
        record.Value = "Target modem not found in system";
    } else if (item.CommandType != ':' && item.CommandType != 'E') {
        record.Kind = '+';
        record.Value = "Poll item command type is neither get nor set";
    } else {
        try {
            CommModule.SetConnection(ConnectionFor(item, modem));
            TKYVOperations operations(&CommModule);
            const uint16_t address = static_cast<uint16_t>(modem.Address);
            record.Value = item.CommandType == ':' ? CommModule.GetValue(address, id)
                                                   : CommModule.SetValueReply(address, id, item.Value);
            // Reached only when the reply came back; an exception jumps past it and the handlers
            // mark the record '+'.
            record.Kind = 'M';
        } catch (const NoSerialServerException& failure) {
            record.Kind = '+';
            record.Value = failure.Message;
        } catch (const Exception& failure) {
            record.Kind = '+';
            record.Value = failure.Message.empty() ? "No Response" : failure.Message;
        } catch (const std::exception& failure) {
            // The link's own failures: the thread goes on like after any other.
            record.Kind = '+';
            record.Value = *failure.what() ? failure.what() : "No Response";
        }
    }
    // A link check is reported under the signal strength identifier, with the item's value as the
    // partner's address. This holds for failed checks too.
    if (id == LinkCheckKyvId) {
        record.KyvID = static_cast<int16_t>(LinkRssiKyvId);
        record.Partner = item.Value;
        record.OtherModem = MainForm->FindModemByAddress(modem.NetworkID + item.Value);
    }
    // Stamped anew, so request and result times differ by the length of the poll.
    record.Time = MainForm->Clock();
    MainForm->AddLogEntry(record);
    return record;
}
