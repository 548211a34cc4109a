/*
 * Shows the basic settings of the current modem and writes the user's changes into the model. The
 * constructor builds the groups and connects the controls; Fill then loads them from the modem
 * that CurrentModem returns. The handlers fetch the modem afresh, change it and, in many cases,
 * tell the system through SignalSystem or reload through RefreshView. Updating is set while code
 * changes the controls, so that handlers do not take this for input. CurrentModem and RefreshView
 * are set from outside and must be in place before the user can act.
 */
#include "ModemBasicPage.h"

#include "AddTerminalAddressForm.h"
#include "DateTime.h"
#include "FormControls.h"
#include "KYVConnection.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "StringList.h"
#include "SwitchGuard.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint16_t kTxPower = 0x110B;       // 1.267
constexpr uint16_t kPort1Function = 0x1200; // 1.512
constexpr uint16_t kPort2Function = 0x1208; // 1.520
constexpr uint16_t kPort1Rate = 0x1202;     // 1.514; 1.515 to 1.517 follow, port 2 is 8 higher
constexpr uint16_t kCtsMode = 0x1210;       // 1.528; 1.529 RTS and 1.530 CD follow
constexpr int kPortStride = 8;
// The bit rate list leaves out the first two choices, so its row 0 is choice 2; FillDataPort and
// DataPortListSelect must both apply this offset.
constexpr int kSkippedRateChoices = 2;

const char* const kTerminalHint = "Terminal addresses must be defined for all substations and repeaters";

} // namespace

// Fills a list with the choices from firstChoice on and selects the current one. With firstChoice
// 2, choice 5 is row 3, while choice 1 is not in the list and leaves nothing selected. Code that
// writes a row back as a choice index must add firstChoice again.
void FillChoiceList(QComboBox* list, TMModem& modem, uint16_t id, int firstChoice)
{
    TMProperty* property = modem.GetProperty(id);
    const TStringList& choices = property->GetChoices();
    list->clear();
    for (int index = firstChoice; index < choices.Count(); ++index)
        list->addItem(ToQString(choices[index]));
    const int chosen = property->GetChoiceIndex();
    list->setCurrentIndex(chosen >= firstChoice ? chosen - firstChoice : -1);
}

TModemBasicPage::TModemBasicPage(QWidget* parent) : QScrollArea(parent)
{
    setObjectName("TabSheetBasic");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    BuildConnectionGroup(page);
    BuildInformationGroups(page);
    BuildTerminalGroup(page);
    BuildPortGroups(page);
    BuildRoleGroup(page);
    // The groups must all be built by now; this order, not the order of building, is the order on
    // the page.
    for (QGroupBox* group : {GroupBoxConnection, GroupBox5, GroupBox3, GroupBoxTerminals, GroupBox1, GroupBoxDataPort,
                             GroupBoxRoleAndAddress})
        layout->addWidget(group);
    layout->addStretch(1);
    // The scroll area takes ownership of the page, which has its layout by now.
    setWidget(page);
    // The default question, kept in a member so that it can be replaced. -1 means no address both
    // as the value passed in and as the answer, so an answer left untouched counts as no address.
    // The caller's address is written only when true is returned.
    AskTerminalAddress = [](const TTerminalAddressRequest& request, uint32_t& address) {
        int32_t answer = -1;
        if (AddTerminalAddressForm == nullptr ||
            !AddTerminalAddressForm->Execute(request.Modem, request.Network,
                                             request.HasValue ? static_cast<int32_t>(request.Value) : -1,
                                             static_cast<int32_t>(request.EditedAddress), answer) ||
            answer == -1)
            return false;
        address = static_cast<uint32_t>(answer);
        return true;
    };
}

