#pragma once
// The window "Radio connection tests": pings one modem, reads the status of the modem on the
// serial port, polls every modem of a network over the master's radio, or polls every modem that
// has a connection of its own. Each test runs in a test thread (TMTestThread) that this window
// owns: Stop asks it to end and the window keeps it until it has ended, then joins it; a new test
// may start meanwhile. Every line ever written is kept in a log that "&Show old logs" shows again.
//
// Threads: main thread only. The test threads' reports and end notices reach it through the
// main-thread hand-off. The network and the modem are kept by object ID and looked up at each use,
// so one removed meanwhile is never read.
#include "KYVCommModule.h" // the test thread frees its module inline
#include "Mtestthread.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TMModem;
class TMNetwork;

class TPingForm : public QDialog {
public:
    explicit TPingForm(QWidget* parent = nullptr);
    // Stops every test thread and joins it.
    ~TPingForm() override;

    void SetNetwork(TMNetwork* network);
    // Null when none is set or the network is gone.
    TMNetwork* GetNetwork() const;
    // The modem whose address the next opening puts into the address edit.
    void SetModem(TMModem* modem);
    // Nothing (0) without a network; otherwise fills the edits and shows the window modally.
    int ShowForNetwork();
    // The edits filled as ShowForNetwork does; false without a network.
    bool PrepareForNetwork();

    // A line to the log and the display; a line to the log only.
    void AddLogLine(const std::string& line);
    void AddHiddenLogLine(const std::string& line);
    const std::vector<std::string>& GetLog() const { return Log; }
    // The display's lines.
    std::vector<std::string> DisplayLines() const;
    // Test threads that have not been joined yet (the running one and stopped ones).
    int LiveThreadCount() const;
    bool IsTestRunning() const { return Running; }

    QTabWidget* PageControlTests;
    QLineEdit* LabeledEditCount;
    QLineEdit* EditAddress;
    QPushButton* ButtonPing;
    QPushButton* ButtonLocalTest;
    QPushButton* ButtonRadioTest;
    QPushButton* ButtonCustomTest;
    QPlainTextEdit* MemoState;
    QPushButton* ButtonClear;
    QPushButton* ButtonPrintAll;
    QPushButton* Button1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    QPushButton* TestButton(uint8_t kind) const;
    void TestButtonClick(uint8_t kind);
    void PingTest();
    void LocalStatusTest();
    void RadioConnectionTest();
    void CustomConnectionTest();
    // Creates the thread for the current kind (stopping a running one first); raises when it
    // cannot be created.
    TMTestThread& StartTestThread();
    void StopTestThread();
    void TestThreadReport(TMTestThread& thread);
    void TestThreadTerminated(TMTestThread& thread);
    // Joins the ended thread and writes "<test> finished".
    void EndTest();
    void Timer1Timer();
    void SetButtons(bool running);
    bool ConnectToMaster(std::string& errorText);
    // ConnectToMaster; on failure the hidden line and "<test> finished".
    bool MasterAnswers(const std::string& failureLine);
    TdModemConnectionInfoVector BuildConnectionList(bool custom);
    void NumberEditChange(QLineEdit& edit, uint16_t& target);
    std::string TestName() const;
    TMModem* GetModem() const;
    // Joins the retired threads that have ended.
    void ReapRetired();

    std::unique_ptr<TMTestThread> TestThread;
    std::vector<std::unique_ptr<TMTestThread>> Retired; // replaced by a newer test, not yet ended
    uint8_t TestKind = ttPing;
    bool Running = false;
    bool Stopping = false;
    bool Finished = false;
    std::vector<std::string> Log;
    std::string NetworkID;
    std::string ModemNetworkID;
    std::string ModemID;
    uint16_t TargetAddress = 0;
    uint16_t PingCount = 3;
};

extern TPingForm* PingForm;
