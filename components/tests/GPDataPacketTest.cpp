/*
 * Tests how a packet recognises received bytes and cuts them into its blocks, and how it reports
 * changes and manages its blocks. bAddData first looks for the bytes of the static blocks in the
 * input, then hands the input out to the blocks in order and fires OnPacketReceived. Cutting
 * overwrites the static blocks too, so one call affects what the next one matches, and most tests
 * start from a fresh packet. Problems such as cutting without blocks show up as message texts,
 * which the scripted user interaction collects for comparison.
 */
#include "GPDataPacket.h"
#include "ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kNoBlocksMessage =
    "Exception Error => Cannot set PacketData (DataBlockCount:0) => [__fastcall TGPDataPacket::vSetPacketData]";

// Collects the messages shown during a test. `hooks` has to be declared before `scope`: members
// are initialised in that order, and `scope` is built from it.
struct GPDataPacket : testing::Test {
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope{hooks};
};

std::string Bytes(const TGPDataPacket& packet, const std::string& block)
{
    // The block must exist: pGetBlock gives null for an unknown name, and the result is used
    // unchecked.
    return packet.pGetBlock(block)->vstrGetBlockData().strGetString();
}

void SetBytes(TGPDataPacket& packet, const std::string& block, const std::string& bytes)
{
    packet.pGetBlock(block)->vSetBlockData(TValueString(bytes));
}

// Kind 1 with its control bytes set, ready to match.
std::unique_ptr<TGPDataPacket> FramedPacket(const std::string& name = "framed")
{
    auto packet = std::make_unique<TGPDataPacket>(name, gptStxDataEtx);
    // A new packet's control blocks are empty, and an empty static block matches no input, so
    // without these two lines bAddData would refuse everything.
    SetBytes(*packet, "STX", "\x02");
    SetBytes(*packet, "ETX", "\x03");
    return packet;
}

TEST_F(GPDataPacket, DefaultBlocksOfEveryKind)
{
    struct Block {
        std::string name;
        TdBlockType type;
        TdBlockDataFormatType format;
        TdBlockDataType dataType;
        TdBlockDataLengthType lengthType;
    };
    const Block stx{"STX", btSTX, bfBinary, bdtStatic, bltConstant};
    const Block etx{"ETX", btETX, bfBinary, bdtStatic, bltConstant};
    const struct {
        int kind;
        std::vector<Block> blocks;
    } rows[] = {
        {0, {}},
        {1, {stx, {"DATA", btData, bfAscii, bdtDynamic, bltVariable}, etx}},
        {2, {stx, {"DATA", btData, bfAscii, bdtDynamic, bltConstant}}},
        {3, {{"DATA", btData, bfAscii, bdtDynamic, bltConstant}, etx}},
        {4, {stx, {"DATA LEN", btLength, bfBinary, bdtDynamic, bltConstant},
             {"DATA", btData, bfBinary, bdtDynamic, bltDefinedByBlock}}},
        {5, {}},
        {6, {}},
    };
    // Kinds 0, 5 and 6 start without blocks; 6 is past the named kinds but is still stored and
    // returned as given.
    for (const auto& row : rows) {
        TGPDataPacket packet("p", static_cast<TdGeneralPacketType>(row.kind));
        const std::string kind = "kind " + std::to_string(row.kind);
        EXPECT_EQ(packet.tdGetPacketType(), row.kind) << kind;
        // An assertion, since the loop below dereferences the block at each expected index.
        ASSERT_EQ(packet.u32GetBlockCount(), row.blocks.size()) << kind;
        for (uint32_t i = 0; i < row.blocks.size(); ++i) {
            const TGPDataBlock* block = packet.pGetBlock(i);
            const Block& want = row.blocks[i];
            EXPECT_EQ(block->strGetBlockName(), want.name) << kind;
            EXPECT_EQ(block->tdGetBlockType(), want.type) << kind << " " << want.name;
            EXPECT_EQ(block->tdGetBlockDataFormatType(), want.format) << kind << " " << want.name;
            EXPECT_EQ(block->tdGetBlockDataType(), want.dataType) << kind << " " << want.name;
            EXPECT_EQ(block->tdGetBlockDataLengthType(), want.lengthType) << kind << " " << want.name;
            EXPECT_EQ(block->u32GetBlockDataLength(), 0u) << kind << " " << want.name;
        }
        // The index one past the last block gives null.
        EXPECT_EQ(packet.pGetBlock(uint32_t(row.blocks.size())), nullptr) << kind;
    }
    TGPDataPacket plain;
    EXPECT_EQ(plain.tdGetPacketType(), gptUndefined);
    EXPECT_EQ(plain.u32GetBlockCount(), 0u);
}

