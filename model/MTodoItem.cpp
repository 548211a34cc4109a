/*
 * Carries out the steps of the to-do list and builds their texts. An item holds just its target's
 * ID, so the code looks the object up in the current system whenever it needs it, and a null
 * result leads to a fallback text or to no change. Most steps then select a view in the main
 * window and start a named action there; the others change a modem directly after a dialog.
 * Dialogs let the main thread serve other work, including network checks, so an object found
 * before one must be looked up again after it.
 */
#include "MTodoItem.h"

#include "Exception.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "SysUtils.h"
#include "TiraxBase.h"

namespace {

constexpr char kNetworkDrawing[] = "MGraphicalNetworkView1";
constexpr char kMonitoringPage[] = "MMonitoringSystemView1";
constexpr char kNetworkPage[] = "MPropertyNetworkView1";
constexpr char kModemPage[] = "MModemView1";

TMMainWindowHost& Host()
{
    return GetMainWindowHost();
}

// Null both for an unknown ID and when the process has no system, so callers need one test only.
TMNetwork* FindNetwork(const std::string& id)
{
    TMSystem* system = GetSystem();
    return system == nullptr ? nullptr : system->GetNetworkByID(id);
}

// The modem's name after the prefix, or the fallback when there is no such modem.
std::string NamedText(TMModem* modem, const std::string& prefix, const std::string& fallback)
{
    // The prefixes end in a space: "Add link to " and a modem named Pump give "Add link to Pump".
    return modem == nullptr ? fallback : prefix + modem->GetName();
}

// A terminal address the user typed: a text that is no integer, or one outside 32 bits, raises
// the class library's conversion error.
uint32_t TypedTerminal(const std::string& text)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    // Tested on the 64-bit value, before the cast could wrap it: 4294967295 passes, while
    // 4294967296 would otherwise become 0 and -1 would become 4294967295.
    if (value < 0 || value > 0xFFFFFFFFll)
        throw EConvertError("'" + text + "' is not a valid terminal address");
    return static_cast<uint32_t>(value);
}

} // namespace

TMModem* TMTodoItem::FindTargetModem() const
{
    TMSystem* system = GetSystem();
    return system == nullptr ? nullptr : system->FindModem(TargetID);
}

// ---- items that select and run a main-window action ----

void TMTodoAddModem::Execute()
{
    // ExecuteAction takes nothing but a name, so the network has to be selected before the action
    // starts.
    Host().SelectSubject(TargetID, kNetworkDrawing);
    Host().ExecuteAction("ModemAdd");
}

std::string TMTodoAddModem::GetText()
{
    return "Add the first modem";
}

void TMTodoNewModem::Execute()
{
    Host().SelectSubject(TargetID, kNetworkDrawing);
    Host().ExecuteAction("ModemNew");
}

std::string TMTodoNewModem::GetText()
{
    return "Add a new modem";
}

void TMTodoProtocol::Execute()
{
    Host().ExecuteAction("NetworkProtocol");
}

std::string TMTodoProtocol::GetText()
{
    return "Select protocol";
}

void TMTodoNameSystem::Execute()
{
    Host().ExecuteAction("SystemName");
}

std::string TMTodoNameSystem::GetText()
{
    return "Name the system";
}

void TMTodoNameNetwork::Execute()
{
    Host().ExecuteAction("NetworkName");
}

std::string TMTodoNameNetwork::GetText()
{
    return "Name the network";
}

void TMTodoCheckRouting::Execute()
{
    Host().ExecuteAction("NetworkCalculateRoutes");
}

std::string TMTodoCheckRouting::GetText()
{
    return "Calculate Routes";
}

void TMTodoNetID::Execute()
{
    Host().ExecuteAction("NetworkChangeID");
}

std::string TMTodoNetID::GetText()
{
    return "Select Network ID";
}

void TMTodoSaveSystem::Execute()
{
    Host().ExecuteAction("FileSaveSystem");
    // Signalled without asking whether the save was carried out. The call only wakes the checker
    // thread; the check itself runs once the main thread serves the hand-off.
    if (TMSystem* system = GetSystem())
        system->NetworkChanged();
}

std::string TMTodoSaveSystem::GetText()
{
    return "Save the system";
}

// ---- items on one modem ----

void TMTodoTerminalAddress::Execute()
{
    TMModem* modem = FindTargetModem();
    if (modem == nullptr)
        return;
    // Starts as "no address": a modem gets a terminal only when the dialog is confirmed and the
    // value is 0 or higher, which also keeps the cast below from wrapping.
    int32_t address = -1;
    if (Host().AskTerminalAddress(modem, address) && address >= 0)
        modem->AddTerminal(static_cast<uint32_t>(address));
}

std::string TMTodoTerminalAddress::GetText()
{
    return NamedText(FindTargetModem(), "Set Terminal of ", "error: modem not found");
}

