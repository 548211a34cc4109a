/*
 * Keeps a block's type, data type, length type and bytes consistent by letting a setter adjust the
 * fields that depend on it. The type decides which data types are allowed, and both decide the
 * length type, so set them in that order and the bytes last. Each setter here ends in vChanged,
 * which calls the hook.
 */
#include "GPDataBlock.h"

TGPDataBlock::TGPDataBlock(const std::string& name) : strName(name) {}

TGPDataBlock::TGPDataBlock(const TGPDataBlock* source) : pReferencePacket(source->pReferencePacket)
{
    bEventsOn = false;
    // Setting the type resets format and bytes, and setting the data type of a Data block resets
    // length type and bytes, so another order would lose copied values.
    vSetBlockType(source->tdType);
    vSetBlockDataFormatType(source->tdFormat);
    vSetBlockDataType(source->tdDataType);
    vSetBlockDataLengthType(source->tdLengthType);
    vSetBlockData(source->vstrData);
    vSetBlockName(source->strName);
    bEventsOn = true;
}

void TGPDataBlock::vChanged()
{
    if (bEventsOn && OnBlockChanged)
        OnBlockChanged(this);
}

void TGPDataBlock::vSetBlockName(const std::string& name)
{
    strName = name;
    vChanged();
}

void TGPDataBlock::vSetBlockData(const TValueString& data)
{
    vstrData = data;
    vChanged();
}

void TGPDataBlock::vClearData()
{
    vstrData = TValueString();
    vChanged();
}

void TGPDataBlock::vSetBlockType(TdBlockType type)
{
    tdType = type;
    switch (type) {
    case btData:
        tdDataType = bdtDynamic;
        tdLengthType = bltVariable;
        break;
    case btSTX:
    case btETX:
        tdDataType = bdtStatic;
        tdLengthType = bltConstant;
        break;
    case btLength:
        tdDataType = bdtDynamic;
        tdLengthType = bltConstant;
        break;
    default:
        vChanged();
        return;
    }
    tdFormat = bfBinary;
    vstrData = TValueString();
    vChanged();
}

void TGPDataBlock::vSetBlockDataFormatType(TdBlockDataFormatType format)
{
    tdFormat = format;
    vChanged();
}

void TGPDataBlock::vSetBlockDataType(TdBlockDataType dataType)
{
    if (tdType == btData) {
        if (dataType == bdtDynamic || dataType == bdtStatic) {
            tdDataType = dataType;
            // Even choosing the data type the block already has drops the bytes and turns
            // bltVariable into bltConstant.
            tdLengthType = bltConstant;
            vstrData = TValueString();
        }
    } else if (tdType == btLength) {
        tdDataType = bdtDynamic;
    } else {
        tdDataType = bdtStatic;
    }
    vChanged();
}

void TGPDataBlock::vSetBlockDataLengthType(TdBlockDataLengthType lengthType)
{
    tdLengthType = (tdType == btData && tdDataType != bdtStatic) ? lengthType : bltConstant;
    vChanged();
}
