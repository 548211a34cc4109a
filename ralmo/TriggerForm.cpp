/*
 * Builds the trigger dialog and moves data between its widgets and the member Trigger: showing the
 * dialog copies Trigger into the controls, and OK copies the controls back before accepting. The
 * scope buttons decide which of the two target lists is enabled and refilled. List rows serve as
 * indexes into the system's networks, modems and actions, so the lists must keep the model's
 * order. The action pairs live in the monitoring settings, not in Trigger, and are written last,
 * once the chosen network and modem have been found.
 */
#include "TriggerForm.h"

#include "FormControls.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "NetworkLists.h"
#include "TiraxBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TTriggerForm* TriggerForm = nullptr;

namespace {

// Shown in the KYVID field when the condition takes no value. OK compares the field with the same
// constant to store "no identifier", so the text must not be written out separately in either
// place.
const char* const kNotApplicable = "<not applicable>";

QFrame* Bevel()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// True for the conditions that compare nothing, which therefore need neither a threshold nor an
// identifier.
bool TakesNoValue(_TdMAlarmCondition condition)
{
    return condition == acNotResponding || condition == acLinkBreaks || condition == acLinkOk;
}

} // namespace

TTriggerForm::TTriggerForm(QWidget* parent)
    : QDialog(parent),
      Conditions{acNotResponding, acLessThan, acGreaterThan, acDropsBelow, acRaisesAbove, acLinkBreaks, acLinkOk}
{
    setObjectName("TriggerForm");
    setWindowTitle("Edit trigger");
    resize(368, 497);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    EditName = new QLineEdit;
    top->addRow("Name", EditName);
    ComboBoxType = new QComboBox;
    // A placeholder until the first showing, when FillTypes replaces it with the names of the
    // conditions.
    ComboBoxType->addItem("please select a trigger type");
    top->addRow("Trigger type", ComboBoxType);
    EditThreshold = new QLineEdit;
    top->addRow("Threshold", EditThreshold);
    top->addRow("KYVID", NewSelectRow(EditKYVID, ButtonSelect));
    layout->addLayout(top);
    layout->addWidget(Bevel());

    auto* scopeGroup = new QGroupBox("Applies to");
    auto* scopeLayout = new QVBoxLayout(scopeGroup);
    const char* const scopes[] = {"All modems in the system", "All modems in the specified network",
                                  "A specified modem "};
    for (int i = 0; i < 3; ++i) {
        RadioScope[i] = new QRadioButton(scopes[i]);
        scopeLayout->addWidget(RadioScope[i]);
        // QRadioButton emits clicked for a user's click but not for setChecked, so code that
        // changes the scope must call RadioGroup1Click itself, as SelectScope does.
        connect(RadioScope[i], &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    }
    layout->addWidget(scopeGroup);
    auto* targets = new QFormLayout;
    ComboBoxTargetNetwork = new QComboBox;
    targets->addRow("Network", ComboBoxTargetNetwork);
    ComboBoxTargetModem = new QComboBox;
    targets->addRow("Modem", ComboBoxTargetModem);
    layout->addLayout(targets);
    layout->addWidget(Bevel());

    CheckBoxAlarm = new QCheckBox("This trigger causes an alarm when triggered");
    CheckBoxAlarm->setChecked(true);
    layout->addWidget(CheckBoxAlarm);
    layout->addWidget(new QLabel("Additional actions"));
    CheckListBoxAction = new QListWidget;
    layout->addWidget(CheckListBoxAction, 1);

    layout->addLayout(NewOkCancelRow(this, ButtonOK, ButtonCancel));

    // activated reports only a user's choice; the setCurrentIndex calls in FormShow do not run
    // these handlers.
    connect(ComboBoxTargetNetwork, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ComboBoxTargetNetworkSelect(); });
    connect(ComboBoxType, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxTypeSelect(); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TTriggerForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

int TTriggerForm::Scope() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioScope[i]->isChecked())
            return i;
    return 0;
}

