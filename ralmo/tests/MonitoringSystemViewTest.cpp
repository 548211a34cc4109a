// The monitoring settings view on the main window's system: the estimate, the general settings,
// easy and advanced polling, the three lists and their buttons, the import of triggers and
// actions, and the start of the monitoring program.
#include "ActionForm.h"
#include "FittedTextDelegate.h"
#include "FormSetupMain.h"
#include "FrameMonitoringSystemView.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMLogEntry.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MShellAction.h"
#include "MSystem.h"
#include "MWriteToFileAction.h"
#include "PollItemForm.h"
#include "TriggerForm.h"
#include "UpDown.h"
#include "support/RalmoFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <filesystem>
#include <fstream>

namespace {

// OK, and a dialog that stays open after it is cancelled, so that a refused entry fails the test
// instead of hanging it.
template <class Form>
void ClickOK(Form* form)
{
    form->ButtonOK->click();
    // The click has already been handled here, so a form that is still visible has refused the
    // entry.
    if (form->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        form->reject();
    }
}

// Works on the view inside the main window and on that window's system, so a test can change a
// setting through either side and check the other. CreateForms starts again with new forms in the
// middle of a test, after which references taken earlier to the view or the system must not be
// used.
class MonitoringSystemViewTest : public RalmoTest {
protected:
    TMMonitoringSystemView& View() const { return *Main().MMonitoringSystemView1; }
    TMMonitoringSettings& Settings() const { return System().GetMonitoringSettings(); }
    // As the tree's "Monitoring" node shows it: the view takes the system and refreshes.
    void Show() const { View().SetSubject(""); }
    static std::string Text(const QLabel* label) { return ToStdString(label->text()); }
    static std::string Text(const QLineEdit* edit) { return ToStdString(edit->text()); }
    // Rows count from 1, the first item, as the tests speak of them, while the model counts from
    // 0. Columns count from 0 in both.
    static std::string Cell(QTableView* grid, int row, int column)
    {
        return ToStdString(grid->model()->index(row - 1, column).data().toString());
    }
    // Takes the same row numbers as Cell, counted from 1. The list buttons act on this current
    // row, so a test selects before it clicks.
    static void Select(QTableView* grid, int row) { grid->setCurrentIndex(grid->model()->index(row - 1, 0)); }
    // Changing the check state sets off the view's own handling, as a user's tick does. A name
    // that is not in the list ticks nothing and reports nothing, so callers check the result.
    void Tick(const std::string& name)
    {
        QListWidget* list = View().CheckListBoxParameters;
        for (int i = 0; i < list->count(); ++i)
            if (ToStdString(list->item(i)->text()) == name)
                list->item(i)->setCheckState(Qt::Checked);
    }
    // A network of four modems with addresses 1 to 4, M1 the master, linked M1-M2, M2-M3, M2-M4.
    TMNetwork& LinkedNetwork(const std::string& name)
    {
        TMNetwork& network = AddNetwork(name, 4);
        for (int i = 0; i < 4; ++i)
            network.GetModem(i)->SetAddress(static_cast<uint16_t>(i + 1));
        TMLink* link = nullptr;
        network.AddLink(network.GetModem(0), network.GetModem(1), &link);
        network.AddLink(network.GetModem(1), network.GetModem(2), &link);
        network.AddLink(network.GetModem(1), network.GetModem(3), &link);
        return network;
    }
    // The settings take ownership of the action. The returned pointer is for reading its ID and is
    // valid while the settings hold the action.
    TMAction* AddShellAction(const std::string& name)
    {
        auto action = std::make_unique<TMShellAction>();
        action->SetName(name);
        action->SetCommand("/bin/true");
        return Settings().AddAction(std::move(action));
    }
    std::string PollSummary() const
    {
        std::string text;
        for (const TMPollItem& item : Settings().PollList)
            text += TKYVIdentifiers::PacketTypeName(item.CommandType) + " " +
                    TKYVIdentifiers::GetIdName(static_cast<uint16_t>(item.KYVID)) + " " + item.Value + ";";
        return text;
    }
};

TEST_F(MonitoringSystemViewTest, EstimateOfMemoryAndGraphLength)
{
    for (int i = 0; i < 4; ++i)
        AddNetwork("N" + std::to_string(i), 1);
    Settings().PollList.resize(200);
    Settings().DataCacheSize = 10000;
    Settings().MsgDelay = 7;
    Show();
    // 200 items times 10000 values times 16 bytes is 32000000 bytes, and divided by 1048576 that
    // is 30.5.
    EXPECT_EQ(Text(View().LabelMemoryUse), "Estimated total graphs RAM memory use: 30.5 MBytes");
    // 200 items times 10000 values times 7 seconds is 14000000 seconds, or 162.0 days. Shared
    // among the four networks that makes 40.5.
    EXPECT_EQ(Text(View().LabelGraphAge), "Estimated typical length of graphs: 40.5 days");

    // Without networks the graph length keeps its text; a delay of 0 counts as 1 second.
    CreateForms("");
    Settings().PollList.resize(100);
    Settings().DataCacheSize = 65536;
    Settings().MsgDelay = 0;
    // Taken after the forms were made anew, so it is the new label's own text and not the 40.5
    // days of the old one.
    const std::string before = Text(View().LabelGraphAge);
    Show();
    // 100 times 65536 times 16 bytes is exactly 100 times 1048576, so the figure has no rounding
    // in it.
    EXPECT_EQ(Text(View().LabelMemoryUse), "Estimated total graphs RAM memory use: 100.0 MBytes");
    EXPECT_EQ(Text(View().LabelGraphAge), before);
    AddNetwork("N", 1);
    Show();
    EXPECT_EQ(Text(View().LabelGraphAge), "Estimated typical length of graphs: 75.9 days"); // 6553600 / 86400
}

// Small and round figures keep their leading digit and their one decimal.
TEST_F(MonitoringSystemViewTest, EstimateNumbersShowOneDecimalAndTheirLeadingDigit)
{
    const struct {
        size_t pollItems;
        int32_t dataCacheSize;
        int32_t msgDelay;
        const char* megabytes;
        const char* days;
    } cases[] = {
        {0, 1000, 3, "0.0", "0.0"},        // nothing polled
        {1, 1000, 3, "0.0", "0.0"},        // 0.015 MB, 0.035 days
        {4, 1000, 3, "0.1", "0.1"},        // 0.061 MB, 0.139 days
        {128, 1024, 3, "2.0", "4.6"},      // 2 MB exactly
        {10, 100000, 1, "15.3", "11.6"},   // 15.26 MB, 11.57 days
    };
    AddNetwork("N", 1);
    // Figures are rounded, not cut off. In the row with 128 items, 128 times 1024 times 3 seconds
    // is 393216 seconds, or 4.55 days, and shows as 4.6.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pollItems) + " items");
        // Default items will do, because the estimate depends on how many there are and not on
        // what they poll.
        Settings().PollList.assign(c.pollItems, TMPollItem());
        Settings().DataCacheSize = c.dataCacheSize;
        Settings().MsgDelay = c.msgDelay;
        Show();
        EXPECT_EQ(Text(View().LabelMemoryUse),
                  std::string("Estimated total graphs RAM memory use: ") + c.megabytes + " MBytes");
        EXPECT_EQ(Text(View().LabelGraphAge), std::string("Estimated typical length of graphs: ") + c.days + " days");
    }
}

