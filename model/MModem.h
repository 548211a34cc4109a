#pragma once
// One radio modem of a network: its parameter properties, role, place on the drawing, the
// terminal addresses it serves, its packet filters, its own connection and what is known of its
// synchronisation with the real modem. Name, model, serial number and address are the values of
// its parameters 1.769, 1.772, 9.652 and 1.398, not fields of their own.
//
// A modem's Parent is its network. A modem without a network sends no change signal and has no
// network connection (connection mode 0 then gives none).
//
// Threads: main thread only.
#include "DateTime.h"
#include "KYVConnection.h"
#include "KYVFilterSet.h"
#include "KYVValue.h"
#include "MPropertyCollection.h"
#include "MSubject.h"
#include "StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKYVProgressTracker;
class TMemIniFile;
class TMNetwork;
class TXMLNode;

enum TMModemRole : uint8_t { mrSubstation = 0, mrMaster = 1, mrRepeater = 2, mrMobile = 3 };

// Identifiers of the parameters that carry modem data.
namespace ModemParameter {
constexpr uint16_t Name = 0x1301;          // 1.769
constexpr uint16_t Model = 0x1304;         // 1.772
constexpr uint16_t Serial = 0x928C;        // 9.652
constexpr uint16_t ReportedSerial = 0x128C; // 1.652, what synchronisation reads
constexpr uint16_t Address = 0x118E;       // 1.398
constexpr uint16_t MasterAddress = 0x1309; // 1.777
constexpr int FilterSlots = 5;
constexpr uint16_t FilterHeader = 0x1BB8;    // 1.3000 + slot
constexpr uint16_t FilterLines = 0x1BC2;     // 1.3010 + slot
constexpr uint16_t FilterName = 0x1BCC;      // 1.3020 + slot
constexpr uint16_t FilterExtension = 0x1BD6; // 1.3030 + slot
} // namespace ModemParameter

// The serial number of a modem that no hardware has been associated with yet.
constexpr char UnknownModemSerial[] = "[unknown]";

class TMModem : public TMSubject {
public:
    // A new modem of no network yet (the network sets the Parent): a new ID, traced, and its
    // connection's master address taken from its (new, empty) address.
    TMModem();
    // The default modem of that network.
    explicit TMModem(TMNetwork* network);
    TMModem& operator=(const TMModem&) = delete;
    ~TMModem() override = default;

    // A copy under a new ID, without terminals, with SettingsUnchanged set.
    std::unique_ptr<TMModem> Clone() const;

    TMNetwork* GetNetwork() const;

    std::string GetName();
    // Trimmed; an edit of 1.769, then Notify and the change signal.
    void SetName(const std::string& name);
    std::string GetModel();
    // 9.652, or 1.652 when 9.652 is empty and the modem holds 1.652.
    std::string GetSerial();
    // Loaded into 9.652 without marks.
    void SetSerial(const std::string& serial);
    // 1.398 as a number; 0 when empty or no number.
    int GetAddress();
    void SetAddress(uint16_t address);

    int32_t X = -1;
    int32_t Y = -1;
    // An equal value changes nothing; another marks the modem changed.
    void SetX(int32_t x);
    void SetY(int32_t y);

    TMModemRole GetRole() const { return Role; }
    // Notifies; does not mark the modem changed.
    void SetRole(TMModemRole role);
    std::string GetRoleText() const;
    // Exact text; any other gives Substation.
    void SetRoleText(const std::string& text);
    static std::string GetRoleList();

    int GetTerminalCount() const { return static_cast<int>(Terminals.size()); }
    // 0 for an index out of range.
    uint32_t GetTerminal(int index) const;
    // -1 when absent.
    int FindTerminal(uint32_t address) const;
    void AddTerminal(uint32_t address);
    // An index out of range does nothing.
    void RemoveTerminal(int index);
    void SetTerminal(int index, uint32_t address);
    // Each address in that display format of the network's filter set, joined by ","; empty
    // without a network.
    std::string GetTerminalsText(uint8_t format) const;

