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
