#pragma once
// Pieces the monitoring dialogs share: the OK and Cancel row, the read-only parameter name with
// its "Select..." button, and a drop-down list of named objects that selects one by its ID.
// Main thread only.
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class TMNetwork;

// "&OK" (object name ButtonOK) and "&Cancel" (ButtonCancel, which rejects the dialog), right-aligned.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// The grey read-only name edit and its "Select..." button.
QHBoxLayout* ParameterRow(QLineEdit*& edit, QPushButton*& select);
// Replaces the list with the names; selects the entry whose ID is selectedID, else the first;
// nothing when the list stays empty.
void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID);
// The same with the networks of the main window's system, in system order.
void FillNetworkList(QComboBox* list, const std::string& selectedID);
// The network of the main window's system at the list's selection; null when there is none.
TMNetwork* SelectedNetwork(const QComboBox* list);
// The network's modems, in network order, as names and IDs.
std::vector<std::pair<std::string, std::string>> ModemNamesAndIDs(const TMNetwork& network);
