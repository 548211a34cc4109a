#include "MMonitoringSettings.h"

#include "DateTime.h"
#include "Exception.h"
#include "MEmailAction.h"
#include "MOperationAction.h"
#include "MPelkoAction.h"
#include "MShellAction.h"
#include "MWriteToFileAction.h"
#include "ScriptedUserInteraction.h"
#include "ValueLines.h"
#include "XMLFile.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> ChildNames(const TXMLNode& node)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; const TXMLNode* child = node[i]; ++i)
        names.push_back(child->Name + "(" + std::to_string(child->Nodes.u32GetCount() + child->u32GetAttributeCount()) + ")");
    return names;
}

// Settings read from a "MonitoringSettings" element holding these lines.
std::string LoadedElementText(const std::string& lines)
{
    return "<MonitoringSettings>\r\n" + lines + "</MonitoringSettings>\r\n";
}

void LoadText(TMMonitoringSettings& settings, const std::string& text)
{
    TXMLFile file;
    file.LoadFromText(text);
    settings.LoadFromXML(file["MonitoringSettings"]);
}

std::string Line(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">\r\n";
}

std::unique_ptr<TMAction> NamedAction(uint8_t type, const std::string& name)
{
    std::unique_ptr<TMAction> action = CreateAction(type);
    action->SetName(name);
    return action;
}

std::vector<std::string> ActionIDs(const std::vector<TMAction*>& actions)
{
    std::vector<std::string> ids;
    for (const TMAction* action : actions)
        ids.push_back(action->GetID());
    return ids;
}

class MonitoringSettings : public testing::Test {
protected:
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed{hooks};
    TMMonitoringSettings settings;
};

TEST_F(MonitoringSettings, ConstructedAndReset)
{
    EXPECT_EQ(settings.CycleDelay, 0);
    EXPECT_EQ(settings.MsgDelay, 3);
    EXPECT_EQ(settings.DataCacheSize, 600);
    EXPECT_FALSE(settings.Modified);
    EXPECT_EQ(settings.CommPrefix, "varovuza");

    settings.SetMsgDelay(9);
    settings.SetOnline(true);
    settings.SetAdvanced(true);
    settings.SetLogDir("/logs/");
    settings.SetDataCacheSize(50);
    settings.PolledIDs.push_back(0x1050);
    settings.AddPollItem(TMPollItem());
    settings.AddTrigger(TMTrigger());
    settings.AddAction(CreateAction(atShell));
    settings.AddMapping("t", "a");
    settings.Modified = false;
    settings.Reset();
    EXPECT_EQ(settings.CycleDelay, 1);
    EXPECT_EQ(settings.MsgDelay, 3);
    EXPECT_TRUE(settings.Modified);
    EXPECT_FALSE(settings.Online);
    EXPECT_EQ(settings.LogDir, "");
    EXPECT_TRUE(settings.PollList.empty() && settings.TriggerList.empty() && settings.ActionList.empty());
    EXPECT_TRUE(settings.TriggerToActionMap.empty() && settings.PolledIDs.empty());
    EXPECT_TRUE(settings.Advanced);
    EXPECT_EQ(settings.DataCacheSize, 50);
}

TEST_F(MonitoringSettings, SettersMarkOnlyChanges)
{
    settings.SetMsgDelay(3);
    settings.SetLogDir("");
    settings.SetSettingsShown(true);
    EXPECT_FALSE(settings.Modified);
    settings.SetUseCustomConnections(true);
    EXPECT_TRUE(settings.Modified);
}

