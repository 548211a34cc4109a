#pragma once
// The parameter properties of one modem by identifier: created on first request, owned, walked
// in ascending identifier order, written as the modem's "Properties" element.
//
// Threads: main thread only.
#include "KYVValue.h"
#include "MProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMemIniFile;
class TStringList;
class TXMLNode;

class TMPropertyCollection {
public:
    // owner (the modem, may be null) becomes the Parent of every property created here.
    explicit TMPropertyCollection(TMSubject* owner);
    TMPropertyCollection(const TMPropertyCollection&) = delete;
    TMPropertyCollection& operator=(const TMPropertyCollection&) = delete;
    ~TMPropertyCollection();

    void Clear();
    // Clear, then a copy of each of the other's properties (new IDs, this owner as Parent).
    void Assign(const TMPropertyCollection& other);

    // Created (with the owner as Parent) when missing; null only for identifier 0.
    TMProperty* GetProperty(uint16_t id);
    // Creates nothing.
    bool HasProperty(uint16_t id) const;
    // GetProperty of the identifier the table gives for the name (0xFFFF for an unknown name).
    TMProperty* GetPropertyByName(const std::string& name);
    // The first in identifier order with that object ID; null when none.
    TMProperty* GetPropertyByObjectID(const std::string& id) const;
    int GetCount() const { return static_cast<int>(Properties.size()); }
    // Still owned by the collection.
    std::vector<TMProperty*> GetProperties() const;
    // A walk: First gives the first property (null when empty); Next the one after the
    // position, and past the last one null with the position back at the first.
    TMProperty* First();
    TMProperty* Next();

    void GetKYVValues(TdKYVValues& values) const;
    TdKYVValues GetValueList() const;
    // Per pair, in list order, SetValue (marks changes); identifier 0 is skipped.
    void SetValues(const TdKYVValues& values);
    // The same with LoadValue (no marks).
    void LoadValues(const TdKYVValues& values);
    // LoadValue, except for properties with a pending edit (SaveNeeded), which keep theirs.
    void LoadUnchangedValues(const TdKYVValues& values);

    bool IsSaveNeeded() const;
    bool IsSyncNeeded() const;
    // "<display name> = <value>\r\n" per property that needs synchronisation.
    std::string GetSyncText() const;
    // Empties the list, then adds the display names of the command parameters (writable, not
    // readable) whose level is at most accessLevel. Null does nothing.
    void GetCommandNames(TStringList* names, int accessLevel) const;

    // One "Property" child per property, in identifier order; each save commits its property.
    void SaveToXML(TXMLNode* element) const;
    // Commits every property once its file was written (SaveNeeded false, UndoValue current).
    void MarkSaved();
    // Adds to what is held: each child by its "KYVID" (0 skipped). A child without one, or with
    // a text that is no identifier, adds nothing and is told as damage of the document; a part
    // that is no integer is an error. An error passes on as an EMElementError at the line of the
    // child it was met in.
    void LoadFromXML(TXMLNode* element);

    // Version 1.0 import: Clear, then the values of the modem section's "Parameters" and the
    // property sections of its "ParameterSectionList" (copied under new IDs). An item without a
    // point shows "Invalid file format" and ends that list; identifier 0 is skipped and traced.
    void LoadFromIni(const TMemIniFile& file, const std::string& modemSection);

private:
    // Sorted by identifier: a modem holds a few hundred, walked far more often than added.
    using PropertyList = std::vector<std::pair<uint16_t, std::unique_ptr<TMProperty>>>;

    // The first entry at or after the identifier.
    PropertyList::const_iterator LowerBound(uint16_t id) const;
    // The property of that identifier; null when there is none.
    TMProperty* Find(uint16_t id) const;
    // Takes the new property of that identifier, with the owner as Parent.
    TMProperty* Adopt(uint16_t id, std::unique_ptr<TMProperty> property);
    void LoadPropertyElement(TXMLNode* child);

    PropertyList Properties;
    // The identifier the walk stands on; kWalkAtEnd past the last.
    static constexpr int32_t kWalkAtEnd = -1;
    int32_t Position = kWalkAtEnd;
    TMSubject* Owner;
};
