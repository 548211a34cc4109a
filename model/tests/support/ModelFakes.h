#pragma once
// Stand-ins for what the model calls outside itself: listeners that log their calls, a main
// window host and a progress window that record what a caller did.
#include "MMainWindowHost.h"
#include "MObserver.h"
#include "MObserverFrame.h"
#include "MProgress.h"

#include <functional>
#include <string>
#include <vector>

class TMNetwork;
class TXMLNode;

// The names of an element's value lines, in file order.
std::vector<std::string> ValueNamesOf(const TXMLNode& element);

// Counts a network's change signals (installs itself as the network's change callback).
struct ChangeCounter {
    explicit ChangeCounter(TMNetwork& network);
    int Signals = 0;
};

// One log shared by several listeners, so that the order across them shows.
using CallLog = std::vector<std::string>;

class RecordingFrame : public TMObserverFrame {
public:
    RecordingFrame(std::string name, CallLog& log) : Name(std::move(name)), Log(log) {}
    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent event) override;

    std::string Name;
    CallLog& Log;
    // Runs inside ViewUpdate, after the call is logged.
    std::function<void()> OnUpdate;
};

class RecordingObserver : public TMObserver {
public:
    RecordingObserver(std::string name, CallLog& log) : Name(std::move(name)), Log(log) {}
    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent event) override;

    std::string Name;
    CallLog& Log;
    std::function<void()> OnUpdate;
};

// Logs each call as one text ("ExecuteAction ModemAdd", "SelectSubject <id> <frame>", ...);
// dialogs answer from the fields below.
class RecordingHost : public TMMainWindowHost {
public:
    RecordingHost() { SetMainWindowHost(this); }
    ~RecordingHost() override { SetMainWindowHost(nullptr); }

    void ExecuteAction(const std::string& actionName) override;
    void SelectSubject(const std::string& subjectID, const std::string& frameName) override;
    void SetActiveIcon(const std::string& modemID) override;
    void ShowModemViewFirstPage() override;
    bool AskTerminalAddress(TMModem* modem, int32_t& address) override;
    bool EditConnection(TKYVCommModule* module) override;
    bool AskDetectedModem(TMNetwork* network, const std::string& serialNumber, bool& addToNetwork,
                          TMModem*& picked) override;
    bool SelectString(const std::string& caption, const TStringList& lines, std::string& selected) override;

    CallLog Log;
    // Runs inside ExecuteAction, after the call is logged.
    std::function<void(const std::string&)> OnAction;
    bool DialogOk = true;
    // What the user changes in the connection dialog, before it ends.
    std::function<void(TKYVCommModule& module)> OnEditConnection;
    int32_t TerminalAddress = 0;
    bool AddToNetwork = false;
    TMModem* PickedModem = nullptr;
    std::string SelectedLine;
};

// Logs each call as one text ("Start 5 Loading", "Step Reading", "Step", "Finish <details>", ...).
class RecordingProgressWindow : public TMProgressWindow {
public:
    RecordingProgressWindow() { SetProgressWindow(this); }
    ~RecordingProgressWindow() override { SetProgressWindow(nullptr); }

    void Reset() override;
    void Start(int maximum, const std::string& title) override;
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;
    void Finish(const std::string& details) override;
    void HideProgress() override;
    void ProcessPendingEvents() override;
    void SetBusyCursor(bool busy) override;

    CallLog Log;
};
