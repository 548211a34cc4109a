/*
 * Checks the points where the model meets its surroundings: the registered system, the main window
 * host, the progress window and the user interaction hooks. Constructing a recording object puts
 * it in place, calls then go through the model's own entry points, and the test compares the
 * recorded log. These places are global, so what one test registers has to be gone before the next
 * begins.
 */
#include "MMainWindowHost.h"
#include "MProgress.h"
#include "ScriptedUserInteraction.h"
#include "StringList.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

namespace {

TEST(Seams, TheRegisteredSystemIsTheOneGetSystemGives)
{
    EXPECT_EQ(GetSystem(), nullptr);
    auto* system = reinterpret_cast<TMSystem*>(0x1000); // only compared, never used
    RegisterSystem(system);
    EXPECT_EQ(GetSystem(), system);
    // The pointer names no real object, so it has to be withdrawn before other code in the process
    // could fetch it and call through it.
    RegisterSystem(nullptr);
    EXPECT_EQ(GetSystem(), nullptr);
}

TEST(Seams, ARecordingHostSeesWhatACallerDid)
{
    RecordingHost host;
    host.TerminalAddress = 4096;
    TMMainWindowHost& mainWindow = GetMainWindowHost();
    mainWindow.SelectSubject("TYPE1x", "MGraphicalNetworkView1");
    mainWindow.SetActiveIcon("TYPE0y");
    mainWindow.ExecuteAction("ModemAddLink");
    mainWindow.ShowModemViewFirstPage();
    // Starts away from 4096, so the check below proves that the answer was written through the
    // reference.
    int32_t address = -1;
    EXPECT_TRUE(mainWindow.AskTerminalAddress(nullptr, address));
    EXPECT_EQ(address, 4096);
    TStringList lines;
    lines.Add("COM1");
    std::string selected;
    host.SelectedLine = "COM1";
    EXPECT_TRUE(mainWindow.SelectString("Select port", lines, selected));
    EXPECT_EQ(selected, "COM1");
    EXPECT_EQ(host.Log, (CallLog{"SelectSubject TYPE1x MGraphicalNetworkView1", "SetActiveIcon TYPE0y",
                                 "ExecuteAction ModemAddLink", "ShowModemViewFirstPage", "AskTerminalAddress",
                                 "SelectString Select port 1"}));
}

TEST(Seams, WithoutAHostActionsDoNothingAndDialogsCancel)
{
    TMMainWindowHost& mainWindow = GetMainWindowHost();
    mainWindow.ExecuteAction("FileSaveSystem");
    int32_t address = 7;
    EXPECT_FALSE(mainWindow.AskTerminalAddress(nullptr, address));
    EXPECT_EQ(address, 7);
    EXPECT_FALSE(mainWindow.EditConnection(nullptr));
    bool add = false;
    TMModem* picked = nullptr;
    EXPECT_FALSE(mainWindow.AskDetectedModem(nullptr, "123", add, picked));
    std::string selected;
    EXPECT_FALSE(mainWindow.SelectString("c", TStringList(), selected));
}

TEST(Seams, ProgressDrivesTheWindowAndProcessesEventsOnlyAtSteps)
{
    // Has to exist before the TMProgress, whose constructor already logs the Start line.
    RecordingProgressWindow window;
    {
        TMProgress progress(5, "Loading");
        TKYVProgressTracker& tracker = progress;
        tracker.Step("Reading");
        tracker.Step();
        tracker.SetPosition(7, "Late");
        tracker.SetMax(9);
        progress.Finish("All done");
    }
    // Each Step is followed by event processing, SetPosition and SetMax are not. Position 7 is
    // passed on unclamped although the maximum is still 5 at that point.
    EXPECT_EQ(window.Log, (CallLog{"Start 5 Loading", "BusyCursor", "Step Reading", "ProcessPendingEvents", "Step",
                                   "ProcessPendingEvents", "SetPosition 7 Late", "SetMax 9", "Finish All done",
                                   "ArrowCursor", "ProcessPendingEvents", "HideProgress"}));
}

TEST(Seams, WithoutAProgressWindowFinishBecomesAnInformationMessage)
{
    auto hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope(hooks);
    {
        TMProgress progress(3, "Synchronizing");
        progress.Step("one");
        progress.Finish("Modem synchronized");
    }
    // Read after the progress object is gone: a single call shows that neither the title nor the
    // step text became a message.
    const auto calls = hooks->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ScriptedUserInteraction::CallKind::ShowMessage);
    EXPECT_EQ(calls[0].messageKind, UserInteraction::MessageKind::Information);
    EXPECT_EQ(calls[0].text, "Modem synchronized");
}

} // namespace
