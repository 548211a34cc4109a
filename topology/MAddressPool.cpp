/*
 * Finds free modem addresses by keeping one link per address. A slot that links to itself is free,
 * while a held one links onward, so a search follows links until it meets a self-link. Add
 * redirects a slot, and later searches shorten the chains that this leaves.
 */
#include "MAddressPool.h"

#include "KYVPacket.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint32_t kEnd = 0x10000; // past every address

} // namespace

TMAddressPool::TMAddressPool() : Used(kEnd, false), NextFree(kEnd + 1)
{
    std::iota(NextFree.begin(), NextFree.end(), 0u);
    NextFree[0] = 1;                // 0 is no address
    NextFree[KYV_BROADCAST_ADDRESS] = kEnd;     // nor is the broadcast address
}

void TMAddressPool::Add(uint16_t address)
{
    if (Used[address])
        return;
    Used[address] = true;
    ++Held;
    NextFree[address] = std::min<uint32_t>(address + 1u, kEnd);
}

uint32_t TMAddressPool::Next(uint32_t address)
{
    // The walk ends at kEnd at the latest, because that slot keeps its self-link. With 5 and 6
    // held, a walk from 5 relinks 5 straight to 7.
    while (NextFree[address] != address) {
        NextFree[address] = NextFree[NextFree[address]]; // halve the path as it is walked
        address = NextFree[address];
    }
    return address;
}

uint16_t TMAddressPool::FirstFreeFrom(uint16_t from)
{
    uint32_t address = Next(std::max<uint32_t>(from, 1u));
    // Nothing is free from the start upwards, so the search begins again at 1; a second miss means
    // that the pool is full.
    if (address >= KYV_BROADCAST_ADDRESS)
        address = Next(1);
    return address >= KYV_BROADCAST_ADDRESS ? 0 : static_cast<uint16_t>(address);
}
