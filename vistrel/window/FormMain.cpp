/*
 * Builds the monitoring window's menus and most of its pages, and keeps them in step with the
 * core, which owns the monitoring state. User commands go from menus and buttons into the core,
 * and the core answers through the host overrides, which copy its public state into the widgets.
 * Timer1 drives the work: each tick lets the core process its queue in one run on the main thread.
 * A run can let the user reach the menus, so file, start, stop and close commands chosen meanwhile
 * wait in DeferredCommands, and trigger, alarm and action lines wait in PendingMemoLines. Once the
 * run is over the lines are shown first, then the commands run in the order they were given.
 */
#include "FormMain.h"
#include "FormControls.h"

#include "ImageList.h"

#include "Application.h"
#include "Color.h"
#include "DrawPanel.h"
#include "DrawPanelObjects.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "QtUserInteraction.h"
#include "SettingsStore.h"
#include "SysUtils.h"

#include <QAction>

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pairs of text and patterns for NameFilters. Their order matters: Open1Click asks for index 2,
// which is the second pair, the *.vrx one.
const char kSystemFileFilter[] =
    "Tirax Files|*.vrx;*.vrs;*.vrn;*.vrm;*.vrd|Tirax XML File (*.vrx)|*.vrx|Tirax Modem V1.0 (*.vrm)|*.vrm|"
    "Tirax Network V1.0(*.vrn)|*.vrn|Tirax System V1.0(*.vrs)|*.vrs|Tirax Modem Definition V1.0(*.vrd)|*.vrd";
const char kLogFileFilter[] = "Tirax KYV Log File (*.log)|*.log";

// The pages in their order.
const char* const kPageTitles[] = {"Link Map", "Trend Graphs", "Log", "Status", "Alarms", "Triggers", "Actions"};
// Pixel widths in the order of kStatusTitles. Both arrays need an entry for each of the six
// columns that CreateStatusPage walks through.
const int kStatusColumnWidths[] = {64, 69, 52, 136, 80, 174};
const char* const kStatusTitles[] = {"Network", "Modem", "KYV ID", "KYV Name", "Age", "Value"};

