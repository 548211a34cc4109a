#pragma once
// The record a subject passes to NotifyEvent. Nothing in the suite fills it; the fields are
// kept in their order for listeners that may come to use them.
#include <cstdint>
#include <string>

struct TMObserverEvent {
    uint8_t Kind = 0;
    int32_t Value = 0;
    std::string Text;
    std::string Detail;
    int32_t Extra = 0;
    uint8_t Flag = 0;
};