TEST_F(MonitoringSystemViewTest, DataCacheEntry)
{
    Show();
    // The cases depend on their order: a refused entry leaves the value of the case before. "12x"
    // and "abc" therefore keep 1200, and the empty text keeps -5. A negative number is accepted,
    // as the entry is judged only by whether it is a whole number.
    const struct {
        const char* typed;
        int32_t stored;
        bool invalid;
    } cases[] = {{"1200", 1200, false}, {"12x", 1200, true}, {"abc", 1200, true}, {"-5", -5, false}, {"", -5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        View().EditDataCacheSize->setText(c.typed);
        EXPECT_EQ(Settings().DataCacheSize, c.stored);
        EXPECT_EQ(Text(View().LabelMemoryUse) == "Invalid Data Cache Size", c.invalid);
    }
}

TEST_F(MonitoringSystemViewTest, LogPrefixes)
{
    Show();
    View().EditTriggerPrefix->setText("trig");
    EXPECT_EQ(Settings().TriggerPrefix, "trig");
    View().EditMainLogPrefix->setText("site");
    EXPECT_EQ(Settings().TriggerPrefix, "trig") << "unticked, the main prefix stays its own";

    // Ticking the box copies the main prefix into the other prefixes at once, without waiting for
    // the next change of the main one.
    View().CheckBoxAppendPrefix->click();
    EXPECT_EQ(Settings().TriggerPrefix, "site");
    EXPECT_EQ(Settings().ActionPrefix, "site");
    EXPECT_EQ(Settings().AlarmPrefix, "site");
    // With the box ticked, one edit now reaches the stored prefixes and also the text of the other
    // edits, as the check on EditActionPrefix shows.
    View().EditMainLogPrefix->setText("north");
    EXPECT_EQ(Settings().CommPrefix, "north");
    EXPECT_EQ(Settings().AlarmPrefix, "north");
    EXPECT_EQ(Text(View().EditActionPrefix), "north");

    // The colon makes the prefix unacceptable. The refusal has to stop the copying as well, or the
    // trigger prefix would take a text that the main one did not.
    View().EditMainLogPrefix->setText("a:b");
    EXPECT_EQ(Settings().CommPrefix, "north") << "refused, the old prefix stays";
    EXPECT_EQ(Text(View().EditMainLogPrefix), "a:b") << "the edit keeps what was typed";
    EXPECT_EQ(Settings().TriggerPrefix, "north");
    EXPECT_FALSE(CallsOf(ScriptedUserInteraction::CallKind::ShowMessage).empty());
}

TEST_F(MonitoringSystemViewTest, TextIsShortenedToItsCell)
{
    const QFontMetrics metrics(View().font());
    // The rule as a person reads it: drop characters from the end until it fits, then extra more.
    auto byHand = [&metrics](std::string text, int width, int extra) {
        bool cut = false;
        // Five pixels of the cell are kept free. For widths 0 and 4 the limit is negative, so the
        // loop runs until the text is empty and the result is just the two dots.
        while (!text.empty() && metrics.horizontalAdvance(ToQString(text)) > width - 5) {
            text.pop_back();
            cut = true;
        }
        if (!cut)
            return text;
        // Makes room for the dots by dropping extra characters, but no more than are left. With 10
        // characters left and extra 2, 8 remain before the dots; with none left, the min keeps the
        // subtraction from wrapping round.
        text.erase(text.size() - std::min<size_t>(text.size(), extra));
        return text + "..";
    };
    const std::string longText = "All modems in the northern relay network of the valley";
    for (int width : {0, 4, 30, 80, 150, 2000})
        for (int extra : {1, 2}) {
            SCOPED_TRACE(std::to_string(width) + "/" + std::to_string(extra));
            EXPECT_EQ(FitCellText(longText, width, metrics, extra), byHand(longText, width, extra));
            EXPECT_EQ(FitCellText("", width, metrics, extra), "");
        }
}

TEST_F(MonitoringSystemViewTest, EasyPollingBuildsTheListFromTheTickedParameters)
{
    LinkedNetwork("North");
    Show();
    Tick(TKYVIdentifiers::GetIdName(LinkRssiKyvId));
    // Two link checks per link, each with the other end's address.
    EXPECT_EQ(Settings().PolledIDs, std::vector<uint16_t>{LinkRssiKyvId});
    // Three links with two ends each make six checks.
    ASSERT_EQ(Settings().PollList.size(), 6u);
    std::vector<std::string> values;
    for (const TMPollItem& item : Settings().PollList) {
        EXPECT_EQ(item.CommandType, 'E');
        EXPECT_EQ(static_cast<uint16_t>(item.KYVID), 0x1C0E); // 1.3086
        values.push_back(item.Value);
    }
    // Sorted because the test is about which addresses occur, not about the order in which the
    // links are gone through.
    std::sort(values.begin(), values.end());
    // M1-M2 gives 2 and 1, M2-M3 gives 3 and 2, and M2-M4 gives 4 and 2. M2 is the far end of
    // three checks, hence the three 2s.
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "2", "2", "3", "4"}));
    // Six items and the empty row that the grid keeps below the last one.
    EXPECT_EQ(View().DrawGrid1->model()->rowCount(), 7);

    // 1.111 skips the master: three items for four modems.
    CreateForms("");
    TMNetwork& network = LinkedNetwork("North");
    Show();
    Tick(TKYVIdentifiers::GetIdName(LastRssiKyvId));
    ASSERT_EQ(Settings().PollList.size(), 3u);
    for (const TMPollItem& item : Settings().PollList)
        EXPECT_NE(item.TargetID, network.GetMaster()->GetID());
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 0), "North");
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 3), "GETVAL");
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 6), "Offline");
}

