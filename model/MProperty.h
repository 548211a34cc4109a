#pragma once
// The model's value of one parameter of one modem: the parameter (identifier and value bytes)
// with what still has to be saved to the system file and written to the modem, and what the
// modem last reported. Every change of a value goes through SetValue (an edit: marked),
// LoadValue (from a file or a copy: no marks) or SetReceivedValue (reported by the modem).
//
// Threads: main thread only.
#include "DateTime.h"
#include "KYVIdentifiers.h"
#include "KYVParameter.h"
#include "MSubject.h"

#include <cstdint>
#include <memory>
#include <string>

class TMemIniFile;
class TStringList;
class TXMLNode;

class TMProperty : public TMSubject {
public:
    // Identifier 0xFFFF, no value bytes, nothing pending, a new ID of the property kind.
    TMProperty();
    // The same under an object ID already made (read from a file).
    explicit TMProperty(std::string objectID);
    TMProperty(const TMProperty&) = delete;
    TMProperty& operator=(const TMProperty&) = delete;

    // Copies parameter, UndoValue, LastSeen, the flags and ReceivedCount; takes a new ID and
    // keeps its own Parent. No notification.
    TMProperty& Assign(const TMProperty& other);

    uint16_t GetKYVID() const { return Parameter.GetID(); }
    void SetKYVID(uint16_t id) { Parameter.SetID(id); }

    // The parameter's value text; its conversion failures pass to the caller.
    std::string GetValue();
    // An edit: marks for saving and synchronisation when the text differs from GetValue.
    void SetValue(const std::string& text);
    // Stores the text without marks; UndoValue follows the value while nothing is pending. A
    // text the parameter refuses (raising) leaves value and UndoValue as they were.
    void SetRawValue(const std::string& text);
    // A value already in step with the modem: same as SetRawValue.
    void LoadValue(const std::string& text);
    // Compares and stores value bytes directly; new bytes mark for saving and synchronisation.
    void SetRawBytes(const std::string& bytes);
    std::string GetRawBytes() const { return Parameter.GetRawValue(); }
    // The value as a number (the parameter's reading; 0 for a text that is no number).
    double GetValueAsFloat() { return Parameter.GetValueAsFloat(); }
    // A value the modem reported: SetValue, then UndoValue emptied, one more received value,
    // LastSeen now, SyncNeeded cleared.
    void SetReceivedValue(const std::string& text);

    bool IsSaveNeeded() const { return SaveNeeded; }
    // False commits: UndoValue becomes the current value text.
    void SetSaveNeeded(bool needed);
    bool IsSyncNeeded() const { return SyncNeeded; }
    // False for a property made on request that no value has reached yet (no value bytes, no
    // edit to write), such as one a view asks for to fill its page.
    bool HasValue() const { return !Parameter.GetRawValue().empty() || SyncNeeded; }
    void SetSyncNeeded(bool needed) { SyncNeeded = needed; }
    const std::string& GetUndoValue() const { return UndoValue; }

    // The parameter's choice texts, refreshed from the identifier's choices; owned by it.
    const TStringList& GetChoices();
    // Position of GetValue in GetChoices; -1 when absent.
    int GetChoiceIndex();
    // SetValue with that choice; an index out of range changes nothing.
    void SetChoiceIndex(int index);

    // The identifier table's record; for an undefined identifier it carries this identifier and
    // the name "[Unknown ID]".
    _KyvParameterInfo GetDefinition();
    // The parameter's name; 1.55 in a modem of a network gets " !" appended.
    std::string GetDisplayName();
    std::string GetTypeName();
    // True for the modem address 1.398: the modem view then limits what may be typed.
    bool IsAddress() const;

    // The "Property" element's values; the marks stay until the file is written and the owner
    // commits them (SetSaveNeeded false). Null does nothing.
    void SaveToXML(TXMLNode* element);
    // Missing values keep what the property holds. A number its type cannot hold leaves the
    // property without a value, and a time stamp that is none keeps LastSeen: both are told as
    // damage of the document. Null does nothing. No notification.
    void LoadFromXML(TXMLNode* element);

    // Version 1.0 import: from a modem section ("MODEM" or a modem ID) the value under this
    // property's identifier text; from a property section (a property ID) the identifier and
    // what the section holds; any other section reads nothing. No notification.
    void LoadFromIni(const TMemIniFile& file, const std::string& section);

    // Read directly by the modem view.
    int32_t ReceivedCount = 0;
    TDateTime LastSeen = 0;

private:
    // The value of a file: SetRawValue without what it does to UndoValue, which the file sets. An
    // empty text leaves no value bytes, as the property had when it was saved.
    void LoadFileValue(const std::string& text);
    // The same for the text of the element's "Value" line, told as damage of the element where it
    // is a number its type cannot hold.
    void LoadFileValue(const TXMLNode& element, const std::string& text);

    bool SaveNeeded = false;
    bool SyncNeeded = false;
    std::string UndoValue;
    TKYVParameter Parameter;
};

// A new property of that identifier; null for 0. Only property collections call it.
std::unique_ptr<TMProperty> CreateProperty(uint16_t id);
