/*
 * Tests and edits the connections of modems and networks, and adds an attached modem to a network.
 * The tests share one method: open the connection, ask for the serial number and take an exception
 * as no answer; CheckModemConnection and EnsureNetworkConnection then go on to the connection
 * dialog. The wizard identifies the attached modem by its serial number, deals with one that the
 * network already has or whose common settings differ, and then downloads its values into a new
 * modem. It talks to the attached modem through one TKYVOperations object from detection to
 * download.
 */
#include "Msetupoperations.h"

#include "DebugTrace.h"
#include "Exception.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVOperations.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MProperty.h"
#include "ModalResult.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "VarovUzaValue.h"

#include <memory>
#include <optional>

namespace {

constexpr uint8_t kQuestion = 0; // AskYesNo: a question, not a warning

TKYVCommModule* ModuleOf(const TMNetwork* network)
{
    return network != nullptr ? network->GetCommModule() : nullptr;
}

// The connection an operation on the modem goes through; the module's own when the modem's mode
// gives none.
const TKYVConnection& ConnectionFor(TMModem& modem, const TKYVCommModule& module)
{
    const TKYVConnection* connection = modem.GetConnection();
    return connection != nullptr ? *connection : module.Connection;
}

// Whether the modem's connection answers; when it does not, an error box has said why.
bool ModemAnswers(TMModem& modem)
{
    TKYVCommModule* module = ModuleOf(modem.GetNetwork());
    if (module == nullptr) {
        TiraxBase::ShowErrorMessage("Internal error: Comm is null");
        return false;
    }
    const TKYVConnection& connection = ConnectionFor(modem, *module);
    // Taken before the first attempt, so that both error messages can name the connection.
    const std::string address = connection.GetAddressText();
    std::unique_ptr<TKYVOperations> operations;
    // Opening and asking are tried separately, so that the user learns whether the connection
    // failed or the modem stayed silent.
    try {
        operations = std::make_unique<TKYVOperations>(module, connection);
    } catch (const std::exception& e) {
        TiraxBase::ShowErrorMessage("Connection could not be opened (" + std::string(e.what()) + ") : " + address);
        return false;
    }
    try {
        operations->GetSerialNumber();
    } catch (const std::exception& e) {
        TiraxBase::ShowErrorMessage("Modem not detected (" + std::string(e.what()) + ") : " + address);
        return false;
    }
    return true;
}

// NotReady means that there is no module or its settings are not valid, and nothing was tried.
// NoModem means that the attempt failed, whether in opening the connection or in getting an
// answer.
enum class NetworkCheck { Ready, NotReady, NoModem };

NetworkCheck CheckNetwork(TMNetwork* network)
{
    TKYVCommModule* module = ModuleOf(network);
    if (module == nullptr || !module->Connection.IsValid())
        return NetworkCheck::NotReady;
    try {
        TKYVOperations operations(module);
        operations.GetSerialNumber();
    } catch (const std::exception&) {
        return NetworkCheck::NoModem;
    }
    return NetworkCheck::Ready;
}

// Needs a network with a module, so it fits the NoModem case alone; in the NotReady case either
// may be null.
std::string NoModemText(TMNetwork* network)
{
    return "No modem detected on port " + network->GetCommModule()->Connection.GetAddressText();
}

// The settings as readable lines, the password left out: they go to the debug trace.
std::string SettingsWithoutPassword(const TKYVConnection* connection)
{
    if (connection == nullptr)
        return std::string();
    // A copy, so that clearing the password does not touch the connection in use.
    TKYVConnection shown = *connection;
    shown.Password.clear();
    return TiraxBase::DecodeEscapedText(shown.GetSettingsText());
}

// The mode decides whose settings change: cmOwn affects this modem alone, any other mode changes
// the network module's connection, which other modems may use too.
void StoreModemConnection(TMModem& modem, TKYVConnectionMode mode, const std::string& settings)
{
    if (mode == cmOwn) {
        modem.GetOwnConnection().SetSettingsText(settings);
    } else if (TKYVCommModule* module = ModuleOf(modem.GetNetwork())) {
        module->Connection.SetSettingsText(settings);
    }
}

// --- Add-modem wizard ---

// Step 2: the user attaches the modem, or fixes the connection; false ends the wizard.
bool PromptForModem(TMNetwork& network)
{
    TKYVCommModule& module = *network.GetCommModule();
    if (module.Connection.IsValid()) {
        // mrOk goes on with the present port, mrYes stands for the Change Port button and leads to
        // the dialog, and any other answer ends the wizard.
        const int answer = GetUserInteraction().AskCustomButton(
            "Add modem",
            "Please connect your new modem to port " + module.Connection.GetAddressText() +
                " or click Change Port to use another port.",
            "Change Port");
        if (answer == mrOk)
            return true;
        if (answer != mrYes)
            return false;
    } else {
        TiraxBase::ShowInfoMessage("Communication settings must be configured");
    }
    return GetMainWindowHost().EditConnection(&module);
}

// The attached modem's serial number; empty, with the failure in errorText, when it gave none.
std::string ReadSerial(TKYVOperations& operations, TMProgress& progress, std::string& errorText)
{
    progress.SetMax(1);
    progress.SetPosition(0, "Detecting modem");
    std::string serial;
    // A failure here is an expected outcome, a port with no modem on it, so it becomes an empty
    // serial number and a text instead of ending the wizard with an exception.
    try {
        serial = operations.GetSerialNumber().Value;
    } catch (const Exception& e) {
        errorText = e.Message;
    }
    progress.Step();
    return serial;
}

// The modem's values from a read-all at address 0, asking to read again while it is incomplete
// and the user wants to.
TdKYVValues DownloadValues(TKYVOperations& operations, TMProgress& progress)
{
    for (;;) {
        progress.SetMax(1);
        progress.SetPosition(0, "Downloading settings");
        // Filled by GetAllValues with the number of values the modem says it has; SplitReadAll
        // judges by it whether the read is complete.
        int announced = 0;
        const TdKYVValues received = operations.GetAllValues(0, progress, announced);
        TKYVReadAll read = SplitReadAll(received, announced);
        // The question is asked only for an incomplete read. If the user declines, the values
        // received so far are returned and used. The move is explicit because a member of a local
        // object is not moved on return by itself.
        if (read.Complete ||
            !TiraxBase::AskYesNo("The modem reported " + IntToStr(announced) + " values, but only " +
                                     IntToStr(static_cast<int64_t>(read.Values.size())) +
                                     " were received.\r\nDo you want to try again?",
                                 kQuestion))
            return std::move(read.Values);
    }
}

// Step 5: the serial number is taken; on Yes a copy of the attached modem's values is added.
void OfferCopyOfDuplicate(TMNetwork& network, TMModem& owner, const std::string& serial, TKYVOperations& operations,
                          TMProgress& progress)
{
    if (!TiraxBase::AskYesNo("This modem has already been added to the network.\r\n\r\nModem name: " + owner.GetName() +
                                 "\r\nModem Serial Number: " + serial +
                                 "\r\n\r\nThere cannot be two modems with the same serial number in the network, but"
                                 "\r\nyou can add a new modem and copy all values from this modem to the new modem"
                                 "\r\nCreate new modem and copy settings?",
                             kQuestion))
        return;
    TMModem* copy = network.NewModem(true);
    progress.SetMax(1);
    progress.SetPosition(0, "Downloading settings");
    int announced = 0;
    const TdKYVValues received = operations.GetAllValues(0, progress, announced);
    copy->GetProperties().LoadValues(SplitReadAll(received, announced).Values);
    // Set after the values are loaded, so that it replaces a serial number among them. Otherwise
    // two modems would share one number, and the wizard's lookup could find either.
    copy->SetSerial(UnknownModemSerial);
    progress.Finish("Download OK");
}

std::string DefaultValueText(TMModem& defaults, uint16_t id)
{
    return defaults.GetProperties().HasProperty(id) ? defaults.GetProperty(id)->GetValue() : std::string();
}

// Step 6: whether the attached modem's common settings agree with the default modem's, or the
// user adds it all the same.
bool ModemFitsNetwork(TMNetwork& network, TKYVOperations& operations, TMProgress& progress)
{
    TMNetworkTopology& topology = *network.GetTopology();
    // Only the common settings are read and compared, so differences in other values raise no
    // conflict.
    const TdKYVValues wanted = topology.GetCommonValues();
    progress.SetMax(static_cast<int>(wanted.size()));
    progress.SetPosition(0, "Getting compatibility values");
    const TdKYVValues read = operations.GetValues(0, wanted, progress);
    TMModem& defaults = *network.GetDefaultModem();
    // Keeps the values that differ from the default modem's; an empty result means that the modem
    // fits and no question is needed.
    const TdKYVValues conflicts = topology.FilterChangedValues(&defaults, read);
    if (conflicts.empty())
        return true;
    std::string lines;
    for (const TKYVValue& conflict : conflicts)
        lines += "CONFLICT: " + TKYVIdentifiers::GetIdName(conflict.Id) + " in default modem: " +
                 DefaultValueText(defaults, conflict.Id) + " in new modem: " + conflict.Value + "\r\n";
    return TiraxBase::AskYesNo("The new modem is not compatible with the network's Default modem settings: \r\n" +
                                   lines + "\r\nDo you still want to add the modem?",
                               kQuestion);
}

// Step 7.3: the network's default settings come from its first real modem; what the default
// modem held already is kept as edits of both.
void MakeDefaultSource(TMNetwork& network, TMModem& modem)
{
    TMModem& defaults = *network.GetDefaultModem();
    // Collected before the import, because the assignment below replaces what the default modem
    // holds. Empty values are left out, so they cannot blank a value read from the modem.
    TdKYVValues kept;
    for (const TKYVValue& value : defaults.GetProperties().GetValueList()) {
        if (!value.Value.empty())
            kept.push_back(value);
    }
    network.ImportDefaultSettings(&modem);
    defaults.AssignProperties(modem.GetProperties());
    // The kept values go on top of the imported ones in both modems, so that the two agree. If the
    // default modem held 5 for a parameter and the new modem reported 7, both end up with 5.
    modem.GetProperties().SetValues(kept);
    defaults.GetProperties().SetValues(kept);
}

// Step 7.4: the first modem is the master station at address 1; every later one takes the next
// modem number as its name and address.
void NameNewModem(TMNetwork& network, TMModem& modem)
{
    // The new modem is already in the network and counted, so 1 means that it is the first.
    if (network.GetModemCount() == 1) {
        modem.SetName("Master Station");
        modem.SetAddress(1);
        return;
    }
    // Raised before use: a ModemNumber of 4 gives "Modem 5" with address 5.
    ++network.ModemNumber;
    modem.SetName("Modem " + IntToStr(network.ModemNumber));
    modem.SetAddress(static_cast<uint16_t>(network.ModemNumber));
}

// Step 7.
TMModem* AddAttachedModem(TMNetwork& network, TKYVOperations& operations, TMProgress& progress)
{
    // Downloaded before the modem is created, so that an exception while reading leaves no empty
    // modem in the network.
    const TdKYVValues values = DownloadValues(operations, progress);
    TMModem* modem = network.NewModem(true);
    progress.SetMax(static_cast<int>(values.size()));
    progress.SetPosition(0, "Configuring system");
    modem->SetReceivedValues(values, progress);
    if (!network.SettingsImported)
        MakeDefaultSource(network, *modem);
    // Comes after the values and the default settings, so that neither overrides the new name and
    // address, and the default modem does not take the address over.
    NameNewModem(network, *modem);
    network.Notify();
    return modem;
}

} // namespace

