/*
 * Writes a poll item as attribute lines of an XML element, reads them back, and builds the text
 * key that groups its records. Identifiers are held signed but cast to unsigned for text and
 * comparison, so the default -1 counts as 65535.
 */
#include "MPollItem.h"

#include "KYVIdentifiers.h"
#include "MMLogEntry.h"
#include "MObjectID.h"
#include "MXMLValues.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

void TMPollItem::SaveToXML(TXMLNode* node) const
{
    if (!node)
        return;
    node->AddAttribute("NetworkID", NetworkID);
    node->AddAttribute("NetworkName", NetworkName);
    node->AddAttribute("MasterPort", MasterPort);
    // Derived from the fifth character of TargetID: "TYPE1..." gives "Network", and an ID without
    // a digit there gives "Modem".
    node->AddAttribute("TargetType", ObjectTypeName(IDTypeOf(TargetID)));
    node->AddAttribute("TargetID", TargetID);
    node->AddAttribute("KYVID", IdentifierToString(static_cast<uint16_t>(KYVID)));
    node->AddAttribute("CommandType", TKYVIdentifiers::PacketTypeName(CommandType));
    node->AddAttribute("Value", Value);
    node->AddAttribute("Timeout", IntToStr(Timeout));
    node->AddAttribute("DirectIP", DirectIP ? "1" : "0");
}

bool TMPollItem::LoadFromXML(TXMLNode* node)
{
    if (!node)
        return true;
    // Read into a local before any member changes, so a refused identifier leaves the whole item
    // as it was.
    uint16_t id = static_cast<uint16_t>(KYVID);
    if (const TXMLAttribute* idLine = node->GetAttribute("KYVID", false);
        idLine && !MXMLValues::ReadIdentifier(*node, "the poll item's <KYVID>", idLine->Value, id))
        return false;
    NetworkID = node->strGetAttribute("NetworkID", NetworkID);
    NetworkName = node->strGetAttribute("NetworkName", NetworkName);
    MasterPort = node->strGetAttribute("MasterPort", MasterPort);
    TargetID = node->strGetAttribute("TargetID", TargetID);
    KYVID = static_cast<int16_t>(id);
    // The default is the character's number, which names no packet type: a missing line gives 0.
    CommandType = TKYVIdentifiers::PacketTypeFromName(
        node->strGetAttribute("CommandType", IntToStr(static_cast<unsigned char>(CommandType))));
    Value = node->strGetAttribute("Value", Value);
    // A missing line keeps the current timeout, but a text that is no number gives 3000.
    Timeout = StrToIntDef(node->strGetAttribute("Timeout", IntToStr(Timeout)), 3000);
    DirectIP = StrToIntDef(node->strGetAttribute("DirectIP", DirectIP ? "1" : "0"), 0) == 1;
    return true;
}

std::string TMPollItem::SeriesKey() const
{
    // With target T and Value 5 the key is "Tlinkaddr5", so link checks of one modem to different
    // partners stay separate series.
    if (static_cast<uint16_t>(KYVID) == LinkCheckKyvId)
        return TargetID + "linkaddr" + Value;
    return TargetID + IdentifierToString(static_cast<uint16_t>(KYVID));
}
