// The main window's network-wide tools through its action list: the dialogs they open and what
// they leave in the system. The modem work itself is tested against simulated modems.
#include "FormSetupMain.h"
#include "FormSetupMainCommands.h"
#include "FrameToDoView.h"
#include "KYVIDSelectForm.h"
#include "Latin1.h"
#include "MainThread.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTools.h"
#include "MSystem.h"
#include "ModalResult.h"
#include "NoticeForm.h"
#include "frmModemList.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <set>

namespace {

// Runs the network commands on networks built in memory and reads the result from the dialogs,
// from the texts recorded by the hooks and from the system's own objects. An action that opens a
// dialog does not return until the dialog closes, so the steps that read and close it are
// registered with a ModalDriver first; the tests that use one end by requiring that no other
// window appeared. Selection in the tree decides which network or modem a command works on, and
// some tests leave it out on purpose to see the command refuse.
class NetworkToolsWindowTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        Main().show();
    }
    // A set keeps a repeated ID once, so a size equal to the number of modems proves that all IDs
    // differ.
    static std::set<std::string> ModemIDs(TMNetwork& network)
    {
        std::set<std::string> ids;
        for (auto modem = network.ModemsBegin(); modem != network.ModemsEnd(); ++modem)
            ids.insert((*modem)->GetID());
        return ids;
    }
};

