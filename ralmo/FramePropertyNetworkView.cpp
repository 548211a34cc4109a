/*
 * Builds the settings page of a network and moves values both ways between its controls and the
 * network. The constructor stacks six boxes in a scroll area; ViewUpdate fills them from the
 * network found by ID, and the setting handlers look the network up again and write one value
 * back. Updating is raised while ViewUpdate fills and during several of the writes, and a setting
 * handler that finds it raised returns at once. The buttons made as TActionButton carry an action
 * name and get no click handler here.
 */
#include "FramePropertyNetworkView.h"

#include "ActionButton.h"
#include "DebugTrace.h"
#include "FormControls.h"
#include "FrequencyForm.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "Led.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "ProcessTools.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The number before the dot sits above the low twelve bits: 1 * 4096 + 410 = 4506 = 0x119A.
// FillFilterLabels asks the master modem for this parameter to decide whether the level choice is
// shown.
constexpr uint16_t kNetIDLevelParameter = 0x119A; // 1.410

// Asked by ComboBoxRoutingChange before a switch to transparent routing; any answer but yes leaves
// the topology alone.
const char* const kTransparentQuestion =
    "MORVASTEN Q7R KYV and VHF radio modems do not support\r\ntransmitting KYV messages while in Basic "
    "(transparent) mode.\r\nHowever, you can use TIRAX KYV PC Setup to design such a network.\r\nYou should also "
    "use radio modem firmware version 4.0.13 or later.\r\nAre you sure you wish to design your network in "
    "transparent mode?";

// A label in a sunken panel.
QLabel* SunkenLabel(const char* name, const char* text, QWidget* parent)
{
    QLabel* label = NewLabel(parent, name, text);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps the panel from shrinking to nothing when FillFilterLabels clears its text.
    label->setMinimumWidth(140);
    return label;
}

// Makes one of the two transfer mode indicators, which also serve as buttons. The object name has
// a job beyond lookup: CheckBoxOnlineClick tells the two apart by it, so renaming LedOnline
// without changing the comparison there would make both clicks choose offline.
TLed* TransferLed(const char* name, const char* text, QWidget* parent)
{
    auto* led = new TLed(parent, text, lsRectangle);
    led->setObjectName(name);
    led->setFixedSize(85, 37);
    led->vSetLedTextEnabled(true);
    led->vSetLedTextFontStyle(fsBold);
    led->vSetLedTextFontSize(12);
    led->vSetONColor(clLime);
    led->vSetOFFColor(clGreen);
    led->vSetColorDisabled(clGray);
    led->vSetBGColor(clBtnFace);
    led->vSetBorderSize(1);
    return led;
}

} // namespace

// The order of the Build calls is the order of the boxes down the page. The control pointers have
// no initial value, so all six calls must be done before the first ViewUpdate; the constructor
// itself does not refresh.
TMPropertyNetworkView::TMPropertyNetworkView(QWidget* parent) : TMNetworkView(parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(BuildNameAndConnection());
    column->addWidget(BuildCommonSettings());
    column->addWidget(BuildRouting());
    column->addWidget(BuildProtocol());
    column->addWidget(BuildTransferMode());
    column->addWidget(BuildAdditional());
    // Takes up the spare height, so that the boxes stay together at the top of a tall page.
    column->addStretch();
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the size of the page; without it the scroll area would leave the
    // content at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QWidget* TMPropertyNetworkView::BuildNameAndConnection()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QGroupBox("Name");
    auto* nameLayout = new QFormLayout(name);
    LabeledEditName = NewLineEdit(name, "LabeledEditName");
    // Display only: ViewUpdate fills the field, and the button beneath it carries the NetworkName
    // action.
    LabeledEditName->setReadOnly(true);
    Button2 = new TActionButton("Button2", "NetworkName", name);
    nameLayout->addRow("Name of the network", LabeledEditName);
    nameLayout->addRow("", Button2);
    auto* connection = new QGroupBox("Connection");
    auto* connectionLayout = new QFormLayout(connection);
    EditConnection = NewLineEdit(connection, "EditConnection");
    EditConnection->setReadOnly(true);
    EditConnection->setStyleSheet("background: palette(button);");
    Button1 = new TActionButton("Button1", "Connect", connection);
    connectionLayout->addRow("Current connection settings", EditConnection);
    connectionLayout->addRow("", Button1);
    layout->addWidget(name);
    layout->addWidget(connection);
    return box;
}

