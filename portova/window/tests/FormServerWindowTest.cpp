// The server window under the offscreen platform: its pages, the port list and its refresh
// requests from other threads, the log memo kept line for line with the server's log, and the
// settings pages with their save and cancel, answered through the real dialogs.
#include "FormServer.h"

#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "IniFile.h"
#include "SerialDevice.h"
#include "SerialDevicePty.h"
#include "TcpClient.h"
#include "TcpServer.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// The upper limit of a wait: qWaitFor runs the event loop and returns as soon as its condition
// holds, so the full time passes only when a test is about to fail.
constexpr int kWaitMs = 5000;

std::string Port(uint16_t port) { return std::to_string(port); }

std::string Text(const QString& text) { return text.toStdString(); }

// The fixture works in a fixed order: WriteSettings puts the file in place, Open builds the window
// that loads it, and the helpers then act through the child widgets as a user would. Saved reads
// the file and Form->Core() gives the settings in force, so a test can tell a change that was only
// applied from one that was saved.
class FormServerWindow : public UiTest {
protected:
    void TearDown() override
    {
        // The window goes before the base class tears down, so it never outlives what UiTest
        // provides.
        Form.reset();
        UiTest::TearDown();
    }

    // The settings file holds the given lines after a command port of its own and a device
    // map without devices, unless the lines give one.
    void WriteSettings(const std::string& settings, const std::string& more = "")
    {
        // The parts are joined as they stand: settings continues the [Settings] section, and more
        // has to begin with a section header of its own. Each part must end with a line break.
        // WriteSettings("LogSize=4\n") thus gives [Settings] with the command port and LogSize=4,
        // followed by a bare [Devices].
        WriteTextFile(IniPath(), "[Settings]\nCommandModePort=" + Port(CommandPort) + "\n" + settings + more +
                                     (more.find("[Devices]") == std::string::npos ? "[Devices]\n" : ""));
    }

    // WriteSettings has to come first, because the constructor already loads the file and starts
    // listening. The function returns void since ASSERT_TRUE needs that; a failure here ends Open
    // but not the test that called it.
    void Open()
    {
        // Both device folders are paths under the test's own folder, so the port list does not
        // depend on the serial ports of the computer that runs the test.
        Form = std::make_unique<TFormServer>(TDeviceFolders{Machine.File("dev"), Machine.File("tty")});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    std::string IniPath() const { return Home.TiraxFolder() + "/Portova/1.0.ini"; }
    // Opens the file anew at every call, so the answer is what is on disk now and not what the
    // core holds. The text "<missing>" comes back when the section or the name is absent, which
    // lets a test prove that nothing was written.
    std::string Saved(const std::string& section, const std::string& name) const
    {
        return TMemIniFile(IniPath()).ReadString(section, name, "<missing>");
    }

    template <class T>
    T* Child(const char* name) const
    {
        // findChild matches the object name and the type, derived types included: "MemoLog" is
        // found as a QPlainTextEdit although it is a TServerLogMemo. A wrong name is reported with
        // EXPECT_NE, since ASSERT_NE cannot be used in a function that returns a value.
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The child on its page brought to the front, as the user sees it before using it.
    template <class T>
    T* Shown(const char* name) const
    {
        T* child = Child<T>(name);
        auto* pages = Child<QTabWidget>("PageControl1");
        // The child may lie at any depth inside a page, so the page is found by ancestry. A widget
        // that is in none of the pages leaves the current page as it is.
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->widget(page)->isAncestorOf(child))
                pages->setCurrentIndex(page);
        }
        return child;
    }

    // Buttons are pressed with the space key: a dialog that opens inside a mouse click's
    // handling makes Qt's test events lose track of the mouse.
    void ClickBox(const char* name) const { QTest::keyClick(Shown<QCheckBox>(name), Qt::Key_Space); }

    // The two tables are fetched without bringing their page to the front, so reading cells never
    // changes which page shows.
    QTableWidget* PortSettings() const { return Child<QTableWidget>("StringGridPortSettings"); }
    QTableWidget* PortList() const { return Child<QTableWidget>("StringGridPorts"); }

    std::vector<std::string> MemoLines() const
    {
        std::vector<std::string> lines;
        // An empty document still has one block, which the loop below would give as one empty
        // line; the early return keeps an empty memo at no lines at all.
        const QTextDocument* document = Child<QPlainTextEdit>("MemoLog")->document();
        if (document->isEmpty())
            return lines;
        // One block is one log line. Breaks inside it are stored as line separators and come back
        // as "\n", so "three\r\nwith a second line" is read as the single entry "three\nwith a
        // second line".
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            lines.push_back(Text(block.text().replace(QChar(QChar::LineSeparator), QChar('\n'))));
        return lines;
    }

    bool MemoEndsWith(const std::string& text) const
    {
        // Looks at the newest line only, and only at its end, as some log lines have other text
        // ahead of the message.
        const auto lines = MemoLines();
        return !lines.empty() && lines.back().ends_with(text);
    }

    QPlainTextEdit* Memo() const { return Child<QPlainTextEdit>("MemoLog"); }

