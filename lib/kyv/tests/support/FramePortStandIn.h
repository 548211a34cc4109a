#pragma once
// A scripted stand-in of a port that carries Kyv frames, on a free local port: every request
// frame that arrives is recorded and handed to the responder, whose bytes go back at once.
#include "KYVPacket.h"
#include "TcpServer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What a request frame carried.
struct RecordedRequest {
    uint8_t type = 0;
    uint16_t reqId = 0;
    uint16_t dAddr = 0;
    uint16_t sAddr = 0;
    uint8_t fType = 0;
    uint16_t id = 0;
    std::string value; // the record's value text, for SETVAL
};

// A reply frame's wire bytes.
std::string ValueReply(uint16_t reqId, uint16_t id, const std::string& value);
std::string ErrorReply(uint16_t reqId, uint16_t code);
std::string AckReply(uint16_t reqId);

class FramePortStandIn {
public:
    // The bytes to send back for a request ("" sends nothing).
    using Responder = std::function<std::string(const RecordedRequest&)>;

    FramePortStandIn();
    ~FramePortStandIn();

    uint16_t Port() const { return port_; }
    void SetResponder(Responder responder);
    // Writes bytes to the connected client at once, outside any request.
    void Send(const std::string& bytes);

    std::vector<RecordedRequest> Requests() const;
    bool WaitForRequests(size_t count, int timeoutMs) const;

private:
    void Serve(TTcpConnection& connection);

    TTcpServer server_;
    uint16_t port_ = 0;
    mutable std::mutex lock_; // everything below
    mutable std::condition_variable changed_;
    Responder responder_;
    TTcpConnection* client_ = nullptr;
    std::vector<RecordedRequest> requests_;
};
