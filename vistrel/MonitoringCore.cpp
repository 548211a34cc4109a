/*
 * Loads a system file into modems, networks, links and connections, starts and stops the polling
 * of its modems, and feeds stored logs into graphs and the status grid. Opening a system stops
 * polling, reads the file and its settings, replaces the loaded data, then builds the series and a
 * first status. Modem maps and the queue are shared with the polling threads and are changed under
 * QueueLock. The host hears of changes through Tell, which does nothing once there is no host.
 */
#include "MonitoringCore.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KyvTools.h"
#include "MFileContainer.h"
#include "MFileDamage.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <algorithm>
#include <set>

namespace {

constexpr uint16_t ModemAddressKyvId = 0x118E; // 1.398

const char kMasterMissing[] =
    "Master modem not found in file. Use TIRAX KYV PC Setup to assign a master modem.";

// Child elements of that name, in document order.
std::vector<TXMLNode*> Children(const TXMLNode* node, const std::string& name)
{
    std::vector<TXMLNode*> children;
    // A null node gives an empty list, so callers may pass on a search that found nothing.
    for (uint32_t i = 0; node && i < node->Nodes.u32GetCount(); ++i) {
        TXMLNode* child = (*node)[i];
        if (child->Name == name)
            children.push_back(child);
    }
    return children;
}

// The first element of that name below node, depth first.
TXMLNode* FindBelow(const TXMLNode* node, const std::string& name)
{
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i) {
        TXMLNode* child = (*node)[i];
        if (child->Name == name)
            return child;
        if (TXMLNode* found = FindBelow(child, name))
            return found;
    }
    return nullptr;
}

// A "KYVID" text that is no identifier names none.
bool NamesIdentifier(const std::string& text, uint16_t id)
{
    try {
        return StringToIdentifier(text) == id;
    } catch (const EConvertError&) {
        return false;
    }
}

// The "Value" of the first property of that identifier in the modem element; found tells
// whether there was one.
std::string PropertyValue(const TXMLNode* modem, uint16_t id, bool& found)
{
    // The flag separates a property whose value is empty from one that is absent; both return "".
    found = false;
    for (const TXMLNode* properties : Children(modem, "Properties")) {
        for (const TXMLNode* property : Children(properties, "Property")) {
            if (NamesIdentifier(property->strGetAttribute("KYVID", ""), id)) {
                found = true;
                return property->strGetAttribute("Value", "");
            }
        }
    }
    return "";
}

int32_t NumberOr(const std::string& text, int32_t fallback)
{
    return StrToIntDef(text, fallback);
}

// The loaded modems by address, each list in the order of their IDs: a log line's modem and
// partner are looked for only among the modems of their addresses.
using TdAddressIndex = std::map<int16_t, std::vector<const TMMTinyModem*>>;

// The lists point into the map's own entries, so an index is good only while the modem map stays
// unchanged; LoadLogFile builds one per load.
TdAddressIndex IndexByAddress(const TdModemMap& modems)
{
    TdAddressIndex index;
    for (const auto& [id, modem] : modems)
        index[modem.Address].push_back(&modem);
    return index;
}

// The modems of either address, in the order of their IDs.
std::vector<const TMMTinyModem*> Candidates(const TdAddressIndex& index, int16_t address, int16_t partner)
{
    // Static, so that a reference to the empty list stays valid when an address has no modems.
    static const std::vector<const TMMTinyModem*> none;
    const auto own = index.find(address);
    const auto& first = own == index.end() ? none : own->second;
    // With equal addresses both lists are the same one; merging it with itself would give each
    // modem twice.
    if (partner == address)
        return first;
    const auto other = index.find(partner);
    const auto& second = other == index.end() ? none : other->second;
    std::vector<const TMMTinyModem*> merged;
    merged.reserve(first.size() + second.size());
    // Merging needs both lists sorted the same way. IDs are compared as text, so "10" comes before
    // "2"; own IDs {1, 4} and partner IDs {2, 3} give 1, 2, 3, 4.
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(merged),
               [](const TMMTinyModem* a, const TMMTinyModem* b) { return a->ModemID < b->ModemID; });
    return merged;
}

