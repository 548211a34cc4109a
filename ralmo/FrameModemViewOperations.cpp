// The modem view's operations on the real modem: reading and writing the selected parameters,
// a single command, reset, factory settings, synchronisation and the default modem's import.
#include "FrameModemView.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVOperations.h"
#include "KYVParameter.h"
#include "KYVSwitchWords.h"
#include "KYVValue.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MProperty.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "StringList.h"
#include "UserInteraction.h"

#include <QComboBox>

#include <algorithm>
#include <cctype>

namespace {

// The top four bits of an ID are what the access checks compare, the lower twelve hold the number:
// 0x1000 | 3090 is 0x1C12, and shifting it right by 12 gives 1.
constexpr uint16_t kResetId = 0x1000 | 3090;
constexpr uint16_t kRestoreId = 0x1000 | 3085;
constexpr uint16_t kSerialNumberId = 0x9000 | 652;

constexpr const char* kSaveHint = "To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem";

void Inform(const std::string& text)
{
    GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Information, text);
}

bool AskSynchronize()
{
    return GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation,
                                         "You should synchronize this modem now.\r\nSynchronize?");
}

// The restarting modem stays silent: the serial server says "Modem timeout", a direct link
// "Timeout".
bool IsTimeoutMessage(std::string message)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may have. Lower case lets one search find both spellings.
    std::transform(message.begin(), message.end(), message.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return message.find("timeout") != std::string::npos;
}

} // namespace

void TMModemView::ReadValues(const TdKYVValues& values, const std::string& title)
{
    // CurrentModem also notes the modem's network, so it has to run before Network is used below.
    TMModem* modem = CurrentModem();
    if (!CheckModemConnection(modem))
        return;
    uint16_t address = 0;
    try {
        address = GetModemAddress(Network, modem);
    } catch (const Exception& failure) {
        Inform(failure.Message);
        return;
    }
    TMProgress progress(static_cast<int>(values.size()), title);
    TKYVOperations operations(Network->GetCommModule(), *modem->GetConnection());
    // Only the IDs of the list matter here; its value texts are not looked at. An ID the modem has
    // no property for is skipped but still counts as a step, so the progress reaches its end. An
    // exception from a request ends the loop and passes to the caller, while properties read
    // before it keep their new values.
    for (const TKYVValue& value : values) {
        if (TMProperty* property = modem->GetProperty(value.Id))
            property->SetReceivedValue(
                operations.GetCommModule().GetValue(address, property->GetDefinition().id));
        progress.Step();
    }
}

void TMModemView::ToolButtonGetSelectedClick()
{
    if (CheckModemConnection(CurrentModem())) {
        TdKYVValues values;
        for (const TMPropertyInfo& row : Rows)
            if (row.Selected && row.Property != nullptr)
                values.emplace_back(row.Identifier, PropertyCellText(row, gcValue));
        if (!values.empty())
            ReadValues(values, "Getting Values");
        else
            Inform("Please select a value first.");
    }
    // Runs also when nothing was selected or the connection check failed; only an exception from
    // the reading skips it.
    ViewUpdate();
}

