/*
 * Ties drop-down positions to the order of networks in the current system. A selection is resolved
 * by its index alone, so a list must be filled again after networks are added, removed or
 * reordered.
 */
#include "NetworkLists.h"

#include "FormControls.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"

#include <QComboBox>

void FillNetworkList(QComboBox* list, const std::string& selectedID)
{
    std::vector<std::pair<std::string, std::string>> networks;
    TMSystem* system = GetSystem();
    // Without a system the loop adds nothing and the list is filled from an empty set.
    for (int i = 0; system != nullptr && i < system->GetNetworkCount(); ++i)
        networks.emplace_back(system->GetNetwork(i)->GetName(), system->GetNetwork(i)->GetID());
    FillNamedList(list, networks, selectedID);
}

TMNetwork* SelectedNetwork(const QComboBox* list)
{
    TMSystem* system = GetSystem();
    // With nothing chosen the index is -1, so the null result then rests on GetNetwork rejecting
    // it.
    return system != nullptr ? system->GetNetwork(list->currentIndex()) : nullptr;
}

TMNetwork* SelectNetworkOfModem(QComboBox* list, const std::string& modemID)
{
    TMSystem* system = GetSystem();
    TMNetwork* network = nullptr;
    if (system == nullptr || system->FindModem(modemID, &network) == nullptr || network == nullptr)
        return nullptr;
    // A changed index emits the list's signals, so connected handlers may run before this returns.
    list->setCurrentIndex(system->IndexOfNetwork(network->GetID()));
    return network;
}

std::vector<std::pair<std::string, std::string>> ModemNamesAndIDs(const TMNetwork& network)
{
    std::vector<std::pair<std::string, std::string>> modems;
    for (int i = 0; i < network.GetModemCount(); ++i)
        modems.emplace_back(network.GetModem(i)->GetName(), network.GetModem(i)->GetID());
    return modems;
}
