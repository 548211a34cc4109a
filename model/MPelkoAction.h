#pragma once
// A Pelko message; it only comes from a file, and executing it expands its packet data without
// sending anything.
#include "MAction.h"

class TMPelkoAction : public TMAction {
public:
    TMPelkoAction();

    // Expands PacketData; the result is neither kept nor sent.
    void Execute(const TMMLogEntry& record, const TMTrigger& trigger) override;
    // PacketData.
    std::string GetDescription() const override;

    const std::string& GetPacketData() const { return OwnText(0); }
    void SetPacketData(const std::string& data) { SetOwnText(0, data); }
};
