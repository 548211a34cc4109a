/*
 * Builds and takes apart the binary frames of the modem protocol and describes them as text. A
 * frame is STX, a two-byte LEN, FType, ReqID, DAddr, SAddr, DTTL, Type, a payload whose shape
 * depends on Type, and a two-byte CRC; words go high byte first. GetData writes this from the
 * fields, while ParseData checks the start of a receive buffer and hands a good frame to
 * ExtractFrame, which fills the fields and lets TakePayload read the rest. Type has to be set
 * before a payload is built or read, as it selects the fields used.
 */
#include "KYVPacket.h"

#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KYVParameterText.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

namespace {

constexpr size_t kTrailerLength = 2; // CRC
constexpr size_t kLengthFieldEnd = 3; // STX and LEN come before the bytes LEN counts
constexpr size_t kMaxMultiBytes = 255;

uint8_t ByteAt(const std::string& bytes, size_t index) { return static_cast<uint8_t>(bytes[index]); }
uint16_t WordAt(const std::string& bytes, size_t index)
{
    return MakeWord(ByteAt(bytes, index), ByteAt(bytes, index + 1));
}

std::string WordBytes(uint16_t value)
{
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// LEN and the CRC cover the same bytes, from FType to the end of the payload; STX and LEN itself
// stay outside. The caller must make sure that start + length lies within bytes.
uint16_t FrameCRC(const std::string& bytes, size_t start, size_t length)
{
    return TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(bytes.data()) + start,
                               static_cast<uint32_t>(length), 0xFFFF, 0x1021, 1, 1, 0);
}

const char* AckKindWord(uint8_t kind)
{
    switch (kind) {
    case 1: return " ACK/OK";
    case 2: return " ACK/SENT";
    case 3: return " ACK/ACK";
    default: return " ACK/*Unknown*";
    }
}

} // namespace

TKYVPacket::TKYVPacket() : Parameter(std::make_unique<TKYVParameter>()) {}

TKYVPacket::~TKYVPacket() = default;

// The identifier reaches Parameter through whichever of SetType and SetParameterID is called last,
// so the two can come in either order.
void TKYVPacket::SetType(uint8_t type)
{
    Type = type;
    if (Type == ptSETVAL || Type == ptVALUE)
        Parameter->SetID(ParameterID);
}

void TKYVPacket::SetParameterID(uint16_t id)
{
    ParameterID = id;
    if (Type == ptSETVAL || Type == ptVALUE)
        Parameter->SetID(ParameterID);
}

uint16_t TKYVPacket::GetParameterID() const { return ParameterID; }
void TKYVPacket::SetReqID(uint16_t reqId) { ReqID = reqId; }
uint16_t TKYVPacket::GetReqID() const { return ReqID; }
void TKYVPacket::SetDAddr(uint16_t address) { DAddr = address; }
uint16_t TKYVPacket::GetDAddr() const { return DAddr; }
void TKYVPacket::SetSAddr(uint16_t address) { SAddr = address; }
uint16_t TKYVPacket::GetSAddr() const { return SAddr; }
void TKYVPacket::SetLength(uint16_t length) { Length = length; }
uint16_t TKYVPacket::GetLength() const { return Length; }
void TKYVPacket::SetCRC(uint16_t crc) { CRC = crc; }
uint16_t TKYVPacket::GetCRC() const { return CRC; }
void TKYVPacket::SetMaxLength(uint16_t maxLength) { MaxLength = maxLength; }
uint16_t TKYVPacket::GetMaxLength() const { return MaxLength; }
void TKYVPacket::SetAckKind(uint8_t kind) { AckPayload[1] = kind; }
uint8_t TKYVPacket::GetAckKind() const { return AckPayload[1]; }

void TKYVPacket::SetErrorCode(uint16_t code)
{
    ErrorPayload[1] = static_cast<uint8_t>(code >> 8);
    ErrorPayload[2] = static_cast<uint8_t>(code & 0xFF);
}