TEST_F(GPDataPacket, KindOneCutsBetweenItsControlBytes)
{
    auto packet = FramedPacket();
    // A and B are written as escapes because they are hex digits themselves: "\x02AB" would be
    // read as one long escape. Elsewhere the literal is split for the same reason.
    EXPECT_TRUE(packet->bAddData("\x02\x41\x42\x03"));
    EXPECT_EQ(Bytes(*packet, "STX"), "\x02");
    EXPECT_EQ(Bytes(*packet, "DATA"), "AB");
    EXPECT_EQ(Bytes(*packet, "ETX"), "\x03");
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GPDataPacket, MatchingLooksForEveryStaticRunAnywhere)
{
    const struct {
        const char* name;
        std::string stx;
        std::string etx;
        std::string data;
        bool matches;
    } rows[] = {
        {"both in order", "\x02", "\x03", "\x02xy\x03", true},
        {"order is not checked", "\x02", "\x03", "\x03xy\x02", true},
        {"anywhere in the data", "\x02", "\x03", "ab\x02\x03", true},
        {"multi-byte run", "<<", ">>", "x<<y>>", true},
        {"run split apart", "<<", ">>", "<x<y>>", false},
        {"one missing", "\x02", "\x03", "\x02xy", false},
        {"empty static bytes never occur", "", "\x03", "\x02xy\x03", false},
        {"empty input", "\x02", "\x03", "", false},
    };
    for (const auto& row : rows) {
        TGPDataPacket packet("p", gptStxDataEtx);
        SetBytes(packet, "STX", row.stx);
        SetBytes(packet, "ETX", row.etx);
        // The match is asked for before the data is added, because a successful bAddData replaces
        // the static bytes. In the second row STX holds "\x03" afterwards and would no longer look
        // for "\x02".
        EXPECT_EQ(packet.bMatchesData(row.data), row.matches) << row.name;
        EXPECT_EQ(packet.bAddData(row.data), row.matches) << row.name;
    }
    TGPDataPacket onlyDynamic("d", gptUndefined);
    // A Length block is dynamic, so this packet has no static bytes to look for and even empty
    // input matches.
    onlyDynamic.pAddBlock("LEN")->vSetBlockType(btLength);
    EXPECT_TRUE(onlyDynamic.bMatchesData("")) << "dynamic blocks are not tested";
}

TEST_F(GPDataPacket, CuttingTakesCountsByBlockType)
{
    const struct {
        const char* name;
        int kind;
        std::string input;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        // The static block takes what stands at its place, not the bytes it matched on.
        {"static block takes its place", 1, "A\x02" "B\x03", {{"STX", "A"}, {"DATA", "\x02" "B"}, {"ETX", "\x03"}}},
        {"no data between", 1, "\x02\x03", {{"STX", "\x02"}, {"DATA", ""}, {"ETX", "\x03"}}},
        {"constant data keeps nothing", 2, "\x02" "ABC", {{"STX", "\x02"}, {"DATA", ""}}},
        {"length and defined-by-block take nothing", 4, "\x02\x05hello",
         {{"STX", "\x02"}, {"DATA LEN", ""}, {"DATA", ""}}},
        {"constant data before etx", 3, "AB\x03", {{"DATA", ""}, {"ETX", "A"}}},
    };
    // In the first row STX holds one byte and takes "A". ETX also holds one, so of the remaining
    // three bytes the Variable DATA block gets two, "\x02" and "B", and ETX takes "\x03". In the
    // last row the Constant DATA block takes nothing, so ETX gets the "A" at the front and the
    // rest stays unused.
    for (const auto& row : rows) {
        TGPDataPacket packet("p", static_cast<TdGeneralPacketType>(row.kind));
        // The kinds differ in which control blocks they have, and SetBytes needs an existing
        // block.
        if (packet.pGetBlock("STX"))
            SetBytes(packet, "STX", "\x02");
        if (packet.pGetBlock("ETX"))
            SetBytes(packet, "ETX", "\x03");
        ASSERT_TRUE(packet.bAddData(row.input)) << row.name;
        for (const auto& [block, bytes] : row.expected)
            EXPECT_EQ(Bytes(packet, block), bytes) << row.name << ": " << block;
    }
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GPDataPacket, StaticBytesCutLastTimeAreWhatTheNextMatchLooksFor)
{
    auto packet = FramedPacket();
    ASSERT_TRUE(packet->bAddData("A\x02" "B\x03"));
    // The first cut left "A" in STX and "\x03" in ETX. This input has no "A" and is refused; the
    // next one holds both, in any position.
    EXPECT_FALSE(packet->bMatchesData("\x02x\x03"));
    EXPECT_TRUE(packet->bMatchesData("zA\x03"));
}

