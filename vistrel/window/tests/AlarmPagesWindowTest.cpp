// The pages the timer's run fills, under the offscreen platform: the alarm panel turning red and
// back to green, alarm marks on the link map's icons, the Status rows, the log page cut to its
// limit, and an action's message box holding up the run while menu commands wait for its end.
// Pictures of the pages are saved for a person to look at.
#include "FormMain.h"

#include "DrawPanel.h"
#include "DrawPanelObjects.h"
#include "IdentifierFixture.h"
#include "MEmailAction.h"
#include "NoSerialServer.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>

namespace {

const std::string kMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";

// Scripted answers that also act while a message box is "open".
class ActingInteraction : public ScriptedUserInteraction {
public:
    void ShowMessage(MessageKind kind, const std::string& text) override
    {
        ScriptedUserInteraction::ShowMessage(kind, text);
        if (WhileShown)
            WhileShown();
    }
    std::function<void()> WhileShown;
};

QColor PanelColour(QLabel* panel)
{
    return panel->grab().toImage().pixelColor(2, 2);
}

class AlarmPagesWindow : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks = std::make_shared<ActingInteraction>();
        Scope = std::make_unique<ScopedUserInteraction>(Hooks);
        FixtureSystem system = TwoNetworkSystem();
        system.logDir = Logs.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
        Form = std::make_unique<TFormMain>();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Core().OpenSystemFile(Folder.File("system.vrx"));
        // Runs are driven by the test with records it queues itself: no polling threads.
        Core().Monitoring = true;
        TMTrigger low;
        low.Name = "Low";
        low.TargetID = kRelay;
        low.Condition = acLessThan;
        low.KYVID = static_cast<int16_t>(VoltageKyvId);
        low.Threshold = "12.5";
        low.IsAlarm = true;
        Core().Settings.AddTrigger(low);
        Trigger = low;
        Panel = Form->findChild<TDrawPanel*>("DrawPanel1");
        // The map placed the network's icons on opening; two of them get other pictures.
        Panel->GetIconObject(kMaster)->ImageIndex = 1;
        Panel->GetIconObject(kRelay)->ImageIndex = 2;
        Panel->ChangeLinkColor(kMaster, kRelay, clRed);
    }
    void TearDown() override
    {
        Form.reset();
        Scope.reset();
        UiTest::TearDown();
    }

    TMonitoringCore& Core() { return Form->Core(); }
    template <class T>
    T* Child(const char* name) const
    {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Queue(const std::string& modemID, const std::string& value)
    {
        TMMLogEntry record;
        record.Modem = Core().FindModem(modemID);
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(VoltageKyvId);
        record.Value = value;
        Core().AddLogEntry(record);
    }
    void ShowPage(int index, const std::string& picture)
    {
        Child<QTabWidget>("PageControl1")->setCurrentIndex(index);
        QTest::qWait(0);
        SaveWidgetPicture(Form.get(), picture);
    }

    TTestConfigHome Home;
    ScopedIdentifierFile Identifiers;
    ScopedNoSerialServer NoServer;
    TTempFolder Folder;
    TTempFolder Logs;
    std::shared_ptr<ActingInteraction> Hooks;
    std::unique_ptr<ScopedUserInteraction> Scope;
    std::unique_ptr<TFormMain> Form;
    TDrawPanel* Panel = nullptr;
    TMTrigger Trigger;
};

TEST_F(AlarmPagesWindow, AlarmTurnsThePanelRedUntilMovedToOldAlarms)
{
    auto* alarmPanel = Child<QLabel>("PanelAlarms");
    EXPECT_EQ(PanelColour(alarmPanel), QColor(0, 128, 0));
    Queue(kRelay, "130");
    Queue(kRelay, "121");
    Form->Timer1Timer();

    EXPECT_EQ(alarmPanel->text(), "ALARM!");
    EXPECT_EQ(PanelColour(alarmPanel), QColor(255, 0, 0));
    EXPECT_EQ(Panel->GetIconObject(kRelay)->ImageIndex, 6);
    EXPECT_EQ(Panel->GetIconObject(kMaster)->ImageIndex, 1);
    auto* newAlarms = Child<QPlainTextEdit>("MemoAlarms");
    EXPECT_EQ(newAlarms->document()->blockCount(), 1);
    EXPECT_TRUE(newAlarms->toPlainText().contains("\tRelay\t1.80\t"));
    EXPECT_TRUE(Child<QPlainTextEdit>("MemoTriggers")->toPlainText().contains("Low: Relay"));
    ShowPage(4, "vistrel_alarms_new");

    // A click on the panel shows the Alarms page.
    Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QTest::mouseClick(alarmPanel, Qt::LeftButton);
    EXPECT_EQ(Child<QTabWidget>("PageControl1")->currentIndex(), 4);

    QTest::mouseClick(Child<QPushButton>("ButtonClearNewAlarms"), Qt::LeftButton);
    EXPECT_EQ(alarmPanel->text(), "NO ALARMS");
    EXPECT_EQ(PanelColour(alarmPanel), QColor(0, 128, 0));
    EXPECT_TRUE(newAlarms->toPlainText().isEmpty());
    EXPECT_TRUE(Child<QPlainTextEdit>("MemoOldAlarms")->toPlainText().contains("\tRelay\t1.80\t"));
    EXPECT_EQ(Panel->GetIconObject(kRelay)->ImageIndex, 2);
    EXPECT_EQ(Panel->GetLinkObject(kMaster, kRelay)->Color, Panel->Color_Link());
    ShowPage(4, "vistrel_alarms_moved");

    const std::pair<const char*, const char*> clears[] = {{"ButtonClearOldAlarms", "MemoOldAlarms"},
                                                          {"ButtonClearTriggers", "MemoTriggers"},
                                                          {"ButtonClearActions", "MemoActions"}};
    Child<QPlainTextEdit>("MemoActions")->setPlainText("an action");
    for (const auto& [button, memo] : clears) {
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
        EXPECT_TRUE(Child<QPlainTextEdit>(memo)->toPlainText().isEmpty()) << memo;
    }
}

