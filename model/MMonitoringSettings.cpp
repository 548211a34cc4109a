/*
 * Holds the settings of a monitoring run, lets callers edit them, and moves them to and from an
 * XML element. Triggers and actions sit in separate lists, joined by ID pairs in
 * TriggerToActionMap that are resolved against ActionList when a trigger's actions are asked for.
 * Removing a trigger or an action therefore drops its pairs before the object itself. LoadFromXML
 * starts from Reset and lowers Modified at its very end. The log functions join LogDir, a prefix
 * and a day into a file name.
 */
#include "MMonitoringSettings.h"

#include "DateTime.h"
#include "MMLogEntry.h"
#include "MXMLValues.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

const char* const ElementName = "MonitoringSettings";

std::string FlagText(bool value)
{
    return value ? "1" : "0";
}

// True exactly when the text is the integer 1; a text that is no number counts as 0.
bool ReadFlag(const TXMLNode& node, const std::string& name, bool current)
{
    // A missing attribute keeps the current value, because that value's own text is the default.
    // With current true, no attribute gives true, while "yes" or "2" gives false.
    return StrToIntDef(node.strGetAttribute(name, FlagText(current)), 0) == 1;
}

// Two defaults apply: a missing attribute keeps the current value, and a text that is no number
// gives the fallback. With current 50 and fallback 600, no attribute gives 50 and "abc" gives 600.
int32_t ReadNumber(const TXMLNode& node, const std::string& name, int32_t current, int32_t fallback)
{
    return StrToIntDef(node.strGetAttribute(name, IntToStr(current)), fallback);
}

// The children of a list element; none when the element is missing.
std::vector<TXMLNode*> ListItems(TXMLNode& node, const std::string& listName)
{
    std::vector<TXMLNode*> items;
    if (TXMLNode* list = node.GetNode(listName, false)) {
        for (uint32_t i = 0; TXMLNode* item = (*list)[i]; ++i)
            items.push_back(item);
    }
    return items;
}

} // namespace

TdKYVValues GetDefaultPolledIDs()
{
    return TdKYVValues{{VoltageKyvId, ""}, {TemperatureKyvId, ""}, {LinkRssiKyvId, ""}, {LastRssiKyvId, ""}};
}

bool IsValidFileName(const std::string& text)
{
    if (text.find_first_of("/\\:*?\"<>|") == std::string::npos)
        return true;
    TiraxBase::ShowInfoMessage("Filename contains invalid characters\nDo not use following chars:\n/, \\, :, *, ?, <, >, |");
    return false;
}

TMMonitoringSettings::~TMMonitoringSettings()
{
    Reset();
}

// The common path of the plain setters: writing back an equal value does not mark the settings as
// changed. The template is defined here, not in the header, so it can be used from this source
// file alone.
template <typename T> void TMMonitoringSettings::SetField(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Modified = true;
}

void TMMonitoringSettings::Reset()
{
    SetCycleDelay(1);
    SetMsgDelay(3);
    Modified = true;
    Online = false;
    LogDir.clear();
    PollList.clear();
    TriggerList.clear();
    TriggerToActionMap.clear();
    ActionList.clear();
    PolledIDs.clear();
}

void TMMonitoringSettings::SetAdvanced(bool value) { SetField(Advanced, value); }
void TMMonitoringSettings::SetOnline(bool value) { SetField(Online, value); }
void TMMonitoringSettings::SetUseCustomConnections(bool value) { SetField(UseCustomConnections, value); }
void TMMonitoringSettings::SetCycleDelay(int32_t value) { SetField(CycleDelay, value); }
void TMMonitoringSettings::SetMsgDelay(int32_t value) { SetField(MsgDelay, value); }
void TMMonitoringSettings::SetDataCacheSize(int32_t value) { SetField(DataCacheSize, value); }
void TMMonitoringSettings::SetLogDir(const std::string& value) { SetField(LogDir, value); }

void TMMonitoringSettings::AddPollItem(const TMPollItem& item)
{
    PollList.push_back(item);
    Modified = true;
}

void TMMonitoringSettings::RemovePollItem(unsigned index)
{
    if (index >= PollList.size())
        return;
    PollList.erase(PollList.begin() + index);
    Modified = true;
}

