#pragma once
// The monitoring program's data and every operation of its main window that needs no widget:
// opening a system file, keeping what monitoring needs of it (settings, modems, networks, links,
// redundancy), monitoring on and off, the command line, and loading a communication log back.
// The window holds one and mirrors what it reports through TMonitoringHost.
//
// Threads: everything here runs on the main thread, except AddLogEntry, AddWarning, FindModem
// and FindModemByAddress, which the polling threads call, and Clock, which they read (set it
// before monitoring starts). QueueLock guards Queue, Warnings, ModemsByID and ModemsByAddress:
// the main thread holds it whenever it empties or refills them (and reads the modem maps without
// it, as it alone changes them), the polling threads whenever they touch them; it is held only
// for the copy or lookup itself. The core owns the polling threads: StopPolling stops them
// without waiting, and they are joined once ended (at the next start, in every run of
// ProcessQueue), all of them before another system is loaded (a late result of the old system
// must not reach the new one), and at the latest when the core is destroyed. Messages and questions go through
// the user-interaction hooks.
#include "DateTime.h"
#include "MMLogEntry.h"
#include "MFlagPole.h"
#include "MMonitoringSettings.h"
#include "PollingThread.h"
#include "ScopeSeries.h"

#include <deque>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

class TXMLNode;

using TdModemMap = std::map<std::string, TMMTinyModem>;
// Records under their series key; under one key in the order of insertion.
using TdEntryMap = std::multimap<std::string, TMMLogEntry>;
// The latest record per series key.
using TdStatusList = std::map<std::string, TMMLogEntry>;
// The trend graphs' series by series key; the map owns them.
using TdSeriesMap = std::map<std::string, std::unique_ptr<TScopeSeries>>;

// What the window shows of the core; every call comes on the main thread after the core's data
// changed.
class TMonitoringHost {
public:
    virtual ~TMonitoringHost() = default;
    // A line was appended to the log page.
    virtual void LogLineAppended(const std::string& line) = 0;
    // The log page's lines were replaced as a whole (LogLines).
    virtual void LogReplaced() = 0;
    // Monitoring state, Start and Stop, the monitoring menu's caption or the log file label.
    virtual void MonitoringChanged() = 0;
    // The network list was refilled (NetworkNames; nothing selected yet).
    virtual void NetworksChanged() = 0;
    // The network at SelectedNetwork was chosen; the caption changes with it.
    virtual void NetworkSelected() = 0;
    // The status grid goes back to its title row and one empty row.
    virtual void StatusGridCleared() = 0;

    // A line was appended to the Triggers, Alarms or Actions page.
    virtual void TriggerLogged(const std::string& line) { (void)line; }
    virtual void AlarmLogged(const std::string& line) { (void)line; }
    virtual void ActionLogged(const std::string& line) { (void)line; }
    // AlarmOn changed.
    virtual void AlarmStateChanged() {}
    // An alarm of that modem: its icon on the link map gets the alarm picture.
    virtual void AlarmMarked(const std::string& modemID) { (void)modemID; }
    // StatusRowCount and StatusRows were renewed.
    virtual void StatusGridUpdated() {}
    // After a run, in one step: the log page's first `removed` lines went, and the last
    // `appended` lines of LogLines are new.
    virtual void LogLinesChanged(size_t removed, size_t appended) { (void)removed, (void)appended; }
    // The series are about to be destroyed: no panel may keep them.
    virtual void SeriesDeleting() {}
    // SeriesMap was built anew: the panels and the series grid follow it.
    virtual void SeriesBuilt() {}
    // New values reached the series: the graphs and the series grid show them.
    virtual void GraphsRefreshed() {}
    // The link map shows that network with the latest records.
    virtual void LinkMapRefreshed(const std::string& networkID) { (void)networkID; }
    // The series grid's columns fill its width.
    virtual void SeriesGridFitted() {}
};

