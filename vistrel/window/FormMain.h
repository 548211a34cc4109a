#pragma once
// The monitoring program's window: seven pages (link map, trend graphs, log, status, alarms,
// triggers, actions), the alarm panel and the File and Monitoring menus, over the monitoring
// core that it holds and mirrors.
//
// Threads: main thread only; the polling threads reach only the core.
#include "MonitoringCore.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPainter;
class QPushButton;
class QRect;
class QSplitter;
class QTimeEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTimer;
class TDrawPanel;
class TImageList;
class TScopePanel;

class TFormMain : public QMainWindow, public TMonitoringHost {
    Q_OBJECT

public:
    // The arguments are the program's, after its name: the first show reads them.
    explicit TFormMain(std::vector<std::string> arguments = {}, QWidget* parent = nullptr);
    ~TFormMain() override;

    TMonitoringCore& Core() { return FCore; }

    // Asks for a file to open: (filter in the form "text|patterns|...", filter index from 1,
    // folder) to the chosen path, "" when cancelled. A file dialog unless a test sets its own.
    std::function<std::string(const std::string&, int, const std::string&)> ChooseFile;
    // The colour dialog: opens with the colour given and gives true with the chosen one in it,
    // false when cancelled. A colour dialog unless a test sets its own.
    std::function<bool(TColor&)> ChooseColor;

    void Open1Click();
    void OpenLogClick();
    void Exit1Click();
    void Start1Click();
    void Stop1Click();
    void ComboBoxNetChange();
    void UpdateCaption();
    // The timer's run over the core's queue; commands chosen while it ran (an action's message
    // box lets the user reach the menus) follow once it has ended.
    void Timer1Timer();
    void LedAlarmsLedClick();
    void ButtonClearNewAlarmsClick();
    void ButtonClearOldAlarmsClick();
    void ButtonClearTriggersClick();
    void ButtonClearActionsClick();
    // Every icon of the link map back to its plain picture, every link to the link colour.
    void ClearAlarmMarks();

    // --- the "Trend Graphs" page (FormMainGraphs.cpp). Grid rows count from 0 here: the
    // grid's title row is its header.
    void BuildScopePanels();
    // Panels by identifier follow the area's width; every panel is painted.
    void Panel4Resize();
    void RepaintGraphs();
    void SetGraphsEndTime(TDateTime time);
    void ShowCursorPosition(TScopePanel* panel, int x, int y);
    // The text cut until it fits width - 5 pixels of the grid's font, then ".." in place of its
    // last character kept.
    std::string FitTextToWidth(const std::string& text, int width) const;
    void FitSeriesGridColumns();
    // Widens the value column toward the widest value shown, as far as the grid shows it.
    void FitValueColumn();
    void DrawGrid1DrawCell(QPainter& painter, const QRect& rect, int row, int column) const;
    void DrawGrid1SelectCell(int row);
    void DrawGrid1Click(int row, int column);
    void PopupMenuLineStylePopup();
    void Line1Click();
    void FlatLine1Click();
    void SmallBar1Click();
    void WideBar1Click();
    void DotsClick();
    void Color1Click();
    void ButtonAllClick();
    void NoneClick();
    void ButtonSameModemClick();
    void ButtonSameIDClick();
    void ComboBoxViewLengthSelect();
    void TimePickerChange();
    void CheckBoxAutoscrollClick();
    void CheckBoxCursorClick();
    void ScopeDblClick(TScopePanel* panel);
    void ButtonScopeSettingsClick();
    void ScopeUpdate();
    void MenuBGColorClick();
    void MenuGridColorClick();
    void ScopeTextExecute();
    const std::vector<TScopePanel*>& GetScopePanels() const { return ScopePanels; }
    TScopeSeries* GetSelectedSeries() const { return SelectedSeries; }

    // --- the "Link Map" page (FormMainLinkMap.cpp)
    void RefreshLinkMap(const std::string& networkID);
    void PlaceModemIcon(const TMMTinyModem& modem);
    void DrawLinkOnMap(const std::string& firstID, const std::string& secondID);
    void ComboBoxIconSizeChange();

