/*
 * Holds the numbered table of value types against its lookups: name to number, number to name,
 * permitted length and the simple-type test. One expected row per number drives the loops, so
 * these checks share one source. Names match exactly, and an unknown one reads as vtNONE, or as
 * ckDYNAMIC for a choice kind.
 */
#include "ValueTypes.h"

#include <gtest/gtest.h>

namespace {

// A positive validLength is the one length accepted. The -2 of row 23 matches none of the branches
// in ValidLengths, because that type takes a range, checked after the loop.
struct TypeRow {
    int number;
    const char* name;
    int validLength; // -1: never valid; 0: as held (any length)
};

// The whole table, so that a shifted row anywhere is caught.
const TypeRow kRows[] = {
    {0, "NONE", -1},
    {1, "UINT8", 1},
    {2, "UINT16", 2},
    {3, "UINT32", 4},
    {4, "UINT64", -1},
    {5, "BOOLEAN", 1},
    {6, "INT8", 1},
    {7, "INT16", 2},
    {8, "INT32", 4},
    {9, "WORD", 2},
    {10, "STRING", 0},
    {11, "RSSI RECORD TYPE 1", 5},
    {12, "RSSI RECORD TYPE 2", 3},
    {13, "BYTE", 1},
    {14, "VIRTUAL ROUTE", 7},
    {15, "SOURCE ROUTE", 0},
    {16, "IDENTIFIER LIST", 0},
    {17, "DATE", 0},
    {18, "DATETIME", -1},
    {19, "ALARM BITS 1", 1},
    {20, "DIAGNOSTICS MESSAGE 1", 6},
    {21, "RSSI CALIBRATION VALUES", 84},
    {22, "ACCESS 1", 9},
    {23, "PACKET FILTER NAME", -2},
    {24, "PACKET FILTER HEADER", 14},
    {25, "PACKET FILTER LINES", 40},
    {26, "MIXED STRING", 0},
    {27, "PACKET FILTER EXTENSION", 10},
};

TEST(ValueTypes, NamesAndNumbersBothWays)
{
    for (const auto& row : kRows) {
        EXPECT_EQ(ValueTypeName(row.number), row.name);
        EXPECT_EQ(ValueTypeFromName(row.name), row.number) << row.name;
    }
    EXPECT_EQ(ValueTypeFromName("rssi record type 2"), vtNONE);
    EXPECT_EQ(ValueTypeFromName("RSSI_RECORD_TYPE_2"), vtNONE);
    // 28 is one past the last row and gives an empty name rather than an error.
    EXPECT_EQ(ValueTypeName(28), "");
}

TEST(ValueTypes, ValidLengths)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        if (row.validLength == -1) {
            for (size_t length : {0, 1, 4, 8})
                EXPECT_FALSE(IsValidValueLength(row.number, length));
        } else if (row.validLength == 0) {
            for (size_t length : {0, 1, 100})
                EXPECT_TRUE(IsValidValueLength(row.number, length));
        } else if (row.validLength > 0) {
            // Both neighbours are tried: for UINT32, 4 passes while 3 and 5 fail. The branch needs
            // validLength above 0, so valid - 1 cannot wrap below zero.
            const auto valid = static_cast<size_t>(row.validLength);
            EXPECT_TRUE(IsValidValueLength(row.number, valid));
            EXPECT_FALSE(IsValidValueLength(row.number, valid - 1));
            EXPECT_FALSE(IsValidValueLength(row.number, valid + 1));
        }
    }
    // A packet filter name holds 1 to 32 name bytes behind its two-byte head.
    EXPECT_FALSE(IsValidValueLength(vtPACKET_FILTER_NAME, 2));
    EXPECT_TRUE(IsValidValueLength(vtPACKET_FILTER_NAME, 3));
    EXPECT_TRUE(IsValidValueLength(vtPACKET_FILTER_NAME, 34));
    EXPECT_FALSE(IsValidValueLength(vtPACKET_FILTER_NAME, 35));
}

TEST(ValueTypes, SimpleTypesAndChoiceKinds)
{
    for (const auto& row : kRows) {
        // Simple says nothing about length: UINT64 (4) is simple though ValidLengths expects each
        // length tried for it to be refused, and row 20 is simple with six bytes.
        const bool simple = (row.number >= 1 && row.number <= 9) || row.number == 11 || row.number == 12 ||
                            row.number == 13 || row.number == 19 || row.number == 20;
        EXPECT_EQ(IsSimpleValueType(row.number), simple) << row.name;
    }
    EXPECT_EQ(ChoiceKindFromName("STATIC"), ckSTATIC);
    EXPECT_EQ(ChoiceKindFromName("static"), ckDYNAMIC);
    EXPECT_EQ(ChoiceKindFromName("DYNAMIC"), ckDYNAMIC);
    EXPECT_EQ(ChoiceKindName(1), "STATIC");
}

} // namespace