// The cache entries of one modem by time (and insertion order under one time): the newest
// record of a modem is found without walking the whole cache.
using TdModemEntryIndex = std::map<std::string, std::map<std::pair<TDateTime, uint64_t>, TdEntryMap::iterator>>;

class TMonitoringCore {
public:
    // 1 January 2200, where the earliest record time starts.
    static TDateTime NoFirstRecordTime();

    explicit TMonitoringCore(TMonitoringHost* host = nullptr);
    // Stops monitoring and forgets graphs (Clear).
    ~TMonitoringCore();
    TMonitoringCore(const TMonitoringCore&) = delete;
    TMonitoringCore& operator=(const TMonitoringCore&) = delete;

    // The arguments after the program's name, on the window's first show: one non-empty
    // argument is a system file to open (in the program's folder when it holds no '/'); with any
    // argument monitoring is then started. None, or one empty argument, does nothing.
    void RunCommandLine(const std::vector<std::string>& arguments);
    // Opens the file the user chose and asks "Start Monitoring?" when it held a network.
    void OpenChosenSystemFile(const std::string& path);
    // Reads a system file: a container of the configuration program (compressed or not) or plain
    // XML. A file without a "System" element changes nothing. Failures while reading show the
    // box "catch!" and the document read so far is used.
    void OpenSystemFile(const std::string& path);
    // Networks, modems, links and redundancy of the "System" element. A network without master
    // address stops the loading there with an error box; the networks before it stay.
    void LoadSystem(const TXMLNode* system);
    // The "Value" of the master's property of that identifier in the network element; the last
    // matching "Modem" wins; "" when there is none.
    static std::string GetMasterPropertyValue(const TXMLNode* network, const std::string& masterID, uint16_t id);
    // Stops monitoring and polling and forgets the time range of the records.
    void Clear();

    void SetMonitoring(bool on);
    bool IsMonitoring() const { return Monitoring; }
    bool StartEnabled() const { return FStartEnabled; }
    bool StopEnabled() const { return FStopEnabled; }
    bool TimerEnabled() const { return FTimerEnabled; }
    const std::string& MonitoringMenuCaption() const { return FMonitoringMenuCaption; }
    const std::string& LogFileLabel() const { return FLogFileLabel; }

    // The link map's network choice: shows that network's map and renews the caption.
    void SelectNetwork(int index);
    int SelectedNetwork() const { return FSelectedNetwork; }
    // "<network> - TIRAX KYV Monitoring <version>" for the selected network.
    std::string CaptionText() const;

    // "Load logs...": false, after the box "A system with modems must be loaded before loading a
    // log file", while no modem is loaded.
    bool CanLoadLogs() const;
    // Reads a communication log into the log page, the caches and the time range. Nothing
    // happens for a missing file. Modems the system does not know are named in one box at the
    // end. A line with a time stamp and an address that is no number raises EConvertError; the
    // records before it stay in the caches, the log page stays empty.
    void LoadLogFile(const std::string& path);

    // A copy of the loaded modem of that object ID; an empty modem when there is none. Any
    // thread; takes QueueLock.
    TMMTinyModem FindModem(const std::string& modemID) const;
    // A copy of the loaded modem under network ID + decimal address; an empty modem when there is
    // none. Any thread; takes QueueLock.
    TMMTinyModem FindModemByAddress(const std::string& key) const;
    // Appends a copy of the record to Queue. Any thread; takes QueueLock.
    void AddLogEntry(const TMMLogEntry& record);
    // A line for the log page, shown at the next run. Any thread; takes QueueLock.
    void AddWarning(const std::string& text);

    // One thread per group key, items in poll-list order; stops the running threads first.
    void StartPolling();
    // Tells every thread to stop and forgets it; does not wait.
    void StopPolling();
    // The redundant partner's port for a port that names one ("" when the partner is missing),
    // else the port itself.
    std::string GetGroupKey(const std::string& port) const;
    // The running threads by group key.
    const std::map<std::string, std::unique_ptr<PollingThread>>& Threads() const { return ThreadMap; }
    // Threads stopped but not yet ended.
    size_t FinishingThreadCount() const { return FinishingThreads.size(); }

