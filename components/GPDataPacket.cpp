/*
 * Holds the ordered blocks of one packet layout, tests whether bytes fit it and cuts them into the
 * blocks. bAddData runs bMatchesData first and vSetPacketData after, where i64BytesToTake sizes
 * each block's share. Blocks report changes through a hook that leads to vRelayBlockChange, so the
 * packet must attach it to each block it takes in. bEventsOn silences the packet's own hooks,
 * apart from the switch that each block has. The two list functions at the end clear references
 * between packets before packets are freed.
 */
#include "GPDataPacket.h"

#include "TiraxBase.h"

#include <algorithm>
#include <iterator>
#include <vector>

TGPDataPacket::TGPDataPacket() = default;

TGPDataPacket::TGPDataPacket(const std::string& name, TdGeneralPacketType kind)
{
    bEventsOn = false;
    vSetPacketName(name);
    vSetPacketType(kind);
    bEventsOn = true;
}

TGPDataPacket::~TGPDataPacket()
{
    blocks.bEventsOn = 0;
    blocks.vClear();
}

void TGPDataPacket::vSetPacketName(const std::string& name)
{
    strName = name;
    vUpdateBlocks();
}

namespace {

struct DefaultBlock {
    const char* name;
    TdBlockType type;
    TdBlockDataFormatType format;
    TdBlockDataLengthType lengthType;
};

const DefaultBlock kStx{"STX", btSTX, bfBinary, bltConstant};
const DefaultBlock kEtx{"ETX", btETX, bfBinary, bltConstant};

// The blocks each kind starts with; kinds not listed have none.
const std::vector<DefaultBlock>& DefaultBlocks(TdGeneralPacketType kind)
{
    static const std::vector<DefaultBlock> none;
    // Indexed by the value of TdGeneralPacketType, so the rows must keep that enumeration's order;
    // a kind past the last row gets no blocks.
    static const std::vector<DefaultBlock> table[] = {
        none,
        {kStx, {"DATA", btData, bfAscii, bltVariable}, kEtx},
        {kStx, {"DATA", btData, bfAscii, bltConstant}},
        {{"DATA", btData, bfAscii, bltConstant}, kEtx},
        {kStx, {"DATA LEN", btLength, bfBinary, bltConstant}, {"DATA", btData, bfBinary, bltDefinedByBlock}},
    };
    return kind < std::size(table) ? table[kind] : none;
}

} // namespace

void TGPDataPacket::vSetPacketType(TdGeneralPacketType kind)
{
    if (blocks.u32GetCount() > 0)
        blocks.vClear();
    tdKind = kind;
    for (const DefaultBlock& spec : DefaultBlocks(kind)) {
        // A new block has no hook yet, so the setters below stay silent; vUpdateBlocks attaches it
        // at the end.
        auto* block = new TGPDataBlock(spec.name);
        block->vSetBlockType(spec.type);
        // The type preset already gives STX, ETX and Length blocks their format and length type.
        if (spec.type == btData) {
            block->vSetBlockDataFormatType(spec.format);
            block->vSetBlockDataLengthType(spec.lengthType);
        }
        blocks.strAdd(block, spec.name);
    }
    vUpdateBlocks();
}

void TGPDataPacket::vUpdateBlocks()
{
    // Attaching again just replaces the old hook, so this can run after every change of name or
    // kind.
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
        blocks.pGetAt(i)->OnBlockChanged = [this](TGPDataBlock* block) { vRelayBlockChange(block); };
    if (bEventsOn && OnPacketChanged)
        OnPacketChanged(this);
}

void TGPDataPacket::vRelayBlockChange(TGPDataBlock* block)
{
    // A block change gets out only with both switches on: the block's own in vChanged and the
    // packet's here.
    if (bEventsOn && OnBlockChanged)
        OnBlockChanged(this, block);
}

TGPDataBlock* TGPDataPacket::pAdopt(TGPDataBlock* block, const std::string& name)
{
    block->OnBlockChanged = [this](TGPDataBlock* changed) { vRelayBlockChange(changed); };
    blocks.strAdd(block, name);
    return block;
}

TGPDataBlock* TGPDataPacket::pAddBlock(const std::string& name)
{
    if (blocks.bExists(name))
        return nullptr;
    return pAdopt(new TGPDataBlock(name), name);
}

bool TGPDataPacket::bAddBlockCopy(const TGPDataBlock* block)
{
    const std::string& name = block->strGetBlockName();
    if (blocks.bExists(name))
        return false;
    // The copy does not take over the source's OnBlockChanged, so its changes are reported by this
    // packet alone.
    pAdopt(new TGPDataBlock(block), name);
    return true;
}

bool TGPDataPacket::bDeleteBlock(const std::string& name)
{
    // Compares the list's key, not the block's own name; the two can differ once vSetBlockName was
    // called on the block directly.
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
        if (blocks.pGetItem(i)->strName == name)
            return blocks.bDelete(i);
    return false;
}

bool TGPDataPacket::bRenameBlock(const std::string& name, const std::string& newName)
{
    const TGPDataBlock* holder = blocks.pGet(newName);
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i) {
        TDynamicListItemClass<TGPDataBlock>* item = blocks.pGetItem(i);
        if (item->strName != name)
            continue;
        // Renaming a block to the name it has is allowed, as the holder is then the block itself.
        // With blocks STX and ETX, renaming STX to ETX gives false.
        if (holder && holder != item->pData)
            return false;
        // The key changes before the setter fires the hook, so a handler can already find the
        // block by its new name.
        item->strName = newName;
        item->pData->vSetBlockName(newName);
        return true;
    }
    return false;
}

void TGPDataPacket::vClearBlocks() { blocks.vClear(); }

