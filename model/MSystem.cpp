/*
 * Holds a whole configuration: it owns the networks, finds modems and properties in them by object
 * ID, saves and loads the document and derives the poll list and the system's own to-do items.
 * Each network reports changes through a callback to NetworkChanged, which wakes a checking
 * thread, started on the first change. vCheckNetworks then renews the networks' to-do lists and
 * notifies them. Switching notification off holds back that check and the rebuilding of the to-do
 * list, which Clear uses while it resets the system.
 */
#include "MSystem.h"

#include "DebugTrace.h"
#include "IniFile.h"
#include "KyvTools.h"
#include "MFileDamage.h"
#include "MIniValues.h"
#include "MLink.h"
#include "MMLogEntry.h"
#include "MModem.h"
#include "MObjectID.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MProperty.h"
#include "MSystemThread.h"
#include "SysUtils.h"
#include "XMLFile.h"

#include <algorithm>

namespace {

// Clear gives this name and BuildTodoList recognises it by its exact text, so a system renamed to
// anything else no longer asks for a name.
constexpr char kUnnamedSystem[] = "Unnamed system";
// The name a "System" element without one loads with; it raises no "Name the system".
constexpr char kUnnamedOnLoad[] = "unnamed system";
// Stands in for a missing or unreadable ModemCount and affects only the length of the progress
// display.
constexpr int kDefaultModemCount = 10;

} // namespace

bool IDIs::operator()(const TMNetwork* network) const
{
    return network != nullptr && network->GetID() == ID;
}

TMSystem::TMSystem()
{
    SetID(MakeObjectID(otSystem));
    DebugPrint("system created");
}

TMSystem::~TMSystem()
{
    SetNotify(false);
    // The thread holds a pointer to this system, so it has to end before Clear takes the networks
    // away.
    if (SystemThread)
        SystemThread->StopAndWait();
    SystemThread.reset();
    Clear();
}

// ---- networks ----

TMNetwork* TMSystem::AddNetwork(bool notify)
{
    auto network = std::make_unique<TMNetwork>();
    // Carries this system as user data, so it must be set again when the network moves to another
    // system, as TakeOver does.
    network->SetChangeCallback(&TMSystem::NetworkChanged, this);
    Networks.push_back(std::move(network));
    if (notify)
        Notify();
    return Networks.back().get();
}

TMNetwork* TMSystem::GetNetworkByID(const std::string& id) const
{
    const auto found = std::find_if(Networks.begin(), Networks.end(), IDIs(id));
    return found == Networks.end() ? nullptr : found->get();
}

TMNetwork* TMSystem::GetNetwork(int index) const
{
    return index >= 0 && index < GetNetworkCount() ? Networks[static_cast<size_t>(index)].get() : nullptr;
}

int TMSystem::IndexOfNetwork(const std::string& id) const
{
    const auto found = std::find_if(Networks.begin(), Networks.end(), IDIs(id));
    return found == Networks.end() ? -1 : static_cast<int>(found - Networks.begin());
}

void TMSystem::RemoveNetwork(const std::string& id)
{
    const auto found = std::find_if(Networks.begin(), Networks.end(), IDIs(id));
    if (found == Networks.end())
        return;
    Networks.erase(found);
    // The network is already gone from the list when the check is requested and the listeners are
    // called, so they see the system without it.
    Modified = true;
    NetworkChanged();
    Notify();
}

// Compares addresses, not IDs, since another network may carry the same ID. Unlike RemoveNetwork
// it neither marks the system as modified nor notifies; a network not held is ignored.
void TMSystem::DiscardNetwork(const TMNetwork* network)
{
    const auto found = std::find_if(Networks.begin(), Networks.end(),
                                    [network](const std::unique_ptr<TMNetwork>& held) { return held.get() == network; });
    if (found != Networks.end())
        Networks.erase(found);
}

void TMSystem::TakeImportedNetwork(TMNetwork& network)
{
    // GetNetworkByID gives the first match. If that is another network, the imported ID is already
    // taken by an earlier one and this network gets a new ID. The network must already be in the
    // list, or it would lose its ID even without a clash.
    if (GetNetworkByID(network.GetID()) != &network)
        network.SetID(MakeObjectID(otNetwork));
    network.SetChanged(true);
}

void TMSystem::ClearNetworks()
{
    while (!Networks.empty())
        Networks.pop_front();
}

