/*
 * Keeps a network of modems and directed links, spreads network-wide values over the modems, and
 * finds out which modem the attached hardware is. The network owns modems and links as raw
 * pointers in two lists; the ID indexes and the Order map mirror those lists, so adding, removing
 * or renaming an object must update them together. Network-wide values are read from the default
 * modem and written to it and all modems in one go. Changes go out by two roads: SignalChange
 * calls the single callback, Notify reaches the observers.
 */
#include "MNetwork.h"

#include "DebugTrace.h"
#include "Exception.h"
#include "IniFile.h"
#include "KYVOperations.h"
#include "KYVParameter.h"
#include "MException.h"
#include "MIniValues.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MObjectID.h"
#include "MProgress.h"
#include "MProperty.h"
#include "Msetupoperations.h"
#include "ModalResult.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "VarovUzaValue.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The upper four bits are the number before the dot and the lower twelve the one after it: 0x118B
// splits into 1 and 0x18B, which is 395.
constexpr uint16_t kNetID = 0x118B;        // 1.395
constexpr uint16_t kTxFrequency = 0x1100;  // 1.256
constexpr uint16_t kRxFrequency = 0x1101;  // 1.257
constexpr uint16_t kFEC = 0x110E;          // 1.270
constexpr uint16_t kNetIDLevel = 0x119A;   // 1.410
constexpr char kAlwaysSelectedNetID[] = "UoliaPlk";

} // namespace

// The default modem has this network as parent but is not put in Modems, so lookups and counts do
// not see it. Code that means it too has to name it, as SetAllModemsValue does.
TMNetwork::TMNetwork()
    : CommModule(std::make_unique<TKYVCommModule>()),
      FilterSet(std::make_unique<TKYVFilterSet>()),
      Topology(CreateTopology(this, tkSourceRouting))
{
    SetID(MakeObjectID(otNetwork));
    DefaultModem = std::make_unique<TMModem>(this);
}

TMNetwork::~TMNetwork()
{
    // Both lists own their objects, which are freed by hand. Links go first, while the modems they
    // join still exist; the communication module, filter set and topology are kept until the last
    // modem is gone.
    for (TMLink* link : Links)
        delete link;
    Links.clear();
    for (TMModem* modem : Modems)
        delete modem;
    Modems.clear();
    Master = nullptr;
    DefaultModem.reset();
    CommModule.reset();
    FilterSet.reset();
    Topology.reset();
}

void TMNetwork::Notify()
{
    DebugPrint("--- NETWORK: " + GetID() + " --- Notify() START");
    TMSubject::Notify();
    DebugPrint("--- NETWORK: " + GetID() + " --- Notify() STOP");
}

void TMNetwork::NotifyEvent(TMObserverEvent event)
{
    TMSubject::NotifyEvent(std::move(event));
}

void TMNetwork::SetChangeCallback(TMNetworkChangeCallback callback, void* userData)
{
    ChangeCallback = callback;
    CallbackUserData = userData;
}

void TMNetwork::SignalChange()
{
    if (ChangeCallback != nullptr)
        ChangeCallback(this, CallbackUserData);
}

void TMNetwork::SetChanged(bool changed)
{
    Changed = changed;
    if (changed)
        SignalChange();
}

// Unsaved work can sit in three places: the network's own flag, the modems and the connection
// settings. SetChanged(false) alone therefore does not guarantee false here.
bool TMNetwork::IsModified()
{
    if (Changed)
        return true;
    for (TMModem* modem : Modems)
        if (modem->IsSaveNeeded())
            return true;
    return CommModule->Connection.IsModified();
}

void TMNetwork::SetRoutingOutOfDate(bool outOfDate)
{
    RoutingOutOfDate = outOfDate;
    SignalChange();
}

void TMNetwork::SetSettingsShown(bool shown)
{
    SettingsShown = shown;
    if (shown)
        SignalChange();
}

void TMNetwork::SetName(const std::string& name)
{
    if (name == Name) {
        SignalChange();
        return;
    }
    Name = name;
    SetChanged(true);
}

void TMNetwork::SetNetIDSelected(bool selected)
{
    if (selected == NetIDSelected)
        return;
    NetIDSelected = selected;
    SetChanged(true);
}

void TMNetwork::SetRedundantNetID(const std::string& id)
{
    if (id == RedundantNetID)
        return;
    RedundantNetID = id;
    SetChanged(true);
    Notify();
}

// ---- modems ----

TMModem* TMNetwork::GetModem(int index) const
{
    return index >= 0 && index < static_cast<int>(Modems.size()) ? Modems[static_cast<size_t>(index)] : nullptr;
}

