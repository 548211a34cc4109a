#pragma once
// The monitoring program's window: seven pages (link map, trend graphs, log, status, alarms,
// triggers, actions), the alarm panel and the File and Monitoring menus, over the monitoring
// core that it holds and mirrors.
//
// Threads: main thread only; the polling threads reach only the core.
#include "MonitoringCore.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTimer;
class TDrawPanel;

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
};

// The program with its window: the application object, the window over the arguments and the
// event loop. A failure on the way is shown in an error box, and the program ends normally.
int RunMonitoringWindow(int& argc, char** argv);
