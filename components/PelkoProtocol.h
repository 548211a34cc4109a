#pragma once
// Wraps one Pelko frame record: ParseData reads a received frame text into it and tells OnPacket,
// GetData gives the frame text for what the record holds. Everything runs on the caller's thread;
// nothing raises on a bad frame (the record's command is then 0).
#include "PelkoDataPacket.h"

#include <functional>
#include <string>

class QPlainTextEdit;

class TPelkoProtocol {
public:
    using TPacketEvent = std::function<void(TPelkoProtocol& sender)>;

    TPelkoProtocol();

    // Fires for every ParseData, also when the text was not recognised.
    TPacketEvent OnPacket;
    // A memo a form may hand over; the component never writes to it.
    QPlainTextEdit* DebugMemo = nullptr;

    void ParseData(const std::string& data);
    void ClearData();
    std::string GetData();

    // The parsed fields, and the fields a frame is built from.
    TPelkoDataPacket& Packet() { return FPacket; }
    const TPelkoDataPacket& Packet() const { return FPacket; }

private:
    TPelkoDataPacket FPacket;
};