    // A click on the page's tab, as the user switches pages.
    void ClickPage(const char* title) const
    {
        auto* pages = Child<QTabWidget>("PageControl1");
        for (int page = 0; page < pages->count(); ++page) {
            // Goes through a real click on the tab, unlike Shown, which sets the page directly.
            if (Text(pages->tabText(page)) == title)
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
        }
        // An unknown title leads to no click at all; this check then fails instead of letting the
        // test go on with the wrong page.
        ASSERT_EQ(Text(pages->tabText(pages->currentIndex())), title);
    }

    // The line at the memo's top, as the user reads it.
    std::string TopLine() const { return Text(Memo()->cursorForPosition(QPoint(0, 0)).block().text()); }

    // Whether the memo's last line shows whole at the bottom of the memo.
    bool ShowsLastLine() const
    {
        // A cursor of its own, so that looking does not move the memo's cursor or scroll it. At
        // the end of the text it stands on the last wrapped row of the last line, and it is this
        // row whose rectangle, in viewport coordinates, must fit between top and bottom.
        QTextCursor end(Memo()->document());
        end.movePosition(QTextCursor::End);
        const QRect last = Memo()->cursorRect(end);
        return last.top() >= 0 && last.bottom() <= Memo()->viewport()->height();
    }

    // The scroll bar counts lines as they show, wrapped: the lines above the last page and the
    // lines of that page are all the lines there are, each block laid out at the memo's width.
    bool ThumbMatchesText() const
    {
        const QScrollBar* bar = Memo()->verticalScrollBar();
        // Taken before the loop below lays out any block, so it is the range the memo arrived at
        // by itself. With 100 rows of text and a page of 20, the maximum is 80 and the sum gives
        // 100 again.
        const int counted = bar->maximum() + bar->pageStep();
        int shownLines = 0;
        QAbstractTextDocumentLayout* layout = Memo()->document()->documentLayout();
        for (QTextBlock block = Memo()->document()->begin(); block.isValid(); block = block.next()) {
            // A block that has not been laid out has no lines in its layout yet; asking for its
            // rectangle makes the layout wrap it, so that lineCount gives the rows it takes.
            layout->blockBoundingRect(block);
            shownLines += block.layout()->lineCount();
        }
        // Reports both numbers on a mismatch, which the caller's EXPECT_TRUE on the result could
        // not show.
        EXPECT_EQ(counted, shownLines);
        return counted == shownLines;
    }

    void WaitForMemoLine(const std::string& text) const
    {
        // The event loop that qWaitFor runs also lets the window's timer tick, and it is this tick
        // that moves queued lines into the memo.
        ASSERT_TRUE(QTest::qWaitFor([&] { return MemoEndsWith(text); }, kWaitMs)) << text;
    }

    // Log lines of every length, among them frame dumps that wrap over several memo lines.
    void FillLog(int lines) const
    {
        for (int line = 0; line < lines; ++line)
            Form->Core().QueueLogLine("Line " + std::to_string(line) + (line % 3 == 0 ? " " + std::string(300, 'A') : ""));
        WaitForMemoLine("Line " + std::to_string(lines - 1));
    }

