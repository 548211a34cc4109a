// What the link map shows of the records: the icons' labels and the links' colours and labels.
// Every record is found through the cache's index by modem.
#include "MonitoringCore.h"

#include "SysUtils.h"

namespace {

// Turns flag poles and cached records into what the link map draws, changing neither. LinkColor
// reads the poles, while IconLabel and LinkLabel ask FindLatestRecord for values. That method
// gives a default record when nothing matches, so both compare the identifier before they use the
// value.
const TColor kLinkUnknown = RGBToColor(128, 128, 128);
const TColor kLinkResponding = RGBToColor(0, 128, 0);
const TColor kLinkBroken = RGBToColor(255, 255, 0);
const TColor kLinkFailed = RGBToColor(255, 0, 0);

} // namespace

void TMonitoringCore::RefreshLinkMap(const std::string& networkID)
{
    if (FHost)
        FHost->LinkMapRefreshed(networkID);
}

std::string TMonitoringCore::IconLabel(const TMMTinyModem& modem, bool diagnostics) const
{
    std::string label = modem.Name;
    if (!diagnostics)
        return label;
    for (uint16_t id : Settings.PolledIDs) {
        if (id == LinkRssiKyvId)
            continue;
        const int16_t identifier = static_cast<int16_t>(id);
        const TMMLogEntry record = FindLatestRecord(modem.ModemID, identifier, "", false);
        // A missing value still adds its space: "M1" with no record for the first identifier and 5
        // for the second gives "M1", two spaces, "5".
        label += " " + (record.KyvID == identifier ? record.ValueText() : std::string());
    }
    return label;
}

TColor TMonitoringCore::LinkColor(const std::string& sourceID, const std::string& targetID) const
{
    TColor color = kLinkUnknown;
    if (RespondingPole.IsRaised(targetID))
        color = kLinkResponding;
    // The key is source then target, as UpdateLinkPole builds it, so each direction has its own
    // flag.
    if (BrokenLinkPole.IsRaised(sourceID + targetID))
        color = kLinkBroken;
    if (FailedPole.IsRaised(targetID))
        color = kLinkFailed;
    return color;
}

std::string TMonitoringCore::LinkLabel(const TMMTinyModem& source, const TMMTinyModem& target) const
{
    const auto linkValue = [this](const TMMTinyModem& modem, const TMMTinyModem& partner) -> std::string {
        const int16_t identifier = static_cast<int16_t>(LinkRssiKyvId);
        const TMMLogEntry record = FindLatestRecord(modem.ModemID, identifier, IntToStr(partner.Address), false);
        if (record.KyvID != identifier)
            return "";
        // A value that is no number counts as none: 57 one way and text the other gives "57/".
        try {
            return FloatToStr(record.NumericValue());
        } catch (const Exception&) {
            return "";
        }
    };
    return linkValue(source, target) + "/" + linkValue(target, source);
}