// An unknown ID looks up null, which is not in the list, so the result is the number of modems,
// not -1. With 3 modems it is 3, for which GetModem gives null.
int TMNetwork::IndexOfModem(const std::string& id) const
{
    const TMModem* modem = GetModemByID(id);
    const auto found = std::find(Modems.begin(), Modems.end(), modem);
    return static_cast<int>(found - Modems.begin());
}

TMModem* TMNetwork::GetModemByID(const std::string& id) const
{
    return ModemsByID.First(id);
}

TMModem* TMNetwork::GetModemByValue(uint16_t id, const std::string& text)
{
    for (TMModem* modem : Modems) {
        TMProperty* property = modem->GetProperty(id);
        if (property != nullptr && property->GetValue() == text)
            return modem;
    }
    return nullptr;
}

TMModem* TMNetwork::GetModemBySerial(const std::string& serial)
{
    for (TMModem* modem : Modems)
        if (modem->GetSerial() == serial)
            return modem;
    return nullptr;
}

TMModem* TMNetwork::AddModem(std::unique_ptr<TMModem> owned)
{
    TMModem* modem = owned.release();
    modem->SetParent(this);
    Modems.push_back(modem);
    // Modems and links draw their numbers from one growing counter, so comparing two numbers tells
    // which object was added earlier.
    const uint64_t order = NextOrder++;
    Order[modem] = order;
    ModemsByID.Add(modem->GetID(), order, modem);
    modem->SetIDOwner(this);
    return modem;
}

TMModem* TMNetwork::CreateModem()
{
    return AddModem(std::make_unique<TMModem>());
}

TMModem* TMNetwork::NewModem(bool notify)
{
    TMModem* modem = CreateModem();
    if (!notify)
        return modem;
    // A first modem becomes master quietly through SetFirstMaster. With others present, SetMaster
    // also marks the network as changed and writes the master's address into all of them.
    if (Master == nullptr) {
        if (Modems.size() == 1)
            SetFirstMaster(modem);
        else
            SetMaster(modem);
        modem->SetRole(mrMaster);
    }
    Notify();
    SignalChange();
    return modem;
}

// DeleteModem does not turn the counter back: with ModemNumber at 3, the next substation is "Modem
// 4" with address 4, even when an earlier modem has gone since. The modem's notifications are off
// while it is filled in, and telling the observers is left to the caller.
TMModem* TMNetwork::AddNewModem()
{
    ++ModemNumber;
    TMModem* modem = NewModem(false);
    modem->SetNotify(false);
    // The default properties go in first, so that the copy cannot replace the address and serial
    // number set below.
    modem->AssignProperties(DefaultModem->GetProperties());
    modem->SetAddress(static_cast<uint16_t>(ModemNumber));
    modem->SetSerial(UnknownModemSerial);
    if (Modems.size() == 1) {
        modem->SetName("Master Station");
        modem->SetRole(mrMaster);
        // Needs the address set above, since SetMaster reads it and passes it to all modems.
        SetMaster(modem);
    } else {
        modem->SetName("Modem " + std::to_string(ModemNumber));
        modem->SetRole(mrSubstation);
    }
    modem->SetNotify(true);
    return modem;
}

TMModem* TMNetwork::AddModemCopy(const TMModem& modem)
{
    TMModem* copy = AddModem(modem.Clone());
    // Uses up a number without giving it to the copy, so the next AddNewModem skips one.
    ++ModemNumber;
    Notify();
    return copy;
}

// Undoes AddModem's bookkeeping but does not free the modem; that is left to the caller. The modem
// must be in the list, because erasing at the end position is undefined.
void TMNetwork::RemoveModemFromList(TMModem* modem)
{
    Modems.erase(std::find(Modems.begin(), Modems.end(), modem));
    ModemsByID.Remove(modem->GetID(), modem);
    Order.erase(modem);
    modem->SetIDOwner(nullptr);
}

bool TMNetwork::DeleteModem(const std::string& id)
{
    TMModem* modem = GetModemByID(id);
    if (modem == nullptr)
        return false;
    if (modem == Master) {
        TiraxBase::ShowInfoMessage("Modem " + modem->GetName() +
                                   " is the master modem.\n New master must be set before deleting this modem ");
        return false;
    }
    // The modem resolves, so every link naming its ID has it as a resolved end.
    while (true) {
        // Both lists are fetched anew in each round, because RemoveLink changes them. The link
        // added earlier goes first: outgoing links numbered 5 and 9 and an incoming 7 go in the
        // order 5, 7, 9. A link from the modem to itself is in both lists and leaves both with one
        // removal.
        const auto& outgoing = LinksByModem1.All(id);
        const auto& incoming = LinksByModem2.All(id);
        if (outgoing.empty() && incoming.empty())
            break;
        const bool outgoingFirst = !outgoing.empty() && (incoming.empty() || outgoing.front().order < incoming.front().order);
        RemoveLink((outgoingFirst ? outgoing.front() : incoming.front()).item->GetID());
    }
    RemoveModemFromList(modem);
    // The id passed in may be the modem's own string, so it must not be read after this.
    delete modem;
    SetChanged(true);
    Notify();
    return true;
}

