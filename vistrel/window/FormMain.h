#pragma once
// The monitoring program's window: seven pages (link map, trend graphs, log, status, alarms,
// triggers, actions), the alarm panel and the File and Monitoring menus, over the monitoring
// core that it holds and mirrors.
//
// Threads: main thread only; the polling threads reach only the core.
#include "MonitoringCore.h"

#include <QMainWindow>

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

    // TMonitoringHost
    void LogLineAppended(const std::string& line) override;
    void LogReplaced() override;
    void MonitoringChanged() override;
    void NetworksChanged() override;
    void NetworkSelected() override;
    void StatusGridCleared() override;

protected:
    void showEvent(QShowEvent* event) override;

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

    std::vector<std::string> FArguments;
    bool Shown = false;
    TMonitoringCore FCore;

    QLabel* PanelAlarms = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBoxNet = nullptr;
    QComboBox* ComboBoxIconSize = nullptr;
    QCheckBox* CheckBoxAdditionalInfo = nullptr;
    TDrawPanel* DrawPanel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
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
