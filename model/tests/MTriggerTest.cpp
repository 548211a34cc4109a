/*
 * Covers alarm triggers: the texts of their conditions, saving and loading, the description,
 * duplication, and the decision whether a log record fires them. The first group works on single
 * TMTrigger objects and XML nodes. The second builds triggers and log records with two helpers and
 * gives IsTriggered a record, the record before it and an earlier status, because some conditions
 * depend on a change and not on the record alone. The last test covers the conversion of threshold
 * texts to numbers.
 */
#include "MTrigger.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "MMLogEntry.h"
#include "ValueLines.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerCondition, NamesAreComparedExactly)
{
    // The position in this array is the numeric code of the condition, so a changed order of the
    // enumeration shows up here.
    const char* const names[] = {"equals",      "is less than", "is greater than", "not responding", "time",
                                 "drops below", "raises above", "link breaks",     "link ok"};
    for (uint8_t code = 0; code < 9; ++code) {
        EXPECT_EQ(TriggerConditionName(code), names[code]);
        EXPECT_EQ(TriggerConditionFromName(names[code]), code);
    }
    const struct {
        const char* text;
    } others[] = {{"Equals"}, {"equals "}, {" equals"}, {"LINK OK"}, {""}, {"is less"}};
    // Case, blanks at either end and shortened names are not forgiven; such a text gives acNone
    // and no exception.
    for (const auto& other : others)
        EXPECT_EQ(TriggerConditionFromName(other.text), acNone) << other.text;
    // acNone and a code past the last name, such as 200, both give an empty text, so the name
    // cannot tell them apart.
    EXPECT_EQ(TriggerConditionName(acNone), "");
    EXPECT_EQ(TriggerConditionName(200), "");
}

