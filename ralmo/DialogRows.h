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

// "&OK" (object name ButtonOK) and "&Cancel" (ButtonCancel, which rejects the dialog), right-aligned.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// The grey read-only name edit and its "Select..." button.
QHBoxLayout* ParameterRow(QLineEdit*& edit, QPushButton*& select);
// Replaces the list with the names; selects the entry whose ID is selectedID, else the first;
// nothing when the list stays empty.
void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID);
