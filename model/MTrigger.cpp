/*
 * Decides whether a monitoring record fires a trigger, and turns a trigger into description text
 * and XML value lines. A record must first concern the target; then either its failure state
 * decides, or its number is compared with the threshold, which stays text until that moment.
 * Descriptions, writer and reader share one table of condition names, so a change to a name also
 * changes what saved files can be read back.
 */
#include "MTrigger.h"

#include "Exception.h"
#include "KYVIdentifiers.h"
#include "MMLogEntry.h"
#include "NameTable.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

namespace {

// acNone (9) equals the table's length, so it is written as "" and that text reads back as acNone.
const char* const ConditionNames[] = {"equals",      "is less than", "is greater than", "not responding", "time",
                                      "drops below", "raises above", "link breaks",     "link ok"};

// Does the record concern the trigger's target: a modem, a network or the whole system.
bool IsTarget(const TMMLogEntry& record, const std::string& targetID)
{
    // The kind held in the ID picks the field to compare. An ID of another kind matches no record,
    // so such a trigger stays silent.
    switch (IDTypeOf(targetID)) {
    case 0: return record.Modem.ModemID == targetID;
    case 1: return record.Modem.NetworkID == targetID;
    case 2: return true;
    default: return false;
    }
}

// "equals" compares with the threshold read as any number, as it stands.
bool EqualsThreshold(double value, const std::string& threshold)
{
    // No whole-number rule here, unlike ThresholdValue: "12.5" can be equalled for an identifier
    // where "is less than" would refuse it.
    double number = 0;
    return TryStrToFloat(Trim(threshold), number) && value == number;
}

} // namespace

std::string TriggerConditionName(uint8_t condition)
{
    return NameOfCode(ConditionNames, condition);
}

_TdMAlarmCondition TriggerConditionFromName(const std::string& name)
{
    return CodeOfName(ConditionNames, name, acNone);
}

TMTrigger::TMTrigger()
{
    SetID(MakeObjectID(otTrigger));
}

TMTrigger TMTrigger::Duplicate() const
{
    // The copy still carries the original's ID, so without a new one two triggers would answer to
    // the same action pairs.
    TMTrigger copy(*this);
    copy.SetID(MakeObjectID(otTrigger));
    return copy;
}

std::string TMTrigger::GetDescription(const std::string& targetText) const
{
    std::string text = Name + ": " + targetText;
    if (Condition == acNotResponding) {
        text += " is not responding";
    } else {
        // KYVID is signed, with -1 for no parameter. The cast gives the unsigned form the
        // identifier functions take: -1 becomes 0xFFFF, and LoadFromXML casts it back.
        const uint16_t id = static_cast<uint16_t>(KYVID);
        text += ", " + TKYVIdentifiers::GetIdName(id) + "(" + IdentifierToString(id) + ") "
                + TriggerConditionName(Condition) + " " + Threshold;
    }
    return text + (IsAlarm ? ". Causes Alarm" : ". Does not cause Alarm");
}

void TMTrigger::SaveToXML(TXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("ID", GetID());
    node->AddAttribute("TargetID", TargetID);
    node->AddAttribute("Threshold", Threshold);
    node->AddAttribute("Condition", TriggerConditionName(Condition));
    node->AddAttribute("Name", Name);
    node->AddAttribute("KYVID", IdentifierToString(static_cast<uint16_t>(KYVID)));
    node->AddAttribute("IsAlarm", IsAlarm ? "1" : "0");
}

void TMTrigger::LoadFromXML(TXMLNode* node)
{
    if (!node)
        return;
    SetID(node->strGetAttribute("ID", GetID()));
    TargetID = node->strGetAttribute("TargetID", TargetID);
    Threshold = node->strGetAttribute("Threshold", Threshold);
    // A missing line keeps the condition, but an unknown name gives acNone, which IsTriggered
    // never fires.
    Condition = TriggerConditionFromName(node->strGetAttribute("Condition", TriggerConditionName(Condition)));
    Name = node->strGetAttribute("Name", Name);
    KYVID = static_cast<int16_t>(
        StringToIdentifier(node->strGetAttribute("KYVID", IdentifierToString(static_cast<uint16_t>(KYVID)))));
    IsAlarm = node->strGetAttribute("IsAlarm", IsAlarm ? "1" : "0") == "1";
}

double TMTrigger::ThresholdValue() const
{
    const std::string text = Trim(Threshold);
    if (IsInTenthsOfVolts(static_cast<uint16_t>(KYVID))) {
        std::string decimal = text;
        const size_t comma = decimal.find(',');
        // "12,5" becomes "12.5"; a text that already has a point keeps its comma.
        if (decimal.find('.') == std::string::npos && comma != std::string::npos)
            decimal[comma] = '.';
        double number = 0;
        // Exponent and hexadecimal spellings such as "1e2" are refused before parsing, whatever
        // the parser would accept.
        if (decimal.find_first_of("eExXpP") != std::string::npos || !TryStrToFloat(decimal, number))
            throw EConvertError("'" + Threshold + "' is not a valid number");
        return number;
    }
    return StrToInt(text);
}

bool TMTrigger::IsTriggered(const TMMLogEntry& record, const TMMLogEntry& previous, const TMMLogEntry& status) const
{
    if (!IsTarget(record, TargetID))
        return false;
    const bool failed = record.IsCommFailure();
    // These three look at failures, not values, so they are settled before the identifier is
    // compared. For the kinds M, +, +, M "link breaks" fires on the second record only and "link
    // ok" on the fourth.
    switch (Condition) {
    case acNotResponding: return failed;
    case acLinkBreaks: return failed && previous.Kind != '+';
    case acLinkOk: return !failed && previous.Kind == '+';
    default: break;
    }
    if (KYVID != record.KyvID)
        return false;
    try {
        const double value = record.NumericValue();
        // Without an earlier value of this identifier, a first value beyond the threshold counts
        // as a crossing. With threshold 12, 13 then 11 fires "drops below", and a following 10
        // does not.
        const bool sameSeries = status.KyvID == record.KyvID;
        switch (Condition) {
        case acEquals: return EqualsThreshold(value, Threshold);
        case acLessThan: return value < ThresholdValue();
        case acGreaterThan: return value > ThresholdValue();
        case acDropsBelow:
            return value < ThresholdValue() && (!sameSeries || status.NumericValue() > ThresholdValue());
        case acRaisesAbove:
            return value > ThresholdValue() && (!sameSeries || status.NumericValue() < ThresholdValue());
        default: return false;
        }
    } catch (const Exception&) {
        return false;
    }
}