TEST_F(MonitoringSystemViewTest, AnUnknownPolledIdentifierTicksNothingAndIsDropped)
{
    AddNetwork("North", 2);
    // Stored before the view is shown, so that the refresh has to turn the identifiers into ticks.
    // 0x1001 has no entry among the four parameters.
    Settings().PolledIDs = {0x1001, VoltageKyvId};
    Show();
    QListWidget* list = View().CheckListBoxParameters;
    ASSERT_EQ(list->count(), 4);
    int ticked = 0;
    for (int i = 0; i < list->count(); ++i)
        ticked += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    // The update reads the identifiers back from the ticked boxes. One without a box cannot come
    // back, and the one that remains gives an item for each of the two modems.
    View().ButtonUpdate->click();
    EXPECT_EQ(Settings().PolledIDs, std::vector<uint16_t>{VoltageKyvId});
    EXPECT_EQ(Settings().PollList.size(), 2u);
}

TEST_F(MonitoringSystemViewTest, DelaysAndSendMode)
{
    AddNetwork("North", 2);
    Settings().PolledIDs = {VoltageKyvId};
    Show();
    // The cycle delay is at least 1. Zero, text that is no number and a negative number are
    // replaced by 1 in the edit itself, unlike the data cache size, whose edit keeps a refused
    // text.
    for (const char* typed : {"0", "x", "-3"}) {
        View().EditCycleDelay->setText(typed);
        EXPECT_EQ(Text(View().EditCycleDelay), "1") << typed;
    }
    const int32_t before = Settings().MsgDelay;
    View().EditMessageDelay->setText("50");
    EXPECT_EQ(Settings().MsgDelay, before) << "typing alone stores nothing";
    // The arrow adds 1 to the stored delay, so the 50 that was typed but not stored has no part in
    // the result.
    View().UpDown2->ButtonUp->click();
    EXPECT_EQ(Settings().MsgDelay, before + 1) << "the arrow steps from the stored delay, not the typed one";
    EXPECT_EQ(Settings().PollList.size(), 2u) << "an arrow rebuilds the list";
    View().UpDown1->ButtonUp->click();
    View().UpDown1->ButtonUp->click();
    // The refused entries above left the cycle delay at 1, and two steps up make it 3.
    EXPECT_EQ(Settings().CycleDelay, 3);

    View().RadioOnline->click();
    EXPECT_TRUE(Settings().Online);
    // Row 2 is the last item, so this shows that the mode reaches further than the first one.
    EXPECT_EQ(Cell(View().DrawGrid1, 2, 6), "Online");
}