TEST_F(NetworkToolsWindowTest, CheckIDUniquenessShowsTheNoticeWithTheReport)
{
    TMNetwork& north = AddNetwork("North", 3);
    // Holds copies of the texts, because both runs show the same notice form and the second
    // replaces what the first displayed.
    struct Shown {
        std::string caption;
        std::string notice;
        std::string details;
    };
    // Makes one driver step that fills the given Shown. The step refers to the caller's object,
    // which must therefore live until the step has run.
    auto readAndClose = [](Shown& shown) {
        return [&shown](QWidget* window) {
            EXPECT_EQ(window, NoticeForm);
            shown.caption = ToStdString(NoticeForm->windowTitle());
            shown.notice = ToStdString(NoticeForm->LabelNotice->text());
            shown.details = ToStdString(NoticeForm->Memo1->toPlainText());
            SaveWidgetPicture(window, "ralmo-check-id-notice");
            // Comes last in the step, since it closes the notice and lets the action return.
            NoticeForm->Button1->click();
        };
    };
    Shown clean;
    Shown repaired;
    ModalDriver driver;
    driver.Then(readAndClose(clean)).Then(readAndClose(repaired));

    RunAction("ToolsCheckIDUniqueness");
    EXPECT_EQ(clean.notice, "The following duplicates were found and repaired.\nPlease save your system now.");
    // With distinct IDs there is nothing to list, so the report is empty.
    EXPECT_EQ(clean.details, "");
    EXPECT_EQ(clean.caption, "Notice");

    // Gives all three modems the ID of the first, which makes two duplicates of one original.
    const std::string shared = north.GetModem(0)->GetID();
    north.GetModem(1)->SetID(shared);
    north.GetModem(2)->SetID(shared);
    RunAction("ToolsCheckIDUniqueness");
    // Each later holder gets a line that names the first holder: M1 with M2, then M1 with M3. M2
    // and M3 are not reported against each other.
    EXPECT_EQ(repaired.details,
              "North-M1 had the same ID as North-M2\nNorth-M1 had the same ID as North-M3\n");
    EXPECT_EQ(ModemIDs(north).size(), 3u);
    // The first holder keeps the shared ID; only the later ones receive new IDs.
    EXPECT_EQ(north.GetModem(0)->GetID(), shared);
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(NetworkToolsWindowTest, CheckIDUniquenessRebuildsTheToDoListForTheNewIDs)
{
    TMNetwork& north = AddNetwork("North", 2);
    // Different names let the captions in the to-do list tell which modem an item has found.
    north.GetModem(0)->SetName("Pump 1");
    north.GetModem(1)->SetName("Pump 2");
    north.GetModem(1)->SetID(north.GetModem(0)->GetID());
    // Both modems must need synchronising, or the list would have no item for them to check.
    ASSERT_TRUE(north.GetModem(0)->IsSyncNeeded());
    ASSERT_TRUE(north.GetModem(1)->IsSyncNeeded());
    ShowPage(Main(), north.GetID(), "");
    // Counts the to-do buttons whose caption contains the text. A name that begins with another
    // one, such as "Pump 10", would be counted for "Pump 1" too, so the names used here must not
    // overlap.
    auto count = [this](const std::string& text) {
        int found = 0;
        for (QPushButton* button : Main().MToDoView1->Buttons())
            found += ToStdString(button->text()).find(text) != std::string::npos ? 1 : 0;
        return found;
    };
    // The checks that the renames and the pages started have run, and no other is on its way: both
    // items find the first holder of the shared ID.
    while (CheckSynchronize(500)) {
    }
    // Lets the widgets take in what the finished checks changed before the buttons are counted.
    QApplication::processEvents();
    // Pins down the state before the repair. Without it, the wait below could succeed on a list
    // that had been right from the start.
    ASSERT_EQ(count("Synchronize Pump 1"), 2);

    ModalDriver driver;
    driver.Then(ModalDriver::ClickButton("Button1"));
    RunAction("ToolsCheckIDUniqueness");
    // The list is rebuilt some time after the action returns, so the test waits up to ten seconds
    // for both counts to be one at the same moment; the count for Pump 1 falls from two to one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&count] { return count("Synchronize Pump 1") == 1 && count("Synchronize Pump 2") == 1; }, 10000))
        << count("Synchronize Pump 1") << " " << count("Synchronize Pump 2");
    EXPECT_EQ(driver.Unexpected(), 0);
    SaveWidgetPicture(&Main(), "ralmo-todo-after-id-repair");
}

TEST_F(NetworkToolsWindowTest, DuplicateNetworkSelectsAndNamesTheCopy)
{
    TMNetwork& north = AddNetwork("North", 3);
    // Links the modems in a chain, M1 to M2 to M3, so that the copy has two links whose ends can
    // be checked.
    ASSERT_EQ(north.AddLink(north.GetModem(0), north.GetModem(1), nullptr), TMNetwork::lrDone);
    ASSERT_EQ(north.AddLink(north.GetModem(1), north.GetModem(2), nullptr), TMNetwork::lrDone);
    // Taken before the command, to show afterwards that duplicating left the source's IDs alone.
    const std::set<std::string> sourceIDs = ModemIDs(north);
    SelectInTree(north.GetID());
    hooks->QueueInput(std::string("North copy"));
    RunAction("NetworkDuplicate");

    // Must hold before the network at index 1 is dereferenced; North is at index 0 and the copy
    // follows it.
    ASSERT_EQ(System().GetNetworkCount(), 2);
    TMNetwork& copy = *System().GetNetwork(1);
    EXPECT_EQ(copy.GetName(), "North copy");
    EXPECT_EQ(Main().GetSelectedNetworkID(), copy.GetID());
    EXPECT_NE(copy.GetID(), north.GetID());
    EXPECT_EQ(ModemIDs(north), sourceIDs);
    const std::set<std::string> copyIDs = ModemIDs(copy);
    ASSERT_EQ(copy.GetLinkCount(), 2);
    for (auto link = copy.LinksBegin(); link != copy.LinksEnd(); ++link) {
        // Both ends of a copied link must name modems of the copy. As the two sets of IDs are
        // shown below to have nothing in common, an end still pointing at a source modem would
        // fail here.
        EXPECT_EQ(copyIDs.count((*link)->GetModem1ID()), 1u);
        EXPECT_EQ(copyIDs.count((*link)->GetModem2ID()), 1u);
    }
    for (const std::string& id : copyIDs)
        EXPECT_EQ(sourceIDs.count(id), 0u);
}

TEST_F(NetworkToolsWindowTest, TheModemToReplaceComesFromTheModemListWhenNoneIsSelected)
{
    TMNetwork& north = AddNetwork("North", 3);
    TMNetwork& south = AddNetwork("South", 1);
    // A selected modem is found in the whole system, whatever network is selected.
    EXPECT_EQ(ModemToReplace(System(), &north, south.GetModem(0)->GetID(), *frmModemList), south.GetModem(0));
    // A modem given by its ID is returned without asking the user anything.
    EXPECT_TRUE(hooks->Calls().empty());

    std::vector<std::string> listed;
    ModalDriver driver;
    driver
        .Then([&listed](QWidget* window) {
            EXPECT_EQ(window, frmModemList);
            for (int i = 0; i < frmModemList->ListBox1->count(); ++i)
                listed.push_back(ToStdString(frmModemList->ListBox1->item(i)->text()));
            // Rows follow the network's modem order, so row 1 is the second modem, M2, which the
            // call below must return.
            frmModemList->ListBox1->item(1)->setSelected(true);
            frmModemList->Button1->click();
        })
        .Then(ModalDriver::ClickButton("Button2"));
    // An empty ID means that no modem is selected, so the list is offered, filled from the given
    // network only: South's modem does not appear in it.
    EXPECT_EQ(ModemToReplace(System(), &north, "", *frmModemList), north.GetModem(1));
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>{"Select the modem you wish to replace"});
    EXPECT_EQ(listed, (std::vector<std::string>{"M1", "M2", "M3"}));
    // Cancel: no modem.
    EXPECT_EQ(ModemToReplace(System(), &north, "", *frmModemList), nullptr);
    EXPECT_EQ(driver.Unexpected(), 0);

    // The command asks for the new hardware on the network's port; Cancel ends it.
    SelectInTree(north.GetModem(2)->GetID());
    // Answers the question for the new hardware with Cancel, so the command ends before it needs a
    // modem.
    hooks->QueueCustomButton(mrCancel);
    RunAction("ModemReplace");
    // Exactly one such question must exist before front() reads it.
    ASSERT_EQ(CallsOf(ScriptedUserInteraction::CallKind::AskCustomButton).size(), 1u);
    EXPECT_EQ(CallsOf(ScriptedUserInteraction::CallKind::AskCustomButton).front().caption, "Replace modem");
}

