/*
 * Keeps one modem's state, spread over parameter properties, terminals, filters, a connection and
 * a few flags, and tells the modem's network when it changes. Edits alter a property or field,
 * then pass through helpers that reach the network only when there is one. Received values are
 * stored by ReceiveValues, which ends in MarkSynchronised, and IsSyncNeeded judges the outcome.
 * SaveToXML clears no mark, so MarkSaved has to follow once the file is written. Both loaders
 * apply name and serial after the properties, so that these two have the last word, and finish by
 * clearing Changed.
 */
#include "MModem.h"

#include "DebugTrace.h"
#include "Exception.h"
#include "KYVFilter.h"
#include "KYVProgressTracker.h"
#include "IniFile.h"
#include "MException.h"
#include "MIniValues.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MXMLValues.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "XMLFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace MXMLValues;

namespace {

// Indexed by TMModemRole, so the order must follow the enum values. The texts are also what
// SaveToXML writes as the role: after a change of wording, roles in existing files would load as
// Substation.
const char* const kRoleTexts[] = {"Substation", "Master Station", "Repeater", "Mobile"};
constexpr char kUnknownIDReceived[] = "Unknown ID received from modem. Please update TIRAX KYV PC software!";
// The number in this text is fixed and has to be changed together with
// ModemParameter::FilterSlots.
constexpr char kTooManyFilters[] =
    "Selected protocol filter set contains more than 5 filters. Only the first 5 will be used.";

// Takes all N bytes, zero bytes included, because the string is built from a range and not from a
// terminated text.
template <size_t N>
std::string BytesOf(const std::array<uint8_t, N>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// An unsigned 32-bit decimal number; EConvertError for anything else.
uint32_t StrToUInt32(const std::string& text)
{
    // Parsed in 64 bits so that the whole unsigned range fits before the check: 4294967295 is
    // accepted, while 4294967296 and -1 raise.
    int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < 0 || value > 0xFFFFFFFFll)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<uint32_t>(value);
}

} // namespace

TMModem::TMModem()
{
    SetID(MakeObjectID(otModem));
    DebugPrint("TMModem() constructor called. ID = " + GetID());
    Connection.MasterAddress = static_cast<uint16_t>(GetAddress());
}

TMModem::TMModem(TMNetwork* network)
{
    SetID(MakeObjectID(otModem));
    SetParent(network);
}

TMModem::TMModem(const TMModem& other)
    : TMSubject(other),
      X(other.X),
      Y(other.Y),
      BroadcastTerminalAddress(other.BroadcastTerminalAddress),
      BroadcastRoute(other.BroadcastRoute),
      Role(other.Role),
      SettingsUnchanged(other.SettingsUnchanged)
{
    // The copy takes the connection in effect, which in mode 0 is the network module's and not the
    // source's own. When there is none, the copy keeps a default connection.
    if (const TKYVConnection* connection = other.GetConnection())
        Connection = *connection;
    Properties.Assign(other.Properties);
    DebugPrint("TMModem copy constructor called. ");
    // Assigned directly and not through SetFilterSet: the filter slot parameters have already come
    // over with the properties.
    FilterSet.Assign(&other.FilterSet);
}

std::unique_ptr<TMModem> TMModem::Clone() const
{
    // The copy constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<TMModem> clone(new TMModem(*this));
    clone->SetID(MakeObjectID(otModem));
    clone->SetSettingsUnchanged(true);
    return clone;
}

TMNetwork* TMModem::GetNetwork() const
{
    // Null without a parent, and also when the parent is no network; callers have to check.
    return dynamic_cast<TMNetwork*>(GetParent());
}

void TMModem::SignalNetworkChange()
{
    if (TMNetwork* network = GetNetwork())
        network->SignalChange();
}

void TMModem::RoutesOutOfDate()
{
    if (TMNetwork* network = GetNetwork())
        network->SetRoutingOutOfDate(true);
}

