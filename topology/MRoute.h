#pragma once
// The path of a frame from the master of a source-routing network to one destination: the
// addresses it passes (the master's first) and the terminal address at which it ends. The master's
// routing table holds the text forms of the complete routes.
#include <cstdint>
#include <string>
#include <vector>

// The master's routing table: the count of valid entries and the entries themselves.
namespace RoutingTable {
constexpr uint16_t Count = 0x1190;      // 1.400
constexpr uint16_t FirstEntry = 0x1800; // 1.2048
constexpr int Entries = 100;            // up to 1.2147
} // namespace RoutingTable

class TMRoute {
public:
    TMRoute() = default;

    // Only called on routes that hold at least one hop.
    uint16_t GetLastHop() const { return Hops.back(); }
    // Each hop after the master as "%04X", joined by ",", then ":" and the terminal as "%08X".
    std::string GetText() const;
    // Whether the address is one of the hops, the master's included.
    bool Holds(uint16_t address) const;

    std::vector<uint16_t> Hops;
    uint32_t Terminal = 0;
    bool Complete = false;
};
