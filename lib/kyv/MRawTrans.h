#pragma once
// The translator of a direct frame port: builds the request frames itself and takes the reply
// frames from the byte stream. Failures are Exception("Timeout") when no reply came, or the
// dump line of a reply of another type.
#include "MBaseTrans.h"

#include <memory>

class TKYVPacket;

class TMRawTrans : public TMBaseTrans {
public:
    using TMBaseTrans::TMBaseTrans;

    void Prepare() override;
    std::string SetValue(uint16_t address, uint16_t id, const std::string& value) override;
    std::string GetValue(uint16_t address, uint16_t id) override;
    TdKYVValues GetAllValues(uint16_t address, bool startOnly) override;
    TKYVValue ReadNextValue(bool& end) override;
    void SendValue(uint16_t address, uint16_t id, const std::string& value) override;

private:
    // A request frame addressed by the module's connection, with the next request identifier.
    std::unique_ptr<TKYVPacket> NewRequest(uint8_t type, uint16_t address, uint16_t id) const;
    std::unique_ptr<TKYVPacket> NewSetRequest(uint16_t address, uint16_t id, const std::string& value) const;
    // Sends the request; it becomes the one whose replies are taken.
    void Send(const TKYVPacket& request);
    // The next non-ACK reply to the last request, skipping late replies to earlier ones, within
    // the read time-out; null when none came.
    std::unique_ptr<TKYVPacket> TakeReply();

    // A reply belongs to a request when it carries the request's ReqID + 1.
    uint16_t ExpectedReplyID = 0;
};
