/*
 * Executing expands the packet data with the action, record and trigger as sources, and drops the
 * outcome.
 */
#include "MPelkoAction.h"

TMPelkoAction::TMPelkoAction() : TMAction(atPelko, {"PacketData"})
{
}

void TMPelkoAction::Execute(const TMMLogEntry& record, const TMTrigger& trigger)
{
    ExpandPlaceholders(GetPacketData(), *this, record, trigger);
}

std::string TMPelkoAction::GetDescription() const
{
    return GetPacketData();
}