void TMNetwork::CopyToDefaultModem(const TMModem& modem)
{
    DefaultModem->CopyPropertiesFrom(&modem);
    DefaultModem->SetName("Default Modem Settings");
    SetChanged(true);
}

void TMNetwork::TakeImportedModem(TMModem& modem)
{
    // A modem that is not the one found under its own ID, because another holds it or none is
    // registered, gets a fresh ID.
    if (GetModemByID(modem.GetID()) != &modem)
        modem.SetID(MakeObjectID(otModem));
    SetChanged(true);
}

void TMNetwork::ApplyCommonSettings()
{
    // The topology supplies only the identifiers here; the texts come from the default modem,
    // which must have each of these properties.
    for (const TKYVValue& value : Topology->GetCompatibilityValues())
        SetAllModemsValue(value.Id, DefaultModem->GetProperty(value.Id)->GetValue());
}

void TMNetwork::ImportDefaultSettings(TMModem* modem)
{
    if (modem == nullptr)
        return;
    TdKYVValues values = Topology->GetCompatibilityValues();
    const TdKYVValues common = Topology->GetCommonValues();
    values.insert(values.end(), common.begin(), common.end());
    // Replaces the values the topology supplied with the modem's own, so the two lists serve only
    // to choose the properties.
    for (TKYVValue& value : values)
        value.Value = modem->GetProperty(value.Id)->GetValue();
    DefaultModem->GetProperties().LoadUnchangedValues(values);
    SettingsImported = true;
}

// ---- master ----

void TMNetwork::SetMaster(TMModem* modem)
{
    if (modem != Master)
        SetChanged(true);
    Master = modem;
    if (Master == nullptr)
        return;
    // Also runs when the same modem is set again, so calling this after a change of its address
    // passes the new one on to the connection and all modems.
    Master->SetRole(mrMaster);
    const auto address = static_cast<uint16_t>(Master->GetAddress());
    CommModule->Connection.MasterAddress = address;
    const std::string text = std::to_string(address);
    Master->GetProperty(ModemParameter::MasterAddress)->SetValue(text);
    DefaultModem->GetProperty(ModemParameter::MasterAddress)->SetValue(text);
    SetAllModemsValue(ModemParameter::MasterAddress, text);
}

// The quiet variant for a first modem: LoadValue in place of SetValue, Changed left alone, and
// nothing written to the default modem or the others.
void TMNetwork::SetFirstMaster(TMModem* modem)
{
    if (modem == nullptr)
        return;
    Master = modem;
    Master->SetRole(mrMaster);
    const auto address = static_cast<uint16_t>(Master->GetAddress());
    CommModule->Connection.MasterAddress = address;
    Master->GetProperty(ModemParameter::MasterAddress)->LoadValue(std::to_string(address));
}

// ---- values in all modems ----

void TMNetwork::SetAllModemsValue(uint16_t id, const std::string& text)
{
    const auto setIn = [id, &text](TMModem* modem) {
        TMProperty* property = modem->GetProperty(id);
        if (property == nullptr)
            return;
        // Each property is muted while it is written, and one SignalChange at the end stands for
        // all modems. Telling the observers is left to the caller, as SetFrequency does. The
        // property leaves with its notification on, whatever it was before.
        property->SetNotify(false);
        property->SetValue(text);
        property->SetNotify(true);
    };
    for (TMModem* modem : Modems)
        setIn(modem);
    setIn(DefaultModem.get());
    SignalChange();
}

void TMNetwork::SetAllModemsValue(TMProperty* property)
{
    if (property != nullptr)
        SetAllModemsValue(property->GetKYVID(), property->GetValue());
}

void TMNetwork::SetAllModemsValue(TKYVParameter* parameter)
{
    if (parameter != nullptr)
        SetAllModemsValue(parameter->GetID(), parameter->GetValue());
}

// The default modem speaks for the whole network, since SetAllModemsValue writes to it along with
// the others. A modem changed on its own does not show here.
std::string TMNetwork::GetNetID()
{
    return DefaultModem->GetProperty(kNetID)->GetValue();
}

