/*
 * Offers incoming bytes to a list of packet definitions and publishes each match as a flattened
 * copy. AddData feeds the packets; a packet that matches calls back into vPacketReceived, which
 * builds a temporary packet through bFlatten and passes it to the user's handler, all within the
 * same call. The callbacks set by vHookPacket tie packets to this object, so a packet needs them
 * before its events can get through. ShowPacketEditor lends the list and some of these callbacks
 * to the editor and puts them back afterwards.
 */
#include "GenericProtocol.h"

#include "GenericProtocolEditor.h"
#include "TiraxBase.h"

#include <algorithm>
#include <memory>

TGenericProtocol::TGenericProtocol(QObject* owner) : QObject(owner), packets(new TDynamicList<TGPDataPacket>("Packets"))
{
    packets->OnChange = [this] { vPacketListChanged(); };
}

TGenericProtocol::~TGenericProtocol()
{
    // List events go off first, so that emptying the list does not call vPacketListChanged on an
    // object being destroyed.
    packets->bEventsOn = 0;
    ClearPacketItems(*packets);
    delete packets;
}

void TGenericProtocol::vHookPacket(TGPDataPacket* packet)
{
    packet->OnPacketChanged = [this](TGPDataPacket* changed) { vDataPacketChanged(changed); };
    packet->OnPacketReceived = [this](TGPDataPacket* received) { vPacketReceived(received); };
}

void TGenericProtocol::vHookAllPackets()
{
    // Runs after each list change, so packets added straight to the list get their callbacks too.
    // Setting them again on a hooked packet only replaces them with equal ones.
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i)
        if (TGPDataPacket* packet = packets->pGetAt(i))
            vHookPacket(packet);
}

TGPDataPacket* TGenericProtocol::CreatePacket(const std::string& name, TdGeneralPacketType kind)
{
    auto* packet = new TGPDataPacket(name, kind);
    // Hooked before it joins the list, so the callbacks are in place even while list events are
    // off.
    vHookPacket(packet);
    packets->strAdd(packet, name);
    return packets->pGetAt(packets->u32GetCount() - 1);
}

void TGenericProtocol::AddData(const std::string& data)
{
    // A handler that creates packets does not get them offered this data.
    const uint32_t count = packets->u32GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        TGPDataPacket* packet = packets->pGetAt(i);
        if (packet && packet->tdGetPacketType() != gptCustom)
            packet->bAddData(data);
    }
}

void TGenericProtocol::vPacketListChanged()
{
    vHookAllPackets();
    if (OnPacketListChanged)
        OnPacketListChanged();
}

void TGenericProtocol::vDataPacketChanged(TGPDataPacket* packet)
{
    if (OnDataPacketChanged)
        OnDataPacketChanged(packet);
}

void TGenericProtocol::vPacketReceived(TGPDataPacket* packet)
{
    if (!OnPacketReceived)
        return;
    // The constructor gives the copy default blocks; they are cleared so that it holds only what
    // bFlatten adds.
    auto copy = std::make_unique<TGPDataPacket>(packet->strGetPacketName(), packet->tdGetPacketType());
    copy->vClearBlocks();
    copy->vDisablePacketEvents();
    copy->vDisableBlockEvents();
    // Set again for each packet, as the previous handler may have left it false.
    bDeletePacket = true;
    TGPDataPacket* published = copy.get();
    if (bCreatePublishedPacket(published, packet))
        OnPacketReceived(published, bDeletePacket);
    else
        TiraxBase::ShowErrorMessage(
            "Exception Error => Cannot create FinalDataPacket => [TGenericProtocol::vPacketReceived]");
    if (!bDeletePacket)
        copy.release(); // the handler owns it now
}

bool TGenericProtocol::bCreatePublishedPacket(TGPDataPacket*& destination, TGPDataPacket* source)
{
    std::vector<const TGPDataPacket*> path;
    return bFlatten(destination, source, path);
}

bool TGenericProtocol::CreateCompleteDataPacket(TGPDataPacket*& destination, TGPDataPacket* source)
{
    return bCreatePublishedPacket(destination, source);
}

bool TGenericProtocol::bFlatten(TGPDataPacket* destination, const TGPDataPacket* source,
                                std::vector<const TGPDataPacket*>& path)
{
    // A packet that refers back to one being flattened would never end.
    if (std::find(path.begin(), path.end(), source) != path.end())
        return false;
    // The path holds only the packets now being expanded, not all those seen. With blocks h, r, t
    // where r refers to a packet of x and y, the destination gets h, x, y, t.
    path.push_back(source);
    for (uint32_t i = 0; i < source->u32GetBlockCount(); ++i) {
        const TGPDataBlock* block = source->pGetBlock(i);
        const bool added = block->bHasReferencePacket()
                               ? bFlatten(destination, block->pGetReferencePacket(), path)
                               : destination->bAddBlockCopy(block);
        if (!added)
            return false;
    }
    path.pop_back();
    return true;
}

void TGenericProtocol::EnablePacketEvents()
{
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i)
        packets->pGetAt(i)->vEnablePacketEvents();
}

void TGenericProtocol::DisablePacketEvents()
{
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i)
        packets->pGetAt(i)->vDisablePacketEvents();
}

void TGenericProtocol::EnableBlockEvents()
{
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i)
        packets->pGetAt(i)->vEnableBlockEvents();
}

void TGenericProtocol::DisableBlockEvents()
{
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i)
        packets->pGetAt(i)->vDisableBlockEvents();
}

void TGenericProtocol::ShowPacketEditor()
{
    auto editor = std::make_unique<TGenericProtocolEditorForm>(qobject_cast<QWidget*>(parent()));
    editor->vSetPacketList(packets);
    editor->exec();
    // Must come before the callbacks are restored. The editor's destructor releases the list
    // again, and would wipe the restored callbacks if it still held the list.
    editor->vReleasePacketList();
    packets->OnChange = [this] { vPacketListChanged(); };
    for (uint32_t i = 0; i < packets->u32GetCount(); ++i) {
        TGPDataPacket* packet = packets->pGetAt(i);
        vHookPacket(packet);
        packet->OnBlockChanged = nullptr;
    }
}

bool TGenericProtocol::bFastCC(TGPDataPacket*) { return false; }

void TGenericProtocol::vPacketReady(TGPDataPacket*) {}

bool TGenericProtocol::LoadPacketFromFile(const std::string&) { return false; }

bool TGenericProtocol::SavePacketToFile(const std::string&, const std::string&) { return false; }
