/*
 * Carries out menu-style edits on a system, its networks and modems: ask the user, check the
 * answer, then change the object or show why not. The name and ID commands get their text through
 * AskText, which gives the current value back on cancel, so a cancelled box runs through the same
 * checks as a typed one. Most commands end by signalling the system or network they were given,
 * after the change is in place. They keep no state between calls.
 */
#include "FormSetupMainCommands.h"

#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTools.h"
#include "MSystem.h"
#include "NoticeForm.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "frmModemList.h"

#include <algorithm>

// Serves both as a set for find_first_of and as a null-terminated string that ChangeSystemName
// walks character by character.
const char* const kIllegalNameCharacters = "<>:\"\\/|";

namespace {

// The input box with the current text preset; cancelling gives the preset back.
std::string AskText(const std::string& caption, const std::string& prompt, const std::string& current)
{
    std::string text = current;
    // On cancel the preset is returned rather than text, so whatever the hook left in text is
    // dropped.
    if (!GetUserInteraction().InputText(caption, prompt, text))
        return current;
    return text;
}

std::string Trimmed(const std::string& text)
{
    // For "  AB " first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2. A text
    // of blanks alone has to leave early, since substr throws when it starts at npos.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool HasIllegalCharacter(const std::string& text)
{
    return text.find_first_of(kIllegalNameCharacters) != std::string::npos;
}

void Inform(const std::string& text)
{
    TiraxBase::ShowInfoMessage(text);
}

} // namespace

void ChangeModemName(TMSystem& system, TMModem& modem)
{
    const std::string name = Trimmed(AskText("Modem Name", "Enter new modem name", modem.GetName()));
    if (name.empty())
        Inform("Modem name cannot be empty");
    else if (HasIllegalCharacter(name))
        Inform("Not a legal name");
    else
        modem.SetName(name);
    system.NetworkChanged();
}

bool ChangeSystemName(TMSystem& system)
{
    const std::string name = AskText("System name", "Enter new system name", system.GetName());
    bool legal = true;
    if (name.empty()) {
        Inform("System name cannot be empty");
        legal = false;
    }
    // This name is refused with the closing message alone.
    if (name == "Unnamed system")
        legal = false;
    // Walks the illegal characters, not the name, so a repeated one counts once: "a::b" gives one
    // message here and one below, "a:b/c" two here and one below.
    for (const char* bad = kIllegalNameCharacters; *bad != '\0'; ++bad)
        if (name.find(*bad) != std::string::npos) {
            Inform("Not a legal name");
            legal = false;
        }
    if (!legal)
        Inform("Not a legal name");
    else
        system.SetName(name);
    return legal;
}

void ChangeNetworkID(TMNetwork& network)
{
    const std::string id = AskText("Network ID", "Enter new Network ID (Max 8 characters)", network.GetNetID());
    // The text is not trimmed, so blanks count towards the length; an ID of exactly 8 passes.
    if (id.empty())
        Inform("Network ID cannot be empty");
    else if (id.size() > 8)
        Inform("Max length is 8 characters");
    else if (HasIllegalCharacter(id))
        Inform("Not a legal network ID");
    else {
        // Choosing the ID the network already has still changes the file: the ID counts as chosen.
        network.SetNetID(id);
        network.SetNetIDSelected(true);
    }
    network.Notify();
}

void ChangeNetworkName(TMNetwork& network)
{
    network.SetName(AskText("Network Name", "Enter new Network Name", network.GetName()));
    network.Notify();
}

void DeleteModem(TMSystem& system, TMNetwork& network, const std::string& modemID,
                 const std::function<void(TMModem&)>& beforeDelete)
{
    TMModem* modem = network.GetModemByID(modemID);
    // The null test must come first: in a network without a master, an unknown ID would otherwise
    // equal the null master and GetName would be called on null.
    if (modem != nullptr && modem == network.GetMaster()) {
        Inform("Modem " + modem->GetName() + " is the master modem.\n" + "New master must be set before deleting this modem ");
        return;
    }
    if (modem == nullptr || modem == network.GetDefaultModem()) {
        Inform("No modem selected");
        return;
    }
    if (GetUserInteraction().AskOkCancel(UserInteraction::MessageKind::Confirmation,
                                         "Are you sure you want to delete modem named " + modem->GetName() +
                                             ", which is part of the network " + network.GetNetID() + "?")) {
        // An empty std::function throws when called, so callers may pass none. The callback must
        // run before DeleteModem, while the modem still exists.
        if (beforeDelete)
            beforeDelete(*modem);
        network.DeleteModem(modemID);
    }
    // Reached after a declined question too; only the two refusals above skip it.
    system.NetworkChanged();
}

void SetModemAsMaster(TMNetwork& network, TMModem* modem)
{
    // The demotion comes before the promotion, so choosing the modem that is already master leaves
    // it master.
    if (TMModem* old = network.GetMaster())
        old->SetRole(mrRepeater);
    // Compares the pointer and not just the ID, so a modem of another network that happens to have
    // the same ID is not accepted.
    const bool inNetwork = modem != nullptr && network.GetModemByID(modem->GetID()) == modem;
    if (inNetwork)
        modem->SetRole(mrMaster);
    network.SetMaster(inNetwork ? modem : nullptr);
    network.SignalChange();
}

TMModem* DuplicateModem(TMNetwork& network, TMModem& modem)
{
    TMModem* copy = network.AddModemCopy(modem);
    copy->SetX(modem.X + 10);
    copy->SetY(modem.Y + 10);
    copy->SetName("Copy of " + modem.GetName());
    // Set whatever role the source has, so a copy of the master becomes a Substation as well.
    copy->SetRoleText("Substation");
    network.SignalChange();
    return copy;
}

void CopyModemToDefaults(TMNetwork& network, TMModem& modem)
{
    network.CopyToDefaultModem(modem);
}

std::string ReverseLinkRefusal(uint8_t result)
{
    switch (result) {
    case 1: return "Cannot create duplicate links!";
    case 2: return "Master cannot have incoming links";
    case 3: return "Only one incoming link per modem allowed.";
    default: return "Cannot create this link";
    }
}

bool ReverseNetworkLink(TMNetwork& network, TMLink& link)
{
    // 0 means the link was reversed; other values are reasons that ReverseLinkRefusal turns into
    // text.
    const uint8_t result = network.ReverseLink(&link);
    if (result == 0)
        return true;
    Inform(ReverseLinkRefusal(result));
    return false;
}

std::string ProtocolFormatChangedText()
{
    return std::string("The protocol you have selected uses different terminal \r\n") +
           "address representation than the previously \r\n" + "selected protocol. \r\n" +
           "Please make sure your terminal addresses are \r\n" + "correct, and re-enter them if necessary.";
}

TMModem* ModemToReplace(TMSystem& system, TMNetwork* selectedNetwork, const std::string& selectedModemID,
                        TfrmModemList& modemList)
{
    // With an ID given, the lookup's result is final: a null is returned as it is, without turning
    // to the list.
    if (!selectedModemID.empty())
        return system.FindModem(selectedModemID);
    Inform("Select the modem you wish to replace");
    return modemList.PickModem(selectedNetwork);
}

void CheckIDUniqueness(TMSystem& system, TNoticeForm& notice)
{
    // The repair runs first because its report fills the dialog, which opens only after the change
    // has been signalled.
    const std::string report = RepairDuplicateModemIDs(system);
    // To-do items name their modems by ID: the lists are rebuilt for the new IDs.
    system.NetworkChanged();
    notice.SetNotice(kDuplicateIDsNotice);
    notice.SetDetails(report);
    notice.exec();
}
