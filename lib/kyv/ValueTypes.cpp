/*
 * Answers questions about value types and choice kinds from one constant table: name to type, type
 * to name, and which byte lengths a type accepts. The type number is the row index, so the rows
 * must stay in the order of TKYVValueType. Numbers from outside are checked by InTable before they
 * index the table.
 */
#include "ValueTypes.h"

namespace {

// Both markers stand in minLength and are negative, so they cannot be mistaken for a real length.
// In such rows maxLength is not read.
constexpr int kNeverValid = -1;
constexpr int kAsHeld = -2;

struct ValueTypeRow {
    const char* name;
    int minLength; // or kNeverValid / kAsHeld
    int maxLength;
};

constexpr ValueTypeRow kValueTypes[KYV_VALUE_TYPE_COUNT] = {
    {"NONE", kNeverValid, 0},
    {"UINT8", 1, 1},
    {"UINT16", 2, 2},
    {"UINT32", 4, 4},
    {"UINT64", kNeverValid, 0},
    {"BOOLEAN", 1, 1},
    {"INT8", 1, 1},
    {"INT16", 2, 2},
    {"INT32", 4, 4},
    {"WORD", 2, 2},
    {"STRING", kAsHeld, 0},
    {"RSSI RECORD TYPE 1", 5, 5},
    {"RSSI RECORD TYPE 2", 3, 3},
    {"BYTE", 1, 1},
    {"VIRTUAL ROUTE", 7, 7},
    {"SOURCE ROUTE", kAsHeld, 0},
    {"IDENTIFIER LIST", kAsHeld, 0},
    {"DATE", kAsHeld, 0},
    {"DATETIME", kNeverValid, 0},
    {"ALARM BITS 1", 1, 1},
    {"DIAGNOSTICS MESSAGE 1", 6, 6},
    {"RSSI CALIBRATION VALUES", 84, 84},
    {"ACCESS 1", 9, 9},
    {"PACKET FILTER NAME", 3, 34},
    {"PACKET FILTER HEADER", 14, 14},
    {"PACKET FILTER LINES", 40, 40},
    {"MIXED STRING", kAsHeld, 0},
    {"PACKET FILTER EXTENSION", 10, 10},
};

constexpr const char* kChoiceKinds[] = {"DYNAMIC", "STATIC"};

bool InTable(int valueType) { return valueType >= 0 && valueType < KYV_VALUE_TYPE_COUNT; }

} // namespace

std::string ValueTypeName(int valueType)
{
    return InTable(valueType) ? kValueTypes[valueType].name : "";
}

TKYVValueType ValueTypeFromName(const std::string& name)
{
    // Compares row by row from 0. The text "NONE" and an unknown name both give vtNONE, so the
    // result does not tell them apart.
    for (int type = 0; type < KYV_VALUE_TYPE_COUNT; ++type)
        if (name == kValueTypes[type].name)
            return static_cast<TKYVValueType>(type);
    return vtNONE;
}

bool IsSimpleValueType(int valueType)
{
    // The range covers the numbers 1 to 9, UINT64 included, so it depends on the numbering of the
    // enum.
    return (valueType >= vtUINT8 && valueType <= vtWORD) || valueType == vtRSSI_RECORD_TYPE_1 ||
           valueType == vtRSSI_RECORD_TYPE_2 || valueType == vtBYTE || valueType == vtALARM_BITS_1 ||
           valueType == vtDIAGNOSTICS_MESSAGE_1;
}

std::string ChoiceKindName(int kind)
{
    return (kind == ckDYNAMIC || kind == ckSTATIC) ? kChoiceKinds[kind] : "";
}

TKYVChoiceKind ChoiceKindFromName(const std::string& name)
{
    // Only the exact text "STATIC" gives ckSTATIC; an empty or unknown name counts as dynamic.
    return name == kChoiceKinds[ckSTATIC] ? ckSTATIC : ckDYNAMIC;
}

bool IsValidValueLength(int valueType, size_t length)
{
    if (!InTable(valueType))
        return false;
    const ValueTypeRow& row = kValueTypes[valueType];
    // The markers are handled before the casts below, which would turn a negative number into a
    // huge size_t.
    if (row.minLength == kNeverValid)
        return false;
    if (row.minLength == kAsHeld)
        return true;
    // Both ends are included: PACKET FILTER NAME takes 3 to 34 bytes, so 34 passes and 35 does
    // not.
    return length >= static_cast<size_t>(row.minLength) && length <= static_cast<size_t>(row.maxLength);
}