QWidget* TMPropertyNetworkView::BuildCommonSettings()
{
    auto* box = new QGroupBox("Settings common to all modems in the network");
    auto* grid = new QGridLayout(box);
    LabelFrequency = SunkenLabel("LabelFrequency", "<unknown>", box);
    ButtonFrequency = NewPushButton(box, "ButtonFrequency", "Change...");
    // A label takes no focus, so its Alt+F shortcut passes to the button set as its buddy. The
    // check box further down marks the o of Forward instead, which keeps the two keys apart.
    auto* frequencyLabel = new QLabel("&Frequency", box);
    frequencyLabel->setBuddy(ButtonFrequency);
    grid->addWidget(frequencyLabel, 0, 0);
    grid->addWidget(LabelFrequency, 0, 1);
    grid->addWidget(ButtonFrequency, 0, 2);
    LabelNetID = SunkenLabel("LabelNetID", "<unknown>", box);
    ButtonNetID = new TActionButton("ButtonNetID", "NetworkChangeID", box);
    auto* netIDLabel = new QLabel("&Network ID", box);
    netIDLabel->setBuddy(ButtonNetID);
    grid->addWidget(netIDLabel, 1, 0);
    grid->addWidget(LabelNetID, 1, 1);
    grid->addWidget(ButtonNetID, 1, 2);
    RadioGroupNetIDLevel = NewGroupBox(box, "RadioGroupNetIDLevel", "Network ID level");
    auto* levels = new QVBoxLayout(RadioGroupNetIDLevel);
    RadioLevel0 = new QRadioButton("Level 0", RadioGroupNetIDLevel);
    RadioLevel1 = new QRadioButton("Level 1 (All modem SW V4.0.13 or later)", RadioGroupNetIDLevel);
    // Both radio buttons have the group box as parent, so Qt unticks one when the other is ticked.
    // That is why CheckBoxNetIDImprovedClick can read RadioLevel1 alone, and why ViewUpdate ticks
    // one and never unticks the other.
    RadioLevel1->setChecked(true);
    levels->addWidget(RadioLevel0);
    levels->addWidget(RadioLevel1);
    grid->addWidget(RadioGroupNetIDLevel, 2, 0, 1, 3);
    CheckBoxFEC = NewCheckBox(box, "CheckBoxFEC", "F&orward Error Correction ( FEC ) Enabled");
    grid->addWidget(CheckBoxFEC, 3, 0, 1, 3);
    ButtonEditDefaults = NewPushButton(box, "ButtonEditDefaults", "Edit default modem...");
    grid->addWidget(new QLabel("Default modem settings", box), 4, 0);
    grid->addWidget(ButtonEditDefaults, 4, 1);
    connect(ButtonFrequency, &QPushButton::clicked, this, [this] { ButtonFrequencyClick(); });
    // The clicked signal follows a click and not setChecked, so the fills in ViewUpdate do not
    // reach these handlers. With toggled they would, and only Updating would then stop the values
    // from being written back.
    connect(RadioLevel0, &QRadioButton::clicked, this, [this] { CheckBoxNetIDImprovedClick(); });
    connect(RadioLevel1, &QRadioButton::clicked, this, [this] { CheckBoxNetIDImprovedClick(); });
    connect(CheckBoxFEC, &QCheckBox::clicked, this, [this] { CheckBoxFECClick(); });
    connect(ButtonEditDefaults, &QPushButton::clicked, this, [this] { ButtonEditDefaultsClick(); });
    return box;
}

QWidget* TMPropertyNetworkView::BuildRouting()
{
    auto* box = new QGroupBox("Routing");
    auto* layout = new QFormLayout(box);
    ComboBoxRouting = NewDropDownList(box, "ComboBoxRouting");
    layout->addRow("Routing mode", ComboBoxRouting);
    // The activated signal follows a choice by the user, not setCurrentIndex, and it also comes
    // when the entry already shown is picked again. Picking transparent a second time therefore
    // asks the question a second time.
    connect(ComboBoxRouting, &QComboBox::activated, this, [this] { ComboBoxRoutingChange(); });
    return box;
}

