#pragma once
// What the model and the modem operations need of the configuration program's main window: the
// one system of the process, the main window's actions and views, and a few dialogs. The program
// installs its main window here; tests install a recording fake. Without a host, actions and
// selections do nothing and every dialog answers as if cancelled.
//
// Threads: main thread only, like the windows behind it.
#include <cstdint>
#include <string>

class TKYVCommModule;
class TMModem;
class TMNetwork;
class TMSystem;
class TStringList;

// The one system of the process, registered by its owner (null: none); null when none is.
TMSystem* GetSystem();
void RegisterSystem(TMSystem* system);

class TMMainWindowHost {
public:
    virtual ~TMMainWindowHost() = default;

    // Runs the main window's action of that name ("ModemAdd", "FileSaveSystem", ...) as its
    // menu entry would: the action updates itself first and does nothing while disabled.
    virtual void ExecuteAction(const std::string& actionName) = 0;
    // In the system tree: selects and expands the node of that subject and frame name (any
    // frame for an empty name), showing that frame; nothing changes when no node matches.
    virtual void SelectSubject(const std::string& subjectID, const std::string& frameName) = 0;
    // Makes that modem's icon the active icon of the graphical network view.
    virtual void SetActiveIcon(const std::string& modemID) = 0;
    // Turns the modem view to its first page.
    virtual void ShowModemViewFirstPage() = 0;

    // The terminal address dialog for that modem, its value field emptied first; true on OK
    // with the accepted address. The dialog's address is reset afterwards either way.
    virtual bool AskTerminalAddress(TMModem* modem, int32_t& address) = 0;
    // The connection dialog over that module; on OK the edited settings are back in the module
    // and the result is true.
    virtual bool EditConnection(TKYVCommModule* module) = 0;
    // The "Unknown Modem Found" dialog listing the network's modems, with the detected serial
    // number. True on OK: then either addToNetwork is set (and picked null) or picked is the
    // modem the user chose.
    virtual bool AskDetectedModem(TMNetwork* network, const std::string& serialNumber, bool& addToNetwork,
                                  TMModem*& picked) = 0;
    // The select-string dialog with that caption and list; true on OK with the selected line.
    virtual bool SelectString(const std::string& caption, const TStringList& lines, std::string& selected) = 0;
};

// The installed host; one that does nothing and cancels every dialog until a program installs its
// own. Installing null puts that one back. The host is not owned.
TMMainWindowHost& GetMainWindowHost();
void SetMainWindowHost(TMMainWindowHost* host);