// Gives a log record the IDs of its modem and partner as the walk through the loaded modems in
// ID order finds them; false when the walk found them not.
bool ResolveModems(TMMLogEntry& record, const TdAddressIndex& index)
{
    for (const TMMTinyModem* modem : Candidates(index, record.Modem.Address, record.OtherModem.Address)) {
        // A log line may carry either the network's NetID or its name in this field, so both are
        // accepted.
        const bool sameNetwork =
            modem->NetID == record.Modem.NetworkName || modem->NetworkName == record.Modem.NetworkName;
        if (modem->Address == record.Modem.Address && sameNetwork && modem->Name == record.Modem.Name) {
            record.Modem.ModemID = modem->ModemID;
        } else if (modem->Address == record.OtherModem.Address) {
            // The partner is matched by address alone, and its name is filled in from the loaded
            // system.
            record.OtherModem.Name = modem->Name;
            record.OtherModem.ModemID = modem->ModemID;
        }
        // A record without a partner is complete as soon as its own modem is known; otherwise the
        // walk goes on until both IDs are there.
        if (!record.Modem.ModemID.empty() && (record.Partner.empty() || !record.OtherModem.ModemID.empty()))
            return true;
    }
    return false;
}

std::vector<std::string> ReadLogLines(const std::string& path, bool& exists)
{
    std::string bytes;
    std::string error;
    const TFileReadResult result = ReadWholeFile(path, bytes, &error);
    // A missing file is an ordinary outcome told through the flag, while a file that is there but
    // cannot be read throws.
    exists = result != TFileReadResult::Missing;
    if (result == TFileReadResult::Failed)
        throw Exception(error);
    TStringList lines;
    lines.SetText(bytes);
    std::vector<std::string> list;
    list.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        list.push_back(lines[i]);
    return list;
}

// One line of a communication log; false for a line that is no record (no time stamp, or an
// address or identifier that cannot be read), which the loading skips and counts.
bool ReadLogRecord(const std::string& line, TMMLogEntry& record)
{
    try {
        record.FromLogLine(line);
    } catch (const EConvertError&) {
        return false;
    }
    return record.Time != 0;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

TDateTime TMonitoringCore::NoFirstRecordTime()
{
    // A date far in the future serves as "no record yet": the first real time is smaller and wins
    // in std::min. LastRecordTime uses 0 in the same way for std::max.
    return EncodeDate(2200, 1, 1);
}

TMonitoringCore::TMonitoringCore(TMonitoringHost* host)
    : FirstRecordTime(NoFirstRecordTime()), LogLines{"Monitoring Idle"}, FHost(host),
      ColorGenerator(static_cast<std::mt19937::result_type>(std::random_device{}()))
{
}

TMonitoringCore::~TMonitoringCore()
{
    // The host is dropped first because Clear reports through Tell, and nothing may reach the host
    // during destruction. The threads are joined last but still inside the body, while the members
    // they may use exist.
    FHost = nullptr;
    Clear();
    DeleteGraphs();
    JoinAllThreads();
}

void TMonitoringCore::Tell(void (TMonitoringHost::*change)())
{
    if (FHost)
        (FHost->*change)();
}

void TMonitoringCore::RunCommandLine(const std::vector<std::string>& arguments)
{
    // Judged by the number of arguments: a path may itself hold a ",".
    const bool none = arguments.empty() || (arguments.size() == 1 && arguments[0].empty());
    if (!none) {
        // With two or more arguments no file is opened, but monitoring is still requested below.
        if (arguments.size() == 1) {
            const std::string& path = arguments[0];
            // A bare file name is taken from the program's folder, while a path with a "/" in it,
            // such as "./site.xml", is used as given.
            OpenSystemFile(path.find('/') == std::string::npos ? GetProgramDir() + path : path);
        }
        SetMonitoring(true);
    }
    FitSeriesGridColumns();
}

void TMonitoringCore::OpenChosenSystemFile(const std::string& path)
{
    OpenSystemFile(path);
    // The question is asked only when at least one network with a master is loaded. After a file
    // that could not be read, those are the networks of the system loaded before.
    SetMonitoring(!MasterIDs.empty() && TiraxBase::AskYesNo("Start Monitoring?", 0));
}

void TMonitoringCore::OpenSystemFile(const std::string& path)
{
    // Polling stops before the file is read and is not resumed here, whether the load works or
    // not; the callers decide about starting it.
    SetMonitoring(false);
    TXMLFile document;
    try {
        ReadSystemDocument(path, document);
    } catch (const std::exception& error) {
        // The system loaded before stays as it was.
        TiraxBase::ShowErrorMessage(error.what());
        return;
    }
    const TXMLNode* system = document.GetNode("System", false);
    // A document without a "System" element changes nothing but the monitoring state.
    if (!system)
        return;
    Clear();
    try {
        // A system without monitoring settings polls nothing: the previous system's poll list
        // names modems that are no longer loaded.
        Settings.LoadFromXML(FindBelow(system, "MonitoringSettings"));
    } catch (const std::exception& error) {
        Clear();
        TiraxBase::ShowErrorMessage(FileErrorReport("system file", path, ElementError(*system, error)));
        return;
    }
    // A damaged file is watched as far as it could be read.
    const std::string damage = FileDamageReport("system file", path, document.Damage());
    if (!damage.empty())
        GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Warning, damage);
    // The order matters: LoadSystem clears the status list and fills the modem maps, and
    // FillInitialStatus looks up its poll targets in those maps.
    LoadSystem(system);
    BuildSeries();
    FillInitialStatus();
}