TEST_F(MonitoringSystemViewTest, AdvancedModeKeepsTheListAsEdited)
{
    AddNetwork("North", 2);
    Settings().PolledIDs = {VoltageKyvId};
    Show();
    View().ButtonUpdate->click();
    ASSERT_EQ(Settings().PollList.size(), 2u);
    // The modes exclude each other: the controls that would generate the list are disabled while
    // the buttons that edit it by hand are enabled.
    View().CheckBoxAllowPollList->click();
    EXPECT_TRUE(Settings().Advanced);
    EXPECT_FALSE(View().CheckListBoxParameters->isEnabled());
    EXPECT_FALSE(View().ButtonUpdate->isEnabled());
    EXPECT_FALSE(View().RadioOnline->isEnabled());
    EXPECT_TRUE(View().ButtonAdd->isEnabled());
    EXPECT_TRUE(View().ButtonDuplicate->isEnabled());

    // Taken out directly in the settings to make a rebuild visible. If the arrow or the check box
    // below generated the list again, it would be back at two items.
    Settings().RemovePollItem(0);
    View().UpDown1->ButtonUp->click();
    View().CheckBoxCustomConnections->click();
    EXPECT_EQ(Settings().PollList.size(), 1u) << "no rebuild in advanced mode";
    EXPECT_TRUE(Settings().UseCustomConnections);

    // The empty row below the last item duplicates into a default item.
    Select(View().DrawGrid1, 2);
    View().ButtonDuplicate->click();
    ASSERT_EQ(Settings().PollList.size(), 2u);
    EXPECT_EQ(Settings().PollList[1].CommandType, ':');
    EXPECT_EQ(Settings().PollList[1].KYVID, -1);
    EXPECT_EQ(Settings().PollList[1].Timeout, 3000);
    Select(View().DrawGrid1, 1);
    View().ButtonRemove->click();
    // The duplicate was appended after the original, so removing row 1 leaves the default item,
    // now at index 0 and known by its KYVID of -1.
    EXPECT_EQ(Settings().PollList.size(), 1u);
    EXPECT_EQ(Settings().PollList[0].KYVID, -1);
}

