/*
 * Exchanges request and reply frames through the module. Requests come from NewRequest or
 * NewSetRequest, and Send notes the reply identifier to expect before the frame goes out.
 * TakeReply then accepts only frames with that identifier, so a second Send gives up the replies
 * still due to the first. A read-all is one request with many replies, which GetAllValues collects
 * itself or leaves to ReadNextValue.
 */
#include "MRawTrans.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "KYVPacket.h"

#include <chrono>

namespace {

// Accepts null, so a time-out and a frame of another type fail the same check.
bool IsValueFrame(const TKYVPacket* packet)
{
    return packet && packet->Type == ptVALUE;
}

// SETVAL and VALUE frames hold the identifier in their parameter record; for other types it is
// read from the frame itself.
uint16_t ParameterIdOf(const TKYVPacket& packet)
{
    const bool hasRecord = packet.Type == ptSETVAL || packet.Type == ptVALUE;
    return hasRecord ? packet.GetParameter()->GetID() : packet.GetParameterID();
}

// A VALUE frame's value; the default value for a frame of another type.
TKYVValue ValueOf(const TKYVPacket& packet)
{
    if (!IsValueFrame(&packet))
        return TKYVValue();
    return TKYVValue(packet.GetParameter()->GetID(), packet.GetParameter()->GetValue());
}

[[noreturn]] void RaiseForReply(const TKYVPacket* reply)
{
    throw Exception(reply ? reply->GetText() : "Timeout");
}

std::string ValueTextOrRaise(const TKYVPacket* reply)
{
    if (!IsValueFrame(reply))
        RaiseForReply(reply);
    return reply->GetParameter()->GetValue();
}

} // namespace

void TMRawTrans::Prepare()
{
    Log("Preparing RAW mode communication");
}

std::unique_ptr<TKYVPacket> TMRawTrans::NewRequest(uint8_t type, uint16_t address, uint16_t id) const
{
    const TKYVConnection& c = Module->Connection;
    auto packet = std::make_unique<TKYVPacket>();
    packet->SetType(type);
    packet->SetParameterID(id);
    // In cmOwn mode both addresses are 0. Otherwise, with MasterAddress 5, a request to 12 gets
    // destination 12 and source 5, while one to address 0 gets source 0 as well.
    const bool own = c.ConnectionMode == cmOwn;
    packet->SetDAddr(own ? 0 : address);
    packet->SetSAddr(own || address == 0 ? 0 : c.MasterAddress);
    packet->SetReqID(Module->NextReqID());
    packet->FType = c.Online ? 1 : 0;
    return packet;
}

std::unique_ptr<TKYVPacket> TMRawTrans::NewSetRequest(uint16_t address, uint16_t id, const std::string& value) const
{
    // The value is converted once the record knows its identifier, hence type and id first.
    std::unique_ptr<TKYVPacket> packet = NewRequest(ptSETVAL, address, id);
    packet->GetParameter()->SetValue(value);
    return packet;
}

void TMRawTrans::Send(const TKYVPacket& request)
{
    // The cast makes the number wrap: request 65535 expects reply 0.
    ExpectedReplyID = static_cast<uint16_t>(request.GetReqID() + 1);
    Module->SendPacket(request);
}

std::unique_ptr<TKYVPacket> TMRawTrans::TakeReply()
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole loop, so skipped late replies cannot prolong the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(Module->Connection.Timeout);
    for (;;) {
        // Rounding up keeps a remaining 0.4 ms as 1 ms; cutting it off would give 0 and end the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        std::unique_ptr<TKYVPacket> reply = Module->ReceiveNonAckPacket(static_cast<int>(left));
        if (!reply || reply->GetReqID() == ExpectedReplyID)
            return reply;
        // A late reply to an earlier request that timed out: never this request's answer.
        Log("Ignored reply to another request: " + reply->GetText());
    }
}

void TMRawTrans::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    // The reply is not taken here. If one arrives later, the next request's TakeReply skips it,
    // because its identifier no longer matches.
    Send(*NewSetRequest(address, id, value));
}

std::string TMRawTrans::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    Send(*NewSetRequest(address, id, value));
    return ValueTextOrRaise(TakeReply().get());
}

std::string TMRawTrans::GetValue(uint16_t address, uint16_t id)
{
    const std::unique_ptr<TKYVPacket> request = NewRequest(ptGETVAL, address, id);
    std::unique_ptr<TKYVPacket> reply;
    // A failed link leaves reply null and so ends as "Timeout" below. SetValue has no such catch
    // and lets the link's own exception through.
    try {
        Send(*request);
        reply = TakeReply();
    } catch (const Exception&) {
        // A link that fails counts as no reply.
    }
    return ValueTextOrRaise(reply.get());
}

TdKYVValues TMRawTrans::GetAllValues(uint16_t address, bool startOnly)
{
    const std::unique_ptr<TKYVPacket> request = NewSetRequest(address, KYV_READ_ALL_ID, "True");
    std::unique_ptr<TKYVPacket> reply;
    try {
        Send(*request);
        reply = TakeReply();
    } catch (const Exception&) {
        // A link that fails counts as no reply.
    }
    TdKYVValues values;
    if (startOnly)
        return values;
    if (!IsValueFrame(reply.get()) || reply->GetParameter()->GetValue() != "True")
        RaiseForReply(reply.get());
    // Every frame of the list carries the same reply identifier, and each wait gets a full
    // time-out. The end-of-list entry is stored before the loop stops; a time-out also ends the
    // list, keeping what was read.
    while (std::unique_ptr<TKYVPacket> next = TakeReply()) {
        values.push_back(ValueOf(*next));
        if (ParameterIdOf(*next) == KYV_END_OF_LIST_ID)
            break;
    }
    return values;
}

TKYVValue TMRawTrans::ReadNextValue(bool& end)
{
    const std::unique_ptr<TKYVPacket> reply = TakeReply();
    if (!reply) {
        end = true;
        return TKYVValue();
    }
    // The end entry is still returned as a value, so the caller must look at end as well as at the
    // result.
    end = ParameterIdOf(*reply) == KYV_END_OF_LIST_ID;
    return ValueOf(*reply);
}