    // The timer's run: takes the records queued so far and processes each (logs, flag poles,
    // triggers, alarms, actions, status), then refreshes graphs, link map and status grid and
    // trims the caches. Nothing while monitoring is off or a run is under way (an action's
    // message box keeps the run open). Gives the number of records processed.
    size_t ProcessQueue();
    bool InRun() const { return FInRun; }
    // The newest cached record of the modem by time whose kind is no request or ack, of that
    // identifier (-1: any; for 1.55 also of that partner address), failures only when asked;
    // a get request of no parameter, made now, when none matches.
    TMMLogEntry FindLatestRecord(const std::string& modemID, int identifier, const std::string& partner,
                                 bool includeFailures) const;
    // The Status page's rows from StatusList: one per entry with an identifier.
    void UpdateStatusGrid();
    // Shortens the log page (by a tenth of its limit at a time, until within it) and EntryCache
    // (6 records per key it holds).
    void TrimCaches();
    void SetAlarmState(bool on);

    // Caches the record (when asked), makes it its key's status entry and appends its value to
    // the key's series, trimmed to the series' capacity while monitoring. Raises Exception
    // "Graph does not exist!" when no series has the key; a value that is no number is skipped.
    void AddGraphValue(const TMMLogEntry& record, bool addToCache);
    void AddGraphValueAndRefresh(const TMMLogEntry& record);
    // Today's log of that kind, by the core's clock.
    std::string GetLogFileName(uint8_t kind) const;
    // Appends a line to the log page.
    void AppendLogLine(const std::string& line);

    // --- trend graphs (MonitoringCoreGraphs.cpp)
    // A series per poll item, each with the next colour of the core's generator; the series of
    // the last of two items with one key is kept.
    void BuildSeries();
    // The series destroyed, after the host let go of them.
    void DeleteGraphs();
    // The series at that position in key order with its key; null past the end.
    TScopeSeries* SeriesAt(size_t index, std::string* key = nullptr) const;
    size_t SeriesCount() const { return SeriesOrder.size(); }
    // Every series' points in time order (after loading a log).
    void SortAllSeries();
    void FitSeriesGridColumns() { Tell(&TMonitoringHost::SeriesGridFitted); }
    void RefreshGraphs() { Tell(&TMonitoringHost::GraphsRefreshed); }
    // The next series colour: a colour number from 0 to 16777214.
    TColor NextSeriesColor();

    // --- link map (MonitoringCoreLinkMap.cpp)
    void RefreshLinkMap(const std::string& networkID);
    // The icon's label: the modem's name and, with diagnostics, the value text of its newest
    // record of every polled identifier but 1.55 (empty where there is none).
    std::string IconLabel(const TMMTinyModem& modem, bool diagnostics) const;
    // The link's colour from source to target by the flag poles: grey, green for a responding
    // target, yellow for a broken link, red for a failed target, each over the one before.
    TColor LinkColor(const std::string& sourceID, const std::string& targetID) const;
    // "A/B": the newest 1.55 values of source about target and of target about source, each
    // empty when there is none.
    std::string LinkLabel(const TMMTinyModem& source, const TMMTinyModem& target) const;

