#pragma once
// What the to-do lists of both routing kinds count while they look for addresses used twice: how
// often each value occurs, and the first modem address from 2 up that is still free.
#include <cstdint>
#include <unordered_map>

class TMUsedValues {
public:
    static constexpr uint32_t NoFreeAddress = 0xFFFF;

    void Add(uint32_t value) { ++Counts[value]; }
    bool IsUsed(uint32_t value) const { return Counts.count(value) != 0; }
    bool IsDuplicate(uint32_t value) const
    {
        const auto found = Counts.find(value);
        return found != Counts.end() && found->second > 1;
    }
    // NoFreeAddress when every address from 2 to 0xFFFE is taken. The values are only ever
    // added to, so the search goes on from where it last stopped.
    uint32_t FirstFree()
    {
        while (NextCandidate < NoFreeAddress && IsUsed(NextCandidate))
            ++NextCandidate;
        return NextCandidate;
    }

private:
    std::unordered_map<uint32_t, int> Counts;
    uint32_t NextCandidate = 2;
};