TEST_F(MonitoringSystemViewTest, PollItemsAddedAndEditedThroughTheDialog)
{
    TMNetwork& network = AddNetwork("North", 2);
    Show();
    View().CheckBoxAllowPollList->click();
    ModalDriver driver;
    driver.Then([&](QWidget*) {
        PollItemForm->ComboBoxTargetNetwork->setCurrentIndex(0);
        // The network is chosen first and its activated signal sent by hand, since setting the
        // index from code does not emit it. Index 1 of the modem box then stands for M2.
        emit PollItemForm->ComboBoxTargetNetwork->activated(0);
        PollItemForm->ComboBoxTargetModem->setCurrentIndex(1);
        PollItemForm->EditKYVID->setText(ToQString(TKYVIdentifiers::GetIdName(VoltageKyvId)));
        ClickOK(PollItemForm);
    });
    View().ButtonAdd->click();
    ASSERT_EQ(Settings().PollList.size(), 1u);
    EXPECT_EQ(Settings().PollList[0].TargetID, network.GetModem(1)->GetID());
    EXPECT_TRUE(Settings().PollList[0].DirectIP);
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 2), "M2");
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 4), TKYVIdentifiers::GetIdName(VoltageKyvId));
    EXPECT_EQ(Cell(View().DrawGrid1, 1, 7), "3000");

    // Changes the timeout alone. The dialog must have been filled from the selected item for OK to
    // accept the rest as it stands.
    driver.Then([](QWidget*) {
        PollItemForm->EditTimeout->setText("900");
        ClickOK(PollItemForm);
    });
    Select(View().DrawGrid1, 1);
    View().ButtonEdit->click();
    EXPECT_EQ(Settings().PollList[0].Timeout, 900);
    // Cancelling must leave no trace: the list keeps its one item, without an empty or default one
    // added.
    driver.Then(ModalDriver::ClickButton("ButtonCancel"));
    View().ButtonAdd->click();
    EXPECT_EQ(Settings().PollList.size(), 1u);
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(MonitoringSystemViewTest, TriggerListColumnsAndButtons)
{
    TMNetwork& network = AddNetwork("North", 2);
    network.SetNetID("NorthNet");
    TMAction* a = AddShellAction("A");
    TMAction* b = AddShellAction("B");
    TMTrigger first;
    first.Name = "Low";
    first.TargetID = network.GetModem(1)->GetID();
    first.KYVID = static_cast<int16_t>(VoltageKyvId);
    first.Threshold = "11.5";
    Settings().AddTrigger(first);
    // The IDs are paired in the order A, B, and the column lists the names in that order, each
    // followed by a colon.
    Settings().AddMapping(first.GetID(), a->GetID());
    Settings().AddMapping(first.GetID(), b->GetID());
    TMTrigger second;
    second.Name = "Silent";
    second.Condition = acNotResponding;
    // The target is the system itself and not a modem, so the target column stays empty for this
    // trigger.
    second.TargetID = System().GetID();
    Settings().AddTrigger(second);
    Show();
    QTableView* grid = View().DrawGridTriggers;
    EXPECT_EQ(Cell(grid, 1, 2), "M2 in NorthNet");
    EXPECT_EQ(Cell(grid, 1, 3), "is less than");
    EXPECT_EQ(Cell(grid, 1, 5), "A:B:");
    EXPECT_EQ(Cell(grid, 2, 1), "none");
    EXPECT_EQ(Cell(grid, 2, 2), "");
    EXPECT_EQ(Cell(grid, 2, 3), "not responding");

    Select(grid, 1);
    // The copy gets an ID of its own and its own pairs with the same actions. They come out in
    // reverse order, B before A, while the original's order is untouched.
    View().ButtonDuplicateTrigger->click();
    ASSERT_EQ(Settings().TriggerList.size(), 3u);
    EXPECT_NE(Settings().TriggerList[2].GetID(), first.GetID());
    EXPECT_EQ(Cell(grid, 3, 5), "B:A:");
    EXPECT_EQ(Cell(grid, 1, 5), "A:B:");

    Select(grid, 1);
    View().ButtonUp->click();
    EXPECT_EQ(Settings().TriggerList[0].Name, "Low") << "the first cannot move up";
    Select(grid, 3);
    View().ButtonDown->click();
    EXPECT_EQ(Settings().TriggerList[2].GetID(), Settings().TriggerList[2].GetID());
    // The actions column tells the copy from the trigger it was made from, as their names are the
    // same. "B:A:" still in row 3 means that the copy did not move.
    EXPECT_EQ(Cell(grid, 3, 5), "B:A:") << "the last cannot move down";
    Select(grid, 1);
    View().ButtonDown->click();
    EXPECT_EQ(Settings().TriggerList[1].Name, "Low");
    EXPECT_EQ(grid->currentIndex().row(), 1) << "the selection follows";
    // No new selection is made before this click. It moves "Low" back only if the selection went
    // down with it, so it also tests the line before.
    View().ButtonUp->click();
    EXPECT_EQ(Settings().TriggerList[0].Name, "Low");
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Removing an action takes it out of every trigger.
    Select(View().DrawGridActions, 1);
    // The answer must be waiting before the click, because the question is asked while the click
    // is being handled.
    hooks->QueueYesNo(true);
    View().ButtonRemoveAction->click();
    EXPECT_TRUE(Said("Really delete selected action?"));
    // Action A was paired with the first trigger and with its copy, and both must lose it. A pair
    // left behind would point to an action that no longer exists.
    EXPECT_EQ(Cell(grid, 1, 5), "B:");
    EXPECT_EQ(Cell(grid, 3, 5), "B:");

    Select(grid, 2);
    // After "No" all three triggers must remain and the selection must still be on the second one,
    // because the next click uses it without selecting again.
    hooks->QueueYesNo(false);
    View().ButtonRemoveTrigger->click();
    EXPECT_EQ(Settings().TriggerList.size(), 3u);
    hooks->QueueYesNo(true);
    View().ButtonRemoveTrigger->click();
    EXPECT_EQ(Settings().TriggerList.size(), 2u);
}