// ---- lookups ----

TMModem* TMSystem::FindModem(const std::string& id, TMNetwork** network) const
{
    // The default modem is compared separately when GetModemByID finds nothing. The network
    // argument may be null and is written only on a hit.
    for (const auto& candidate : Networks) {
        TMModem* modem = candidate->GetModemByID(id);
        if (modem == nullptr && candidate->GetDefaultModem()->GetID() == id)
            modem = candidate->GetDefaultModem();
        if (modem != nullptr) {
            if (network != nullptr)
                *network = candidate.get();
            return modem;
        }
    }
    return nullptr;
}

TMProperty* TMSystem::FindProperty(const std::string& id, TMNetwork** network, TMModem** modem) const
{
    for (const auto& candidate : Networks) {
        // Tries one modem and fills in the optional results on a hit. Ordinary modems come before
        // the default modem of the same network; on a miss the caller's pointers stay untouched.
        auto search = [&](TMModem* holder) {
            TMProperty* property = holder->GetProperties().GetPropertyByObjectID(id);
            if (property != nullptr) {
                if (network != nullptr)
                    *network = candidate.get();
                if (modem != nullptr)
                    *modem = holder;
            }
            return property;
        };
        for (auto it = candidate->ModemsBegin(); it != candidate->ModemsEnd(); ++it)
            if (TMProperty* property = search(*it))
                return property;
        if (TMProperty* property = search(candidate->GetDefaultModem()))
            return property;
    }
    return nullptr;
}

int TMSystem::GetModemCount() const
{
    int count = 0;
    for (const auto& network : Networks)
        count += network->GetModemCount();
    return count;
}

// ---- state ----

bool TMSystem::IsModified() const
{
    if (Modified || MonitoringSettings.Modified)
        return true;
    return std::any_of(Networks.begin(), Networks.end(), [](const auto& network) { return network->IsModified(); });
}

// Sets only the system's own flag, so after false IsModified can still be true through a network
// or the monitoring settings; MarkSaved commits those too. With notification on, this also runs a
// full check of the networks.
void TMSystem::SetModified(bool modified)
{
    Modified = modified;
    vCheckNetworks();
}

void TMSystem::SetName(const std::string& name)
{
    Name = name;
    Modified = true;
}

void TMSystem::SetFileName(const std::string& fileName)
{
    if (fileName != FileName)
        FileName = fileName;
}

void TMSystem::Clear()
{
    SetNotify(false);
    ClearTodoList();
    ClearNetworks();
    MonitoringSettings.Reset();
    FileName.clear();
    SetName(kUnnamedSystem);
    // Has to follow SetName, which marks the system as modified. Notification is still off here,
    // so no check runs.
    SetModified(false);
    // Set after Reset so that an empty system does not ask for the settings page in its to-do
    // list.
    MonitoringSettings.SettingsShown = true;
    SetNotify(true);
}

void TMSystem::TakeOver(TMSystem& other)
{
    ClearTodoList();
    Networks = std::move(other.Networks);
    // A container that was moved from has no guaranteed content; clearing makes sure the other
    // system holds no networks.
    other.Networks.clear();
    // The callbacks still carry the other system as user data; without this, later changes would
    // be reported to it.
    for (const auto& network : Networks)
        network->SetChangeCallback(&TMSystem::NetworkChanged, this);
    MonitoringSettings = std::move(other.MonitoringSettings);
    other.MonitoringSettings.Reset();
    SetID(other.GetID());
    Name = other.Name;
    FileName = other.FileName;
    // Copied directly, as are the names: SetName would mark the system as modified and SetModified
    // would start a check.
    Modified = other.Modified;
}

// ---- files ----

void TMSystem::SaveToXML(TXMLFile& document)
{
    TXMLNode* info = document.AddNode("FileInfo");
    info->AddAttribute("FileType", "TIRAX KYV SYSTEM FILE");
    info->AddAttribute("ProgramVersion", GetProgramVersionText());
    info->AddAttribute("FileVersion", "1");

    TXMLNode* system = document.AddNode("System");
    system->AddAttribute("ID", GetID());
    system->AddAttribute("Name", Name);
    system->AddAttribute("NetworkCount", std::to_string(Networks.size()));
    // Read back by LoadSystemElement only as the length of the progress display, not as a check on
    // the content.
    system->AddAttribute("ModemCount", std::to_string(GetModemCount()));
    system->AddAttribute("SettingsShown", MonitoringSettings.SettingsShown ? "1" : "0");
    MonitoringSettings.SaveToXML(system);
    for (const auto& network : Networks)
        network->SaveToXML(system->AddNode("Network"));
}

