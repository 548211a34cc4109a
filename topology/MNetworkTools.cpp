/*
 * Runs the network-wide commands as sequences of questions, model changes and radio work, where a
 * refusal or a cancel ends the command early. Replacing hardware reads the attached modem first
 * and changes the stored modem only after the last confirmation. Duplicating goes through XML and
 * then renews the IDs, because the loaded copy starts with those of its source. The ID repair
 * groups the modems by ID before it changes one, so the first holder in system order keeps its ID.
 * The radio setting command checks the typed text before it is passed on for sending.
 */
#include "MNetworkTools.h"

#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVOperations.h"
#include "KYVParameter.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MObjectID.h"
#include "MProgress.h"
#include "MProperty.h"
#include "MSystem.h"
#include "ModalResult.h"
#include "Msetupoperations.h"
#include "StringList.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "XMLFile.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

const char* const kDuplicateIDsNotice = "The following duplicates were found and repaired.\r\nPlease save your system now.";

namespace {

constexpr uint8_t kQuestion = 0;
const char* const kNoNetwork = "No network selected";

// ---- Replace modem ----

// The user connects the new hardware, or changes the port first; false when cancelled.
bool ConfirmHardwareConnected(TMNetwork& network)
{
    TKYVCommModule* module = network.GetCommModule();
    const int answer = GetUserInteraction().AskCustomButton(
        "Replace modem",
        "Please connect your new modem to port " + module->Connection.GetAddressText() +
            " or click Change Port to use another port.",
        "Change Port");
    // The custom button answers mrYes. Its dialog then decides: accepting the port counts as
    // confirming the hardware, without asking again.
    if (answer == mrYes)
        return GetMainWindowHost().EditConnection(module);
    return answer == mrOk;
}

std::string ReadAttachedSerial(TKYVOperations& operations)
{
    TMProgress progress(1, "Detecting modem");
    // An empty serial number is passed on as it is; ReplaceModem takes it to mean that no modem
    // answered.
    std::string serial = operations.GetSerialNumber().Value;
    progress.Step();
    return serial;
}

bool RefuseKnownSerial(TMNetwork& network, TMModem& replaced, const std::string& serial)
{
    // The lookup covers this network only, so the same serial number in another network of the
    // system is not noticed here.
    TMModem* owner = network.GetModemBySerial(serial);
    if (owner == nullptr)
        return false;
    TiraxBase::ShowInfoMessage("Modem " + owner->GetName() + "(Serial number " + serial + ") already exists." + "\r\n" +
                               "If you want to replace Modem " + replaced.GetName() + " with " + owner->GetName() +
                               "(" + serial + ") " + "remove first Modem " + owner->GetName() + " from network.");
    return true;
}

// One "CONFLICT" line per common value that the new hardware holds differently.
std::string ConflictLines(TMNetwork& network, TMModem& modem, TKYVOperations& operations)
{
    TMNetworkTopology* topology = network.GetTopology();
    // The common values come with empty texts and serve here as the list of identifiers to read.
    // Their count also sizes the progress display.
    const TdKYVValues common = topology->GetCommonValues();
    TdKYVValues read;
    {
        TMProgress progress(static_cast<int>(common.size()), "Getting compatibility values");
        read = operations.GetValues(0, common, progress);
    }
    std::string lines;
    // The topology decides what counts as a conflict, so a value that merely differs in the
    // harmless direction gives no line. An empty result lets the replacement go on without a
    // further question.
    for (const TKYVValue& conflict : topology->FilterChangedValues(&modem, read))
        lines += "CONFLICT: " + TKYVIdentifiers::GetIdName(conflict.Id) + " in old modem: " +
                 modem.GetProperty(conflict.Id)->GetValue() + " in new modem: " + conflict.Value + "\r\n";
    return lines;
}

// The stored settings go into the new hardware at the next synchronisation instead of being
// overwritten by what the new hardware holds.
void MarkStoredValuesToWrite(TMModem& modem)
{
    for (TMProperty* property : modem.GetProperties().GetProperties()) {
        // The top four bits of the identifier are its level: 0x9105 gives 9 and is skipped, while
        // 0x1100 gives 1 and is considered. Marking also needs a parameter that is both readable
        // and writable.
        const int level = property->GetKYVID() >> 12;
        const _KyvParameterInfo definition = property->GetDefinition();
        if (level != 5 && level != 9 && definition.readable && definition.writable)
            property->SetSyncNeeded(true);
    }
}

void OfferSynchronisation(TMModem& modem)
{
    // The marks set by MarkStoredValuesToWrite stay in the model after a No, so a later
    // synchronisation can still act on them.
    if (TiraxBase::AskYesNo("Do you wish to synchronize the new modem immediately?", kQuestion))
        SynchronizeModem(&modem);
    else
        TiraxBase::ShowInfoMessage(
            "You should synchronize the new modem before using it by clicking the Synchronize button");
}

// Steps after the serial number was read; the scope stays open for the compatibility read.
// False when the user declined the replacement outright (nothing more is offered).
bool ReplaceWithSerial(TMNetwork& network, TMModem& modem, TKYVOperations& operations, const std::string& serial)
{
    if (!TiraxBase::AskYesNo("Do you wish to replace the modem hardware (Serial number " + modem.GetSerial() +
                                 ") \r\nwith this new modem hardware (Serial number " + serial + ") ?",
                             kQuestion)) {
        TiraxBase::ShowInfoMessage("Operation aborted");
        return false;
    }
    // The hardware is compared before the stored modem is touched, so a No to the conflict
    // question leaves its serial number and its marks as they were.
    const std::string conflicts = ConflictLines(network, modem, operations);
    if (conflicts.empty() ||
        TiraxBase::AskYesNo("The new modem is not compatible with the old one: \r\n" + conflicts +
                                "\r\nDo you still want to replace the modem?",
                            kQuestion)) {
        modem.SetSerial(serial);
        MarkStoredValuesToWrite(modem);
        modem.SetChanged(true); // neither the serial number nor the marks mark it for saving
        TiraxBase::ShowInfoMessage("Modem has been replaced");
    }
    return true;
}

// ---- Duplicate network ----

void RenewModemID(TMNetwork& network, TMModem& modem)
{
    // The old ID is copied before SetID replaces it, because the links still name the modem by
    // that ID and are looked up with it below.
    const std::string oldID = modem.GetID();
    modem.SetID(MakeObjectID(otModem));
    // Both ends are tested, since the modem may be at either one. A link between two modems is met
    // once for each of them: the first visit moves one end, and the other end still carries its
    // old ID for the second visit. The link gets a new ID on both visits, and the last one stays.
    for (TMLink* link : network.GetLinks(oldID, ldAny)) {
        if (link->GetModem1ID() == oldID)
            link->SetModem1(&modem);
        if (link->GetModem2ID() == oldID)
            link->SetModem2(&modem);
        link->SetID(MakeObjectID(otLink));
    }
}

void CopyInto(TMNetwork& copy, TMNetwork& source, TMProgress& progress)
{
    // Saving and loading through one XML element copies the network without a file. The three
    // steps match the total that DuplicateNetwork gives the progress display.
    TXMLNode element;
    progress.Step();
    source.SaveToXML(&element);
    progress.Step();
    copy.LoadFromXML(&element);
    progress.Step();
    // Until these IDs are renewed, the copy shares them with its source, and a lookup by ID in the
    // system could not tell the two apart.
    copy.SetID(MakeObjectID(otNetwork));
    // The pointers are collected first, so the walk does not depend on the network's own container
    // while IDs change.
    std::vector<TMModem*> modems(copy.ModemsBegin(), copy.ModemsEnd());
    for (TMModem* modem : modems)
        RenewModemID(copy, *modem);
    // The default modem is renewed apart from the others and without a link update.
    if (TMModem* defaultModem = copy.GetDefaultModem())
        defaultModem->SetID(MakeObjectID(otModem));
}

// ---- ID uniqueness ----

std::vector<TMModem*> AllModems(const TMSystem& system)
{
    // The order matters to RepairDuplicateModemIDs: networks as the system numbers them, and
    // within each network its modems before its default modem. The earlier of two holders keeps
    // the ID.
    std::vector<TMModem*> modems;
    for (int n = 0; n < system.GetNetworkCount(); ++n) {
        TMNetwork* network = system.GetNetwork(n);
        modems.insert(modems.end(), network->ModemsBegin(), network->ModemsEnd());
        if (network->GetDefaultModem() != nullptr)
            modems.push_back(network->GetDefaultModem());
    }
    return modems;
}

std::string FullName(TMModem& modem)
{
    // A modem without a network still gets a name, with nothing before the hyphen.
    const TMNetwork* network = modem.GetNetwork();
    return (network != nullptr ? network->GetName() : std::string()) + "-" + modem.GetName();
}

// A new modem ID that no modem of the system holds.
std::string FreshModemID(const std::unordered_set<std::string>& taken)
{
    std::string id = MakeObjectID(otModem);
    // The set must also contain the IDs already given out during the same repair, or two repaired
    // modems could receive the same one.
    while (taken.count(id) != 0)
        id = MakeObjectID(otModem);
    return id;
}

// ---- Radio setting ----

std::optional<uint16_t> ChooseRadioSetting(TMNetwork& network)
{
    TStringList names;
    for (const TKYVValue& value : network.GetTopology()->GetRadioSettings())
        names.Add(TKYVIdentifiers::GetIdName(value.Id));
    // The connection is ensured before the dialog opens, so the user is not asked to choose a
    // setting that cannot be sent. No connection and a cancelled dialog both give an empty result.
    if (!EnsureNetworkConnection(&network))
        return std::nullopt;
    std::string chosen;
    if (!GetMainWindowHost().SelectString("Please select radio setting to change", names, chosen))
        return std::nullopt;
    // The dialog returns only the name, so the identifier is found again through the table;
    // AcceptableValue refuses the 0xFFFF of an unknown name.
    return TKYVIdentifiers::GetIdInfoByName(chosen).id;
}

// True when the text is one the parameter takes exactly; otherwise says why.
bool AcceptableValue(uint16_t id, const std::string& text)
{
    if (id == 0xFFFF) {
        TiraxBase::ShowErrorMessage("Unknown setting: nothing was sent");
        return false;
    }
    TKYVParameter parameter;
    parameter.SetID(id);
    std::string problem;
    // The parameter's own type judges the text and supplies the reason shown to the user.
    if (parameter.IsExactValueText(text, &problem))
        return true;
    TiraxBase::ShowErrorMessage("Invalid value \"" + text + "\" for " + TKYVIdentifiers::GetIdName(id) + ": " +
                                problem + "\r\nNothing was sent.");
    return false;
}

} // namespace