    static std::vector<std::string> Row(const QTableWidget* grid, int row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            // A cell without an item reads the same as a cell with empty text, so the tests need
            // not know which of the two the window uses.
            const QTableWidgetItem* item = grid->item(row, column);
            cells.push_back(item ? Text(item->text()) : std::string());
        }
        return cells;
    }

    static std::vector<std::string> Header(const QTableWidget* grid)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells.push_back(Text(grid->horizontalHeaderItem(column)->text()));
        return cells;
    }

    void SetField(const char* name, const QString& text) const
    {
        auto* field = Shown<QLineEdit>(name);
        // Clearing and then typing changes the field several times, and the window takes over each
        // change: "4500" passes through "4", "45" and "450". With an empty text nothing is typed
        // and the field stays cleared. The field must be enabled, or the keys are ignored.
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Types into a cell of the port settings table as a user does: the cell's editor is
    // opened, filled key by key and closed with Enter.
    void TypeIntoCell(int row, int column, const QString& text) const
    {
        QTableWidget* grid = Shown<QTableWidget>("StringGridPortSettings");
        grid->setCurrentCell(row, column);
        // The cell must already have an item to edit. A row below the last one is there only after
        // something was typed into the last row, so rows have to be filled from the top.
        grid->editItem(grid->item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        ASSERT_NE(editor, nullptr);
        // What the cell held is selected first, so the typed text replaces it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Presses the button and answers the dialogs it shows in turn; gives the dialogs' texts.
    std::vector<std::string> Click(const char* button, const std::vector<ModalDriver::Action>& answers) const
    {
        // The answers have to be lined up before the key is pressed: the dialogs run their own
        // event loop inside the key click, which returns only when the last of them is closed.
        ModalDriver driver;
        for (const auto& answer : answers)
            driver.Then(answer);
        QTest::keyClick(Shown<QPushButton>(button), Qt::Key_Space);
        EXPECT_EQ(driver.Unexpected(), 0);
        std::vector<std::string> texts;
        // Callers compare these texts with the dialogs they expect, in order. Whether every answer
        // was used is not checked here, so a caller may give one more than needed for a dialog
        // that comes only at times.
        for (const SeenModal& seen : driver.Seen())
            texts.push_back(seen.text);
        return texts;
    }

    static ModalDriver::Action Yes() { return ModalDriver::ClickMessageButton(QMessageBox::Yes); }
    static ModalDriver::Action No() { return ModalDriver::ClickMessageButton(QMessageBox::No); }
    static ModalDriver::Action Ok() { return ModalDriver::ClickMessageButton(QMessageBox::Ok); }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Machine;
    // googletest makes a new fixture object for every test, so each test gets a command port of
    // its own; the rounds of a loop inside one test share it.
    const uint16_t CommandPort = FreeTcpPort();
    // Declared last, so the window would be destroyed before the folders and files above it even
    // without TearDown.
    std::unique_ptr<TFormServer> Form;
};

// Saving and cancelling both ask this first, so it leads the list of texts from every press of
// their buttons.
const char kConfirmation[] = "All connections will be terminated, Continue?";

TEST_F(FormServerWindow, AFirstStartShowsItsPagesTheLogAndAnEmptyTable)
{
    WriteSettings("");
    Open();

    EXPECT_TRUE(Text(Form->windowTitle()).starts_with("TIRAX Serial Server "));
    EXPECT_EQ(Form->size(), QSize(633, 402));
    EXPECT_EQ(Form->minimumSize(), QSize(392, 326));
    auto* pages = Child<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    const char* const titles[] = {"Server Log", "Serial port list", "Communication Settings", "Additional Settings"};
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(Text(pages->tabText(page)), titles[page]);
    EXPECT_EQ(pages->currentIndex(), 0);

    // Before the first tick the memo holds this line alone; what the loading logged is still
    // waiting in the core.
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"TIRAX Serial Server ready."});
    // The timer moves the load's lines into the memo.
    ASSERT_TRUE(QTest::qWaitFor([this] { return MemoLines().size() >= 3; }, kWaitMs));
    const auto memo = MemoLines();
    EXPECT_NE(memo[1].find(" KYV ID File Version: "), std::string::npos);
    EXPECT_TRUE(memo[2].ends_with(" Accepting Command connections on IP port " + Port(CommandPort)));

    // The values in brackets are what an empty cell stands for: a port with only 4800 typed as its
    // speed is served as 4800, 8N1 and raw port 0.
    EXPECT_EQ(Header(PortSettings()), (std::vector<std::string>{"Serial Port", "BPS (9600)", "Settings (8N1)",
                                                                "Raw IP Port (none)", "Description"}));
    // The one row is the empty one kept at the end for typing in a new port; the file names no
    // ports.
    EXPECT_EQ(PortSettings()->rowCount(), 1);
    EXPECT_EQ(Row(PortSettings(), 0), std::vector<std::string>(5));
    EXPECT_EQ(Header(PortList()),
              (std::vector<std::string>{"Port", "Status", "BPS", "Settings", "IP Port", "Description"}));
    EXPECT_EQ(Text(Child<QLineEdit>("EditCommandPort")->text()), Port(CommandPort));
    // The file gives nothing but the command port, so the values from here on are the ones that
    // loading falls back to.
    EXPECT_EQ(Text(Child<QLineEdit>("EditTimeout")->text()), "3000");
    EXPECT_EQ(Text(Child<QLineEdit>("EditKeepOpenTime")->text()), "15");
    EXPECT_EQ(Text(Child<QLineEdit>("EditLogSize")->text()), "2000");
    EXPECT_TRUE(Child<QCheckBox>("CheckBoxKeepOpen")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxExtraLogs")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxInUseTesting")->isChecked());
    for (const char* button : {"ButtonSave", "ButtonSave2"})
        EXPECT_EQ(Text(Child<QPushButton>(button)->text()), "Apply and &Save settings");
    for (const char* button : {"ButtonCancel", "ButtonCancel2"})
        EXPECT_EQ(Text(Child<QPushButton>(button)->text()), "Cancel changes");
}

TEST_F(FormServerWindow, PicturesOfEveryPage)
{
    SerialDevicePty line1;
    SerialDevicePty line2;
    // COM1 has every value set and COM2 only a description, so the pictures show both filled and
    // empty cells.
    WriteSettings("InUseTesting=1\nPorts=COM1,COM2\n",
                  "[COM1]\nBPS=19200\nSettings=8E1\nIPPort=" + Port(FreeTcpPort()) +
                      "\nDescription=North mast\n[COM2]\nDescription=Spare\n[Devices]\nCOM1=" + line1.DevicePath() +
                      "\nCOM2=" + line2.DevicePath() + "\n");
    Open();
    // The loading's lines should be in the memo before the first picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([this] { return MemoEndsWith(Port(CommandPort)); }, kWaitMs));

    auto* pages = Child<QTabWidget>("PageControl1");
    const char* const names[] = {"portova-server-log", "portova-serial-port-list", "portova-communication-settings",
                                 "portova-additional-settings"};
    for (int page = 0; page < 4; ++page) {
        pages->setCurrentIndex(page);
        SaveWidgetPicture(Form.get(), names[page]);
    }
    // The fullest pages at the smallest size the window allows.
    Form->resize(Form->minimumSize());
    // Pages 2 and 3 are the two settings pages.
    for (int page : {2, 3}) {
        pages->setCurrentIndex(page);
        SaveWidgetPicture(Form.get(), std::string(names[page]) + "-smallest");
    }
}

