/*
 * Exercises a single protocol block: its name tables, the way its setters restrict one another,
 * its change hook and its copy constructor. The block type comes first in every sequence of
 * settings, because it presets the format, data type and length type and limits what the later
 * setters accept. Some setters also empty the stored bytes, so bytes meant to last are set after
 * them. The table tests build a fresh block per row, run the setters and compare the resulting
 * settings as one group.
 */
#include "GPDataBlock.h"
#include "GenericProtocolTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three settings that depend on one another, kept together so that a table row can give the
// complete expected state.
struct Settings {
    TdBlockDataFormatType format;
    TdBlockDataType dataType;
    TdBlockDataLengthType lengthType;
};

// The row text is added to each failure, since the tables call this from a loop and the source
// line alone would not tell which row failed.
void ExpectSettings(const TGPDataBlock& block, const Settings& expected, const std::string& row)
{
    EXPECT_EQ(block.tdGetBlockDataFormatType(), expected.format) << row;
    EXPECT_EQ(block.tdGetBlockDataType(), expected.dataType) << row;
    EXPECT_EQ(block.tdGetBlockDataLengthType(), expected.lengthType) << row;
}

TEST(GPDataBlock, NameTablesAndTheirEnds)
{
    EXPECT_EQ(GeneralPacketName(gptStxDataEtx), "<STX><DATA...><ETX>");
    EXPECT_EQ(GeneralPacketName(gptCustom), "Custom DataPacket");
    // An index past the end of a name table gives an empty text and does not raise.
    EXPECT_EQ(GeneralPacketName(6), "");
    EXPECT_EQ(DataBlockTypeName(btLength), "Length");
    EXPECT_EQ(DataBlockFormatTypeName(bfAsciiHex), "Ascii Hex");
    EXPECT_EQ(DataBlockDataTypeName(bdtStatic), "Static");
    EXPECT_EQ(DataBlockLengthTypeName(bltDefinedByBlock), "Defined by Block");
    EXPECT_EQ(DataBlockLengthTypeName(4), "");
    EXPECT_EQ(NumberToString(-12), "-12");
}

TEST(GPDataBlock, TypeSetterPresetsAndEmptiesExceptForUndefined)
{
    const struct {
        TdBlockType type;
        Settings expected;
        bool emptied;
    } rows[] = {
        {btData, {bfBinary, bdtDynamic, bltVariable}, true},
        {btSTX, {bfBinary, bdtStatic, bltConstant}, true},
        {btETX, {bfBinary, bdtStatic, bltConstant}, true},
        {btLength, {bfBinary, bdtDynamic, bltConstant}, true},
        {btUndefined, {bfAsciiHex, bdtUndefined, bltUndefined}, false},
        {static_cast<TdBlockType>(9), {bfAsciiHex, bdtUndefined, bltUndefined}, false},
    };
    for (const auto& row : rows) {
        TGPDataBlock block("b");
        // Format and bytes are filled first so that the effect of the type setter shows: a known
        // type puts the format back to bfBinary and drops the three bytes, while btUndefined
        // leaves both alone.
        block.vSetBlockDataFormatType(bfAsciiHex);
        block.vSetBlockData(TValueString("xyz"));
        block.vSetBlockType(row.type);
        const std::string name = "type " + std::to_string(int(row.type));
        // The type is stored as given, even the cast 9, which otherwise acts like btUndefined.
        EXPECT_EQ(block.tdGetBlockType(), row.type) << name;
        ExpectSettings(block, row.expected, name);
        EXPECT_EQ(block.u32GetBlockDataLength(), row.emptied ? 0u : 3u) << name;
    }
}

TEST(GPDataBlock, DataTypeAndLengthTypeFollowTheBlockType)
{
    const struct {
        const char* name;
        TdBlockType type;
        TdBlockDataType setDataType;
        TdBlockDataLengthType setLengthType;
        Settings expected;
    } rows[] = {
        {"data made static", btData, bdtStatic, bltVariable, {bfBinary, bdtStatic, bltConstant}},
        {"data made dynamic variable", btData, bdtDynamic, bltVariable, {bfBinary, bdtDynamic, bltVariable}},
        {"data defined by block", btData, bdtDynamic, bltDefinedByBlock, {bfBinary, bdtDynamic, bltDefinedByBlock}},
        {"data ignores undefined", btData, bdtUndefined, bltVariable, {bfBinary, bdtDynamic, bltVariable}},
        {"length stays dynamic", btLength, bdtStatic, bltVariable, {bfBinary, bdtDynamic, bltConstant}},
        {"stx stays static", btSTX, bdtDynamic, bltVariable, {bfBinary, bdtStatic, bltConstant}},
        {"etx stays static", btETX, bdtDynamic, bltDefinedByBlock, {bfBinary, bdtStatic, bltConstant}},
        {"undefined becomes static", btUndefined, bdtDynamic, bltVariable, {bfUndefined, bdtStatic, bltConstant}},
    };
    for (const auto& row : rows) {
        TGPDataBlock block("b");
        block.vSetBlockType(row.type);
        // The data type goes before the length type because it decides which lengths are allowed.
        // In the first row bdtStatic forces bltConstant, and the bltVariable asked for afterwards
        // is not taken; with bdtDynamic the same request is accepted.
        block.vSetBlockDataType(row.setDataType);
        block.vSetBlockDataLengthType(row.setLengthType);
        ExpectSettings(block, row.expected, row.name);
    }
}

