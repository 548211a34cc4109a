// The "Network" element of a system file, a network file and a network duplicate.
#include "MNetwork.h"

#include "KYVProgressTracker.h"
#include "MFileDamage.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "MXMLValues.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "XMLFile.h"

using MXMLValues::FlagText;
using MXMLValues::IsPositiveInteger;

namespace {

constexpr char kSourceRoutingName[] = "KYV Source Routing Topology";
constexpr char kTransparentName[] = "Transparent Topology";

// The user learns which filter set failed: the network's own, not one of its modems'.
void ReadFilterSet(TKYVFilterSet& filterSet, const std::string& text)
{
    try {
        filterSet.SetFromText(TiraxBase::DecodeEscapedText(text));
    } catch (const std::exception& error) {
        throw Exception(std::string("its filter set: ") + error.what());
    }
}

} // namespace

std::string TopologyName(TMTopologyKind kind)
{
    switch (kind) {
    case tkSourceRouting: return kSourceRoutingName;
    case tkTransparent: return kTransparentName;
    default: return "Error: Unknown Topology";
    }
}

TMTopologyKind TopologyFromName(const std::string& name)
{
    if (name == kSourceRoutingName)
        return tkSourceRouting;
    if (name == kTransparentName)
        return tkTransparent;
    return static_cast<TMTopologyKind>(2);
}

void TMNetwork::SaveToXML(TXMLNode* element)
{
    if (element == nullptr)
        return;
    const TKYVConnection& connection = CommModule->Connection;
    element->AddAttribute("ID", GetID());
    element->AddAttribute("NetID", GetNetID());
    element->AddAttribute("Name", Name);
    element->AddAttribute("Online", FlagText(connection.Online));
    element->AddAttribute("SettingsImported", FlagText(SettingsImported));
    element->AddAttribute("NetIDSelected", FlagText(NetIDSelected));
    element->AddAttribute("ModemNumber", std::to_string(static_cast<uint32_t>(ModemNumber)));
    element->AddAttribute("IconSize", std::to_string(static_cast<uint32_t>(IconSize)));
    element->AddAttribute("Frequency", GetFrequency());
    element->AddAttribute("OnlineModeTimeout", std::to_string(static_cast<uint32_t>(connection.OnlineTimeout)));
    element->AddAttribute("FilterSet", TiraxBase::EncodeEscapedText(FilterSet->GetText(), TiraxBase::EscapeEveryByte, ""));
    element->AddAttribute("SettingsShown", FlagText(SettingsShown));
    element->AddAttribute("RedundantNetID", RedundantNetID);
    element->AddAttribute("MasterPort", connection.GetAddressText());
    element->AddAttribute("Topology", TopologyName(Topology->GetKind()));
    if (Master != nullptr)
        element->AddAttribute("Master", Master->GetID());
    element->AddAttribute("Type", connection.GetSettingsText());

    DefaultModem->SaveToXML(element->AddNode("Prototype"));
    for (TMModem* modem : Modems)
        modem->SaveToXML(element->AddNode("Modem"));
    for (TMLink* link : Links)
        link->SaveToXML(element->AddNode("Link"));
}

void TMNetwork::MarkSaved()
{
    CommModule->Connection.StoreSettings();
    DefaultModem->MarkSaved();
    for (TMModem* modem : Modems)
        modem->MarkSaved();
    SetChanged(false);
}