std::string TMModem::GetName()
{
    return GetProperty(ModemParameter::Name)->GetValue();
}

void TMModem::SetName(const std::string& name)
{
    GetProperty(ModemParameter::Name)->SetValue(Trim(name));
    Notify();
    SignalNetworkChange();
}

std::string TMModem::GetModel()
{
    return GetProperty(ModemParameter::Model)->GetValue();
}

std::string TMModem::GetSerial()
{
    const std::string serial = GetProperty(ModemParameter::Serial)->GetValue();
    // HasProperty is asked first so that merely reading the serial number does not create
    // parameter 1.652.
    if (serial.empty() && Properties.HasProperty(ModemParameter::ReportedSerial))
        return GetProperty(ModemParameter::ReportedSerial)->GetValue();
    return serial;
}

void TMModem::SetSerial(const std::string& serial)
{
    GetProperty(ModemParameter::Serial)->LoadValue(serial);
}

int TMModem::GetAddress()
{
    return static_cast<int>(GetProperty(ModemParameter::Address)->GetValueAsFloat());
}

void TMModem::SetAddress(uint16_t address)
{
    const std::string text = std::to_string(address);
    TMProperty* property = GetProperty(ModemParameter::Address);
    // Only a different address makes the routes out of date. The connection's master address below
    // is set in either case.
    if (property->GetValue() != text) {
        property->SetValue(text);
        RoutesOutOfDate();
    }
    Connection.MasterAddress = address;
    // From here on only the network's master is concerned: its address is also the master address
    // of the network module's connection, of its own 1.777 and of 1.777 in the network's modems,
    // and all must agree.
    TMNetwork* network = GetNetwork();
    if (network == nullptr || network->GetMaster() != this)
        return;
    network->GetCommModule()->Connection.MasterAddress = address;
    GetProperty(ModemParameter::MasterAddress)->SetValue(text);
    network->SetAllModemsValue(ModemParameter::MasterAddress, text);
    network->SignalChange();
}

void TMModem::SetX(int32_t x)
{
    // Writing the same position again, as a redraw might, neither marks the modem changed nor
    // signals the network.
    if (x == X)
        return;
    X = x;
    SetChanged(true);
}

void TMModem::SetY(int32_t y)
{
    if (y == Y)
        return;
    Y = y;
    SetChanged(true);
}

void TMModem::SetRole(TMModemRole role)
{
    Role = role;
    Notify();
}

std::string TMModem::GetRoleText() const
{
    // A role value above mrMobile would index past the table, so it reads as Substation.
    return Role <= mrMobile ? kRoleTexts[Role] : kRoleTexts[mrSubstation];
}

void TMModem::SetRoleText(const std::string& text)
{
    // Substation stands unless a text matches: "Repeater" matches at value 2 and gives mrRepeater,
    // while "repeater" matches nothing and gives mrSubstation.
    TMModemRole role = mrSubstation;
    for (uint8_t value = mrSubstation; value <= mrMobile; ++value)
        if (text == kRoleTexts[value])
            role = static_cast<TMModemRole>(value);
    SetRole(role);
}

std::string TMModem::GetRoleList()
{
    // The master comes first here, unlike in the enum, so a position in this list is not a role
    // value: position 0 is mrMaster, whose value is 1.
    TStringList roles;
    for (TMModemRole role : {mrMaster, mrSubstation, mrRepeater, mrMobile})
        roles.Add(kRoleTexts[role]);
    return roles.CommaText();
}

uint32_t TMModem::GetTerminal(int index) const
{
    // The index is checked before the cast, since a negative one would become a huge size_t. A
    // result of 0 may also be a stored address 0, so callers that must tell them apart compare
    // with GetTerminalCount.
    return index >= 0 && index < GetTerminalCount() ? Terminals[static_cast<size_t>(index)] : 0;
}

