/*
 * Runs a local TCP server that turns incoming bytes into packets, records each as a plain struct
 * and writes back what the responder returns. The server's callback runs Serve, which appends to
 * the request list while a test uses the public methods. One mutex guards the responder, the
 * client pointer and the requests, and a condition variable wakes a test waiting for a count.
 * Requests that arrive before a responder is set are recorded but get no reply.
 */
#include "FramePortStandIn.h"

#include "KYVProtocol.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

std::string Wire(TKYVPacket& packet, uint16_t reqId)
{
    packet.SetReqID(reqId);
    return packet.GetData();
}

RecordedRequest Record(const TKYVPacket& packet)
{
    RecordedRequest request;
    request.type = packet.Type;
    request.reqId = packet.GetReqID();
    request.dAddr = packet.GetDAddr();
    request.sAddr = packet.GetSAddr();
    request.fType = packet.FType;
    // These two types are read through their parameter record; the others give just a parameter ID
    // and leave value empty.
    const bool hasRecord = packet.Type == ptSETVAL || packet.Type == ptVALUE;
    request.id = hasRecord ? packet.GetParameter()->GetID() : packet.GetParameterID();
    if (hasRecord)
        request.value = packet.GetParameter()->GetValue();
    return request;
}

} // namespace

std::string ValueReply(uint16_t reqId, uint16_t id, const std::string& value)
{
    TKYVPacket packet;
    packet.SetType(ptVALUE);
    packet.SetParameterID(id);
    packet.GetParameter()->SetValue(value);
    return Wire(packet, reqId);
}

std::string ErrorReply(uint16_t reqId, uint16_t code)
{
    TKYVPacket packet;
    packet.SetType(ptERROR);
    packet.SetErrorCode(code);
    return Wire(packet, reqId);
}

std::string AckReply(uint16_t reqId)
{
    TKYVPacket packet;
    packet.SetType(ptACK);
    packet.SetAckKind(1);
    return Wire(packet, reqId);
}

FramePortStandIn::FramePortStandIn()
{
    // The handler is in place before Start, so no connection can arrive without one.
    server_.SetOnExecute([this](TTcpConnection& connection) { Serve(connection); });
    // Port 0 lets the system pick a free port, which is why the number is read back from
    // BoundPorts.
    if (!server_.Start({0}).empty() || server_.BoundPorts().empty())
        throw std::runtime_error("the frame port stand-in cannot listen");
    port_ = server_.BoundPorts().front();
}

FramePortStandIn::~FramePortStandIn()
{
    // Stopped explicitly: server_ is declared first and so destroyed last, after the mutex and the
    // request list that Serve uses.
    server_.Stop();
}

void FramePortStandIn::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> guard(lock_);
    responder_ = std::move(responder);
}

void FramePortStandIn::Send(const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!client_)
        throw std::runtime_error("no client is connected to the frame port stand-in");
    client_->Write(bytes);
}

void FramePortStandIn::Serve(TTcpConnection& connection)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        client_ = &connection;
    }
    TKYVProtocol reassembler;
    reassembler.SetTimeout(1); // asked only once a frame is queued
    try {
        for (;;) {
            const std::string bytes = connection.ReadAvailable(-1);
            // The length is passed as 16 bits, so larger reads are split: 40000 bytes go in as
            // 32768 and 7232.
            for (size_t at = 0; at < bytes.size(); at += 0x8000) {
                const size_t length = std::min<size_t>(bytes.size() - at, 0x8000);
                reassembler.AddData(reinterpret_cast<const uint8_t*>(bytes.data() + at), static_cast<uint16_t>(length));
            }
            while (reassembler.GetPacketCount() > 0) {
                bool timedOut = false;
                const std::unique_ptr<TKYVPacket> packet(reassembler.GetPacket(timedOut));
                // Held through the responder call and the write, so a responder must not call this
                // object's locking methods, and a reply cannot interleave with Send.
                std::lock_guard<std::mutex> guard(lock_);
                requests_.push_back(Record(*packet));
                changed_.notify_all();
                if (responder_)
                    connection.Write(responder_(requests_.back()));
            }
        }
    } catch (const ETcpError&) {
        // The client has gone.
    }
    std::lock_guard<std::mutex> guard(lock_);
    client_ = nullptr;
}

std::vector<RecordedRequest> FramePortStandIn::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

bool FramePortStandIn::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is tested before waiting, so requests already recorded count; on a timeout the
    // result is whether the count has been reached by then.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}