// Gives each poll item a placeholder record with the value "NA", so that the status has a row
// before the first reply. Items with the same series key share one row, and the last one wins.
void TMonitoringCore::FillInitialStatus()
{
    for (const TMPollItem& item : Settings.PollList) {
        TMMLogEntry record;
        // FindModem takes QueueLock itself, so it is called before the lock below. A target that
        // is not loaded gives an empty modem.
        record.Modem = FindModem(item.TargetID);
        record.KyvID = item.KYVID;
        record.Kind = item.CommandType;
        record.Port = item.MasterPort;
        record.Value = "NA";
        record.Time = Clock();
        if (static_cast<uint16_t>(item.KYVID) == LinkCheckKyvId) {
            {
                std::lock_guard<std::mutex> lock(QueueLock);
                // The key is the network's ID followed directly by the address, as LoadModem
                // builds it: network "7" and partner "2" look for "72".
                const auto partner = ModemsByAddress.find(record.Modem.NetworkID + item.Value);
                if (partner != ModemsByAddress.end())
                    record.OtherModem = partner->second;
            }
            record.Partner = item.Value;
            // A link check is shown under the signal strength identifier, so its row must carry
            // that identifier in its key too.
            record.KyvID = static_cast<int16_t>(LinkRssiKyvId);
        }
        StatusList[record.SeriesKey()] = record;
    }
}

void TMonitoringCore::LoadSystem(const TXMLNode* system)
{
    SetMonitoring(false);
    // A late result of the old system's polls must not reach the new system's caches.
    JoinAllThreads();
    {
        // The lock covers only what the polling threads share; the threads were joined above
        // without holding it, since one of them might be waiting for it.
        std::lock_guard<std::mutex> lock(QueueLock);
        ModemsByID.clear();
        ModemsByAddress.clear();
        Queue.clear();
    }
    MasterIDs.clear();
    StatusList.clear();
    ClearCaches();
    ConnectionsByPort.clear();
    NetworkIDs.clear();
    Links.clear();
    // Stale pairs would make a port of the new system look redundant.
    RedundancyMap.clear();
    Tell(&TMonitoringHost::StatusGridCleared);
    NetworkNames.clear();
    // Reset together with the names, because CaptionText uses this index without checking it
    // against the list.
    FSelectedNetwork = -1;

    bool complete = true;
    for (const TXMLNode* network : Children(system, "Network")) {
        if (!LoadNetwork(network, system)) {
            // The first network without a usable master ends the loading. Networks read before it
            // stay loaded, but none is selected.
            complete = false;
            break;
        }
    }
    Tell(&TMonitoringHost::NetworksChanged);
    if (complete && !NetworkNames.empty())
        SelectNetwork(0);
}