uint16_t TKYVPacket::GetErrorCode() const
{
    return MakeWord(ErrorPayload[1], ErrorPayload[2]);
}

void TKYVPacket::SetMultiData(const std::string& bytes)
{
    // The count travels in a single byte ahead of the data, so 256 bytes would be announced as 0.
    if (bytes.size() > kMaxMultiBytes)
        throw Exception("TKYVPacket::SetMultiData(): Too many bytes");
    MultiData = bytes;
}

std::string TKYVPacket::GetMultiData() const { return MultiData; }
TKYVParameter* TKYVPacket::GetParameter() const { return Parameter.get(); }

bool TKYVPacket::IsCommandSet() const { return Type == ptSETVAL && Parameter && Parameter->IsWriteOnly(); }
void TKYVPacket::SetParameterWireData(const std::string& record) { Parameter->SetWireData(record); }

std::string TKYVPacket::GetPayload() const
{
    switch (Type) {
    case ptACK: return std::string(reinterpret_cast<const char*>(AckPayload), sizeof AckPayload);
    case ptERROR: return std::string(reinterpret_cast<const char*>(ErrorPayload), sizeof ErrorPayload);
    case ptMULTI: return static_cast<char>(MultiData.size()) + MultiData;
    case ptGETVAL: return WordBytes(ParameterID);
    case ptSETVAL:
    case ptVALUE: {
        const std::string record = Parameter->GetWireData();
        // The length byte does not count itself: a record with a two-byte identifier and three
        // data bytes starts with 5 and is 6 long. An empty record fails too, since index 0 of an
        // empty string reads as 0, and 0 + 1 is not its size.
        if (record.size() != static_cast<size_t>(ByteAt(record, 0)) + 1)
            throw Exception("TKYVPacket::GetData(): Parameter record does not match its length byte");
        return record;
    }
    default: return "";
    }
}

std::string TKYVPacket::GetData() const
{
    const std::string payload = GetPayload();
    // LEN and CRC are computed afresh, without using or changing the Length and CRC fields. A
    // GETVAL has nine fixed bytes from FType to Type and a two-byte payload, giving LEN 11 and a
    // frame of 3 + 11 + 2 = 16 bytes.
    const size_t length = MinLength + payload.size();
    if (length > MaxLength)
        throw Exception("TKYVPacket::GetData(): Too long packet");
    std::string frame(1, static_cast<char>(STX));
    frame += WordBytes(static_cast<uint16_t>(length));
    frame += static_cast<char>(FType);
    frame += WordBytes(ReqID) + WordBytes(DAddr) + WordBytes(SAddr);
    frame += static_cast<char>(DTTL);
    frame += static_cast<char>(Type);
    frame += payload;
    return frame + WordBytes(FrameCRC(frame, kLengthFieldEnd, length));
}

// A buffer that lacks STX or has too large a LEN is left as it is, so the caller has to drop bytes
// before trying again or the same result comes back; a frame with a bad CRC is removed here.
uint8_t TKYVPacket::ParseData(std::string& buffer)
{
    if (buffer.size() <= 2)
        return prIncomplete;
    if (ByteAt(buffer, 0) != STX)
        return prNoSTX;
    Length = WordAt(buffer, 1);
    // Tested before waiting for the rest; otherwise a garbled LEN could make the reader wait for
    // up to 65535 bytes that may never come.
    if (Length > MaxLength)
        return prTooLong;
    const size_t frameLength = Length + kLengthFieldEnd + kTrailerLength;
    if (buffer.size() < frameLength)
        return prIncomplete;
    CRC = WordAt(buffer, Length + kLengthFieldEnd);
    if (CRC != FrameCRC(buffer, kLengthFieldEnd, Length)) {
        buffer.erase(0, frameLength);
        return prBadCRC;
    }
    return ExtractFrame(buffer);
}

