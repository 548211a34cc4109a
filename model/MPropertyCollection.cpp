/*
 * Keeps a modem's properties in one vector sorted by identifier, which Find searches by halving
 * and into which Adopt alone inserts. GetProperty builds on both and creates what is missing, so
 * values, copies and imported sections are applied without asking first whether a property exists.
 * The walk with First and Next remembers an identifier, not a place in the vector, and so survives
 * insertions. Loading from XML adds child by child to what is held, while the version 1.0 import
 * empties the collection first.
 */
#include "MPropertyCollection.h"

#include "DebugTrace.h"
#include "IniFile.h"
#include "KYVIdentifiers.h"
#include "MFileDamage.h"
#include "MIniValues.h"
#include "MXMLValues.h"
#include "StringList.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <algorithm>

TMPropertyCollection::TMPropertyCollection(TMSubject* owner) : Owner(owner) {}

TMPropertyCollection::~TMPropertyCollection()
{
    Clear();
}

void TMPropertyCollection::Clear()
{
    // Deleted in ascending identifier order, as the walk goes.
    for (auto& [id, property] : Properties)
        property.reset();
    Properties.clear();
    Position = kWalkAtEnd;
}

void TMPropertyCollection::Assign(const TMPropertyCollection& other)
{
    // Clear would empty the source too if a collection were assigned to itself.
    if (this == &other)
        return;
    Clear();
    // GetProperty cannot return null here, because identifier 0 is never adopted into a
    // collection.
    for (const auto& [id, property] : other.Properties)
        GetProperty(id)->Assign(*property);
}

TMProperty* TMPropertyCollection::GetProperty(uint16_t id)
{
    if (id == 0)
        return nullptr;
    TMProperty* found = Find(id);
    return found != nullptr ? found : Adopt(id, CreateProperty(id));
}

TMPropertyCollection::PropertyList::const_iterator TMPropertyCollection::LowerBound(uint16_t id) const
{
    return std::lower_bound(Properties.begin(), Properties.end(), id,
                            [](const auto& entry, uint16_t wanted) { return entry.first < wanted; });
}

TMProperty* TMPropertyCollection::Find(uint16_t id) const
{
    const auto found = LowerBound(id);
    // For a missing identifier LowerBound lands on the next higher entry or the end: with 10 and
    // 30 held, 20 lands on 30, so the identifier has to be compared as well.
    return found != Properties.end() && found->first == id ? found->second.get() : nullptr;
}

// The identifier must not be held yet, as no duplicate is looked for; both callers ask Find first.
// With 10 and 30 held, 40 goes straight to the end and 20 is placed before 30.
TMProperty* TMPropertyCollection::Adopt(uint16_t id, std::unique_ptr<TMProperty> property)
{
    property->SetParent(Owner);
    // A file lists its properties in identifier order: each goes to the end.
    const auto position = Properties.empty() || Properties.back().first < id ? Properties.end() : LowerBound(id);
    // Inserting moves only the owning pointers within the vector, so property addresses handed out
    // earlier stay valid.
    return Properties.emplace(position, id, std::move(property))->second.get();
}

bool TMPropertyCollection::HasProperty(uint16_t id) const
{
    return Find(id) != nullptr;
}

TMProperty* TMPropertyCollection::GetPropertyByName(const std::string& name)
{
    return GetProperty(TKYVIdentifiers::GetIdInfoByName(name).id);
}

TMProperty* TMPropertyCollection::GetPropertyByObjectID(const std::string& id) const
{
    // The order by identifier does not help in a search by object ID, so the entries are tried one
    // after another.
    for (const auto& [kyvId, property] : Properties)
        if (property->GetID() == id)
            return property.get();
    return nullptr;
}

std::vector<TMProperty*> TMPropertyCollection::GetProperties() const
{
    std::vector<TMProperty*> properties;
    properties.reserve(Properties.size());
    for (const auto& [id, property] : Properties)
        properties.push_back(property.get());
    return properties;
}

TMProperty* TMPropertyCollection::First()
{
    Position = Properties.empty() ? kWalkAtEnd : Properties.front().first;
    return Properties.empty() ? nullptr : Properties.front().second.get();
}

TMProperty* TMPropertyCollection::Next()
{
    if (Properties.empty())
        return nullptr;
    // By identifier, so that a property added meanwhile neither repeats nor skips an entry.
    auto next = Properties.cend();
    if (Position != kWalkAtEnd)
        next = std::upper_bound(Properties.begin(), Properties.end(), static_cast<uint16_t>(Position),
                                [](uint16_t wanted, const auto& entry) { return wanted < entry.first; });
    if (next == Properties.end()) {
        // With 10, 20 and 30 held, the call after 30 gives null and puts the position on 10.
        // Another Next would then give 20, so a new walk has to begin with First to see 10.
        Position = Properties.front().first;
        return nullptr;
    }
    Position = next->first;
    return next->second.get();
}

void TMPropertyCollection::GetKYVValues(TdKYVValues& values) const
{
    // Appends to what the caller's list already holds. A conversion failure in GetValue leaves the
    // pairs added so far.
    for (const auto& [id, property] : Properties)
        values.emplace_back(id, property->GetValue());
}

TdKYVValues TMPropertyCollection::GetValueList() const
{
    TdKYVValues values;
    GetKYVValues(values);
    return values;
}