TEST_F(FormServerWindow, ThePortListShowsThePortsAndRenewsARowThatAnotherThreadAsksFor)
{
    SerialDevicePty line1;
    SerialDevicePty line2;
    const uint16_t rawPort = FreeTcpPort();
    // Only COM1 is named under Ports, and the devices are given with COM2 first. The list below
    // still shows both, COM1 before COM2, so its rows come from the devices and not in the file's
    // order. The settings text "8e1" is shown as "8E1".
    WriteSettings("InUseTesting=1\nPorts=COM1\n", "[COM1]\nBPS=19200\nSettings=8e1\nIPPort=" + Port(rawPort) +
                                                      "\nDescription=North mast, \"old\"\n[Devices]\nCOM2=" +
                                                      line2.DevicePath() + "\nCOM1=" + line1.DevicePath() + "\n");
    Open();

    // Showing the window filled the list.
    ASSERT_EQ(PortList()->rowCount(), 2);
    EXPECT_EQ(Row(PortList(), 0),
              (std::vector<std::string>{"COM1", "Available", "19200", "8E1", Port(rawPort), "North mast, \"old\""}));
    // COM2 has no section of its own and is listed with the defaults.
    EXPECT_EQ(Row(PortList(), 1), (std::vector<std::string>{"COM2", "Available", "9600", "8N1", "0", ""}));

    SerialDevice otherProgram;
    // Holding the device open from here makes it busy for the server, which InUseTesting=1 lets
    // the list find out.
    ASSERT_TRUE(otherProgram.Open(line2.DevicePath()));
    // A connection thread hands the request over and goes on; the main thread renews the row
    // when its event loop runs.
    std::thread connection([this] { Form->Core().FillPortGrid("COM2,Open,9600,8N1"); });
    connection.join();
    // Joining the thread runs no event loop, so the queued request cannot have been handled yet
    // and the old status must still stand.
    EXPECT_EQ(Row(PortList(), 1)[1], "Available");
    // The request says "Open" but the row becomes "InUse": the status is found anew from the port
    // and not taken from the request's text.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Row(PortList(), 1)[1] == "InUse"; }, kWaitMs));
    EXPECT_EQ(Row(PortList(), 0)[1], "Available");

    otherProgram.Close();
    Child<QAction>("Update1")->trigger();
    // The menu action runs on the main thread, so the row is already renewed when trigger returns
    // and no wait is needed.
    EXPECT_EQ(Row(PortList(), 1)[1], "Available");
    EXPECT_EQ(PortList()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(FormServerWindow, TheMemoKeepsTheServerLogLineForLine)
{
    // With the limit 4, every tick that finds more lines trims the memo to the newest ones.
    WriteSettings("LogSize=4\n");
    Open();
    // Brings in the lines of the loading, so that the ticks below deal with the test's own lines.
    Form->Timer1Timer();

    // The rounds cover a single line, several lines with a break inside one, ticks without new
    // lines, and five lines at once against the limit of 4.
    const std::vector<std::vector<std::string>> ticks = {
        {"one"}, {"two", "three\r\nwith a second line", "four"}, {}, {"five", "six", "seven", "eight", "nine"}, {}};
    for (const auto& lines : ticks) {
        for (const std::string& line : lines)
            Form->Core().QueueLogLine(line);
        // Called directly on the main thread, the tick changes the memo before it returns, so log
        // and memo can be compared at once.
        Form->Timer1Timer();
        EXPECT_EQ(MemoLines().size(), Form->Core().GetLogLines().size());
        auto expected = Form->Core().GetLogLines();
        for (std::string& line : expected) {
            // The core keeps "\r\n" as it came, while MemoLines gives "\n" for it. Each
            // replacement removes one "\r\n", so the search ends when none is left.
            for (size_t at; (at = line.find("\r\n")) != std::string::npos;)
                line.replace(at, 2, "\n");
        }
        EXPECT_EQ(MemoLines(), expected);
        // Lines cut or added stay nowhere else: the server runs for months.
        EXPECT_EQ(Child<QPlainTextEdit>("MemoLog")->document()->availableUndoSteps(), 0);
    }

    // A change reported off the main thread is queued to it.
    std::thread other([this] { Form->LogChanged(0, {"ten"}); });
    // The line "ten" goes to the window only and never into the core's log, so from here on the
    // memo and the log differ; this step therefore has to stay behind the comparisons.
    other.join();
    EXPECT_FALSE(MemoEndsWith("ten"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return MemoEndsWith("ten"); }, kWaitMs));
}

TEST_F(FormServerWindow, ALogSizeOfZeroEmptiesTheMemoAtEveryTick)
{
    WriteSettings("LogSize=0\n");
    Open();
    Form->Timer1Timer();
    Form->Core().QueueLogLine("first");
    Form->Timer1Timer();
    // The limit does not apply to the lines that a tick has just brought: "first" is shown
    // although the limit is 0, and the next tick takes it away. The loading's lines, shown since
    // the first tick, are already gone here.
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"first"});
    Form->Timer1Timer();
    EXPECT_TRUE(MemoLines().empty());
    Form->Core().QueueLogLine("second");
    Form->Timer1Timer();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"second"});
}