bool CheckModemConnection(TMModem* modem)
{
    if (modem == nullptr)
        return false;
    // After a failed test the result is that of the dialog: true then means that the user
    // confirmed the settings, not that the modem has answered.
    return ModemAnswers(*modem) || EditModemConnection(modem);
}

// Shows nothing itself. The reason is appended to errorText, so a caller can gather the messages
// of several networks in one string.
bool CheckNetworkConnection(TMNetwork* network, std::string& errorText)
{
    switch (CheckNetwork(network)) {
    case NetworkCheck::Ready: return true;
    case NetworkCheck::NotReady: errorText += "Connection settings are not ready"; break;
    case NetworkCheck::NoModem: errorText += NoModemText(network) + "\n"; break;
    }
    return false;
}

bool EnsureNetworkConnection(TMNetwork* network)
{
    switch (CheckNetwork(network)) {
    case NetworkCheck::Ready: return true;
    case NetworkCheck::NotReady: TiraxBase::ShowInfoMessage("Connection settings are not ready"); break;
    case NetworkCheck::NoModem: TiraxBase::ShowInfoMessage(NoModemText(network)); break;
    }
    // The dialog follows the message in both failure cases. Its result is returned without testing
    // the connection again.
    return EditNetworkConnection(network);
}

bool EditNetworkConnection(TMNetwork* network)
{
    TKYVCommModule* module = ModuleOf(network);
    return module != nullptr && GetMainWindowHost().EditConnection(module);
}