void TMNetwork::SetNetID(const std::string& netID)
{
    // The comparison is with the default modem alone. A new ID goes to all modems, counts as
    // selected and marks the network as changed. An equal one ends the call, except for the one
    // fixed ID, which is selected and announced without setting Changed.
    if (netID != GetNetID()) {
        SetAllModemsValue(kNetID, netID);
        NetIDSelected = true;
        SetChanged(true);
    } else if (netID == kAlwaysSelectedNetID) {
        NetIDSelected = true;
    } else {
        return;
    }
    SignalChange();
    Notify();
}

std::string TMNetwork::GetFrequency()
{
    return DefaultModem->GetProperty(kTxFrequency)->GetValue();
}

void TMNetwork::SetFrequency(const std::string& frequency)
{
    // Both identifiers get the same text, so GetFrequency can read just one of them. Observers are
    // told once, after both are written.
    SetAllModemsValue(kTxFrequency, frequency);
    SetAllModemsValue(kRxFrequency, frequency);
    Notify();
}

bool TMNetwork::GetFEC()
{
    // Read as a number, so any value other than zero counts as on; SetFEC writes only 1 or 0.
    return DefaultModem->GetProperty(kFEC)->GetValueAsFloat() != 0;
}

void TMNetwork::SetFEC(bool enabled)
{
    SetAllModemsValue(kFEC, enabled ? "1" : "0");
}

bool TMNetwork::GetNetIDLevel()
{
    return DefaultModem->GetProperty(kNetIDLevel)->GetValueAsFloat() != 0;
}

void TMNetwork::SetNetIDLevel(bool improved)
{
    SetAllModemsValue(kNetIDLevel, improved ? "1" : "0");
}

// ---- links ----

TMLink* TMNetwork::AppendLink(std::unique_ptr<TMLink> owned)
{
    TMLink* link = owned.release();
    Links.push_back(link);
    const uint64_t order = NextOrder++;
    Order[link] = order;
    LinksByID.Add(link->GetID(), order, link);
    // A link is filed under the end IDs it has at this moment. When its ends change later,
    // LinkEndsChanged has to move it in both end indexes.
    LinksByModem1.Add(link->GetModem1ID(), order, link);
    LinksByModem2.Add(link->GetModem2ID(), order, link);
    link->SetIDOwner(this);
    return link;
}

TMLink* TMNetwork::NewLink()
{
    return AppendLink(std::make_unique<TMLink>(this));
}

bool TMNetwork::HasIncomingLink(const std::string& modemID, const TMLink* except) const
{
    // A link may name an ID that no modem has; such an ID gives false whatever the index holds.
    if (!Resolves(modemID))
        return false;
    const auto& incoming = LinksByModem2.All(modemID);
    return std::any_of(incoming.begin(), incoming.end(), [except](const auto& entry) { return entry.item != except; });
}

bool TMNetwork::HasLinkFromTo(const std::string& sourceID, const std::string& targetID, const TMLink* except) const
{
    if (!Resolves(sourceID) || !Resolves(targetID))
        return false;
    const auto& outgoing = LinksByModem1.All(sourceID);
    return std::any_of(outgoing.begin(), outgoing.end(), [&](const auto& entry) {
        return entry.item != except && entry.item->GetModem2ID() == targetID;
    });
}

// The order of the tests decides which reason is reported. With A to B present, B to A is a
// duplicate, since both directions count, while C to B is a second incoming link. An accepted link
// is thus the target's only incoming one, which GetModemTimeout needs for its walk. The excepted
// link is treated as absent.
uint8_t TMNetwork::CheckNewLink(const std::string& sourceID, TMModem* target, const TMLink* except) const
{
    const std::string& targetID = target->GetID();
    if (HasLinkFromTo(sourceID, targetID, except) || HasLinkFromTo(targetID, sourceID, except))
        return lrDuplicate;
    if (HasIncomingLink(targetID, except))
        return lrSecondIncoming;
    if (target == Master)
        return lrIntoMaster;
    return lrDone;
}

uint8_t TMNetwork::AddLink(TMModem* source, TMModem* target, TMLink** link)
{
    if (link != nullptr)
        *link = nullptr;
    if (source == nullptr || target == nullptr)
        return lrCannotCreate;
    const uint8_t refused = CheckNewLink(source->GetID(), target, nullptr);
    if (refused != lrDone)
        return refused;
    TMLink* created = AppendLink(std::make_unique<TMLink>(this));
    created->SetModem1(source);
    created->SetModem2(target);
    Notify();
    if (link != nullptr)
        *link = created;
    // Set directly, because SetChanged right after it sends the signal that SetRoutingOutOfDate
    // would have sent.
    RoutingOutOfDate = true;
    SetChanged(true);
    return lrDone;
}

