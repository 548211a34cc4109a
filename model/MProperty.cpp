/*
 * Holds one parameter value of an object together with its undo text, save and sync flags, time
 * last seen and receive count. Edits and received values go through SetValue, which uses
 * SetRawValue to convert the text and keep the undo text, then raises the flags. XML loading takes
 * its own path through LoadFileValue and sets the flags and undo text itself, while the ini import
 * goes through LoadValue. The parameter's identifier decides how a text is converted, so it has to
 * be set before a value is loaded.
 */
#include "MProperty.h"

#include "Exception.h"
#include "IniFile.h"
#include "MIniValues.h"
#include "MObjectID.h"
#include "MXMLValues.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <cstring>

using namespace MXMLValues;

namespace {

// The part after the dot is added to 0x1000: 0x37 is 55 and 0x18E is 398.
constexpr uint16_t kLinkQualityId = 0x1037; // 1.55
constexpr uint16_t kModemAddressId = 0x118E; // 1.398

} // namespace

TMProperty::TMProperty() : TMProperty(MakeObjectID(otProperty)) {}

TMProperty::TMProperty(std::string objectID)
{
    SetID(objectID);
}

std::unique_ptr<TMProperty> CreateProperty(uint16_t id)
{
    // Identifier 0 stands for no parameter, so callers must be ready for null.
    if (id == 0)
        return nullptr;
    auto property = std::make_unique<TMProperty>();
    property->SetKYVID(id);
    return property;
}

// Copies value and state but takes a new ID, as both objects go on existing and are looked up by
// ID. Assigning a property to itself keeps its ID.
TMProperty& TMProperty::Assign(const TMProperty& other)
{
    if (this == &other)
        return *this;
    Parameter = other.Parameter;
    UndoValue = other.UndoValue;
    LastSeen = other.LastSeen;
    SaveNeeded = other.SaveNeeded;
    SyncNeeded = other.SyncNeeded;
    ReceivedCount = other.ReceivedCount;
    SetID(MakeObjectID(otProperty));
    return *this;
}

std::string TMProperty::GetValue()
{
    return Parameter.GetValue();
}

// Keeps the undo text while no save is pending: from a saved 5, setting 6 and then 7 leaves 5 to
// go back to. When the parameter refuses the text, bytes and undo text are both put back and the
// exception goes on to the caller.
void TMProperty::SetRawValue(const std::string& text)
{
    const std::string oldUndo = UndoValue;
    const std::string oldBytes = Parameter.GetRawValue();
    if (!SaveNeeded) {
        const std::string current = GetValue();
        if (UndoValue != current)
            UndoValue = current;
    }
    try {
        Parameter.SetValue(text);
    } catch (...) {
        // The parameter empties itself before converting; a refused text must not lose the value.
        Parameter.SetRawValue(oldBytes);
        UndoValue = oldUndo;
        throw;
    }
}

void TMProperty::SetValue(const std::string& text)
{
    if (text == GetValue())
        return;
    SetRawValue(text);
    // Raised after SetRawValue, which would otherwise take the old value as already edited and
    // skip the undo text. A refused text throws before this point and leaves both flags alone.
    SaveNeeded = true;
    SyncNeeded = true;
}

void TMProperty::LoadValue(const std::string& text)
{
    SetRawValue(text);
}

void TMProperty::SetRawBytes(const std::string& bytes)
{
    if (bytes == Parameter.GetRawValue())
        return;
    SaveNeeded = true;
    SyncNeeded = true;
    Parameter.SetRawValue(bytes);
}

// A value that differs from the current one marks the property for saving, while an equal one
// still counts as received and renews LastSeen. SyncNeeded is cleared after SetValue because that
// call may raise it.
void TMProperty::SetReceivedValue(const std::string& text)
{
    SetValue(text);
    UndoValue.clear();
    ++ReceivedCount;
    LastSeen = Now();
    SyncNeeded = false;
}

void TMProperty::SetSaveNeeded(bool needed)
{
    SaveNeeded = needed;
    // Once saved, the current value becomes the one to go back to.
    if (!needed)
        UndoValue = GetValue();
}

const TStringList& TMProperty::GetChoices()
{
    // The choices are brought up to date at each call, so an index is valid just for the list it
    // was taken from.
    Parameter.UpdateChoices();
    return Parameter.GetChoiceDescriptions();
}

int TMProperty::GetChoiceIndex()
{
    const TStringList& choices = GetChoices();
    const std::string value = GetValue();
    for (int i = 0; i < choices.Count(); ++i)
        if (choices[i] == value)
            return i;
    // The value matches none of the choices; with equal descriptions the first one wins.
    return -1;
}

void TMProperty::SetChoiceIndex(int index)
{
    const TStringList& choices = GetChoices();
    if (index < 0 || index >= choices.Count())
        return;
    SetValue(choices[index]);
}

_KyvParameterInfo TMProperty::GetDefinition()
{
    _KyvParameterInfo info = TKYVIdentifiers::GetIdInfo(GetKYVID());
    // A different identifier in the answer means the lookup did not know this one. The record then
    // gets the property's own identifier and a placeholder name; its other fields stay as the
    // lookup gave them.
    if (info.id != GetKYVID()) {
        info.id = GetKYVID();
        std::memset(info.name, 0, sizeof info.name);
        // One byte less than the field, so the zero set by memset still ends the name.
        std::strncpy(info.name, "[Unknown ID]", sizeof info.name - 1);
    }
    return info;
}