TEST_F(GPDataPacket, ShortInputLeavesLaterBlocksEmptyAndExtraBytesAreDropped)
{
    TGPDataPacket packet("p", gptStxDataEtx);
    SetBytes(packet, "STX", "\x02");
    SetBytes(packet, "ETX", "\x03");
    // btSTX is chosen because it makes the block static and constant; its place at the end plays
    // no part. Its byte equals that of STX, and one occurrence in the input satisfies both.
    packet.pAddBlock("TAIL")->vSetBlockType(btSTX);
    SetBytes(packet, "TAIL", "\x02");
    // Old content shows that a block which receives no bytes is emptied and does not keep its
    // previous data.
    SetBytes(packet, "DATA", "old");

    // STX takes the first of the two bytes. One is left while the later blocks hold two, so DATA
    // gets none instead of a negative count; ETX takes the last byte and nothing remains for TAIL.
    ASSERT_TRUE(packet.bAddData("\x02\x03"));
    EXPECT_EQ(Bytes(packet, "STX"), "\x02");
    // The Variable block leaves room for the bytes the later blocks hold (ETX and TAIL: 2).
    EXPECT_EQ(Bytes(packet, "DATA"), "");
    EXPECT_EQ(Bytes(packet, "ETX"), "\x03");
    EXPECT_EQ(Bytes(packet, "TAIL"), "");
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GPDataPacket, LastVariableBlockTakesTheRestWithoutAMessage)
{
    TGPDataPacket packet("p", gptStxData);
    SetBytes(packet, "STX", "\x02");
    // This kind presets DATA as Constant, which would take nothing; as a Variable block at the end
    // it has no later blocks to leave room for.
    packet.pGetBlock("DATA")->vSetBlockDataLengthType(bltVariable);
    // The length is given because of the zero byte inside: 1 control byte and 11 data bytes make
    // 12.
    ASSERT_TRUE(packet.bAddData(std::string("\x02hello\0world", 12)));
    EXPECT_EQ(Bytes(packet, "DATA"), std::string("hello\0world", 11));
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GPDataPacket, PacketsWithoutBlocksMatchEverythingAndCannotCut)
{
    for (TdGeneralPacketType kind : {gptUndefined, gptCustom}) {
        // Each kind gets its own recorder, so that the messages counted below come from this round
        // alone.
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction local{hooks};
        TGPDataPacket packet("p", kind);
        int received = 0;
        packet.OnPacketReceived = [&received](TGPDataPacket*) { ++received; };
        // With no static block to fail, any input matches, and bAddData answers true although
        // nothing was cut. The missing OnPacketReceived call and the message are what tell the two
        // cases apart.
        EXPECT_TRUE(packet.bAddData("anything")) << int(kind);
        EXPECT_TRUE(packet.bAddData("")) << int(kind);
        EXPECT_EQ(received, 0);
        EXPECT_EQ(hooks->Texts(), std::vector<std::string>(2, kNoBlocksMessage)) << int(kind);
    }
}