QWidget* TMPropertyNetworkView::BuildProtocol()
{
    auto* box = new QGroupBox("User Protocol Settings ( Master modem required )");
    auto* grid = new QGridLayout(box);
    SpeedButtonChangeProtocol = new TActionButton("SpeedButtonChangeProtocol", "NetworkProtocol", box);
    LabelFilter = SunkenLabel("LabelFilter", "No filter", box);
    grid->addWidget(SpeedButtonChangeProtocol, 0, 0);
    grid->addWidget(LabelFilter, 0, 1);
    LabelEntry = NewLabel(box, "LabelEntry", "<unknown>");
    LabelFormat = NewLabel(box, "LabelFormat", "<unknown>");
    LabelAddressLength = NewLabel(box, "LabelAddressLength", "<unknown>");
    grid->addWidget(new QLabel("Terminal Address entry format:", box), 1, 0);
    grid->addWidget(LabelEntry, 1, 1);
    grid->addWidget(new QLabel("Terminal Address frame format:", box), 2, 0);
    grid->addWidget(LabelFormat, 2, 1);
    grid->addWidget(new QLabel("Terminal Address Length (bytes):", box), 3, 0);
    grid->addWidget(LabelAddressLength, 3, 1);
    ButtonSivlet = NewPushButton(box, "ButtonSivlet", "Protocol and Filter Editor...");
    grid->addWidget(ButtonSivlet, 4, 0);
    connect(ButtonSivlet, &QPushButton::clicked, this, [this] { ButtonSivletClick(); });
    return box;
}

QWidget* TMPropertyNetworkView::BuildTransferMode()
{
    auto* box = new QGroupBox("KYV Message transfer mode");
    auto* grid = new QGridLayout(box);
    LedOnline = TransferLed("LedOnline", "ONLINE", box);
    LedOffline = TransferLed("LedOffline", "OFFLINE", box);
    auto* onlineText = new QLabel("KYV Messages are sent together with DATA messages. This prevents message "
                                  "collisions, but makes KYV performance slower. If there is no DATA traffic, KYV "
                                  "messages are not sent.",
                                  box);
    auto* offlineText = new QLabel(
        "KYV messages are sent immediately. They can collide with DATA messages and cause packet loss.", box);
    onlineText->setWordWrap(true);
    offlineText->setWordWrap(true);
    grid->addWidget(LedOnline, 0, 0);
    grid->addWidget(onlineText, 0, 1);
    grid->addWidget(LedOffline, 1, 0);
    grid->addWidget(offlineText, 1, 1);
    grid->setColumnStretch(1, 1);
    for (TLed* led : {LedOnline, LedOffline})
        led->OnLedClick = [this](TLed* clicked) { CheckBoxOnlineClick(clicked); };
    return box;
}

QWidget* TMPropertyNetworkView::BuildAdditional()
{
    auto* box = new QGroupBox("Additional");
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel("If this is a secondary network, select the primary network below:", box));
    auto* row = new QFormLayout;
    ComboBoxRedundancy = NewDropDownList(box, "ComboBoxRedundancy");
    // Row 0 means no primary network. FillRedundancy puts the same entry first at each refill, and
    // ComboBoxRedundancyChange counts on it being there.
    ComboBoxRedundancy->addItem("none");
    ComboBoxRedundancy->setCurrentIndex(0);
    row->addRow("Primary Network", ComboBoxRedundancy);
    layout->addLayout(row);
    connect(ComboBoxRedundancy, &QComboBox::activated, this, [this] { ComboBoxRedundancyChange(); });
    return box;
}

TMNetworkView* TMPropertyNetworkView::CreateFrame(QWidget* owner)
{
    return new TMPropertyNetworkView(owner);
}

// The base call has to come first: it stores the new ID, and ViewUpdate finds the network only
// through that ID. Passing null also ends in a refresh, which then takes the branch without a
// network.
void TMPropertyNetworkView::SetNetwork(TMNetwork* network)
{
    TMNetworkView::SetNetwork(network);
    ViewUpdate();
}