// The object name is more than a label: the constructor finds the alarm, trigger and action memos
// by it.
QPlainTextEdit* Memo(const char* name)
{
    auto* memo = Named(new QPlainTextEdit, name);
    memo->setReadOnly(true);
    // It only shows lines: an undo history would keep every line it ever showed.
    memo->setUndoRedoEnabled(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// Patterns in both letter cases: a file made on another system may name its extension in
// capitals.
QString BothCases(const std::string& patterns)
{
    QStringList list;
    for (const QString& pattern : ToQString(patterns).split(';', Qt::SkipEmptyParts))
        list << pattern.toLower() << pattern.toUpper();
    // A pattern without letters, such as "*.*", comes out the same in both cases and would
    // otherwise be listed twice.
    list.removeDuplicates();
    return list.join(' ');
}

// "text|patterns|text|patterns" as the file dialog's name filters.
QStringList NameFilters(const std::string& filter)
{
    // Takes the parts two at a time: "A|*.a|B|*.b;*.c" splits into four parts and gives two
    // filters. A last text without patterns is left out, because the loop needs i + 1 to be a
    // valid part.
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QtFileFilter(parts[i], BothCases(ToStdString(parts[i + 1])));
    return filters;
}

} // namespace

// The core is given this window as its host before any widget exists, and the widget pointers are
// declared after FCore, so they are not even null yet at that point. Nothing may call the host
// overrides until this body has built the pages; the command line therefore waits for the first
// show.
TFormMain::TFormMain(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), FArguments(std::move(arguments)), FCore(this)
{
    setObjectName("FormMain");
    ChooseFile = [this](const std::string& filter, int index, const std::string& folder) {
        return ChooseFileWithDialog(filter, index, folder);
    };
    ChooseColor = [this](TColor& color) { return ChooseColorWithDialog(color); };
    CreateMenus();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelAlarms = NewLabel(nullptr, "PanelAlarms", "NO ALARMS");
    PanelAlarms->setAlignment(Qt::AlignCenter);
    PanelAlarms->setFixedHeight(35);
    PanelAlarms->setAutoFillBackground(true);
    PanelAlarms->setStyleSheet("QLabel { background-color: rgb(0, 128, 0); font-weight: bold; }");
    layout->addWidget(PanelAlarms);

    PageControl1 = Named(new QTabWidget, "PageControl1");
    // The order must match kPageTitles, and there must be no more pages than titles. Other code
    // relies on the positions too: index 1 is the trend graphs in the handler below, and index 4
    // is the alarms page in LedAlarmsLedClick.
    const std::vector<QWidget*> pages = {CreateLinkMapPage(), CreateTrendGraphsPage(), CreateLogPage(),
                                         CreateStatusPage(), CreateAlarmsPage(),
                                         CreateMemoPage("Triggers activated", "MemoTriggers", "ButtonClearTriggers"),
                                         CreateMemoPage("Actions taken", "MemoActions", "ButtonClearActions")};
    for (size_t i = 0; i < pages.size(); ++i)
        PageControl1->addTab(pages[i], QString::fromLatin1(kPageTitles[i]));
    PageControl1->setCurrentIndex(0);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            RepaintGraphs();
    });
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    // The timer is only prepared here, with a tick every 2 seconds; MonitoringChanged starts it
    // when the core wants it.
    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // A QLabel has no clicked signal, so eventFilter picks the mouse release out of the label's
    // events.
    PanelAlarms->installEventFilter(this);
    // The pages were made without a parent and belong to the window only since setCentralWidget.
    // Looked up any earlier, these names would give null pointers.
    MemoAlarms = findChild<QPlainTextEdit*>("MemoAlarms");
    MemoOldAlarms = findChild<QPlainTextEdit*>("MemoOldAlarms");
    MemoTriggers = findChild<QPlainTextEdit*>("MemoTriggers");
    MemoActions = findChild<QPlainTextEdit*>("MemoActions");
    const std::pair<const char*, void (TFormMain::*)()> buttons[] = {
        {"ButtonClearNewAlarms", &TFormMain::ButtonClearNewAlarmsClick},
        {"ButtonClearOldAlarms", &TFormMain::ButtonClearOldAlarmsClick},
        {"ButtonClearTriggers", &TFormMain::ButtonClearTriggersClick},
        {"ButtonClearActions", &TFormMain::ButtonClearActionsClick}};
    for (const auto& [name, handler] : buttons)
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    resize(900, 650);
}

// Defined here and not in the header because the unique_ptr members need the full TImageList type
// to delete it, and the header only declares that name.
TFormMain::~TFormMain() = default;

void TFormMain::CreateMenus()
{
    QMenu* file = Named(menuBar()->addMenu("&File"), "File1");
    Open1 = Named(file->addAction("&Open..."), "Open1");
    OpenLog = Named(file->addAction("&Load logs..."), "OpenLog");
    file->addSeparator();
    Exit1 = Named(file->addAction("&Exit"), "Exit1");
    Monitoring1 = Named(menuBar()->addMenu("&Monitoring"), "Monitoring1");
    Start1 = Named(Monitoring1->addAction("Start"), "Start1");
    Stop1 = Named(Monitoring1->addAction("Stop"), "Stop1");
    // Both stay disabled until the first MonitoringChanged brings the core's answer.
    Start1->setEnabled(false);
    Stop1->setEnabled(false);
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(OpenLog, &QAction::triggered, this, [this] { OpenLogClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Start1, &QAction::triggered, this, [this] { Start1Click(); });
    connect(Stop1, &QAction::triggered, this, [this] { Stop1Click(); });
}

QWidget* TFormMain::CreateLinkMapPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ComboBoxNet = NewDropDownList(nullptr, "ComboBoxNet");
    ComboBoxNet->setMinimumContentsLength(24);
    ComboBoxIconSize = NewDropDownList(nullptr, "ComboBoxIconSize", {"Large Icons", "Small Icons"}, 0);
    CheckBoxAdditionalInfo = NewCheckBox(nullptr, "CheckBoxAdditionalInfo", "Show diagnostics on labels");
    bar->addWidget(ComboBoxNet);
    bar->addWidget(ComboBoxIconSize);
    bar->addWidget(CheckBoxAdditionalInfo);
    bar->addStretch(1);
    layout->addLayout(bar);
    DrawPanel1 = Named(new TDrawPanel, "DrawPanel1");
    layout->addWidget(SetUpLinkMap(), 1);
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not select a network again.
    connect(ComboBoxNet, &QComboBox::activated, this, [this] { ComboBoxNetChange(); });
    return page;
}