void TModemBasicPage::BuildConnectionGroup(QWidget* page)
{
    GroupBoxConnection = NewGroupBox(page, "GroupBoxConnection", "Connection");
    ComboBoxConnection = NewDropDownList(GroupBoxConnection, "ComboBoxConnection");
    // ComboBoxConnectionChange and FillConnection rely on these positions: 0 for the network's
    // connection, 1 for the modem's own.
    ComboBoxConnection->addItems({"Using network's connection", "Custom connection"});
    LabelCustomConnection = new QLabel("Custom connection settings: ", GroupBoxConnection);
    EditConnection = NewLineEdit(GroupBoxConnection, "EditConnection");
    EditConnection->setReadOnly(true);
    ButtonConnect = NewPushButton(GroupBoxConnection, "ButtonConnect", "Modify...");
    auto* layout = new QGridLayout(GroupBoxConnection);
    layout->addWidget(ComboBoxConnection, 0, 0, 1, 3);
    layout->addWidget(LabelCustomConnection, 1, 0);
    layout->addWidget(EditConnection, 1, 1);
    layout->addWidget(ButtonConnect, 1, 2);
    // Unlike activated, currentIndexChanged is also raised when code sets the index, so the
    // handler has to test Updating. Connecting after addItems keeps the first automatic selection
    // from reaching it.
    connect(ComboBoxConnection, &QComboBox::currentIndexChanged, this, [this] { ComboBoxConnectionChange(); });
    connect(ButtonConnect, &QPushButton::clicked, this, [this] { ButtonConnectClick(); });
}

void TModemBasicPage::BuildInformationGroups(QWidget* page)
{
    GroupBox5 = NewGroupBox(page, "GroupBox5", "Modem Information");
    LabelModemName2 = NewLabel(GroupBox5, "LabelModemName2", "");
    LabelModel = NewLabel(GroupBox5, "LabelModel", "");
    LabelSerial = NewLabel(GroupBox5, "LabelSerial", "");
    auto* information = new QFormLayout(GroupBox5);
    information->addRow("Name:", LabelModemName2);
    information->addRow("Model:", LabelModel);
    information->addRow("Serial Number:", LabelSerial);

    GroupBox3 = NewGroupBox(page, "GroupBox3", "Radio Settings");
    ComboBoxPower = NewDropDownList(GroupBox3, "ComboBoxPower");
    EditPower = NewLineEdit(GroupBox3, "EditPower");
    // Hidden and kept out of the layout; Fill still puts the value of the power parameter in it.
    EditPower->hide();
    auto* radio = new QFormLayout(GroupBox3);
    radio->addRow("TX Power:", ComboBoxPower);
    // activated is raised by the user's choice only, so filling the list does not write the power
    // back.
    connect(ComboBoxPower, &QComboBox::activated, this, [this] { ComboBoxPowerCloseUp(); });
}