// Drives the two LEDs as an opposite pair. The state is read back from LedOnline after it is set,
// so the OFFLINE one follows what the ONLINE one shows.
void TMPropertyNetworkView::ShowOnlineState(TMNetwork& network)
{
    LedOnline->vSetLedState(network.GetOnline());
    if (LedOnline->bGetLedState()) {
        LedOffline->vSetLedState(false);
    } else {
        LedOnline->vSetLedState(false);
        LedOffline->vSetLedState(true);
    }
}

// The protocol labels need both a master modem and a filter set; with either missing all four are
// emptied. The level choice needs both as well, and also a master that has parameter 1.410, so a
// network without a filter set hides it whatever its master supports.
void TMPropertyNetworkView::FillFilterLabels(TMNetwork& network)
{
    TMModem* master = network.GetMaster();
    const TKYVFilterSet* filters = network.GetFilterSet();
    if (master != nullptr && filters != nullptr) {
        LabelFilter->setText(ToQString(filters->Name));
        LabelEntry->setText(ToQString(filters->GetFormatName()));
        LabelFormat->setText(ToQString(filters->GetEntryName()));
        LabelAddressLength->setText(QString::number(filters->GetAddressLineCount()));
        RadioGroupNetIDLevel->setVisible(master->GetProperties().HasProperty(kNetIDLevelParameter));
        return;
    }
    for (QLabel* label : {LabelFilter, LabelEntry, LabelFormat, LabelAddressLength})
        label->clear();
    RadioGroupNetIDLevel->setVisible(false);
}

// The current row is found by the topology's name, the same text that ComboBoxRoutingChange turns
// back into a kind, so the order of the rows carries no meaning. A kind whose name is not listed
// gives -1 from findText, which leaves the box with nothing selected.
void TMPropertyNetworkView::FillRouting(TMNetwork& network)
{
    ComboBoxRouting->clear();
    ComboBoxRouting->addItem(ToQString(TopologyName(tkSourceRouting)));
    ComboBoxRouting->addItem(ToQString(TopologyName(tkTransparent)));
    const TMTopologyKind kind = network.GetTopology()->GetKind();
    ComboBoxRouting->setCurrentIndex(ComboBoxRouting->findText(ToQString(TopologyName(kind))));
}

// The rows are the system's networks moved down by one to make room for none: the network at index
// 2 sits in row 3. Without a system the index is -1, and -1 + 1 = 0 selects none.
void TMPropertyNetworkView::FillRedundancy(TMNetwork& network)
{
    TMSystem* system = GetSystem();
    ComboBoxRedundancy->clear();
    ComboBoxRedundancy->addItem("none");
    for (int i = 0; system != nullptr && i < system->GetNetworkCount(); ++i)
        ComboBoxRedundancy->addItem(ToQString(system->GetNetwork(i)->GetName()));
    const int index = system == nullptr ? -1 : system->IndexOfNetwork(network.GetRedundantNetID());
    ComboBoxRedundancy->setCurrentIndex(index + 1);
}

void TMPropertyNetworkView::ViewUpdate()
{
    // Changes that arrive while the page is hidden are not shown, so it must be refreshed after it
    // is made visible again.
    if (isHidden())
        return;
    Updating = true;
    if (TMNetwork* network = GetNetwork()) {
        ShowOnlineState(*network);
        LabeledEditName->setText(ToQString(network->GetName()));
        LabelNetID->setText(ToQString(network->GetNetID()));
        LabelFrequency->setText(ToQString(FrequencyToText(network->GetFrequency())));
        CheckBoxFEC->setChecked(network->GetFEC());
        (network->GetNetIDLevel() ? RadioLevel1 : RadioLevel0)->setChecked(true);
        FillFilterLabels(*network);
        FillRouting(*network);
        FillRedundancy(*network);
        if (TKYVCommModule* module = network->GetCommModule())
            EditConnection->setText(ToQString(module->Connection.GetAddressText()));
        // Any kind but transparent counts as source routing here. In transparent mode the protocol
        // button and the filter label are disabled, but the label keeps its text.
        const bool sourceRouting = network->GetTopology()->GetKind() != tkTransparent;
        SpeedButtonChangeProtocol->setEnabled(sourceRouting);
        LabelFilter->setEnabled(sourceRouting);
    } else {
        DebugPrint("TMPropertyNetworkView::ViewUpdate(): Network does not exist");
        LabelNetID->clear();
    }
    // Done with or without a network: the frequency and error correction handlers look for one
    // themselves and return when there is none.
    ButtonFrequency->setEnabled(true);
    ButtonNetID->setEnabled(true);
    CheckBoxFEC->setEnabled(true);
    Updating = false;
}

