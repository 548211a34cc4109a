#pragma once
// One field of a generic protocol packet: its type, how its bytes are kept (static bytes that
// identify the packet, or dynamic bytes received), and the bytes. A block may stand for a whole
// other packet (its reference packet) when a received packet is published.
// Main thread only; the change hook fires synchronously inside the setter that caused it.
#include "GenericProtocolTypes.h"
#include "ValueString.h"

#include <cstdint>
#include <functional>
#include <string>

class TGPDataPacket;

class TGPDataBlock {
public:
    explicit TGPDataBlock(const std::string& name);
    // Copies through the setters, in the order type, format, data type, length type, data, name,
    // so the setters' rules apply to the copy too. The reference packet is copied as it is.
    explicit TGPDataBlock(const TGPDataBlock* source);
    TGPDataBlock(const TGPDataBlock&) = delete;
    TGPDataBlock& operator=(const TGPDataBlock&) = delete;

    void vSetBlockName(const std::string& name);
    const std::string& strGetBlockName() const { return strName; }
    void vSetBlockData(const TValueString& data);
    const TValueString& vstrGetBlockData() const { return vstrData; }
    void vClearData();
    uint32_t u32GetBlockDataLength() const { return vstrData.u32GetLength(); }

    // Presets format, data type and length type for the type and empties the data (Undefined
    // changes nothing but the type).
    void vSetBlockType(TdBlockType type);
    TdBlockType tdGetBlockType() const { return tdType; }
    void vSetBlockDataFormatType(TdBlockDataFormatType format);
    TdBlockDataFormatType tdGetBlockDataFormatType() const { return tdFormat; }
    // Only a Data block chooses between Dynamic and Static; a Length block is always Dynamic and
    // any other block always Static.
    void vSetBlockDataType(TdBlockDataType dataType);
    TdBlockDataType tdGetBlockDataType() const { return tdDataType; }
    // Only a dynamic Data block takes the length type; any other block is Constant.
    void vSetBlockDataLengthType(TdBlockDataLengthType lengthType);
    TdBlockDataLengthType tdGetBlockDataLengthType() const { return tdLengthType; }

    // Not owned; fires nothing.
    void vSetReferencePacket(TGPDataPacket* packet) { pReferencePacket = packet; }
    TGPDataPacket* pGetReferencePacket() const { return pReferencePacket; }
    bool bHasReferencePacket() const { return pReferencePacket != nullptr; }

    void vEnableEvents() { bEventsOn = true; }
    void vDisableEvents() { bEventsOn = false; }
    bool bEventsEnabled() const { return bEventsOn; }

    // Called with the block after every setter except the reference's, while events are on.
    std::function<void(TGPDataBlock*)> OnBlockChanged;

private:
    void vChanged();

    TGPDataPacket* pReferencePacket = nullptr;
    TdBlockType tdType = btUndefined;
    TdBlockDataFormatType tdFormat = bfUndefined;
    TdBlockDataType tdDataType = bdtUndefined;
    TdBlockDataLengthType tdLengthType = bltUndefined;
    TValueString vstrData;
    std::string strName;
    bool bEventsOn = true;
};