// Separate from SaveToXML, which leaves the marks alone, so that a failed write does not lose
// them.
void TMSystem::MarkSaved()
{
    Modified = false;
    MonitoringSettings.MarkSaved();
    for (const auto& network : Networks)
        network->MarkSaved();
}

void TMSystem::LoadFromXML(TXMLFile& document)
{
    if (TXMLNode* element = document.GetNode("System", false))
        LoadSystemElement(*element);
    // Needed after loading because SetName marked the system as modified. It also runs the check
    // over the loaded networks if notification is on. Networks held before are not removed by
    // loading.
    SetModified(false);
}

void TMSystem::LoadSystemElement(TXMLNode& element)
{
    SetID(element.strGetAttribute("ID", MakeObjectID(otSystem)));
    SetName(element.strGetAttribute("Name", kUnnamedOnLoad));
    // A missing entry counts as not shown, so BuildTodoList then offers the settings page.
    MonitoringSettings.SettingsShown = StrToIntDef(element.strGetAttribute("SettingsShown", "0"), 0) != 0;
    const int modemCount = StrToIntDef(element.strGetAttribute("ModemCount", ""), kDefaultModemCount);

    // Closes the progress window also when a reader raises.
    TMProgress progress(modemCount, "Loading system");
    for (uint32_t i = 0; i < element.Nodes.u32GetCount(); ++i) {
        TXMLNode* child = element[i];
        if (child->Name == "Network")
            LoadNetworkElement(*child, progress);
        // Handles window events after each child, so the progress window keeps reacting during a
        // long load.
        if (TMProgressWindow* window = GetProgressWindow())
            window->ProcessPendingEvents();
    }
    if (TXMLNode* settings = element.GetNode("MonitoringSettings", false))
        ReadElement(*settings, [this, settings] { MonitoringSettings.LoadFromXML(settings); });
}

// An error names the network it was met in.
void TMSystem::LoadNetworkElement(TXMLNode& element, TKYVProgressTracker& progress)
{
    TMNetwork* network = AddNetwork(false);
    try {
        network->LoadFromXML(&element, progress, this);
    } catch (const std::exception& error) {
        throw ElementError(element, error, "network \"" + network->GetName() + "\": ");
    }
}

void TMSystem::LoadFromIni(const TMemIniFile& file)
{
    SetName(file.ReadString("SYSTEM", "Name", ""));
    SetFileName(file.FileName());
    for (const std::string& section : MIniValues::ReadList(file, "SYSTEM", "Networks"))
        AddNetwork(false)->LoadFromIni(file, section);
    // Set directly to undo the mark from SetName without running the network check; the listeners
    // get one Notify at the end instead of one per network.
    Modified = false;
    Notify();
}

// ---- poll list ----

void TMSystem::BuildPollList()
{
    MonitoringSettings.PollList.clear();
    // Items are grouped by identifier, not by network: identifiers A and B with networks 1 and 2
    // give A1, A2, B1, B2.
    for (const uint16_t polledID : MonitoringSettings.PolledIDs)
        for (const auto& network : Networks)
            AddPollItems(*network, polledID);
}

void TMSystem::AddPollItems(TMNetwork& network, uint16_t polledID)
{
    const std::string netID = network.GetNetID();
    // Both link identifiers lead to the same link check, asked from each end with the other's
    // address as value: a link between addresses 5 and 9 gives one item with "9" and one with "5".
    // A link lacking a modem is left out.
    if (polledID == LinkCheckKyvId || polledID == LinkRssiKyvId) {
        for (auto it = network.LinksBegin(); it != network.LinksEnd(); ++it) {
            TMModem* first = (*it)->GetModem1();
            TMModem* second = (*it)->GetModem2();
            if (first == nullptr || second == nullptr)
                continue;
            AddPollItem(network, netID, *first, LinkCheckKyvId, 'E', std::to_string(second->GetAddress()));
            AddPollItem(network, netID, *second, LinkCheckKyvId, 'E', std::to_string(first->GetAddress()));
        }
        return;
    }
    for (auto it = network.ModemsBegin(); it != network.ModemsEnd(); ++it) {
        // The master's last received signal means nothing: it hears every modem.
        if (polledID == LastRssiKyvId && *it == network.GetMaster())
            continue;
        AddPollItem(network, netID, **it, polledID, ':', "");
    }
}