void TModemBasicPage::BuildTerminalGroup(QWidget* page)
{
    GroupBoxTerminals = NewGroupBox(page, "GroupBoxTerminals", "Terminal address list");
    TerminalsListBox = new QListWidget(GroupBoxTerminals);
    TerminalsListBox->setObjectName("TerminalsListBox");
    AddTerminalsButton = NewPushButton(GroupBoxTerminals, "AddTerminalsButton", "A&dd...");
    EditTerminalsButton = NewPushButton(GroupBoxTerminals, "EditTerminalsButton", "&Edit...");
    RemoveTerminalsButton = NewPushButton(GroupBoxTerminals, "RemoveTerminalsButton", "&Remove");
    // The casts give the braced list a single element type, QWidget*, which the loop needs.
    for (QWidget* control : {static_cast<QWidget*>(TerminalsListBox), static_cast<QWidget*>(AddTerminalsButton),
                             static_cast<QWidget*>(EditTerminalsButton), static_cast<QWidget*>(RemoveTerminalsButton)})
        control->setToolTip(kTerminalHint);
    CheckBoxBroadcast = new QCheckBox("Create a broadcast route", GroupBoxTerminals);
    CheckBoxBroadcast->setObjectName("CheckBoxBroadcast");
    CheckBoxBroadcast->setToolTip(
        "Advanced: create a broadcast route all modems hearing this one. A special PAcket Filter is also needed!");
    EditBroadcastAddress = new QLineEdit(GroupBoxTerminals);
    EditBroadcastAddress->setObjectName("EditBroadcastAddress");
    EditBroadcastAddress->setReadOnly(true);
    ButtonBroadcastAddress = NewPushButton(GroupBoxTerminals, "ButtonBroadcastAddress", "Select address");
    auto* layout = new QGridLayout(GroupBoxTerminals);
    layout->addWidget(TerminalsListBox, 0, 0, 3, 2);
    layout->addWidget(AddTerminalsButton, 0, 2);
    layout->addWidget(EditTerminalsButton, 1, 2);
    layout->addWidget(RemoveTerminalsButton, 2, 2);
    layout->addWidget(CheckBoxBroadcast, 3, 0);
    layout->addWidget(EditBroadcastAddress, 3, 1);
    layout->addWidget(ButtonBroadcastAddress, 3, 2);
    connect(AddTerminalsButton, &QPushButton::clicked, this, [this] { AddTerminalsButtonClick(); });
    connect(EditTerminalsButton, &QPushButton::clicked, this, [this] { TerminalsListBoxDblClick(); });
    connect(TerminalsListBox, &QListWidget::itemDoubleClicked, this, [this] { TerminalsListBoxDblClick(); });
    connect(RemoveTerminalsButton, &QPushButton::clicked, this, [this] { RemoveTerminalsButtonClick(); });
    // clicked is not raised by setChecked, so Fill does not set the route again.
    connect(CheckBoxBroadcast, &QCheckBox::clicked, this, [this] { CheckBoxBroadcastClick(); });
    connect(ButtonBroadcastAddress, &QPushButton::clicked, this, [this] { ButtonBroadcastAddressClick(); });
}

void TModemBasicPage::BuildPortGroups(QWidget* page)
{
    GroupBox1 = NewGroupBox(page, "GroupBox1", "Serial Port Functions");
    ComboBoxPort1 = NewDropDownList(GroupBox1, "ComboBoxPort1");
    ComboBoxPort2 = NewDropDownList(GroupBox1, "ComboBoxPort2");
    auto* functions = new QFormLayout(GroupBox1);
    functions->addRow("Port 1", ComboBoxPort1);
    functions->addRow("Port 2", ComboBoxPort2);
    // One handler serves both ports, because a choice on either can clash with the other.
    for (QComboBox* list : {ComboBoxPort1, ComboBoxPort2})
        connect(list, &QComboBox::activated, this, [this] { ComboBoxPort2Select(); });

    GroupBoxDataPort = NewGroupBox(page, "GroupBoxDataPort", "Data Port Settings");
    ComboBoxBps = NewDropDownList(GroupBoxDataPort, "ComboBoxBps");
    ComboBoxDatabits = NewDropDownList(GroupBoxDataPort, "ComboBoxDatabits");
    ComboBoxParity = NewDropDownList(GroupBoxDataPort, "ComboBoxParity");
    ComboBoxStopbits = NewDropDownList(GroupBoxDataPort, "ComboBoxStopbits");
    GroupBoxHandshaking = NewGroupBox(GroupBoxDataPort, "GroupBoxHandshaking", "Handshaking");
    ComboBoxCTS = NewDropDownList(GroupBoxHandshaking, "ComboBoxCTS");
    ComboBoxRTS = NewDropDownList(GroupBoxHandshaking, "ComboBoxRTS");
    ComboBoxCD = NewDropDownList(GroupBoxHandshaking, "ComboBoxCD");
    auto* handshaking = new QFormLayout(GroupBoxHandshaking);
    handshaking->addRow("CTS:", ComboBoxCTS);
    handshaking->addRow("RTS:", ComboBoxRTS);
    handshaking->addRow("CD:", ComboBoxCD);
    auto* settings = new QFormLayout;
    settings->addRow("Bit rate:", ComboBoxBps);
    settings->addRow("Databits:", ComboBoxDatabits);
    settings->addRow("Parity:", ComboBoxParity);
    settings->addRow("Stop bits:", ComboBoxStopbits);
    auto* layout = new QHBoxLayout(GroupBoxDataPort);
    layout->addLayout(settings);
    layout->addWidget(GroupBoxHandshaking);
    // The list is captured by value so that the shared handler knows which one was used.
    for (QComboBox* list : {ComboBoxBps, ComboBoxDatabits, ComboBoxParity, ComboBoxStopbits, ComboBoxCTS, ComboBoxRTS,
                            ComboBoxCD})
        connect(list, &QComboBox::activated, this, [this, list] { DataPortListSelect(list); });
}

