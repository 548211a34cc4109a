#pragma once
// One radio network of the system: its modems and the directed links between them, the master
// through which the PC reaches it, the default modem holding what every modem must share, its
// connection, filter set and topology object. Views and operations change it only through these
// operations; each ends in a notification, a change signal to the system, or both.
//
// Modems and links are indexed by ID, and links by their ends, as they are added, removed or
// change their keys, so lookups never walk the whole network.
//
// Threads: main thread only.
#include "KYVCommModule.h"
#include "KYVFilterSet.h"
#include "MNetworkTopology.h"
#include "MOrderedIndex.h"
#include "MSubject.h"
#include "StringList.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TKYVParameter;
class TMSystem;
class TMemIniFile;
class TMLink;
class TMModem;
class TMProperty;
class TKYVProgressTracker;
class TXMLNode;

using TMMODEM_CONTAINER = std::deque<TMModem*>;
using TMLINK_CONTAINER = std::deque<TMLink*>;

// "KYV Source Routing Topology", "Transparent Topology"; "Error: Unknown Topology" for any other.
std::string TopologyName(TMTopologyKind kind);
// The kind of exactly one of those names (letter case counts); 2 for any other text.
TMTopologyKind TopologyFromName(const std::string& name);

enum TMLinkDirection : uint8_t { ldAny = 0, ldOutgoing = 1, ldIncoming = 2 };

class TMNetwork;
// The system's TMSystem::NetworkChanged; userData is given back unchanged.
using TMNetworkChangeCallback = void (*)(TMNetwork* network, void* userData);

class TMNetwork : public TMSubject, private TMIDOwner {
public:
    // The results of AddLink and ReverseLink.
    enum LinkResult : uint8_t {
        lrDone = 0,
        lrDuplicate = 1,        // "Cannot create duplicate links!"
        lrIntoMaster = 2,       // "Master cannot have incoming links"
        lrSecondIncoming = 3,   // "Only one incoming link per modem allowed."
        lrCannotCreate = 4,     // "Cannot create this link": an end that is missing or gone
        lrNoLink = 255,
    };

    TMNetwork();
    TMNetwork(const TMNetwork&) = delete;
    TMNetwork& operator=(const TMNetwork&) = delete;
    ~TMNetwork() override;

    // Traced around the subject's notification.
    void Notify() override;
    void NotifyEvent(TMObserverEvent event) override;