void ReplaceModem(TMModem* modem)
{
    TMNetwork* network = modem != nullptr ? modem->GetNetwork() : nullptr;
    if (network == nullptr || network->GetCommModule() == nullptr)
        return;
    if (!ConfirmHardwareConnected(*network))
        return;
    {
        // The block limits the life of the operations object: it serves both the serial number and
        // the compatibility read, and is gone before OfferSynchronisation starts radio work of its
        // own.
        TKYVOperations operations(network->GetCommModule());
        const std::string serial = ReadAttachedSerial(operations);
        if (serial.empty()) {
            TiraxBase::ShowInfoMessage("No modem detected, operation aborted");
            return;
        }
        // The order counts: a serial number already held in the network is refused before the user
        // is asked to confirm the replacement.
        if (RefuseKnownSerial(*network, *modem, serial) || !ReplaceWithSerial(*network, *modem, operations, serial))
            return;
    }
    OfferSynchronisation(*modem);
    network->SignalChange();
}

TMNetwork* DuplicateNetwork(TMSystem& system, TMNetwork* source)
{
    TMNetwork* copy = system.AddNetwork(true);
    TMProgress progress(3, "Duplicating");
    // Notifications stay off while the copy is filled and its IDs are renewed, so observers get
    // one notification for the finished network instead of many for a half-built one.
    copy->SetNotify(false);
    if (source != nullptr)
        CopyInto(*copy, *source, progress);
    copy->SetNotify(true);
    copy->Notify();
    // The new network is selected before the action runs, since the action is given only a name
    // and no network.
    GetMainWindowHost().SelectSubject(copy->GetID(), "");
    copy->SetChanged(true); // loading the copy left it unchanged
    GetMainWindowHost().ExecuteAction("NetworkName");
    return copy;
}