void TModemBasicPage::BuildRoleGroup(QWidget* page)
{
    GroupBoxRoleAndAddress = NewGroupBox(page, "GroupBoxRoleAndAddress", "Settings managed by TIRAX KYV PC");
    GroupBoxRoleAndAddress->setToolTip(
        "These settings are automatically generated every time the Routing TAbles are calculated");
    ComboBoxRole = NewDropDownList(GroupBoxRoleAndAddress, "ComboBoxRole");
    LabeledEditAddress = NewLineEdit(GroupBoxRoleAndAddress, "LabeledEditAddress");
    // Display only: a new address goes through ButtonChangeAddressClick, which checks it.
    LabeledEditAddress->setEnabled(false);
    ButtonChangeAddress = NewPushButton(GroupBoxRoleAndAddress, "ButtonChangeAddress", "Change Address");
    auto* layout = new QFormLayout(GroupBoxRoleAndAddress);
    layout->addRow("Role:", ComboBoxRole);
    layout->addRow("Modem Address", LabeledEditAddress);
    layout->addRow(QString(), ButtonChangeAddress);
    connect(ComboBoxRole, &QComboBox::activated, this, [this] { ComboBoxRoleSelect(); });
    connect(ButtonChangeAddress, &QPushButton::clicked, this, [this] { ButtonChangeAddressClick(); });
}

// ---- filling ----

std::string TModemBasicPage::LastSyncText(const TMModem& modem)
{
    if (modem.GetLastSync() == 0)
        return "Never Synchronized";
    return "Last Sync Date: " + DateTimeToStr(modem.GetLastSync());
}

void TModemBasicPage::Fill()
{
    TMModem* modem = CurrentModem ? CurrentModem() : nullptr;
    if (modem == nullptr)
        return;
    // Without this, setting the connection list would run ComboBoxConnectionChange, which would
    // write the mode back to the modem and signal a change of the network.
    TSwitchGuard guard(Updating);
    LabelModel->setText(ToQString(modem->GetModel()));
    LabelModemName2->setText(ToQString(modem->GetName()));
    LabelSerial->setText(ToQString(modem->GetSerial()));
    LabeledEditAddress->setText(QString::number(static_cast<uint16_t>(modem->GetAddress())));
    TStringList terminals;
    terminals.SetCommaText(modem->GetTerminalsText(3));
    TerminalsListBox->clear();
    // The row number is later used as the terminal's index by the edit and remove handlers, so the
    // rows have to keep the modem's order.
    for (int index = 0; index < terminals.Count(); ++index)
        TerminalsListBox->addItem(ToQString(terminals[index]));
    EditBroadcastAddress->setText(QString::number(modem->BroadcastTerminalAddress));
    CheckBoxBroadcast->setChecked(modem->BroadcastRoute);
    FillConnection(*modem);
    const int role = ComboBoxRole->findText(ToQString(modem->GetRoleText()));
    // A role text that is not in the list shows the first role.
    ComboBoxRole->setCurrentIndex(role >= 0 ? role : 0);
    EditPower->setText(ToQString(modem->GetProperty(kTxPower)->GetValue()));
    FillChoiceList(ComboBoxPower, *modem, kTxPower);
    // The ports come before the data port, because FillDataPort finds the port by the texts now
    // shown in these two lists.
    FillPorts(*modem);
    FillDataPort(*modem);
}