    void SetChangeCallback(TMNetworkChangeCallback callback, void* userData);
    void SignalChange();
    bool IsChanged() const { return Changed; }
    // True also signals.
    void SetChanged(bool changed);
    bool IsModified();
    bool IsRoutingOutOfDate() const { return RoutingOutOfDate; }
    // Always signals.
    void SetRoutingOutOfDate(bool outOfDate);
    bool GetSettingsShown() const { return SettingsShown; }
    // True also signals.
    void SetSettingsShown(bool shown);
    const std::string& GetName() const { return Name; }
    // A new name marks the network changed (and signals); the same name only signals.
    void SetName(const std::string& name);
    const std::string& GetRedundantNetID() const { return RedundantNetID; }
    void SetRedundantNetID(const std::string& id);
    // A change marks the network changed (and signals).
    void SetNetIDSelected(bool selected);
    void SetIconSize(int32_t size) { IconSize = size; }
    void SetModemNumber(int32_t number) { ModemNumber = number; }
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& fileName) { FileName = fileName; }

    // Modems.
    uint16_t GetModemCount() const { return static_cast<uint16_t>(Modems.size()); }
    TMMODEM_CONTAINER::const_iterator ModemsBegin() const { return Modems.begin(); }
    TMMODEM_CONTAINER::const_iterator ModemsEnd() const { return Modems.end(); }
    // Null outside 0..count-1.
    TMModem* GetModem(int index) const;
    // The count when no modem has the ID.
    int IndexOfModem(const std::string& id) const;
    // The first modem with that ID; the default modem is not searched.
    TMModem* GetModemByID(const std::string& id) const;
    // The first modem whose property of that parameter holds exactly the text. Every modem
    // looked at gains that property (empty when new).
    TMModem* GetModemByValue(uint16_t id, const std::string& text);
    TMModem* GetModemBySerial(const std::string& serial);
    // Takes ownership; the network becomes the modem's Parent. No notification.
    TMModem* AddModem(std::unique_ptr<TMModem> modem);
    TMModem* CreateModem();
    // With notify, a network without a master gets this modem as its master, then Notify and
    // the change signal.
    TMModem* NewModem(bool notify);
    // For the "New modem" command: the default modem's values, the next number as address and
    // name; the first modem becomes the master.
    TMModem* AddNewModem();
    TMModem* AddModemCopy(const TMModem& modem);
    // Links first; the master is refused with a message. False when nothing was deleted.
    bool DeleteModem(const std::string& id);
    TMModem* GetDefaultModem() const { return DefaultModem.get(); }
    // The modem's properties into the default modem, named "Default Modem Settings"; marks the
    // network changed, as the default modem's own marks do not count for it.
    void CopyToDefaultModem(const TMModem& modem);
    // A modem just read into this network from a modem file: a new modem ID when another modem
    // of the network holds its ID; the network marked changed, the modem being new to its file.
    void TakeImportedModem(TMModem& modem);
    void ApplyCommonSettings();
    // The modem's compatibility and common values into the default modem, keeping its pending
    // edits.
    void ImportDefaultSettings(TMModem* modem);
    // Which model modem the hardware at the serial port is (the serial number read from it when
    // the given one is empty): the user may associate unknown hardware with a modem or add it
    // through the add-modem wizard. Gives that modem's ID, or "" when detection failed or was
    // cancelled; the reason was shown in the progress window. Raises what connecting raises.
    std::string DetectModem(const std::string& serialNumber);

    // Master.
    TMModem* GetMaster() const { return Master; }
    // Spreads the master's address as 1.777 into every modem and the default modem.
    void SetMaster(TMModem* modem);
    // For loading and the first modem: no marks, no signal, no other modem touched.
    void SetFirstMaster(TMModem* modem);

    // Values in all modems and the default modem (each marked where it changes), then a signal.
    void SetAllModemsValue(uint16_t id, const std::string& text);
    void SetAllModemsValue(TMProperty* property);
    void SetAllModemsValue(TKYVParameter* parameter);
    std::string GetNetID();
    // "UoliaPlk" unchanged still counts as chosen.
    void SetNetID(const std::string& netID);
    std::string GetFrequency();
    // Transmit and receive frequency alike.
    void SetFrequency(const std::string& frequency);
    bool GetFEC();
    void SetFEC(bool enabled);
    bool GetNetIDLevel();
    void SetNetIDLevel(bool improved);

    // Links.
    uint16_t GetLinkCount() const { return static_cast<uint16_t>(Links.size()); }
    TMLINK_CONTAINER::const_iterator LinksBegin() const { return Links.begin(); }
    TMLINK_CONTAINER::const_iterator LinksEnd() const { return Links.end(); }
    // Appended with empty ends, no notification; for the file readers.
    TMLink* NewLink();
    // 0 with the new link in `link`, the network marked changed; 1 to 4 refused (see LinkResult),
    // `link` then null.
    uint8_t AddLink(TMModem* source, TMModem* target, TMLink** link);
    uint8_t AddLink(const std::string& sourceID, const std::string& targetID, TMLink** link);
    // 255 for null; 1 to 4 refused, the link unchanged; 0 reversed (as a new link with a new ID),
    // the network marked changed.
    uint8_t ReverseLink(TMLink* link);
    // Routes out of date, Notify and the network marked changed; false when no link has the ID.
    bool RemoveLink(const std::string& linkID);
    void RemoveLinkBetween(const std::string& sourceID, const std::string& targetID);
    // By the keys as text, in list order.
    std::vector<TMLink*> GetLinks(const std::string& modemID, TMLinkDirection direction) const;
    // The IDs of the links whose resolved ends match, in list order, in the network's one list,
    // which the next call refills.
    TStringList& GetLinkKeys(const std::string& modemID, TMLinkDirection direction);
    // The first link from source to target (that direction only) whose ends both resolve.
    TMLink* GetLinkBetween(const std::string& sourceID, const std::string& targetID) const;
    TMLink* GetLinkByID(const std::string& id) const;

    // Connection and time-outs.
    TKYVCommModule* GetCommModule() const { return CommModule.get(); }
    // Replaces the network's module (the old one is deleted); null is ignored.
    void SetCommModule(std::unique_ptr<TKYVCommModule> module);
    bool GetOnline() const { return CommModule->Connection.Online; }
    void SetOnline(bool online);
    int32_t GetTimeout() const { return CommModule->Connection.Timeout; }
    int32_t GetOnlineModeTimeout() const { return CommModule->Connection.OnlineTimeout; }
    // How long a poll of the modem may take: the time-out per hop from the master.
    int32_t GetModemTimeout(const std::string& modemID);

    // Filter set and topology.
    TKYVFilterSet* GetFilterSet() const { return FilterSet.get(); }
    void SetFilterSet(const TKYVFilterSet* filterSet);
    TMNetworkTopology* GetTopology() const { return Topology.get(); }
    // A kind CreateTopology does not know installs source routing (traced): a network always has
    // a topology object.
    void SetTopology(TMTopologyKind kind);

    // The "Network" element of system, network and duplication files. Writing clears no mark
    // (MarkSaved does, once the file is written); null does nothing.
    void SaveToXML(TXMLNode* element);
    // Reads an element into the network, one progress step per modem; null does nothing. Missing
    // values keep their defaults; an empty Frequency leaves every modem its own. Errors of the
    // filter set's (said to be the filter set's) or a modem's reader pass to the caller with what
    // was read kept, as EMElementError at the line of the innermost element read. Ends with the
    // network unchanged, its routes out of date where the stored routing tables are not those
    // the links give. A link whose end names no modem of the network, nor of a network of system
    // read before it (the process's system when null), and a master that names no modem, are
    // told as damage of the document (TXMLNode::NoteDamage) and not kept.
    void LoadFromXML(TXMLNode* element, TKYVProgressTracker& progress, const TMSystem* system = nullptr);
    void LoadFromXML(TXMLNode* element);
    // Clears what a successful save settles: Changed, the modems' and the default modem's marks
    // and the connection's saved settings.
    void MarkSaved();

    // Version 1.0 import: reads the section ("NETWORK" or a network ID, which the network takes);
    // any other name raises TMException "Invalid file", what was read so far staying. Online is
    // applied after the connection settings ("Type") and NetID and Frequency after the default
    // modem's section, each only when its key holds a text; a NetID so named counts as chosen.
    void LoadFromIni(const TMemIniFile& file, const std::string& section);

    // Called by a link of this network when its ends change, to keep the indexes current.
    void LinkEndsChanged(TMLink& link, const std::string& oldModem1, const std::string& oldModem2);

    // Read directly by the views, the main window, the to-do list and the add-modem wizard.
    std::string RedundantNetID;
    int32_t ModemNumber = 1;
    int32_t IconSize = 1;
    bool SettingsImported = false;
    bool RoutingOutOfDate = false;
    bool NetIDSelected = false;