TEST_F(FormServerWindow, TheFieldsAreTheSettingsInForceBeforeTheyAreSaved)
{
    WriteSettings("");
    Open();
    SetField("EditTimeout", "4500");
    EXPECT_EQ(Form->Core().GetTimeout(), 4500);
    SetField("EditTimeout", "x");
    // A text that is no number puts 5000 in force, which differs from the 3000 that is loaded when
    // the file has no timeout.
    EXPECT_EQ(Form->Core().GetTimeout(), 5000);

    SetField("EditKeepOpenTime", "20");
    EXPECT_EQ(Form->Core().GetKeepOpenTime(), 20);
    ClickBox("CheckBoxKeepOpen");
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxKeepOpen")->isChecked());
    // An unticked box counts as a time of 0, whatever number was typed before.
    EXPECT_EQ(Form->Core().GetKeepOpenTime(), 0);
    EXPECT_FALSE(Child<QLineEdit>("EditKeepOpenTime")->isEnabled());
    ClickBox("CheckBoxKeepOpen");
    EXPECT_TRUE(Child<QLineEdit>("EditKeepOpenTime")->isEnabled());

    ClickBox("CheckBoxInUseTesting");
    EXPECT_TRUE(Form->Core().IsInUseTesting());

    // Typing into the last row adds the next empty row at the first key.
    TypeIntoCell(0, 0, "com7");
    EXPECT_EQ(PortSettings()->rowCount(), 2);
    TypeIntoCell(0, 1, "4800");
    // The name typed as "com7" is found as COM7. The answer gives name, speed, settings and raw
    // port; the two cells left empty appear as 8N1 and 0.
    EXPECT_EQ(Form->Core().GetPortDefaults("COM7"), "COM7,4800,8N1,0");
    // All the changes above reached the core alone; the file still lacks the key.
    EXPECT_EQ(Saved("Settings", "Timeout"), "<missing>");
}

TEST_F(FormServerWindow, ApplyingSavesTheFieldsAndTheTableAndServesTheNewPorts)
{
    WriteSettings("");
    Open();
    const uint16_t rawPort = FreeTcpPort();
    // The leading blank and the small letters are put right on the way: the port is saved as COM3.
    // Column 1 is left empty on purpose, to see that it comes back empty.
    TypeIntoCell(0, 0, " com3");
    TypeIntoCell(0, 2, "7e2");
    TypeIntoCell(0, 3, QString::fromStdString(Port(rawPort)));
    TypeIntoCell(0, 4, "Repeater hill");
    SetField("EditTimeout", "4000");
    SetField("EditKeepOpenTime", "30");
    SetField("EditLogSize", "3000");
    ClickBox("CheckBoxExtraLogs");

    EXPECT_EQ(Click("ButtonSave2", {Yes(), Ok()}), (std::vector<std::string>{kConfirmation, "Settings saved"}));

    EXPECT_EQ(Saved("Settings", "Timeout"), "4000");
    EXPECT_EQ(Saved("Settings", "KeepOpenTime"), "30");
    EXPECT_EQ(Saved("Settings", "LogSize"), "3000");
    EXPECT_EQ(Saved("Settings", "ExtraLogs"), "1");
    EXPECT_EQ(Saved("Settings", "Ports"), "COM3");
    EXPECT_EQ(Saved("COM3", "Settings"), "7E2");
    EXPECT_EQ(Saved("COM3", "IPPort"), Port(rawPort));
    EXPECT_EQ(Saved("COM3", "Description"), "Repeater hill");
    // The raw port typed into the table is being listened on next to the command port, so saving
    // also started the listener with the new settings.
    EXPECT_EQ(Form->Core().ListenerPorts(), (std::vector<uint16_t>{CommandPort, rawPort}));
    // The table shows what was loaded again.
    ASSERT_EQ(PortSettings()->rowCount(), 2);
    // The speed cell stays empty and does not turn into the default 9600.
    EXPECT_EQ(Row(PortSettings(), 0), (std::vector<std::string>{"COM3", "", "7E2", Port(rawPort), "Repeater hill"}));
    EXPECT_TRUE(Child<QCheckBox>("CheckBoxExtraLogs")->isChecked());
}

