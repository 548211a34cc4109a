#pragma once
// Drop-down lists of the main window's system: its networks, and a network's modems, named in
// the list and found again by their IDs. Main thread only.
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class TMNetwork;

// Fills the list with the networks of the main window's system, in system order, the one whose
// ID is selectedID chosen (else the first).
void FillNetworkList(QComboBox* list, const std::string& selectedID);
// The network of the main window's system at the list's selection; null when there is none.
TMNetwork* SelectedNetwork(const QComboBox* list);
// Chooses, in the list filled by FillNetworkList, the network that holds the modem; that network,
// or null (the choice unchanged) when no network of the main window's system holds it.
TMNetwork* SelectNetworkOfModem(QComboBox* list, const std::string& modemID);
// The network's modems, in network order, as names and IDs.
std::vector<std::pair<std::string, std::string>> ModemNamesAndIDs(const TMNetwork& network);