int TMModem::FindTerminal(uint32_t address) const
{
    // With duplicates this is the first position; AddTerminal does not refuse an address that is
    // already there.
    const auto found = std::find(Terminals.begin(), Terminals.end(), address);
    return found == Terminals.end() ? -1 : static_cast<int>(found - Terminals.begin());
}

void TMModem::AddTerminal(uint32_t address)
{
    Terminals.push_back(address);
    RoutesOutOfDate();
    SetChanged(true);
    SignalNetworkChange();
    Notify();
}

void TMModem::RemoveTerminal(int index)
{
    if (index < 0 || index >= GetTerminalCount())
        return;
    // Later terminals move down by one, so a caller that removes several by index should start
    // with the highest.
    Terminals.erase(Terminals.begin() + index);
    RoutesOutOfDate();
    SetChanged(true);
    SignalNetworkChange();
}

void TMModem::SetTerminal(int index, uint32_t address)
{
    if (index < 0 || index >= GetTerminalCount())
        return;
    Terminals[static_cast<size_t>(index)] = address;
    SetChanged(true);
    RoutesOutOfDate();
    SignalNetworkChange();
}

std::string TMModem::GetTerminalsText(uint8_t format) const
{
    const TMNetwork* network = GetNetwork();
    if (network == nullptr)
        return std::string();
    std::string text;
    for (uint32_t terminal : Terminals) {
        if (!text.empty())
            text += ',';
        text += network->GetFilterSet()->FormatValue(terminal, format);
    }
    return text;
}

TKYVConnection* TMModem::GetConnection()
{
    // Forwards to the const overload so that the choice by connection mode is written only once.
    return const_cast<TKYVConnection*>(static_cast<const TMModem*>(this)->GetConnection());
}

const TKYVConnection* TMModem::GetConnection() const
{
    // The pointer leads into the network's module or into this modem and is not the caller's to
    // delete. In mode 0 an edit through it changes the settings shared with the network's other
    // mode 0 modems. A mode other than cmNetwork and cmOwn gives null.
    if (Connection.ConnectionMode == cmNetwork) {
        const TMNetwork* network = GetNetwork();
        return network != nullptr ? &network->GetCommModule()->Connection : nullptr;
    }
    return Connection.ConnectionMode == cmOwn ? &Connection : nullptr;
}

void TMModem::SetConnectionMode(uint8_t mode)
{
    Connection.ConnectionMode = static_cast<TKYVConnectionMode>(mode);
    SetChanged(true);
}

void TMModem::SetFilterSet(const TKYVFilterSet* filterSet)
{
    if (filterSet == nullptr)
        return;
    FilterSet.Assign(filterSet);
    SetChanged(true);
    // The modem's own copy keeps every filter, but only the first five reach the parameters. With
    // six filters, slots 0 to 4 take filters 0 to 4 and the sixth is found in FilterSet alone.
    if (FilterSet.GetFilterCount() > ModemParameter::FilterSlots)
        TiraxBase::ShowInfoMessage(kTooManyFilters);
    for (int slot = 0; slot < ModemParameter::FilterSlots; ++slot) {
        TMProperty* lines = GetProperty(static_cast<uint16_t>(ModemParameter::FilterLines + slot));
        TMProperty* header = GetProperty(static_cast<uint16_t>(ModemParameter::FilterHeader + slot));
        TMProperty* extension = GetProperty(static_cast<uint16_t>(ModemParameter::FilterExtension + slot));
        TMProperty* name = GetProperty(static_cast<uint16_t>(ModemParameter::FilterName + slot));
        // The slot is compared with the count before the filter is fetched, so a set of two
        // filters fills slots 0 and 1 and the other three take the branch for empty slots.
        if (const TKYVFilter* filter = slot < FilterSet.GetFilterCount() ? FilterSet.GetFilter(slot) : nullptr) {
            lines->SetRawBytes(BytesOf(filter->Lines));
            header->SetRawBytes(BytesOf(filter->Header));
            extension->SetRawBytes(BytesOf(filter->Extension));
            // The name parameter carries the filter's ID as well: ID 7 with the name "Alarm"
            // becomes "7:Alarm".
            name->SetValue(std::to_string(filter->GetId()) + ":" + filter->GetName());
        } else {
            // Unused slots are overwritten with zero bytes of full length, so that no filter of an
            // earlier set stays behind in them.
            lines->SetRawBytes(std::string(TKYVFilter::LinesSize, '\0'));
            header->SetRawBytes(std::string(TKYVFilter::HeaderSize, '\0'));
            name->LoadValue("0:");
            extension->SetRawBytes(std::string(TKYVFilter::ExtensionSize, '\0'));
        }
    }
}