    // TMonitoringHost
    void LogLineAppended(const std::string& line) override;
    void LogReplaced() override;
    void MonitoringChanged() override;
    void NetworksChanged() override;
    void NetworkSelected() override;
    void StatusGridCleared() override;
    void TriggerLogged(const std::string& line) override;
    void AlarmLogged(const std::string& line) override;
    void ActionLogged(const std::string& line) override;
    void AlarmStateChanged() override;
    void AlarmMarked(const std::string& modemID) override;
    void StatusGridUpdated() override;
    void LogLinesChanged(size_t removed, size_t appended) override;
    void SeriesDeleting() override;
    void SeriesBuilt() override;
    void GraphsRefreshed() override;
    void LinkMapRefreshed(const std::string& networkID) override;
    void SeriesGridFitted() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    QWidget* CreateLinkMapPage();
    QWidget* CreateTrendGraphsPage();
    QWidget* CreateLogPage();
    QWidget* CreateStatusPage();
    QWidget* CreateAlarmsPage();
    QWidget* CreateMemoPage(const char* title, const char* memoName, const char* buttonName);
    void FormShow();
    // The folder the file dialogs start in: the configuration program's working folder.
    static std::string WorkingDir();
    std::string ChooseFileWithDialog(const std::string& filter, int filterIndex, const std::string& folder);
    bool ChooseColorWithDialog(TColor& color);
    // The drawing panel's settings and pictures; gives the panel.
    QWidget* SetUpLinkMap();
    // Sizes the link map's back plane to its page, or as much larger as the modems' places (in
    // the file and on the map) need, up to the panel's limit: a map that fits its page shows
    // whole, without scroll bars.
    void LinkMapResize();
    void CreateGraphMenus();
    void ConnectGraphControls(QWidget* page);
    TScopePanel* CreateScopePanel(const std::string& key, bool fill);
    void HookScopePanel(TScopePanel* panel);
    // The series of the grid's current row, or null.
    TScopeSeries* CurrentSeries() const;
    void SetCurrentStyle(_SeriesStyle style);
    // After a change of visibility: the grid and every panel again.
    void ShowSelection();
    // The date and time of the two pickers, and both set to a time.
    TDateTime PickerTime() const;
    void ShowPickerTime(TDateTime time);
    // Asks for a colour starting from the first panel's, and gives it to every panel.
    void ChangePanelColor(TColor (TScopePanel::*get)() const, void (TScopePanel::*set)(TColor));

    // Runs the command now, or after the timer's run when one is under way.
    void AfterRun(std::function<void()> command);
    void RunDeferredCommands();
    // Lines for a memo page: kept while a run is under way and shown at its end in one edit.
    void AppendToMemo(QPlainTextEdit* memo, const std::string& line);
    void FlushMemoLines();

    std::vector<std::string> FArguments;
    std::vector<std::function<void()>> DeferredCommands;
    std::vector<std::pair<QPlainTextEdit*, QStringList>> PendingMemoLines;
    bool Shown = false;
    TMonitoringCore FCore;

    QLabel* PanelAlarms = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBoxNet = nullptr;
    QComboBox* ComboBoxIconSize = nullptr;
    QCheckBox* CheckBoxAdditionalInfo = nullptr;
    TDrawPanel* DrawPanel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* MemoAlarms = nullptr;
    QPlainTextEdit* MemoOldAlarms = nullptr;
    QPlainTextEdit* MemoTriggers = nullptr;
    QPlainTextEdit* MemoActions = nullptr;
    QLabel* LabelLogFileName = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QMenu* Monitoring1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* OpenLog = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Start1 = nullptr;
    QAction* Stop1 = nullptr;
    QTimer* Timer1 = nullptr;

    // Trend graphs
    std::vector<TScopePanel*> ScopePanels;
    TScopeSeries* SelectedSeries = nullptr;
    QComboBox* ComboBoxArrange = nullptr;
    QComboBox* ComboBoxViewLength = nullptr;
    QDateEdit* DatePicker = nullptr;
    QTimeEdit* TimePicker = nullptr;
    QPushButton* ButtonScopeSettings = nullptr;
    QCheckBox* CheckBoxAutoscroll = nullptr;
    QCheckBox* CheckBoxCursor = nullptr;
    QLabel* LabelCursor = nullptr;
    QTableWidget* DrawGrid1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QLabel* Panel4 = nullptr;
    QImage ImageChecked;
    QImage ImageUnchecked;
    QMenu* PopupMenuLineStyle = nullptr;
    QMenu* PopupMenuScope = nullptr;
    QAction* Color1 = nullptr;
    QAction* Line1 = nullptr;
    QAction* FlatLine1 = nullptr;
    QAction* SmallBar1 = nullptr;
    QAction* Dots = nullptr;
    QAction* MenuBGColor = nullptr;
    QAction* MenuGridColor = nullptr;
    QAction* ScopeText = nullptr;

    // Link map
    std::unique_ptr<TImageList> ImageListModems;
    std::unique_ptr<TImageList> ImageListSmall;
};

// The program with its window: the application object, the window over the arguments and the
// event loop. A failure on the way is shown in an error box, and the program ends normally.
int RunMonitoringWindow(int& argc, char** argv);
