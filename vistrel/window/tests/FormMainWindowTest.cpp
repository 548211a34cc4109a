// The monitoring window under the offscreen platform: its pages and menus, opening a system file
// and loading a log through the menus, monitoring on and off, the command line and the caption.
// The user's answers are scripted; a picture of each page is saved for a person to look at.
#include "FormMainFixture.h"

#include "IdentifierFixture.h"
#include "KyvTools.h"
#include "NoSerialServer.h"
#include "ScriptedUserInteraction.h"
#include "SystemFixture.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

// toStdString gives UTF-8, so the expectations can compare with plain literals and gtest prints
// readable text when one fails.
std::string Text(const QString& text) { return text.toStdString(); }

class FormMainWindow : public FormMainTest {
protected:
    // The base class runs first, so the scripted answers are in place before a test opens a
    // window. The log folder is the test's own temporary one, and its closing slash comes back in
    // the log path label that OpenStartAndStopThroughTheMenus compares.
    void SetUp() override
    {
        FormMainTest::SetUp();
        FixtureSystem system = TwoNetworkSystem();
        system.logDir = Folder.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
    }

    // Builds the window itself instead of calling ShowForm, because the arguments go to the
    // constructor and ChooseFile has to be replaced before show(): the first show already acts on
    // the command line.
    void Open(std::vector<std::string> arguments = {})
    {
        Form = std::make_unique<TFormMain>(std::move(arguments));
        // Stands in for the file dialog: it notes filter, index and folder joined by single spaces
        // and returns NextFile as it is at the moment of the call, so a test sets NextFile before
        // it triggers a menu item.
        Form->ChooseFile = [this](const std::string& filter, int index, const std::string& folder) {
            Chosen.push_back(filter + " " + std::to_string(index) + " " + folder);
            return NextFile;
        };
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    std::string Caption() const { return Text(Form->windowTitle()); }

    std::string NextFile;
    std::vector<std::string> Chosen;
};

TEST_F(FormMainWindow, PagesMenusAndFirstState)
{
    Open();
    auto* pages = Child<QTabWidget>("PageControl1");
    std::vector<std::string> titles;
    for (int i = 0; i < pages->count(); ++i)
        titles.push_back(Text(pages->tabText(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"Link Map", "Trend Graphs", "Log", "Status", "Alarms", "Triggers",
                                                "Actions"}));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Text(Child<QPlainTextEdit>("Memo1")->toPlainText()), "Monitoring Idle");
    EXPECT_TRUE(Child<QPlainTextEdit>("Memo1")->isReadOnly());
    EXPECT_EQ(Text(Child<QLabel>("LabelLogFileName")->text()), "Log file name");
    EXPECT_EQ(Text(Child<QLabel>("PanelAlarms")->text()), "NO ALARMS");
    EXPECT_EQ(Child<QLabel>("PanelAlarms")->height(), 35);
    EXPECT_FALSE(Child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(Child<QTimer>("Timer1")->interval(), 2000);

    std::vector<std::string> menus;
    // A menu becomes one line, with "-" for a separator and "(off)" after a disabled item, so one
    // comparison covers texts, order and enabled state. Without a system loaded, neither Start nor
    // Stop can be chosen.
    for (QAction* menu : Form->menuBar()->actions()) {
        std::string line = Text(menu->text()) + ":";
        for (QAction* item : menu->menu()->actions())
            line += " " + (item->isSeparator() ? std::string("-")
                                               : Text(item->text()) + (item->isEnabled() ? "" : "(off)"));
        menus.push_back(line);
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File: &Open... &Load logs... - &Exit",
                                               "&Monitoring: Start(off) Stop(off)"}));

    auto* grid = Child<QTableWidget>("StringGrid1");
    EXPECT_EQ(grid->columnCount(), 6);
    const int widths[] = {64, 69, 52, 136, 80, 174};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(grid->columnWidth(column), widths[column]);
    for (const char* name :
         {"ButtonClearNewAlarms", "ButtonClearOldAlarms", "ButtonClearTriggers", "ButtonClearActions"})
        EXPECT_NE(Child<QPushButton>(name), nullptr);
    EXPECT_EQ(Text(Child<QPushButton>("ButtonClearNewAlarms")->text()), "Move to Old Alarms");
    EXPECT_EQ(Child<QComboBox>("ComboBoxViewLength")->currentText(), "5 minutes");
    // No network is loaded, so nothing stands before the dash.
    EXPECT_EQ(Caption(), " - TIRAX KYV Monitoring " + GetProgramVersionText());
}