TEST_F(GPDataPacket, LengthBeforeDataBlockCountsFromTheIndexAndWarnsAtTheEnds)
{
    auto packet = FramedPacket();
    SetBytes(*packet, "DATA", "abcd");
    const struct {
        uint32_t index;
        uint32_t length;
        std::string message;
    } rows[] = {
        {0, 6, ""},
        {1, 5, ""},
        {2, 1, "Exception Error => There are no DataBlocks after last block => "
                "[__fastcall TGPDataPacket::u32GetLengthBeforeDataBlock]"},
        {3, 0, ""},
        {4, 0, "Exception Error => There are no DataBlock[4] (DataBlockCount:+3 ) => "
                "[__fastcall TGPDataPacket::u32GetLengthBeforeDataBlock]"},
    };
    // The blocks hold 1, 4 and 1 bytes, and the sum includes the block at the index itself: 6 from
    // index 0, 5 from index 1. The last block still gives its own 1 but adds a message. Index 3,
    // equal to the block count, gives 0 silently, while 4 gives 0 with a message.
    for (const auto& row : rows) {
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction local{hooks};
        EXPECT_EQ(packet->u32GetLengthBeforeDataBlock(row.index), row.length) << row.index;
        const auto texts = hooks->Texts();
        EXPECT_EQ(texts, row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message})
            << row.index;
    }
}

TEST_F(GPDataPacket, HooksFireOnChangesButNotOnConstructionOrDuringCutting)
{
    std::vector<std::string> seen;
    auto packet = FramedPacket();
    packet->OnPacketChanged = [&seen](TGPDataPacket* p) { seen.push_back("changed " + p->strGetPacketName()); };
    packet->OnBlockChanged = [&seen](TGPDataPacket*, TGPDataBlock* b) { seen.push_back("block " + b->strGetBlockName()); };
    packet->OnPacketReceived = [&seen](TGPDataPacket* p) {
        seen.push_back("received " + p->pGetBlock("DATA")->vstrGetBlockData().strGetString());
    };

    // Cutting writes to all three blocks, yet it is reported as a single "received"; by then DATA
    // already holds the new bytes.
    ASSERT_TRUE(packet->bAddData("\x02xy\x03"));
    packet->vSetPacketName("renamed");
    packet->pGetBlock("DATA")->vSetBlockName("D");
    // Adding the block is not reported by itself; "block NEW" in the expected list comes from the
    // type setter two lines further down.
    TGPDataBlock* added = packet->pAddBlock("NEW");
    ASSERT_NE(added, nullptr);
    added->vSetBlockType(btLength);
    // Replacing the kind sets up new default blocks but gives one "changed" report and none for
    // the blocks.
    packet->vSetPacketType(gptStxData);
    packet->pGetBlock("STX")->vClearData();
    EXPECT_EQ(seen, (std::vector<std::string>{"received xy", "changed renamed", "block D", "block NEW",
                                              "changed renamed", "block STX"}));

    seen.clear();
    // Switching off packet events silences block reports as well, as the vClearData call below
    // shows.
    packet->vDisablePacketEvents();
    packet->vSetPacketName("quiet");
    packet->pGetBlock("STX")->vClearData();
    // vSetPacketData cuts directly, without the match that bAddData makes first.
    packet->vSetPacketData("\x02z");
    packet->vEnablePacketEvents();
    // With packet events on again, block reports have a switch of their own.
    packet->vDisableBlockEvents();
    packet->pGetBlock("STX")->vClearData();
    EXPECT_TRUE(seen.empty());
    packet->vEnableBlockEvents();
    packet->pGetBlock("STX")->vClearData();
    EXPECT_EQ(seen, std::vector<std::string>{"block STX"});
}

