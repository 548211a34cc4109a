#pragma once
// One frame of the Kyv management protocol: built to address a modem, parsed from received
// bytes, and dumped as one line for the traffic logs.
//
// Wire form, multi-byte fields big-endian: STX, LEN (2), FType, ReqID (2), DAddr (2), SAddr (2),
// D-TTL, Type, payload, CRC (2). LEN counts FType to the end of the payload: 9 + payload length.
// The CRC is CRC-16/MCRF4XX over those LEN bytes.
#include "KYVParameter.h"

#include <cstdint>
#include <memory>
#include <string>

enum TKYVPacketType : uint8_t {
    ptACK = 0x22,
    ptERROR = 0x2B,
    ptMULTI = 0x35,
    ptGETVAL = 0x3A,
    ptSETVAL = 0x45,
    ptVALUE = 0x4D,
};

// Results of TKYVPacket::ParseData.
enum TKYVParseResult : uint8_t {
    prOK = 0,             // a good frame was taken and removed from the buffer
    prBadCRC = 1,         // the frame was removed
    prNoSTX = 2,          // the buffer does not begin with STX; unchanged
    prIncomplete = 3,     // more bytes needed; unchanged
    prRefused = 4,        // good checksum, but an unknown type or a payload that does not fit LEN; removed
    prTooLong = 5,        // LEN above the packet's maximum length; unchanged
};

// The identifier whose SETVAL asks a modem for all its values (1.3091), and the one whose VALUE
// ends them (0.4095).
inline constexpr uint16_t KYV_READ_ALL_ID = 0x1C13;
inline constexpr uint16_t KYV_END_OF_LIST_ID = 0x0FFF;
// The destination every modem hears and none answers; never a modem's own address.
inline constexpr uint16_t KYV_BROADCAST_ADDRESS = 0xFFFF;
// A link check (SETVAL 1.3086, the partner's address) is answered with the VALUE of the link's
// RSSI record (1.55), not with its own identifier.
inline constexpr uint16_t KYV_LINK_CHECK_ID = 0x1C0E;
inline constexpr uint16_t KYV_LINK_RSSI_ID = 0x1037;
// Whether a VALUE of `answered` can answer a request of `requested`: the same identifier, or
// the link record for a link check.
inline constexpr bool IsValueReplyOf(uint16_t answered, uint16_t requested)
{
    return answered == requested || (requested == KYV_LINK_CHECK_ID && answered == KYV_LINK_RSSI_ID);
}

class TKYVPacket {
public:
    static constexpr uint8_t STX = 0x02;
    static constexpr int HeaderLength = 12; // STX to Type
    static constexpr int MinLength = 9;     // LEN of a frame without payload

    TKYVPacket();
    ~TKYVPacket();
    TKYVPacket(const TKYVPacket&) = delete;
    TKYVPacket& operator=(const TKYVPacket&) = delete;

    // For SETVAL and VALUE also gives the parameter the frame's identifier.
    void SetType(uint8_t type);
    // The identifier of a GETVAL frame; on SETVAL and VALUE frames also the parameter's.
    void SetParameterID(uint16_t id);
    uint16_t GetParameterID() const;
    void SetReqID(uint16_t reqId);
    uint16_t GetReqID() const;
    void SetDAddr(uint16_t address);
    uint16_t GetDAddr() const;
    void SetSAddr(uint16_t address);
    uint16_t GetSAddr() const;
    void SetLength(uint16_t length);
    uint16_t GetLength() const;
    void SetCRC(uint16_t crc);
    uint16_t GetCRC() const;
    // The largest LEN built or accepted; 0xFFFF by default.
    void SetMaxLength(uint16_t maxLength);
    uint16_t GetMaxLength() const;

    // ACK payload byte 1: 1 OK, 2 SENT, 3 ACK.
    void SetAckKind(uint8_t kind);
    uint8_t GetAckKind() const;
    // ERROR payload bytes 1-2.
    void SetErrorCode(uint16_t code);
    uint16_t GetErrorCode() const;
    // MULTI payload after its count byte: at most 255 opaque bytes (more raise).
    void SetMultiData(const std::string& bytes);
    std::string GetMultiData() const;

    // The record of a SETVAL or VALUE frame; owned by the frame.
    TKYVParameter* GetParameter() const;
    // A SETVAL of a write-only parameter: the modem answers it with VALUE frames that end with
    // the one of 0.4095.
    bool IsCommandSet() const;
    void SetParameterWireData(const std::string& record);

    // The wire frame. Raises Exception for a frame above the maximum length and for a parameter
    // record whose length byte does not match its bytes.
    std::string GetData() const;
    // Takes one frame from the front of the buffer; never raises. See TKYVParseResult.
    uint8_t ParseData(std::string& buffer);
    // The second half of ParseData, for a buffer that begins with a complete frame of good CRC.
    uint8_t ExtractFrame(std::string& buffer);

    // The one-line dump: type word, addresses, ReqID, D-TTL, FType, identifier or parameter.
    std::string GetText() const;
    // The frame's parameter identifier as g.n.
    std::string GetIDText() const;

    uint8_t FType = 0; // 0 IMMEDIATE, any other value WAIT
    uint8_t DTTL = 0;
    uint8_t Type = 0;  // a TKYVPacketType character

private:
    std::unique_ptr<TKYVParameter> Parameter; // the record of a SETVAL or VALUE frame
    uint16_t CRC = 0;
    uint16_t Length = 0;
    uint16_t ReqID = 0;
    uint16_t DAddr = 0;
    uint16_t SAddr = 0;
    uint8_t AckPayload[2] = {};
    uint8_t ErrorPayload[3] = {};
    std::string MultiData;
    uint16_t ParameterID = 0; // of a GETVAL frame
    uint16_t MaxLength = 0xFFFF;

    std::string GetPayload() const;
    // False when the type is unknown or the payload is shorter than its own counts say.
    bool TakePayload(const std::string& payload);
    std::string TypeWord() const;
};
