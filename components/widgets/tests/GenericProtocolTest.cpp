/*
 * Feeds bytes to a TGenericProtocol and checks which of its packets match and what its handlers
 * are given. AddData cuts the bytes into the blocks of a matching packet, a copy is made in which
 * referring blocks are replaced by the blocks of the packet they refer to, and OnPacketReceived
 * gets that copy. The fixture's handler notes the copy's contents at once, because a copy it does
 * not claim is deleted after the call. Further tests cover list names, change events, deletion and
 * destruction. Failures appear as texts in hooks, so tests compare those as well.
 */
#include "GenericProtocol.h"
#include "ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kCannotPublish =
    "Exception Error => Cannot create FinalDataPacket => [TGenericProtocol::vPacketReceived]";

// A packet as its copy was handed to OnPacketReceived: name and "block=bytes" in order.
struct Published {
    // Good for comparing addresses; it may be dereferenced after the handler only if keepCopies
    // was set.
    TGPDataPacket* copy;
    std::string name;
    std::vector<std::string> blocks;
};

// Puts the raw bytes after the equals sign, so a control byte stays a single character: "STX=\x02"
// is five characters long.
std::vector<std::string> BlockTexts(const TGPDataPacket& packet)
{
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < packet.u32GetBlockCount(); ++i) {
        const TGPDataBlock* block = packet.pGetBlock(i);
        texts.push_back(block->strGetBlockName() + "=" + block->vstrGetBlockData().strGetString());
    }
    return texts;
}

struct GenericProtocol : testing::Test {
    GenericProtocol()
    {
        protocol.OnPacketReceived = [this](TGPDataPacket* copy, bool& deletePacket) {
            // The texts are taken here, while the copy certainly exists, so tests can read them
            // after it is gone.
            published.push_back({copy, copy->strGetPacketName(), BlockTexts(*copy)});
            if (keepCopies) {
                // Clearing the flag hands the copy to the test. Without it the protocol would
                // delete the copy as well as the unique_ptr in kept.
                deletePacket = false;
                kept.emplace_back(copy);
            }
        };
    }

    // Kind 1 framed by the given control bytes.
    TGPDataPacket* Framed(const std::string& name, const std::string& stx, const std::string& etx)
    {
        // The frame bytes are set on the packet's static blocks, which AddData then looks for;
        // DATA takes what lies between them.
        TGPDataPacket* packet = protocol.CreatePacket(name, gptStxDataEtx);
        packet->pGetBlock("STX")->vSetBlockData(TValueString(stx));
        packet->pGetBlock("ETX")->vSetBlockData(TValueString(etx));
        return packet;
    }

    // The order of these three members matters: the hooks are in place before the protocol is
    // built and stay until it has been destroyed.
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope{hooks};
    TGenericProtocol protocol{nullptr};
    std::vector<Published> published;
    bool keepCopies = false;
    std::vector<std::unique_ptr<TGPDataPacket>> kept;
};

TEST_F(GenericProtocol, EveryMatchingPacketFiresInListOrderWithItsOwnCopy)
{
    // Must be set before the first AddData. Keeping the copies alive also makes the address checks
    // meaningful, since a deleted copy's address could be given to the next one.
    keepCopies = true;
    TGPDataPacket* first = Framed("first", "\x02", "\x03");
    protocol.CreatePacket("custom", gptCustom);
    TGPDataPacket* second = Framed("second", "\x02", "\x03");
    Framed("other", "<", ">");

    // The literal is split because a and b are hex digits: written in one piece, \x02ab would be
    // read as a single escape.
    protocol.AddData("\x02" "ab\x03");
    // Two of the four packets match: "custom" takes no data, and "other" expects different frame
    // bytes.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].name, "first");
    EXPECT_EQ(published[1].name, "second");
    const std::vector<std::string> blocks{"STX=\x02", "DATA=ab", "ETX=\x03"};
    EXPECT_EQ(published[0].blocks, blocks);
    EXPECT_EQ(published[1].blocks, blocks);
    EXPECT_NE(published[0].copy, published[1].copy);
    EXPECT_NE(published[0].copy, first);
    EXPECT_NE(published[1].copy, second);

    // The kept copies are the user's: a new reception changes neither them nor their blocks.
    protocol.AddData("\x02" "cd\x03");
    EXPECT_EQ(BlockTexts(*kept[0]), blocks);
    // The packet in the list holds the bytes of the latest reception, unlike the kept copy.
    EXPECT_EQ(BlockTexts(*first), (std::vector<std::string>{"STX=\x02", "DATA=cd", "ETX=\x03"}));
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GenericProtocol, CopiesLeftToBeDeletedAreDestroyedAfterTheHandler)
{
    Framed("p", "\x02", "\x03");
    // No split is needed here, as x is not a hex digit and ends the escape by itself.
    protocol.AddData("\x02x\x03");
    protocol.AddData("\x02y\x03");
    ASSERT_EQ(published.size(), 2u); // the leak checker proves the copies went
    EXPECT_EQ(published[1].blocks[1], "DATA=y");
}

