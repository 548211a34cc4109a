#pragma once
// The modem addresses of one network that a check has handed out so far, with the first free
// address from a given one found in near-constant time, so that checking a network of many modems
// stays linear however many of them share an address.
#include <cstdint>
#include <vector>

class TMAddressPool {
public:
    TMAddressPool();

    bool Holds(uint16_t address) const { return Used[address]; }
    // The number of different addresses held.
    uint32_t Count() const { return Held; }
    void Add(uint16_t address);
    // The first address from `from` up to 0xFFFE, then from 1 on, that is not held; 0 and the
    // broadcast address are never given. 0 when every one is held.
    uint16_t FirstFreeFrom(uint16_t from);

private:
    // The first candidate at or after the address that may be free; past 0xFFFE when none.
    uint32_t Next(uint32_t address);

    std::vector<bool> Used;
    // Links towards the next free address, shortened as they are walked.
    std::vector<uint32_t> NextFree;
    uint32_t Held = 0;
};