    TMMonitoringSettings Settings;
    TdModemMap ModemsByID;                 // QueueLock
    std::vector<std::string> MasterIDs;
    std::vector<std::string> NetworkIDs;   // one per entry of NetworkNames
    std::vector<std::string> NetworkNames; // the link map's network list
    std::vector<std::pair<std::string, std::string>> Links;
    std::deque<TMMLogEntry> Queue;         // QueueLock
    std::map<std::string, std::string> RedundancyMap;
    TdEntryMap EntryCache;
    TdStatusList StatusList;
    mutable std::mutex QueueLock;
    int32_t MemoLineLimit = 1000;
    bool Monitoring = false;
    std::string ShownNetworkID;
    TDateTime FirstRecordTime;
    TDateTime LastRecordTime = 0;
    TdModemMap ModemsByAddress;            // QueueLock; network ID + decimal address
    std::vector<std::string> Warnings;     // QueueLock; lines for the log page
    // The system's connections (networks' and modems' own) by address text.
    TdConnectionMap ConnectionsByPort;
    TdSeriesMap SeriesMap;
    TMFlagPole FailedPole;
    TMFlagPole RespondingPole;
    TMFlagPole BrokenLinkPole;
    bool AlarmOn = false;
    // The Status page below its title row: rows to show and the grid's row count.
    std::vector<std::array<std::string, 6>> StatusRows;
    size_t StatusRowCount = 2;
    // The lines of the log page.
    std::vector<std::string> LogLines;
    // Where "now" comes from: the log files' dates and the records' times.
    std::function<TDateTime()> Clock = [] { return Now(); };

private:
    void ProcessRecord(const TMMLogEntry& record);
    void WriteCommLog(const TMMLogEntry& record);
    void UpdateFlagPoles(const TMMLogEntry& record);
    void ProcessTriggers(const TMMLogEntry& record, const TMMLogEntry& previous, const TMMLogEntry& status);
    void UpdateLinkPole(const TMMLogEntry& record, const TMTrigger& trigger, bool fired);
    void RunAction(TMAction& action, const TMMLogEntry& record, const TMTrigger& trigger);
    void LogTrigger(const std::string& path, const TMTrigger& trigger, const TMMLogEntry& record);
    void LogAlarm(const std::string& path, const TMTrigger& trigger, const TMMLogEntry& record);
    void LogAction(const std::string& path, const TMAction& action, const std::string& text);
    // Appends a line to a log file; a failure becomes a line of the log page.
    void AppendToLog(const std::string& path, const std::string& line);
    void MarkAlarm(const TMMLogEntry& record);
    void InsertIntoCache(const TMMLogEntry& record);
    void EraseFromCache(TdEntryMap::iterator entry);
    void ClearCaches();
    void ReapFinishedThreads();
    void JoinAllThreads();
    void ShowWarnings();
    // Tells the window the log page's changes of the run in one step.
    void ShowRunLogLines();
    std::string NowText() const;

    bool LoadNetwork(const TXMLNode* network, const TXMLNode* system);
    void LoadModem(const TXMLNode* modem, const TMMTinyModem& network);
    // A connection of the system file, from its settings text; ownOnly: only a modem's own.
    void AddConnection(const std::string& settingsText, bool ownOnly);
    void FillInitialStatus();
    void ShowMonitoringState(bool on);
    void SetLogLines(std::vector<std::string> lines);
    void Tell(void (TMonitoringHost::*change)());

    TMonitoringHost* FHost;
    bool FStartEnabled = false;
    bool FStopEnabled = false;
    bool FTimerEnabled = false;
    std::string FMonitoringMenuCaption = "&Monitoring";
    std::string FLogFileLabel = "Log file name";
    int FSelectedNetwork = -1;
    bool FInRun = false;
    // Log page lines of the run under way: appended, and removed from the front.
    size_t FRunAppended = 0;
    size_t FRunRemoved = 0;
    std::map<std::string, std::unique_ptr<PollingThread>> ThreadMap;
    std::vector<std::unique_ptr<PollingThread>> FinishingThreads;
    TdModemEntryIndex EntriesByModem;
    uint64_t InsertionCount = 0;
    // SeriesMap's series in key order, for the grid's rows.
    std::vector<std::pair<std::string, TScopeSeries*>> SeriesOrder;
    // One generator seeded once: series built within one clock tick still get distinct colours.
    std::mt19937 ColorGenerator;
};