// A link whose end names no modem (the file lost a modem, or the line of an end) would lead
// nowhere: it is told as damage of its element and not kept. An end in a network of the system
// read before is a modem all the same: a version 1.0 import links across networks so. The links were read only
// now, so the routes stay as the file left them.
void TMNetwork::DropLinksToNoModem(const std::vector<std::pair<TMLink*, const TXMLNode*>>& links, const TMSystem* system)
{
    const bool routingOutOfDate = RoutingOutOfDate;
    for (const auto& [link, element] : links) {
        const auto endOfNoModem = [this, system](const std::string& id, const char* end) -> std::string {
            if (id.empty())
                return std::string("the link has no <") + end + ">";
            if (GetModemByID(id) == nullptr && (system == nullptr || system->FindModem(id) == nullptr))
                return std::string("the link's <") + end + ">" + id + " names no modem of the network";
            return "";
        };
        std::string damage = endOfNoModem(link->GetModem1ID(), "Modem1");
        if (damage.empty())
            damage = endOfNoModem(link->GetModem2ID(), "Modem2");
        if (damage.empty())
            continue;
        element->NoteDamage(damage);
        // Another link of the file may hold the same ID: removal finds this one by a fresh ID.
        if (GetLinkByID(link->GetID()) != link)
            link->SetID(MakeObjectID(otLink));
        RemoveLink(link->GetID());
    }
    RoutingOutOfDate = routingOutOfDate;
}

void TMNetwork::LoadFromXML(TXMLNode* element)
{
    TKYVDummyProgress progress;
    LoadFromXML(element, progress);
}

void TMNetwork::LoadFromXML(TXMLNode* element, TKYVProgressTracker& progress, const TMSystem* system)
{
    if (element == nullptr)
        return;
    auto read = [element](const char* name, const std::string& fallback) {
        return element->strGetAttribute(name, fallback);
    };
    // An unknown name installs source routing (SetTopology): a network always has a topology.
    SetTopology(TopologyFromName(read("Topology", TopologyName(Topology->GetKind()))));
    SetID(read("ID", GetID()));
    SetNetID(read("NetID", GetNetID()));
    Name = read("Name", Name);
    SetOnline(IsPositiveInteger(read("Online", "0")));
    SettingsImported = IsPositiveInteger(read("SettingsImported", "0"));
    SetNetIDSelected(IsPositiveInteger(read("NetIDSelected", "0")));
    SettingsShown = IsPositiveInteger(read("SettingsShown", "0"));
    SetRedundantNetID(read("RedundantNetID", RedundantNetID));
    ModemNumber = StrToIntDef(read("ModemNumber", "1"), 1);
    IconSize = StrToIntDef(read("IconSize", std::to_string(static_cast<uint32_t>(IconSize))), IconSize);
    ReadFilterSet(*FilterSet, read("FilterSet", ""));
    // The stored settings text decides the online flag, as it comes after "Online".
    if (element->GetAttribute("Type", false) != nullptr)
        CommModule->Connection.SetSettingsText(read("Type", ""));
    CommModule->Connection.ConnectionMode = cmNetwork;

    std::vector<std::pair<TMLink*, const TXMLNode*>> links;
    for (uint32_t i = 0; i < element->Nodes.u32GetCount(); ++i) {
        TXMLNode* child = (*element)[i];
        if (child->Name == "Prototype") {
            ReadElement(*child, [this, child] { DefaultModem->LoadFromXML(child); });
            DefaultModem->SetConnectionMode(cmNetwork);
        } else if (child->Name == "Modem") {
            ReadElement(*child, [this, child] { CreateModem()->LoadFromXML(child); });
            progress.Step("Loading modems");
        } else if (child->Name == "Link") {
            TMLink* link = NewLink();
            links.emplace_back(link, child);
            ReadElement(*child, [link, child] { link->LoadFromXML(child); });
        }
    }
    DropLinksToNoModem(links, system != nullptr ? system : GetSystem());
    const std::string master = read("Master", "");
    SetFirstMaster(GetModemByID(master));
    if (!master.empty() && Master == nullptr)
        element->NoteDamage("the network's <Master>" + master + " names no modem of the network");
    // An empty frequency names none (a default modem built without one): every modem keeps its own.
    const std::string frequency = read("Frequency", GetFrequency());
    if (!frequency.empty())
        SetFrequency(frequency);
    // The file keeps no mark of routes left uncalculated: the stored tables tell.
    Topology->CheckStoredRoutes();
    SetChanged(false);
}