TEST_F(AlarmPagesWindow, StatusRowsAndTheLogPageCut)
{
    Queue(kRelay, "131");
    Form->Timer1Timer();
    auto* grid = Child<QTableWidget>("StringGrid1");
    EXPECT_EQ(grid->rowCount(), static_cast<int>(Core().StatusList.size()) + 2);
    bool found = false;
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (grid->item(row, 1) && grid->item(row, 1)->text() == "Relay") {
            found = true;
            EXPECT_EQ(grid->item(row, 0)->text(), "North");
            EXPECT_EQ(grid->item(row, 2)->text(), "1.80");
            EXPECT_TRUE(grid->item(row, 5)->text().startsWith("13.1"));
        }
    }
    EXPECT_TRUE(found);
    ShowPage(3, "vistrel_status_rows");

    auto* memo = Child<QPlainTextEdit>("Memo1");
    while (Core().LogLines.size() < 1000)
        Core().AppendLogLine("filler " + std::to_string(Core().LogLines.size()));
    const int before = memo->document()->blockCount();
    Queue(kRelay, "132");
    Form->Timer1Timer();
    EXPECT_EQ(memo->document()->blockCount(), before + 1 - 100);
    EXPECT_EQ(memo->document()->blockCount(), static_cast<int>(Core().LogLines.size()));
    EXPECT_EQ(memo->document()->firstBlock().text().toStdString(), Core().LogLines.front());
    ShowPage(2, "vistrel_log_cut");
}

// The pages only show lines: none keeps an undo history of what was appended or cut, which over
// weeks of monitoring would hold every line the page ever showed.
TEST_F(AlarmPagesWindow, ReadOnlyPagesKeepNoUndoHistory)
{
    while (Core().LogLines.size() < 1000)
        Core().AppendLogLine("filler " + std::to_string(Core().LogLines.size()));
    Queue(kRelay, "121");
    Form->Timer1Timer(); // the log page cut, a trigger and an alarm
    Form->ButtonClearNewAlarmsClick();
    Queue(kRelay, "120");
    Form->Timer1Timer();
    Form->ActionLogged("an action");
    for (const char* name : {"Memo1", "MemoTriggers", "MemoAlarms", "MemoOldAlarms", "MemoActions"}) {
        auto* memo = Child<QPlainTextEdit>(name);
        EXPECT_FALSE(memo->toPlainText().isEmpty()) << name;
        EXPECT_EQ(memo->document()->availableUndoSteps(), 0) << name;
    }
}

TEST_F(AlarmPagesWindow, AnActionsBoxHoldsTheRunAndCommandsWaitForItsEnd)
{
    auto mail = std::make_unique<TMEmailAction>();
    mail->SetName("Mail");
    TMAction* action = Core().Settings.AddAction(std::move(mail));
    Core().Settings.AddMapping(Trigger.GetID(), action->GetID());
    int shown = 0;
    bool monitoringDuringBox = false;
    bool timerDuringBox = true;
    Hooks->WhileShown = [&] {
        ++shown;
        timerDuringBox = Form->findChild<QTimer*>("Timer1")->isActive();
        // A record arrives while the box is open, and the user chooses Stop.
        Queue(kRelay, "133");
        Form->Stop1Click();
        Form->Timer1Timer(); // no second run inside the first
        monitoringDuringBox = Core().IsMonitoring();
    };
    Core().SetMonitoring(true);
    Core().StopPolling(); // the test's own records only
    Queue(kRelay, "120");
    Form->Timer1Timer();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(monitoringDuringBox);
    EXPECT_FALSE(timerDuringBox);
    // The run ended, then Stop took effect.
    EXPECT_FALSE(Core().IsMonitoring());
    EXPECT_TRUE(Child<QPlainTextEdit>("MemoActions")->toPlainText().contains(
        " Mail not executed: this suite sends no mail"));
    ShowPage(6, "vistrel_actions");
}

TEST_F(AlarmPagesWindow, ClosingDuringARunWaitsForItsEnd)
{
    auto mail = std::make_unique<TMEmailAction>();
    TMAction* action = Core().Settings.AddAction(std::move(mail));
    Core().Settings.AddMapping(Trigger.GetID(), action->GetID());
    bool visibleAfterClose = false;
    Hooks->WhileShown = [&] {
        Form->close();
        visibleAfterClose = Form->isVisible();
    };
    Queue(kRelay, "120");
    Form->Timer1Timer();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(Form->isVisible());
}

} // namespace
