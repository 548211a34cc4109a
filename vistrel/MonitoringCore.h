#pragma once
// The monitoring program's data and every operation of its main window that needs no widget:
// opening a system file, keeping what monitoring needs of it (settings, modems, networks, links,
// redundancy), monitoring on and off, the command line, and loading a communication log back.
// The window holds one and mirrors what it reports through TMonitoringHost.
//
// Threads: everything here runs on the main thread, except FindModem, which the polling threads
// call. QueueLock guards Queue, ModemsByID and ModemsByAddress: the main thread holds it whenever
// it empties or refills them (and reads them without it, as it alone changes them), the polling
// threads whenever they read them. Nothing else is shared. Messages and questions go through the
// user-interaction hooks.
#include "DateTime.h"
#include "MMLogEntry.h"
#include "MMonitoringSettings.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TXMLNode;

using TdModemMap = std::map<std::string, TMMTinyModem>;
// Records under their series key; under one key in the order of insertion.
using TdEntryMap = std::multimap<std::string, TMMLogEntry>;
// The latest record per series key.
using TdStatusList = std::map<std::string, TMMLogEntry>;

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
};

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
    // The cache and status steps of adding a record to the graphs.
    void AddGraphValue(const TMMLogEntry& record, bool addToCache);
    void AddGraphValueAndRefresh(const TMMLogEntry& record);
    // Today's log of that kind, by the core's clock.
    std::string GetLogFileName(uint8_t kind) const;
    // Appends a line to the log page.
    void AppendLogLine(const std::string& line);

    // Later parts of the window: polling, the status grid, the graphs and the link map.
    void StartPolling() {}
    void StopPolling() {}
    void UpdateStatusGrid() {}
    void BuildSeries() {}
    void FitSeriesGridColumns() {}
    void SortAllSeries() {}
    void RefreshGraphs() {}
    void RefreshLinkMap(const std::string& networkID) { (void)networkID; }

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
    // The lines of the log page.
    std::vector<std::string> LogLines;
    // Where "now" comes from: the log files' dates and the records' times.
    std::function<TDateTime()> Clock = [] { return Now(); };

private:
    bool LoadNetwork(const TXMLNode* network, const TXMLNode* system);
    void LoadModem(const TXMLNode* modem, const TMMTinyModem& network);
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
};