void TTriggerForm::FillTypes()
{
    // The entry count tells whether the list is filled: one placeholder against seven conditions
    // fills it, seven against seven leaves it alone at later showings.
    if (ComboBoxType->count() == static_cast<int>(Conditions.size()))
        return;
    ComboBoxType->clear();
    for (_TdMAlarmCondition condition : Conditions)
        ComboBoxType->addItem(ToQString(TriggerConditionName(condition)));
}

void TTriggerForm::FillNetworks()
{
    FillNetworkList(ComboBoxTargetNetwork, Trigger.TargetID);
}

void TTriggerForm::FillModems()
{
    TMNetwork* network = SelectedNetwork(ComboBoxTargetNetwork);
    // With no network selected the modem list keeps its entries; FormShow clears it beforehand so
    // that none remain from an earlier showing.
    if (network == nullptr)
        return;
    std::vector<std::pair<std::string, std::string>> entries;
    if (Scope() == 2) {
        entries = ModemNamesAndIDs(*network);
    } else {
        for (auto link = network->LinksBegin(); link != network->LinksEnd(); ++link)
            entries.emplace_back((*link)->GetName(), (*link)->GetID());
    }
    FillNamedList(ComboBoxTargetModem, entries, Trigger.TargetID);
}

// Checking one button unchecks the others in the same group box, so Scope already returns the new
// value when RadioGroup1Click reads it.
void TTriggerForm::SelectScope(int scope)
{
    RadioScope[scope]->setChecked(true);
    RadioGroup1Click();
}

// Scope 0 disables both target lists, 1 enables the networks, 2 enables both. Networks are filled
// before modems because FillModems reads the network selected in the first list.
void TTriggerForm::RadioGroup1Click()
{
    const int scope = Scope();
    ComboBoxTargetNetwork->setEnabled(scope >= 1);
    ComboBoxTargetModem->setEnabled(scope == 2);
    if (scope >= 1)
        FillNetworks();
    if (scope == 2)
        FillModems();
}

void TTriggerForm::ComboBoxTargetNetworkSelect()
{
    FillModems();
}

// Turns the shown name back into a condition. Choosing acLinkBreaks, for example, disables the
// threshold and the select button and puts the not-applicable text into the KYVID field.
void TTriggerForm::ComboBoxTypeSelect()
{
    const bool noValue = TakesNoValue(TriggerConditionFromName(ToStdString(ComboBoxType->currentText())));
    EditThreshold->setEnabled(!noValue);
    ButtonSelect->setEnabled(!noValue);
    if (noValue)
        EditKYVID->setText(kNotApplicable);
}

void TTriggerForm::ButtonSelectClick()
{
    std::string name;
    SelectKyvId(name);
    EditKYVID->setText(ToQString(name));
}

