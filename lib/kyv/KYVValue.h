#pragma once
// One parameter value as operations on modems pass it around, and the ordered list of them.
#include <cstdint>
#include <string>
#include <vector>

class TKYVValue {
public:
    // Identifier 0xFFFF and the empty text: what read-all operations return when nothing more came.
    TKYVValue() = default;
    TKYVValue(uint16_t id, std::string value) : Value(std::move(value)), Id(id) {}

    std::string Value; // as the modem or the serial server gave it, or the text to be sent
    uint16_t Id = 0xFFFF;
};

// Values in order, duplicates allowed; copies are deep.
class TdKYVValues : public std::vector<TKYVValue> {
public:
    using std::vector<TKYVValue>::vector;
};

// The values that came back different from the wanted ones, in the order of the wanted values,
// plus a "Not found in list" entry for each wanted identifier that did not come back at all.
TdKYVValues GetChangedValues(const TdKYVValues& wanted, const TdKYVValues& found);

// What a read-all gave, as the modem's values: the end of the list (0.4095) and the empty
// placeholder (identifier 0xFFFF) that a time-out leaves are not values of the modem and are
// dropped. Complete when the read ended on 0.4095 and the values before it number the announced
// count or one fewer (modems differ on whether 0.1 counts the end of the list); a read that
// ended on a time-out is incomplete.
struct TKYVReadAll {
    TdKYVValues Values;
    bool Complete = false;
};
TKYVReadAll SplitReadAll(const TdKYVValues& received, int announced);