bool TMonitoringCore::LoadNetwork(const TXMLNode* network, const TXMLNode* system)
{
    const std::string masterID = network->strGetAttribute("Master", "");
    // Checked before anything is stored, so a rejected network leaves no entries behind.
    const std::string masterAddress = GetMasterPropertyValue(network, masterID, ModemAddressKyvId);
    if (masterAddress.empty()) {
        TiraxBase::ShowErrorMessage(kMasterMissing);
        return false;
    }
    // Holds what all modems of the network have in common; LoadModem starts each modem as a copy
    // of it.
    TMMTinyModem common;
    common.NetID = network->strGetAttribute("NetID", "UNKNOWN NETID");
    common.NetworkID = network->strGetAttribute("ID", "");
    common.NetworkName = network->strGetAttribute("Name", "");
    common.MasterAddress = static_cast<int16_t>(NumberOr(masterAddress, 0));
    const std::string redundantID = network->strGetAttribute("RedundantNetID", "");
    const std::string masterPort = network->strGetAttribute("MasterPort", "");
    AddConnection(network->strGetAttribute("Type", ""), false);
    if (!redundantID.empty()) {
        std::string partnerPort;
        // The partner is looked up in the document, not among the loaded networks, because it may
        // come later in the file. With port "1" here and port "2" at the partner, the map gets "1"
        // -> "2"; an unknown partner leaves an empty port.
        for (const TXMLNode* sibling : Children(system, "Network")) {
            if (sibling->strGetAttribute("ID", "") == redundantID) {
                partnerPort = sibling->strGetAttribute("MasterPort", "");
                break;
            }
        }
        RedundancyMap[masterPort] = partnerPort;
    }
    // These three lists run in parallel: one index means the same network in each, so they must
    // grow together.
    MasterIDs.push_back(masterID);
    NetworkIDs.push_back(common.NetworkID);
    NetworkNames.push_back(common.NetworkName);
    {
        // Taken once for all modems of the network. LoadModem counts on it being held and takes no
        // lock itself.
        std::lock_guard<std::mutex> lock(QueueLock);
        for (const TXMLNode* modem : Children(network, "Modem"))
            LoadModem(modem, common);
    }
    for (const TXMLNode* link : Children(network, "Link"))
        Links.emplace_back(link->strGetAttribute("Modem1", ""), link->strGetAttribute("Modem2", ""));
    return true;
}

void TMonitoringCore::LoadModem(const TXMLNode* element, const TMMTinyModem& network)
{
    TMMTinyModem modem = network;
    modem.ModemID = element->strGetAttribute("ID", "");
    modem.Name = element->strGetAttribute("Name", "");
    modem.X = NumberOr(element->strGetAttribute("X", "0"), 0);
    modem.Y = NumberOr(element->strGetAttribute("Y", "0"), 0);
    bool found = false;
    const std::string address = PropertyValue(element, ModemAddressKyvId, found);
    // A missing address and one that is no number both become 0.
    modem.Address = static_cast<int16_t>(NumberOr(found ? address : "0", 0));
    AddConnection(element->strGetAttribute("Connection", ""), true);
    // A repeated ID, or a repeated address within one network, replaces the earlier entry in its
    // map.
    ModemsByID[modem.ModemID] = modem;
    ModemsByAddress[modem.NetworkID + IntToStr(modem.Address)] = modem;
}

void TMonitoringCore::AddConnection(const std::string& settingsText, bool ownOnly)
{
    if (settingsText.empty())
        return;
    TKYVConnection connection;
    connection.SetSettingsText(settingsText);
    // A network's connection is added whatever its mode, a modem's only when it has its own.
    // emplace keeps the first connection of an address, so a later one with the same address text
    // changes nothing.
    if (!ownOnly || connection.ConnectionMode == cmOwn)
        ConnectionsByPort.emplace(connection.GetAddressText(), connection);
}