TEST(GPDataBlock, DataTypeOfADataBlockEmptiesItsBytes)
{
    TGPDataBlock block("b");
    block.vSetBlockType(btData);
    block.vSetBlockData(TValueString("abc"));
    block.vSetBlockDataType(bdtUndefined);
    EXPECT_EQ(block.u32GetBlockDataLength(), 3u) << "an ignored value changes nothing";
    // Setting a valid data type drops the bytes, so a caller has to set the type first and the
    // data afterwards.
    block.vSetBlockDataType(bdtStatic);
    EXPECT_EQ(block.u32GetBlockDataLength(), 0u);
}

TEST(GPDataBlock, EverySetterButTheReferenceFiresWhileEventsAreOn)
{
    TGPDataBlock block("b");
    std::vector<TGPDataBlock*> fired;
    // The hook receives the block itself, which lets the test compare pointers as well as count
    // calls.
    block.OnBlockChanged = [&fired](TGPDataBlock* changed) { fired.push_back(changed); };

    block.vSetBlockName("n");
    block.vSetBlockData(TValueString("d"));
    block.vClearData();
    block.vSetBlockType(btData);
    block.vSetBlockDataFormatType(bfAscii);
    block.vSetBlockDataType(bdtUndefined); // ignored, still reported
    block.vSetBlockDataLengthType(bltVariable);
    // Seven setter calls give seven reports, with no filtering of calls that changed nothing.
    EXPECT_EQ(fired, std::vector<TGPDataBlock*>(7, &block));

    TGPDataBlock other("o");
    // Only a non-null address is needed here: the test asks whether a reference is set and does
    // not use what it points to.
    block.vSetReferencePacket(reinterpret_cast<TGPDataPacket*>(&other));
    EXPECT_EQ(fired.size(), 7u);
    EXPECT_TRUE(block.bHasReferencePacket());

    block.vDisableEvents();
    block.vSetBlockName("quiet");
    EXPECT_EQ(fired.size(), 7u);
}

TEST(GPDataBlock, CopyRunsTheSettersInOrderAndFiresNothing)
{
    TGPDataBlock source("DATA");
    source.vSetBlockType(btData);
    source.vSetBlockDataFormatType(bfAscii);
    source.vSetBlockDataType(bdtStatic);
    // The bytes go in last, since the type and data type setters above would empty them. The
    // explicit length 2 keeps the leading zero byte, which would end a plain C string at once.
    source.vSetBlockData(TValueString(std::string("\x00\x41", 2)));
    TGPDataBlock referred("r");
    source.vSetReferencePacket(reinterpret_cast<TGPDataPacket*>(&referred));
    int fired = 0;
    source.OnBlockChanged = [&fired](TGPDataBlock*) { ++fired; };

    TGPDataBlock copy(&source);
    EXPECT_EQ(copy.strGetBlockName(), "DATA");
    EXPECT_EQ(copy.tdGetBlockType(), btData);
    ExpectSettings(copy, {bfAscii, bdtStatic, bltConstant}, "static data");
    // That the bytes arrive depends on the order inside the copy: they have to be set after the
    // block type and the data type, both of which empty a Data block.
    EXPECT_EQ(copy.vstrGetBlockData().strGetString(), std::string("\x00\x41", 2));
    EXPECT_EQ(copy.pGetReferencePacket(), source.pGetReferencePacket());
    EXPECT_FALSE(copy.OnBlockChanged) << "the hook belongs to the source's packet";
    EXPECT_TRUE(copy.bEventsEnabled());
    // The source's hook was attached after its own setters had run, so a call counted here could
    // only come from the copying.
    EXPECT_EQ(fired, 0);

    // A dynamic Variable Data block copies as Variable: the length type is set after the data type.
    TGPDataBlock variable("v");
    // btData presets dynamic and Variable, so no further setter is needed to reach the state being
    // copied.
    variable.vSetBlockType(btData);
    ExpectSettings(TGPDataBlock(&variable), {bfBinary, bdtDynamic, bltVariable}, "variable data");
    // An Undefined block copies as Static and Constant: its data type setter allows nothing else.
    TGPDataBlock undefined("u");
    undefined.vSetBlockDataFormatType(bfAsciiHex);
    undefined.vSetBlockData(TValueString("xyz"));
    TGPDataBlock undefinedCopy(&undefined);
    ExpectSettings(undefinedCopy, {bfAsciiHex, bdtStatic, bltConstant}, "undefined block");
    EXPECT_EQ(undefinedCopy.vstrGetBlockData().strGetString(), "xyz");
}

} // namespace
