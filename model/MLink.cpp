/*
 * Ties two modem IDs into a link and looks the modems up afresh on each call, so no modem pointer
 * is held that could dangle. Changes of the ends go through SetEnds, which hands the old IDs to
 * the network; notifying is left to its callers, so loading from XML stays silent. Without a
 * network or system the lookups give null.
 */
#include "MLink.h"

#include "IniFile.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MProperty.h"
#include "MSystem.h"
#include "XMLFile.h"

#include <utility>

TMLink::TMLink(TMNetwork* network) : Network(network)
{
    SetID(MakeObjectID(otLink));
}

void TMLink::SetEnds(std::string modem1, std::string modem2)
{
    // Unchanged ends need no index update, but the public setters notify all the same.
    if (modem1 == Modem1 && modem2 == Modem2)
        return;
    // Both new IDs are in place before the network is called, so it can read them from the link
    // and find the old index entries by the two old IDs.
    const std::string old1 = std::exchange(Modem1, std::move(modem1));
    const std::string old2 = std::exchange(Modem2, std::move(modem2));
    if (Network != nullptr)
        Network->LinkEndsChanged(*this, old1, old2);
}

void TMLink::SetModem1(TMModem* modem)
{
    SetEnds(modem != nullptr ? modem->GetID() : std::string(), Modem2);
    Notify();
}

void TMLink::SetModem2(TMModem* modem)
{
    SetEnds(Modem1, modem != nullptr ? modem->GetID() : std::string());
    Notify();
}

TMModem* TMLink::GetModem1() const
{
    return Modem1.empty() || Network == nullptr ? nullptr : Network->GetModemByID(Modem1);
}

TMModem* TMLink::GetModem2() const
{
    return Modem2.empty() || Network == nullptr ? nullptr : Network->GetModemByID(Modem2);
}

TMModem* TMLink::GetOtherModem(const TMModem* modem) const
{
    TMModem* first = GetModem1();
    TMModem* second = GetModem2();
    // With both ends on one modem, this test already returns that modem. A null argument matches
    // an unresolved end and gives the opposite one.
    if (modem == first)
        return second;
    if (modem == second)
        return first;
    return nullptr;
}

void TMLink::Reverse()
{
    SetEnds(Modem2, Modem1);
    Notify();
}

std::string TMLink::GetName() const
{
    TMModem* first = GetModem1();
    TMModem* second = GetModem2();
    if (first == nullptr || second == nullptr)
        return std::string();
    return "LinkFrom" + first->GetName() + "To" + second->GetName();
}

bool TMLink::IsBroken() const
{
    return GetModem1() == nullptr || GetModem2() == nullptr;
}

TMProperty* TMLink::GetLabelProperty() const
{
    TMSystem* system = GetSystem();
    return LabelProperty.empty() || system == nullptr ? nullptr : system->FindProperty(LabelProperty);
}

std::string TMLink::GetLabel() const
{
    TMProperty* property = GetLabelProperty();
    return property == nullptr ? "/" : property->GetValue();
}

void TMLink::SaveToXML(TXMLNode* element) const
{
    if (element == nullptr)
        return;
    element->AddAttribute("ID", GetID());
    element->AddAttribute("Modem1", Modem1);
    element->AddAttribute("Modem2", Modem2);
    element->AddAttribute("LabelProperty", LabelProperty);
}

void TMLink::LoadFromXML(TXMLNode* element)
{
    if (element == nullptr)
        return;
    SetID(element->strGetAttribute("ID", GetID()));
    // A missing end attribute keeps the current ID, whereas a missing LabelProperty empties the
    // key. Setting both ends in one call updates the network's index once.
    const std::string modem1 = element->strGetAttribute("Modem1", Modem1);
    SetEnds(modem1, element->strGetAttribute("Modem2", Modem2));
    LabelProperty = element->strGetAttribute("LabelProperty", "");
}

// ---- version 1.0 import ----

namespace {

// The modem of that ID anywhere in the process's system; without one, in the link's network.
TMModem* FindModemInSystem(const TMNetwork* network, const std::string& id)
{
    if (id.empty())
        return nullptr;
    // When a system exists its answer is final, even if null; the link's own network is asked only
    // without one.
    if (TMSystem* system = GetSystem())
        return system->FindModem(id);
    return network == nullptr ? nullptr : network->GetModemByID(id);
}

} // namespace

void TMLink::LoadFromIni(const TMemIniFile& file, const std::string& section)
{
    SetModem1(FindModemInSystem(Network, file.ReadString(section, "Modem1", "")));
    SetModem2(FindModemInSystem(Network, file.ReadString(section, "Modem2", "")));
    LabelProperty = file.ReadString(section, "LabelProperty", "");
}
