// The monitoring core's timer run: records from the queue into logs, flag poles, triggers,
// alarms, actions, caches and the Status page.
#include "MonitoringCore.h"

#include "DebugTrace.h"
#include "FileTools.h"
#include "KYVIdentifiers.h"
#include "StringList.h"
#include "SwitchGuard.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <algorithm>
#include <limits>

namespace {

// Drains the queue once per timer run and takes each record through a fixed sequence: cache, log,
// flag poles, triggers, then status and series. EntryCache holds the records and EntriesByModem
// holds iterators into it, so both must change together. The queue and the warnings are swapped
// out under QueueLock and worked through without it. Log page changes are counted during the run
// and reported to the host at its end.
constexpr size_t kEntriesPerSeries = 6;

// Requests and acks tell nothing about a modem's state.
bool IsRequestOrAck(char kind)
{
    return kind == ':' || kind == 'E' || kind == '"';
}

bool SamePartner(const std::string& a, const std::string& b)
{
    // Compared as numbers, so "07" equals "7"; text that is no number counts as 0, which makes ""
    // match "0".
    return StrToIntDef(Trim(a), 0) == StrToIntDef(Trim(b), 0);
}

std::string ReplaceAll(std::string text, const std::string& old, const std::string& replacement)
{
    // The search goes on behind the inserted text, so a replacement that contains the old text is
    // not replaced again.
    for (size_t at = text.find(old); at != std::string::npos; at = text.find(old, at + replacement.size()))
        text.replace(at, old.size(), replacement);
    return text;
}

} // namespace

size_t TMonitoringCore::ProcessQueue()
{
    if (!Monitoring || FInRun)
        return 0;
    const TSwitchGuard running(FInRun);
    FRunAppended = 0;
    FRunRemoved = 0;
    ReapFinishedThreads();
    ShowWarnings();
    // The records queued so far; what the threads queue meanwhile waits for the next run.
    std::deque<TMMLogEntry> records;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        records.swap(Queue);
    }
    for (const TMMLogEntry& record : records) {
        // Set before processing, so the time range moves on even when the record fails half way.
        LastRecordTime = record.Time;
        try {
            ProcessRecord(record);
        } catch (const std::exception&) {
            // This record ends here; the next one is processed normally.
        }
    }
    // The graphs are refreshed in every run, the rest only when records came. A failure here skips
    // the remaining steps, and its line is added before ShowRunLogLines so that it is still
    // reported in this run.
    try {
        RefreshGraphs();
        if (!records.empty()) {
            if (FSelectedNetwork >= 0)
                RefreshLinkMap(NetworkIDs[static_cast<size_t>(FSelectedNetwork)]);
            UpdateStatusGrid();
            TrimCaches();
        }
    } catch (const Exception& failure) {
        AppendLogLine(failure.Message);
    }
    ShowRunLogLines();
    return records.size();
}

void TMonitoringCore::ShowRunLogLines()
{
    // Lines appended and removed again within the run never reach the page.
    const size_t shownBefore = LogLines.size() + FRunRemoved - FRunAppended;
    // Example: 2 lines shown, 5 appended and 4 removed leave 3. The page showed 3 + 4 - 5 = 2, so
    // the host is told to drop 2 and add 3, not 4 and 5.
    const size_t removed = std::min(FRunRemoved, shownBefore);
    const size_t appended = std::min(FRunAppended, LogLines.size());
    FRunAppended = 0;
    FRunRemoved = 0;
    if (FHost && (removed > 0 || appended > 0))
        FHost->LogLinesChanged(removed, appended);
}

void TMonitoringCore::ShowWarnings()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        lines.swap(Warnings);
    }
    for (const std::string& line : lines)
        AppendLogLine(line);
}

void TMonitoringCore::ProcessRecord(const TMMLogEntry& record)
{
    // Must come before the insertion, or the search could return this very record as its own
    // predecessor. With identifier -1 the partner "0" plays no part.
    const TMMLogEntry previous = FindLatestRecord(record.Modem.ModemID, -1, "0", true);
    InsertIntoCache(record);
    const TMMLogEntry& first = EntryCache.begin()->second;
    if (first.Time < FirstRecordTime)
        FirstRecordTime = first.Time;
    WriteCommLog(record);
    UpdateFlagPoles(record);
    // Looked up, not created: a request's key (a link check's) is no series and gets no row.
    const auto found = StatusList.find(record.SeriesKey());
    // A copy of the key's status from before this record: the triggers compare against it, and
    // AddGraphValue replaces the entry only afterwards.
    const TMMLogEntry status = found == StatusList.end() ? TMMLogEntry() : found->second;
    ProcessTriggers(record, previous, status);
    // Only this kind reaches the status list and the series here. The record is already cached,
    // hence false. AddGraphValue comes last because it raises when the key has no series, which
    // ends the record.
    if (record.Kind == 'M') {
        RespondingPole.Raise(record.Modem.ModemID);
        AddGraphValue(record, false);
    }
}

