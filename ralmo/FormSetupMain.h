#pragma once
// The configuration program's main window: it owns the one system of the process, hosts the
// system tree and the to-do list on the left and the page frames on the right, carries every
// command as an action of its action list, and opens, saves and imports system, network and
// modem files. It is also the model's main-window host (actions by name, subject selection).
//
// Threads: main thread only. While an operation's progress lives (ProgressForm busy), closing is
// refused and the input of this window is dropped (see TBusyInputFilter).
#include "ActionList.h"
#include "FrameSystemView.h"
#include "MMainWindowHost.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TMCommNetworkView;
class TMGraphicalNetworkView;
class TMInfoNetworkView;
class TMListNetworkView;
class TMModemView;
class TMMonitoringSystemView;
class TMPropertyNetworkView;
class TMSystem;
class TMToDoView;
class TMTreeSystemView;
class TXMLFile;

class TSetupMainForm : public QMainWindow, public TMMainWindowHost {
public:
    // Creates the system (GetSystem returns it from now on), the views and the actions, and
    // installs itself as the model's main-window host.
    explicit TSetupMainForm(QWidget* parent = nullptr);
    // Destroys the system (its checker thread ends) and uninstalls the host.
    ~TSetupMainForm() override;

    TMSystem* System() const { return FSystem.get(); }

    // Selections.
    std::string GetSelectedNetworkID();
    std::string GetSelectedModemID();
    std::string GetSelectedLinkID();
    TMObserverFrame* GetActiveFrame();

    // 5 when the system is not modified; otherwise the question (for the message "0" the one
    // about saving before exiting) with Yes (6), No (7) and Cancel (2).
    int AskSaveChanges(const std::string& message);

    // Files.
    // Saves the system as a system file: the given name when it ends in ".vrx", else the name
    // chosen in the file dialog with ".vrx" appended; asks before replacing a file. True when
    // saved; every failure shows "System was not saved" and leaves an existing file whole.
    bool SaveSystemAs(TMSystem* system, const std::string& fileName);
    // Opens a file of any kind: a system, network or modem file (a "VAROVUZA" container or plain
    // XML, whatever the name, or any file named ".vrx"), else a version 1.0 file by its
    // extension. A file that cannot be read, or whose system raises while it loads, is told with
    // its name (and line), and no part of it stays; a damaged file loads as far as it could be
    // read, with a warning, modified, and the first save over it asks first.
    void OpenFile(const std::string& fileName);
    void OpenXmlFile(const std::string& fileName);
    void OpenVersion1File(const std::string& fileName);

    // TMMainWindowHost
    void ExecuteAction(const std::string& actionName) override;
    void SelectSubject(const std::string& subjectID, const std::string& frameName) override;
    void SetActiveIcon(const std::string& modemID) override;
    void ShowModemViewFirstPage() override;
    bool AskTerminalAddress(TMModem* modem, int32_t& address) override;
    bool EditConnection(TKYVCommModule* module) override;
    bool AskDetectedModem(TMNetwork* network, const std::string& serialNumber, bool& addToNetwork,
                          TMModem*& picked) override;
    bool SelectString(const std::string& caption, const TStringList& lines, std::string& selected) override;

    bool ProtectorDisabled() const;
    // The popup menu's items: none without a selected network, else the enabled ones.
    void PreparePopupMenu();

    // The radio test window on that page (0 ping .. 3 custom connections) for the selected network.
    void ShowTestsPage(int page);
    // The protocol dialog: preselects the named set; true on OK with the chosen set assigned to
    // chosen. Cancels until the dialog is installed.
    std::function<bool(const std::string& preselected, class TKYVFilterSet& chosen)> ChooseProtocol;
    // The about box; nothing until it is installed.
    std::function<void()> ShowAboutBox;
    QAction* DebugOn;
    QAction* DebugTimed;

    TActionList* ActionList1;
    QMenu* mnuPopupMenu;
    QAction* HelpDisableProtector;
    QLabel* LabelFactoryMode;
    QLabel* StatusBarPanel0;
    QTabWidget* PageControlFrames;
    TMTreeSystemView* MTreeSystemView1;
    TMToDoView* MToDoView1;
    TMGraphicalNetworkView* MGraphicalNetworkView1;
    TMListNetworkView* MListNetworkView1;
    TMPropertyNetworkView* MPropertyNetworkView1;
    TMModemView* MModemView1;
    TMCommNetworkView* MCommNetworkView1;
    TMMonitoringSystemView* MMonitoringSystemView1;
    TMInfoNetworkView* MInfoNetworkView1;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildStartPage();
    void RegisterFileActions();
    // The commands of FormSetupMainActions.cpp.
    void RegisterCommands();
    void BuildHelpItems(QMenu& help);
    void SelectProtocol(TMNetwork& network);
    void BuildMenus();
    void BuildToolBar();
    bool IsMainWindowActive() const;
    TMNetwork* SelectedNetwork();

    // Commands.
    void FileOpenExecute();
    void FileNewNetworkExecute();
    void FileNewSystemExecute();
    void FileDeleteNetworkExecute();
    void FileSaveNetworkExecute();
    void FileSaveModemExecute();
    void EditPreferencesExecute();

    // File steps.
    bool ChooseSystemFileName(TMSystem& system, std::string& fileName);
    int AskReplaceDamagedFile(const std::string& fileName);
    bool LoadSystemDocument(const std::string& fileName, TXMLFile& document);
    bool WriteSystemFile(TMSystem& system);
    void SaveElementFile(const std::string& fileName, const std::string& title, const std::string& element,
                         const std::function<void(class TXMLNode*)>& write, const std::string& failText);
    bool ImportElement(const std::string& fileName, const std::string& kind,
                       const std::function<void(TMNetwork&)>& readApart, const std::function<void()>& import);
    void DiscardSystemForOpen();
    void ReadIntoNewNetwork(TMNetwork* network, const std::function<void()>& read);
    void ReadIntoNetwork(TMNetwork& network, const std::function<void(class TMModem&)>& read);
    void ReadModemIntoNewNetwork(const std::function<void(class TMModem&)>& read);
    void ImportNetworkElement(class TXMLNode& element);
    void ImportModemElement(class TXMLNode& element);
    void ImportVersion1Modem(const class TMemIniFile& ini);
    void OpenVersion1System(const std::string& fileName, class TMemIniFile& ini);

    std::unique_ptr<TMSystem> FSystem;
    // The file of the system when it was opened damaged, until the system is saved.
    std::string DamagedFileName;
    // Open was told to let the system go (saved, or its changes given up): it goes once something
    // of the file is taken, so that a file that cannot be read leaves it as it was.
    bool DiscardOnOpen = false;
    TMFrameList Frames;
    bool FirstShow = true;
};

// The file filter of the open and save dialogs.
extern const char* const kRalmoFileFilter;

extern TSetupMainForm* SetupMainForm;