TEST_F(MonitoringSettings, EmptySettingsWriteElevenLinesAndFiveLists)
{
    TXMLNode system;
    system.Name = "System";
    settings.Modified = true;
    settings.SaveToXML(&system);
    EXPECT_TRUE(settings.Modified); // cleared only once the file is written
    settings.MarkSaved();
    EXPECT_FALSE(settings.Modified);
    const TXMLNode* element = system.GetNode("MonitoringSettings", false);
    ASSERT_TRUE(element);
    EXPECT_EQ(ValueLines(*element),
              (std::vector<std::string>{"CycleDelay=0", "MsgDelay=3", "DataCacheSize=600", "Advanced=0", "LogDir=",
                                        "Online=0", "UseCustomConnections=0", "ActionPrefix =actions",
                                        "AlarmPrefix=alarms", "CommPrefix=varovuza", "TriggePrefix=triggers"}));
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"PolledIDs(0)", "PollList(0)", "TriggerList(0)",
                                                              "ActionList(0)", "TriggerToActionMap(0)"}));

    // Handed the element itself, the settings write into it.
    TXMLNode own;
    own.Name = "MonitoringSettings";
    settings.SaveToXML(&own);
    EXPECT_EQ(own.Nodes.u32GetCount(), 5u);
    EXPECT_THROW(settings.SaveToXML(nullptr), Exception);
}

TEST_F(MonitoringSettings, ElementRoundTrip)
{
    settings.SetCycleDelay(7);
    settings.SetMsgDelay(2);
    settings.SetDataCacheSize(900);
    settings.SetAdvanced(true);
    settings.SetOnline(true);
    settings.SetUseCustomConnections(true);
    settings.SetLogDir("/var/log/vistrel/");
    settings.ActionPrefix = "act";
    settings.AlarmPrefix = "alr";
    settings.CommPrefix = "main";
    settings.TriggerPrefix = "trg";
    settings.PolledIDs = {0x1050, 0x1037};
    TMPollItem item;
    item.TargetID = "TYPE0m";
    item.KYVID = 0x1050;
    settings.AddPollItem(item);
    TMTrigger first;
    first.Name = "First";
    TMTrigger second;
    second.Name = "Second";
    second.Condition = acLinkBreaks;
    settings.AddTrigger(first);
    settings.AddTrigger(second);
    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Run");
    shell->SetCommand("/usr/bin/logger");
    shell->SetParameters("$ModemName$");
    settings.AddAction(std::move(shell));
    settings.AddAction(NamedAction(atEmail, "Mail"));
    settings.AddAction(NamedAction(atOperation, "Op"));
    settings.AddAction(NamedAction(atWriteToFile, "File"));
    settings.AddAction(NamedAction(atPelko, "Pelko"));
    settings.MapTriggerToAction(second.GetID(), 3);
    settings.MapTriggerToAction(second.GetID(), 0);
    settings.MapTriggerToAction(first.GetID(), 1);

    TXMLFile file;
    settings.SaveToXML(file.AddNode("System"));
    const std::string text = file.strGetAsText();
    EXPECT_NE(text.find("<ActionPrefix >act</ActionPrefix >"), std::string::npos) << text;
    EXPECT_NE(text.find("<TriggePrefix>trg</TriggePrefix>"), std::string::npos);
    EXPECT_NE(text.find("<PolledID>1.80</PolledID>"), std::string::npos);
    EXPECT_NE(text.find("<Trigger ID>"), std::string::npos);

    TXMLFile read;
    read.LoadFromText(text);
    TMMonitoringSettings loaded;
    loaded.LoadFromXML(read.GetNode("MonitoringSettings", false));
    EXPECT_FALSE(loaded.Modified);
    EXPECT_EQ(loaded.CycleDelay, 7);
    EXPECT_EQ(loaded.MsgDelay, 2);
    EXPECT_EQ(loaded.DataCacheSize, 900);
    EXPECT_TRUE(loaded.Advanced && loaded.Online && loaded.UseCustomConnections);
    EXPECT_EQ(loaded.LogDir, "/var/log/vistrel/");
    EXPECT_EQ(loaded.ActionPrefix, "act");
    EXPECT_EQ(loaded.AlarmPrefix, "alr");
    EXPECT_EQ(loaded.CommPrefix, "main");
    EXPECT_EQ(loaded.TriggerPrefix, "trg");
    EXPECT_EQ(loaded.PolledIDs, (std::vector<uint16_t>{0x1050, 0x1037}));
    ASSERT_EQ(loaded.PollList.size(), 1u);
    EXPECT_EQ(loaded.PollList[0].TargetID, "TYPE0m");
    ASSERT_EQ(loaded.TriggerList.size(), 2u);
    EXPECT_EQ(loaded.TriggerList[1].GetID(), second.GetID());
    EXPECT_EQ(loaded.TriggerList[1].Condition, acLinkBreaks);
    ASSERT_EQ(loaded.ActionList.size(), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded.GetAction(i)->GetID(), settings.GetAction(i)->GetID());
        EXPECT_EQ(loaded.GetAction(i)->GetType(), i);
    }
    EXPECT_EQ(dynamic_cast<TMShellAction&>(*loaded.GetAction(0)).GetParameters(), "$ModemName$");
    EXPECT_EQ(loaded.TriggerToActionMap, settings.TriggerToActionMap);
    EXPECT_EQ(loaded.GetTriggerActionNames(second.GetID()), "File:Run:");
}