private:
    // Links read from the file (with their elements) whose end names no modem of the network are
    // told as damage and removed.
    void DropLinksToNoModem(const std::vector<std::pair<TMLink*, const TXMLNode*>>& links, const TMSystem* system);
    void SubjectIDChanged(TMSubject& subject, const std::string& oldID) override;
    TMLink* AppendLink(std::unique_ptr<TMLink> link);
    bool HasIncomingLink(const std::string& modemID, const TMLink* except) const;
    bool HasLinkFromTo(const std::string& sourceID, const std::string& targetID, const TMLink* except) const;
    // Check 2 to 4 of AddLink, the given link left out; 0 when none refuses.
    uint8_t CheckNewLink(const std::string& sourceID, TMModem* target, const TMLink* except) const;
    bool Resolves(const std::string& modemID) const { return !modemID.empty() && GetModemByID(modemID) != nullptr; }
    void RemoveModemFromList(TMModem* modem);

    TMMODEM_CONTAINER Modems;
    TMLINK_CONTAINER Links;
    TMModem* Master = nullptr;
    std::unique_ptr<TKYVCommModule> CommModule;
    TStringList LinkKeys;
    std::unique_ptr<TKYVFilterSet> FilterSet;
    std::unique_ptr<TMNetworkTopology> Topology;
    std::string FileName;
    std::string Name = "Unnamed Network";
    bool Changed = false;
    bool SettingsShown = true;
    TMNetworkChangeCallback ChangeCallback = nullptr;
    void* CallbackUserData = nullptr;
    std::unique_ptr<TMModem> DefaultModem;

    // List positions as ever-growing numbers, and the indexes over them.
    uint64_t NextOrder = 0;
    std::unordered_map<const TMSubject*, uint64_t> Order;
    TMOrderedIndex<TMModem> ModemsByID;
    TMOrderedIndex<TMLink> LinksByID;
    TMOrderedIndex<TMLink> LinksByModem1;
    TMOrderedIndex<TMLink> LinksByModem2;
};

// A modem address typed or stored as text: an integer from 1 to 65534. A text that is no integer
// raises EConvertError; any other number raises Exception naming the text, as it would reach
// another modem or all of them.
uint16_t CheckedModemAddress(const std::string& text);

// The address under which an operation reaches the modem: 0 when it is the modem at the serial
// port (associating the hardware with a modem of unknown serial number when the user agrees),
// else its own address over the radio once the user agrees. Raises Exception with a text for the
// user when the operation must not go on, and what connecting and reading raise. An address
// outside 1 to 65534 is refused, naming its text.
uint16_t GetModemAddress(TMNetwork* network, TMModem* modem);