void TModemBasicPage::FillConnection(TMModem& modem)
{
    ComboBoxConnection->setCurrentIndex(modem.GetOwnConnection().ConnectionMode == cmOwn ? 1 : 0);
    // Called directly because an unchanged index raises no signal, and the controls might then
    // keep an old state.
    SetConnectionControlsEnabled();
    const TKYVConnection* connection = modem.GetConnection();
    EditConnection->setText(connection != nullptr ? ToQString(connection->GetAddressText()) : QString());
}

void TModemBasicPage::FillPorts(TMModem& modem)
{
    FillChoiceList(ComboBoxPort1, modem, kPort1Function);
    FillChoiceList(ComboBoxPort2, modem, kPort2Function);
}

// Gives 0 for port 1, 1 for port 2 and -1 when neither list shows Data. Port 1 wins if both do.
// The result is the factor of kPortStride in ParameterOf, and it depends on the shown texts, not
// on the modem.
int TModemBasicPage::DataPortFromLists() const
{
    if (ComboBoxPort1->currentText() == "Data")
        return 0;
    if (ComboBoxPort2->currentText() == "Data")
        return 1;
    return -1;
}

void TModemBasicPage::FillDataPort(TMModem& modem)
{
    const int port = DataPortFromLists();
    const bool hasDataPort = port >= 0;
    GroupBoxDataPort->setEnabled(hasDataPort);
    // findChildren also reaches into the handshaking group, so its lists are switched along with
    // the rest.
    for (QWidget* control : GroupBoxDataPort->findChildren<QWidget*>())
        control->setEnabled(hasDataPort);
    const QComboBox* lists[] = {ComboBoxBps, ComboBoxDatabits, ComboBoxParity, ComboBoxStopbits,
                                ComboBoxCTS, ComboBoxRTS,      ComboBoxCD};
    if (!hasDataPort) {
        // Clears the selections, so that settings of a former data port or modem do not stay
        // visible.
        for (const QComboBox* list : lists)
            const_cast<QComboBox*>(list)->setCurrentIndex(-1);
        return;
    }
    for (const QComboBox* list : lists) {
        auto* target = const_cast<QComboBox*>(list);
        FillChoiceList(target, modem, ParameterOf(list, port), list == ComboBoxBps ? kSkippedRateChoices : 0);
    }
}

// The identifier behind a data port list: base, plus the list's place, plus 8 for port 2. Parity
// on port 2 is 0x1202 + 2 + 8 = 0x120C, which is 1.524. The handshaking identifiers are the same
// for both ports, so RTS is 0x1211 for either. A list not known here gives 0. The array order must
// follow the order of the identifiers.
uint16_t TModemBasicPage::ParameterOf(const QComboBox* list, int dataPort) const
{
    const QComboBox* portLists[] = {ComboBoxBps, ComboBoxDatabits, ComboBoxParity, ComboBoxStopbits};
    for (int offset = 0; offset < 4; ++offset) {
        if (portLists[offset] == list)
            return static_cast<uint16_t>(kPort1Rate + offset + kPortStride * dataPort);
    }
    const QComboBox* handshakeLists[] = {ComboBoxCTS, ComboBoxRTS, ComboBoxCD};
    for (int offset = 0; offset < 3; ++offset) {
        if (handshakeLists[offset] == list)
            return static_cast<uint16_t>(kCtsMode + offset);
    }
    return 0;
}

// ---- handlers ----

