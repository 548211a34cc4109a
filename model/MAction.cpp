/*
 * Holds what the kinds of action have in common: type names, saving and loading as XML, creation
 * by type, and the filling in of placeholders in texts. CreateActionFromXML reads the type first,
 * lets CreateAction choose the class, and then has the new object load its own fields.
 * ExpandPlaceholders cuts a text at its dollar signs and asks PlaceholderValue for each name,
 * which searches one table of functions over the action, the log record and the trigger.
 */
#include "MAction.h"

#include "KYVIdentifiers.h"
#include "MEmailAction.h"
#include "MMLogEntry.h"
#include "MOperationAction.h"
#include "MPelkoAction.h"
#include "MShellAction.h"
#include "MTrigger.h"
#include "MWriteToFileAction.h"
#include "NameTable.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "XMLFile.h"

#include <typeinfo>

namespace {

// Saving writes these names as the Type attribute and loading looks them up here, so a file saved
// with a name that is later changed would no longer find its type.
const char* const TypeNames[] = {"Shell", "Email", "Operation", "WriteToFile", "Pelko"};

// A record whose value is not a number gives an empty text, so $NumValue$ vanishes while the rest
// of the text is still filled in.
std::string NumericValueText(const TMMLogEntry& record)
{
    try {
        return FloatToStr(record.NumericValue());
    } catch (const NotANumberException&) {
        return std::string();
    }
}

// Holds references only and is built for a single lookup, so it must not be kept after the call.
struct TPlaceholderInputs {
    const TMAction& action;
    const TMMLogEntry& record;
    const TMTrigger& trigger;
};

struct TPlaceholder {
    const char* name;
    // A plain function pointer: the lambdas in the table can capture nothing and get all they need
    // from the inputs.
    std::string (*value)(const TPlaceholderInputs&);
};

// The lookups of name and unit get KyvID cut to 16 bits, while $KyvID$ prints the field as it is.
uint16_t RecordId(const TPlaceholderInputs& in)
{
    return static_cast<uint16_t>(in.record.KyvID);
}

// The names include both dollar signs, as ExpandPlaceholders passes them on, and are compared
// exactly, so $modemname$ does not match.
const TPlaceholder Placeholders[] = {
    {"$t$", [](const TPlaceholderInputs&) { return std::string("\t"); }},
    {"$n$", [](const TPlaceholderInputs&) { return std::string("\r\n"); }},
    {"$ModemName$", [](const TPlaceholderInputs& in) { return in.record.Modem.Name; }},
    {"$NetworkName$", [](const TPlaceholderInputs& in) { return in.record.Modem.NetworkName; }},
    {"$KyvID$", [](const TPlaceholderInputs& in) { return IntToStr(in.record.KyvID); }},
    {"$KyvName$", [](const TPlaceholderInputs& in) { return TKYVIdentifiers::GetIdName(RecordId(in)); }},
    {"$KyvValue$", [](const TPlaceholderInputs& in) { return in.record.Value; }},
    {"$NumValue$", [](const TPlaceholderInputs& in) { return NumericValueText(in.record); }},
    {"$LogTime$", [](const TPlaceholderInputs& in) { return TiraxBase::TimeToText(in.record.Time); }},
    {"$LogDate$", [](const TPlaceholderInputs& in) { return TiraxBase::DateToText("", in.record.Time); }},
    {"$DashedDate$", [](const TPlaceholderInputs& in) { return TiraxBase::DateToText("-", in.record.Time); }},
    {"$TriggerName$", [](const TPlaceholderInputs& in) { return in.trigger.Name; }},
    {"$TriggerDescription$",
     [](const TPlaceholderInputs& in) { return in.trigger.GetDescription(in.record.Modem.Name); }},
    {"$ActionName$", [](const TPlaceholderInputs& in) { return in.action.GetName(); }},
    {"$ActionDescription$", [](const TPlaceholderInputs& in) { return in.action.GetDescription(); }},
    {"$Unit$", [](const TPlaceholderInputs& in) { return TKYVIdentifiers::GetIdUnit(RecordId(in)); }},
    {"$OtherModem$", [](const TPlaceholderInputs& in) { return in.record.LinkPartnerText(); }},
};

} // namespace