// An ID without a modem turns into null and is answered with lrCannotCreate.
uint8_t TMNetwork::AddLink(const std::string& sourceID, const std::string& targetID, TMLink** link)
{
    return AddLink(GetModemByID(sourceID), GetModemByID(targetID), link);
}

uint8_t TMNetwork::ReverseLink(TMLink* link)
{
    if (link == nullptr)
        return lrNoLink;
    TMModem* first = link->GetModem1();
    TMModem* second = link->GetModem2();
    if (first == nullptr || second == nullptr)
        return lrCannotCreate;
    // Tested before anything is removed, so a refusal leaves the old link in place. The link
    // itself is left out, or it would count as its own duplicate. With M to A and A to B, turning
    // the second is refused, as A already has an incoming link.
    const uint8_t refused = CheckNewLink(second->GetID(), first, link);
    if (refused != lrDone)
        return refused;
    // The link is freed and a new one made in its place, so the pointer passed in is dead after
    // this.
    RemoveLink(link->GetID());
    return AddLink(second, first, nullptr);
}

bool TMNetwork::RemoveLink(const std::string& linkID)
{
    TMLink* link = GetLinkByID(linkID);
    if (link == nullptr)
        return false;
    Links.erase(std::find(Links.begin(), Links.end(), link));
    // The indexes are cleared while the link can still tell the IDs it is filed under.
    LinksByID.Remove(link->GetID(), link);
    LinksByModem1.Remove(link->GetModem1ID(), link);
    LinksByModem2.Remove(link->GetModem2ID(), link);
    Order.erase(link);
    // linkID may be the link's own string, as when ReverseLink passes GetID, so it must not be
    // read after this.
    delete link;
    RoutingOutOfDate = true;
    Notify();
    SetChanged(true);
    return true;
}

void TMNetwork::RemoveLinkBetween(const std::string& sourceID, const std::string& targetID)
{
    if (TMLink* link = GetLinkBetween(sourceID, targetID))
        RemoveLink(link->GetID());
}

std::vector<TMLink*> TMNetwork::GetLinks(const std::string& modemID, TMLinkDirection direction) const
{
    static const std::vector<TMOrderedIndex<TMLink>::Entry> none;
    const auto& outgoing = direction == ldIncoming ? none : LinksByModem1.All(modemID);
    const auto& incoming = direction == ldOutgoing ? none : LinksByModem2.All(modemID);
    // Both lists are in list order; a link with the modem at both ends is taken once.
    std::vector<TMLink*> links;
    links.reserve(outgoing.size() + incoming.size());
    size_t o = 0;
    size_t i = 0;
    while (o < outgoing.size() || i < incoming.size()) {
        // A merge by order number: outgoing 2 and 6 with incoming 4 and 6 give 2, 4, 6. Equal
        // numbers mean the same link seen from both ends, so the incoming entry is skipped. When
        // one list has run out, the rest of the other follows in its own order.
        if (i == incoming.size() || (o < outgoing.size() && outgoing[o].order <= incoming[i].order)) {
            if (i < incoming.size() && incoming[i].order == outgoing[o].order)
                ++i;
            links.push_back(outgoing[o++].item);
        } else {
            links.push_back(incoming[i++].item);
        }
    }
    return links;
}

TStringList& TMNetwork::GetLinkKeys(const std::string& modemID, TMLinkDirection direction)
{
    // The list is a member returned by reference, so each call wipes the result of the one before;
    // a caller who needs it longer must copy it.
    LinkKeys.Clear();
    // A resolved end has the modem's ID exactly when its key is that ID and resolves; the
    // other end need not resolve.
    if (Resolves(modemID))
        for (TMLink* link : GetLinks(modemID, direction))
            LinkKeys.Add(link->GetID());
    return LinkKeys;
}

TMLink* TMNetwork::GetLinkBetween(const std::string& sourceID, const std::string& targetID) const
{
    if (!Resolves(sourceID) || !Resolves(targetID))
        return nullptr;
    const auto& outgoing = LinksByModem1.All(sourceID);
    const auto found = std::find_if(outgoing.begin(), outgoing.end(),
                                    [&targetID](const auto& entry) { return entry.item->GetModem2ID() == targetID; });
    return found == outgoing.end() ? nullptr : found->item;
}

TMLink* TMNetwork::GetLinkByID(const std::string& id) const
{
    return LinksByID.First(id);
}

