/*
 * Copies PollItem into the edits each time the dialog is shown and copies the edits back when OK
 * is pressed. The type of the item's target ID decides which network and modem are preselected.
 * Choosing another network refills the modem list and replaces the port text. OK writes the fields
 * while it checks them, so after a refusal PollItem may be partly changed; it is complete only
 * once accept() is reached.
 */
#include "PollItemForm.h"

#include "FormControls.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "NetworkLists.h"
#include "TiraxBase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>

TPollItemForm* PollItemForm = nullptr;

namespace {

// The whole text as a whole number of at least 1.
bool ParseTimeout(const std::string& text, int32_t& value)
{
    // from_chars takes no leading blank or plus sign and reports a number too large for the type.
    // Comparing rest with end refuses trailing text: "30" passes, while "30s", "0" and an empty
    // text do not.
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && rest == end && value >= 1;
}

} // namespace

TPollItemForm::TPollItemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("PollItemForm");
    setWindowTitle("Edit poll message (Advanced)");
    resize(284, 435);
    auto* layout = new QVBoxLayout(this);

    auto* typeGroup = new QGroupBox("Poll message type");
    auto* typeLayout = new QVBoxLayout(typeGroup);
    RadioGetVal = new QRadioButton("GETVAL ( normal values )");
    RadioSetVal = new QRadioButton("SETVAL ( ex. Link RSSI )");
    RadioGetVal->setChecked(true);
    typeLayout->addWidget(RadioGetVal);
    typeLayout->addWidget(RadioSetVal);
    layout->addWidget(typeGroup);

    auto* fields = new QFormLayout;
    EditValue = new QLineEdit;
    fields->addRow(new QLabel("Message value (required if message type is SETVAL)"));
    fields->addRow(EditValue);
    fields->addRow("KYVID", NewSelectRow(EditKYVID, ButtonSelect));
    ComboBoxTargetNetwork = new QComboBox;
    fields->addRow("Network", ComboBoxTargetNetwork);
    ComboBoxTargetModem = new QComboBox;
    fields->addRow("Modem", ComboBoxTargetModem);
    EditCommPort = new QLineEdit;
    fields->addRow("Comm Port", EditCommPort);
    EditTimeout = new QLineEdit;
    fields->addRow("Timeout", EditTimeout);
    layout->addLayout(fields);
    layout->addStretch();

    layout->addLayout(NewOkCancelRow(this, ButtonOK, ButtonCancel));
    ButtonOK->setDefault(true);

    // One button is enough: the two exclude each other, so a change of either toggles this one.
    connect(RadioSetVal, &QRadioButton::toggled, this, [this] { RadioGroupTypeClick(); });
    // activated comes only from the user's choice, not from setCurrentIndex. FormShow can
    // therefore preselect a network without replacing the item's stored port text.
    connect(ComboBoxTargetNetwork, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ComboBoxTargetNetworkSelect(); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TPollItemForm::showEvent(QShowEvent* event)
{
    // Runs at each show, so edits left from an earlier use are replaced by the current PollItem.
    FormShow();
    QDialog::showEvent(event);
}

void TPollItemForm::FillNetworks()
{
    ComboBoxTargetNetwork->setToolTip("Network name");
    FillNetworkList(ComboBoxTargetNetwork, PollItem.TargetID);
}

void TPollItemForm::FillModems()
{
    // Without a selected network the modem list stays as it is, which is why FormShow empties it
    // beforehand.
    if (TMNetwork* network = SelectedNetwork(ComboBoxTargetNetwork))
        FillNamedList(ComboBoxTargetModem, ModemNamesAndIDs(*network), PollItem.TargetID);
}

void TPollItemForm::RadioGroupTypeClick()
{
    // The text stays in the disabled edit, and OK stores it for either type.
    EditValue->setEnabled(RadioSetVal->isChecked());
}

void TPollItemForm::ComboBoxTargetNetworkSelect()
{
    TMNetwork* network = SelectedNetwork(ComboBoxTargetNetwork);
    // A network without a communication module leaves the port text unchanged.
    if (network != nullptr && network->GetCommModule() != nullptr)
        EditCommPort->setText(ToQString(network->GetCommModule()->Connection.GetAddressText()));
    FillModems();
}

void TPollItemForm::ButtonSelectClick()
{
    std::string name;
    SelectKyvId(name);
    EditKYVID->setText(ToQString(name));
}

void TPollItemForm::FormShow()
{
    const bool setVal = PollItem.CommandType == 'E';
    (setVal ? RadioSetVal : RadioGetVal)->setChecked(true);
    // Called directly, because toggled is not emitted when the button already had the wanted
    // state.
    RadioGroupTypeClick();
    EditValue->setText(ToQString(PollItem.Value));
    EditCommPort->setText(ToQString(PollItem.MasterPort));
    // The signed field holds -1 when no parameter is chosen. Cast to 16 unsigned bits that is
    // 0xFFFF, which shows as an empty edit; compared uncast, -1 would not match.
    const auto id = static_cast<uint16_t>(PollItem.KYVID);
    EditKYVID->setText(id == 0xFFFF ? QString() : ToQString(TKYVIdentifiers::GetIdName(id)));
    EditTimeout->setText(QString::number(PollItem.Timeout));

    TMSystem* system = GetSystem();
    FillNetworks();
    ComboBoxTargetModem->clear();
    if (system == nullptr)
        return;
    // A network as target leaves the modem list empty until the user picks a network; a modem as
    // target selects its network first and then fills the list.
    if (IsIDOfType(PollItem.TargetID, otNetwork)) {
        ComboBoxTargetNetwork->setCurrentIndex(system->IndexOfNetwork(PollItem.TargetID));
    } else if (IsIDOfType(PollItem.TargetID, otModem)) {
        if (SelectNetworkOfModem(ComboBoxTargetNetwork, PollItem.TargetID) != nullptr)
            FillModems(); // which chooses the modem
    } else {
        // A new item carries the NetID text, which no network has as its object ID.
        if (ComboBoxTargetNetwork->count() > 0)
            ComboBoxTargetNetwork->setCurrentIndex(system->IndexOfNetwork(PollItem.NetworkID));
        FillModems();
    }
}

void TPollItemForm::ButtonOKClick()
{
    TMSystem* system = GetSystem();
    int32_t timeout = 0;
    if (!ParseTimeout(ToStdString(EditTimeout->text()), timeout)) {
        TiraxBase::ShowInfoMessage("Invalid timeout");
        return;
    }
    // The target is narrowed in steps from system to network to modem, so a refusal below leaves
    // it at the last level that was found.
    PollItem.TargetID = system != nullptr ? system->GetID() : std::string();
    PollItem.CommandType = RadioSetVal->isChecked() ? 'E' : ':';
    PollItem.MasterPort = ToStdString(EditCommPort->text());
    const std::string name = ToStdString(EditKYVID->text());
    // The reverse of FormShow: an empty name becomes 0xFFFF, stored as -1.
    PollItem.KYVID = static_cast<int16_t>(name.empty() ? 0xFFFF : TKYVIdentifiers::GetIdInfoByName(name).id);
    PollItem.Value = ToStdString(EditValue->text());
    PollItem.Timeout = timeout;
    // The row number is used as the network's index, so the list has to keep the system's order.
    // With nothing chosen the row is -1.
    TMNetwork* network = system != nullptr ? system->GetNetwork(ComboBoxTargetNetwork->currentIndex()) : nullptr;
    if (network == nullptr) {
        TiraxBase::ShowInfoMessage("Invalid network");
        return;
    }
    PollItem.NetworkID = network->GetNetID();
    PollItem.NetworkName = network->GetName();
    PollItem.TargetID = network->GetID();
    TMModem* modem = network->GetModem(ComboBoxTargetModem->currentIndex());
    if (modem == nullptr) {
        TiraxBase::ShowInfoMessage("Invalid modem");
        return;
    }
    PollItem.TargetID = modem->GetID();
    accept();
}