void TMonitoringCore::WriteCommLog(const TMMLogEntry& record)
{
    AppendLogLine(record.ToLogLine());
    // A failed write becomes a log page line instead of ending the record, so flag poles and
    // triggers still get it.
    try {
        record.AppendToFile(GetLogFileName(lkComm));
    } catch (const Exception& failure) {
        DebugPrint("** MonitoringMainForm exception **");
        AppendLogLine("Exception writing to log: " + failure.Message);
    }
}

void TMonitoringCore::UpdateFlagPoles(const TMMLogEntry& record)
{
    if (IsRequestOrAck(record.Kind))
        return;
    // The flag follows the record processed last: a communication failure raises it, and the next
    // record that is neither failure, request nor ack lowers it.
    if (record.IsCommFailure())
        FailedPole.Raise(record.Modem.ModemID);
    else
        FailedPole.Lower(record.Modem.ModemID);
}

void TMonitoringCore::ProcessTriggers(const TMMLogEntry& record, const TMMLogEntry& previous,
                                      const TMMLogEntry& status)
{
    if (IsRequestOrAck(record.Kind))
        return;
    for (const TMTrigger& trigger : Settings.TriggerList) {
        const bool fired = trigger.IsTriggered(record, previous, status);
        if (fired) {
            LogTrigger(GetLogFileName(lkTrigger), trigger, record);
            if (trigger.IsAlarm) {
                LogAlarm(GetLogFileName(lkAlarm), trigger, record);
                MarkAlarm(record);
                SetAlarmState(true);
            }
            // Actions run after the trigger and any alarm are logged, so an action that waits for
            // the user does not hold those lines back.
            for (TMAction* action : Settings.GetTriggerActions(trigger.GetID()))
                RunAction(*action, record, trigger);
        }
        // Called for triggers that did not fire as well, since that outcome also sets or clears
        // the broken link flag.
        UpdateLinkPole(record, trigger, fired);
    }
}

void TMonitoringCore::UpdateLinkPole(const TMMLogEntry& record, const TMTrigger& trigger, bool fired)
{
    const bool dropsBelow = trigger.Condition == acDropsBelow;
    if (static_cast<uint16_t>(record.KyvID) != LinkRssiKyvId || (!dropsBelow && trigger.Condition != acRaisesAbove))
        return;
    const std::string key = record.Modem.ModemID + record.OtherModem.ModemID;
    // A drops-below trigger that fires, or a raises-above trigger that does not, marks the link as
    // broken; the other two cases clear it. Each such trigger sets the flag anew, so the last one
    // in the list decides.
    if (fired == dropsBelow)
        BrokenLinkPole.Raise(key);
    else
        BrokenLinkPole.Lower(key);
}

void TMonitoringCore::RunAction(TMAction& action, const TMMLogEntry& record, const TMTrigger& trigger)
{
    std::string text;
    // An exception becomes the logged text, so the Actions page gets its line either way and the
    // trigger's remaining actions still run.
    try {
        action.Execute(record, trigger);
        text = action.NotCarriedOutText().empty() ? action.GetExpandedText() : action.NotCarriedOutText();
    } catch (const std::exception& failure) {
        const std::string message = failure.what();
        text = "not run: " + message;
        AppendLogLine("Action " + action.GetName() + " not run: " + message);
    }
    LogAction(GetLogFileName(lkAction), action, text);
}

std::string TMonitoringCore::NowText() const
{
    return DateTimeToStr(Clock());
}

void TMonitoringCore::AppendToLog(const std::string& path, const std::string& line)
{
    try {
        AppendLineToFile(path, line);
    } catch (const std::exception& failure) {
        AppendLogLine("Exception writing to log: " + std::string(failure.what()));
    }
}

void TMonitoringCore::LogTrigger(const std::string& path, const TMTrigger& trigger, const TMMLogEntry& record)
{
    const std::string line = NowText() + " " + trigger.GetDescription(record.Modem.Name);
    if (FHost)
        FHost->TriggerLogged(line);
    AppendToLog(path, line);
}

void TMonitoringCore::LogAlarm(const std::string& path, const TMTrigger& trigger, const TMMLogEntry& record)
{
    const uint16_t id = static_cast<uint16_t>(record.KyvID);
    const std::string line = MakeLogLine({NowText(), record.Modem.NetworkName, IntToStr(record.Modem.Address),
                                          record.Modem.Name, IdentifierToString(id), TKYVIdentifiers::GetIdName(id),
                                          record.Value, TriggerConditionName(trigger.Condition), trigger.Threshold},
                                         '\t');
    AppendToLog(path, line);
    if (FHost)
        FHost->AlarmLogged(line);
}

void TMonitoringCore::LogAction(const std::string& path, const TMAction& action, const std::string& text)
{
    const std::string line = NowText() + " " + action.GetName() + " " + text;
    if (FHost)
        FHost->ActionLogged(line);
    AppendToLog(path, line);
}

void TMonitoringCore::MarkAlarm(const TMMLogEntry& record)
{
    if (FHost)
        FHost->AlarmMarked(record.Modem.ModemID);
}

void TMonitoringCore::SetAlarmState(bool on)
{
    AlarmOn = on;
    if (FHost)
        FHost->AlarmStateChanged();
}