void TModemBasicPage::SignalSystem()
{
    // Does nothing while there is no system.
    if (TMSystem* system = GetSystem())
        system->NetworkChanged();
}

void TModemBasicPage::SetConnectionControlsEnabled()
{
    const bool custom = ComboBoxConnection->currentIndex() == 1;
    for (QWidget* control : {static_cast<QWidget*>(EditConnection), static_cast<QWidget*>(ButtonConnect),
                             static_cast<QWidget*>(LabelCustomConnection)})
        control->setEnabled(custom);
}

void TModemBasicPage::ComboBoxConnectionChange()
{
    // Done before the test of Updating, so the controls also follow a change made by Fill.
    SetConnectionControlsEnabled();
    TMModem* modem = CurrentModem ? CurrentModem() : nullptr;
    if (Updating || modem == nullptr)
        return;
    TMNetwork* network = modem->GetNetwork();
    if (ComboBoxConnection->currentIndex() == 1) {
        modem->SetConnectionMode(cmOwn);
        EditConnection->setText(ToQString(modem->GetOwnConnection().GetAddressText()));
    } else {
        modem->SetConnectionMode(cmNetwork);
        if (network != nullptr)
            EditConnection->setText(ToQString(network->GetCommModule()->Connection.GetAddressText()));
    }
    if (network != nullptr)
        network->SignalChange();
}

void TModemBasicPage::ButtonConnectClick()
{
    // The view is reloaded only if EditModemConnection gives true and RefreshView is set.
    if (EditModemConnection(CurrentModem()) && RefreshView)
        RefreshView();
}

void TModemBasicPage::ComboBoxPowerCloseUp()
{
    TMModem* modem = CurrentModem();
    if (Updating || modem == nullptr || ComboBoxPower->currentIndex() < 0)
        return;
    modem->GetProperty(kTxPower)->SetValue(ToStdString(ComboBoxPower->currentText()));
    SignalSystem();
    RefreshView();
}

void TModemBasicPage::AddTerminalsButtonClick()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    TTerminalAddressRequest request;
    request.Modem = modem;
    uint32_t address = 0;
    // A false answer leaves the terminals as they are.
    if (AskTerminalAddress(request, address))
        modem->AddTerminal(address);
}

void TModemBasicPage::TerminalsListBoxDblClick()
{
    TMModem* modem = CurrentModem();
    const int index = TerminalsListBox->currentRow();
    if (modem == nullptr || index < 0)
        return;
    TTerminalAddressRequest request;
    request.Modem = modem;
    request.HasValue = true;
    request.Value = modem->GetTerminal(index);
    // The current address is both the starting value and the address being edited.
    request.EditedAddress = request.Value;
    uint32_t address = 0;
    if (AskTerminalAddress(request, address)) {
        modem->SetTerminal(index, address);
        modem->Notify();
    }
}

void TModemBasicPage::RemoveTerminalsButtonClick()
{
    TMModem* modem = CurrentModem();
    // currentRow is -1 while no row is current, as in an empty list, and the handler then does
    // nothing.
    const int index = TerminalsListBox->currentRow();
    if (modem == nullptr || index < 0)
        return;
    modem->RemoveTerminal(index);
    modem->Notify();
}

void TModemBasicPage::CheckBoxBroadcastClick()
{
    TMModem* modem = CurrentModem();
    if (Updating || modem == nullptr)
        return;
    const bool checked = CheckBoxBroadcast->isChecked();
    // No reload follows here, so the address controls are switched directly.
    ButtonBroadcastAddress->setEnabled(checked);
    EditBroadcastAddress->setEnabled(checked);
    modem->SetBroadcastRoute(checked);
    SignalSystem();
}

void TModemBasicPage::ButtonBroadcastAddressClick()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    TTerminalAddressRequest request;
    // This request names the network and does not set Modem, unlike the requests for terminals.
    request.Network = modem->GetNetwork();
    request.HasValue = true;
    request.Value = modem->BroadcastTerminalAddress;
    uint32_t address = 0;
    if (AskTerminalAddress(request, address)) {
        modem->SetBroadcastTerminalAddress(address);
        modem->Notify();
    }
}