QWidget* TFormMain::CreateLogPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    Memo1 = Memo("Memo1");
    Memo1->setPlainText("Monitoring Idle");
    LabelLogFileName = NewLabel(nullptr, "LabelLogFileName", "Log file name");
    layout->addWidget(Memo1, 1);
    layout->addWidget(LabelLogFileName);
    return page;
}

QWidget* TFormMain::CreateStatusPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Row 0 holds the titles as ordinary cells, since both headers are hidden, and values start at
    // row 1. StatusGridCleared goes back to this shape of two rows.
    StringGrid1 = Named(new QTableWidget(2, 6), "StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 6; ++column) {
        StringGrid1->setColumnWidth(column, kStatusColumnWidths[column]);
        StringGrid1->setItem(0, column, new QTableWidgetItem(QString::fromLatin1(kStatusTitles[column])));
    }
    layout->addWidget(StringGrid1);
    return page;
}

QWidget* TFormMain::CreateAlarmsPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    // The memo and button names must stay the same as those the constructor looks up.
    const struct {
        const char* title;
        const char* memo;
        const char* button;
        const char* caption;
    } halves[] = {{"New Alarms", "MemoAlarms", "ButtonClearNewAlarms", "Move to Old Alarms"},
                  {"Old Alarms", "MemoOldAlarms", "ButtonClearOldAlarms", "Clear"}};
    for (const auto& half : halves) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(half.title)));
        column->addWidget(Memo(half.memo), 1);
        column->addWidget(NewPushButton(nullptr, half.button, half.caption));
        layout->addLayout(column);
    }
    return page;
}

QWidget* TFormMain::CreateMemoPage(const char* title, const char* memoName, const char* buttonName)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QString::fromLatin1(title)));
    layout->addWidget(Memo(memoName), 1);
    layout->addWidget(NewPushButton(nullptr, buttonName, "Clear"));
    return page;
}

// Qt can send this event more than once in the window's life, so FormShow has to tell the first
// show from later ones.
void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow()
{
    if (!Shown) {
        // Set before the call, so that another show event arriving while the command line is being
        // carried out does not start it a second time.
        Shown = true;
        FCore.RunCommandLine(FArguments);
    }
    UpdateCaption();
}

std::string TFormMain::WorkingDir()
{
    // Falls back to the program's own folder when the setting is absent. It is read again for each
    // dialog, so a changed setting counts from the next one.
    return TRegistryIniFile("Software\\Tirax\\VarovUZA\\1.0").ReadString("Preferences", "WorkingDir", GetProgramDir());
}

