#pragma once
// The modem view's "&Basic settings" page: the settings a user changes most often without the
// parameter grid (connection, power, terminal addresses and broadcast route, serial port
// functions, data port settings, role and address). Every change goes straight into the model
// through its setters; nothing here talks to the modem. The modem view owns the page, gives it
// the modem to show and refreshes it in its ViewUpdate.
//
// Threads: main thread only.
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMModem;
class TMNetwork;

// What the terminal address dialog is given and gives back.
struct TTerminalAddressRequest {
    TMModem* Modem = nullptr;     // the modem whose list is edited (null for the broadcast address)
    TMNetwork* Network = nullptr; // the broadcast address's network
    bool HasValue = false;        // false: the value field starts empty
    uint32_t Value = 0;
    int64_t EditedAddress = -1;   // the address being edited, which may repeat itself; -1 none
};

class TModemBasicPage : public QScrollArea {
public:
    explicit TModemBasicPage(QWidget* parent = nullptr);

    // The modem the page shows, looked up afresh at each use (null: none).
    std::function<TMModem*()> CurrentModem;
    // The view's refresh, which calls Fill.
    std::function<void()> RefreshView;
    // The terminal address dialog: true on OK with the accepted address. By default the program's
    // dialog (AddTerminalAddressForm), started at the request's value; cancelled without one.
    std::function<bool(const TTerminalAddressRequest&, uint32_t&)> AskTerminalAddress;

    // Fills every control from the modem, with the handlers held off meanwhile.
    void Fill();
    // "Never Synchronized", or "Last Sync Date: " and the date and time.
    static std::string LastSyncText(const TMModem& modem);
    // 0 for port 1, 1 for port 2, -1 for none, from the texts the two port lists show.
    int DataPortFromLists() const;

    // Handlers.
    void ComboBoxConnectionChange();
    void ButtonConnectClick();
    void ComboBoxPowerCloseUp();
    void AddTerminalsButtonClick();
    void TerminalsListBoxDblClick();
    void RemoveTerminalsButtonClick();
    void CheckBoxBroadcastClick();
    void ButtonBroadcastAddressClick();
    void ComboBoxPort2Select();
    // The data port lists: the list's parameter for the data port takes the chosen choice.
    void DataPortListSelect(QComboBox* list);
    void ComboBoxRoleSelect();
    void ButtonChangeAddressClick();

    QComboBox* ComboBoxConnection;
    QLabel* LabelCustomConnection;
    QLineEdit* EditConnection;
    QPushButton* ButtonConnect;
    QLabel* LabelModemName2;
    QLabel* LabelModel;
    QLabel* LabelSerial;
    QComboBox* ComboBoxPower;
    QLineEdit* EditPower;
    QListWidget* TerminalsListBox;
    QPushButton* AddTerminalsButton;
    QPushButton* EditTerminalsButton;
    QPushButton* RemoveTerminalsButton;
    QCheckBox* CheckBoxBroadcast;
    QLineEdit* EditBroadcastAddress;
    QPushButton* ButtonBroadcastAddress;
    QComboBox* ComboBoxPort1;
    QComboBox* ComboBoxPort2;
    QComboBox* ComboBoxBps;
    QComboBox* ComboBoxDatabits;
    QComboBox* ComboBoxParity;
    QComboBox* ComboBoxStopbits;
    QComboBox* ComboBoxCTS;
    QComboBox* ComboBoxRTS;
    QComboBox* ComboBoxCD;
    QComboBox* ComboBoxRole;
    QLineEdit* LabeledEditAddress;
    QPushButton* ButtonChangeAddress;
    QGroupBox* GroupBoxConnection;
    QGroupBox* GroupBox5;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBoxTerminals;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBoxDataPort;
    QGroupBox* GroupBoxHandshaking;
    QGroupBox* GroupBoxRoleAndAddress;

private:
    void BuildConnectionGroup(QWidget* page);
    void BuildInformationGroups(QWidget* page);
    void BuildTerminalGroup(QWidget* page);
    void BuildPortGroups(QWidget* page);
    void BuildRoleGroup(QWidget* page);
    void FillConnection(TMModem& modem);
    void FillPorts(TMModem& modem);
    void FillDataPort(TMModem& modem);
    void SetConnectionControlsEnabled();
    // The parameter a data port list sets for that data port.
    uint16_t ParameterOf(const QComboBox* list, int dataPort) const;
    void SignalSystem();

    bool Updating = false;
};

// The list's items and the choice equal to the value selected (none when it is not a choice).
void FillChoiceList(QComboBox* list, TMModem& modem, uint16_t id, int firstChoice = 0);
