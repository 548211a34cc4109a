/*
 * Keeps a network whose links form a star around the master and whose routing table holds no
 * routes. CheckNetwork repairs the addresses, rebuilds the links and then writes the role
 * parameters; CalculateRoutes goes on to empty the table only when that check passed. The to-do
 * list covers the system as well as the network, and leaves out the system's items when there is
 * no system.
 */
#include "MTransparentTopology.h"

#include "KYVSwitchWords.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkCheck.h"
#include "MProgress.h"
#include "MRoute.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "MUsedValues.h"
#include "StringList.h"

namespace {

constexpr char CRLF[] = "\r\n";

// The parameter's own word, so that it equals what the modem shows.
void SetOnOff(TMModem& modem, uint16_t id, bool on)
{
    modem.GetProperty(id)->SetValue(SwitchWord(id, on));
}

} // namespace

TMTransparentTopology::TMTransparentTopology(TMNetwork* network) : TMNetworkTopology(network)
{
    Kind = tkTransparent;
}

void TMTransparentTopology::BuildTodoList()
{
    RebuildTodoList();
}

void TMTransparentTopology::AppendTodoItems()
{
    const std::string networkID = Network->GetID();
    TMSystem* system = GetSystem();
    if (system != nullptr && system->GetName() == "Unnamed system")
        TodoList.Add(std::make_shared<TMTodoNameSystem>(""));
    if (!Network->NetIDSelected)
        TodoList.Add(std::make_shared<TMTodoNetID>(networkID));
    if (Network->GetName() == "Unnamed Network")
        TodoList.Add(std::make_shared<TMTodoNameNetwork>(networkID));
    if (Network->GetModemCount() == 0) {
        TodoList.Add(std::make_shared<TMTodoAddModem>(networkID));
        return;
    }
    if (Network->GetSettingsShown())
        TodoList.Add(std::make_shared<TMTodoShowSettingPage>(networkID));
    if (Network->GetModemCount() < 2) {
        TodoList.Add(std::make_shared<TMTodoNewModem>(networkID));
        return;
    }
    // Synchronisation items come before the address and link items in this list.
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        if ((*m)->IsSyncNeeded())
            TodoList.Add(std::make_shared<TMTodoSync>((*m)->GetID()));
    // Filled in a loop of its own, so that the counts are complete before the first modem is
    // judged.
    TMUsedValues addresses;
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        addresses.Add(static_cast<uint32_t>((*m)->GetAddress()));
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m) {
        TMModem& modem = **m;
        if (modem.GetSettingsUnchanged())
            TodoList.Add(std::make_shared<TMTodoShowSettingPage>(modem.GetID()));
        if (!AppendAddressFix(modem, addresses))
            return; // no free address: the list ends here
        if (Network->GetLinkKeys(modem.GetID(), ldAny).Count() == 0)
            TodoList.Add(std::make_shared<TMTodoLink>(modem.GetID()));
    }
    if (Network->IsRoutingOutOfDate())
        TodoList.Add(std::make_shared<TMTodoCheckRouting>(networkID));
    // The remaining items concern the system alone.
    if (system == nullptr)
        return;
    if (system->IsModified())
        TodoList.Add(std::make_shared<TMTodoSaveSystem>(system->GetID()));
    if (!system->GetSettingsShown())
        TodoList.Add(std::make_shared<TMTodoShowSettingPage>(system->GetID()));
}

bool TMTransparentTopology::CheckNetwork(TStringList* report, TKYVProgressTracker& progress)
{
    // Addresses are checked for all modems before any role parameters are written, because those
    // include the master's address.
    TMNetworkCheck check(*Network);
    check.ApplyCommonSettings(progress);

    progress.Step("Checking addresses");
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m) {
        check.Silence(**m);
        check.CheckAddress(**m);
        check.CountMaster(**m);
    }

    progress.Step("Adjusting link direction");
    LinkToMaster();

    progress.Step("Adjusting modem roles");
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        WriteRoleParameters(**m);

    check.ReportMasters();
    return check.Finish(report);
}

void TMTransparentTopology::LinkToMaster()
{
    // Takes the first link on each pass instead of iterating, since removal changes the list. The
    // fallback below removes a link that is still in front, so each pass gets rid of at least one
    // and the loop ends.
    while (Network->GetLinkCount() > 0) {
        TMLink* first = *Network->LinksBegin();
        // Needed after the removal, when first may no longer point to a link.
        const std::string id = first->GetID();
        Network->RemoveLinkBetween(first->GetModem1ID(), first->GetModem2ID());
        // A link whose ends do not both resolve is not found between its ends.
        if (Network->GetLinkCount() > 0 && (*Network->LinksBegin())->GetID() == id)
            Network->RemoveLink(id);
    }
    // Without a master the network is left with no links at all, as there is no centre for the
    // star.
    TMModem* master = Network->GetMaster();
    if (master == nullptr)
        return;
    for (auto m = Network->ModemsBegin(); m != Network->ModemsEnd(); ++m)
        Network->AddLink(master->GetID(), (*m)->GetID(), nullptr);
}

// Unlike the source-routing kind, this leaves the modem's role itself alone and writes just the
// parameters that follow from it. The master's own MasterAddress is not touched.
void TMTransparentTopology::WriteRoleParameters(TMModem& modem)
{
    modem.SetNotify(false);
    if (modem.GetRole() == mrMaster) {
        SetOnOff(modem, RoleParameter::IsMaster, true);
        Network->SetMaster(&modem);
    } else {
        SetOnOff(modem, RoleParameter::IsMaster, false);
        if (TMModem* master = Network->GetMaster())
            modem.GetProperty(ModemParameter::MasterAddress)->SetValue(std::to_string(master->GetAddress()));
    }
    SetOnOff(modem, RoleParameter::PacketFiltering, false);
    TMProperty* role = modem.GetProperty(RoleParameter::Role);
    // Choices 0 and 1 are kept as they are; any later choice falls back to 0.
    if (role->GetChoiceIndex() >= 2)
        role->SetChoiceIndex(0);
    modem.SetNotify(true);
}

bool TMTransparentTopology::CalculateRoutes()
{
    TStringList report;
    TMProgress progress(5, "Applying common settings");
    const bool passed = CheckNetwork(&report, progress);
    if (passed) {
        // The result needs no test, because this GenerateRoutes answers true on every path.
        GenerateRoutes(Network->GetMaster(), progress);
        Network->SetRoutingOutOfDate(false);
    } else {
        const std::string problems =
            std::string("TIRAX KYV PC Setup encountered some problems while checking the network.") + CRLF +
            "Please resolve these issues and" + CRLF + "click Calculate Routes again";
        progress.Finish("There were critical errors" + std::string(CRLF) + problems + CRLF + report.Text());
    }
    // Stored on success too, so the lines about repairs can be read although no message shows
    // them.
    Report = report.Text();
    Network->Notify();
    return passed;
}

bool TMTransparentTopology::GenerateRoutes(TMModem* modem)
{
    TKYVDummyProgress progress;
    return GenerateRoutes(modem, progress);
}

bool TMTransparentTopology::GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress)
{
    // Returns before the network is silenced, so a null modem causes no notification either.
    if (modem == nullptr)
        return true;
    TMNetworkSilenced silenced(*Network);
    progress.Step("Generating routing tables");
    modem->GetProperty(RoutingTable::Count)->SetValue("0");
    // All 100 entries are overwritten although the count is already 0, so that no old route text
    // stays behind it.
    for (int entry = 0; entry < RoutingTable::Entries; ++entry)
        modem->GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + entry))->LoadValue(":00000000");
    silenced.NotifyNow();
    return true;
}