TEST_F(GenericProtocol, WithoutAHandlerDataIsStillCut)
{
    protocol.OnPacketReceived = nullptr;
    TGPDataPacket* packet = Framed("p", "\x02", "\x03");
    protocol.AddData("\x02zz\x03");
    // Reads the listed packet itself, because without a handler there is no copy to look at.
    EXPECT_EQ(packet->pGetBlock("DATA")->vstrGetBlockData().strGetString(), "zz");
}

TEST_F(GenericProtocol, UndefinedPacketsMatchEverythingAndCustomOnesNothing)
{
    protocol.CreatePacket("empty", gptUndefined);
    protocol.CreatePacket("custom", gptCustom);
    protocol.AddData("anything");
    protocol.AddData("more");
    // Two receptions give two texts, both from the packet without blocks: it is tried each time
    // and fails on its block count of 0. The custom packet adds none.
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>(2, "Exception Error => Cannot set PacketData "
                                                          "(DataBlockCount:0) => [__fastcall "
                                                          "TGPDataPacket::vSetPacketData]"));
    EXPECT_TRUE(published.empty());
}

TEST_F(GenericProtocol, ReferencesAreReplacedByTheReferredPacketsBlocks)
{
    // Custom, so that AddData leaves it alone (it has no static block and would match anything).
    TGPDataPacket* inner = protocol.CreatePacket("inner", gptCustom);
    inner->pAddBlock("HEAD")->vSetBlockData(TValueString("h"));
    inner->pAddBlock("BODY")->vSetBlockData(TValueString("b"));
    TGPDataPacket* outer = Framed("outer", "\x02", "\x03");
    outer->pGetBlock("DATA")->vSetReferencePacket(inner);

    protocol.AddData("\x02" "data\x03");
    // The inner packet's blocks come with what they hold now, not with the bytes cut for DATA.
    ASSERT_EQ(published.size(), 1u);
    const auto seen = published[0].blocks;
    // Three outer blocks, less DATA, plus the two inner ones make four. The bytes "data" appear
    // nowhere in the copy.
    EXPECT_EQ(seen, (std::vector<std::string>{"STX=\x02", "HEAD=h", "BODY=b", "ETX=\x03"}));

    // The caller supplies the packet to be filled and deletes it afterwards. Calling the
    // flattening directly must give the same blocks as the reception did.
    TGPDataPacket* flat = new TGPDataPacket();
    EXPECT_TRUE(protocol.CreateCompleteDataPacket(flat, outer));
    EXPECT_EQ(BlockTexts(*flat), seen);
    for (uint32_t i = 0; i < flat->u32GetBlockCount(); ++i)
        EXPECT_FALSE(flat->pGetBlock(i)->bHasReferencePacket());
    delete flat;
}

// Each row wires the references differently, but the result is the same: the outer packet matches
// the data, then its copy is refused, so one message appears and the handler stays silent.
TEST_F(GenericProtocol, RefusedFlatteningShowsTheMessageAndFiresNothing)
{
    const struct {
        const char* name;
        std::function<void(TGPDataPacket* outer, TGPDataPacket* inner)> wire;
    } rows[] = {
        {"two blocks referring to one packet",
         [](TGPDataPacket* outer, TGPDataPacket* inner) {
             // There is no loop here; a second reference to the same packet is enough for the
             // refusal.
             outer->pGetBlock("STX")->vSetReferencePacket(inner);
             outer->pGetBlock("ETX")->vSetReferencePacket(inner);
         }},
        {"a packet referring to itself",
         [](TGPDataPacket* outer, TGPDataPacket*) { outer->pGetBlock("DATA")->vSetReferencePacket(outer); }},
        {"a loop through another packet",
         [](TGPDataPacket* outer, TGPDataPacket* inner) {
             // DATA leads to inner, and its block X leads back to outer, so following the
             // references would not end.
             outer->pGetBlock("DATA")->vSetReferencePacket(inner);
             inner->pGetBlock("X")->vSetReferencePacket(outer);
         }},
    };
    for (const auto& row : rows) {
        // Fresh hooks for each row keep the text of one row out of the comparison for the next.
        auto rowHooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction rowScope{rowHooks};
        TGenericProtocol local{nullptr};
        int fired = 0;
        local.OnPacketReceived = [&fired](TGPDataPacket*, bool&) { ++fired; };
        TGPDataPacket* inner = local.CreatePacket("inner", gptCustom);
        // The block X exists for the loop row, which hangs its reference on it; the other rows
        // leave it alone.
        inner->pAddBlock("X");
        TGPDataPacket* outer = local.CreatePacket("outer", gptStxDataEtx);
        outer->pGetBlock("STX")->vSetBlockData(TValueString("\x02"));
        outer->pGetBlock("ETX")->vSetBlockData(TValueString("\x03"));
        row.wire(outer, inner);

        local.AddData("\x02q\x03");
        EXPECT_EQ(fired, 0) << row.name;
        EXPECT_EQ(rowHooks->Texts(), std::vector<std::string>{kCannotPublish}) << row.name;
    }
}