TEST_F(GPDataPacket, BlockNamesAreUniqueWithinAPacket)
{
    TGPDataPacket packet("p", gptStxDataEtx);
    EXPECT_EQ(packet.pAddBlock("DATA"), nullptr);
    // A copy keeps the name of its source, so copying a block into its own packet meets the taken
    // name and is refused.
    EXPECT_FALSE(packet.bAddBlockCopy(packet.pGetBlock("ETX")));
    EXPECT_EQ(packet.u32GetBlockCount(), 3u);

    TGPDataBlock* unnamed = packet.pAddBlock("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->strGetBlockName(), "") << "only the list item gets a generated name";
    EXPECT_NE(packet.pAddBlock(""), nullptr) << "a second unnamed block gets its own item name";
    EXPECT_EQ(packet.u32GetBlockCount(), 5u);

    // Renaming fails when the new name belongs to another block or the old one is unknown. Giving
    // a block the name it already has succeeds, as tested below.
    EXPECT_FALSE(packet.bRenameBlock("STX", "ETX"));
    EXPECT_FALSE(packet.bRenameBlock("none", "x"));
    ASSERT_TRUE(packet.bRenameBlock("STX", "START"));
    EXPECT_EQ(packet.pGetBlock("STX"), nullptr);
    EXPECT_EQ(packet.pGetBlock("START")->strGetBlockName(), "START");
    EXPECT_EQ(packet.pAddBlock("START"), nullptr);
    EXPECT_TRUE(packet.bRenameBlock("START", "START"));

    EXPECT_TRUE(packet.bDeleteBlock("DATA"));
    EXPECT_FALSE(packet.bDeleteBlock("DATA"));
    // The blocks behind a deleted one move up, so ETX goes from index 2 to 1; an index kept across
    // a deletion may mean another block.
    EXPECT_EQ(packet.pGetBlock(1)->strGetBlockName(), "ETX");
    packet.vClearBlocks();
    EXPECT_EQ(packet.u32GetBlockCount(), 0u);
}

TEST_F(GPDataPacket, ACopiedBlockReportsToItsNewPacket)
{
    auto source = FramedPacket("source");
    TGPDataPacket target("target", gptUndefined);
    std::vector<TGPDataPacket*> reported;
    target.OnBlockChanged = [&reported](TGPDataPacket* p, TGPDataBlock*) { reported.push_back(p); };
    int sourceReports = 0;
    source->OnBlockChanged = [&sourceReports](TGPDataPacket*, TGPDataBlock*) { ++sourceReports; };

    ASSERT_TRUE(target.bAddBlockCopy(source->pGetBlock("STX")));
    EXPECT_EQ(Bytes(target, "STX"), "\x02");
    // Clearing the copy must reach the target's hook and leave the source's bytes alone. The
    // single entry in `reported` also shows that adding the copy was not reported.
    target.pGetBlock("STX")->vClearData();
    EXPECT_EQ(reported, std::vector<TGPDataPacket*>{&target});
    EXPECT_EQ(sourceReports, 0);
    EXPECT_EQ(Bytes(*source, "STX"), "\x02");
}

TEST_F(GPDataPacket, DeletingAPacketFromItsListClearsReferencesToIt)
{
    TDynamicList<TGPDataPacket> packets("packets");
    auto* outer = new TGPDataPacket("outer", gptStxDataEtx);
    auto* inner = new TGPDataPacket("inner", gptStxDataEtx);
    // The list is given the raw pointers and the test does not delete them itself; removal goes
    // through DeletePacketItem and ClearPacketItems.
    packets.strAdd(outer, "outer");
    packets.strAdd(inner, "inner");
    outer->pGetBlock("DATA")->vSetReferencePacket(inner);
    // A packet may refer to itself. This reference has to outlast the deletion of the other
    // packet, so clearing must compare the target and not wipe every reference.
    outer->pGetBlock("ETX")->vSetReferencePacket(outer);

    // Two packets have the indexes 0 and 1, so 2 is refused and the list stays as it was.
    EXPECT_FALSE(DeletePacketItem(packets, 2));
    ASSERT_TRUE(DeletePacketItem(packets, 1));
    // `inner` is gone now; without the clearing, DATA would still point to it.
    EXPECT_FALSE(outer->pGetBlock("DATA")->bHasReferencePacket());
    EXPECT_EQ(outer->pGetBlock("ETX")->pGetReferencePacket(), outer);

    ClearPacketItems(packets);
    EXPECT_EQ(packets.u32GetCount(), 0u);
}

} // namespace