TEST_F(FormServerWindow, SavingCorrectsAdvisesOrRefusesWithItsMessages)
{
    // Neither LogSize nor Timeout is in this file, so finding "<missing>" afterwards proves that
    // the save wrote nothing.
    const std::string before = "[Settings]\nCommandModePort=" + Port(CommandPort) + "\n[Devices]\n";
    struct Case {
        const char* name;
        const char* field;
        const char* value;
        std::vector<ModalDriver::Action> answers;
        std::vector<std::string> messages;
        std::string savedLogSize;
        std::string savedTimeout;
        std::string fieldAfterwards;
    };
    // A log size of 9000 is cut to 5000 in the field and in the file, while a timeout of 1000 is
    // only advised against and saved as typed. A text without a number stops the save before
    // anything is written, and the field keeps that text.
    const std::vector<Case> cases = {
        {"log size above 5000",
         "EditLogSize",
         "9000",
         {Yes(), Ok(), Ok()},
         {kConfirmation, "Maximum log size is 5000 lines. The value is now 5000. Saving will proceed.", "Settings saved"},
         "5000",
         "3000",
         "5000"},
        {"short timeout",
         "EditTimeout",
         "1000",
         {Yes(), Ok(), Ok()},
         {kConfirmation,
          "The smallest recommended timeout is 3000 ms. A longer timeout helps when replies from the modems go "
          "missing.",
          "Settings saved"},
         "2000",
         "1000",
         "1000"},
        {"timeout without a number",
         "EditTimeout",
         "3s",
         {Yes(), Ok()},
         {kConfirmation, "'3s' is not a valid integer value."},
         "<missing>",
         "<missing>",
         "3s"},
        {"log size without a number",
         "EditLogSize",
         "",
         {Yes(), Ok()},
         {kConfirmation, "'' is not a valid integer value."},
         "<missing>",
         "<missing>",
         ""},
        {"answered No", "EditTimeout", "4000", {No()}, {kConfirmation}, "<missing>", "<missing>", "4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, as a case that saves leaves its values in the file.
        WriteTextFile(IniPath(), before);
        Open();
        SetField(c.field, c.value);
        EXPECT_EQ(Click("ButtonSave", c.answers), c.messages);
        EXPECT_EQ(Saved("Settings", "LogSize"), c.savedLogSize);
        EXPECT_EQ(Saved("Settings", "Timeout"), c.savedTimeout);
        EXPECT_EQ(Text(Child<QLineEdit>(c.field)->text()), c.fieldAfterwards);
        // Needed before the next round: Open builds the new window before the assignment lets go
        // of the old one, which would still be listening on the same command port.
        Form.reset();
    }
}

TEST_F(FormServerWindow, AnInvalidPortNameIsRefusedAndTheOtherRowsAreSaved)
{
    WriteSettings("");
    Open();
    TypeIntoCell(0, 0, "XYZ");
    // Row 1 exists because typing into row 0 added it.
    TypeIntoCell(1, 0, "com3");

    EXPECT_EQ(Click("ButtonSave", {Yes(), Ok(), Ok()}),
              (std::vector<std::string>{kConfirmation, "Invalid Port name XYZ, use COMx or COMxx", "Settings saved"}));
    EXPECT_EQ(Saved("Settings", "Ports"), "COM3");
    EXPECT_EQ(Saved("XYZ", "BPS"), "<missing>");
    // One row for COM3 and the empty one: the refused row is gone after the reload, and COM3 has
    // moved up to row 0.
    ASSERT_EQ(PortSettings()->rowCount(), 2);
    EXPECT_EQ(Row(PortSettings(), 0)[0], "COM3");
}

TEST_F(FormServerWindow, CancellingLoadsTheSavedSettingsAgain)
{
    WriteSettings("Timeout=4000\nPorts=COM2\n", "[COM2]\nBPS=1200\n");
    Open();
    SetField("EditTimeout", "9999");
    TypeIntoCell(0, 1, "2400");
    TypeIntoCell(1, 0, "COM5");

    EXPECT_EQ(Click("ButtonCancel2", {No()}), std::vector<std::string>{kConfirmation});
    // Answering No leaves the typed values in the fields.
    EXPECT_EQ(Text(Child<QLineEdit>("EditTimeout")->text()), "9999");

    EXPECT_EQ(Click("ButtonCancel", {Yes(), Ok()}),
              (std::vector<std::string>{kConfirmation, "Settings restored from registry"}));
    EXPECT_EQ(Text(Child<QLineEdit>("EditTimeout")->text()), "4000");
    EXPECT_EQ(Form->Core().GetTimeout(), 4000);
    ASSERT_EQ(PortSettings()->rowCount(), 2);
    // The reload brings back the speed 1200 and drops the row for COM5, which was never saved.
    EXPECT_EQ(Row(PortSettings(), 0), (std::vector<std::string>{"COM2", "1200", "", "", ""}));
    EXPECT_EQ(Saved("Settings", "Timeout"), "4000");
}

TEST_F(FormServerWindow, ThePasswordIsWriteOnlyKeptWhenLeftEmptyAndRemovedOnRequest)
{
    WriteSettings("");
    Open();
    auto* password = Child<QLineEdit>("EditPassword");
    auto* noPassword = Child<QCheckBox>("CheckBoxNoPassword");
    // With no password in the file the box is ticked and the field disabled; it has to be unticked
    // before anything can be typed.
    EXPECT_TRUE(noPassword->isChecked());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    ClickBox("CheckBoxNoPassword");
    SetField("EditPassword", "open sesame");
    EXPECT_TRUE(Form->Core().GetSettings().PasswordMatches("open sesame"));
    EXPECT_EQ(Click("ButtonSave", {Yes(), Ok()}), (std::vector<std::string>{kConfirmation, "Settings saved"}));
    const std::string stored = Saved("Settings", "Password");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("open sesame"), std::string::npos);
    // Nothing of the stored password is shown.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(noPassword->isChecked());

    // An empty field keeps it.
    SetField("EditTimeout", "4000");
    EXPECT_EQ(Click("ButtonSave", {Yes(), Ok()}), (std::vector<std::string>{kConfirmation, "Settings saved"}));
    // The stored text is the very same as before: saving with an empty field carries the loaded
    // hash over and does not hash again.
    EXPECT_EQ(Saved("Settings", "Password"), stored);
    EXPECT_TRUE(Form->Core().GetSettings().PasswordMatches("open sesame"));

    ClickBox("CheckBoxNoPassword");
    // Ticking the box removes the password from the settings in force at once, before the save.
    EXPECT_FALSE(Form->Core().GetSettings().HasPassword());
    EXPECT_EQ(Click("ButtonSave", {Yes(), Ok()}), (std::vector<std::string>{kConfirmation, "Settings saved"}));
    EXPECT_EQ(Saved("Settings", "Password"), "");
}