TMPollItem TMMonitoringSettings::GetPollItem(unsigned index) const
{
    return index < PollList.size() ? PollList[index] : TMPollItem();
}

void TMMonitoringSettings::ReplacePollItem(unsigned index, const TMPollItem& item)
{
    if (index >= PollList.size())
        return;
    PollList[index] = item;
    Modified = true;
}

void TMMonitoringSettings::AddTrigger(const TMTrigger& trigger)
{
    TriggerList.push_back(trigger);
    Modified = true;
}

void TMMonitoringSettings::RemoveTrigger(unsigned index)
{
    if (index >= TriggerList.size())
        return;
    // Must come before the erase: the ID is read from the list entry, and after the erase the
    // index names the next trigger or none.
    RemoveTriggerMappings(TriggerList[index].GetID());
    TriggerList.erase(TriggerList.begin() + index);
    Modified = true;
}

void TMMonitoringSettings::SwapTriggers(int a, int b)
{
    const int count = static_cast<int>(TriggerList.size());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b)
        return;
    std::swap(TriggerList[a], TriggerList[b]);
    Modified = true;
}

TMAction* TMMonitoringSettings::AddAction(std::unique_ptr<TMAction> action)
{
    if (!action)
        return nullptr;
    ActionList.push_back(std::move(action));
    Modified = true;
    return ActionList.back().get();
}

TMAction* TMMonitoringSettings::AddActionCopy(const TMAction* action)
{
    if (!action)
        return nullptr;
    TMAction* copy = AddAction(CreateAction(action->GetType()));
    if (copy)
        copy->Assign(action);
    return copy;
}

TMAction* TMMonitoringSettings::GetAction(unsigned index) const
{
    return index < ActionList.size() ? ActionList[index].get() : nullptr;
}

void TMMonitoringSettings::RemoveAction(unsigned index)
{
    if (index >= ActionList.size())
        return;
    // The pairs are dropped while the action still exists to give its ID; the erase then frees it.
    RemoveActionMappings(ActionList[index]->GetID());
    ActionList.erase(ActionList.begin() + index);
    Modified = true;
}

void TMMonitoringSettings::AddMapping(const std::string& triggerID, const std::string& actionID)
{
    // Equal keys go behind those already there, and an identical pair is stored again. Neither ID
    // is checked, so a pair may name an action that is not in ActionList; GetTriggerActions passes
    // over it.
    TriggerToActionMap.emplace(triggerID, actionID);
    Modified = true;
}

TMAction* TMMonitoringSettings::MapTriggerToAction(const std::string& triggerID, unsigned actionIndex)
{
    TMAction* action = GetAction(actionIndex);
    if (action)
        AddMapping(triggerID, action->GetID());
    return action;
}

void TMMonitoringSettings::CopyTriggerMappings(const std::string& from, const std::string& to)
{
    // The actions are collected before any pair is added, so the insertions do not disturb the
    // walk, even when both IDs are the same. Going backwards turns the order round: a trigger with
    // A1, A2 gives the other one A2, A1. Pairs whose action no longer exists are not copied.
    const std::vector<TMAction*> actions = GetTriggerActions(from);
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
        AddMapping(to, (*action)->GetID());
}

void TMMonitoringSettings::RemoveTriggerMappings(const std::string& triggerID)
{
    TriggerToActionMap.erase(triggerID);
    Modified = true;
}

void TMMonitoringSettings::RemoveActionMappings(const std::string& actionID)
{
    const size_t removed = std::erase_if(TriggerToActionMap, [&](const auto& pair) { return pair.second == actionID; });
    if (removed > 0)
        Modified = true;
}

// Goes through the pairs first and the actions second, so the result follows the pairs rather than
// ActionList. With pairs A2, A1 and actions stored as A1, A2 the result is A2, A1. An action
// mapped twice appears twice.
std::vector<TMAction*> TMMonitoringSettings::GetTriggerActions(const std::string& triggerID) const
{
    std::vector<TMAction*> actions;
    const auto [first, last] = TriggerToActionMap.equal_range(triggerID);
    for (auto pair = first; pair != last; ++pair) {
        for (const std::unique_ptr<TMAction>& action : ActionList) {
            if (action->GetID() == pair->second)
                actions.push_back(action.get());
        }
    }
    return actions;
}