std::string ActionTypeName(uint8_t type)
{
    return NameOfCode(TypeNames, type);
}

TMActionType ActionTypeFromName(const std::string& name)
{
    // atNone is the answer for a name outside the table; CreateAction has no case for it and
    // returns null.
    return CodeOfName(TypeNames, name, atNone);
}

// The names of a class's own fields are set here, with empty texts. Loading fills in only these
// names, and saving writes them in this order.
TMAction::TMAction(TMActionType type, std::vector<std::string> ownFieldNames) : Type(type)
{
    SetID(MakeObjectID(otAction));
    for (std::string& name : ownFieldNames)
        OwnTexts.emplace_back(std::move(name), std::string());
}

void TMAction::Execute(const TMMLogEntry&, const TMTrigger&)
{
}

void TMAction::SaveToXML(TXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("ID", GetID());
    node->AddAttribute("Name", Name);
    node->AddAttribute("Type", ActionTypeName(Type));
    for (const auto& [name, text] : OwnTexts)
        node->AddAttribute(name, text);
}

void TMAction::LoadFromXML(TXMLNode* node)
{
    if (!node)
        return;
    // What a missing attribute does differs: the ID stays the one made in the constructor and an
    // own text keeps its present value, but the name becomes empty.
    SetID(node->strGetAttribute("ID", GetID()));
    Name = node->strGetAttribute("Name", "");
    Type = ActionTypeFromName(node->strGetAttribute("Type", ""));
    for (auto& [name, text] : OwnTexts)
        text = node->strGetAttribute(name, text);
}

std::string TMAction::GetDescription() const
{
    return "description";
}

// The ID is not copied, so the target keeps its own identity. A null source or the object itself
// changes nothing.
void TMAction::Assign(const TMAction* source)
{
    if (!source || source == this)
        return;
    Name = source->Name;
    Type = source->Type;
    // Each class has its own field names, so the texts are taken over only between objects of
    // exactly the same class; otherwise the target keeps its own.
    if (typeid(*source) == typeid(*this))
        OwnTexts = source->OwnTexts;
}

std::unique_ptr<TMAction> CreateAction(uint8_t type)
{
    switch (type) {
    case atShell:
        return std::make_unique<TMShellAction>();
    case atEmail:
        return std::make_unique<TMEmailAction>();
    case atOperation:
        return std::make_unique<TMOperationAction>();
    case atWriteToFile:
        return std::make_unique<TMWriteToFileAction>();
    case atPelko:
        return std::make_unique<TMPelkoAction>();
    // An unknown type gives null, which callers have to check for.
    default:
        return nullptr;
    }
}

std::unique_ptr<TMAction> CreateActionFromXML(TXMLNode* node)
{
    if (!node)
        return nullptr;
    std::unique_ptr<TMAction> action = CreateAction(ActionTypeFromName(node->strGetAttribute("Type", "")));
    if (action)
        action->LoadFromXML(node);
    return action;
}

// Dollar signs alternately open and close a name. In "A$t$B" the first moves "A" to the result,
// the second looks up "$t$" and adds a tab, and "B" is added at the end. Values go straight to the
// result and are not scanned again, so a '$' inside a modem name opens nothing.
std::string ExpandPlaceholders(const std::string& text, const TMAction& action, const TMMLogEntry& record,
                               const TMTrigger& trigger)
{
    std::string result;
    std::string pending;
    bool inside = false;
    for (const char c : text) {
        if (c != '$') {
            pending += c;
        } else if (!inside) {
            result += pending;
            pending = "$";
            inside = true;
        } else {
            result += PlaceholderValue(pending + "$", action, record, trigger);
            pending.clear();
            inside = false;
        }
    }
    // A name that was opened but not closed is dropped with all that follows: "A$t$B$C" gives "A",
    // a tab and "B".
    if (!inside)
        result += pending;
    return result;
}

std::string PlaceholderValue(const std::string& name, const TMAction& action, const TMMLogEntry& record,
                             const TMTrigger& trigger)
{
    for (const TPlaceholder& placeholder : Placeholders) {
        if (name == placeholder.name)
            return placeholder.value({action, record, trigger});
    }
    // An unknown name gives an empty text, so it disappears from the result; the same goes for
    // "$$".
    return std::string();
}