bool TMModem::SupportsFilters() const
{
    // Asks with HasProperty because GetProperty could create the very parameters being looked for.
    // The extension parameters are not required.
    for (int slot = 0; slot < ModemParameter::FilterSlots; ++slot)
        for (uint16_t first : {ModemParameter::FilterHeader, ModemParameter::FilterLines, ModemParameter::FilterName})
            if (!Properties.HasProperty(static_cast<uint16_t>(first + slot)))
                return false;
    return true;
}

void TMModem::CopyPropertiesFrom(const TMModem* other)
{
    if (other != nullptr)
        AssignProperties(other->Properties);
}

void TMModem::CopyPropertiesTo(TMModem* other) const
{
    if (other != nullptr)
        other->AssignProperties(Properties);
}

void TMModem::LoadPropertyValue(uint16_t id, const std::string& text)
{
    TMProperty* property = GetProperty(id);
    if (property == nullptr)
        return;
    // A refused text is swallowed here so that LoadFromXML can carry on with the values that
    // follow.
    try {
        property->LoadValue(Trim(text));
    } catch (...) {
        // The property keeps its value.
    }
}

const TStringList& TMModem::GetParameterNames(uint16_t accessLevel)
{
    Properties.GetCommandNames(&CommandNames, accessLevel);
    CommandNames.Sort();
    return CommandNames;
}

void TMModem::ReceiveValues(const TdKYVValues& values, TKYVProgressTracker* progress)
{
    // An unknown identifier is only remembered, so that one such value does not keep the rest from
    // being stored.
    bool unknownID = false;
    for (const TKYVValue& value : values) {
        TMProperty* property = GetProperty(value.Id);
        if (property == nullptr) {
            unknownID = true;
            continue;
        }
        property->SetReceivedValue(value.Value);
        // Steps once for each stored value; a value with an unknown identifier does not advance
        // the progress.
        if (progress != nullptr)
            progress->Step();
    }
    // Raised before MarkSynchronised and Notify: the values are stored, but LastSync and ForceSync
    // stay as they were and observers are not told.
    if (unknownID)
        throw Exception(kUnknownIDReceived);
    MarkSynchronised();
    Notify();
}

void TMModem::SetReceivedValues(const TdKYVValues& values)
{
    ReceiveValues(values, nullptr);
}

void TMModem::SetReceivedValues(const TdKYVValues& values, TKYVProgressTracker& progress)
{
    ReceiveValues(values, &progress);
}

void TMModem::MarkSynchronised()
{
    ForceSync = false;
    // LastSync moves only when no property still waits for synchronisation. After a partial
    // exchange the old time stays, and IsSyncNeeded remains true through the properties.
    if (!Properties.IsSyncNeeded())
        LastSync = Now();
}

// A LastSync of 0 stands for never synchronised and is enough by itself to ask for a
// synchronisation.
bool TMModem::IsSyncNeeded() const
{
    // The flags first: the properties are a walk over hundreds.
    return LastSync == 0 || ForceSync || Properties.IsSyncNeeded();
}

bool TMModem::IsSaveNeeded()
{
    if (Changed)
        return true;
    // This is the connection in effect, so in mode 0 modified settings of the network's module
    // count for this modem too. It is null in mode 0 without a network.
    const TKYVConnection* connection = GetConnection();
    return (connection != nullptr && connection->IsModified()) || Properties.IsSaveNeeded();
}

