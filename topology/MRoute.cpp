/*
 * Writes a route in the text form that the master's routing table stores, and looks an address up
 * among its hops.
 */
#include "MRoute.h"

#include "TiraxBase.h"

#include <algorithm>

std::string TMRoute::GetText() const
{
    std::string text;
    for (size_t hop = 1; hop < Hops.size(); ++hop) {
        if (hop > 1)
            text += ',';
        text += TiraxBase::IntToHexFixed(Hops[hop], 4);
    }
    return text + ":" + TiraxBase::IntToHexFixed(Terminal, 8);
}

bool TMRoute::Holds(uint16_t address) const
{
    return std::find(Hops.begin(), Hops.end(), address) != Hops.end();
}