void TModemBasicPage::ComboBoxPort2Select()
{
    TMModem* modem = CurrentModem();
    if (Updating || modem == nullptr)
        return;
    {
        // The inner block ends the guard before the reload, which runs with Updating back at its
        // former value.
        TSwitchGuard guard(Updating);
        // Port 2 gives way when both ports would take the same function.
        if (ComboBoxPort1->currentIndex() == ComboBoxPort2->currentIndex()) {
            // If both ports stand at 1, port 2 moves to 2, and the other way round; any other
            // shared function, such as index 0, may stay on both. This holds even if port 2 is
            // where the user has just chosen.
            if (ComboBoxPort2->currentIndex() == 1)
                ComboBoxPort2->setCurrentIndex(2);
            else if (ComboBoxPort2->currentIndex() == 2)
                ComboBoxPort2->setCurrentIndex(1);
        }
        TMPropertyCollection& properties = modem->GetProperties();
        // The ports are written as a pair or not at all, and GetProperty is called only for
        // parameters the modem already has.
        if (properties.HasProperty(kPort1Function) && properties.HasProperty(kPort2Function)) {
            modem->GetProperty(kPort1Function)->SetValue(ToStdString(ComboBoxPort1->currentText()));
            modem->GetProperty(kPort2Function)->SetValue(ToStdString(ComboBoxPort2->currentText()));
        }
    }
    SignalSystem();
    // The data port group depends on both functions and has to be filled again.
    RefreshView();
}

void TModemBasicPage::DataPortListSelect(QComboBox* list)
{
    TMModem* modem = CurrentModem();
    const int port = DataPortFromLists();
    if (Updating || modem == nullptr || port < 0)
        return;
    // Turns the row back into a choice index: bit rate row 3 is choice 5, while parity row 1 is
    // choice 1.
    const int index = list->currentIndex() + (list == ComboBoxBps ? kSkippedRateChoices : 0);
    modem->GetProperty(ParameterOf(list, port))->SetChoiceIndex(index);
    SignalSystem();
}

void TModemBasicPage::ComboBoxRoleSelect()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    TMNetwork* network = modem->GetNetwork();
    // The master keeps its role; a modem without a network may change its own.
    if (network == nullptr || network->GetMaster() != modem) {
        modem->SetRoleText(ToStdString(ComboBoxRole->currentText()));
        SignalSystem();
        return;
    }
    TiraxBase::ShowInfoMessage("Network must have master.\r\nChoose new master or create new system.");
    TSwitchGuard guard(Updating);
    // Puts the list back to the role the modem still has.
    ComboBoxRole->setCurrentIndex(ComboBoxRole->findText(ToQString(modem->GetRoleText())));
}

void TModemBasicPage::ButtonChangeAddressClick()
{
    TMModem* modem = CurrentModem();
    if (Updating || modem == nullptr)
        return;
    const uint16_t old = static_cast<uint16_t>(modem->GetAddress());
    std::string answer = std::to_string(old);
    // After a cancel the old address simply goes through the steps below once more.
    if (!GetUserInteraction().InputText("Change address", "Enter new  address in DECIMAL format", answer))
        answer = std::to_string(old);
    const int32_t entered = StrToInt(answer);
    modem->SetAddress(static_cast<uint16_t>(entered));
    // Compares with the full number entered, so an address that lost its upper bits is caught as
    // well as one SetAddress did not take: 70000 is cut to 4464, which differs from 70000, and the
    // old address is set again.
    if (static_cast<uint16_t>(modem->GetAddress()) != entered) {
        modem->SetAddress(old);
        GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Information, "Illegal address entered");
    }
    RefreshView();
}