void TMNetwork::LinkEndsChanged(TMLink& link, const std::string& oldModem1, const std::string& oldModem2)
{
    const auto order = Order.find(&link);
    if (order == Order.end())
        return; // not (yet) in the list
    // The old IDs are the keys the link is still filed under; the link itself gives the new ones.
    // The order number goes along unchanged, so the link keeps its place among the others in
    // GetLinks.
    LinksByModem1.Move(oldModem1, link.GetModem1ID(), order->second, &link);
    LinksByModem2.Move(oldModem2, link.GetModem2ID(), order->second, &link);
}

void TMNetwork::SubjectIDChanged(TMSubject& subject, const std::string& oldID)
{
    // Objects without an order number are not in the lists and have no index entry to move; the
    // default modem is one.
    const auto order = Order.find(&subject);
    if (order == Order.end())
        return;
    if (auto* modem = dynamic_cast<TMModem*>(&subject))
        ModemsByID.Move(oldID, modem->GetID(), order->second, modem);
    else if (auto* link = dynamic_cast<TMLink*>(&subject))
        LinksByID.Move(oldID, link->GetID(), order->second, link);
}

// ---- connection ----

void TMNetwork::SetCommModule(std::unique_ptr<TKYVCommModule> module)
{
    // A null module is ignored, so CommModule is not emptied this way. A new one frees the old,
    // and pointers taken from GetCommModule before are dead.
    if (module != nullptr)
        CommModule = std::move(module);
}

void TMNetwork::SetOnline(bool online)
{
    if (online == CommModule->Connection.Online)
        return;
    SetChanged(true);
    CommModule->Connection.Online = online;
    Notify();
}

int32_t TMNetwork::GetModemTimeout(const std::string& modemID)
{
    const int32_t timeout = GetTimeout();
    TMModem* modem = GetModemByID(modemID);
    if (modem == nullptr || CommModule == nullptr)
        return timeout;
    if (GetOnline())
        return GetOnlineModeTimeout();
    // Counts the links from the modem up to the master and multiplies. With master to A to B and a
    // timeout of 500, A gets 500 and B gets 1000. The master itself has no hops and gets the plain
    // timeout instead of zero, as does a modem whose way up breaks off.
    int32_t hops = 0;
    std::unordered_set<const TMModem*> passed;
    while (modem != Master) {
        if (!passed.insert(modem).second)
            return timeout; // a cycle never reaches the master
        // The incoming links GetLinkKeys would list, without refilling the shared list.
        const std::vector<TMLink*> incoming = GetLinks(modem->GetID(), ldIncoming);
        // The walk needs exactly one way up. It also stops at a modem that is not the one found
        // under its own ID, since links are looked up by ID and could belong to the other.
        if (incoming.size() != 1 || GetModemByID(modem->GetID()) != modem)
            return timeout;
        modem = incoming.front()->GetOtherModem(modem);
        if (modem == nullptr)
            return timeout;
        ++hops;
    }
    return hops == 0 ? timeout : timeout * hops;
}

// ---- filter set and topology ----

void TMNetwork::SetFilterSet(const TKYVFilterSet* filterSet)
{
    if (filterSet == nullptr)
        return;
    // The set is compared by its text before and after, so assigning an equal one does not mark
    // the network as changed. The master gets the set in either case; the other modems are not
    // touched here.
    const std::string before = FilterSet->GetText();
    FilterSet->Assign(filterSet);
    if (FilterSet->GetText() != before)
        SetChanged(true);
    if (Master != nullptr)
        Master->SetFilterSet(filterSet);
}

void TMNetwork::SetTopology(TMTopologyKind kind)
{
    std::unique_ptr<TMNetworkTopology> topology = CreateTopology(this, kind);
    // An unknown kind falls back to source routing instead of leaving Topology empty. The old
    // topology stays in place until the new one exists.
    if (topology == nullptr) {
        DebugPrint("TMNetwork::SetTopology: unknown topology kind " + std::to_string(static_cast<int>(kind)) +
                   ", source routing used");
        topology = CreateTopology(this, tkSourceRouting);
    }
    Topology = std::move(topology);
}

// --- Modem detection and addressing ---

uint16_t CheckedModemAddress(const std::string& text)
{
    const int32_t address = StrToInt(text);
    // Tested before the cast to 16 bits, which would turn 65537 into 1.
    if (address < 1 || address > 65534)
        throw Exception("\"" + text + "\" is not a modem address (1 to 65534)");
    return static_cast<uint16_t>(address);
}