std::string TMonitoringCore::GetMasterPropertyValue(const TXMLNode* network, const std::string& masterID,
                                                    uint16_t id)
{
    std::string value;
    for (const TXMLNode* modem : Children(network, "Modem")) {
        if (modem->strGetAttribute("ID", "") != masterID)
            continue;
        bool found = false;
        const std::string text = PropertyValue(modem, id, found);
        // If several modem elements carry the master's ID, the last one that has the property
        // decides; with none the result is empty, which LoadNetwork takes as a missing master.
        if (found)
            value = text;
    }
    return value;
}

void TMonitoringCore::Clear()
{
    SetMonitoring(false);
    // SetMonitoring(false) does not reach StopPolling when monitoring is already off, so it is
    // called here in any case.
    StopPolling();
    FirstRecordTime = NoFirstRecordTime();
    LastRecordTime = 0;
}

void TMonitoringCore::SetMonitoring(bool on)
{
    // Starting and stopping happen only on a change of state, but the buttons and the host are
    // brought up to date on every call that gets to the end.
    if (Monitoring != on) {
        if (on) {
            if (Settings.PollList.empty()) {
                AppendLogLine("Poll list empty, cannot start monitoring.");
                // Leaves before the flag is set, so monitoring stays off and the only trace is the
                // log line.
                return;
            }
            StartPolling();
            AppendLogLine(TKYVIdentifiers::GetIdFileInfoText());
            AppendLogLine("Polling Started. MsgDelay = " + IntToStr(Settings.MsgDelay) +
                          " CycleDelay = " + IntToStr(Settings.CycleDelay) +
                          " Number of polled items = " + IntToStr(static_cast<int64_t>(Settings.PollList.size())));
            FLogFileLabel = "Log file path: " + Settings.LogDir;
            FMonitoringMenuCaption =
                std::string("Monitoring on, ") + (Settings.Online ? "Online mode" : "Offline mode");
        } else {
            StopPolling();
            {
                // Emptied after polling has stopped, so that results still waiting are not handled
                // while monitoring is off.
                std::lock_guard<std::mutex> lock(QueueLock);
                Queue.clear();
            }
            FMonitoringMenuCaption = "Monitoring off";
        }
        Monitoring = on;
        // The timer flag follows the monitoring state and is set only after starting or stopping
        // has succeeded.
        FTimerEnabled = on;
    }
    ShowMonitoringState(on);
}

void TMonitoringCore::ShowMonitoringState(bool on)
{
    FStartEnabled = !on;
    FStopEnabled = on;
    Tell(&TMonitoringHost::MonitoringChanged);
}

void TMonitoringCore::SelectNetwork(int index)
{
    const bool valid = index >= 0 && static_cast<size_t>(index) < NetworkIDs.size();
    // An index outside the list means no selection. The host is told in that case too, so that its
    // caption loses the old name.
    FSelectedNetwork = valid ? index : -1;
    if (valid)
        RefreshLinkMap(NetworkIDs[static_cast<size_t>(index)]);
    Tell(&TMonitoringHost::NetworkSelected);
}

std::string TMonitoringCore::CaptionText() const
{
    // Without a selection the name is empty and the caption starts with " - ".
    const std::string network =
        FSelectedNetwork >= 0 ? NetworkNames[static_cast<size_t>(FSelectedNetwork)] : std::string();
    return network + " - TIRAX KYV Monitoring " + GetProgramVersionText();
}

bool TMonitoringCore::CanLoadLogs() const
{
    if (!ModemsByID.empty())
        return true;
    TiraxBase::ShowInfoMessage("A system with modems must be loaded before loading a log file");
    return false;
}