// An index past the last filter gives an empty filter name through value() and not a read outside
// the list. The result is "" both for a cancelled dialog and for an empty selection, and callers
// take that as nothing to do.
std::string TFormMain::ChooseFileWithDialog(const std::string& filter, int filterIndex, const std::string& folder)
{
    QFileDialog dialog(this, "Open", ToQString(folder));
    dialog.setObjectName("OpenDialog1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(filter);
    dialog.setNameFilters(filters);
    // The index counts from 1; 0 means the first filter, as in the file dialogs the files come from.
    dialog.selectNameFilter(filters.value(std::max(filterIndex, 1) - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return ToStdString(dialog.selectedFiles().first());
}

// During a run, ProcessQueue is still on the call stack beneath this event, so closing now would
// pull the window away from under it. The event is refused and close() is called again after the
// run, when this method lets it through.
void TFormMain::closeEvent(QCloseEvent* event)
{
    if (FCore.InRun()) {
        event->ignore();
        AfterRun([this] { close(); });
        return;
    }
    QMainWindow::closeEvent(event);
}

// Filters see an event before its widget does, and passing it to the base class lets the widget
// handle it as usual. On a resize the widget already has its new size here, so the handlers can
// measure it.
bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelAlarms && event->type() == QEvent::MouseButtonRelease)
        LedAlarmsLedClick();
    if (watched == Panel4 && event->type() == QEvent::Resize)
        Panel4Resize();
    if (watched == DrawPanel1 && event->type() == QEvent::Resize)
        LinkMapResize();
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::AfterRun(std::function<void()> command)
{
    if (FCore.InRun())
        DeferredCommands.push_back(std::move(command));
    else
        command();
}

void TFormMain::RunDeferredCommands()
{
    std::vector<std::function<void()>> commands;
    // The list is emptied before anything runs. A command may open a dialog whose event loop lets
    // the timer tick again, and that inner run ends in this method too; without the swap it would
    // repeat commands already taken and change the vector being walked.
    commands.swap(DeferredCommands);
    for (const auto& command : commands)
        command();
}

void TFormMain::Timer1Timer()
{
    // A tick can arrive inside a run, while a message box handles events. ProcessQueue must not be
    // entered a second time then.
    if (!FCore.IsMonitoring() || FCore.InRun())
        return;
    // Stopped so that the 2 seconds count from the end of a run, however long it took.
    // MonitoringChanged may start the timer again during the run; the InRun test above covers
    // those ticks.
    Timer1->stop();
    FCore.ProcessQueue();
    // Must come after ProcessQueue, which fills the pending lines, and before the deferred
    // commands, so that these find the pages complete.
    FlushMemoLines();
    // The run itself may have ended monitoring, so the core is asked again before the timer goes
    // on.
    if (FCore.TimerEnabled())
        Timer1->start();
    // Comes last because a command may open a dialog, stop monitoring or close the window, and the
    // timer should be settled by then.
    RunDeferredCommands();
}

void TFormMain::LedAlarmsLedClick()
{
    PageControl1->setCurrentIndex(4);
}

void TFormMain::ButtonClearNewAlarmsClick()
{
    FCore.SetAlarmState(false);
    const QString lines = MemoAlarms->toPlainText();
    // Appending an empty text would still add a blank line to the old alarms.
    if (!lines.isEmpty())
        MemoOldAlarms->appendPlainText(lines);
    MemoAlarms->clear();
    ClearAlarmMarks();
}

void TFormMain::ButtonClearOldAlarmsClick()
{
    MemoOldAlarms->clear();
}

void TFormMain::ButtonClearTriggersClick()
{
    MemoTriggers->clear();
}

void TFormMain::ButtonClearActionsClick()
{
    MemoActions->clear();
}

// Undoes AlarmMarked. Pictures 0 to 3 are the plain ones and 4 to 7 their alarm forms in the same
// order, so 6 % 4 gives 2, and an icon already plain keeps its index.
void TFormMain::ClearAlarmMarks()
{
    for (uint32_t i = 0; i < DrawPanel1->u32GetIconCount(); ++i) {
        TDPIconObject* icon = DrawPanel1->GetIconObjectByIndex(i);
        icon->ImageIndex %= 4;
    }
    for (uint32_t i = 0; i < DrawPanel1->u32GetLinkCount(); ++i)
        DrawPanel1->GetLinkObjectByIndex(i)->Color = DrawPanel1->Color_Link();
    // The loops only change values in the objects; a single repaint then shows them all.
    DrawPanel1->update();
}

void TFormMain::Open1Click()
{
    if (FCore.InRun()) {
        // The whole click is put off, not just the opening, so the file dialog appears only after
        // the run. The second call finds no run and goes on.
        AfterRun([this] { Open1Click(); });
        return;
    }
    const std::string path = ChooseFile(kSystemFileFilter, 2, WorkingDir());
    if (path.empty())
        return;
    // Paints the area the dialog covered at once, since loading keeps the event loop from doing
    // it.
    repaint();
    FCore.OpenChosenSystemFile(path);
}

void TFormMain::OpenLogClick()
{
    if (FCore.InRun()) {
        AfterRun([this] { OpenLogClick(); });
        return;
    }
    const std::string folder = WorkingDir();
    // Asked before the dialog, so that no file is chosen in vain when the core cannot take logs
    // now.
    if (!FCore.CanLoadLogs())
        return;
    const std::string path = ChooseFile(kLogFileFilter, 0, folder);
    if (path.empty())
        return;
    repaint();
    FCore.LoadLogFile(path);
}

void TFormMain::Exit1Click()
{
    close();
}

void TFormMain::Start1Click()
{
    // Monitoring must not be switched while ProcessQueue is at work, so the change waits for the
    // end of a run; otherwise it happens at once.
    AfterRun([this] { FCore.SetMonitoring(true); });
}

void TFormMain::Stop1Click()
{
    AfterRun([this] { FCore.SetMonitoring(false); });
}

void TFormMain::ComboBoxNetChange()
{
    // NetworksChanged fills the box in the order of NetworkNames, so the row serves as the
    // network's index.
    FCore.SelectNetwork(ComboBoxNet->currentIndex());
}

void TFormMain::UpdateCaption()
{
    setWindowTitle(ToQString(FCore.CaptionText()));
}

void TFormMain::LogLineAppended(const std::string& line)
{
    Memo1->appendPlainText(ToQString(line));
}

void TFormMain::LogReplaced()
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(FCore.LogLines.size()));
    for (const std::string& line : FCore.LogLines)
        lines << ToQString(line);
    Memo1->setPlainText(lines.join('\n'));
}