void TMModem::SetChanged(bool changed)
{
    Changed = changed;
    if (changed)
        SignalNetworkChange();
}

void TMModem::SetSettingsUnchanged(bool unchanged)
{
    SettingsUnchanged = unchanged;
    if (unchanged)
        SignalNetworkChange();
}

void TMModem::SaveToXML(TXMLNode* element)
{
    if (element != nullptr) {
        element->AddAttribute("ID", GetID());
        element->AddAttribute("Name", GetName());
        element->AddAttribute("Model", GetModel());
        element->AddAttribute("Role", GetRoleText());
        element->AddAttribute("FilterName", GetFilterName());
        // GetSerial may fall back to 1.652, so a reported serial number can be written here; on
        // loading it goes into 9.652.
        element->AddAttribute("Serial", GetSerial());
        element->AddAttribute("X", std::to_string(X));
        element->AddAttribute("Y", std::to_string(Y));
        element->AddAttribute("SyncState", std::to_string(SyncState));
        element->AddAttribute("LastSync", TiraxBase::DateTimeToText(LastSync));
        element->AddAttribute("SyncNeeded", FlagText(IsSyncNeeded()));
        element->AddAttribute("FilterSet", TiraxBase::EncodeEscapedText(FilterSet.GetText(), 4, ""));
        element->AddAttribute("SettingsUnchanged", FlagText(SettingsUnchanged));
        element->AddAttribute("BroadcastTerminalAddress", std::to_string(BroadcastTerminalAddress));
        element->AddAttribute("BroadcastRoute", FlagText(BroadcastRoute));
        // Writes the modem's own settings, not those in effect, so that they survive while the
        // modem uses the network's connection.
        element->AddAttribute("Connection", Connection.GetSettingsText());
        // Every terminal becomes an attribute of the same name, which is why ReadTerminals goes by
        // position and not by name.
        TXMLNode* terminals = element->AddNode("Terminals");
        for (uint32_t terminal : Terminals)
            terminals->AddAttribute("Terminal", std::to_string(terminal));
        Properties.SaveToXML(element->AddNode("Properties"));
    }
}

void TMModem::MarkSaved()
{
    Properties.MarkSaved();
    Connection.StoreSettings();
    SetChanged(false);
}

void TMModem::ReadTerminals(TXMLNode* terminals)
{
    // Cleared before the null check, so a file without a Terminals element leaves the modem with
    // no terminals.
    Terminals.clear();
    if (terminals == nullptr)
        return;
    for (uint32_t i = 0; i < terminals->u32GetAttributeCount(); ++i)
        Terminals.push_back(StrToUInt32(terminals->Attributes.pGetAt(i)->Value));
}