void TMonitoringCore::LoadLogFile(const std::string& path)
{
    bool exists = false;
    // Read before the shown log is cleared, so a missing or unreadable file leaves the present log
    // in view.
    const std::vector<std::string> lines = ReadLogLines(path, exists);
    if (!exists)
        return;
    SetLogLines({});
    std::vector<std::string> problems;
    std::set<std::string> graphProblems;
    std::vector<std::string> shown;
    shown.reserve(lines.size());
    const TdAddressIndex index = IndexByAddress(ModemsByID);
    bool used = false;
    int skipped = 0;
    for (const std::string& line : lines) {
        TMMLogEntry record;
        if (!ReadLogRecord(line, record)) {
            // Empty lines are passed over without being counted as unreadable.
            skipped += line.empty() ? 0 : 1;
            continue;
        }
        // Records of another kind are skipped silently and do not count as problems.
        if (record.Kind != 'M')
            continue;
        used = true;
        // A record whose modem is not found is reported but still goes to the graphs and into the
        // shown log.
        if (!ResolveModems(record, index))
            problems.push_back("Modem \"" + record.Modem.Name + "\" in log file not found in loaded system. ");
        try {
            AddGraphValue(record, true);
        } catch (const Exception& failure) {
            // This failure is recognised by its text alone, so the words must stay in step with
            // the place that throws it.
            if (failure.Message.find("Graph does not") != std::string::npos) {
                const std::string problem = "Log file contains graph " + record.Modem.Name + " - " +
                                            TKYVIdentifiers::GetIdName(static_cast<uint16_t>(record.KyvID)) +
                                            " which does not appear in system file";
                if (graphProblems.insert(problem).second)
                    problems.push_back(problem);
            }
        }
        // Each record can only widen the time range, so the order of the lines does not matter.
        FirstRecordTime = std::min(FirstRecordTime, record.Time);
        LastRecordTime = std::max(LastRecordTime, record.Time);
        shown.push_back(record.ToLogLine());
        ++MemoLineLimit;
    }
    // Sorted once after all values are in, not after each line.
    SortAllSeries();
    if (used && !EntryCache.empty()) {
        // The last cached entry is added once more, this time with a refresh, so the graphs are
        // redrawn once per file. It is copied, so the call does not depend on the cache entry
        // staying in place.
        const TMMLogEntry last = std::prev(EntryCache.end())->second;
        try {
            AddGraphValueAndRefresh(last);
        } catch (const Exception&) {
            // Its key has no series: already among the problems; the graphs still show the log.
            RefreshGraphs();
        }
    }
    UpdateStatusGrid();
    SetLogLines(std::move(shown));
    if (skipped > 0)
        problems.push_back(IntToStr(skipped) + " line(s) of the log file hold no readable record and were skipped.");
    // All problems are shown in one message at the end, after the graphs, the grid and the log are
    // up to date.
    if (!problems.empty())
        TiraxBase::ShowInfoMessage(JoinLines(problems));
}

// Returns a copy made under the lock, so the caller can use it while the maps change. QueueLock
// must not be held by the caller, as the mutex cannot be locked twice by one thread. An unknown ID
// gives an empty modem.
TMMTinyModem TMonitoringCore::FindModem(const std::string& modemID) const
{
    std::lock_guard<std::mutex> lock(QueueLock);
    const auto modem = ModemsByID.find(modemID);
    return modem == ModemsByID.end() ? TMMTinyModem() : modem->second;
}

void TMonitoringCore::AddGraphValueAndRefresh(const TMMLogEntry& record)
{
    AddGraphValue(record, true);
    RefreshGraphs();
}

std::string TMonitoringCore::GetLogFileName(uint8_t kind) const
{
    return Settings.LogFileName(kind, Clock());
}

void TMonitoringCore::AppendLogLine(const std::string& line)
{
    LogLines.push_back(line);
    // The line is stored at once in either case; during a run only the count goes up, and without
    // a host nothing is shown.
    if (FInRun)
        ++FRunAppended; // shown at the run's end, all at once
    else if (FHost)
        FHost->LogLineAppended(line);
}

void TMonitoringCore::SetLogLines(std::vector<std::string> lines)
{
    // The list is replaced as a whole before the host is told, so a host that reads it on the call
    // sees the new lines.
    LogLines = std::move(lines);
    Tell(&TMonitoringHost::LogReplaced);
}
