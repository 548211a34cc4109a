/*
 * Turns the numeric kinds and settings of generic protocol packets and blocks into display texts.
 * Each lookup hands its number to one bounds-checked template over a constant table, where a
 * text's position is its enum value.
 */
#include "GenericProtocolTypes.h"

#include "SysUtils.h"

#include <array>

namespace {

template <size_t N>
std::string NameAt(const std::array<const char*, N>& table, int index)
{
    // With the five block types, 4 gives "Length", while 5 and -1 give an empty text.
    if (index < 0 || static_cast<size_t>(index) >= N)
        return std::string();
    return table[static_cast<size_t>(index)];
}

// The size comes from the header's count, so a count raised without a new text here leaves a null
// pointer, from which std::string must not be built.
const std::array<const char*, kGeneralPacketTypeCount> kPacketTypeNames = {
    "Undefined", "<STX><DATA...><ETX>", "<STX><DATA>", "<DATA><ETX>", "<STX><DATA LEN><DATA>", "Custom DataPacket",
};
const std::array<const char*, kBlockTypeCount> kBlockTypeNames = {"Undefined", "Data", "STX", "ETX", "Length"};
const std::array<const char*, kBlockDataFormatTypeCount> kFormatTypeNames = {"Undefined", "Binary", "Ascii",
                                                                            "Ascii Hex"};
const std::array<const char*, kBlockDataTypeCount> kDataTypeNames = {"Undefined", "Dynamic", "Static"};
const std::array<const char*, kBlockDataLengthTypeCount> kLengthTypeNames = {"Undefined", "Constant", "Variable",
                                                                            "Defined by Block"};

} // namespace

std::string GeneralPacketName(int kind) { return NameAt(kPacketTypeNames, kind); }
std::string DataBlockTypeName(int index) { return NameAt(kBlockTypeNames, index); }
std::string DataBlockFormatTypeName(int index) { return NameAt(kFormatTypeNames, index); }
std::string DataBlockDataTypeName(int index) { return NameAt(kDataTypeNames, index); }
std::string DataBlockLengthTypeName(int index) { return NameAt(kLengthTypeNames, index); }

std::string NumberToString(int number) { return IntToStr(number); }