std::string RepairDuplicateModemIDs(TMSystem& system)
{
    const std::vector<TMModem*> modems = AllModems(system);
    // Holders of each ID in system order: the first keeps it, the others are reported against it.
    std::unordered_map<std::string, std::vector<TMModem*>> holders;
    // Starts with the IDs found in the system and grows with those given out below, so a new ID
    // clashes with neither.
    std::unordered_set<std::string> taken;
    holders.reserve(modems.size());
    for (TMModem* modem : modems) {
        holders[modem->GetID()].push_back(modem);
        taken.insert(modem->GetID());
    }
    std::string report;
    for (TMModem* first : modems) {
        // The groups keep the IDs from before the repair. With A, B and C all holding X, the turn
        // of A renames B and C; when the loop reaches B, its new ID has no group and it is passed
        // over.
        const auto group = holders.find(first->GetID());
        if (group == holders.end() || group->second.front() != first)
            continue;
        for (size_t i = 1; i < group->second.size(); ++i) {
            TMModem* clash = group->second[i];
            report += FullName(*first) + " had the same ID as " + FullName(*clash) + "\r\n";
            clash->SetID(FreshModemID(taken));
            taken.insert(clash->GetID());
            // The modem's ID is saved as part of its network, so the network is what gets marked.
            if (TMNetwork* network = clash->GetNetwork())
                network->SetChanged(true);
        }
    }
    return report;
}

void AskSynchronizeAllModems(TMNetwork* network)
{
    if (network == nullptr) {
        TiraxBase::ShowInfoMessage(kNoNetwork);
        return;
    }
    if (!TiraxBase::AskYesNo("Sync all modems now?", kQuestion))
        return;
    // Synchronising works on a copied list of pointers, so a change to the network's own list does
    // not upset this loop.
    const std::vector<TMModem*> modems(network->ModemsBegin(), network->ModemsEnd());
    for (TMModem* modem : modems)
        SynchronizeModem(modem);
}

void ChangeRadioSetting(TMNetwork* network)
{
    if (network == nullptr) {
        TiraxBase::ShowInfoMessage(kNoNetwork);
        return;
    }
    const std::optional<uint16_t> id = ChooseRadioSetting(*network);
    if (!id)
        return;
    std::string value;
    if (!GetUserInteraction().InputText("Please enter new value", "Input", value))
        return;
    // The text is checked once here, before the first modem is written, so a bad value cannot
    // reach only part of the network.
    if (AcceptableValue(*id, value))
        ChangeValueInAllModems(network, TKYVValue(*id, value));
}
