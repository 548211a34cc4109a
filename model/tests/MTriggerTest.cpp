#include "MTrigger.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "ValueLines.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerCondition, NamesAreComparedExactly)
{
    const char* const names[] = {"equals",      "is less than", "is greater than", "not responding", "time",
                                 "drops below", "raises above", "link breaks",     "link ok"};
    for (uint8_t code = 0; code < 9; ++code) {
        EXPECT_EQ(TriggerConditionName(code), names[code]);
        EXPECT_EQ(TriggerConditionFromName(names[code]), code);
    }
    const struct {
        const char* text;
    } others[] = {{"Equals"}, {"equals "}, {" equals"}, {"LINK OK"}, {""}, {"is less"}};
    for (const auto& other : others)
        EXPECT_EQ(TriggerConditionFromName(other.text), acNone) << other.text;
    EXPECT_EQ(TriggerConditionName(acNone), "");
    EXPECT_EQ(TriggerConditionName(200), "");
}

TEST(MTrigger, NewTriggerIsSavedWithItsDefaults)
{
    const TMTrigger trigger;
    EXPECT_TRUE(trigger.GetID().rfind("TYPE7", 0) == 0) << trigger.GetID();
    TXMLNode node;
    trigger.SaveToXML(&node);
    EXPECT_EQ(ValueLines(node), (std::vector<std::string>{"ID=" + trigger.GetID(), "TargetID=", "Threshold=",
                                                          "Condition=is less than", "Name=Trigger", "KYVID=15.4095",
                                                          "IsAlarm=1"}));
}

TEST(MTrigger, SavedAndLoadedKeepsEveryFieldAndTheID)
{
    TMTrigger trigger;
    trigger.TargetID = "TYPE0modem";
    trigger.Name = "Hot";
    trigger.Condition = acRaisesAbove;
    trigger.KYVID = 0x1053;
    trigger.Threshold = "50";
    trigger.IsAlarm = false;
    TXMLFile file;
    trigger.SaveToXML(file.AddNode("Trigger"));
    TXMLFile read;
    read.LoadFromText(file.strGetAsText());

    TMTrigger loaded;
    loaded.LoadFromXML(read["Trigger"]);
    EXPECT_EQ(loaded.GetID(), trigger.GetID());
    EXPECT_EQ(loaded.TargetID, "TYPE0modem");
    EXPECT_EQ(loaded.Name, "Hot");
    EXPECT_EQ(loaded.Condition, acRaisesAbove);
    EXPECT_EQ(loaded.KYVID, 0x1053);
    EXPECT_EQ(loaded.Threshold, "50");
    EXPECT_FALSE(loaded.IsAlarm);
}

TEST(MTrigger, LoadingReadsLinesAsTheyStand)
{
    const struct {
        const char* row;
        const char* name;
        const char* value;
        bool isAlarm;
        _TdMAlarmCondition condition;
        int16_t kyvID;
    } cases[] = {
        {"alarm 1", "IsAlarm", "1", true, acLessThan, -1},
        {"alarm 01", "IsAlarm", "01", false, acLessThan, -1},
        {"alarm blank 1", "IsAlarm", " 1", false, acLessThan, -1},
        {"alarm true", "IsAlarm", "true", false, acLessThan, -1},
        {"condition in capitals", "Condition", "Equals", true, acNone, -1},
        {"condition", "Condition", "link breaks", true, acLinkBreaks, -1},
        {"identifier", "KYVID", "1.80", true, acLessThan, 0x1050},
        {"identifier of another shape", "KYVID", "180", true, acLessThan, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TXMLNode node;
        node.AddAttribute(c.name, c.value);
        TMTrigger trigger;
        const std::string id = trigger.GetID();
        trigger.LoadFromXML(&node);
        EXPECT_EQ(trigger.IsAlarm, c.isAlarm);
        EXPECT_EQ(trigger.Condition, c.condition);
        EXPECT_EQ(trigger.KYVID, c.kyvID);
        EXPECT_EQ(trigger.GetID(), id); // no "ID" line keeps it
        EXPECT_EQ(trigger.Name, "Trigger");
    }
}

TEST(MTrigger, IdentifierThatIsNoNumberRaises)
{
    TXMLNode node;
    node.AddAttribute("Name", "Read first");
    node.AddAttribute("KYVID", "a.b");
    TMTrigger trigger;
    EXPECT_THROW(trigger.LoadFromXML(&node), EConvertError);
    EXPECT_EQ(trigger.Name, "Read first");
}

TEST(MTrigger, Description)
{
    ScopedIdentifierFile identifiers;
    TMTrigger trigger;
    trigger.Name = "Hot";
    trigger.KYVID = 0x1053;
    trigger.Condition = acGreaterThan;
    trigger.Threshold = "50";
    EXPECT_EQ(trigger.GetDescription("Modem 5"), "Hot: Modem 5, Temperature(1.83) is greater than 50. Causes Alarm");

    trigger.Condition = acNotResponding;
    trigger.IsAlarm = false;
    EXPECT_EQ(trigger.GetDescription("Modem 5"), "Hot: Modem 5 is not responding. Does not cause Alarm");

    trigger.Condition = acNone;
    EXPECT_EQ(trigger.GetDescription("M"), "Hot: M, Temperature(1.83)  50. Does not cause Alarm");
}

TEST(MTrigger, DuplicateDiffersOnlyInItsID)
{
    TMTrigger trigger;
    trigger.TargetID = "TYPE1net";
    trigger.Name = "Cold";
    trigger.Condition = acDropsBelow;
    trigger.KYVID = 0x1053;
    trigger.Threshold = "-5";
    trigger.IsAlarm = false;
    const TMTrigger copy = trigger;
    EXPECT_EQ(copy.GetID(), trigger.GetID());

    const TMTrigger duplicate = trigger.Duplicate();
    EXPECT_NE(duplicate.GetID(), trigger.GetID());
    EXPECT_TRUE(duplicate.GetID().rfind("TYPE7", 0) == 0);
    EXPECT_EQ(duplicate.TargetID, trigger.TargetID);
    EXPECT_EQ(duplicate.Name, trigger.Name);
    EXPECT_EQ(duplicate.Condition, trigger.Condition);
    EXPECT_EQ(duplicate.KYVID, trigger.KYVID);
    EXPECT_EQ(duplicate.Threshold, trigger.Threshold);
    EXPECT_EQ(duplicate.IsAlarm, trigger.IsAlarm);
}

} // namespace