namespace {

const char* const kCancelled = "Operation cancelled by user";
constexpr uint8_t kConfirmation = 0; // AskYesNo: not a warning

// DetectModem catches this and shows the text as its last progress message; from GetModemAddress
// it passes on to the caller.
[[noreturn]] void Cancel()
{
    throw Exception(kCancelled);
}

// The serial number of the modem at the serial port. An empty one identifies nothing: it would
// match every modem without one, and must never be stored as a modem's.
std::string AttachedSerial(TKYVOperations& operations)
{
    std::string serial = operations.GetSerialNumber().Value;
    if (serial.empty())
        throw Exception("No modem was detected.");
    return serial;
}

// The attached modem's serial number, read under the progress window, which has gone again
// before anything is asked about it.
std::string DetectedSerial(TKYVOperations& operations)
{
    TMProgress progress(20, "Detecting modem");
    return AttachedSerial(operations);
}

// Hardware that no model modem has: the user associates it with a modem or adds it as a new one.
TMModem* AssociateHardware(TMNetwork& network, const std::string& serial, TKYVOperations& operations,
                           TMProgress& progress)
{
    // Comes back with a modem or not at all, since declining ends in Cancel. Adding a new modem
    // takes precedence over a picked one, and a picked one has its earlier serial number replaced.
    bool addToNetwork = false;
    TMModem* picked = nullptr;
    if (!GetMainWindowHost().AskDetectedModem(&network, serial, addToNetwork, picked))
        Cancel();
    if (addToNetwork) {
        TMModem* added = AddModemWizard(&network, operations, progress);
        if (added == nullptr)
            Cancel();
        return added;
    }
    if (picked == nullptr)
        Cancel();
    picked->SetSerial(serial);
    return picked;
}

// The serial number is stored only after a yes. The 0 returned is no modem address but stands for
// hardware at the local port, as in GetModemAddress.
uint16_t AssociateAndUseLocally(TMModem& modem, const std::string& serial, const std::string& question)
{
    if (!TiraxBase::AskYesNo(question, kConfirmation))
        Cancel();
    modem.SetSerial(serial);
    return 0;
}

// The three-button dialog while the attached hardware belongs to another modem.
uint16_t AskForRightHardware(TMNetwork& network, TMModem& modem, TKYVOperations& operations)
{
    const int answer = GetUserInteraction().AskCustomButton(
        "Unknown modem address",
        "The modem hardware's serial number and address are unknown.\r\n"
        "You should connect the modem hardware and click OK to continue.\r\n\r\n"
        "If you need to connect to the modem remotely (radio connection), and know it's address, "
        "click the Set Address button.",
        "Set Address...");
    if (answer == mrOk) {
        // The hardware is read again, since the user may have connected another modem meanwhile.
        // Its serial number must belong to no modem of the network, or two modems would claim the
        // same hardware.
        const std::string serial = DetectedSerial(operations);
        if (TMModem* owner = network.GetModemByValue(ModemParameter::Serial, serial))
            throw Exception("Connected modem is already associated.\r\nModem name: " + owner->GetName() +
                            "\r\nModem Serial Nbr: " + owner->GetSerial() + "\r\nOperation cancelled");
        return AssociateAndUseLocally(
            modem, serial, "Detected modem Serial Nbr: " + serial + "\r\nAssociate this hardware with " + modem.GetName() + " ?");
    }
    if (answer != mrYes)
        Cancel();
    std::string text = IntToStr(static_cast<uint16_t>(modem.GetAddress()));
    if (!TiraxBase::InputText("Please enter modem address in DECIMAL format\nNOTE route to modem must be valid.", text))
        Cancel();
    return CheckedModemAddress(text);
}

uint16_t AddressOfUnknownModem(TMNetwork& network, TMModem& modem, const std::string& serial, TKYVOperations& operations)
{
    // The modem's own serial number is still unknown, so a match means the attached hardware is
    // already taken by another modem and cannot be associated with this one.
    if (network.GetModemByValue(ModemParameter::Serial, serial) != nullptr)
        return AskForRightHardware(network, modem, operations);
    const std::string name = modem.GetName();
    return AssociateAndUseLocally(modem, serial,
                                  "The serial number of this modem (" + name + ") is unknown. This means a modem"
                                  "\r\nhardware is not associated with the modem settings yet. Do you want to associate"
                                  "\r\nthe connected modem hardware (Serial Nbr: " + serial + ") with this modem (" +
                                      name + ")?");
}

} // namespace

// Gives the modem's ID, or an empty text when an Exception, such as a cancelled dialog, ends the
// search; its message then closes the progress display. A serial number given by the caller is
// used as it is, without reading the port.
std::string TMNetwork::DetectModem(const std::string& serialNumber)
{
    TKYVOperations operations(CommModule.get());
    TMProgress progress(20, "Detecting modem");
    try {
        const std::string serial = serialNumber.empty() ? AttachedSerial(operations) : serialNumber;
        progress.Step("Detected modem in port " + CommModule->Connection.GetAddressText() + "." +
                      "Modem Serial Nbr = " + serial);
        TMModem* modem = GetModemByValue(ModemParameter::Serial, serial);
        if (modem == nullptr)
            modem = AssociateHardware(*this, serial, operations, progress);
        progress.Step("Finished");
        progress.Finish("Connected modem is " + modem->GetName() + " (Serial Nbr " + modem->GetSerial() + ")");
        return modem->GetID();
    } catch (const Exception& e) {
        progress.Finish(e.Message);
        return std::string();
    }
}