TEST_F(FormServerWindow, ASecondInstanceShowsTheErrorAndStaysInactive)
{
    WriteSettings("");
    TTcpServer otherInstance;
    // The port is taken before the window opens. Start gives an empty result when it succeeds.
    ASSERT_TRUE(otherInstance.Start({CommandPort}).empty());
    ModalDriver driver;
    // The error box comes up while the window is being opened, so its answer must be ready before
    // Open is called.
    driver.Then(Ok());
    Open();
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].title, "Error");
    ASSERT_TRUE(QTest::qWaitFor([this] { return MemoEndsWith("Please close all instances and retry."); }, kWaitMs));
    const auto memo = MemoLines();
    EXPECT_TRUE(memo[memo.size() - 2].ends_with(" Could not start server, is another instance already running?"));
    EXPECT_TRUE(Form->Core().ListenerPorts().empty());
}

TEST_F(FormServerWindow, ClosingTheWindowStopsServing)
{
    WriteSettings("");
    Open();
    ASSERT_EQ(Form->Core().ListenerPorts(), std::vector<uint16_t>{CommandPort});
    EXPECT_TRUE(Form->close());
    // Closing leaves the window object alive, so its core can still be asked; it no longer listens
    // on any port.
    EXPECT_TRUE(Form->Core().ListenerPorts().empty());
}