TEST_F(MonitoringSettings, ValueLinesThatAreNoNumbersOrZeroTakeDefaults)
{
    const struct {
        const char* row;
        std::string lines;
        int32_t cycleDelay;
        int32_t msgDelay;
        int32_t dataCacheSize;
        bool advanced;
    } cases[] = {
        {"missing lines", "", 1, 3, 600, false},
        {"numbers", Line("CycleDelay", "5") + Line("MsgDelay", "4") + Line("DataCacheSize", "20") + Line("Advanced", "1"),
         5, 4, 20, true},
        {"zero delays read as 1", Line("CycleDelay", "0") + Line("MsgDelay", "0") + Line("DataCacheSize", "0"), 1, 1, 0,
         false},
        {"no numbers", Line("CycleDelay", "x") + Line("MsgDelay", "soon") + Line("DataCacheSize", "many")
                           + Line("Advanced", "yes"),
         1, 3, 600, false},
        {"advanced 2", Line("Advanced", "2"), 1, 3, 600, false},
        {"negative delays kept", Line("CycleDelay", "-2") + Line("MsgDelay", "-1"), -2, -1, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMMonitoringSettings loaded;
        loaded.SetDataCacheSize(600);
        LoadText(loaded, LoadedElementText(c.lines));
        EXPECT_EQ(loaded.CycleDelay, c.cycleDelay);
        EXPECT_EQ(loaded.MsgDelay, c.msgDelay);
        EXPECT_EQ(loaded.DataCacheSize, c.dataCacheSize);
        EXPECT_EQ(loaded.Advanced, c.advanced);
        EXPECT_FALSE(loaded.Modified);
    }
}

TEST_F(MonitoringSettings, PrefixesAreReadOnlyUnderTheirOddNames)
{
    LoadText(settings, LoadedElementText(Line("TriggerPrefix", "t") + Line("ActionPrefix", "a")));
    EXPECT_EQ(settings.TriggerPrefix, "triggers");
    EXPECT_EQ(settings.ActionPrefix, "actions");
    LoadText(settings, LoadedElementText(Line("TriggePrefix", "t?") + Line("ActionPrefix ", "a")));
    EXPECT_EQ(settings.TriggerPrefix, "t?"); // stored as read, without the character check
    EXPECT_EQ(settings.ActionPrefix, "a");
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(MonitoringSettings, RepeatedPolledIDOnceAndUnknownActionTypesSkipped)
{
    const std::string text = LoadedElementText(
        "<PolledIDs>\r\n" + Line("PolledID", "1.80") + Line("Other", "1.55") + Line("PolledID", "1.80") + "</PolledIDs>\r\n"
        + "<ActionList>\r\n<Action>\r\n" + Line("ID", "TYPE8a") + Line("Type", "shell") + "</Action>\r\n<Anything>\r\n"
        + Line("ID", "TYPE8b") + Line("Name", "B") + Line("Type", "Pelko") + "</Anything>\r\n<Action>\r\n"
        + Line("ID", "TYPE8c") + "</Action>\r\n</ActionList>\r\n" + "<TriggerToActionMap>\r\n<MapItem>\r\n"
        + Line("Trigger ID", "TYPE7t") + Line("Action ID", "TYPE8a") + "</MapItem>\r\n<MapItem>\r\n"
        + Line("Trigger ID", "TYPE7t") + Line("Action ID", "TYPE8b") + "</MapItem>\r\n</TriggerToActionMap>\r\n");
    LoadText(settings, text);
    EXPECT_EQ(settings.PolledIDs, (std::vector<uint16_t>{0x1050, 0x1037}));
    ASSERT_EQ(settings.ActionList.size(), 1u);
    EXPECT_EQ(settings.GetAction(0)->GetID(), "TYPE8b");
    EXPECT_EQ(settings.TriggerToActionMap.size(), 2u); // pairs are loaded as read
    EXPECT_EQ(settings.GetTriggerActionNames("TYPE7t"), "B:");
}

TEST_F(MonitoringSettings, IdentifierThatIsNoNumberEndsTheLoad)
{
    const std::string text = LoadedElementText(Line("MsgDelay", "9") + "<PolledIDs>\r\n" + Line("PolledID", "1.80")
                                               + Line("PolledID", "a.b") + "</PolledIDs>\r\n");
    EXPECT_THROW(LoadText(settings, text), EConvertError);
    EXPECT_EQ(settings.MsgDelay, 9);
    EXPECT_EQ(settings.PolledIDs, (std::vector<uint16_t>{0x1050}));
}

TEST_F(MonitoringSettings, MapKeepsPairsByTriggerThenInOrderAdded)
{
    settings.AddMapping("TYPE7b", "1");
    settings.AddMapping("TYPE7a", "2");
    settings.AddMapping("TYPE7b", "3");
    settings.AddMapping("TYPE7b", "1");
    settings.AddMapping("TYPE7B", "4");
    std::vector<std::string> pairs;
    for (const auto& [trigger, action] : settings.TriggerToActionMap)
        pairs.push_back(trigger + ">" + action);
    EXPECT_EQ(pairs, (std::vector<std::string>{"TYPE7B>4", "TYPE7a>2", "TYPE7b>1", "TYPE7b>3", "TYPE7b>1"}));
}

TEST_F(MonitoringSettings, CopyOfMappingsIsInReversedOrder)
{
    TMAction* a = settings.AddAction(NamedAction(atShell, "A"));
    TMAction* b = settings.AddAction(NamedAction(atShell, "B"));
    TMAction* c = settings.AddAction(NamedAction(atShell, "C"));
    settings.AddMapping("T1", a->GetID());
    settings.AddMapping("T1", b->GetID());
    settings.AddMapping("T1", c->GetID());
    settings.AddMapping("T1", "TYPE8gone");
    settings.CopyTriggerMappings("T1", "T2");
    EXPECT_EQ(settings.GetTriggerActionNames("T1"), "A:B:C:");
    EXPECT_EQ(settings.GetTriggerActionNames("T2"), "C:B:A:");
    EXPECT_EQ(ActionIDs(settings.GetTriggerActions("T2")), (std::vector<std::string>{c->GetID(), b->GetID(), a->GetID()}));
}

TEST_F(MonitoringSettings, RemovingAnActionClearsEveryPairNamingIt)
{
    TMAction* a = settings.AddAction(NamedAction(atShell, "A"));
    TMAction* b = settings.AddAction(NamedAction(atEmail, "B"));
    const std::string removedID = a->GetID();
    settings.AddMapping("T1", removedID);
    settings.AddMapping("T1", b->GetID());
    settings.AddMapping("T2", removedID);
    settings.AddMapping("T3", removedID);
    settings.AddMapping("T3", removedID);
    settings.RemoveAction(0);
    EXPECT_EQ(settings.ActionList.size(), 1u);
    for (const auto& [trigger, action] : settings.TriggerToActionMap)
        EXPECT_NE(action, removedID) << trigger;
    EXPECT_EQ(settings.TriggerToActionMap.size(), 1u);
    EXPECT_EQ(settings.GetTriggerActionNames("T1"), "B:");
    EXPECT_EQ(settings.GetTriggerActionNames("T2"), "");

    settings.Modified = false;
    settings.RemoveAction(5);
    settings.RemoveActionMappings("TYPE8none");
    EXPECT_FALSE(settings.Modified);
    settings.RemoveTriggerMappings("T9");
    EXPECT_TRUE(settings.Modified);
}

TEST_F(MonitoringSettings, NamesOfPairsWhoseActionsAreGone)
{
    settings.AddMapping("T1", "TYPE8gone");
    settings.AddMapping("T1", "TYPE8gone too");
    EXPECT_EQ(settings.GetTriggerActionNames("T1"), "");
    EXPECT_TRUE(settings.GetTriggerActions("T1").empty());
}

TEST_F(MonitoringSettings, SwapTriggers)
{
    TMTrigger first;
    first.Name = "First";
    TMTrigger second;
    second.Name = "Second";
    settings.AddTrigger(first);
    settings.AddTrigger(second);
    settings.AddTrigger(TMTrigger());
    settings.AddMapping(first.GetID(), "A");
    const struct {
        int a;
        int b;
    } ignored[] = {{2, 2}, {0, 3}, {3, 0}, {-1, 1}, {1, -1}};
    for (const auto& c : ignored) {
        settings.Modified = false;
        settings.SwapTriggers(c.a, c.b);
        EXPECT_FALSE(settings.Modified) << c.a << "," << c.b;
        EXPECT_EQ(settings.TriggerList[0].GetID(), first.GetID());
    }
    settings.SwapTriggers(0, 1);
    EXPECT_TRUE(settings.Modified);
    EXPECT_EQ(settings.TriggerList[0].GetID(), second.GetID());
    EXPECT_EQ(settings.TriggerList[0].Name, "Second");
    EXPECT_EQ(settings.TriggerList[1].GetID(), first.GetID());
    EXPECT_EQ(settings.TriggerList[1].Name, "First");
    EXPECT_EQ(settings.TriggerToActionMap.count(settings.TriggerList[1].GetID()), 1u);
}

TEST_F(MonitoringSettings, RemovingATriggerRemovesItsPairs)
{
    TMTrigger trigger;
    settings.AddTrigger(trigger);
    settings.AddMapping(trigger.GetID(), "A");
    settings.AddMapping(trigger.GetID(), "B");
    settings.AddMapping("other", "A");
    settings.RemoveTrigger(1);
    EXPECT_EQ(settings.TriggerList.size(), 1u);
    settings.RemoveTrigger(0);
    EXPECT_TRUE(settings.TriggerList.empty());
    EXPECT_EQ(settings.TriggerToActionMap.size(), 1u);
}

TEST_F(MonitoringSettings, ActionsAreAddedCopiedAndFound)
{
    EXPECT_EQ(settings.AddAction(nullptr), nullptr);
    EXPECT_FALSE(settings.Modified);
    EXPECT_EQ(settings.MapTriggerToAction("T", 0), nullptr);
    EXPECT_TRUE(settings.TriggerToActionMap.empty());

    TMWriteToFileAction original;
    original.SetName("Log");
    original.SetFilename("/tmp/x");
    original.SetOutput("$KyvValue$");
    TMAction* copy = settings.AddActionCopy(&original);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(settings.Modified);
    EXPECT_NE(copy->GetID(), original.GetID());
    EXPECT_EQ(copy->GetName(), "Log");
    EXPECT_EQ(copy->GetDescription(), "/tmp/x $KyvValue$");
    EXPECT_EQ(settings.GetAction(0), copy);
    EXPECT_EQ(settings.GetAction(1), nullptr);
    EXPECT_EQ(settings.MapTriggerToAction("T", 0), copy);
    EXPECT_EQ(settings.GetTriggerActions("T"), (std::vector<TMAction*>{copy}));
}

TEST_F(MonitoringSettings, PollListOperationsIgnoreIndexesOutOfRange)
{
    TMPollItem item;
    item.Value = "first";
    settings.AddPollItem(item);
    EXPECT_TRUE(settings.Modified);
    settings.Modified = false;
    TMPollItem other;
    other.Value = "other";
    settings.ReplacePollItem(1, other);
    settings.RemovePollItem(1);
    EXPECT_FALSE(settings.Modified);
    EXPECT_EQ(settings.GetPollItem(1).Timeout, 3000);
    EXPECT_EQ(settings.GetPollItem(1).KYVID, -1);
    settings.ReplacePollItem(0, other);
    EXPECT_EQ(settings.GetPollItem(0).Value, "other");
    settings.RemovePollItem(0);
    EXPECT_TRUE(settings.PollList.empty());
}

TEST_F(MonitoringSettings, LogFilePathAndPrefixes)
{
    settings.SetLogFilePath(1, "/logs/bad?name");
    EXPECT_EQ(hooks->Texts(), (std::vector<std::string>{"Filename contains invalid characters\nDo not use following "
                                                        "chars:\n/, \\, :, *, ?, <, >, |"}));
    EXPECT_EQ(settings.LogDir, "");
    EXPECT_EQ(settings.AlarmPrefix, "alarms");
    EXPECT_FALSE(settings.Modified);

    settings.SetLogFilePath(0, "/var/logs/main");
    EXPECT_EQ(settings.LogDir, "/var/logs/");
    EXPECT_EQ(settings.CommPrefix, "main");
    settings.SetLogFilePath(2, "plain");
    EXPECT_EQ(settings.LogDir, "");
    EXPECT_EQ(settings.TriggerPrefix, "plain");
    settings.SetLogFilePath(3, "/only/folder/");
    EXPECT_EQ(settings.LogDir, "/only/folder/");
    EXPECT_EQ(settings.ActionPrefix, "");

    settings.SetLogPrefix(9, "other");
    EXPECT_EQ(settings.CommPrefix, "other");
    settings.SetLogPrefix(1, "a|b");
    EXPECT_EQ(settings.AlarmPrefix, "alarms");
    settings.Modified = false;
    settings.SetLogPrefix(1, "alarms");
    EXPECT_FALSE(settings.Modified);
}

TEST_F(MonitoringSettings, ValidFileNames)
{
    for (const char* bad : {"a/b", "a\\b", "c:", "*", "?", "\"q\"", "<", ">", "|"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
    for (const char* good : {"", "varovuza", "x.log", "a b-c_d"})
        EXPECT_TRUE(IsValidFileName(good)) << good;
    EXPECT_EQ(hooks->Texts().size(), 9u);
}

TEST_F(MonitoringSettings, DefaultPolledIDsAndDateStamp)
{
    const TdKYVValues ids = GetDefaultPolledIDs();
    ASSERT_EQ(ids.size(), 4u);
    const uint16_t expected[] = {4176, 4179, 4151, 4207};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i].Id, expected[i]);
        EXPECT_EQ(ids[i].Value, "");
    }
    const auto dayStamp = [] {
        uint16_t year = 0;
        uint16_t month = 0;
        uint16_t day = 0;
        DecodeDate(Date(), year, month, day);
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        return std::string(text);
    };
    const std::string before = dayStamp();
    const std::string stamp = TMMonitoringSettings::GetDateStamp();
    const std::string after = dayStamp();
    EXPECT_TRUE(stamp == before || stamp == after) << stamp; // midnight may pass in between
    EXPECT_EQ(stamp.size(), 8u);
}

} // namespace