TEST_F(FormMainWindow, OpenStartAndStopThroughTheMenus)
{
    Open();
    NextFile = Folder.File("system.vrx");
    // The answer must be queued before the trigger, since the question comes up while trigger() is
    // still running.
    Hooks->QueueYesNo(true);
    Child<QAction>("Open1")->trigger();
    ASSERT_EQ(Chosen.size(), 1u);
    EXPECT_EQ(Chosen[0].find("Tirax Files|*.vrx;*.vrs;*.vrn;*.vrm;*.vrd|Tirax XML File (*.vrx)|"), 0u);
    EXPECT_NE(Chosen[0].find(" 2 "), std::string::npos); // the XML files first
    EXPECT_EQ(Hooks->Texts(), std::vector<std::string>{"Start Monitoring?"});

    EXPECT_EQ(Caption(), "North - TIRAX KYV Monitoring " + GetProgramVersionText());
    auto* networks = Child<QComboBox>("ComboBoxNet");
    ASSERT_EQ(networks->count(), 2);
    EXPECT_EQ(networks->currentText(), "North");
    auto* monitoring = Child<QMenu>("Monitoring1");
    EXPECT_EQ(Text(monitoring->title()), "Monitoring on, Offline mode");
    EXPECT_FALSE(Child<QAction>("Start1")->isEnabled());
    EXPECT_TRUE(Child<QAction>("Stop1")->isEnabled());
    EXPECT_TRUE(Child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(Text(Child<QLabel>("LabelLogFileName")->text()), "Log file path: " + Folder.Path() + "/");
    const std::string log = Text(Child<QPlainTextEdit>("Memo1")->toPlainText());
    // rfind with start 0 can match at the beginning and nowhere else, so this checks a prefix and
    // leaves the version number open.
    EXPECT_EQ(log.rfind("Monitoring Idle\nKYV ID File Version: ", 0), 0u) << log;
    EXPECT_NE(log.find("\nPolling Started. MsgDelay = 2 CycleDelay = 5 Number of polled items = 3"), std::string::npos);

    Child<QAction>("Stop1")->trigger();
    EXPECT_EQ(Text(monitoring->title()), "Monitoring off");
    EXPECT_TRUE(Child<QAction>("Start1")->isEnabled());
    EXPECT_FALSE(Child<QAction>("Stop1")->isEnabled());
    EXPECT_FALSE(Child<QTimer>("Timer1")->isActive());
    Child<QAction>("Start1")->trigger();
    EXPECT_TRUE(Child<QAction>("Stop1")->isEnabled());

    // Another network on the link map renames the window.
    networks->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a choice by the user, so the
    // test emits it.
    emit networks->activated(1);
    EXPECT_EQ(Caption(), "South - TIRAX KYV Monitoring " + GetProgramVersionText());

    // The dialogs start in the configuration program's working folder.
    WriteTextFile(Home.TiraxFolder() + "/VarovUZA/1.0.ini", "[Preferences]\nWorkingDir=/srv/systems/\n");
    NextFile = "";
    Child<QAction>("Open1")->trigger();
    ASSERT_EQ(Chosen.size(), 2u);
    // The last 16 characters are " 2 /srv/systems/": the filter index and the folder from the file
    // just written, although the window was already open by then.
    EXPECT_EQ(Chosen[1].substr(Chosen[1].size() - 16), " 2 /srv/systems/");

    // Cancelling the dialog opens nothing.
    NextFile = "";
    Child<QAction>("Open1")->trigger();
    EXPECT_TRUE(Form->Core().IsMonitoring());
    // Still the one question from opening the file: stopping, starting again and the later dialogs
    // asked nothing.
    EXPECT_EQ(Hooks->Texts().size(), 1u);
}

TEST_F(FormMainWindow, LoadLogsThroughTheMenu)
{
    Open();
    // Without a system the command is refused before any dialog: Chosen stays empty and the
    // message is the one text shown.
    Child<QAction>("OpenLog")->trigger();
    EXPECT_TRUE(Chosen.empty());
    EXPECT_EQ(Hooks->Texts(),
              std::vector<std::string>{"A system with modems must be loaded before loading a log file"});

    // Opened through the core rather than the menu, so no start question is added to the texts
    // counted at the end.
    Form->Core().OpenSystemFile(Folder.File("system.vrx"));
    TMMLogEntry record;
    record.Modem = Form->Core().FindModem("TYPE0202603140926012");
    record.Kind = 'M';
    record.KyvID = static_cast<int16_t>(VoltageKyvId);
    record.Value = "125";
    record.Time = EncodeDate(2026, 3, 14) + EncodeTime(10, 0, 0, 0);
    NextFile = Folder.File("comm.log");
    record.AppendToFile(NextFile);
    // The second record differs in its value alone, so the memo has to keep the file's order for
    // records of the same time.
    record.Value = "126";
    record.AppendToFile(NextFile);
    Child<QAction>("OpenLog")->trigger();
    ASSERT_EQ(Chosen.size(), 1u);
    EXPECT_EQ(Chosen[0].rfind("Tirax KYV Log File (*.log)|*.log 0 ", 0), 0u);
    EXPECT_EQ(Text(Child<QPlainTextEdit>("Memo1")->toPlainText()),
              "20260314 10:00:00:000\t\tNorth\t12\tRelay\tVALUE\t1.80\t125\n"
              "20260314 10:00:00:000\t\tNorth\t12\tRelay\tVALUE\t1.80\t126");
    EXPECT_EQ(Hooks->Texts().size(), 1u);
}

TEST_F(FormMainWindow, CommandLineOpensAndStartsOnTheFirstShow)
{
    Open({Folder.File("system.vrx")});
    EXPECT_TRUE(Form->Core().IsMonitoring());
    EXPECT_EQ(Caption(), "North - TIRAX KYV Monitoring " + GetProgramVersionText());
    Form->hide();
    // Monitoring is switched off while the window is hidden; if the second show read the command
    // line too, it would be on again.
    Form->Core().SetMonitoring(false);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    EXPECT_FALSE(Form->Core().IsMonitoring()); // only the first show reads the command line
    EXPECT_TRUE(Hooks->Calls().empty());
}

TEST_F(FormMainWindow, PictureOfEachPage)
{
    Open({Folder.File("system.vrx")});
    auto* pages = Child<QTabWidget>("PageControl1");
    // In the order of the tabs that PagesMenusAndFirstState checks. The loop runs to the page
    // count, so a new page needs a name here too.
    const char* const names[] = {"link_map", "trend_graphs", "log", "status", "alarms", "triggers", "actions"};
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Lets Qt handle the pending events, so the new page is laid out before it is pictured.
        QTest::qWait(0);
        SaveWidgetPicture(Form.get(), std::string("vistrel_page_") + std::to_string(page + 1) + "_" + names[page]);
    }
}

} // namespace
