#pragma once
// A user-defined packet protocol as a component: a list of packet definitions that incoming data
// is offered to; every packet that recognises the data is filled from it and handed to the user
// as a flattened copy through OnPacketReceived. The packets are edited in the protocol editor.
// Main thread only: AddData runs on the caller's thread and every event fires inside it; a caller
// that reads on another thread hands the data over first. Failures are shown with
// ShowErrorMessage; nothing is thrown.
#include "DynamicList.h"
#include "GPDataPacket.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class TGenericProtocol : public QObject {
    Q_OBJECT
public:
    explicit TGenericProtocol(QObject* owner);
    // Deletes every packet without firing OnPacketListChanged.
    ~TGenericProtocol() override;

    // Adds a packet of that kind with its default blocks under name (names need not be unique;
    // an empty one gets a generated list name) and returns it.
    TGPDataPacket* CreatePacket(const std::string& name, TdGeneralPacketType kind);
    // Offers data to every packet but custom ones, in list order; each that matches is cut and
    // reported.
    void AddData(const std::string& data);

    void vPacketListChanged();
    void vDataPacketChanged(TGPDataPacket* packet);
    // Publishes a flattened copy of the received packet through OnPacketReceived.
    void vPacketReceived(TGPDataPacket* packet);
    // Copies the blocks of source into destination in order, a block with a reference packet
    // replaced by that packet's blocks. False at the first block name destination already holds,
    // and for a reference loop; the copies made so far stay.
    bool bCreatePublishedPacket(TGPDataPacket*& destination, TGPDataPacket* source);
    bool CreateCompleteDataPacket(TGPDataPacket*& destination, TGPDataPacket* source);

    void EnablePacketEvents();
    void DisablePacketEvents();
    void EnableBlockEvents();
    void DisableBlockEvents();

    // Edits the packets in the protocol editor, modally.
    void ShowPacketEditor();

    bool bFastCC(TGPDataPacket* packet);
    void vPacketReady(TGPDataPacket* packet);
    // No file format for packet definitions exists: both answer false and touch no file.
    bool LoadPacketFromFile(const std::string& fileName);
    bool SavePacketToFile(const std::string& fileName, const std::string& second);

    TDynamicList<TGPDataPacket>* pGetPacketList() const { return packets; }

    // The handler may set deletePacket to false to keep (and own) the copy.
    std::function<void(TGPDataPacket* packet, bool& deletePacket)> OnPacketReceived;
    // Never fired.
    std::function<void(TGPDataPacket* packet, bool& deletePacket)> OnPacketReady;
    std::function<void()> OnPacketListChanged;
    std::function<void(TGPDataPacket* packet)> OnDataPacketChanged;
    // Never fired.
    std::function<void(TGPDataPacket* packet, TGPDataBlock* block)> OnBlockChanged;

private:
    void vHookPacket(TGPDataPacket* packet);
    void vHookAllPackets();
    bool bFlatten(TGPDataPacket* destination, const TGPDataPacket* source,
                  std::vector<const TGPDataPacket*>& path);

    TDynamicList<TGPDataPacket>* packets;
    bool bDeletePacket = true;
};