bool EditModemConnection(TMModem* modem)
{
    if (modem == nullptr)
        return false;
    const TKYVConnection* connection = modem->GetConnection();
    // Remembered before the dialog opens, because it decides afterwards where the settings are
    // stored. Without a connection in use, the mode of the modem's own one counts.
    const TKYVConnectionMode mode =
        connection != nullptr ? connection->ConnectionMode : modem->GetOwnConnection().ConnectionMode;
    // The dialog works on a module of its own, so cancelling leaves the modem's connection as it
    // was.
    TKYVCommModule dialogModule;
    if (connection != nullptr)
        dialogModule.SetConnection(*connection);
    const bool ok = GetMainWindowHost().EditConnection(&dialogModule);
    if (ok)
        StoreModemConnection(*modem, mode, dialogModule.Connection.GetSettingsText());
    if (TMNetwork* network = modem->GetNetwork())
        network->SignalChange();
    DebugPrint("Modem connection settings after setup : " + SettingsWithoutPassword(modem->GetConnection()));
    return ok;
}

void SelectKyvId(std::string& result)
{
    TStringList names;
    for (const char* id : {"1.55", "1.80", "1.83", "1.111"})
        names.Add(TKYVIdentifiers::GetIdName(StringToIdentifier(id)));
    // Sorted by name, since the names are what the user sees, not the identifiers.
    names.Sort();
    std::string selected;
    result = GetMainWindowHost().SelectString("Select KYV ID", names, selected) ? selected : std::string();
}

