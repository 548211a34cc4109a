#pragma once
// What the monitoring program does when a trigger fires. Five kinds derive from TMAction; the
// monitoring settings own the actions through TMAction pointers and map them to triggers by
// object ID. Actions run on the monitoring program's main thread; Execute raises Exception when
// the action could not be carried out, and LastExpandedText then keeps its old text.
#include "MObjectID.h"
#include "MSubject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMMLogEntry;
class TMTrigger;
class TXMLNode;

enum TMActionType : uint8_t {
    atShell = 0,
    atEmail = 1,
    atOperation = 2,
    atWriteToFile = 3,
    atPelko = 4,
    atNone = 5,
};

// "Shell", "Email", "Operation", "WriteToFile", "Pelko"; "" for any other value.
std::string ActionTypeName(uint8_t type);
// The type whose name equals the text exactly, letter case included; atNone for any other text.
TMActionType ActionTypeFromName(const std::string& name);

class TMAction : public TMSubject {
public:
    virtual ~TMAction() = default;

    // Does nothing here; each kind carries itself out (see the kinds' headers).
    virtual void Execute(const TMMLogEntry& record, const TMTrigger& trigger);
    // Appends "ID", "Name", "Type" and the kind's own texts to the given "Action" element;
    // nothing for a null element.
    virtual void SaveToXML(TXMLNode* node) const;
    // Reads the same lines: the stored ID replaces this action's, a missing "Name" empties the
    // name, a missing "Type" gives atNone, a missing own text keeps its value.
    virtual void LoadFromXML(TXMLNode* node);
    virtual std::string GetDescription() const;
    // Why Execute does not carry the action out ("not executed: ..."), for the kinds that only
    // say so; "" for the kinds that act.
    virtual std::string NotCarriedOutText() const { return ""; }
    // Copies the source's name and type, and its own texts when it is of this action's kind.
    // ID and LastExpandedText stay this action's.
    virtual void Assign(const TMAction* source);

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    TMActionType GetType() const { return Type; }
    void SetType(TMActionType type) { Type = type; }
    // What the last Execute produced; "" before the first.
    const std::string& GetExpandedText() const { return LastExpandedText; }
    void SetLastExpandedText(const std::string& text) { LastExpandedText = text; }

protected:
    // A new ID of the action kind; ownFieldNames are the kind's own texts in file order.
    TMAction(TMActionType type, std::vector<std::string> ownFieldNames);

    const std::string& OwnText(size_t index) const { return OwnTexts[index].second; }
    void SetOwnText(size_t index, const std::string& text) { OwnTexts[index].second = text; }

private:
    std::string LastExpandedText;
    std::string Name;
    TMActionType Type = atNone;
    // The kind's own fields: name in files, then text.
    std::vector<std::pair<std::string, std::string>> OwnTexts;
};

// A new action of that kind; null for any value other than 0 to 4.
std::unique_ptr<TMAction> CreateAction(uint8_t type);
// The kind that the element's "Type" names, loaded from the element; null for a null element or
// a type that names no kind. Raises what LoadFromXML raises.
std::unique_ptr<TMAction> CreateActionFromXML(TXMLNode* node);

// The text with every "$name$" replaced by PlaceholderValue; an unterminated placeholder at the
// end is dropped. Values are not scanned again.
std::string ExpandPlaceholders(const std::string& text, const TMAction& action, const TMMLogEntry& record,
                               const TMTrigger& trigger);
// The value of one placeholder name (with its two dollar signs); "" for a name that is none.
std::string PlaceholderValue(const std::string& name, const TMAction& action, const TMMLogEntry& record,
                             const TMTrigger& trigger);