TEST_F(GenericProtocol, PacketListNamesAndEvents)
{
    int listChanges = 0;
    std::vector<std::string> changedPackets;
    protocol.OnPacketListChanged = [&listChanges] { ++listChanges; };
    protocol.OnDataPacketChanged = [&changedPackets](TGPDataPacket* p) { changedPackets.push_back(p->strGetPacketName()); };

    TGPDataPacket* first = protocol.CreatePacket("same", gptStxData);
    TGPDataPacket* second = protocol.CreatePacket("same", gptDataEtx);
    TGPDataPacket* unnamed = protocol.CreatePacket("", gptUndefined);
    TDynamicList<TGPDataPacket>& list = *protocol.pGetPacketList();
    EXPECT_EQ(list.u32GetCount(), 3u);
    EXPECT_NE(first, second);
    // A name may occur twice in the list, and a lookup by name then finds the packet added first.
    EXPECT_EQ(list.pGet("same"), first);
    EXPECT_EQ(list.pGetAt(2), unnamed);
    // The packet stays unnamed, but the list makes up a key for its entry.
    EXPECT_FALSE(list.pGetItem(2)->strName.empty());
    EXPECT_EQ(listChanges, 3);

    second->vSetPacketName("renamed");
    second->vSetPacketType(gptStxDataEtx);
    // One entry for the name and one for the type. Both read "renamed" because the handler sees
    // the packet after the change.
    EXPECT_EQ(changedPackets, (std::vector<std::string>{"renamed", "renamed"}));

    // A packet put into the list by someone else gets the component's hooks from the list change.
    auto* foreign = new TGPDataPacket("foreign", gptUndefined);
    list.strAdd(foreign, "foreign");
    foreign->vSetPacketName("foreign2");
    EXPECT_EQ(changedPackets.back(), "foreign2");
    // Three creations and the direct add make four; renaming a packet does not count as a list
    // change.
    EXPECT_EQ(listChanges, 4);
}

TEST_F(GenericProtocol, DestructionFiresNoListChange)
{
    int listChanges = 0;
    {
        TGenericProtocol local{nullptr};
        local.OnPacketListChanged = [&listChanges] { ++listChanges; };
        TGPDataPacket* a = local.CreatePacket("a", gptStxDataEtx);
        TGPDataPacket* b = local.CreatePacket("b", gptStxDataEtx);
        // The two packets refer to each other, so whichever goes first is still referred to by the
        // one left.
        a->pGetBlock("DATA")->vSetReferencePacket(b);
        b->pGetBlock("DATA")->vSetReferencePacket(a);
    }
    // Both changes come from the two CreatePacket calls; leaving the block adds none.
    EXPECT_EQ(listChanges, 2);
}

TEST_F(GenericProtocol, AReferredPacketDeletedLeavesTheReferringBlockPlain)
{
    TGPDataPacket* inner = protocol.CreatePacket("inner", gptUndefined);
    inner->pAddBlock("IN");
    TGPDataPacket* outer = Framed("outer", "\x02", "\x03");
    outer->pGetBlock("DATA")->vSetReferencePacket(inner);

    // inner was created first and so has index 0. The pointer is not valid after this call.
    ASSERT_TRUE(DeletePacketItem(*protocol.pGetPacketList(), 0));
    EXPECT_FALSE(outer->pGetBlock("DATA")->bHasReferencePacket());
    protocol.AddData("\x02" "after\x03");
    ASSERT_EQ(published.size(), 1u);
    // With its reference gone, DATA is filled from the received bytes again and no longer stands
    // for the blocks of inner.
    EXPECT_EQ(published[0].blocks, (std::vector<std::string>{"STX=\x02", "DATA=after", "ETX=\x03"}));
}

TEST_F(GenericProtocol, FileStubsReportNothingDone)
{
    EXPECT_FALSE(protocol.LoadPacketFromFile("/nonexistent/p.gpp"));
    EXPECT_FALSE(protocol.SavePacketToFile("/nonexistent/p.gpp", ""));
    EXPECT_FALSE(protocol.bFastCC(nullptr));
}

TEST_F(GenericProtocol, PacketAndBlockEventsSwitchForAllPackets)
{
    TGPDataPacket* packet = Framed("p", "\x02", "\x03");
    protocol.DisablePacketEvents();
    protocol.AddData("\x02x\x03");
    EXPECT_TRUE(published.empty());
    protocol.EnablePacketEvents();
    protocol.AddData("\x02x\x03");
    // Data received while events are off is not delivered later: of the two receptions, the second
    // alone is published.
    EXPECT_EQ(published.size(), 1u);

    int blockChanges = 0;
    // This handler sits on the packet itself, yet the switch on the component governs it too.
    packet->OnBlockChanged = [&blockChanges](TGPDataPacket*, TGPDataBlock*) { ++blockChanges; };
    protocol.DisableBlockEvents();
    packet->pGetBlock("DATA")->vClearData();
    protocol.EnableBlockEvents();
    packet->pGetBlock("DATA")->vClearData();
    // The same call is made twice, once with events off and once with them on, and the second one
    // counts.
    EXPECT_EQ(blockChanges, 1);
}

} // namespace
