#pragma once
// Everything the monitoring program needs besides the networks: polled parameters, poll list,
// triggers, actions and which actions each trigger starts, delays, cache size and log files.
// One lives in each system as a plain member; it is no subject and sends no notifications.
// Main thread only: the monitoring program hands copies of the poll items to its threads.
// The views read the fields directly and replace PolledIDs directly; every other change goes
// through the operations, which set Modified.
#include "DateTime.h"
#include "KYVValue.h"
#include "MAction.h"
#include "MPollItem.h"
#include "MTrigger.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TXMLNode;

// 1.80, 1.83, 1.55 and 1.111, each with an empty value: the parameters offered for polling.
TdKYVValues GetDefaultPolledIDs();
// False, after an information message naming the forbidden characters, when the text holds any
// of / \ : * ? " < > |; true otherwise, also for an empty text.
bool IsValidFileName(const std::string& text);

// Which log a prefix belongs to.
enum TMLogKind : uint8_t { lkComm = 0, lkAlarm = 1, lkTrigger = 2, lkAction = 3 };

class TMMonitoringSettings {
public:
    TMMonitoringSettings() = default;
    ~TMMonitoringSettings();
    TMMonitoringSettings(const TMMonitoringSettings&) = delete;
    TMMonitoringSettings& operator=(const TMMonitoringSettings&) = delete;
    // Everything, the actions' ownership included; the other is left to be destroyed or reset.
    TMMonitoringSettings& operator=(TMMonitoringSettings&&) = default;

    // Delays 1 and 3, Modified set, Online off, LogDir empty, every list and the map emptied and
    // the actions destroyed; prefixes, cache size, Advanced, UseCustomConnections and
    // SettingsShown keep their values.
    void Reset();

    // Each sets Modified only when the value changes; no range or character check.
    void SetAdvanced(bool value);
    void SetOnline(bool value);
    void SetUseCustomConnections(bool value);
    void SetCycleDelay(int32_t value);
    void SetMsgDelay(int32_t value);
    void SetDataCacheSize(int32_t value);
    void SetLogDir(const std::string& value);
    // Plain access, Modified untouched: the system saves the flag itself.
    void SetSettingsShown(bool value) { SettingsShown = value; }
    bool GetSettingsShown() const { return SettingsShown; }

    // Indexes out of range change nothing; GetPollItem then gives a default item.
    void AddPollItem(const TMPollItem& item);
    void RemovePollItem(unsigned index);
    TMPollItem GetPollItem(unsigned index) const;
    void ReplacePollItem(unsigned index, const TMPollItem& item);

    // A copy with the same object ID.
    void AddTrigger(const TMTrigger& trigger);
    // Removes the trigger's map pairs with it.
    void RemoveTrigger(unsigned index);
    // Exchanges two triggers, IDs included (so their pairs follow them); nothing unless both are
    // in range and differ.
    void SwapTriggers(int a, int b);

    // Takes ownership; a null action changes nothing. Returns the action.
    TMAction* AddAction(std::unique_ptr<TMAction> action);
    // A new action of the given one's kind, with its own new ID, holding a copy of the given
    // one's name and texts; null for an action of no kind. The given action stays the caller's.
    TMAction* AddActionCopy(const TMAction* action);
    // Null when out of range. Pointers stay valid until the action is removed or reset.
    TMAction* GetAction(unsigned index) const;
    // Removes the action's map pairs, then destroys it.
    void RemoveAction(unsigned index);

    // Pairs are kept sorted by trigger ID (byte order), pairs of one trigger in the order added.
    void AddMapping(const std::string& triggerID, const std::string& actionID);
    // Maps the trigger to the action at the index; returns it, or null when there is none.
    TMAction* MapTriggerToAction(const std::string& triggerID, unsigned actionIndex);
    // Maps `to` to the actions of `from`, taken from the last to the first.
    void CopyTriggerMappings(const std::string& from, const std::string& to);
    // Sets Modified even when the trigger had no pair.
    void RemoveTriggerMappings(const std::string& triggerID);
    // Sets Modified only when a pair was removed.
    void RemoveActionMappings(const std::string& actionID);
    // The existing actions of the trigger's pairs, in pair order; the settings keep owning them.
    std::vector<TMAction*> GetTriggerActions(const std::string& triggerID) const;
    // Their names, each followed by ":"; "" when there is none.
    std::string GetTriggerActionNames(const std::string& triggerID) const;

    // Writes into the node when it is the "MonitoringSettings" element, else into a new such
    // child of it; Modified stays (MarkSaved, once the file is written). Raises Exception "Save failed: Cannot create node
    // MonitoringSettings" for a null node, having written nothing.
    void SaveToXML(TXMLNode* node);
    void MarkSaved() { Modified = false; }
    // Replaces everything with the element's content (a null node reads as an empty element).
    // Numbers that are no numbers take their defaults; zero delays read as 1; a repeated polled
    // identifier is kept once; actions of no known type are skipped. A polled identifier or poll
    // item whose identifier text is no identifier is left out and told as damage of the document;
    // one with a part that is no number raises EConvertError with the settings partly loaded.
    void LoadFromXML(TXMLNode* node);

    // Today's date as yyyymmdd; the second form that of the given day.
    static std::string GetDateStamp();
    static std::string GetDateStamp(TDateTime day);
    // The log of that kind (any other kind: the communication log) for the day of `now`: LogDir,
    // the prefix, "_", the code (Main, alr, tri, act), "_", the date and ".log"; when the prefix
    // holds ".log", the date goes in front of its first ".log" and nothing is appended. Worked
    // out for every line, so writing moves to a new file after midnight.
    std::string LogFileName(uint8_t kind, TDateTime now) const;
    std::string LogFileName(uint8_t kind) const { return LogFileName(kind, Now()); }
    // Sets the prefix of that log (any other kind: the communication log) when IsValidFileName
    // accepts it; Modified when it changes.
    void SetLogPrefix(uint8_t kind, const std::string& prefix);
    // Splits the path after its last '/' into LogDir (with the '/'; "" without one) and the
    // prefix of that log; nothing changes when the prefix is refused.
    void SetLogFilePath(uint8_t kind, const std::string& path);

    std::string AlarmPrefix = "alarms";
    std::string TriggerPrefix = "triggers";
    std::string ActionPrefix = "actions";
    std::string CommPrefix = "varovuza";
    bool Modified = false;
    bool Online = false;
    bool Advanced = false;
    bool SettingsShown = false;
    bool UseCustomConnections = false;
    int32_t CycleDelay = 0; // seconds after each pass through the poll list
    int32_t MsgDelay = 3;   // seconds between two polls
    int32_t DataCacheSize = 600;
    std::string LogDir;     // ends with '/' when set through SetLogFilePath or the view
    std::vector<TMPollItem> PollList;
    std::vector<TMTrigger> TriggerList;
    std::vector<std::unique_ptr<TMAction>> ActionList;
    std::multimap<std::string, std::string> TriggerToActionMap; // trigger ID -> action ID
    std::vector<uint16_t> PolledIDs;

private:
    template <typename T> void SetField(T& field, const T& value);
};