void TMSystem::AddPollItem(TMNetwork& network, const std::string& netID, TMModem& target, uint16_t kyvID,
                           char commandType, const std::string& value)
{
    TMPollItem item;
    item.NetworkID = netID;
    item.NetworkName = network.GetName();
    item.TargetID = target.GetID();
    item.CommandType = commandType;
    // The item's field is signed, so identifiers from 0x8000 up turn negative: 0x9001 is stored as
    // -28671. Convert back to uint16_t before comparing.
    item.KYVID = static_cast<int16_t>(kyvID);
    item.Value = value;
    const TKYVConnection* own = target.GetConnection();
    // The modem's own connection is used only if the settings allow it, it exists and its mode is
    // cmOwn; otherwise the network's connection applies.
    const bool ownConnection = MonitoringSettings.UseCustomConnections && own != nullptr && own->ConnectionMode == cmOwn;
    const TKYVConnection& connection = ownConnection ? *own : network.GetCommModule()->Connection;
    item.MasterPort = connection.GetAddressText();
    item.DirectIP = connection.ConnectionStyle == csDirectPort;
    item.Timeout =
        MonitoringSettings.Online ? network.GetOnlineModeTimeout() : network.GetModemTimeout(target.GetID());
    MonitoringSettings.AddPollItem(item);
}

// ---- check cycle and to-do items ----

void TMSystem::NetworkChanged(TMNetwork*, void* userData)
{
    if (userData != nullptr)
        static_cast<TMSystem*>(userData)->NetworkChanged();
}

void TMSystem::NetworkChanged()
{
    if (SystemThread) {
        CheckEvent.SetEvent();
        return;
    }
    // The system is handed over and the event set before Start, so the new thread knows its system
    // and already has a first check waiting.
    SystemThread = std::make_unique<TMSystemThread>();
    SystemThread->SetSystem(this);
    CheckEvent.SetEvent();
    SystemThread->Start();
}

void TMSystem::vCheckNetworks()
{
    if (!IsNotifyEnabled())
        return;
    DebugPrint("--- SYSTEM --- vCheckNetworks START");
    const size_t count = Networks.size();
    // Walks by index because a notified listener may change the list. Networks added meanwhile
    // wait for the next check, and the second test stops the loop if the list has shrunk, say from
    // 3 to 2.
    for (size_t i = 0; i < count && i < Networks.size(); ++i) {
        TMNetwork* network = Networks[i].get();
        if (network == nullptr)
            continue;
        // The to-do list is rebuilt before Notify, so that listeners already read the new items.
        if (TMNetworkTopology* topology = network->GetTopology())
            topology->BuildTodoList();
        network->Notify();
    }
    DebugPrint("--- SYSTEM --- vCheckNetworks STOP");
}

void TMSystem::BuildTodoList()
{
    // With notification off the previous list stays as it is, and GetTodoList returns that one.
    if (!IsNotifyEnabled())
        return;
    // GetTodoList already holds this lock when it calls here, and ClearTodoList takes it once
    // more, so the lock has to be one that the same thread can enter repeatedly.
    std::lock_guard<TCriticalSection> lock(TodoLock);
    ClearTodoList();
    try {
        if (Name == kUnnamedSystem)
            TodoList.Add(std::make_shared<TMTodoNameSystem>(""));
        if (IsModified())
            TodoList.Add(std::make_shared<TMTodoSaveSystem>(GetID()));
        if (!MonitoringSettings.SettingsShown)
            TodoList.Add(std::make_shared<TMTodoShowSettingPage>(GetID()));
    } catch (...) {
        // A failed append only ends the list early; the items so far stay.
    }
}

void TMSystem::ClearTodoList()
{
    std::lock_guard<TCriticalSection> lock(TodoLock);
    TodoList.Clear();
}

std::vector<std::shared_ptr<TMTodoItem>> TMSystem::GetTodoList()
{
    std::lock_guard<TCriticalSection> lock(TodoLock);
    BuildTodoList();
    // The result is built while the lock is held, and its shared pointers keep the items alive
    // when the list is rebuilt later.
    return TodoList.Items();
}