TEST(MTrigger, NewTriggerIsSavedWithItsDefaults)
{
    const TMTrigger trigger;
    // rfind with start 0 can match only at the beginning, which makes this a test of the prefix.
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

    // A new trigger already has an ID of its own; the ID line that is loaded replaces it.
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
        // True for the exact text 1 or when the line is missing; 01, a leading blank and the word
        // true all give false.
        bool isAlarm;
        // A text that names no condition replaces the default by acNone, whereas a missing line
        // leaves acLessThan.
        _TdMAlarmCondition condition;
        // 1.80 puts 1 into the top four bits and 80, or 0x050, into the low twelve, which makes
        // 0x1050. A text without a dot gives -1 and raises nothing.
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
    // Name is read before KYVID, so it has already changed when the exception comes. A failed load
    // leaves the trigger partly loaded, and a caller that needs the old state must keep a copy.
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
    // Shown as 1.83 in the description: the top four bits are 1 and the low twelve, 0x053, are 83.
    trigger.KYVID = 0x1053;
    trigger.Condition = acGreaterThan;
    trigger.Threshold = "50";
    EXPECT_EQ(trigger.GetDescription("Modem 5"), "Hot: Modem 5, Temperature(1.83) is greater than 50. Causes Alarm");

    trigger.Condition = acNotResponding;
    trigger.IsAlarm = false;
    // This condition compares no value, so the identifier and the threshold drop out of the
    // sentence although both are still set.
    EXPECT_EQ(trigger.GetDescription("Modem 5"), "Hot: Modem 5 is not responding. Does not cause Alarm");

    trigger.Condition = acNone;
    // The name of acNone is empty, which leaves two blanks in front of the threshold.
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
    // A plain copy keeps the ID, so both objects pass for the same trigger. Duplicate is the way
    // to get a second trigger with the same settings and a fresh ID.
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

namespace {

// The prefix gives the kind of object and with it how a trigger target is matched: TYPE0 against
// the modem ID of the record, TYPE1 against its network ID, and TYPE2 for a system, which takes in
// records of other modems and networks too. A target with another prefix, such as TYPE7x, does not
// fire.
const std::string kModem = "TYPE0202603140926012";
const std::string kOtherModem = "TYPE0202603140926013";
const std::string kNetwork = "TYPE1202603140926001";
const std::string kOtherNetwork = "TYPE1202603140926002";
const std::string kSystem = "TYPE2202603140926001";

// The defaults place a record at kModem in kNetwork, so a row names a modem or network only when
// the target is what it checks.
TMMLogEntry Record(char kind, uint16_t id, const std::string& value, const std::string& modem = kModem,
                   const std::string& network = kNetwork)
{
    TMMLogEntry record;
    record.Kind = kind;
    record.KyvID = static_cast<int16_t>(id);
    record.Value = value;
    record.Modem.ModemID = modem;
    record.Modem.NetworkID = network;
    return record;
}

TMTrigger Trigger(const std::string& target, _TdMAlarmCondition condition, uint16_t id, const std::string& threshold)
{
    TMTrigger trigger;
    trigger.TargetID = target;
    trigger.Condition = condition;
    // An argument of -1 arrives as 65535 in the unsigned parameter and becomes -1 again here, the
    // value a new trigger has before an identifier is chosen.
    trigger.KYVID = static_cast<int16_t>(id);
    trigger.Threshold = threshold;
    return trigger;
}

TEST(MTriggerFiring, EachConditionOnItsTargets)
{
    const ScopedIdentifierFile identifiers;
    const TMMLogEntry none;                                          // no earlier record
    // Kind '+' is what makes this a failure. The failover row has the same kind with a different
    // text and fires as well, so the wording does not decide.
    const TMMLogEntry failure = Record('+', VoltageKyvId, "No Response Received ");
    const TMMLogEntry na = Record(':', LinkRssiKyvId, "NA");         // the initial status
    // The number is read from the front of the text, here -85; the unit and the words after it do
    // not stop the comparison.
    const TMMLogEntry rssi85 = Record('M', LinkRssiKyvId, "-85 dBm, From 1");
    const TMMLogEntry rssi95 = Record('M', LinkRssiKyvId, "-95 dBm, From 1");
    const TMMLogEntry temperature = Record('M', TemperatureKyvId, "41");
    const struct {
        const char* row;
        TMTrigger trigger;
        // Voltage records count tenths while thresholds are written in volts. With the threshold
        // 12.5, the value 126 means 12.6 V and is not less, while 121 means 12.1 V and is.
        TMMLogEntry record;
        // The record before this one, which the link conditions need. A link breaks when a failure
        // follows a record that is no failure, and is ok again in the reverse case, so a second
        // failure in a row does not fire again.
        TMMLogEntry previous;
        // The status before the record, which the crossing conditions need. With the threshold
        // -90, a step from -85 to -95 drops below it, but -95 after -95 does not. An empty entry
        // lets the trigger fire, while the initial text NA holds it back.
        TMMLogEntry status;
        bool fired;
    } cases[] = {
        {"equals", Trigger(kModem, acEquals, TemperatureKyvId, "41"), temperature, none, none, true},
        {"equals a decimal text", Trigger(kModem, acEquals, TemperatureKyvId, "41.0"), temperature, none, none, true},
        {"equals another value", Trigger(kModem, acEquals, TemperatureKyvId, "40"), temperature, none, none, false},
        {"less than", Trigger(kModem, acLessThan, TemperatureKyvId, "42"), temperature, none, none, true},
        {"not less than", Trigger(kModem, acLessThan, TemperatureKyvId, "41"), temperature, none, none, false},
        {"greater than", Trigger(kModem, acGreaterThan, TemperatureKyvId, "40"), temperature, none, none, true},
        {"other identifier", Trigger(kModem, acGreaterThan, VoltageKyvId, "0"), temperature, none, none, false},
        {"threshold no number", Trigger(kModem, acGreaterThan, TemperatureKyvId, "hot"), temperature, none, none,
         false},
        {"value no number", Trigger(kModem, acGreaterThan, TemperatureKyvId, "0"),
         Record('M', TemperatureKyvId, "n/a"), none, none, false},
        {"time never", Trigger(kModem, acTime, TemperatureKyvId, "0"), temperature, none, none, false},
        {"network target", Trigger(kNetwork, acGreaterThan, TemperatureKyvId, "40"),
         Record('M', TemperatureKyvId, "41", kOtherModem), none, none, true},
        {"other network", Trigger(kOtherNetwork, acGreaterThan, TemperatureKyvId, "40"), temperature, none, none,
         false},
        {"system target", Trigger(kSystem, acGreaterThan, TemperatureKyvId, "40"),
         Record('M', TemperatureKyvId, "41", kOtherModem, kOtherNetwork), none, none, true},
        {"other modem", Trigger(kOtherModem, acGreaterThan, TemperatureKyvId, "40"), temperature, none, none, false},
        {"target of no kind", Trigger("TYPE7x", acGreaterThan, TemperatureKyvId, "40"), temperature, none, none,
         false},
        {"not responding, any identifier", Trigger(kModem, acNotResponding, TemperatureKyvId, ""), failure, none,
         none, true},
        {"not responding to a value", Trigger(kModem, acNotResponding, -1, ""), temperature, none, none, false},
        {"failover notice", Trigger(kModem, acNotResponding, -1, ""),
         Record('+', TemperatureKyvId, "Starting to poll primary network"), none, none, true},
        {"link breaks", Trigger(kModem, acLinkBreaks, -1, ""), failure, temperature, none, true},
        {"link breaks once", Trigger(kModem, acLinkBreaks, -1, ""), failure, failure, none, false},
        {"link ok", Trigger(kModem, acLinkOk, -1, ""), temperature, failure, none, true},
        {"link ok while ok", Trigger(kModem, acLinkOk, -1, ""), temperature, temperature, none, false},
        {"drops below on the crossing", Trigger(kModem, acDropsBelow, LinkRssiKyvId, "-90"), rssi95, none, rssi85,
         true},
        {"drops below, was below", Trigger(kModem, acDropsBelow, LinkRssiKyvId, "-90"), rssi95, none, rssi95, false},
        {"drops below, stays above", Trigger(kModem, acDropsBelow, LinkRssiKyvId, "-90"), rssi85, none, rssi95,
         false},
        {"drops below after NA", Trigger(kModem, acDropsBelow, LinkRssiKyvId, "-90"), rssi95, none, na, false},
        {"drops below, no status", Trigger(kModem, acDropsBelow, LinkRssiKyvId, "-90"), rssi95, none, none, true},
        {"raises above on the crossing", Trigger(kModem, acRaisesAbove, LinkRssiKyvId, "-90"), rssi85, none, rssi95,
         true},
        {"raises above, was above", Trigger(kModem, acRaisesAbove, LinkRssiKyvId, "-90"), rssi85, none, rssi85,
         false},
        {"12.5 V not at 12.6 V", Trigger(kModem, acLessThan, VoltageKyvId, "12.5"), Record('M', VoltageKyvId, "126"),
         none, none, false},
        {"12.5 V at 12.1 V", Trigger(kModem, acLessThan, VoltageKyvId, "12.5"), Record('M', VoltageKyvId, "121"),
         none, none, true},
        {"12,5 V at 12.4 V", Trigger(kModem, acLessThan, VoltageKyvId, "12,5"), Record('M', VoltageKyvId, "124"),
         none, none, true},
        {"1.81 above 13.0", Trigger(kModem, acGreaterThan, VoltageAltKyvId, "13.0"),
         Record('M', VoltageAltKyvId, "131"), none, none, true},
        {"1.33 below 5.5", Trigger(kModem, acLessThan, SupplyVoltageKyvId, "5.5"),
         Record('M', SupplyVoltageKyvId, "54"), none, none, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trigger.IsTriggered(c.record, c.previous, c.status), c.fired) << c.row;
}

TEST(MTriggerFiring, ThresholdsAsNumbers)
{
    const struct {
        uint16_t id;
        const char* threshold;
        // Given in the unit of the threshold text: 12.5 stays 12.5 and is not scaled to the 125
        // tenths of a record. A decimal comma and blanks around the number are accepted.
        double value;
    } numbers[] = {{VoltageKyvId, "12.5", 12.5},  {VoltageKyvId, "12,5", 12.5},  {VoltageKyvId, "12", 12},
                   {VoltageKyvId, "-3.5", -3.5},  {SupplyVoltageKyvId, "4.8", 4.8}, {VoltageAltKyvId, " 13,1 ", 13.1},
                   {TemperatureKyvId, "40", 40}, {LinkRssiKyvId, "-90", -90}};
    for (const auto& n : numbers) {
        TMTrigger trigger = Trigger(kModem, acLessThan, n.id, n.threshold);
        EXPECT_DOUBLE_EQ(trigger.ThresholdValue(), n.value) << n.threshold;
    }
    const struct {
        uint16_t id;
        // Voltages may have a fraction but no unit and no exponent, and a temperature must be a
        // whole number, so 40.5 is refused. An empty text is refused too and does not count as 0.
        const char* threshold;
    } refused[] = {{VoltageKyvId, ""}, {VoltageKyvId, "12.5V"}, {VoltageKyvId, "1e2"}, {TemperatureKyvId, "40.5"},
                   {TemperatureKyvId, "warm"}};
    // ThresholdValue raises on a text that is no number, whereas IsTriggered answers false for
    // one, as the row with the threshold hot shows.
    for (const auto& r : refused)
        EXPECT_THROW(Trigger(kModem, acLessThan, r.id, r.threshold).ThresholdValue(), EConvertError) << r.threshold;
    // The condition alone decides this, so the empty threshold makes no difference.
    EXPECT_TRUE(Trigger(kModem, acLessThan, VoltageKyvId, "").IsValueCondition());
    EXPECT_FALSE(Trigger(kModem, acNotResponding, VoltageKyvId, "").IsValueCondition());
}

} // namespace
