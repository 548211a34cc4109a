#pragma once
// One packet definition of a generic protocol: a name, a kind and an ordered list of blocks. It
// tells whether offered bytes are one of its packets (every static block's bytes occur in them),
// cuts the bytes from the front into its blocks, and reports through its hooks.
// Main thread only: hooks fire synchronously inside the operation that caused them. Errors are
// shown with ShowErrorMessage and the operation goes on; nothing is thrown. Name clashes are
// answered by results (null or false).
#include "DynamicList.h"
#include "GPDataBlock.h"
#include "GenericProtocolTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class TGPDataPacket {
public:
    // No blocks, kind Undefined.
    TGPDataPacket();
    // Builds the kind's default blocks; fires no hook.
    TGPDataPacket(const std::string& name, TdGeneralPacketType kind);
    ~TGPDataPacket();
    TGPDataPacket(const TGPDataPacket&) = delete;
    TGPDataPacket& operator=(const TGPDataPacket&) = delete;

    void vSetPacketName(const std::string& name);
    const std::string& strGetPacketName() const { return strName; }
    // Replaces every block by the kind's default blocks.
    void vSetPacketType(TdGeneralPacketType kind);
    TdGeneralPacketType tdGetPacketType() const { return tdKind; }

    // Null, changing nothing, when a block of that name exists.
    TGPDataBlock* pAddBlock(const std::string& name);
    // Adds a copy of block under its name; false when the packet holds that name already.
    bool bAddBlockCopy(const TGPDataBlock* block);
    bool bDeleteBlock(const std::string& name);
    // Renames the first block of that name together with its key in the packet; false when there
    // is no such block or another block holds the new name.
    bool bRenameBlock(const std::string& name, const std::string& newName);
    void vClearBlocks();
    uint32_t u32GetBlockCount() const { return blocks.u32GetCount(); }
    // Null for an index at or past the count.
    TGPDataBlock* pGetBlock(uint32_t index) const { return blocks.pGetAt(index); }
    // The first block of that name, or null.
    TGPDataBlock* pGetBlock(const std::string& name) const { return blocks.pGet(name); }

    void vEnablePacketEvents() { bEventsOn = true; }
    void vDisablePacketEvents() { bEventsOn = false; }
    void vEnableBlockEvents();
    void vDisableBlockEvents();

    // Cuts data into the blocks when it matches; the result is whether it matched.
    bool bAddData(const std::string& data);
    bool bMatchesData(const std::string& data) const;
    // Cuts data from the front into the blocks, then fires OnPacketReceived; bytes left over are
    // dropped, blocks past the end of data stay empty.
    void vSetPacketData(const std::string& data);
    // The bytes that blocks index .. last hold; for an index past the blocks or at the last block
    // it shows an error as well.
    uint32_t u32GetLengthBeforeDataBlock(uint32_t index) const;

    // Clears every block's reference to this packet, so none is left pointing at it when it goes.
    void vClearReferencesTo(const TGPDataPacket* packet);

    // Fired with the packet after data was cut into its blocks.
    std::function<void(TGPDataPacket*)> OnPacketReceived;
    // Fired with the packet after its name, kind or block layout changed.
    std::function<void(TGPDataPacket*)> OnPacketChanged;
    // Fired with the packet and the block when one of its blocks changed.
    std::function<void(TGPDataPacket*, TGPDataBlock*)> OnBlockChanged;

private:
    void vUpdateBlocks();
    void vRelayBlockChange(TGPDataBlock* block);
    TGPDataBlock* pAdopt(TGPDataBlock* block, const std::string& name);
    // Bytes that blocks index .. last hold, without messages.
    uint32_t u32BytesFrom(uint32_t index) const;
    // How many bytes block index takes from the remaining count.
    int64_t i64BytesToTake(uint32_t index, int64_t remaining) const;

    TDynamicList<TGPDataBlock> blocks{"DataBlocks"};
    TdGeneralPacketType tdKind = gptUndefined;
    std::string strName;
    bool bEventsOn = true;
};

// Deleting a packet from a list first clears every block reference to it in the list's packets,
// so no block is left pointing at a freed packet. False for an index past the list.
bool DeletePacketItem(TDynamicList<TGPDataPacket>& packets, uint32_t index);
// Deletes every packet of the list, references first.
void ClearPacketItems(TDynamicList<TGPDataPacket>& packets);