std::string TMMonitoringSettings::GetTriggerActionNames(const std::string& triggerID) const
{
    std::string names;
    for (const TMAction* action : GetTriggerActions(triggerID))
        names += action->GetName() + ":";
    return names;
}

void TMMonitoringSettings::SaveToXML(TXMLNode* node)
{
    TXMLNode* element = !node ? nullptr : node->Name == ElementName ? node : node->AddNode(ElementName);
    if (!element)
        throw Exception("Save failed: Cannot create node MonitoringSettings");
    element->AddAttribute("CycleDelay", IntToStr(CycleDelay));
    element->AddAttribute("MsgDelay", IntToStr(MsgDelay));
    element->AddAttribute("DataCacheSize", IntToStr(DataCacheSize));
    element->AddAttribute("Advanced", FlagText(Advanced));
    element->AddAttribute("LogDir", LogDir);
    element->AddAttribute("Online", FlagText(Online));
    element->AddAttribute("UseCustomConnections", FlagText(UseCustomConnections));
    // The odd names are the file format's own.
    element->AddAttribute("ActionPrefix ", ActionPrefix);
    element->AddAttribute("AlarmPrefix", AlarmPrefix);
    element->AddAttribute("CommPrefix", CommPrefix);
    element->AddAttribute("TriggePrefix", TriggerPrefix);

    TXMLNode* polledIDs = element->AddNode("PolledIDs");
    // Each identifier becomes one more attribute with the same name, so LoadFromXML has to walk
    // the attributes by position instead of asking for them by name.
    for (const uint16_t id : PolledIDs)
        polledIDs->AddAttribute("PolledID", IdentifierToString(id));
    TXMLNode* pollList = element->AddNode("PollList");
    for (const TMPollItem& item : PollList)
        item.SaveToXML(pollList->AddNode("PollItem"));
    TXMLNode* triggerList = element->AddNode("TriggerList");
    for (const TMTrigger& trigger : TriggerList)
        trigger.SaveToXML(triggerList->AddNode("Trigger"));
    TXMLNode* actionList = element->AddNode("ActionList");
    for (const std::unique_ptr<TMAction>& action : ActionList)
        action->SaveToXML(actionList->AddNode("Action"));
    TXMLNode* map = element->AddNode("TriggerToActionMap");
    // The pairs are written in map order, so those of one trigger keep their order when
    // LoadFromXML adds them one by one.
    for (const auto& [triggerID, actionID] : TriggerToActionMap) {
        TXMLNode* item = map->AddNode("MapItem");
        item->AddAttribute("Trigger ID", triggerID);
        item->AddAttribute("Action ID", actionID);
    }
}