std::string TMProperty::GetDisplayName()
{
    const _KyvParameterInfo definition = GetDefinition();
    const std::string name = Parameter.GetName();
    // A modem's network is its Parent.
    if (definition.id == kLinkQualityId && GetParent() != nullptr && GetParent()->GetParent() != nullptr)
        return name + " !";
    return name.empty() ? "*** Unknown ID" : name;
}

std::string TMProperty::GetTypeName()
{
    return Parameter.GetTypeName();
}

bool TMProperty::IsAddress() const
{
    return GetKYVID() == kModemAddressId;
}

void TMProperty::SaveToXML(TXMLNode* element)
{
    if (element == nullptr)
        return;
    element->AddAttribute("ID", GetID());
    element->AddAttribute("KYVID", IdentifierToString(GetKYVID()));
    element->AddAttribute("Value", GetValue());
    element->AddAttribute("SaveNeeded", FlagText(SaveNeeded));
    element->AddAttribute("SyncNeeded", FlagText(SyncNeeded));
    element->AddAttribute("LastSeen", TiraxBase::DateTimeToText(LastSeen));
    element->AddAttribute("UndoValue", UndoValue);
    element->AddAttribute("ReceivedCount", std::to_string(ReceivedCount));
}

// The "KYVID" line is not read here: the property must already have its identifier, since the
// value is checked against that type.
void TMProperty::LoadFromXML(TXMLNode* element)
{
    if (element == nullptr)
        return;
    // Each value is looked up once, and what a missing one defaults to is worked out only then:
    // a large system file holds millions of these elements.
    const auto value = [element](const char* name) -> const std::string* {
        const TXMLAttribute* line = element->GetAttribute(name, false);
        return line ? &line->Value : nullptr;
    };
    if (const std::string* id = value("ID"))
        SetID(*id);
    if (const std::string* text = value("Value"))
        LoadFileValue(*element, *text);
    else
        LoadFileValue(GetValue());
    // What comes from the file counts as saved, whatever its "SaveNeeded" line says.
    SaveNeeded = false;
    if (const std::string* sync = value("SyncNeeded"))
        SyncNeeded = IsPositiveInteger(*sync);
    ReadTimeStamp(*element, "LastSeen", value("LastSeen"), LastSeen);
    const std::string* undo = value("UndoValue");
    // Comes after the value, so a missing line defaults to the value just loaded.
    UndoValue = undo ? *undo : GetValue();
    int32_t count = 0;
    // A text that is no number leaves the count unchanged.
    if (const std::string* received = value("ReceivedCount"); received && TryStrToInt(*received, count))
        ReceivedCount = count;
}

void TMProperty::LoadFileValue(const TXMLNode& element, const std::string& text)
{
    // A number its type cannot hold would read as 0: the property stays without a value instead.
    std::string problem;
    // Empty text skips the check, as it means no value. A refused number is noted as damage and
    // does not throw, so the remaining lines of the element are still read.
    if (!text.empty() && !Parameter.IsNumberOfItsType(text, &problem)) {
        element.NoteDamage("the value <Value>" + text + " of " + IdentifierToString(GetKYVID()) + " is " + problem);
        LoadFileValue("");
        return;
    }
    LoadFileValue(text);
}

// Unlike SetRawValue it leaves UndoValue alone, which LoadFromXML fills in afterwards.
void TMProperty::LoadFileValue(const std::string& text)
{
    std::string oldBytes = Parameter.GetRawValue();
    try {
        Parameter.SetValue(text);
    } catch (...) {
        // As SetRawValue: a refused text must not lose the value.
        Parameter.SetRawValue(oldBytes);
        throw;
    }
    // A property saved without a value stays without one: a number type would read it as 0.
    if (text.empty() && !Parameter.GetValue().empty())
        Parameter.SetRawValue("");
}

// ---- version 1.0 import ----

void TMProperty::LoadFromIni(const TMemIniFile& file, const std::string& section)
{
    // A modem section holds bare values under their identifiers, such as "1.55", so flags and
    // counts are not read from it. A missing entry loads as empty text.
    if (MIniValues::IsModemSection(section)) {
        LoadValue(file.ReadString(section, IdentifierToString(GetKYVID()), ""));
        return;
    }
    if (!IsIDOfType(section, otProperty))
        return;
    // The identifier comes first because the value below is converted by its type.
    Parameter.SetIDText(file.ReadString(section, "KYVID", ""));
    if (file.ValueExists(section, "Value"))
        LoadValue(file.ReadString(section, "Value", ""));
    SetSaveNeeded(file.ReadInteger(section, "SaveNeeded", 0) != 0);
    LastSeen = file.ReadFloat(section, "LastSeen", 0);
    ReceivedCount = file.ReadInteger(section, "ReceivedCount", 0);
    // Read last, since LoadValue and SetSaveNeeded may both overwrite the undo text. A missing
    // entry leaves it empty.
    UndoValue = file.ReadString(section, "UndoValue", "");
}
