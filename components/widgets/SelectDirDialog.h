#pragma once
// The folder chooser: Execute shows a modal window at InitialDir (the process's current folder
// when empty, the nearest existing parent when it does not exist) and returns true only when
// the user pressed "Ok"; Dir then holds the folder shown, without a closing '/'. "Cancel"
// empties Dir; closing the window by its title bar leaves it. Main thread only.
#include <string>

class TSelectDirDialog {
public:
    bool Execute();

    std::string InitialDir;
    std::string Dir;
    std::string Caption = "Select Directory";
};
