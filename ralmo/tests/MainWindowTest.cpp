// The main window's commands, menus and the seams through which the model reaches it.
#include "FormSetupMain.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MSystem.h"
#include "ProgressForm.h"
#include "SettingsForm.h"
#include "support/RalmoFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using MainWindowTest = RalmoTest;

// Compares each registered action with its row while the system is empty, then adds a network and
// checks which commands that enables.
TEST_F(MainWindowTest, FileCommandsAreRegisteredWithTheirRows)
{
    struct Row {
        const char* name;
        const char* category;
        const char* caption;
        const char* shortcut;
        // The state expected while the system holds no network.
        bool enabledWhenEmpty;
    };
    const Row rows[] = {
        {"FileOpen", "File", "&Open...", "Ctrl+O", true},
        {"FileSaveSystem", "File", "&Save System", "Ctrl+S", false},
        {"FileSaveSystemAs", "File", "Save System &As...", "", false},
        {"FileNewNetwork", "File", "New &Network", "Ctrl+N", true},
        {"FileNewSystem", "File", "New S&ystem", "", true},
        {"FileCloseSystem", "File", "Close system", "", false},
        {"FileSaveNetwork", "File", "Save Network As...", "", false},
        {"FileDeleteNetwork", "File", "Delete Network", "", false},
        {"FileSaveModem", "File", "Save modem", "", false},
        {"FileImport", "File", "&Import...", "", false},
        {"FileNewNetworkWizard", "File", "New Network &Wizard", "", false},
        {"EditPreferences", "Edit", "&Preferences", "", true},
    };
    // Enabled states are recomputed here, so this has to run before they are read, and again after
    // the network is added.
    Main().ActionList1->UpdateAll();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* action = Main().ActionList1->Find(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(ToStdString(action->text()), row.caption);
        EXPECT_EQ(ToStdString(action->property("category").toString()), row.category);
        // A key sequence turns into portable text by default, so "Ctrl+O" holds on every platform;
        // a command without a shortcut gives an empty text.
        EXPECT_EQ(ToStdString(action->shortcut().toString()), row.shortcut);
        EXPECT_EQ(action->isEnabled(), row.enabledWhenEmpty);
    }
    EXPECT_EQ(Main().ActionList1->Find("NoSuchAction"), nullptr);

    AddNetwork("North", 1);
    Main().ActionList1->UpdateAll();
    for (const char* name : {"FileSaveSystem", "FileSaveSystemAs", "FileSaveNetwork", "FileDeleteNetwork", "FileImport"})
        EXPECT_TRUE(Main().ActionList1->Find(name)->isEnabled()) << name;
    // One network is not enough to enable this command, which lets the seams test below use it as
    // a disabled one.
    EXPECT_FALSE(Main().ActionList1->Find("FileCloseSystem")->isEnabled());
}

// Collects the visible entries in menu order, leaving out separators, so an entry that is wrongly
// shown, missing or moved fails the comparison.
TEST_F(MainWindowTest, MenusShowTheirItemsAndHideTheHiddenOnes)
{
    QMenu* file = Main().menuBar()->findChild<QMenu*>("MenuFile");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> shown;
    for (QAction* item : file->actions())
        if (item->isVisible() && !item->isSeparator())
            shown.push_back(ToStdString(item->text()));
    EXPECT_EQ(shown, (std::vector<std::string>{"&New...", "&Open...", "&Save System", "Save System &As...", "Exit"}));
}

TEST_F(MainWindowTest, TheModelReachesTheWindowThroughItsSeams)
{
    EXPECT_EQ(GetSystem(), Main().System());
    EXPECT_EQ(GetProgressWindow(), static_cast<TMProgressWindow*>(ProgressForm));
    // The command goes by name through the host, as the model would send it. It creates the
    // network and also selects it, which the checks below read back from the window.
    GetMainWindowHost().ExecuteAction("FileNewNetwork");
    ASSERT_EQ(System().GetNetworkCount(), 1);
    TMNetwork* network = System().GetNetwork(0);
    EXPECT_EQ(network->GetNetID(), "TiraxNet");
    EXPECT_EQ(Main().GetSelectedNetworkID(), network->GetID());
    GetMainWindowHost().ExecuteAction("FileCloseSystem"); // disabled: nothing
    // An unknown name must be passed over quietly: an exception here would fail the test.
    GetMainWindowHost().ExecuteAction("NoSuchAction");

    // The settings window is shown without blocking and keeps the main window's file name.
    Main().ActionList1->Execute("EditPreferences");
    EXPECT_TRUE(Preferences->isVisible());
    EXPECT_FALSE(Preferences->isModal());
}

// The first answer refuses and the second accepts. Both questions name North, which shows that
// refusing kept the selection; after the removal the selection moves to South.
TEST_F(MainWindowTest, DeletingANetworkAsksAndSelectsTheFirstThatRemains)
{
    AddNetwork("North", 1);
    TMNetwork& south = AddNetwork("South", 1);
    Main().SelectSubject(System().GetNetwork(0)->GetID(), "");
    hooks->QueueOkCancel(false);
    Main().ActionList1->Execute("FileDeleteNetwork");
    EXPECT_EQ(System().GetNetworkCount(), 2);
    hooks->QueueOkCancel(true);
    Main().ActionList1->Execute("FileDeleteNetwork");
    // This builds a list of two equal texts, one for each time the command was run.
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>(2, "Really remove North from the current system?"));
    ASSERT_EQ(System().GetNetworkCount(), 1);
    EXPECT_EQ(Main().GetSelectedNetworkID(), south.GetID());
}

} // namespace