void TGPDataPacket::vEnableBlockEvents()
{
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
        blocks.pGetAt(i)->vEnableEvents();
}

void TGPDataPacket::vDisableBlockEvents()
{
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
        blocks.pGetAt(i)->vDisableEvents();
}

bool TGPDataPacket::bAddData(const std::string& data)
{
    if (!bMatchesData(data))
        return false;
    vSetPacketData(data);
    return true;
}

bool TGPDataPacket::bMatchesData(const std::string& data) const
{
    // Looks only at whether each static block's bytes occur somewhere in data, not where or in
    // what order; without static blocks, data of any content matches.
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i) {
        const TGPDataBlock* block = blocks.pGetAt(i);
        if (block->tdGetBlockDataType() != bdtStatic)
            continue;
        const std::string bytes = block->vstrGetBlockData().strGetString();
        // Empty static bytes identify nothing, so such a block never passes.
        if (bytes.empty() || data.find(bytes) == std::string::npos)
            return false;
    }
    return true;
}

uint32_t TGPDataPacket::u32BytesFrom(uint32_t index) const
{
    uint32_t total = 0;
    for (uint32_t i = index; i < blocks.u32GetCount(); ++i)
        total += blocks.pGetAt(i)->u32GetBlockDataLength();
    return total;
}

uint32_t TGPDataPacket::u32GetLengthBeforeDataBlock(uint32_t index) const
{
    const uint32_t count = blocks.u32GetCount();
    // The message does not stop the sum: for index 2 of 3 blocks it is shown and the last block's
    // length is still returned.
    if (index > count)
        TiraxBase::ShowErrorMessage("Exception Error => There are no DataBlock[" + NumberToString(int(index)) +
                                    "] (DataBlockCount:+" + NumberToString(int(count)) +
                                    " ) => [__fastcall TGPDataPacket::u32GetLengthBeforeDataBlock]");
    else if (count > 0 && index == count - 1)
        TiraxBase::ShowErrorMessage("Exception Error => There are no DataBlocks after last block => "
                                    "[__fastcall TGPDataPacket::u32GetLengthBeforeDataBlock]");
    return u32BytesFrom(index);
}

int64_t TGPDataPacket::i64BytesToTake(uint32_t index, int64_t remaining) const
{
    const TGPDataBlock* block = blocks.pGetAt(index);
    // For a variable block, vSetPacketData has just emptied the block itself, so the sum from
    // index on covers just the later blocks. With 6 bytes remaining and a following ETX block that
    // holds 1, it takes 5. The difference is negative when the later blocks hold more than
    // remains, hence the signed type.
    switch (block->tdGetBlockType()) {
    case btData:
        if (block->tdGetBlockDataLengthType() == bltVariable)
            // Everything but what the later blocks hold; the last block simply takes the rest.
            return remaining - int64_t(u32BytesFrom(index));
        return block->u32GetBlockDataLength();
    case btLength:
        return block->u32GetBlockDataLength();
    case btSTX:
    case btETX:
        return 1;
    default:
        return 0;
    }
}

void TGPDataPacket::vSetPacketData(const std::string& data)
{
    const uint32_t count = blocks.u32GetCount();
    if (count == 0) {
        TiraxBase::ShowErrorMessage("Exception Error => Cannot set PacketData (DataBlockCount:0) => "
                                    "[__fastcall TGPDataPacket::vSetPacketData]");
        return;
    }
    size_t position = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TGPDataBlock* block = blocks.pGetAt(i);
        // Keeps the clearing and filling from being reported as separate block changes.
        block->vDisableEvents();
        // Must come before i64BytesToTake, which for a variable block would subtract the block's
        // old bytes too.
        if (block->tdGetBlockDataType() != bdtStatic)
            block->vClearData();
        const int64_t remaining = int64_t(data.size() - position);
        const int64_t wanted = i64BytesToTake(i, remaining);
        // Holding taken between 0 and remaining keeps position within data, so the subtraction
        // above cannot wrap and substr cannot throw.
        const size_t taken = wanted <= 0 ? 0 : size_t(std::min(wanted, remaining));
        block->vSetBlockData(TValueString(data.substr(position, taken)));
        position += taken;
        block->vEnableEvents();
    }
    if (bEventsOn && OnPacketReceived)
        OnPacketReceived(this);
}

void TGPDataPacket::vClearReferencesTo(const TGPDataPacket* packet)
{
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i) {
        TGPDataBlock* block = blocks.pGetAt(i);
        if (block->pGetReferencePacket() == packet)
            block->vSetReferencePacket(nullptr);
    }
}

bool DeletePacketItem(TDynamicList<TGPDataPacket>& packets, uint32_t index)
{
    if (index >= packets.u32GetCount())
        return false;
    const TGPDataPacket* doomed = packets.pGetAt(index);
    // Runs before bDelete, while the pointer still names a live packet; the doomed packet's own
    // blocks are covered too.
    for (uint32_t i = 0; i < packets.u32GetCount(); ++i)
        if (TGPDataPacket* packet = packets.pGetAt(i))
            packet->vClearReferencesTo(doomed);
    return packets.bDelete(index);
}

void ClearPacketItems(TDynamicList<TGPDataPacket>& packets)
{
    // All go, so every reference among them goes too.
    for (uint32_t i = 0; i < packets.u32GetCount(); ++i) {
        TGPDataPacket* packet = packets.pGetAt(i);
        // Clears references without comparing them, so those to packets outside this list go too.
        for (uint32_t b = 0; packet && b < packet->u32GetBlockCount(); ++b)
            packet->pGetBlock(b)->vSetReferencePacket(nullptr);
    }
    packets.vClear();
}
