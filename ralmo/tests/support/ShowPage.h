#pragma once
// The main window shown with the tree built, and one page of a subject selected through the tree,
// as the user reaches a view.
#include <string>

class TSetupMainForm;

// Shows the window, builds the tree (a new network's nodes need two refreshes) and selects the
// subject's node of that frame name ("" for its own node).
void ShowPage(TSetupMainForm& main, const std::string& subjectID, const std::string& frameName);