void TMMonitoringSettings::LoadFromXML(TXMLNode* node)
{
    TXMLNode empty;
    TXMLNode& element = node ? *node : empty;
    // Comes before the reads because their defaults are the current values: a missing CycleDelay
    // gives 1 and a missing MsgDelay 3. DataCacheSize, the prefixes, Advanced and
    // UseCustomConnections survive Reset, so for them a missing attribute keeps what was set
    // before the load. Reset also raises Modified, which stays up if an item raises an exception
    // further down.
    Reset();

    SetCycleDelay(ReadNumber(element, "CycleDelay", CycleDelay, 1));
    if (CycleDelay == 0)
        SetCycleDelay(1);
    SetMsgDelay(ReadNumber(element, "MsgDelay", MsgDelay, 3));
    // A zero gives 1 here, not the 3 that an unreadable number gets.
    if (MsgDelay == 0)
        SetMsgDelay(1);
    SetDataCacheSize(ReadNumber(element, "DataCacheSize", DataCacheSize, 600));
    SetAdvanced(ReadFlag(element, "Advanced", Advanced));
    SetOnline(ReadFlag(element, "Online", Online));
    SetUseCustomConnections(ReadFlag(element, "UseCustomConnections", UseCustomConnections));
    SetLogDir(element.strGetAttribute("LogDir", LogDir));
    ActionPrefix = element.strGetAttribute("ActionPrefix ", ActionPrefix);
    AlarmPrefix = element.strGetAttribute("AlarmPrefix", AlarmPrefix);
    CommPrefix = element.strGetAttribute("CommPrefix", CommPrefix);
    TriggerPrefix = element.strGetAttribute("TriggePrefix", TriggerPrefix);

    if (const TXMLNode* polledIDs = element.GetNode("PolledIDs", false)) {
        std::unordered_set<uint16_t> seen;
        for (uint32_t i = 0; const TXMLAttribute* line = polledIDs->Attributes.pGetAt(i); ++i) {
            uint16_t id = 0;
            // The set is asked only after a successful read, so a failed one does not count as
            // seen. Identifiers A, B, A give the list A, B, since insert reports false the second
            // time.
            if (MXMLValues::ReadIdentifier(*polledIDs, "the polled identifier <" + line->Name + ">", line->Value, id) &&
                seen.insert(id).second)
                PolledIDs.push_back(id);
        }
    }
    for (TXMLNode* child : ListItems(element, "PollList")) {
        TMPollItem item;
        if (item.LoadFromXML(child))
            AddPollItem(item);
    }
    for (TXMLNode* child : ListItems(element, "TriggerList")) {
        TMTrigger trigger;
        trigger.LoadFromXML(child);
        TriggerList.push_back(trigger);
    }
    for (TXMLNode* child : ListItems(element, "ActionList"))
        AddAction(CreateActionFromXML(child));
    for (TXMLNode* child : ListItems(element, "TriggerToActionMap"))
        AddMapping(child->strGetAttribute("Trigger ID", ""), child->strGetAttribute("Action ID", ""));
    // Comes last, because Reset and the add operations above raise the flag.
    Modified = false;
}

std::string TMMonitoringSettings::GetDateStamp()
{
    return GetDateStamp(Date());
}

std::string TMMonitoringSettings::GetDateStamp(TDateTime date)
{
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    DecodeDate(date, year, month, day);
    // Three 16-bit numbers take at most five digits each, so at worst 15 characters and the
    // terminating zero fill the 16 bytes exactly. Month 3 is written as 03.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", year, month, day);
    return stamp;
}

// Joins prefix and code first, then places the day. Writing D for the eight digits, the prefix
// alarms gives alarms_alr_D.log. The prefix night.log first becomes night.log_alr_, and the date
// in front of .log makes it nightD.log_alr_. LogDir is put in front with no separator added, so it
// has to bring its own.
std::string TMMonitoringSettings::LogFileName(uint8_t kind, TDateTime now) const
{
    std::string name;
    switch (kind) {
    case lkAlarm:
        name = AlarmPrefix + "_alr_";
        break;
    case lkTrigger:
        name = TriggerPrefix + "_tri_";
        break;
    case lkAction:
        name = ActionPrefix + "_act_";
        break;
    default:
        name = CommPrefix + "_Main_";
        break;
    }
    const std::string date = GetDateStamp(now);
    const size_t extension = name.find(".log");
    if (extension == std::string::npos)
        name += date + ".log";
    else
        name.insert(extension, date);
    return LogDir + name;
}

void TMMonitoringSettings::SetLogPrefix(uint8_t kind, const std::string& prefix)
{
    if (!IsValidFileName(prefix))
        return;
    switch (kind) {
    case lkAlarm:
        SetField(AlarmPrefix, prefix);
        break;
    case lkTrigger:
        SetField(TriggerPrefix, prefix);
        break;
    case lkAction:
        SetField(ActionPrefix, prefix);
        break;
    default:
        SetField(CommPrefix, prefix);
        break;
    }
}

// The folder keeps its slash, as LogFileName needs: logs/site/alarms splits into logs/site/ and
// alarms. A backslash after the last slash stays in the prefix and gets it refused. The folder
// part is not checked.
void TMMonitoringSettings::SetLogFilePath(uint8_t kind, const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
    // Checked before LogDir is touched, so a refused prefix does not leave a new folder with the
    // old prefix. SetLogPrefix checks again, but an accepted text passes there without a message.
    if (!IsValidFileName(prefix))
        return;
    SetLogDir(folder);
    SetLogPrefix(kind, prefix);
}
