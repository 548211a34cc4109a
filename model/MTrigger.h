#pragma once
// A condition on the monitoring records that raises an alarm or starts actions. The monitoring
// settings keep triggers by value; a copy keeps the object ID, so the trigger-to-action pairs
// still name it. Main thread only, like every model object.
#include "MObjectID.h"
#include "MSubject.h"

#include <cstdint>
#include <string>

class TMMLogEntry;
class TXMLNode;

// The codes are also the order of the names in files and descriptions.
enum _TdMAlarmCondition : uint8_t {
    acEquals = 0,
    acLessThan = 1,
    acGreaterThan = 2,
    acNotResponding = 3,
    acTime = 4,
    acDropsBelow = 5,
    acRaisesAbove = 6,
    acLinkBreaks = 7,
    acLinkOk = 8,
    acNone = 9, // read from a name that is none of the above
};

// "equals", "is less than", ... for 0 to 8; "" for any other code.
std::string TriggerConditionName(uint8_t condition);
// The code whose name equals the text exactly, letter case included; acNone for any other text.
_TdMAlarmCondition TriggerConditionFromName(const std::string& name);

class TMTrigger : public TMSubject {
public:
    // Named "Trigger", "is less than", no parameter, causing an alarm; a new ID of the trigger kind.
    TMTrigger();

    // Every field of this trigger under a new object ID.
    TMTrigger Duplicate() const;
    // "<Name>: <target>, <parameter name>(<g.n>) <condition> <threshold>. Causes Alarm", or
    // "<Name>: <target> is not responding. ..." for acNotResponding.
    std::string GetDescription(const std::string& targetText) const;

    // Whether the record fires the trigger. previous is the newest earlier record of the same
    // modem (any identifier, failures included); status the latest earlier value record of the
    // record's series, so that "drops below" and "raises above" fire on the crossing only.
    // A value or threshold that is no number never fires.
    bool IsTriggered(const TMMLogEntry& record, const TMMLogEntry& previous, const TMMLogEntry& status) const;
    // The threshold as a number: for 1.33, 1.80 and 1.81 (volts) a decimal number with "." or
    // ","; for every other identifier a whole number. Raises EConvertError for any other text.
    double ThresholdValue() const;
    // Every condition but "not responding" compares a value.
    bool IsValueCondition() const { return Condition != acNotResponding; }

    // Appends the value lines to the given "Trigger" element; nothing for a null element.
    void SaveToXML(TXMLNode* node) const;
    // Reads them back, each missing line keeping the current value; the stored ID replaces this
    // trigger's. An identifier text that is no number raises EConvertError (fields read before
    // it are kept).
    void LoadFromXML(TXMLNode* node);

    std::string TargetID; // object ID of a modem, a network or the system
    std::string Name = "Trigger";
    _TdMAlarmCondition Condition = acLessThan;
    int16_t KYVID = -1;
    std::string Threshold; // a number as text
    bool IsAlarm = true;
};