void TMModemView::ToolButtonSendSelectedClick()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr || !CheckModemConnection(modem))
        return;
    uint16_t address = 0;
    try {
        address = GetModemAddress(Network, modem);
    } catch (const Exception& failure) {
        Inform(failure.Message);
        return;
    }
    bool deselected = false;
    // Read-only rows lose their selection before anything is sent, and the user is told once for
    // all of them, so the sending loop meets writable properties only.
    for (TMPropertyInfo& row : Rows)
        if (row.Selected && row.Property != nullptr && !row.Property->GetDefinition().writable) {
            row.Selected = false;
            deselected = true;
        }
    if (deselected) {
        RefreshGrid();
        Inform("Selected Read-Only properties have been unselected and will not be sent");
    }
    TdKYVValues problems;
    {
        // The inner block ends this operations object before ReadValues creates its own on the
        // same communication module.
        TKYVOperations operations(Network->GetCommModule(), *modem->GetConnection());
        for (const TMPropertyInfo& row : Rows) {
            // Rows above the running access level are passed over without a message: they stay
            // selected and are not counted as problems.
            if (!row.Selected || row.Property == nullptr || (row.Identifier >> 12) > RunningAccessLevel())
                continue;
            const std::string value = row.Property->GetValue();
            bool accepted = false;
            // A refusal by return value and one by exception are treated alike, and the loop goes
            // on, so one bad setting does not keep the rest from being sent.
            try {
                accepted = operations.GetCommModule().SetValue(address, row.Identifier, value);
            } catch (const Exception&) {
                accepted = false;
            }
            // An accepted value is recorded as received from the modem, without reading it back. A
            // refused one is collected, and ReadValues below replaces it with what the modem
            // really holds.
            if (accepted)
                row.Property->SetReceivedValue(value);
            else
                problems.emplace_back(row.Identifier, value);
        }
    }
    if (problems.empty()) {
        ReadValues(TdKYVValues{TKYVValue(kSerialNumberId, std::string())}, "Get Value");
        ShowSentValues(*modem);
        Inform("Success. " + std::string(kSaveHint));
        return;
    }
    std::string lines;
    for (const TKYVValue& problem : problems)
        lines += TKYVIdentifiers::GetIdName(problem.Id) + " " + problem.Value + "\r\n";
    // Without an installed dialog the list is not shown, but the refused settings are still read
    // back.
    if (ShowNotice)
        ShowNotice("Notice",
                   "The modem did not accept some of the settings.\r\nThe problematic settings are listed below.\r\n"
                   "The modem model does not support the values chosen for these settings.\r\nCurrent values will be "
                   "downloaded from the modem.",
                   lines);
    // Must precede ShowSentValues, so that the rows show the modem's values instead of the refused
    // ones.
    ReadValues(problems, "Fixing problems");
    ShowSentValues(*modem);
    Inform("Problematic settings were fixed by downloading them from the modem.");
    Inform(kSaveHint);
}

void TMModemView::ShowSentValues(TMModem& modem)
{
    // What the modem took is in the model now: the rows show it before the final message, and
    // the tree and the to-do list hear of it (a sent name shows there).
    modem.Notify();
    if (Network != nullptr)
        Network->SignalChange();
    ViewUpdate();
}

void TMModemView::ComboBoxCommandsSelect()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    TMProperty* property = modem->GetPropertyByName(ToStdString(ComboBoxCommands->currentText()));
    if (property == nullptr)
        return;
    const TStringList& choices = property->GetChoices();
    ComboBoxCmdValue->clear();
    for (int index = 0; index < choices.Count(); ++index)
        ComboBoxCmdValue->addItem(ToQString(choices[index]));
    // A boolean command starts on its second entry, other types on the property's present choice.
    // Nothing is sent here; SpeedButtonSendCommandClick reads both boxes when it is pressed.
    ComboBoxCmdValue->setCurrentIndex(property->GetDefinition().type == vtBOOLEAN ? 1 : property->GetChoiceIndex());
}

void TMModemView::SpeedButtonSendCommandClick()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    // Unlike in ReadValues, a failure to find the address is not caught here and goes on to the
    // application object's message.
    const uint16_t address = GetModemAddress(Network, modem);
    if (!CheckModemConnection(modem))
        return;
    TMProperty* property = modem->GetPropertyByName(ToStdString(ComboBoxCommands->currentText()));
    if (property == nullptr)
        return;
    // A text the parameter cannot take exactly would be sent as its fallback value.
    const std::string argument = ToStdString(ComboBoxCmdValue->currentText());
    std::string why;
    TKYVParameter check;
    check.SetID(property->GetKYVID());
    if (!check.IsExactValueText(argument, &why)) {
        Inform("The argument \"" + argument + "\" cannot be sent: " + why);
        return;
    }
    TKYVOperations operations(Network->GetCommModule(), *modem->GetConnection());
    // The modem's reply is only shown to the user; the property in the model is not changed by it.
    const std::string reply = operations.GetCommModule().SetValueReply(address, property->GetKYVID(), argument);
    Inform("The command completed succesfully.\r\nModem responded: " + reply);
}

// Returns whether the user agreed. The view is updated only after the synchronisation has
// returned, so an exception from it leaves the view as it was.
bool TMModemView::ConfirmSynchronize(TMModem* modem)
{
    if (!AskSynchronize())
        return false;
    SynchronizeModem(modem);
    ViewUpdate();
    return true;
}

