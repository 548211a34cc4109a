// The main window's commands through its action list, with scripted answers.
#include "ConnectForm.h"
#include "DebugTrace.h"
#include "DrawPanel.h"
#include "FormSetupMain.h"
#include "FormSetupMainCommands.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameTreeSystemView.h"
#include "KYVFilter.h"
#include "KYVFilterSet.h"
#include "KYVIdentifiers.h"
#include "KYVIDSelectForm.h"
#include "Latin1.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "ModalResult.h"
#include "MProperty.h"
#include "MSystem.h"
#include "NoticeForm.h"
#include "PingForm.h"
#include "ProgressForm.h"
#include "TestFolders.h"
#include "XMLFile.h"
#include "support/RalmoFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Runs the main window's commands by the names of their actions and checks what they leave in the
// model, in the active frame and in the texts shown to the user. A test builds its networks,
// selects a subject with Select(), queues answers in `hooks` and then calls Run(); the answers
// have to be queued first, because a command asks for them while Run() is still going. Enabled()
// and EnabledActions() have the action list apply its rules again before they read a state, so the
// result fits the present selection. The texts in `hooks` pile up during a test, so checks look at
// the last one or at those added since a noted count.
class CommandsTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        Main().show();
    }
    // Brings this one action up to date before reading it. An unknown name returns false but also
    // records a failure, so a test that expects a disabled command cannot pass because of a
    // misspelt name.
    bool Enabled(const char* name)
    {
        QAction* action = Main().ActionList1->Find(name);
        EXPECT_NE(action, nullptr) << name;
        if (action == nullptr)
            return false;
        Main().ActionList1->Update(action);
        return action->isEnabled();
    }
    // Returns the object names as a sorted set, so the order in which the actions were registered
    // does not matter to a comparison.
    std::set<std::string> EnabledActions()
    {
        Main().ActionList1->UpdateAll();
        std::set<std::string> names;
        for (QAction* action : Main().ActionList1->Actions())
            if (action->isEnabled())
                names.insert(ToStdString(action->objectName()));
        return names;
    }
    void Run(const char* name) { Main().ActionList1->Execute(name); }
    // Selects in the tree once it shows the model's latest state.
    void Select(const std::string& id, const std::string& frame)
    {
        Main().MTreeSystemView1->Refresh();
        Main().MTreeSystemView1->Refresh();
        Main().SelectSubject(id, frame);
    }
    void SelectModem(TMModem& modem) { Select(modem.GetID(), ""); }
    int Count(const std::string& text) const
    {
        const auto texts = hooks->Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_F(CommandsTest, EveryCommandIsRegisteredWithItsRow)
{
    // One command as the user meets it. All texts are compared exactly, including the "&" that
    // marks the access key; an empty shortcut or hint means that the action must have none.
    struct Row {
        const char* name;
        const char* category;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    const Row rows[] = {
        {"EditCopy1", "Edit", "&Copy", "Ctrl+C", ""},
        {"EditPaste1", "Edit", "&Paste", "Ctrl+V", ""},
        {"ModemAddLink", "Modem", "Add &link", "Ctrl+L", ""},
        {"ModemAdd", "Modem", "&Add modem using hardware", "", "Add a modem by connecting your hardware"},
        {"ModemNew", "Modem", "Add &modem using default settings", "Ctrl+M",
         "Create a new modem in the current network and copy settings from default modem settings"},
        {"ModemProperties", "Modem", "Modem &properties", "Ctrl+P", ""},
        {"ModemDelete", "Modem", "&Delete Modem", "Ctrl+D", ""},
        {"TestLocalStatus", "Test", "&Local modem status", "", ""},
        {"TestPingAll", "Test", "&KYV Radio connections", "", "Attempt to contact all modems through the master modem's radio"},
        {"TestPingAllCustom", "Test", "C&ustom connections", "", ""},
        {"ModemPing", "Modem", "KYV &Ping", "Ctrl+I", ""},
        {"TestMonitor", "Test", "Monitoring...", "", ""},
        {"LinkDelete", "Link", "Delete link", "", ""},
        {"LinkProperties", "Link", "Properties", "", ""},
        {"NetworkCalculateRoutes", "Network", "Calculate routes", "", ""},
        {"NetworkSetMode", "Network", "NetworkSetMode", "", ""},
        {"NetworkDiff", "Network", "Diff", "", ""},
        {"ModemDetect", "Modem", "Detect", "", ""},
        {"ModemName", "Modem", "Change name", "", ""},
        {"ModemSetMaster", "Modem", "Set as master", "", ""},
        {"ModemCopyToDefaults", "Modem", "Copy to defaults", "", ""},
        {"ModemDuplicate", "Modem", "Duplicate", "", ""},
        {"Connect", "", "Connection...", "", ""},
        {"LinkReverse", "Link", "Reverse", "", ""},
        {"SystemName", "System", "Change System Name", "", ""},
        {"NetworkChangeSetting", "Network", "&Change a radio setting", "", ""},
        {"ModemReplace", "Modem", "&Replace modem", "", ""},
        {"NetworkProtocol", "Network", "Select Protocol", "", ""},
        {"NetworkChangeID", "Network", "Change ID", "", ""},
        {"NetworkName", "Network", "Change network name", "", ""},
        {"NetworkDuplicate", "Network", "Duplicate Network", "", ""},
        {"ToolsFrequencyChange", "", "Transparent network Frequency change", "", ""},
        {"ToolsCheckIDUniqueness", "", "Check ID uniqueness", "",
         "If you have created networks with the duplicate network method before Tirax KYV PC V2.0.5, you need to run "
         "this tool to fix your system file"},
        {"NetworkChangeMultiple", "Network", "Change a setting to all modems", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* action = Main().ActionList1->Find(row.name);
        // Ends the whole test at a missing command, since the lines below use the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(ToStdString(action->text()), row.caption);
        EXPECT_EQ(ToStdString(action->property("category").toString()), row.category);
        // QKeySequence writes its portable form by default, so "Ctrl+C" matches whatever the
        // language of the desktop.
        EXPECT_EQ(ToStdString(action->shortcut().toString()), row.shortcut);
        EXPECT_EQ(ToStdString(action->statusTip()), row.hint);
    }
    // Being hidden is separate from being disabled: NetworkChangeMultiple is listed here, yet the
    // next test finds it enabled even with no network.
    for (const char* hidden : {"LinkProperties", "NetworkChangeSetting", "NetworkChangeMultiple", "FileSaveModem"})
        EXPECT_TRUE(IsHiddenCommand(Main().ActionList1->Find(hidden))) << hidden;
}

TEST_F(CommandsTest, EnabledActionsFollowTheirRules)
{
    // No network, nothing modified.
    ASSERT_FALSE(System().IsModified());
    // The whole set is compared, so a command that becomes enabled in this state by mistake fails
    // the test just as a missing one does.
    EXPECT_EQ(EnabledActions(),
              (std::set<std::string>{"FileOpen", "FileNewNetwork", "FileNewSystem", "SystemName", "EditPreferences",
                                     "ToolsCheckIDUniqueness", "NetworkChangeMultiple", "EditCopy1", "EditPaste1"}));

    // The save rule: a change enables it, a save disables it, the next change enables it again.
    TMNetwork& north = AddNetwork("North", 2);
    north.GetModem(0)->SetName("First");
    EXPECT_TRUE(Enabled("FileSaveSystem"));
    hooks->QueueFile(programFolder->File("north.vrx"));
    ASSERT_TRUE(Main().SaveSystemAs(&System(), programFolder->File("north.vrx")));
    EXPECT_FALSE(Enabled("FileSaveSystem"));
    // A name other than "First", so that there is a real change since the save.
    north.GetModem(0)->SetName("Second");
    EXPECT_TRUE(Enabled("FileSaveSystem"));

    // Add link: the drawing frame active, two modems and a selected modem.
    SelectModem(*north.GetModem(1));
    EXPECT_FALSE(Enabled("ModemAddLink")); // the modem view is active
    Main().MTreeSystemView1->ShowFrame("MGraphicalNetworkView1", north.GetID());
    EXPECT_TRUE(Enabled("ModemAddLink"));
    // Leaves one modem. Selecting it and showing the drawing again restores the other two
    // conditions, so the number of modems is the only one that can still disable the command.
    ASSERT_TRUE(north.DeleteModem(north.GetModem(1)->GetID()));
    Select(north.GetModem(0)->GetID(), "");
    Main().MTreeSystemView1->ShowFrame("MGraphicalNetworkView1", north.GetID());
    EXPECT_FALSE(Enabled("ModemAddLink")); // one modem left

    // New modem needs the drawing or the modem list frame.
    Select(north.GetID(), "MPropertyNetworkView1");
    EXPECT_FALSE(Enabled("ModemNew"));
    Select(north.GetID(), "MListNetworkView1");
    EXPECT_TRUE(Enabled("ModemNew"));
    // These are disabled even here, with a network selected and its modem list active.
    for (const char* stays : {"FileCloseSystem", "FileNewNetworkWizard", "NetworkSetMode"})
        EXPECT_FALSE(Enabled(stays)) << stays;
}

TEST_F(CommandsTest, PopupMenuShowsOnlyWithASelectedNetwork)
{
    // Prepares the menu for the present selection and returns the names of its visible items in
    // menu order. QAction::isVisible() is the item's own flag, so the menu does not have to be
    // opened for this.
    auto shown = [this] {
        Main().PreparePopupMenu();
        std::vector<std::string> items;
        for (QAction* item : Main().mnuPopupMenu->actions())
            if (!item->isSeparator() && item->isVisible())
                items.push_back(ToStdString(item->objectName()));
        return items;
    };
    AddNetwork("North", 2);
    // Without a current tree item no network is selected, although one exists in the system.
    Main().MTreeSystemView1->TreeView1->setCurrentItem(nullptr);
    EXPECT_TRUE(shown().empty());
    SelectModem(*System().GetNetwork(0)->GetModem(1));
    EXPECT_EQ(shown(), (std::vector<std::string>{"ModemPing", "ModemDelete", "ModemName", "ModemSetMaster",
                                                 "ModemDuplicate", "ModemProperties", "ModemCopyToDefaults",
                                                 "ModemReplace", "ModemAdd", "FileSaveModem"}));
    // Takes hidden items too, because the item for a new modem with default settings is not among
    // the visible ones above. The popup captions have two spaces after "Add", where the commands'
    // own captions have one, so the search would not find the latter.
    std::vector<std::string> captions;
    for (QAction* item : Main().mnuPopupMenu->actions())
        captions.push_back(ToStdString(item->text()));
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Add  &modem using default settings"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "&Add  modem using hardware"), captions.end());
}

TEST_F(CommandsTest, NewSystemNetworkAndModem)
{
    Run("FileNewNetwork");
    ASSERT_EQ(System().GetNetworkCount(), 1);
    TMNetwork* network = System().GetNetwork(0);
    // A new network gets this ID without asking for one.
    EXPECT_EQ(network->GetNetID(), "TiraxNet");

    Select(network->GetID(), "MListNetworkView1");
    Run("ModemNew");
    Run("ModemNew");
    ASSERT_EQ(network->GetModemCount(), 2);
    // The first modem added becomes the master, and the second leaves that as it is.
    EXPECT_EQ(network->GetMaster(), network->GetModem(0));

    // Without a selected network: the information.
    Main().MTreeSystemView1->TreeView1->setCurrentItem(nullptr);
    // The command needs the modem list frame, so that frame is shown directly while the tree has
    // nothing selected. What then stops the command is the missing selection, and it says so.
    Main().MTreeSystemView1->ShowFrame("MListNetworkView1", network->GetID());
    Run("ModemNew");
    EXPECT_TRUE(Said("No network selected"));
    EXPECT_EQ(network->GetModemCount(), 2);

    // New system: Cancel keeps everything, No clears.
    hooks->QueueYesNoCancel(mrCancel);
    Run("FileNewSystem");
    // Cancel stops the command before anything is cleared; with No, below, it goes on without
    // saving.
    EXPECT_EQ(System().GetNetworkCount(), 1);
    hooks->QueueYesNoCancel(mrNo);
    Run("FileNewSystem");
    EXPECT_EQ(System().GetNetworkCount(), 0);
}

TEST_F(CommandsTest, DeleteModemRefusesTheMasterAndAsksForOthers)
{
    TMNetwork& north = AddNetwork("North", 3);
    // Differs from the name "North", because the question before a deletion names the network by
    // this ID.
    north.SetNetID("NORTHID");
    int changes = 0;
    TMModem* master = north.GetMaster();
    ASSERT_NE(master, nullptr);

    // The master: the information, nothing deleted, no change signalled.
    System().MarkSaved();
    SelectModem(*master);
    Run("ModemDelete");
    // The comparison is exact, down to the line break in the middle and the space at the end.
    EXPECT_EQ(hooks->Texts().back(),
              "Modem M1 is the master modem.\nNew master must be set before deleting this modem ");
    EXPECT_EQ(north.GetModemCount(), 3);
    // The system was marked as saved just before, so this shows that a refused deletion does not
    // count as a change.
    EXPECT_FALSE(System().IsModified());

    // Cancel keeps it; OK deletes it, and the tree moves to the modem list.
    TMModem* third = north.GetModem(2);
    SelectModem(*third);
    hooks->QueueOkCancel(false);
    Run("ModemDelete");
    // The modem has to survive Cancel, because the second run below deletes this same, still
    // selected modem.
    EXPECT_EQ(north.GetModemCount(), 3);
    EXPECT_EQ(hooks->Texts().back(), "Are you sure you want to delete modem named M3, which is part of the network NORTHID?");
    hooks->QueueOkCancel(true);
    Run("ModemDelete");
    EXPECT_EQ(north.GetModemCount(), 2);
    // The selection must not go on naming a modem that no longer exists.
    EXPECT_EQ(Main().GetSelectedModemID(), "");
    EXPECT_EQ(FrameName(Main().GetActiveFrame()), "MListNetworkView1");
    (void)changes;
}

TEST_F(CommandsTest, NameChecksShowTheirMessages)
{
    TMNetwork& north = AddNetwork("North", 2);
    TMModem& modem = *north.GetModem(1);
    SelectModem(modem);
    const std::string oldNetID = north.GetNetID();
    using Texts = std::vector<std::string>;
    // An input that is refused, and the messages that must follow the question, in this order and
    // with no others.
    struct Case {
        const char* action;
        const char* input;
        Texts said;
    };
    // Only spaces count as an empty modem name. "ABCDEFG|H" has nine characters and also a sign
    // that may be illegal, but only the length is reported; "AB/C" is short enough and so reaches
    // the check of its characters. A system name can bring several messages for one input: "<x>"
    // gives the same one three times, and an empty name gives two different ones.
    const Case cases[] = {
        {"ModemName", "a:b", {"Not a legal name"}},
        {"ModemName", "   ", {"Modem name cannot be empty"}},
        {"SystemName", "<x>", Texts(3, "Not a legal name")},
        {"SystemName", "", {"System name cannot be empty", "Not a legal name"}},
        {"NetworkChangeID", "ABCDEFG|H", {"Max length is 8 characters"}},
        {"NetworkChangeID", "", {"Network ID cannot be empty"}},
        {"NetworkChangeID", "AB/C", {"Not a legal network ID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.input);
        const size_t before = hooks->Texts().size();
        hooks->QueueInput(std::string(c.input));
        Run(c.action);
        const auto texts = hooks->Texts();
        // The first text a command adds is its question, so the messages start one place after
        // `before`. With 4 texts before and one message, index 4 is the question and index 5 the
        // message.
        EXPECT_EQ(Texts(texts.begin() + static_cast<long>(before) + 1, texts.end()), c.said);
    }
    // None of the refused inputs may have reached the model.
    EXPECT_EQ(modem.GetName(), "M2");
    EXPECT_EQ(north.GetNetID(), oldNetID);
    EXPECT_NE(System().GetName(), "<x>");

    // Accepted texts.
    hooks->QueueInput(std::string("  Relay 2 "));
    Run("ModemName");
    // The spaces around the input are cut off before it is stored.
    EXPECT_EQ(modem.GetName(), "Relay 2");
    hooks->QueueInput(std::string("NORTH1"));
    Run("NetworkChangeID");
    EXPECT_EQ(north.GetNetID(), "NORTH1");
    hooks->QueueInput(std::string("Plant"));
    Run("SystemName");
    EXPECT_EQ(System().GetName(), "Plant");
    // This text is refused as a system name although it holds no special sign, so the name stays
    // "Plant".
    hooks->QueueInput(std::string("Unnamed system"));
    Run("SystemName");
    EXPECT_EQ(System().GetName(), "Plant");
    EXPECT_EQ(hooks->Texts().back(), "Not a legal name");
    hooks->QueueInput(std::string("a|b"));
    Run("NetworkName"); // any text
    EXPECT_EQ(north.GetName(), "a|b");
}

TEST_F(CommandsTest, ReverseLinkShowsWhyItIsRefused)
{
    TMNetwork& north = AddNetwork("North", 3);
    TMModem* master = north.GetModem(0);
    TMModem* second = north.GetModem(1);
    TMModem* third = north.GetModem(2);
    // Receives the link that AddLink() creates. The two calls build a chain from the master over
    // the second modem to the third.
    TMLink* intoSecond = nullptr;
    ASSERT_EQ(north.AddLink(master, second, &intoSecond), TMNetwork::lrDone);
    TMLink* secondToThird = nullptr;
    ASSERT_EQ(north.AddLink(second, third, &secondToThird), TMNetwork::lrDone);

    // Reversed, the link would run into the master.
    EXPECT_FALSE(ReverseNetworkLink(north, *intoSecond));
    EXPECT_EQ(hooks->Texts().back(), "Master cannot have incoming links");
    // Third -> second would give the second a second incoming link.
    EXPECT_FALSE(ReverseNetworkLink(north, *secondToThird));
    EXPECT_EQ(hooks->Texts().back(), "Only one incoming link per modem allowed.");
    // Once the second has no incoming link, the reversal goes through.
    north.RemoveLink(intoSecond->GetID());
    EXPECT_TRUE(ReverseNetworkLink(north, *secondToThird));
    // The link now runs from the third modem to the second, which could take it because its only
    // incoming link was removed.
    EXPECT_NE(north.GetLinkBetween(third->GetID(), second->GetID()), nullptr);

    // Results 1 to 3 have their own texts; 4 and 255 stand for the rest, which share a general
    // one.
    const std::pair<uint8_t, const char*> texts[] = {{1, "Cannot create duplicate links!"},
                                                     {2, "Master cannot have incoming links"},
                                                     {3, "Only one incoming link per modem allowed."},
                                                     {4, "Cannot create this link"},
                                                     {255, "Cannot create this link"}};
    for (const auto& [result, text] : texts)
        EXPECT_EQ(ReverseLinkRefusal(result), text);
}

TEST_F(CommandsTest, DuplicateAndCopyToDefaults)
{
    TMNetwork& north = AddNetwork("North", 2);
    TMModem& modem = *north.GetModem(1);
    // The copy is placed 10 further in both directions, so 40 and 50 become 50 and 60, and it does
    // not cover its original in the drawing.
    modem.SetX(40);
    modem.SetY(50);
    SelectModem(modem);
    Run("ModemDuplicate");
    ASSERT_EQ(north.GetModemCount(), 3);
    TMModem& copy = *north.GetModem(2);
    EXPECT_EQ(copy.GetName(), "Copy of M2");
    EXPECT_EQ(copy.X, 50);
    EXPECT_EQ(copy.Y, 60);
    EXPECT_EQ(copy.GetRoleText(), "Substation");
    // Links and the tree find modems by their IDs, so a copy must get one of its own.
    EXPECT_NE(copy.GetID(), modem.GetID());

    SelectModem(modem);
    Run("ModemCopyToDefaults");
    // The default modem takes over the settings, here checked by the address, but keeps its fixed
    // name instead of becoming "M2".
    EXPECT_EQ(north.GetDefaultModem()->GetName(), "Default Modem Settings");
    EXPECT_EQ(north.GetDefaultModem()->GetAddress(), modem.GetAddress());
}

TEST_F(CommandsTest, SetAsMasterDemotesTheOldMaster)
{
    TMNetwork& north = AddNetwork("North", 2);
    TMNetwork& south = AddNetwork("South", 1);
    TMModem* oldMaster = north.GetMaster();
    TMModem* second = north.GetModem(1);
    // Called directly rather than through the command, to check the roles on their own.
    SetModemAsMaster(north, second);
    EXPECT_EQ(north.GetMaster(), second);
    EXPECT_EQ(second->GetRole(), mrMaster);
    // The old master becomes a repeater here even though no link was added behind it.
    EXPECT_EQ(oldMaster->GetRole(), mrRepeater);

    // A modem of another network: the master is demoted and the network keeps none.
    SetModemAsMaster(north, south.GetModem(0));
    EXPECT_EQ(north.GetMaster(), nullptr);
    EXPECT_EQ(second->GetRole(), mrRepeater);
    // Only the first network's master was demoted; the modem that was passed in is still a master.
    EXPECT_EQ(south.GetModem(0)->GetRole(), mrMaster);
}

TEST_F(CommandsTest, SelectProtocolTellsAboutAnotherEntryFormat)
{
    TMNetwork& north = AddNetwork("North", 1);
    Select(north.GetID(), "");
    Run("NetworkProtocol");
    EXPECT_EQ(hooks->Texts().back(), "Modem does not seem to support filters");

    // A master with every filter slot's parameters supports filters.
    TMModem* master = north.GetMaster();
    // Asking for a property by its number is enough for the modem to hold it. The numbers lie in
    // three runs, for headers, lines and names, and slot n is the n-th entry of each, so the loop
    // touches three properties per slot.
    for (int slot = 0; slot < ModemParameter::FilterSlots; ++slot)
        for (uint16_t first : {ModemParameter::FilterHeader, ModemParameter::FilterLines, ModemParameter::FilterName})
            master->GetProperty(static_cast<uint16_t>(first + slot));
    ASSERT_TRUE(master->SupportsFilters());
    std::string preselected;
    int entryKind = 1;
    // Answers in place of the protocol dialog: it notes which name was offered, fills in the
    // choice and returns true for "accepted". It uses `preselected` and `entryKind` by reference,
    // so both have to exist for as long as the hook can be called.
    Main().ChooseProtocol = [&](const std::string& name, TKYVFilterSet& chosen) {
        preselected = name;
        chosen.Name = "Hex protocol";
        chosen.EntryKind = static_cast<uint8_t>(entryKind);
        return true;
    };
    const size_t before = hooks->Texts().size();
    Run("NetworkProtocol");
    EXPECT_EQ(preselected, "Protocol");
    // The first run changes the entry kind to 1 and brings exactly one message. The second run
    // chooses kind 1 again, and the count stays the same.
    ASSERT_EQ(hooks->Texts().size(), before + 1);
    EXPECT_EQ(hooks->Texts().back(),
              "The protocol you have selected uses different terminal \r\naddress representation than the previously "
              "\r\nselected protocol. \r\nPlease make sure your terminal addresses are \r\ncorrect, and re-enter them "
              "if necessary.");
    EXPECT_EQ(north.GetFilterSet()->Name, "Hex protocol");
    EXPECT_EQ(master->GetFilterName(), "Hex protocol");
    // The same format again: no message.
    Run("NetworkProtocol");
    EXPECT_EQ(hooks->Texts().size(), before + 1);
}

// Every command that changes the system, run on a saved one, enables Save again and has Exit
// ask before the change is lost.
TEST_F(CommandsTest, EveryCommandThatChangesTheSystemAsksToBeSaved)
{
    constexpr uint16_t kDataBits = 0x1203; // 1.515, choices "7" and "8"
    // Holds the saved system and the files to import. It is declared before the steps that use it,
    // so it exists until the last case has run.
    TTempFolder folder;
    using Step = std::function<void(TMNetwork&)>;
    const Step nothing = [](TMNetwork&) {};
    auto selectNetwork = [this](TMNetwork& north) { Select(north.GetID(), ""); };
    // The steps take an index instead of a modem, because each case builds its network anew and a
    // pointer kept in the table would belong to none of them.
    auto selectModem = [this](int index) { return [this, index](TMNetwork& north) { SelectModem(*north.GetModem(index)); }; };
    // The drawing view with the link from the modem at `from` to the one at `to` selected.
    auto selectLink = [this](int from, int to) {
        return [this, from, to](TMNetwork& north) {
            // The drawing has to be shown first, since the link object is looked up in its panel.
            Main().MTreeSystemView1->ShowFrame("MGraphicalNetworkView1", north.GetID());
            TDrawPanel& panel = *Main().MGraphicalNetworkView1->DrawPanel1;
            panel.ActiveLinkObject = panel.GetLinkObject(north.GetModem(from)->GetID(), north.GetModem(to)->GetID());
            // A failure here leaves only this lambda, not the test: the case goes on without an
            // active link.
            ASSERT_NE(panel.ActiveLinkObject, nullptr);
            panel.bLinkActive = true;
        };
    };
    auto answer = [this](const std::string& text, const Step& select) {
        // Copies the text and the selecting step, because the temporaries they come from are gone
        // by the time the case runs.
        return [this, text, select](TMNetwork& north) {
            select(north);
            hooks->QueueInput(text);
        };
    };
    // Opening that file asks whether to take it into the system.
    auto import = [this](const std::string& path) {
        // The path is fixed while the table is built, before the file exists; the `before` step of
        // the same case writes it.
        return [this, path](TMNetwork& north) {
            Select(north.GetID(), "");
            hooks->QueueFile(path);
            hooks->QueueYesNo(true);
        };
    };
    // Handles modal windows while a command is blocked in them. A handler must be given with
    // Then() before the command starts; windows without one are counted and checked at the end.
    ModalDriver driver;
    // Route calculation reports in the progress window and waits for its Ok.
    QTimer progressOk;
    // Run() does not return until the progress window is closed, so the click has to come from a
    // timer that fires inside that window's own event loop. The button is pressed only once it is
    // enabled, that is, when the calculation lets it be.
    QObject::connect(&progressOk, &QTimer::timeout, [] {
        if (ProgressForm != nullptr && ProgressForm->isVisible() && ProgressForm->OkButton()->isEnabled())
            ProgressForm->OkButton()->click();
    });
    progressOk.start(5);
    // One command with what it needs. `before` sets up whatever would itself count as a change, so
    // that it is part of the saved state; `prepare` may only select and queue answers, since the
    // loop rejects a case that is modified before its command runs.
    const struct {
        const char* name;
        Step before; // in the system as it is saved
        Step prepare; // after the save: selection and answers
        const char* action;
    } cases[] = {
        {"New network", nothing, nothing, "FileNewNetwork"},
        {"Delete network", nothing, [&](TMNetwork& north) { selectNetwork(north); hooks->QueueOkCancel(true); },
         "FileDeleteNetwork"},
        {"Change system name", nothing, answer("Plant 2", nothing), "SystemName"},
        {"New modem", nothing, [this](TMNetwork& north) { Select(north.GetID(), "MListNetworkView1"); }, "ModemNew"},
        {"Delete modem", nothing, [&](TMNetwork& north) { selectModem(3)(north); hooks->QueueOkCancel(true); },
         "ModemDelete"},
        {"Change modem name", nothing, answer("Renamed", selectModem(1)), "ModemName"},
        {"Set as master", nothing, selectModem(1), "ModemSetMaster"},
        {"Copy to defaults", nothing, selectModem(1), "ModemCopyToDefaults"},
        {"Duplicate modem", nothing, selectModem(1), "ModemDuplicate"},
        {"Delete link", nothing, selectLink(0, 1), "LinkDelete"},
        {"Reverse link", nothing, selectLink(2, 3), "LinkReverse"},
        {"Calculate routes",
         [](TMNetwork& north) {
             // The calculation needs a master with a filter. It is given before the save, so that
             // only the calculated routes can enable Save.
             TKYVFilterSet protocol;
             protocol.Name = "Protocol";
             protocol.AddFilter(std::make_unique<TKYVFilter>());
             north.GetMaster()->GetFilterSet()->Assign(&protocol);
         },
         selectNetwork, "NetworkCalculateRoutes"},
        {"Connection",
         nothing,
         [&](TMNetwork& north) {
             selectNetwork(north);
             // Types a new timeout before pressing OK, so that the dialog is not merely confirmed
             // unchanged.
             driver.Then([](QWidget*) {
                 ConnectForm->LabeledEditTimeout->setText("4321");
                 ConnectForm->ButtonOK->click();
             });
         },
         "Connect"},
        {"Select protocol",
         [](TMNetwork& north) {
             // Without these parameters the command would only report that the modem does not
             // support filters, and nothing would change.
             for (int slot = 0; slot < ModemParameter::FilterSlots; ++slot)
                 for (uint16_t first : {ModemParameter::FilterHeader, ModemParameter::FilterLines, ModemParameter::FilterName})
                     north.GetMaster()->GetProperty(static_cast<uint16_t>(first + slot));
         },
         [&](TMNetwork& north) {
             selectNetwork(north);
             // Changes only the name and leaves the entry kind alone, so the message about another
             // terminal format plays no part here.
             Main().ChooseProtocol = [](const std::string&, TKYVFilterSet& chosen) {
                 chosen.Name = "Other protocol";
                 return true;
             };
         },
         "NetworkProtocol"},
        {"Change network ID", nothing, answer("Plant", selectNetwork), "NetworkChangeID"},
        {"Choose the network ID it has", nothing, answer("TiraxNet", selectNetwork), "NetworkChangeID"},
        {"Change network name", nothing, answer("South", selectNetwork), "NetworkName"},
        {"Duplicate network", nothing, answer("North copy", selectNetwork), "NetworkDuplicate"},
        {"Check ID uniqueness with repairs",
         [](TMNetwork& north) { north.GetModem(3)->SetID(north.GetModem(2)->GetID()); },
         [&](TMNetwork&) { driver.Then([](QWidget*) { NoticeForm->Button1->click(); }); }, "ToolsCheckIDUniqueness"},
        {"Change a setting to all modems",
         [](TMNetwork& north) {
             // Every modem starts with "8", so choosing "7" below is a real change for each of
             // them.
             for (auto modem = north.ModemsBegin(); modem != north.ModemsEnd(); ++modem)
                 (*modem)->GetProperty(kDataBits)->LoadValue("8");
         },
         [&](TMNetwork& north) {
             selectNetwork(north);
             driver.Then([](QWidget* window) {
                 TKYVIDSelectForm& form = *KYVIDSelectForm;
                 // The order matters: the parameter is set, its change handler is called, and only
                 // then is "7" looked up among the values that belong to it. findText() gives -1
                 // for a missing text, which would leave the box without a choice.
                 form.ComboBoxParameter->setCurrentIndex(
                     form.ComboBoxParameter->findText(ToQString(TKYVIdentifiers::GetIdName(kDataBits))));
                 form.ComboBoxParameterChange();
                 form.ComboBoxValue->setCurrentIndex(form.ComboBoxValue->findText("7"));
                 form.Button1Click();
                 window->close();
             });
             hooks->QueueYesNo(true); // really set it
         },
         "NetworkChangeMultiple"},
        {"Import a network file",
         [&](TMNetwork& north) {
             // The network is written out as a file of its own, and importing it brings it into
             // the same system a second time.
             TXMLFile file;
             north.SaveToXML(file.AddNode("Network"));
             folder.WriteFile("network.vrx", file.strGetAsText());
         },
         import(folder.File("network.vrx")), "FileOpen"},
        {"Import a modem file",
         [&](TMNetwork& north) {
             TXMLFile file;
             // As above, with a single modem as the root of the file.
             north.GetModem(1)->SaveToXML(file.AddNode("Modem"));
             folder.WriteFile("modem.vrx", file.strGetAsText());
         },
         import(folder.File("modem.vrx")), "FileOpen"},
        {"Import a version 1.0 network file",
         [&](TMNetwork&) { folder.WriteFile("old.vrn", "[NETWORK]\r\nNetID=Old\r\nModems=MODEM\r\n[MODEM]\r\nName=Lone\r\n"); },
         import(folder.File("old.vrn")), "FileOpen"},
        {"Import a version 1.0 modem file",
         [&](TMNetwork&) { folder.WriteFile("old.vrm", "[MODEM]\r\nName=Lone\r\n"); }, import(folder.File("old.vrm")),
         "FileOpen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with new forms and a new interaction object, so no selection, queued
        // answer or recorded call carries over. The steps in the table therefore go through Main()
        // and `hooks` when they run and keep no reference to the window or the answers of an
        // earlier case.
        CreateForms("");
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        Main().show();
        // Four modems, M1 the master; M1 -> M2 and M3 -> M4; a network ID not chosen yet.
        TMNetwork& north = AddNetwork("North", 4);
        north.SetNetID("TiraxNet");
        // Together with the ID "TiraxNet" this serves the case that enters the same ID again: the
        // text stays equal, but the ID now counts as chosen, and that alone must enable Save.
        north.SetNetIDSelected(false);
        ASSERT_EQ(north.AddLink(north.GetModem(0), north.GetModem(1), nullptr), TMNetwork::lrDone);
        ASSERT_EQ(north.AddLink(north.GetModem(2), north.GetModem(3), nullptr), TMNetwork::lrDone);
        // Places the modems at x = 100, 180, 260 and 340. All but the master get a terminal, 0x11
        // to 0x13, so that there are addresses to calculate routes for.
        for (int m = 0; m < 4; ++m) {
            TMModem& modem = *north.GetModem(m);
            if (m > 0)
                modem.AddTerminal(static_cast<uint32_t>(0x10 + m));
            modem.SetX(100 + 80 * m); // placed, so that the drawing view moves nothing
            modem.SetY(100);
        }
        c.before(north);
        ASSERT_TRUE(Main().SaveSystemAs(&System(), folder.File("plant.vrx")));
        // Starting from a disabled Save is what gives the check after the command its meaning.
        ASSERT_FALSE(Enabled("FileSaveSystem"));

        c.prepare(north);
        // If the preparation alone had changed the system, the check after the command would pass
        // even when the command did nothing. Such a case is reported and left, and the others
        // still run.
        if (Enabled("FileSaveSystem")) {
            ADD_FAILURE() << "modified before the command ran";
            continue;
        }
        Run(c.action);
        EXPECT_TRUE(Enabled("FileSaveSystem"));
        // Cancel keeps the window open, so close() must return false. The answer is queued before
        // the call because the question comes up inside it.
        hooks->QueueYesNoCancel(mrCancel);
        EXPECT_FALSE(Main().close());
        const auto asked = CallsOf(ScriptedUserInteraction::CallKind::AskYesNoCancel);
        // Exactly one question may have been asked. An empty list fails here without ending the
        // test, so the next lines look at the first entry only if there is one.
        EXPECT_EQ(asked.size(), 1u);
        if (!asked.empty()) {
            EXPECT_NE(asked[0].text.find("has been changed"), std::string::npos);
        }
    }
    // No modal window came up in any case other than those a step had announced.
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(CommandsTest, DebugMenuSetsTheTraceMode)
{
    // The trace mode outlives this test, so it is noted here and put back at the end. The checks
    // between do not end the test early, so the last line is reached even after a failure.
    const uint8_t saved = DebugTraceMode();
    struct Case {
        bool on;
        bool timed;
        uint8_t mode;
    };
    // Timed decides first: with it checked the mode is 1, whether or not DebugOn is. Without it,
    // DebugOn gives 2, and neither gives 0.
    for (const Case& c : {Case{true, false, 2}, Case{true, true, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
        // setChecked() does not emit triggered(), so it can set the opposite state without running
        // the command. trigger() then flips the item to the wanted state and runs it, as a click
        // would.
        Main().DebugOn->setChecked(!c.on);
        Main().DebugOn->trigger(); // toggles to c.on
        Main().DebugTimed->setChecked(!c.timed);
        Main().DebugTimed->trigger();
        EXPECT_EQ(DebugTraceMode(), c.mode) << c.on << c.timed;
    }
    SetDebugTraceMode(saved);
}

// The shortcuts that the menus show, as texts ("Ctrl+D").
std::set<std::string> ShownShortcuts(const QList<QAction*>& items)
{
    std::set<std::string> shortcuts;
    for (QAction* item : items) {
        // A hidden item is skipped together with its submenu, so shortcuts that the user cannot
        // see are not collected.
        if (!item->isVisible())
            continue;
        if (item->menu() != nullptr) {
            // Goes down through submenus of any depth. The set keeps a shortcut once, even if
            // several menus show it.
            const std::set<std::string> inner = ShownShortcuts(item->menu()->actions());
            shortcuts.insert(inner.begin(), inner.end());
        } else if (!item->shortcut().isEmpty()) {
            shortcuts.insert(ToStdString(item->shortcut().toString()));
        }
    }
    return shortcuts;
}

TEST_F(CommandsTest, EveryShortcutAMenuShowsRunsItsCommandFromTheWindow)
{
    TMNetwork& north = AddNetwork("North", 3);
    // The windows of a command before (progress, dialogs) may have taken the activation along.
    auto activate = [this] {
        // The window system activates a window some time after the request, so this asks again on
        // every poll and gives up after 5 seconds. Without activation the key presses would not
        // reach the shortcuts.
        return QTest::qWaitFor(
            [this] {
                if (QApplication::activeWindow() == &Main())
                    return true;
                Main().activateWindow();
                return false;
            },
            5000);
    };
    // A text field for the Copy and Paste rows, which act on the control that has the focus. The
    // main window is its parent and deletes it.
    auto* edit = new QLineEdit(&Main());
    Main().statusBar()->addWidget(edit);
    edit->show();
    QTreeWidget* tree = Main().MTreeSystemView1->TreeView1;
    TMModem& second = *north.GetModem(1);
    // Selecting the modem brings up the modem view, so the drawing has to be shown after it. The
    // modem is then marked in the drawing as well.
    auto onDrawing = [this, &north, &second] {
        SelectModem(second);
        Main().MTreeSystemView1->ShowFrame("MGraphicalNetworkView1", north.GetID());
        Main().MGraphicalNetworkView1->SetActiveIcon(second.GetID());
    };
    // Saving asks for a file too and is recorded as the same kind of call, so only the calls with
    // the caption "Open" are counted.
    auto opened = [this] {
        int count = 0;
        for (const auto& call : CallsOf(ScriptedUserInteraction::CallKind::ChooseFile))
            count += call.fileChoice.caption == "Open" ? 1 : 0;
        return count;
    };
    const std::string savedAs = programFolder->File("keys.vrx");
    struct Row {
        const char* action;
        Qt::Key key;
        std::function<void()> arrange;
        // What the command leaves behind; empty where the window shows that already: then
        // that the command was run.
        std::function<bool()> ran;
    };
    // The radio test window opens modally: closed as soon as it shows.
    bool pinged = false;
    ModalDriver driver;
    driver.Then([&pinged](QWidget* window) {
        pinged = window == PingForm;
        window->close();
    });
    // The rows run in this order on one system and build on each other. Copy fills the clipboard
    // that Paste reads, and New takes the modems from 3 to 4 before Delete brings them back to 3,
    // which is also the count checked at the end.
    const Row rows[] = {
        {"FileOpen", Qt::Key_O, [] {}, [&opened] { return opened() == 1; }},
        {"FileSaveSystem", Qt::Key_S,
         [this, &north, &savedAs] {
             north.GetModem(0)->SetName("Renamed");
             hooks->QueueFile(savedAs);
         },
         [this] { return !System().IsModified(); }},
        {"FileNewNetwork", Qt::Key_N, [] {}, [this] { return System().GetNetworkCount() == 2; }},
        {"EditCopy1", Qt::Key_C,
         [edit] {
             edit->setText("copied");
             edit->selectAll();
             edit->setFocus();
         },
         [] { return QApplication::clipboard()->text() == "copied"; }},
        {"EditPaste1", Qt::Key_V,
         [edit] {
             // Empties the field, so that "copied" can only come back from the clipboard.
             edit->clear();
             edit->setFocus();
         },
         [edit] { return edit->text() == "copied"; }},
        {"ModemAddLink", Qt::Key_L, onDrawing, [this] { return Main().MGraphicalNetworkView1->DrawPanel1->bDrawFreeLine; }},
        {"ModemProperties", Qt::Key_P, onDrawing, nullptr},
        {"ModemNew", Qt::Key_M, [this, &north] { Select(north.GetID(), "MListNetworkView1"); },
         [&north] { return north.GetModemCount() == 4; }},
        {"ModemDelete", Qt::Key_D,
         [this, &north] {
             SelectModem(*north.GetModem(2));
             hooks->QueueOkCancel(true);
         },
         [&north] { return north.GetModemCount() == 3; }},
        {"ModemPing", Qt::Key_I, [] {}, [&pinged] { return pinged; }},
    };

    std::set<std::string> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        QAction* action = Main().ActionList1->Find(row.action);
        ASSERT_NE(action, nullptr);
        covered.insert(ToStdString(action->shortcut().toString()));
        ASSERT_TRUE(activate());
        // The usual place for the focus; a row that needs the text field moves it there in its own
        // `arrange`.
        tree->setFocus();
        row.arrange();
        // The effect must not be there yet, or finding it afterwards would prove nothing. Before
        // New, for example, there must not already be 4 modems. A row without `ran` passes.
        ASSERT_TRUE(!row.ran || !row.ran());
        // Pressed before the idle update has run: the rule is asked at the key press. The window
        // hands keys to its focused control first, as a real key press goes.
        int fired = 0;
        const auto counting = QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
        QTest::keyClick(Main().focusWidget(), row.key, Qt::ControlModifier);
        // Has to be disconnected in this round, because the lambda writes to `fired`, which ends
        // with it.
        QObject::disconnect(counting);
        EXPECT_TRUE(row.ran ? row.ran() : fired == 1);
    }
    // Compared in both directions: a shortcut that a menu shows but no row tests fails here, and
    // so does a tested one that no menu shows.
    std::set<std::string> shown = ShownShortcuts(Main().menuBar()->actions());
    Main().PreparePopupMenu();
    const std::set<std::string> popup = ShownShortcuts(Main().mnuPopupMenu->actions());
    shown.insert(popup.begin(), popup.end());
    EXPECT_EQ(shown, covered);

    // A command that its rule disables does not run from its key.
    ASSERT_TRUE(activate());
    tree->setFocus();
    tree->setCurrentItem(nullptr);
    // An OK is waiting, so if the key did run the command, the deletion would not be held up by
    // its question, and the text count or the modem count would give it away.
    hooks->QueueOkCancel(true);
    const size_t said = hooks->Texts().size();
    QTest::keyClick(Main().focusWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(hooks->Texts().size(), said);
    EXPECT_EQ(north.GetModemCount(), 3);
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(CommandsTest, MenusAndTheMainWindowPicture)
{
    AddNetwork("North", 3);
    SelectModem(*System().GetNetwork(0)->GetModem(1));
    // A fixed size, so that the saved picture does not depend on the size of the window before.
    Main().resize(886, 600);
    Main().show();
    std::vector<std::string> menus;
    for (QAction* item : Main().menuBar()->actions())
        menus.push_back(ToStdString(item->text()));
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&Network", "&Modem", "&Link", "Tools", "&Help"}));
    // Index 3 is "&Modem" in the list just checked.
    QMenu* modemMenu = Main().menuBar()->actions()[3]->menu();
    std::vector<std::string> items;
    for (QAction* item : modemMenu->actions())
        if (item->isVisible())
            items.push_back(item->isSeparator() ? "-" : ToStdString(item->text()));
    // Separators appear as "-", so the grouping is checked along with the order. The captions are
    // the menu's own: the item reads "&Delete", where the command's caption is "&Delete Modem".
    EXPECT_EQ(items, (std::vector<std::string>{"Add &link", "-", "Duplicate", "Change name", "Set as master",
                                               "Copy to defaults", "&Delete", "-", "&Replace modem", "KYV &Ping",
                                               "-", "Modem &properties"}));
    // Brings the enabled states in line with the selected modem before the picture is taken.
    Main().ActionList1->UpdateAll();
    SaveWidgetPicture(&Main(), "ralmo-main-window-commands");
    // popup() returns at once, unlike exec(), which would block here until the menu closes. The
    // short wait lets the event loop draw the menu before it is saved.
    modemMenu->popup(Main().mapToGlobal(QPoint(200, 30)));
    QTest::qWait(50);
    SaveWidgetPicture(modemMenu, "ralmo-modem-menu");
    modemMenu->hide();
}

} // namespace
