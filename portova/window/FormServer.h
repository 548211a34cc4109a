#pragma once
// The serial server's window: the server log, the machine's serial ports with their status and
// the two settings pages, over the server core that it hosts. The fields of the settings pages
// are the settings in force: every change goes to the core at once, the settings file changes
// only through "Apply and Save settings".
//
// Threads: the window and its core's loading, saving and tick belong to the main thread.
// Connection threads only ask for a row of the port list to be renewed, which is queued to the
// main thread and never waited for.
#include "ServerCore.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class TServerLogMemo;

class TFormServer : public QWidget, public TServerHost {
    Q_OBJECT

public:
    // Loads the settings, which starts the listener. The device folders are the machine's
    // unless a test gives its own.
    explicit TFormServer(TDeviceFolders deviceFolders = {}, QWidget* parent = nullptr);
    ~TFormServer() override;

    TServerCore& Core() { return FCore; }

    // TServerHost, any thread. A log change off the main thread and every port-list request
    // from another thread are queued to the main thread.
    void LogChanged(size_t removed, const std::vector<std::string>& added) override;
    void FillPortGrid(const std::string& text) override;

    // The core's loading, with the fields and the table shown as loaded.
    void LoadSettings();
    // Both pairs of buttons; the fields show the settings in force afterwards, also when the
    // save stopped on a field that holds no number.
    void ButtonSaveClick();
    void ButtonCancelClick();
    void Update1Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateLogPage();
    QWidget* CreatePortListPage();
    QWidget* CreateCommunicationPage();
    QWidget* CreateAdditionalPage();
    // One "Apply and Save settings" and "Cancel changes" pair, for either settings page.
    QWidget* CreateSaveButtons(const QString& saveName, const QString& cancelName);

    // The settings in force from the fields, and the fields from the settings in force.
    TServerSettings SettingsFromFields() const;
    void ApplyFields();
    void ShowSettings();
    void ShowPortSettings();
    // Runs a step of the core that may change the settings in force, then shows them, also
    // when the step fails.
    void ShowSettingsAfter(const std::function<void()>& step);

    void FormShow();
    void CheckBoxKeepOpenClick();
    void StringGridPortSettingsSetEditText(QTableWidgetItem* item);

    void FillWholePortGrid();
    void RenewPortGridRow(const std::string& portName);
    void ApplyLogChange(size_t removed, const std::vector<std::string>& added);

    TServerCore FCore;
    // Set while the fields and the table are filled from the core, whose copy they already are.
    bool FShowingSettings = false;
    // The password as last loaded (its hash), kept while the password field is empty.
    std::string FStoredPassword;

    QTabWidget* PageControl1 = nullptr;
    TServerLogMemo* MemoLog = nullptr;
    QTableWidget* StringGridPorts = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLineEdit* EditCommandPort = nullptr;
    // Write-only: empty keeps the stored password, which the window never shows.
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CheckBoxNoPassword = nullptr;
    QTableWidget* StringGridPortSettings = nullptr;
    QCheckBox* CheckBoxExtraLogs = nullptr;
    QCheckBox* CheckBoxInUseTesting = nullptr;
    QLineEdit* EditTimeout = nullptr;
    QCheckBox* CheckBoxKeepOpen = nullptr;
    QLineEdit* EditKeepOpenTime = nullptr;
    QLineEdit* EditLogSize = nullptr;
    QTimer* Timer1 = nullptr;
};

// The program with its window: the application object, the window (minimised when asked) and
// the event loop. A failure on the way is shown in an error box; the exit code is then 1.
int RunServerWindow(int& argc, char** argv, bool minimized);