TMMLogEntry TMonitoringCore::FindLatestRecord(const std::string& modemID, int identifier, const std::string& partner,
                                              bool includeFailures) const
{
    const auto modem = EntriesByModem.find(modemID);
    if (modem != EntriesByModem.end()) {
        // Goes from newest to oldest and stops at the first match; under one time the record
        // inserted last comes first.
        for (auto entry = modem->second.rbegin(); entry != modem->second.rend(); ++entry) {
            const TMMLogEntry& record = entry->second->second;
            if (IsRequestOrAck(record.Kind) || (record.Kind == '+' && !includeFailures))
                continue;
            if (identifier != -1 && record.KyvID != identifier)
                continue;
            if (identifier == static_cast<int16_t>(LinkRssiKyvId) && !SamePartner(record.Partner, partner))
                continue;
            return record;
        }
    }
    TMMLogEntry none;
    none.Time = Clock();
    return none;
}

void TMonitoringCore::InsertIntoCache(const TMMLogEntry& record)
{
    const auto entry = EntryCache.emplace(record.SeriesKey(), record);
    // The running number keeps records of one modem with the same time apart; without it the
    // second would be missing from the index. Iterators of a multimap stay valid while other
    // entries come and go.
    EntriesByModem[record.Modem.ModemID].emplace(std::make_pair(record.Time, InsertionCount++), entry);
}

void TMonitoringCore::EraseFromCache(TdEntryMap::iterator entry)
{
    const auto modem = EntriesByModem.find(entry->second.Modem.ModemID);
    if (modem != EntriesByModem.end()) {
        auto& byTime = modem->second;
        const TDateTime time = entry->second.Time;
        // Starts at the first record of that time, as numbers begin at 0, and steps through equal
        // times until the iterator is the one to be erased.
        auto at = byTime.lower_bound({time, 0});
        while (at != byTime.end() && at->first.first == time && at->second != entry)
            ++at;
        if (at != byTime.end() && at->second == entry)
            byTime.erase(at);
        if (byTime.empty())
            EntriesByModem.erase(modem);
    }
    // Erased last: the index entry had to be found through this record, and an index entry left
    // behind would point to a destroyed one.
    EntryCache.erase(entry);
}

void TMonitoringCore::ClearCaches()
{
    // The index goes with the cache because its iterators are void once the cache is empty.
    // StatusList and the series are left alone.
    EntryCache.clear();
    EntriesByModem.clear();
    FailedPole.Clear();
    RespondingPole.Clear();
    BrokenLinkPole.Clear();
}

void TMonitoringCore::UpdateStatusGrid()
{
    const TDateTime now = Clock();
    StatusRows.clear();
    for (const auto& [key, record] : StatusList) {
        if (record.KyvID == -1)
            continue;
        TStringList lines;
        lines.SetText(record.StatusText(now));
        std::array<std::string, 6> row;
        // A status text with fewer than six lines leaves the remaining columns empty; further
        // lines are dropped.
        for (int i = 0; i < 6 && i < lines.Count(); ++i)
            row[static_cast<size_t>(i)] = lines[i];
        StatusRows.push_back(row);
    }
    // Entries without an identifier show nothing, so they take no row either.
    StatusRowCount = StatusRows.size() + 2;
    if (FHost)
        FHost->StatusGridUpdated();
}

void TMonitoringCore::TrimCaches()
{
    const size_t limit = static_cast<size_t>(std::max(MemoLineLimit, 0));
    const size_t step = std::max<size_t>(limit / 10, 1);
    size_t count = 0;
    // Example: a limit of 1000 gives steps of 100, so 1050 lines shrink to 950 and the next trim
    // is some runs away. A limit below 10 gives steps of 1, and a limit of 0 empties the page.
    while (LogLines.size() - count > limit)
        count += std::min(step, LogLines.size() - count);
    if (count > 0) {
        LogLines.erase(LogLines.begin(), LogLines.begin() + static_cast<std::ptrdiff_t>(count));
        // Within a run the removal is only counted, for ShowRunLogLines to report; outside one the
        // host is told at once.
        if (FInRun)
            FRunRemoved += count;
        else if (FHost)
            FHost->LogLinesChanged(count, 0);
    }
    std::lock_guard<std::mutex> lock(QueueLock);
    // The cache's own keys: records under a key the Status page has no entry for (a link check's
    // requests) are trimmed as well.
    for (auto entry = EntryCache.begin(); entry != EntryCache.end();) {
        const auto next = EntryCache.upper_bound(entry->first);
        // Records under one key stand in order of insertion, so the front ones go first: of 8
        // records the first 2 are erased and 6 stay.
        for (auto held = static_cast<size_t>(std::distance(entry, next)); held > kEntriesPerSeries; --held) {
            // The iterator moves on before the erasure, which makes the erased position invalid;
            // next belongs to another key and stays valid.
            const auto oldest = entry++;
            if (DebugTraceMode() != 0)
                DebugPrint("REMOVING entry: " + ReplaceAll(oldest->second.StatusText(), "\r\n", " "));
            EraseFromCache(oldest);
        }
        entry = next;
    }
}