void TFormMain::MonitoringChanged()
{
    Start1->setEnabled(FCore.StartEnabled());
    Stop1->setEnabled(FCore.StopEnabled());
    Monitoring1->setTitle(ToQString(FCore.MonitoringMenuCaption()));
    LabelLogFileName->setText(ToQString(FCore.LogFileLabel()));
    // The timer is touched only when its state differs: start() on a running timer begins its
    // interval anew, and frequent changes would keep pushing the next tick back.
    if (FCore.TimerEnabled() != Timer1->isActive()) {
        if (FCore.TimerEnabled())
            Timer1->start();
        else
            Timer1->stop();
    }
}

void TFormMain::NetworksChanged()
{
    // The first item added to an empty box becomes current by itself. The blocker keeps that from
    // being signalled, and the -1 at the end leaves no network chosen until NetworkSelected.
    const QSignalBlocker blocker(ComboBoxNet);
    ComboBoxNet->clear();
    for (const std::string& name : FCore.NetworkNames)
        ComboBoxNet->addItem(ToQString(name));
    ComboBoxNet->setCurrentIndex(-1);
}

void TFormMain::NetworkSelected()
{
    {
        const QSignalBlocker blocker(ComboBoxNet);
        ComboBoxNet->setCurrentIndex(FCore.SelectedNetwork());
    }
    UpdateCaption();
}

void TFormMain::StatusGridCleared()
{
    // Drops everything below row 1 and keeps the titles; setItem then deletes the old cells of row
    // 1 as it replaces them.
    StringGrid1->setRowCount(2);
    for (int column = 0; column < StringGrid1->columnCount(); ++column)
        StringGrid1->setItem(1, column, new QTableWidgetItem);
}

void TFormMain::TriggerLogged(const std::string& line)
{
    AppendToMemo(MemoTriggers, line);
}

void TFormMain::AlarmLogged(const std::string& line)
{
    AppendToMemo(MemoAlarms, line);
}

void TFormMain::ActionLogged(const std::string& line)
{
    AppendToMemo(MemoActions, line);
}

void TFormMain::AppendToMemo(QPlainTextEdit* memo, const std::string& line)
{
    if (!FCore.InRun()) {
        memo->appendPlainText(ToQString(line));
        return;
    }
    // Lines are gathered per memo, so each page keeps the order of its own lines while a run
    // writes to several in turn.
    auto pending = std::find_if(PendingMemoLines.begin(), PendingMemoLines.end(),
                                [memo](const auto& entry) { return entry.first == memo; });
    if (pending == PendingMemoLines.end())
        pending = PendingMemoLines.insert(PendingMemoLines.end(), {memo, {}});
    pending->second << ToQString(line);
}