void TTriggerForm::FormShow()
{
    FillTypes();
    EditName->setText(ToQString(Trigger.Name));
    // OK stores 0xFFFF through int16_t, which makes it -1; the cast to uint16_t gives 0xFFFF back,
    // so the test for "no identifier" on the next line can match.
    const auto id = static_cast<uint16_t>(Trigger.KYVID);
    EditKYVID->setText(id == 0xFFFF ? QString() : ToQString(TKYVIdentifiers::GetIdName(id)));
    EditThreshold->setText(ToQString(Trigger.Threshold));
    ComboBoxType->setCurrentIndex(ComboBoxType->findText(ToQString(TriggerConditionName(Trigger.Condition))));
    // A condition without a name leaves nothing selected, whatever findText returned for the empty
    // text; OK then sees index -1 and keeps the condition.
    if (TriggerConditionName(Trigger.Condition).empty())
        ComboBoxType->setCurrentIndex(-1);
    CheckBoxAlarm->setChecked(Trigger.IsAlarm);

    TMSystem* system = GetSystem();
    ComboBoxTargetModem->clear();
    // The kind of the target ID decides the scope. An ID that is neither a network's nor a
    // modem's, such as the system ID stored for scope 0, selects all modems.
    if (IsIDOfType(Trigger.TargetID, otNetwork)) {
        SelectScope(1);
        if (system != nullptr)
            ComboBoxTargetNetwork->setCurrentIndex(system->IndexOfNetwork(Trigger.TargetID));
    } else if (IsIDOfType(Trigger.TargetID, otModem)) {
        SelectScope(2);
        // SelectScope(2) filled the modems before the modem's own network was chosen, so they have
        // to be filled again for that network.
        if (SelectNetworkOfModem(ComboBoxTargetNetwork, Trigger.TargetID) != nullptr)
            FillModems(); // which chooses the modem
    } else {
        SelectScope(0);
    }

    CheckListBoxAction->clear();
    if (system == nullptr)
        return;
    TMMonitoringSettings& settings = system->GetMonitoringSettings();
    // The ticks come from the stored pairs. Row i is the action at position i of ActionList, which
    // WriteActionPairs relies on when it maps by row.
    const std::vector<TMAction*> mapped = settings.GetTriggerActions(Trigger.GetID());
    for (const auto& action : settings.ActionList) {
        auto* item = new QListWidgetItem(ToQString(action->GetName()), CheckListBoxAction);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool ticked = std::find(mapped.begin(), mapped.end(), action.get()) != mapped.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TTriggerForm::ButtonOKClick()
{
    TMSystem* system = GetSystem();
    if (system == nullptr)
        return;
    // The system's ID is the target for scope 0; the narrower scopes overwrite it with the
    // network's ID and then with the modem's.
    Trigger.TargetID = system->GetID();
    Trigger.IsAlarm = CheckBoxAlarm->isChecked();
    Trigger.Name = ToStdString(EditName->text());
    const int scope = Scope();
    if (scope >= 1) {
        TMNetwork* network = system->GetNetwork(ComboBoxTargetNetwork->currentIndex());
        // A missing network or modem keeps the dialog open and returns before WriteActionPairs, so
        // the stored action pairs stay as they were.
        if (network == nullptr) {
            TiraxBase::ShowInfoMessage("Invalid network");
            return;
        }
        Trigger.TargetID = network->GetID();
        if (scope == 2) {
            TMModem* modem = network->GetModem(ComboBoxTargetModem->currentIndex());
            if (modem == nullptr) {
                TiraxBase::ShowInfoMessage("Invalid modem");
                return;
            }
            Trigger.TargetID = modem->GetID();
        }
    }
    const std::string name = ToStdString(EditKYVID->text());
    // An empty field and the not-applicable text both become 0xFFFF, which the next showing
    // displays as an empty field.
    Trigger.KYVID = static_cast<int16_t>(name.empty() || name == kNotApplicable
                                             ? 0xFFFF
                                             : TKYVIdentifiers::GetIdInfoByName(name).id);
    Trigger.Threshold = ToStdString(EditThreshold->text());
    // A condition the list does not offer (possible in a file) stays as it was unless one is chosen.
    const _TdMAlarmCondition chosen = TriggerConditionFromName(ToStdString(ComboBoxType->currentText()));
    if (ComboBoxType->currentIndex() >= 0 && chosen != acNone)
        Trigger.Condition = chosen;
    WriteActionPairs();
    accept();
}

void TTriggerForm::WriteActionPairs()
{
    // No null check here: ButtonOKClick has already returned if there is no system.
    TMMonitoringSettings& settings = GetSystem()->GetMonitoringSettings();
    // Old pairs go first, so an unticked action loses its pair. With rows 0 and 2 ticked,
    // positions 0 and 2 are then mapped.
    settings.RemoveTriggerMappings(Trigger.GetID());
    for (int i = 0; i < CheckListBoxAction->count(); ++i)
        if (CheckListBoxAction->item(i)->checkState() == Qt::Checked)
            settings.MapTriggerToAction(Trigger.GetID(), static_cast<unsigned>(i));
}