void TMModem::LoadFromXML(TXMLNode* element)
{
    SetNotify(false);
    // A terminal that is no number ends the load; the modem must not stay silenced then.
    struct NotifyAgain {
        TMModem& modem;
        // Runs on a normal return as well as when an exception leaves the function.
        ~NotifyAgain() { modem.SetNotify(true); }
    } notifyAgain{*this};
    if (element != nullptr) {
        SetID(element->strGetAttribute("ID", GetID()));
        // The present value serves twice as the default, for a missing attribute and for one that
        // is no number.
        SetX(StrToIntDef(element->strGetAttribute("X", std::to_string(X)), X));
        SetY(StrToIntDef(element->strGetAttribute("Y", std::to_string(Y)), Y));
        SyncState = static_cast<uint8_t>(StrToIntDef(element->strGetAttribute("SyncState", ""), SyncState));
        // Without a readable time stamp the modem was never synchronised.
        const TXMLAttribute* lastSync = element->GetAttribute("LastSync", false);
        LastSync = 0;
        ReadTimeStamp(*element, "LastSync", lastSync ? &lastSync->Value : nullptr, LastSync);
        SettingsUnchanged = IsPositiveInteger(element->strGetAttribute("SettingsUnchanged", "0"));
        BroadcastRoute = IsPositiveInteger(element->strGetAttribute("BroadcastRoute", "0"));
        // Read in 64 bits so that addresses up to 4294967295 fit; a missing, negative or larger
        // value leaves the present address.
        int64_t broadcast = 0;
        if (TryStrToInt64(element->strGetAttribute("BroadcastTerminalAddress", ""), broadcast) && broadcast >= 0 &&
            broadcast <= 0xFFFFFFFFll)
            BroadcastTerminalAddress = static_cast<uint32_t>(broadcast);
        // Defaults are worked out only for values the file lacks: a large system has many modems.
        const TXMLAttribute* filterSet = element->GetAttribute("FilterSet", false);
        // Goes straight into the set and leaves the filter slot parameters alone; those are loaded
        // with the properties below.
        FilterSet.SetFromText(TiraxBase::DecodeEscapedText(
            filterSet ? filterSet->Value : TiraxBase::EncodeEscapedText(FilterSet.GetText(), 4, "")));
        // A bad terminal raises here, before properties, name, role, serial number and connection
        // are read, so these keep their former values.
        ReadTerminals(element->GetNode("Terminals", false));
        Properties.LoadFromXML(element->GetNode("Properties", false));
        // A missing name or serial keeps the value, without creating its property.
        if (element->GetAttribute("Name", false) != nullptr)
            LoadPropertyValue(ModemParameter::Name, element->strGetAttribute("Name", ""));
        // A missing attribute keeps the present role, whereas an unknown text gives Substation.
        SetRoleText(element->strGetAttribute("Role", GetRoleText()));
        if (element->GetAttribute("Serial", false) != nullptr)
            LoadPropertyValue(ModemParameter::Serial, element->strGetAttribute("Serial", ""));
        const TXMLAttribute* connection = element->GetAttribute("Connection", false);
        Connection.SetSettingsText(connection ? connection->Value : Connection.GetSettingsText());
    }
    // SetX and SetY may have marked the modem changed, so the mark is cleared only after the last
    // value is in.
    SetChanged(false);
    SetForceSync(false);
}

// ---- version 1.0 import ----

void TMModem::LoadFromIni(const TMemIniFile& file, const std::string& section)
{
    // Checked before anything is read, so a wrong section name leaves the modem untouched. The
    // section "MODEM" carries no ID, and the modem then keeps its own.
    if (IsIDOfType(section, otModem))
        SetID(section);
    else if (section != "MODEM")
        throw TMException("Invalid file");
    SetRoleText(file.ReadString(section, "Role", ""));
    FilterSet.SetFromText(TiraxBase::DecodeEscapedText(file.ReadString(section, "FilterSet", "")));
    Terminals.clear();
    for (const std::string& terminal : MIniValues::ReadList(file, section, "Terminals"))
        Terminals.push_back(static_cast<uint32_t>(StrToInt(terminal)));
    // Unlike LoadFromXML, a missing key does not keep the present value: position and SyncState
    // become 0, as does LastSync, which then means never synchronised.
    SetX(file.ReadInteger(section, "X", 0));
    SetY(file.ReadInteger(section, "Y", 0));
    SyncState = static_cast<uint8_t>(file.ReadInteger(section, "SyncState", 0));
    LastSync = file.ReadDateTime(section, "LastSync", 0);
    Properties.LoadFromIni(file, section);
    // Loading the properties empties them: name and serial go in afterwards.
    if (file.ValueExists(section, "Name"))
        SetName(file.ReadString(section, "Name", ""));
    if (file.ValueExists(section, "Serial"))
        SetSerial(file.ReadString(section, "Serial", ""));
    // Comes last because SetX and SetY may have set the mark on the way.
    SetChanged(false);
}
