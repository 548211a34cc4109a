#pragma once
// The root of the configuration model: the system's networks, its monitoring settings and its own
// to-do items; lookups by object ID across all networks; the modified state that decides whether
// the user is asked to save; the "System" element of a system file; and the network check cycle.
//
// Every change of a network wakes the system's checker thread (TMSystemThread, owned here and
// created at the first NetworkChanged), which has vCheckNetworks run on the main thread; that
// rebuilds each network's to-do list and notifies the network.
//
// Threads: main thread only, except that the checker thread waits on CheckEvent. TodoLock guards
// the system's to-do list; the to-do view enters it while it reads. The system must be destroyed
// on the main thread: the destructor serves the hand-off while it joins the checker thread.
#include "MMonitoringSettings.h"
#include "MSubject.h"
#include "MTodoItem.h"
#include "Sync.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TKYVProgressTracker;
class TMModem;
class TMNetwork;
class TMProperty;
class TMSystemThread;
class TMemIniFile;
class TXMLFile;
class TXMLNode;

// True for a network whose ID equals the text; the network lookups use it.
class IDIs {
public:
    explicit IDIs(std::string id) : ID(std::move(id)) {}
    bool operator()(const TMNetwork* network) const;
    bool operator()(const std::unique_ptr<TMNetwork>& network) const { return (*this)(network.get()); }

private:
    std::string ID;
};

class TMSystem : public TMSubject {
public:
    // Traces "system created".
    TMSystem();
    // Notifications off, the checker thread stopped and joined (a check it waits for still runs
    // and does nothing), then Clear.
    ~TMSystem() override;
    TMSystem(const TMSystem&) = delete;
    TMSystem& operator=(const TMSystem&) = delete;

    // Networks, owned, in the order of the file and the views.
    // A new network whose change signal reaches NetworkChanged; not Modified, no Parent.
    TMNetwork* AddNetwork(bool notify = true);
    // The first network with that ID; null when none.
    TMNetwork* GetNetworkByID(const std::string& id) const;
    // Null outside 0..count-1.
    TMNetwork* GetNetwork(int index) const;
    // Position of the first network with that ID; -1 when none.
    int IndexOfNetwork(const std::string& id) const;
    int GetNetworkCount() const { return static_cast<int>(Networks.size()); }
    // Deletes it, sets Modified, signals a check and notifies; nothing for an unknown ID.
    void RemoveNetwork(const std::string& id);
    // Deletes a network that never became part of the system (an import whose reader raised): no
    // mark, no check, no notification; nothing for a network it does not hold.
    void DiscardNetwork(const TMNetwork* network);
    // A network just read into the system from a network file (added with AddNetwork): a new
    // network ID when another network of the system holds its ID; marked changed, being new to
    // the system's file.
    void TakeImportedNetwork(TMNetwork& network);
    // Deletes every network; no notification, Modified unchanged.
    void ClearNetworks();

    // Lookups across networks; null when nothing matches (the results are then untouched).
    // Each network's modems first, then its default modem.
    TMModem* FindModem(const std::string& id, TMNetwork** network = nullptr) const;
    TMProperty* FindProperty(const std::string& id, TMNetwork** network = nullptr, TMModem** modem = nullptr) const;
    // Default modems are not counted.
    int GetModemCount() const;

    // State.
    // Own flag, the monitoring settings' flag, or any modified network.
    bool IsModified() const;
    // Stores the flag, then runs one network check.
    void SetModified(bool modified);
    const std::string& GetName() const { return Name; }
    // Sets Modified also for the same name; no notification.
    void SetName(const std::string& name);
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& fileName);
    bool GetSettingsShown() const { return MonitoringSettings.SettingsShown; }
    void SetSettingsShown(bool shown) { MonitoringSettings.SettingsShown = shown; }
    TMMonitoringSettings& GetMonitoringSettings() { return MonitoringSettings; }
    // Empty and unnamed, for a new system and before one is opened: notifications off, to-do
    // list, networks and monitoring settings cleared, file name empty, name "Unnamed system",
    // SettingsShown true, notifications on again. Sends nothing; keeps the ID.
    void Clear();

    // Takes everything the other system holds in place of its own, which goes: ID, name, file
    // name, networks (their change signals then reach this system), monitoring settings and the
    // modified state; the other is left without networks. For a system file read into a system
    // of its own first, so that a file that cannot be read leaves this one as it was. Sends
    // nothing and checks nothing; the to-do list is emptied.
    void TakeOver(TMSystem& other);

    // Files.
    // Appends "FileInfo" and "System". Clears no save mark: the caller runs MarkSaved once the
    // document has been written, so that a failed write leaves the system modified. Exceptions of
    // the writers pass to the caller.
    void SaveToXML(TXMLFile& document);
    // Clears every save mark that a successful save of the whole system settles: the system's
    // and the monitoring settings' Modified, and each network's changed marks, its modems' and
    // properties' (committing their undo values) and the connections' saved settings.
    void MarkSaved();
    // Reads the "System" element (found at the top level or below a top-level element) into the
    // system, which the caller cleared; ends with SetModified(false). Without one, only that.
    // An exception of a reader closes the progress window and passes to the caller with the
    // networks read so far kept, as EMElementError at the line of the innermost element read
    // (naming the network it was met in); the caller then clears the system.
    void LoadFromXML(TXMLFile& document);
    // Version 1.0 import: the section "SYSTEM" (name, and each network of "Networks" read from its
    // section) into the system, which the caller cleared; the file name becomes the system's.
    // Ends with Modified false, set without a check, and a notification. Reader exceptions pass
    // to the caller with what was read kept.
    void LoadFromIni(const TMemIniFile& file);

    // Rebuilds the monitoring settings' poll list from the polled identifiers and the networks.
    void BuildPollList();

    // Check cycle and to-do items.
    // The change callback of every network (userData is the system).
    static void NetworkChanged(TMNetwork* network, void* userData);
    // Schedules one network check: the first call creates and starts the checker thread.
    void NetworkChanged();
    // One network check: each network's topology rebuilds its to-do list, then the network is
    // notified. Nothing while notifications are off.
    void vCheckNetworks();
    // The system's own items; nothing while notifications are off (the old items then stay).
    void BuildTodoList();
    void ClearTodoList();
    // Rebuilds, then a copy of the items. The items stay valid as long as the caller holds them,
    // also across later rebuilds.
    std::vector<std::shared_ptr<TMTodoItem>> GetTodoList();

    // Entered around every change of TodoList, and by the to-do view while it reads.
    TCriticalSection TodoLock;
    TMTodoList TodoList;

private:
    friend class TMSystemThread;

    void LoadSystemElement(TXMLNode& element);
    void LoadNetworkElement(TXMLNode& element, TKYVProgressTracker& progress);
    // The polls of one network for one polled identifier: link checks or parameter reads.
    void AddPollItems(TMNetwork& network, uint16_t polledID);
    void AddPollItem(TMNetwork& network, const std::string& netID, TMModem& target, uint16_t kyvID,
                     char commandType, const std::string& value);

    std::deque<std::unique_ptr<TMNetwork>> Networks;
    TMMonitoringSettings MonitoringSettings;
    std::unique_ptr<TMSystemThread> SystemThread;
    std::string FileName;
    std::string Name = "Unnamed system";
    bool Modified = false;
    // Signalled by NetworkChanged, waited on by the checker thread.
    TAutoResetEvent CheckEvent;
};