TEST_F(NetworkToolsWindowTest, ChangeASettingToAllModemsOpensTheProgramsDialog)
{
    ASSERT_NE(KYVIDSelectForm, nullptr);
    EXPECT_EQ(KYVIDSelectForm->parent(), &Main());
    TMNetwork& north = AddNetwork("North", 2);

    // A network that is not selected is not changed.
    RunAction("NetworkChangeMultiple");
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>{"No network selected"});

    SelectInTree(north.GetID());
    // Starts at a count no combo box can have, so a step that never ran cannot pass the comparison
    // below.
    int parameters = -1;
    ModalDriver driver;
    driver.Then([&parameters](QWidget* window) {
        EXPECT_EQ(window, KYVIDSelectForm);
        parameters = KYVIDSelectForm->ComboBoxParameter->count();
        // Closes the dialog without setting a value; the test needs only what the dialog offers.
        window->close();
    });
    // Declines the synchronisation, so the command does not go on to contact modems.
    hooks->QueueYesNo(false);
    RunAction("NetworkChangeMultiple");
    // The form receives the modems of the selected network, in the network's order.
    EXPECT_EQ(KYVIDSelectForm->Modems, (std::vector<TMModem*>{north.GetModem(0), north.GetModem(1)}));
    // The dialog offers one parameter for each property of the network's first modem.
    EXPECT_EQ(parameters, north.GetModem(0)->GetProperties().GetCount());
    // The question follows even though no value was set. It is read with back() because the
    // refusal from the first run is still at the front of the recorded texts.
    EXPECT_EQ(hooks->Texts().back(), "Sync all modems now?");
    EXPECT_EQ(driver.Unexpected(), 0);
}

// No ModalDriver is needed: without a selection the command ends at the message, before it opens a
// dialog.
TEST_F(NetworkToolsWindowTest, ChangeARadioSettingNeedsASelectedNetwork)
{
    AddNetwork("North", 2);
    RunAction("NetworkChangeSetting");
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>{"No network selected"});
}

} // namespace