void TMModemView::SwitchModemCommand(const std::string& question, uint16_t id,
                                     const std::function<void(TKYVCommModule&, uint16_t, TMModem*)>& run)
{
    TMModem* modem = CurrentModem();
    // The communication module is checked here because the operations object and the command both
    // work through it. This is done before the question, so the user is not asked about a command
    // that cannot run.
    if (modem == nullptr || Network == nullptr || Network->GetCommModule() == nullptr)
        return;
    if (!GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation, question + modem->GetName() + "?"))
        return;
    TMNetwork* network = Network;
    const uint16_t address = GetModemAddress(network, modem);
    TKYVOperations operations(network->GetCommModule(), *modem->GetConnection());
    // Only the command itself is guarded. An exception from finding the address or opening the
    // operations scope leaves the method, and the system is then not told of a change.
    try {
        run(operations.GetCommModule(), address, modem);
    } catch (const Exception& failure) {
        // The restarting modem does not answer a reset.
        if (id == kResetId && IsTimeoutMessage(failure.Message)) {
            Inform("Modem reset");
            ConfirmSynchronize(modem);
        } else {
            Inform(failure.Message);
        }
    }
    // Reached after a failed command too, as long as its exception was handled above.
    if (TMSystem* system = GetSystem())
        system->NetworkChanged();
}

void TMModemView::ButtonResetClick()
{
    SwitchModemCommand("Really reset modem ", kResetId, [](TKYVCommModule& module, uint16_t address, TMModem*) {
        // The result of SetSwitch is not used: for a reset, the expected sign of success is the
        // time-out handled in SwitchModemCommand.
        SetSwitch(module, address, kResetId, true);
    });
}

void TMModemView::ButtonRestoreClick()
{
    SwitchModemCommand("Really restore factory settings of modem ", kRestoreId,
                       [this](TKYVCommModule& module, uint16_t address, TMModem* modem) {
                           // A restore is expected to be answered, so its result decides the
                           // message. The synchronisation offered here runs inside the caller's
                           // try block, and an Exception from it is shown there as a message.
                           if (SetSwitch(module, address, kRestoreId, true)) {
                               Inform("Factory settings restored.");
                               ConfirmSynchronize(modem);
                           } else {
                               Inform("Operation failed");
                           }
                       });
}

void TMModemView::ButtonSyncClick()
{
    TMModem* modem = CurrentModem();
    if (modem == nullptr)
        return;
    // Pressing the button is the consent, so the question of ConfirmSynchronize is left out. The
    // rows are rebuilt afterwards, before the view is updated.
    SynchronizeModem(modem);
    if (Network != nullptr)
        Network->SignalChange();
    MakePropertyList();
    ViewUpdate();
}

void TMModemView::ButtonImportClick()
{
    // An empty dialog function gives the same -1 as cancelling. Otherwise 0 is the first item, a
    // modem of the network, and the remaining item means a modem on a port.
    const int choice = ChooseItem ? ChooseItem("Import default modem settings", "Import from",
                                               {"A modem already in the network", "A modem connected to a port"})
                                  : -1;
    if (choice < 0)
        return;
    TMModem* defaultModem = CurrentModem();
    TMNetwork* network = Network;
    if (defaultModem == nullptr || network == nullptr || network->GetCommModule() == nullptr)
        return;
    // The ID is kept because SetSubject at the end takes the subject by ID, not by pointer.
    const std::string defaultModemID = defaultModem->GetID();
    if (choice == 0) {
        if (TMModem* source = PickModem ? PickModem(network) : nullptr) {
            // Copies from model to model; no operations object is created in this branch, and
            // cancelling the choice copies nothing.
            source->CopyPropertiesTo(defaultModem);
            Inform("Settings copied");
        }
    } else {
        Inform("Select the port where the modem is connected");
        // The user edits the connection of the network's own communication module, and the values
        // are read through that same module. When the dialog is cancelled, nothing is read.
        if (GetMainWindowHost().EditConnection(network->GetCommModule())) {
            TKYVOperations operations(network->GetCommModule());
            TMProgress progress(0, "Getting values");
            int count = 0;
            const TdKYVValues values = operations.GetAllValues(0, progress, count);
            progress.SetPosition(0, "Configuring system");
            // The values read go into the default modem of the model. The progress window is
            // passed on, so it stays open through both stages.
            defaultModem->SetReceivedValues(values, progress);
        }
    }
    // Runs on each path that gets this far, also after a cancelled choice: it attaches to the same
    // modem again and rebuilds the rows, which brings imported values into the grid.
    SetSubject(defaultModemID);
}
