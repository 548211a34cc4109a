#include "MTrigger.h"

#include "KYVIdentifiers.h"
#include "NameTable.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

namespace {

const char* const ConditionNames[] = {"equals",      "is less than", "is greater than", "not responding", "time",
                                      "drops below", "raises above", "link breaks",     "link ok"};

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
    Condition = TriggerConditionFromName(node->strGetAttribute("Condition", TriggerConditionName(Condition)));
    Name = node->strGetAttribute("Name", Name);
    KYVID = static_cast<int16_t>(
        StringToIdentifier(node->strGetAttribute("KYVID", IdentifierToString(static_cast<uint16_t>(KYVID)))));
    IsAlarm = node->strGetAttribute("IsAlarm", IsAlarm ? "1" : "0") == "1";
}
