#pragma once
// What the simulated network answers to one request frame, before the line's faults (checksum,
// ReqID, garbage, pieces) are applied: which modem answers, after how long, with which frames.
#include "KYVPacket.h"
#include "KyvSimNetwork.h"

#include <memory>
#include <string>
#include <vector>

// Error codes of ERROR frames, as the identifier file's error list defines them.
constexpr uint16_t KyvErrorAccessDenied = 2;
constexpr uint16_t KyvErrorNoRoute = 3;
constexpr uint16_t KyvErrorUnsupportedId = 4;
constexpr uint16_t KyvErrorProtocol = 5;

struct TKyvSimAnswer {
    // The modem that answers; null when nobody does, and then NoAnswerReason says why.
    TKyvSimModem* Modem = nullptr;
    std::string NoAnswerReason;
    // From the request's arrival: the radio delay of a modem behind the radio and a late fault.
    int DelayMs = 0;
    // An ACK goes out at once, before the frames.
    bool AckFirst = false;
    std::vector<std::unique_ptr<TKYVPacket>> Frames;
};

// Serves GETVAL and SETVAL frames: the modem at the destination address (0 or the attached
// modem's own address: the attached modem) reads or stores the value, starts a read-all, or
// refuses with an ERROR frame. A SETVAL stores its value at once, however late the answer.
TKyvSimAnswer KyvSimAnswerRequest(TKyvSimNetwork& network, const TKYVPacket& request);

// A frame from the modem back to the request's sender: ReqID + 1, DAddr the request's SAddr.
std::unique_ptr<TKYVPacket> KyvSimReplyFrame(const TKYVPacket& request, uint16_t modem, uint8_t type);
// A VALUE frame carrying the value bytes.
std::unique_ptr<TKYVPacket> KyvSimValueFrame(uint16_t reqId, uint16_t destination, uint16_t modem, uint16_t id,
                                            const std::string& value);
