/*
 * Carries the steps that a network check runs over its modems, and the guards that restore
 * notifications afterwards. The address and master steps depend on the order in which modems are
 * passed in: an earlier modem keeps its address or its master role, and a later one gives way.
 * Both steps collect report lines as they go, and Finish hands these over with the verdict.
 * ReportMasters needs the complete count, so it belongs after the last CountMaster.
 */
#include "MNetworkCheck.h"

#include "KYVPacket.h"
#include "KYVProgressTracker.h"
#include "MModem.h"
#include "MNetwork.h"
#include "StringList.h"

TMNetworkSilenced::TMNetworkSilenced(TMNetwork& network) : Network(network)
{
    Network.SetNotify(false);
}

TMNetworkSilenced::~TMNetworkSilenced()
{
    // After NotifyNow the notifications are already on, so there is nothing left to undo.
    if (Silenced)
        Network.SetNotify(true);
}

void TMNetworkSilenced::NotifyNow()
{
    Network.SetNotify(true);
    Silenced = false;
    Network.Notify();
}

TMNetworkCheck::TMNetworkCheck(TMNetwork& network) : Network(network)
{
    Silenced.reserve(network.GetModemCount());
}

TMNetworkCheck::~TMNetworkCheck()
{
    // The list holds plain pointers, so a silenced modem must outlive the check.
    for (TMModem* modem : Silenced)
        modem->SetNotify(true);
}

void TMNetworkCheck::ApplyCommonSettings(TKYVProgressTracker& progress)
{
    progress.Step("Applying common settings");
    Network.ApplyCommonSettings();
}

void TMNetworkCheck::Silence(TMModem& modem)
{
    modem.SetNotify(false);
    Silenced.push_back(&modem);
}

void TMNetworkCheck::CheckAddress(TMModem& modem)
{
    const auto original = static_cast<uint16_t>(modem.GetAddress());
    uint16_t address = original;
    // The replacement 1 still goes through the duplicate test below: with 1 and 2 held, a modem at
    // the broadcast address ends at 3 and leaves two lines in the report.
    if (address == KYV_BROADCAST_ADDRESS) {
        address = 1;
        AddLine(modem.GetName() + ": Address changed to 1");
    }
    // A full pool keeps the duplicate rather than handing out the broadcast address.
    if ((address == 0 || Used.Holds(address)) && Used.Count() < 0xFFF0) {
        address = Used.FirstFreeFrom(address);
        AddLine(modem.GetName() + ": Address changed to " + std::to_string(address));
    }
    if (address != original)
        modem.SetAddress(address);
    Used.Add(address);
}

void TMNetworkCheck::CountMaster(TMModem& modem)
{
    if (modem.GetRole() != mrMaster)
        return;
    // The count keeps rising past 1 although the later masters are demoted, which is how
    // ReportMasters knows that roles were changed.
    if (++Masters == 1)
        FirstMasterName = modem.GetName();
    else
        modem.SetRole(mrRepeater);
}

void TMNetworkCheck::ReportMasters()
{
    if (Masters > 1)
        AddLine("Only one master station allowed in a network. Master station is now " + FirstMasterName);
    if (Masters == 0)
        AddCriticalLine("ERROR: No Master Station defined!");
}

void TMNetworkCheck::AddCriticalLine(const std::string& line)
{
    AddLine(line);
    Passed = false;
}

bool TMNetworkCheck::Finish(TStringList* report)
{
    if (report != nullptr)
        for (const std::string& line : Lines)
            report->Add(line);
    return Passed;
}