TEST_F(MonitoringSystemViewTest, ActionListColumnsAndButtons)
{
    Show();
    ModalDriver driver;
    driver.Then([](QWidget*) {
        ActionForm->PageControl1->setCurrentWidget(ActionForm->TabSheetWriteToFile);
        ActionForm->LabeledEditName->setText("Log it");
        ActionForm->LabeledEditFilename->setText("/tmp/x.txt");
        ActionForm->LabeledEditOutput->setText("$ModemName$");
        ClickOK(ActionForm);
    });
    View().ButtonAddAction->click();
    ASSERT_EQ(Settings().ActionList.size(), 1u);
    // After OK the action belongs to the settings. The form must not keep a pointer to it, since
    // the action may be removed while the form lives on.
    EXPECT_EQ(ActionForm->Action, nullptr);
    QTableView* grid = View().DrawGridActions;
    EXPECT_EQ(Cell(grid, 1, 0), "Log it");
    EXPECT_EQ(Cell(grid, 1, 1), "WriteToFile");
    EXPECT_EQ(Cell(grid, 1, 2), Settings().ActionList[0]->GetDescription());

    // An edit marks the settings modified, so that saving is offered.
    Settings().MarkSaved();
    // Settings and system each have a modified state. Both are cleared, so that the checks after
    // the edit can only see what the edit itself has set.
    System().MarkSaved();
    driver.Then([](QWidget*) {
        ActionForm->LabeledEditOutput->setText("changed");
        ClickOK(ActionForm);
    });
    Select(grid, 1);
    View().ButtonEditAction->click();
    // The cast is valid because the one action in the list was made on the write-to-file page of
    // the dialog above.
    EXPECT_EQ(static_cast<TMWriteToFileAction*>(Settings().ActionList[0].get())->GetOutput(), "changed");
    EXPECT_TRUE(Settings().Modified);
    EXPECT_TRUE(System().IsModified());

    View().ButtonDuplicateAction->click();
    ASSERT_EQ(Settings().ActionList.size(), 2u);
    EXPECT_NE(Settings().ActionList[1]->GetID(), Settings().ActionList[0]->GetID());
    EXPECT_EQ(Cell(grid, 2, 0), "Log it");
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(MonitoringSystemViewTest, ImportFromAnotherSystemAndFromACopyOfTheSameOne)
{
    TMNetwork& network = AddNetwork("North", 2);
    TMAction* action = AddShellAction("Page");
    TMTrigger trigger;
    trigger.Name = "Hot";
    trigger.TargetID = network.GetModem(0)->GetID();
    Settings().AddTrigger(trigger);
    Settings().AddMapping(trigger.GetID(), action->GetID());
    const std::string path = programFolder->Path() + "/same.vrx";
    ASSERT_TRUE(Main().SaveSystemAs(&System(), path));
    Show();

    // A copy of the same system: the trigger comes again, under a new ID of its own.
    hooks->QueueYesNo(true);
    // The import asks a yes/no question, then for the file, then for a confirmation with the list
    // of what was found. The answers are queued in advance for that sequence.
    hooks->QueueFile(path);
    hooks->QueueYesNo(true);
    View().ButtonImport->click();
    EXPECT_TRUE(Said("Import the following?\r\nTrigger Hot\r\nAction Page\r\n"));
    ASSERT_EQ(Settings().TriggerList.size(), 2u);
    ASSERT_EQ(Settings().ActionList.size(), 2u);
    EXPECT_NE(Settings().TriggerList[1].GetID(), Settings().TriggerList[0].GetID());
    // The target is found by its ID, which the file and the open system have in common, so the
    // column can name the modem.
    EXPECT_EQ(Cell(View().DrawGridTriggers, 2, 2), "M1 in " + network.GetNetID());
    EXPECT_EQ(Cell(View().DrawGridTriggers, 2, 5), "") << "the map of the file is not read";
    Select(View().DrawGridTriggers, 2);
    hooks->QueueYesNo(true);
    // Tests that the imported trigger's new ID is a separate one. Had both triggers shared an ID,
    // removing the second would also take the pair of the first with it.
    View().ButtonRemoveTrigger->click();
    EXPECT_EQ(Cell(View().DrawGridTriggers, 1, 5), "Page:") << "the first trigger keeps its action";

    // Another system: empty target, no actions; "No" imports nothing.
    CreateForms("");
    AddNetwork("South", 1);
    Show();
    hooks->QueueYesNo(true);
    hooks->QueueFile(path);
    hooks->QueueYesNo(false);
    View().ButtonImport->click();
    EXPECT_TRUE(Settings().TriggerList.empty());
    hooks->QueueYesNo(true);
    hooks->QueueFile(path);
    hooks->QueueYesNo(true);
    View().ButtonImport->click();
    // Counts one trigger although the file was offered twice, since the first import was refused
    // at the final question.
    ASSERT_EQ(Settings().TriggerList.size(), 1u);
    EXPECT_EQ(Settings().TriggerList[0].GetID(), trigger.GetID()) << "an ID not in use is kept";
    // The trigger's target is a modem of the other system. Its ID belongs to nothing here, so the
    // column has no name to show.
    EXPECT_EQ(Cell(View().DrawGridTriggers, 1, 2), "");
    EXPECT_EQ(Cell(View().DrawGridTriggers, 1, 5), "");
    EXPECT_TRUE(Settings().TriggerToActionMap.empty());

    // A plain XML file is no container: the question comes with an empty list.
    const std::string plain = programFolder->Path() + "/plain.vrx";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the import reads it.
    std::ofstream(plain) << "<System>\n</System>\n";
    hooks->QueueYesNo(true);
    hooks->QueueFile(plain);
    hooks->QueueYesNo(true);
    View().ButtonImport->click();
    EXPECT_TRUE(Said("Import the following?\r\n"));
    EXPECT_EQ(Settings().TriggerList.size(), 1u);
}

TEST_F(MonitoringSystemViewTest, StartOfTheMonitoringProgram)
{
    // A stand-in that writes its arguments, one a line.
    const std::string program = programFolder->Path() + "/vistrel";
    const std::string record = programFolder->Path() + "/arguments.txt";
    // The script writes to a temporary name and renames it when done. The test waits for the
    // record to exist and so cannot see one that is half written.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << record << ".tmp\"\nmv \""
                           << record << ".tmp\" \"" << record << "\"\n";
    // A newly written file has no right to execute, and without it the program could not be
    // started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Waits up to 10 seconds for the record, then returns its text. Removing it afterwards
    // matters: the second start would otherwise be taken as done on the strength of the first
    // one's file.
    auto startedWith = [&record]() -> std::string {
        if (!QTest::qWaitFor([&record] { return std::filesystem::exists(record); }, 10000))
            return "<not started>";
        std::ifstream in(record);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(record);
        return text;
    };
    // Blanks and quotes in the path stay inside the one argument.
    const std::string path = programFolder->Path() + "/my \"main\" system.vrx";
    AddNetwork("North", 1);
    ASSERT_TRUE(Main().SaveSystemAs(&System(), path));
    // The size serves as a simple sign of whether the file was written again. The network added
    // below must change it once it is saved.
    const auto savedSize = std::filesystem::file_size(path);
    Show();

    // No: started on the file as last saved.
    AddNetwork("South", 3);
    hooks->QueueYesNo(false);
    View().Button1->click();
    EXPECT_TRUE(Said("The system should be saved before Monitoring is started. Save now?"));
    // The record has one line for each argument, so a path split at its blanks would come back as
    // several lines.
    EXPECT_EQ(startedWith(), path + "\n");
    EXPECT_EQ(std::filesystem::file_size(path), savedSize);
    EXPECT_TRUE(System().IsModified());

    // Yes: saved first.
    hooks->QueueYesNo(true);
    View().Button1->click();
    EXPECT_EQ(startedWith(), path + "\n");
    EXPECT_FALSE(System().IsModified());
    // The file now also holds the network South with its three modems, so its size cannot be that
    // of the first save unless nothing was written.
    EXPECT_NE(std::filesystem::file_size(path), savedSize);
}

TEST_F(MonitoringSystemViewTest, Pictures)
{
    TMNetwork& network = LinkedNetwork("North");
    TMAction* action = AddShellAction("Page the operator");
    TMTrigger trigger;
    trigger.Name = "Low voltage on the relay";
    trigger.TargetID = network.GetModem(1)->GetID();
    trigger.KYVID = static_cast<int16_t>(VoltageKyvId);
    trigger.Threshold = "11.5";
    Settings().AddTrigger(trigger);
    Settings().AddMapping(trigger.GetID(), action->GetID());
    Show();
    // Gives the polling page something to show. The trigger and the action added above do the same
    // for the other two pages.
    Tick(TKYVIdentifiers::GetIdName(LinkRssiKyvId));
    // A view of its own, out of the main window's page control, at its design size.
    TMMonitoringSystemView view;
    // This second view takes the same system as the one in the main window, so it shows the
    // settings just made.
    view.SetSubject("");
    view.resize(720, 840);
    view.show();
    const char* const names[] = {"monitoring_polling", "monitoring_triggers", "monitoring_actions"};
    // The names follow the order of the tabs, as the index picks both. The loop only makes
    // pictures and checks nothing about them.
    for (int i = 0; i < 3; ++i) {
        view.PageControl1->setCurrentIndex(i);
        SaveWidgetPicture(&view, names[i]);
    }
}

} // namespace
