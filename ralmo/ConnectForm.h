#pragma once
// The connection dialog: edits the connection settings of one communication module (a network's,
// or a temporary one holding a modem's own settings), asks the serial server for its port table
// and tests the settings by reading the attached modem's serial number and name. Only OK stores
// into the module; a test or a detection puts the module's settings back and disconnects it
// however it ended. The dialog forgets the module (and empties its password field) when it
// closes, so callers set the module before every showing.
//
// Threads: main thread only. Detection processes events through its progress window; the test's
// socket waits keep timers (the animation) going.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TAnimate;
class TKYVCommModule;
class TMProgress;
class TRadioGroup;
class TUpDown;

class TConnectForm : public QDialog {
public:
    explicit TConnectForm(QWidget* parent = nullptr);
    ~TConnectForm() override;

    // Remembers the module (not owned; null: none) and loads its settings into the controls.
    void SetCommModule(TKYVCommModule* module);
    TKYVCommModule* GetCommModule() const { return FCommModule; }

    // Record to controls; nothing without a module.
    void LoadConnectionSettings();
    // Controls to record, set into the module as a whole. Raises EConvertError, leaving the
    // module unchanged, for a port or time-out text that is no integer, a port outside 1-65535 or
    // a time-out below 1.
    void StoreConnectionSettings();
    void UpdateButtons();
    // The serial server's port table into the grid.
    void DetectSerialPorts();
    // Reads the attached modem's serial number and name; the outcome goes to LabelTest.
    void TestConnection();

    QTabWidget* PageControl1;
    TRadioGroup* RadioGroup1;
    QLineEdit* LabeledEditIPAddress;
    QLineEdit* LabeledEditIPPort;
    QLineEdit* EditSerialPort;
    QLineEdit* EditSerialBPS;
    QLineEdit* EditSerialSettings;
    QPushButton* ButtonPortSettings;
    QLabel* LabelPorts;
    QPushButton* ButtonDetect;
    QLabel* LabelPortsDesc;
    QTableWidget* StringGrid1;
    TRadioGroup* RadioGroupOnline;
    QLineEdit* LabeledEditTimeout;
    TUpDown* UpDown1;
    QLineEdit* LabeledEditOnlineTimeout;
    TUpDown* UpDown2;
    QCheckBox* CheckBoxPassword;
    QGroupBox* GroupBoxIP;
    QLineEdit* EditTrigger;
    QLineEdit* EditPassword;
    QPushButton* ButtonTest;
    TAnimate* Animate1;
    QLabel* LabelTest;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildPortPage();
    QWidget* BuildAdditionalPage();
    void WriteGridHeader();
    void StyleChanged();
    void PasswordClicked();
    void SelectPortRow(int row);
    void PortSettingsClicked();
    void OKClicked();
    // The server's port status lines, the empty last one included; none (after the error box)
    // when the server does not greet as the serial server.
    std::optional<std::vector<std::string>> ReadPortStatusLines(TMProgress& progress);
    void FillPortGrid(const std::vector<std::string>& lines);
    void ShowTestResult(const std::string& text);

    TKYVCommModule* FCommModule = nullptr;
};

extern TConnectForm* ConnectForm;