uint8_t TKYVPacket::ExtractFrame(std::string& buffer)
{
    if (buffer.size() < kLengthFieldEnd)
        return prIncomplete;
    Length = WordAt(buffer, 1);
    const size_t frameLength = Length + kLengthFieldEnd + kTrailerLength;
    if (buffer.size() < frameLength)
        return prIncomplete;
    // A LEN too short for the header, or a payload whose counts run past LEN, is never read past
    // the frame's end: the frame is refused like one of an unknown type.
    bool taken = false;
    if (Length >= MinLength) {
        FType = ByteAt(buffer, 3);
        ReqID = WordAt(buffer, 4);
        DAddr = WordAt(buffer, 6);
        SAddr = WordAt(buffer, 8);
        DTTL = ByteAt(buffer, 10);
        Type = ByteAt(buffer, 11);
        taken = TakePayload(buffer.substr(HeaderLength, Length - MinLength));
    }
    // The frame leaves the buffer whether taken or refused, so the next call starts at the bytes
    // after it. After a refusal the header fields may already hold the refused frame's values.
    buffer.erase(0, frameLength);
    return taken ? prOK : prRefused;
}

// The size is tested before anything is stored, so a refused payload leaves the payload fields as
// they were. Surplus bytes are accepted and ignored: a MULTI payload of 02 41 42 43 gives "AB".
bool TKYVPacket::TakePayload(const std::string& payload)
{
    switch (Type) {
    case ptACK:
        if (payload.size() < sizeof AckPayload)
            return false;
        payload.copy(reinterpret_cast<char*>(AckPayload), sizeof AckPayload);
        return true;
    case ptERROR:
        if (payload.size() < sizeof ErrorPayload)
            return false;
        payload.copy(reinterpret_cast<char*>(ErrorPayload), sizeof ErrorPayload);
        return true;
    case ptMULTI:
        if (payload.empty() || payload.size() < 1 + static_cast<size_t>(ByteAt(payload, 0)))
            return false;
        MultiData = payload.substr(1, ByteAt(payload, 0));
        return true;
    case ptGETVAL:
        if (payload.size() < 2)
            return false;
        ParameterID = WordAt(payload, 0);
        return true;
    case ptSETVAL:
    case ptVALUE: {
        // The record's length byte counts the identifier, so it is at least 2.
        if (payload.empty() || ByteAt(payload, 0) < 2 || payload.size() < 1 + static_cast<size_t>(ByteAt(payload, 0)))
            return false;
        Parameter->SetWireData(payload.substr(0, 1 + ByteAt(payload, 0)));
        return true;
    }
    default: return false;
    }
}

std::string TKYVPacket::TypeWord() const
{
    switch (Type) {
    case ptACK: return AckKindWord(AckPayload[1]);
    case ptERROR: return " ERROR" + ErrorCodeToString(GetErrorCode()) + " (" + IntToStr(GetErrorCode()) + ")";
    case ptMULTI: return " MULTI";
    case ptGETVAL: return " GETVAL";
    case ptSETVAL: return " SETVAL";
    case ptVALUE: return " VALUE";
    default: return " UNKNOWN";
    }
}

std::string TKYVPacket::GetText() const
{
    std::string text = TypeWord();
    text += FormatText(" SAddr:%04XH DAddr:%04XH ReqID:%04XH", SAddr, DAddr, ReqID);
    text += " D-TTL:" + IntToStr(DTTL);
    text += std::string(" FType:") + (FType != 0 ? "WAIT" : "IMMEDIATE");
    // The name comes from the shared identifier table, which this call may have to load first, so
    // the caller must not hold the load lock. An undefined identifier gives an empty name.
    if (Type == ptGETVAL)
        text += " ID: " + GetIDText() + " Name: " + TKYVIdentifiers::GetIdName(ParameterID);
    else if (Type == ptSETVAL || Type == ptVALUE)
        text += " " + Parameter->GetText();
    return text;
}

std::string TKYVPacket::GetIDText() const
{
    return IdentifierToString(ParameterID);
}
