#pragma once
// The misbehaviour a simulated modem can be told to show, so that clients can be tried against
// lost, broken, late and unexpected replies. Every field off means a well-behaved modem.
#include <cstdint>
#include <string>
#include <vector>

struct TKyvSimFaults {
    // Never answers.
    bool Silent = false;
    // Answers with an ERROR frame of this code (0: off) ...
    uint16_t ErrorCode = 0;
    // ... for requests of this identifier only; 0xFFFF for every request.
    uint16_t ErrorIdentifier = 0xFFFF;
    // Every Nth frame the modem sends has a broken checksum (0: never, 1: every frame).
    int BadChecksumEvery = 0;
    // Stray bytes (without STX) go out before every frame.
    bool Garbage = false;
    // Frames go out in pieces of this many bytes (0: whole), with this pause between pieces.
    int SplitPieceSize = 0;
    int SplitGapMs = 0;
    // Added to the time the answer would otherwise take.
    int LateReplyMs = 0;
    // Every Nth frame the modem sends carries a ReqID that matches no request (0: never).
    int WrongReqIDEvery = 0;
    // An ACK goes out at once, before the answer.
    bool AckBeforeValue = false;
    // A VALUE frame nobody asked for goes out at this interval (0: never).
    int UnsolicitedIntervalMs = 0;
    // A read-all breaks off after this many values (negative: never), without its end marker,
    // as when a modem restarts in the middle; with ReadAllCutEnds the end marker follows them.
    int ReadAllCutAfter = -1;
    bool ReadAllCutEnds = false;
    // A SETVAL of this parameter is answered with the value the modem had, which it keeps, as a
    // modem does with a value it cannot take (0: off).
    uint16_t RefuseValueOf = 0;

    bool operator==(const TKyvSimFaults&) const = default;
};

// The bytes the Garbage fault writes before a frame: no STX among them, so a reassembler drops
// them one by one.
extern const std::string KyvSimGarbageBytes;
// The ReqID of unsolicited frames.
constexpr uint16_t KyvSimUnsolicitedReqID = 0xFFFF;

// Applies one fault text "name" or "name=value" to faults: silent, error=CODE[:ID],
// bad-checksum[=N], garbage, split=SIZE[:GAPMS], late=MS, wrong-reqid[=N], ack-first,
// unsolicited=MS, read-all-cut=N[:end], refuse-value=ID, none (all off). Raises Exception naming the text when it cannot be read.
void ApplyKyvSimFault(const std::string& text, TKyvSimFaults& faults);
// The faults of several fault texts, applied in their order to well-behaved ones.
TKyvSimFaults KyvSimFaultsFrom(const std::vector<std::string>& texts);
// The fault texts and what they do, for --help.
std::string KyvSimFaultHelp();