void TFormMain::FlushMemoLines()
{
    for (auto& [memo, lines] : PendingMemoLines)
        memo->appendPlainText(lines.join('\n'));
    PendingMemoLines.clear();
}

void TFormMain::AlarmStateChanged()
{
    const bool on = FCore.AlarmOn;
    PanelAlarms->setText(on ? "ALARM!" : "NO ALARMS");
    PanelAlarms->setStyleSheet(on ? "QLabel { background-color: rgb(255, 0, 0); font-weight: bold; }"
                                  : "QLabel { background-color: rgb(0, 128, 0); font-weight: bold; }");
}

// A modem without an icon on the map is passed over. The remainder makes marking repeatable:
// picture 1 becomes 5, and 5 % 4 + 4 is 5 again, so a second alarm does not run past the alarm
// pictures.
void TFormMain::AlarmMarked(const std::string& modemID)
{
    if (TDPIconObject* icon = DrawPanel1->GetIconObject(modemID)) {
        icon->ImageIndex = icon->ImageIndex % 4 + 4;
        DrawPanel1->update();
    }
}

void TFormMain::StatusGridUpdated()
{
    StringGrid1->setUpdatesEnabled(false);
    // Values are written from row 1, so the count has to include the title row: three status rows
    // need 4. A smaller count than before removes the surplus rows with their cells.
    StringGrid1->setRowCount(static_cast<int>(FCore.StatusRowCount));
    int row = 1;
    for (const auto& cells : FCore.StatusRows) {
        for (int column = 0; column < 6; ++column) {
            const QString text = ToQString(cells[static_cast<size_t>(column)]);
            // Cells are reused where they exist; rows just added have none yet, and item() gives
            // null for them.
            if (QTableWidgetItem* item = StringGrid1->item(row, column))
                item->setText(text);
            else
                StringGrid1->setItem(row, column, new QTableWidgetItem(text));
        }
        ++row;
    }
    StringGrid1->setUpdatesEnabled(true);
}

// Brings the memo in line with LogLines after the core dropped lines at the front and added some
// at the end. The core must have changed LogLines already, because the new lines are read from
// there.
void TFormMain::LogLinesChanged(size_t removed, size_t appended)
{
    if (removed > 0) {
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::Start);
        // Selects from the start of the text to the start of the first line kept, line breaks
        // included: with "a", "b", "c" and removed 2, only "c" stays. When there are not that many
        // lines to step over, the move fails and the whole text is selected instead.
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(removed)))
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The new lines are the last ones of LogLines: with 10 lines and appended 3, reading starts at
    // index 7. The count must not exceed the size of LogLines, or the iterator would start before
    // its beginning.
    if (appended > 0) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(appended));
        for (auto line = FCore.LogLines.end() - static_cast<std::ptrdiff_t>(appended); line != FCore.LogLines.end(); ++line)
            lines << ToQString(*line);
        // One edit for the whole run: a line at a time would lay the page out again each time.
        if (Memo1->document()->isEmpty())
            Memo1->setPlainText(lines.join('\n'));
        else
            Memo1->appendPlainText(lines.join('\n'));
    }
    // The edits above do not move the view reliably to the end, so the memo's own cursor is put
    // there and the newest line is scrolled into sight, even if the user had scrolled back.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
}

int RunMonitoringWindow(int& argc, char** argv)
{
    // Created first and outside the try block: widgets need an application object, and it must
    // still exist when the handler shows the error. The window lives inside the block, so it is
    // already destroyed by then.
    TApplication application(argc, argv);
    try {
        QApplication::setApplicationName("TIRAX KYV Monitoring");
        // Skips argv[0], the program's name. The copy is made after the application object has had
        // argc and argv, which it may have shortened.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        TFormMain formMain(std::move(arguments));
        formMain.show();
        return application.exec();
    } catch (...) {
        TApplication::HandleException();
        return 0;
    }
}
