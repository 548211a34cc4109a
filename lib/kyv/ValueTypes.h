#pragma once
// The value types of parameters and the two choice kinds, as the identifier file names them.
#include <cstdint>
#include <string>

enum TKYVValueType : uint8_t {
    vtNONE = 0,
    vtUINT8 = 1,
    vtUINT16 = 2,
    vtUINT32 = 3,
    vtUINT64 = 4,
    vtBOOLEAN = 5,
    vtINT8 = 6,
    vtINT16 = 7,
    vtINT32 = 8,
    vtWORD = 9,
    vtSTRING = 10,
    vtRSSI_RECORD_TYPE_1 = 11,
    vtRSSI_RECORD_TYPE_2 = 12,
    vtBYTE = 13,
    vtVIRTUAL_ROUTE = 14,
    vtSOURCE_ROUTE = 15,
    vtIDENTIFIER_LIST = 16,
    vtDATE = 17,
    vtDATETIME = 18,
    vtALARM_BITS_1 = 19,
    vtDIAGNOSTICS_MESSAGE_1 = 20,
    vtRSSI_CALIBRATION_VALUES = 21,
    vtACCESS_1 = 22,
    vtPACKET_FILTER_NAME = 23,
    vtPACKET_FILTER_HEADER = 24,
    vtPACKET_FILTER_LINES = 25,
    vtMIXED_STRING = 26,
    vtPACKET_FILTER_EXTENSION = 27,
};

constexpr int KYV_VALUE_TYPE_COUNT = 28;

enum TKYVChoiceKind : uint8_t { ckDYNAMIC = 0, ckSTATIC = 1 };

// Its row of the name table; the empty text for a number outside the table.
std::string ValueTypeName(int valueType);
// The type whose name equals the text exactly (letter case counts); vtNONE when none does.
TKYVValueType ValueTypeFromName(const std::string& name);
bool IsSimpleValueType(int valueType);
std::string ChoiceKindName(int kind);
TKYVChoiceKind ChoiceKindFromName(const std::string& name);

// Whether `length` value bytes are valid for the type. "As held" types take any length; a record
// checks those against the bytes it actually holds.
bool IsValidValueLength(int valueType, size_t length);
