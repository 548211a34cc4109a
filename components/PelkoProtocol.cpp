/*
 * Passes a received text through the one frame record before calling OnPacket, so the handler
 * reads finished fields.
 */
#include "PelkoProtocol.h"

TPelkoProtocol::TPelkoProtocol() { ClearData(); }

void TPelkoProtocol::ParseData(const std::string& data)
{
    FPacket.vParseFrame(data);
    if (OnPacket)
        OnPacket(*this);
}

void TPelkoProtocol::ClearData() { FPacket.vClear(); }

std::string TPelkoProtocol::GetData() { return FPacket.strBuildFrame(); }