// The result is 0 for hardware at the local port and 1 to 65534 for a modem to be reached by
// radio. The serial number decides: an unknown one leads to the association dialogs, one equal to
// the attached hardware's means local, and any other needs the user's consent to work remotely.
uint16_t GetModemAddress(TMNetwork* network, TMModem* modem)
{
    if (modem == nullptr)
        throw Exception("Program bug: p_modem is NULL in GetModemAddress()");
    TKYVCommModule* module = network != nullptr ? network->GetCommModule() : nullptr;
    const TKYVConnection* connection = modem->GetConnection();
    std::unique_ptr<TKYVOperations> operations =
        connection != nullptr ? std::make_unique<TKYVOperations>(module, *connection) : std::make_unique<TKYVOperations>(module);
    const std::string serial = DetectedSerial(*operations);
    // Has to come before the comparison: a modem fresh from AddNewModem carries this mark instead
    // of a serial number, and would otherwise end up in the question about working remotely.
    if (modem->GetSerial() == UnknownModemSerial)
        return AddressOfUnknownModem(*network, *modem, serial, *operations);
    if (modem->GetSerial() == serial)
        return 0;
    if (!TiraxBase::AskYesNo("Modem " + modem->GetName() +
                                 " is not locally connected. Do you want to perform the operation remotely (radio connection)?",
                             kConfirmation))
        throw Exception("Connect the modem locally and try again");
    return CheckedModemAddress(modem->GetProperty(ModemParameter::Address)->GetValue());
}

// ---- version 1.0 import ----

void TMNetwork::LoadFromIni(const TMemIniFile& file, const std::string& section)
{
    // A section named by a network ID gives this network that ID; the plain name NETWORK leaves
    // the one made in the constructor. Other names are refused before anything is read.
    if (IsIDOfType(section, otNetwork))
        SetID(section);
    else if (section != "NETWORK")
        throw TMException("Invalid file");
    // Restores the counter, so that modems added later go on from it: with 7 stored, the next
    // substation is "Modem 8".
    SetModemNumber(file.ReadInteger(section, "ModemNumber", 1));
    SetIconSize(file.ReadInteger(section, "IconSize", 1));
    FilterSet->SetFromText(TiraxBase::DecodeEscapedText(file.ReadString(section, "FilterSet", "")));
    auto module = std::make_unique<TKYVCommModule>();
    module->Connection.SetSettingsText(file.ReadString(section, "Type", ""));
    SetCommModule(std::move(module));
    // The new module brings its own online switch: the network's key goes in afterwards.
    if (file.ValueExists(section, "Online"))
        SetOnline(file.ReadInteger(section, "Online", 0) != 0);
    const std::string prototype = file.ReadString(section, "Prototype", "");
    if (!prototype.empty())
        DefaultModem->LoadFromIni(file, prototype);
    // Reading the default modem empties its properties: the network-wide values go in afterwards.
    if (file.ValueExists(section, "NetID")) {
        const std::string netID = file.ReadString(section, "NetID", "");
        SetNetID(netID);
        // Also when the default modem's section already held it, so that SetNetID changed nothing.
        if (!netID.empty())
            SetNetIDSelected(true);
        SetName(GetNetID());
    }
    // An empty frequency names none: the default modem keeps its own.
    if (const std::string frequency = file.ReadString(section, "Frequency", ""); !frequency.empty())
        SetFrequency(frequency);
    // Without notification NewModem neither picks a master nor tells the observers, so the choice
    // is left to the Master key below.
    for (const std::string& modem : MIniValues::ReadList(file, section, "Modems"))
        NewModem(false)->LoadFromIni(file, modem);
    // Has to follow the modems, because the ID is looked up among them and the master's address is
    // written into all. An ID that matches no modem leaves the network without a master.
    SetMaster(GetModemByID(file.ReadString(section, "Master", "")));
    for (const std::string& link : MIniValues::ReadList(file, section, "Links"))
        NewLink()->LoadFromIni(file, link);
    Topology->CheckStoredRoutes();
    // The setters above have raised the flag; it is taken down once everything is in, and without
    // a signal.
    SetChanged(false);
}