TEST_F(FormServerWindow, ALogAtItsEndStaysThereWhicheverPageWasShown)
{
    struct Case {
        const char* name;
        const char* pageMeanwhile;
        // Runs while another page hides the memo. It reaches the window through the fixture, so it
        // works on the window opened for its own case.
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases = {
        {"three clients connect and leave", "Serial port list",
         [this] {
             for (int client = 0; client < 3; ++client) {
                 TTcpClient connection;
                 connection.Connect("127.0.0.1", CommandPort, kWaitMs);
                 connection.Disconnect();
             }
             // Each client that leaves gives a line ending in " closed". They are counted over the
             // whole memo, since other lines may come between or after them.
             ASSERT_TRUE(QTest::qWaitFor(
                 [this] {
                     const auto lines = MemoLines();
                     return std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.ends_with(" closed"); }) == 3;
                 },
                 kWaitMs));
         }},
        {"settings applied and saved", "Communication Settings",
         [this] {
             EXPECT_EQ(Click("ButtonSave", {Yes(), Ok()}), (std::vector<std::string>{kConfirmation, "Settings saved"}));
             WaitForMemoLine("Accepting Command connections on IP port " + Port(CommandPort));
         }},
        {"long frame lines", "Additional Settings",
         [this] {
             for (int frame = 0; frame < 8; ++frame)
                 Form->Core().QueueLogLine("Frame " + std::to_string(frame) + " " + std::string(400, 'F'));
             WaitForMemoLine("Frame 7 " + std::string(400, 'F'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A small limit: lines also leave the memo's front meanwhile.
        WriteSettings("LogSize=40\n");
        Open();
        FillLog(60);
        QTest::keyClick(Memo(), Qt::Key_Home);
        // Proves that the text is longer than the memo; otherwise the last line would show
        // wherever the memo is scrolled and the checks below would mean nothing.
        ASSERT_FALSE(ShowsLastLine());
        QTest::keyClick(Memo(), Qt::Key_End);
        ASSERT_TRUE(ShowsLastLine());

        ClickPage(c.pageMeanwhile);
        c.meanwhile();
        ClickPage("Server Log");
        EXPECT_TRUE(ShowsLastLine());
        EXPECT_TRUE(ThumbMatchesText());
        EXPECT_EQ(Memo()->verticalScrollBar()->value(), Memo()->verticalScrollBar()->maximum());
        // The title is a C string, so one side is made a std::string to compare the text and not
        // the addresses.
        if (c.pageMeanwhile == std::string("Serial port list"))
            SaveWidgetPicture(Form.get(), "portova-server-log-after-another-page");

        // New lines come into view.
        Form->Core().QueueLogLine("Newest line " + std::string(200, 'N'));
        WaitForMemoLine("Newest line " + std::string(200, 'N'));
        EXPECT_TRUE(ShowsLastLine());
        EXPECT_TRUE(ThumbMatchesText());
        Form.reset();
    }
}

TEST_F(FormServerWindow, ALogScrolledUpKeepsItsPlaceAsLinesArrive)
{
    // The file sets no log size, so the limit of 2000 applies and none of the 80 lines is cut: the
    // line being read cannot leave the memo.
    WriteSettings("");
    Open();
    FillLog(80);
    QTest::keyClick(Memo(), Qt::Key_Home);
    // In a read-only memo the space key scrolls down by a page.
    QTest::keyClick(Memo(), Qt::Key_Space);
    QTest::keyClick(Memo(), Qt::Key_Space);
    const std::string reading = TopLine();
    // The place must not be the very start of the log, or a memo that jumped to the top would pass
    // as well.
    ASSERT_NE(reading, MemoLines().front());

    ClickPage("Serial port list");
    Form->Core().QueueLogLine("While away");
    WaitForMemoLine("While away");
    ClickPage("Server Log");
    EXPECT_EQ(TopLine(), reading);
    EXPECT_FALSE(ShowsLastLine());
    EXPECT_TRUE(ThumbMatchesText());

    // The same once more with the memo visible; the line before arrived while it was hidden.
    Form->Core().QueueLogLine("While reading");
    WaitForMemoLine("While reading");
    EXPECT_EQ(TopLine(), reading);
}

TEST_F(FormServerWindow, ACommandPortThatCannotBeServedIsSavedAsTypedAndSaysWhichPortIsServed)
{
    const std::string outOfRange = "is out of range (1 to 65535)";
    const std::string noNumber = "is no number";
    struct Case {
        std::string typed;
        std::string problem; // "" for a port that is served as typed
        bool fallbackTaken;  // another program listens on port 55555
    };
    const std::vector<Case> cases = {
        {"70000", outOfRange, false}, {"70000", outOfRange, true}, {"0", outOfRange, false}, {"-1", outOfRange, true},
        {"port", noNumber, false},    {"", noNumber, true},        {Port(FreeTcpPort()), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.fallbackTaken ? " with 55555 taken" : ""));
        // Another program on this machine may hold the port anyway.
        TTcpServer otherProgram;
        // Tells whether port 55555 could be had on this machine at all. If so, otherProgram holds
        // it now and gives it up again below in the cases that want it free.
        const bool fallbackFree = otherProgram.Start({DefaultCommandPort}).empty();
        if (!c.fallbackTaken)
            otherProgram.Stop();
        // The server can fall back to 55555 only if nobody holds it, neither this test nor an
        // unrelated program. For "70000" this decides between "uses port 55555 instead" and
        // "cannot be used either" in the note.
        const bool served = fallbackFree && !c.fallbackTaken;
        const std::string note =
            c.problem.empty() ? ""
                              : "\r\nThe command port \"" + c.typed + "\" " + c.problem +
                                    (served ? ": the server uses port 55555 instead."
                                            : ": port 55555, which the server takes instead, cannot be used either.");
        WriteSettings("");
        Open();
        SetField("EditCommandPort", QString::fromStdString(c.typed));
        // Where port 55555 cannot be listened on, its error box comes before the last message,
        // whose picture is the one that stays.
        const std::string picture =
            "portova-command-port-" + c.typed + (c.fallbackTaken ? "-fallback-taken" : "") + "-message";
        const ModalDriver::Action last = [&picture, &c](QWidget* box) {
            if (c.typed == "70000")
                SaveWidgetPicture(box, picture);
            Ok()(box);
        };
        // The third answer is used only when the error box about the port comes between the
        // question and the last message. That is why the checks look at the first and the last
        // text and ask for at least two.
        std::vector<std::string> messages = Click("ButtonSave", {Yes(), last, last});
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages.front(), kConfirmation);
        EXPECT_EQ(messages.back(), "Settings saved" + note);
        EXPECT_EQ(Saved("Settings", "CommandModePort"), c.typed);
        EXPECT_EQ(Text(Child<QLineEdit>("EditCommandPort")->text()), c.typed);
        const std::vector<uint16_t> listening = Form->Core().ListenerPorts();
        // Port 55555 is listened on only as a fallback: it must be absent both when it was taken
        // and when the typed port is served as it is.
        EXPECT_EQ(std::find(listening.begin(), listening.end(), DefaultCommandPort) != listening.end(),
                  served && !c.problem.empty());
        if (c.typed == "70000" && !c.fallbackTaken)
            SaveWidgetPicture(Form.get(), "portova-settings-command-port-70000");

        // Cancelling loads the saved text again, which is just as unusable, so the same note has
        // to follow the other message.
        messages = Click("ButtonCancel", {Yes(), Ok(), Ok()});
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages.back(), "Settings restored from registry" + note);
        // The window gives up its ports here, before the next round tries to take 55555 for
        // otherProgram; otherwise that round would find the port held by the previous window.
        Form.reset();
    }
}

} // namespace
