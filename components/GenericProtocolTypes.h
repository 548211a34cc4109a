#pragma once
// What the generic protocol's blocks, packets, component and editor share: the one-byte kinds and
// settings of packets and blocks, and their display texts as the editor's selection boxes list them.
#include <cstdint>
#include <string>

enum TdGeneralPacketType : uint8_t {
    gptUndefined = 0,
    gptStxDataEtx = 1,
    gptStxData = 2,
    gptDataEtx = 3,
    gptStxLengthData = 4,
    gptCustom = 5,
};
inline constexpr int kGeneralPacketTypeCount = 6;

enum TdBlockType : uint8_t { btUndefined = 0, btData = 1, btSTX = 2, btETX = 3, btLength = 4 };
inline constexpr int kBlockTypeCount = 5;

enum TdBlockDataFormatType : uint8_t { bfUndefined = 0, bfBinary = 1, bfAscii = 2, bfAsciiHex = 3 };
inline constexpr int kBlockDataFormatTypeCount = 4;

enum TdBlockDataType : uint8_t { bdtUndefined = 0, bdtDynamic = 1, bdtStatic = 2 };
inline constexpr int kBlockDataTypeCount = 3;

enum TdBlockDataLengthType : uint8_t { bltUndefined = 0, bltConstant = 1, bltVariable = 2, bltDefinedByBlock = 3 };
inline constexpr int kBlockDataLengthTypeCount = 4;

// Each gives "" for a number outside its table, so a stray value read from a widget or a cast
// never reads past the table.
std::string GeneralPacketName(int kind);
std::string DataBlockTypeName(int index);
std::string DataBlockFormatTypeName(int index);
std::string DataBlockDataTypeName(int index);
std::string DataBlockLengthTypeName(int index);

// Decimal text.
std::string NumberToString(int number);