void TMPropertyCollection::SetValues(const TdKYVValues& values)
{
    // Pairs are applied in order, so for an identifier listed twice the later value stands.
    for (const TKYVValue& value : values)
        if (TMProperty* property = GetProperty(value.Id))
            property->SetValue(value.Value);
}

void TMPropertyCollection::LoadValues(const TdKYVValues& values)
{
    for (const TKYVValue& value : values)
        if (TMProperty* property = GetProperty(value.Id))
            property->LoadValue(value.Value);
}

void TMPropertyCollection::LoadUnchangedValues(const TdKYVValues& values)
{
    for (const TKYVValue& value : values) {
        TMProperty* property = GetProperty(value.Id);
        // A property just created by GetProperty has nothing pending and therefore takes the
        // value.
        if (property != nullptr && !property->IsSaveNeeded())
            property->LoadValue(value.Value);
    }
}

bool TMPropertyCollection::IsSaveNeeded() const
{
    for (const auto& [id, property] : Properties)
        if (property->IsSaveNeeded())
            return true;
    return false;
}

bool TMPropertyCollection::IsSyncNeeded() const
{
    for (const auto& [id, property] : Properties)
        if (property->IsSyncNeeded())
            return true;
    return false;
}

std::string TMPropertyCollection::GetSyncText() const
{
    std::string text;
    for (const auto& [id, property] : Properties)
        if (property->IsSyncNeeded())
            text += property->GetDisplayName() + " = " + property->GetValue() + "\r\n";
    return text;
}

void TMPropertyCollection::GetCommandNames(TStringList* names, int accessLevel) const
{
    if (names == nullptr)
        return;
    names->Clear();
    for (const auto& [id, property] : Properties) {
        const _KyvParameterInfo definition = property->GetDefinition();
        // The top four bits of the identifier are its level: 0x2005 >> 12 is 2, so that command is
        // listed for access level 2 but not for 1.
        if (definition.writable && !definition.readable && (id >> 12) <= accessLevel)
            names->Add(property->GetDisplayName());
    }
}

void TMPropertyCollection::SaveToXML(TXMLNode* element) const
{
    if (element == nullptr)
        return;
    for (const auto& [id, property] : Properties)
        property->SaveToXML(element->AddNode("Property"));
}

// Kept apart from SaveToXML so that edits stay marked until the caller knows the file was written.
void TMPropertyCollection::MarkSaved()
{
    for (const auto& [id, property] : Properties)
        property->SetSaveNeeded(false);
}

void TMPropertyCollection::LoadFromXML(TXMLNode* element)
{
    if (element == nullptr)
        return;
    for (uint32_t i = 0; i < element->Nodes.u32GetCount(); ++i) {
        TXMLNode* child = (*element)[i];
        // Children are not filtered by name: each one is taken as a property and judged by its
        // KYVID alone.
        ReadElement(*child, [this, child] { LoadPropertyElement(child); });
    }
}

void TMPropertyCollection::LoadPropertyElement(TXMLNode* child)
{
    // Without a readable identifier the value belongs to no parameter: nothing is made of it.
    const TXMLAttribute* idLine = child->GetAttribute("KYVID", false);
    uint16_t id = 0;
    if (idLine == nullptr) {
        child->NoteDamage("the property has no <KYVID>");
        return;
    }
    if (!MXMLValues::ReadIdentifier(*child, "the property's <KYVID>", idLine->Value, id) || id == 0)
        return;
    // A second child with the same identifier finds the property of the first and loads over it,
    // instead of adding another entry.
    TMProperty* property = Find(id);
    const TXMLAttribute* objectID = child->GetAttribute("ID", false);
    if (property == nullptr && objectID != nullptr) {
        // Made under the file's ID, not under a new one drawn only to be replaced.
        auto made = std::make_unique<TMProperty>(objectID->Value);
        // A property made under an object ID still carries identifier 0xFFFF, and Adopt sorts it
        // in without setting one, so it is set here.
        made->SetKYVID(id);
        property = Adopt(id, std::move(made));
    }
    // Reached with no property when the child has no ID line; the new one then gets a fresh ID. It
    // cannot be null, as 0 was turned away above.
    if (property == nullptr)
        property = GetProperty(id);
    property->LoadFromXML(child);
}

// ---- version 1.0 import ----

void TMPropertyCollection::LoadFromIni(const TMemIniFile& file, const std::string& modemSection)
{
    Clear();
    for (const std::string& item : MIniValues::ReadList(file, modemSection, "Parameters")) {
        if (item.find('.') == std::string::npos) {
            TiraxBase::ShowInfoMessage("Invalid file format");
            // Ends only this list; the property sections below are still read.
            break;
        }
        TMProperty* property = GetProperty(StringToIdentifier(item));
        if (property == nullptr) {
            DebugPrint("Unknown parameter ID " + item + " in " + file.FileName());
            continue;
        }
        property->LoadFromIni(file, modemSection);
    }
    for (const std::string& section : MIniValues::ReadList(file, modemSection, "ParameterSectionList")) {
        // The identifier is known only after the section has been read, so a temporary takes the
        // values first. This loop runs second, so a section replaces what the Parameters list gave
        // for the same identifier.
        TMProperty read;
        read.LoadFromIni(file, section);
        if (TMProperty* property = GetProperty(read.GetKYVID()))
            property->Assign(read);
    }
}