void TMTodoLink::Execute()
{
    TMSystem* system = GetSystem();
    TMNetwork* network = nullptr;
    TMModem* modem = system == nullptr ? nullptr : system->FindModem(TargetID, &network);
    // FindModem fills in the network only on a match, so a modem that is not null guarantees a
    // network for the lines below.
    if (modem == nullptr)
        return;
    // The target is a modem, but the drawing belongs to its network, hence the network's ID here.
    // Drawing, icon and action must follow in this order, since the action is given no modem.
    Host().SelectSubject(network->GetID(), kNetworkDrawing);
    Host().SetActiveIcon(modem->GetID());
    Host().ExecuteAction("ModemAddLink");
}

std::string TMTodoLink::GetText()
{
    return NamedText(FindTargetModem(), "Add link to ", "Add link");
}

void TMTodoSync::Execute()
{
    if (TMModem* modem = FindTargetModem())
        SynchronizeModem(modem);
}

std::string TMTodoSync::GetText()
{
    return NamedText(FindTargetModem(), "Synchronize ", "Synchronize");
}

// ---- duplicate addresses ----

void TMTodoFixAddress::Execute()
{
    TMModem* modem = FindTargetModem();
    if (modem == nullptr)
        return;
    if (IsTerminal)
        FixTerminal(*modem);
    else
        FixModemAddress(*modem);
}

void TMTodoFixAddress::FixTerminal(TMModem& modem)
{
    // The last use of the modem passed in; from the first dialog on, the reference may dangle.
    TiraxBase::ShowInfoMessage("The terminal address " + UsedAddress + " used in modem " + modem.GetName() +
                               " is already in use in another modem. Please use another one");
    std::string typed = NewAddress;
    if (!TiraxBase::InputText("Enter terminal address", typed))
        return;
    // Kept before the conversion, so a text that raises is offered again if this same item is run
    // once more.
    NewAddress = typed;
    const uint32_t address = TypedTerminal(typed);
    // Looked up again: the dialog let the main thread run, and the modem may be gone meanwhile.
    TMModem* current = FindTargetModem();
    if (current == nullptr)
        return;
    // With UsedTerminal 7 and 12 typed, the entry holding 7 becomes 12 in its old place; if 7 has
    // left the list meanwhile, 12 is appended instead.
    const int index = current->FindTerminal(UsedTerminal);
    if (index < 0)
        current->AddTerminal(address);
    else
        current->SetTerminal(index, address);
}

void TMTodoFixAddress::FixModemAddress(TMModem& modem)
{
    TiraxBase::ShowInfoMessage("The address " + UsedAddress + " used by modem " + modem.GetName() +
                               " is already in use by another modem. Please use another one");
    std::string typed = NewAddress;
    if (!TiraxBase::InputText("Enter address", typed))
        return;
    NewAddress = typed;
    // Raises before the modem is looked up, so a rejected text such as 65535 changes nothing.
    const uint16_t address = CheckedModemAddress(typed);
    if (TMModem* current = FindTargetModem())
        current->SetAddress(address);
}

std::string TMTodoFixAddress::GetText()
{
    // Needs no lookup, so the text stays the same even when the modem is gone.
    return IsTerminal ? "Fix duplicate terminal address" : "Fix duplicate modem address";
}

// ---- settings pages ----

void TMTodoShowSettingPage::Execute()
{
    // The kind is read from the ID alone, so a page is chosen even when the object no longer
    // exists. An ID of another kind shows no page, has an empty text and still signals the change
    // below.
    switch (IDTypeOf(TargetID)) {
    case otSystem: ShowSystemPage(); break;
    case otNetwork: ShowNetworkPage(); break;
    case otModem: ShowModemPage(); break;
    default: break;
    }
    TMSystem* system = GetSystem();
    // One network is enough, because the check it wakes covers all of them. A system without
    // networks signals nothing.
    if (TMNetwork* first = system == nullptr ? nullptr : system->GetNetwork(0))
        first->SignalChange();
}

void TMTodoShowSettingPage::ShowSystemPage()
{
    Host().SelectSubject(TargetID, kMonitoringPage);
    // Set before the message opens, so whatever the main thread serves meanwhile already finds the
    // flag set.
    if (TMSystem* system = GetSystem())
        system->SetSettingsShown(true);
    TiraxBase::ShowInfoMessage(
        "This is the System Monitoring Settings View. Please make sure all the settings are correct for your system");
}

void TMTodoShowSettingPage::ShowNetworkPage()
{
    Host().SelectSubject(TargetID, kNetworkPage);
    if (TMNetwork* network = FindNetwork(TargetID))
        network->SetSettingsShown(false);
    TiraxBase::ShowInfoMessage(
        "This is the Network Settings View. Please make sure all the settings are correct for your network");
}

void TMTodoShowSettingPage::ShowModemPage()
{
    Host().ShowModemViewFirstPage();
    Host().SelectSubject(TargetID, kModemPage);
    if (TMModem* modem = FindTargetModem())
        modem->SetSettingsUnchanged(false);
}

std::string TMTodoShowSettingPage::GetText()
{
    switch (IDTypeOf(TargetID)) {
    case otSystem: return "Choose monitoring settings";
    case otNetwork: return "Choose network settings";
    case otModem: return NamedText(FindTargetModem(), "Choose settings for ", "Choose settings for modem");
    default: return "";
    }
}