// The network is looked up at the moment of the click, so a click after the network has left the
// system changes nothing.
void TMPropertyNetworkView::CheckBoxFECClick()
{
    TMNetwork* network = GetNetwork();
    if (Updating || network == nullptr)
        return;
    // Raised around the write, so that a setting handler set off by it would return at its first
    // check.
    Updating = true;
    network->SetFEC(CheckBoxFEC->isChecked());
    Updating = false;
}

void TMPropertyNetworkView::CheckBoxNetIDImprovedClick()
{
    TMNetwork* network = GetNetwork();
    if (Updating || network == nullptr)
        return;
    Updating = true;
    network->SetNetIDLevel(RadioLevel1->isChecked());
    Updating = false;
}

// The box already shows the new choice when this runs. Source routing is applied without a
// question, transparent only after a yes. After a no the network keeps its topology, and the
// closing ViewUpdate refills the box from it, which puts the old mode back on screen.
void TMPropertyNetworkView::ComboBoxRoutingChange()
{
    TMNetwork* network = GetNetwork();
    if (Updating || network == nullptr)
        return;
    Updating = true;
    const TMTopologyKind kind = TopologyFromName(ToStdString(ComboBoxRouting->currentText()));
    const bool goOn = kind != tkTransparent ||
                      GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation, kTransparentQuestion);
    if (goOn)
        network->SetTopology(kind);
    // Lowered before the signal and the refresh, since ViewUpdate raises and lowers the flag by
    // itself. Both calls also run after a no.
    Updating = false;
    network->SignalChange();
    ViewUpdate();
}

// Turns the row back into a network: row 3 gives index 2, while row 0 or an empty selection gives
// no network and stores an empty ID. The rows must still match the order of the system's networks,
// as FillRedundancy left them.
void TMPropertyNetworkView::ComboBoxRedundancyChange()
{
    TMNetwork* network = GetNetwork();
    TMSystem* system = GetSystem();
    if (Updating || network == nullptr || system == nullptr)
        return;
    const int index = ComboBoxRedundancy->currentIndex();
    TMNetwork* primary = index > 0 ? system->GetNetwork(index - 1) : nullptr;
    network->SetRedundantNetID(primary == nullptr ? std::string() : primary->GetID());
}

// Clicking ONLINE passes true and clicking OFFLINE passes false, whichever was lit before, so a
// click chooses a mode and does not toggle it. The pair is then redrawn from the network's own
// state.
void TMPropertyNetworkView::CheckBoxOnlineClick(TLed* led)
{
    TMNetwork* network = GetNetwork();
    if (Updating || network == nullptr)
        return;
    network->SetOnline(led->objectName() == "LedOnline");
    ShowOnlineState(*network);
}

// Opens no editor itself: it asks the main window to select the default modem by its ID.
void TMPropertyNetworkView::ButtonEditDefaultsClick()
{
    if (TMNetwork* network = GetNetwork())
        GetMainWindowHost().SelectSubject(network->GetDefaultModem()->GetID(), "");
}

// The form is shared and reached through a global pointer, which may be null. Its Network has to
// be set before exec, because exec returns only after the form is closed.
void TMPropertyNetworkView::ButtonFrequencyClick()
{
    TMNetwork* network = GetNetwork();
    if (network == nullptr || FrequencyForm == nullptr)
        return;
    FrequencyForm->Network = network;
    FrequencyForm->exec();
}

// The program name is joined to GetProgramDir() with no separator, so that text has to end in one.
// Unlike the other handlers this one needs no network.
void TMPropertyNetworkView::ButtonSivletClick()
{
    // Not waited for; whether it started is not examined.
    StartProgram(GetProgramDir() + "sivlet", {}, GetProgramDir());
}