TMModem* AddModemWizard(TMNetwork* network, bool skipPrompt)
{
    if (ModuleOf(network) == nullptr)
        return nullptr;
    if (!skipPrompt && !PromptForModem(*network))
        return nullptr;
    // Created after the prompt, which may have changed the port.
    TKYVOperations operations(network->GetCommModule());
    TMProgress progress(1, "Detecting modem");
    return AddModemWizard(network, operations, progress);
}

TMModem* AddModemWizard(TMNetwork* network, TKYVOperations& operations, TMProgress& progress)
{
    // Tested here again because this overload can also be called directly, with operations that
    // are already open.
    if (ModuleOf(network) == nullptr)
        return nullptr;
    std::string errorText;
    const std::string serial = ReadSerial(operations, progress, errorText);
    if (serial.empty()) {
        TiraxBase::ShowInfoMessage("No modem was detected." + (errorText.empty() ? "" : " (" + errorText + ")"));
        return nullptr;
    }
    TMModem* added = nullptr;
    // The serial number is looked up first, so a modem already in the network never reaches the
    // comparison. That comparison is skipped while no settings are imported, as this modem will
    // supply them, or while the network has no modems.
    if (TMModem* owner = network->GetModemByValue(ModemParameter::Serial, serial)) {
        OfferCopyOfDuplicate(*network, *owner, serial, operations, progress);
    } else if (!network->SettingsImported || network->GetModemCount() == 0 ||
               ModemFitsNetwork(*network, operations, progress)) {
        added = AddAttachedModem(*network, operations, progress);
    }
    // Reached on each path after detection, also when the user declined. The result is null for a
    // declined modem, and also for a duplicate whose values were copied.
    network->ApplyCommonSettings();
    return added;
}