    uint32_t BroadcastTerminalAddress = 0;
    bool BroadcastRoute = false;
    void SetBroadcastTerminalAddress(uint32_t address) { BroadcastTerminalAddress = address; }
    void SetBroadcastRoute(bool enabled) { BroadcastRoute = enabled; }
    int16_t Distance = 0;
    void SetDistance(int16_t distance) { Distance = distance; }

    // Mode 0: the network module's settings (none without a network); mode 1: the modem's own.
    TKYVConnection* GetConnection();
    const TKYVConnection* GetConnection() const;
    TKYVConnection& GetOwnConnection() { return Connection; }
    void SetConnectionMode(uint8_t mode);

    TKYVFilterSet* GetFilterSet() { return &FilterSet; }
    std::string GetFilterName() const { return FilterSet.Name; }
    // A copy of the set into the modem and its five filter slots; null does nothing.
    void SetFilterSet(const TKYVFilterSet* filterSet);
    // Whether every slot's header, lines and name parameters are held; creates nothing.
    bool SupportsFilters() const;

    TMProperty* GetProperty(uint16_t id) { return Properties.GetProperty(id); }
    TMProperty* GetPropertyByName(const std::string& name) { return Properties.GetPropertyByName(name); }
    TMPropertyCollection& GetProperties() { return Properties; }
    void AssignProperties(const TMPropertyCollection& properties) { Properties.Assign(properties); }
    void CopyPropertiesFrom(const TMModem* other);
    void CopyPropertiesTo(TMModem* other) const;
    // LoadValue of the trimmed text; a text the parameter refuses leaves the value.
    void LoadPropertyValue(uint16_t id, const std::string& text);
    // The command parameters up to that level, sorted; the list is the modem's, refilled per call.
    const TStringList& GetParameterNames(uint16_t accessLevel);

    // Each value as received (identifier 0 is remembered and raises Exception at the end, after
    // the others are stored); then MarkSynchronised and Notify.
    void SetReceivedValues(const TdKYVValues& values);
    void SetReceivedValues(const TdKYVValues& values, TKYVProgressTracker& progress);
    void MarkSynchronised();
    TDateTime GetLastSync() const { return LastSync; }
    bool IsSyncNeeded() const;
    void SetForceSync(bool force) { ForceSync = force; }

    bool IsSaveNeeded();
    bool IsChanged() const { return Changed; }
    // True also sends the change signal.
    void SetChanged(bool changed);
    bool GetSettingsUnchanged() const { return SettingsUnchanged; }
    // True also sends the change signal.
    void SetSettingsUnchanged(bool unchanged);

    // The "Modem" (or "Prototype") element. Writing clears no mark: MarkSaved does, once the
    // file is written. Loading ends with the modem unchanged.
    void SaveToXML(TXMLNode* element);
    // The properties committed, the own connection's settings stored, Changed cleared.
    void MarkSaved();
    // Raises EConvertError for a terminal that is no number; what was read stays.
    void LoadFromXML(TXMLNode* element);

    // Version 1.0 import: reads the section ("MODEM" or a modem ID, which the modem takes); any
    // other name raises TMException "Invalid file". Name and Serial are applied after the
    // properties and only when their keys exist. A terminal that is no integer raises
    // EConvertError; what was read stays.
    void LoadFromIni(const TMemIniFile& file, const std::string& section);

    uint8_t SyncState = 0;

private:
    TMModem(const TMModem& other);
    void SignalNetworkChange();
    void RoutesOutOfDate();
    void ReceiveValues(const TdKYVValues& values, TKYVProgressTracker* progress);
    void ReadTerminals(TXMLNode* terminals);

    std::vector<uint32_t> Terminals;
    TKYVFilterSet FilterSet;
    TStringList CommandNames;
    TMPropertyCollection Properties{this};
    TKYVConnection Connection;
    TDateTime LastSync = 0;
    TMModemRole Role = mrSubstation;
    bool Changed = false;
    bool ForceSync = false;
    bool SettingsUnchanged = true;
};
