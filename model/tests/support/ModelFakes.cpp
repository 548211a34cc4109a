/*
 * Implements test listeners, a main window host and a progress window that write each call as one
 * line into a log. Frames and observers write into a log passed in by reference, so the order
 * across several of them can be checked, while the host and the progress window own theirs. Calls
 * are logged before any test hook runs, so whatever a hook triggers appears after its cause.
 * Dialog calls answer from fields that the test sets beforehand.
 */
#include "ModelFakes.h"

#include "MNetwork.h"
#include "StringList.h"
#include "XMLFile.h"

std::vector<std::string> ValueNamesOf(const TXMLNode& element)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < element.u32GetAttributeCount(); ++i)
        names.push_back(element.Attributes.pGetAt(i)->Name);
    return names;
}

ChangeCounter::ChangeCounter(TMNetwork& network)
{
    // The callback gets this object's address and nothing here takes it back, so the counter must
    // stay in place for as long as the network can signal.
    network.SetChangeCallback([](TMNetwork*, void* counter) { ++static_cast<ChangeCounter*>(counter)->Signals; }, this);
}

void RecordingFrame::ViewUpdate()
{
    Log.push_back(Name);
    if (OnUpdate)
        OnUpdate();
}

void RecordingFrame::EventUpdate(TMObserverEvent event)
{
    Log.push_back(Name + " event " + event.Text);
}

void RecordingObserver::ViewUpdate()
{
    Log.push_back(Name);
    if (OnUpdate)
        OnUpdate();
}

void RecordingObserver::EventUpdate(TMObserverEvent event)
{
    Log.push_back(Name + " event " + event.Text);
}

void RecordingHost::ExecuteAction(const std::string& actionName)
{
    Log.push_back("ExecuteAction " + actionName);
    if (OnAction)
        OnAction(actionName);
}

void RecordingHost::SelectSubject(const std::string& subjectID, const std::string& frameName)
{
    Log.push_back("SelectSubject " + subjectID + " " + frameName);
}

void RecordingHost::SetActiveIcon(const std::string& modemID)
{
    Log.push_back("SetActiveIcon " + modemID);
}

void RecordingHost::ShowModemViewFirstPage()
{
    Log.push_back("ShowModemViewFirstPage");
}

// A cancelled dialog still leaves its line in the log but does not touch the caller's address.
bool RecordingHost::AskTerminalAddress(TMModem*, int32_t& address)
{
    Log.push_back("AskTerminalAddress");
    if (DialogOk)
        address = TerminalAddress;
    return DialogOk;
}

bool RecordingHost::EditConnection(TKYVCommModule* module)
{
    Log.push_back("EditConnection");
    // The hook runs whatever DialogOk says, so a test can play a user who changes the module and
    // then cancels. With a hook set, the module must not be null.
    if (OnEditConnection)
        OnEditConnection(*module);
    return DialogOk;
}

bool RecordingHost::AskDetectedModem(TMNetwork*, const std::string& serialNumber, bool& addToNetwork, TMModem*& picked)
{
    Log.push_back("AskDetectedModem " + serialNumber);
    // Both results are written even when the answer is false, unlike in the address and string
    // dialogs.
    addToNetwork = AddToNetwork;
    picked = PickedModem;
    return DialogOk;
}

bool RecordingHost::SelectString(const std::string& caption, const TStringList& lines, std::string& selected)
{
    // Logs the number of lines offered and not their text.
    Log.push_back("SelectString " + caption + " " + std::to_string(lines.Count()));
    if (DialogOk)
        selected = SelectedLine;
    return DialogOk;
}

void RecordingProgressWindow::Reset() { Log.push_back("Reset"); }
void RecordingProgressWindow::Start(int maximum, const std::string& title)
{
    Log.push_back("Start " + std::to_string(maximum) + " " + title);
}
void RecordingProgressWindow::Step(const std::string& text) { Log.push_back("Step " + text); }
// Without a text the entry is just "Step", while an empty text gives "Step " with a trailing
// space.
void RecordingProgressWindow::Step() { Log.push_back("Step"); }
void RecordingProgressWindow::SetPosition(int position, const std::string& text)
{
    Log.push_back("SetPosition " + std::to_string(position) + " " + text);
}
void RecordingProgressWindow::SetMax(int maximum) { Log.push_back("SetMax " + std::to_string(maximum)); }
void RecordingProgressWindow::Finish(const std::string& details) { Log.push_back("Finish " + details); }
void RecordingProgressWindow::HideProgress() { Log.push_back("HideProgress"); }
void RecordingProgressWindow::ProcessPendingEvents() { Log.push_back("ProcessPendingEvents"); }
void RecordingProgressWindow::SetBusyCursor(bool busy) { Log.push_back(busy ? "BusyCursor" : "ArrowCursor"); }
