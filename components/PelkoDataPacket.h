#pragma once
// One frame of the text protocol of the maker's Pelko I/O devices: a line of ASCII holding two
// addresses (two hex digits each), for some commands three port-mode characters, two length
// digits, a command word, a payload and a CRC-16/X-25 of four upper-case hex digits;
// acknowledgements are one character after the addresses. vParseFrame fills the record from a
// received text, strBuildFrame writes the text for what the record holds.
//
// Frames come from devices, so parsing never trusts them: a text or field longer than its store
// (raw frame 128, raw payload 244, QZ data 50, version 5 characters), a wrong CRC, a bad number
// or any other malformed text gives command 0 ("not recognised"), never a frame cut to fit; a
// payload shorter than its fixed parts is read only as far as it goes. Nothing raises. The
// setters refuse texts longer than their stores (Exception), so building never writes more than
// a store holds. One thread at a time.
#include "MIOAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TPelkoDataPacket {
public:
    static constexpr uint8_t LastCommand = 25;
    static constexpr int PortCount = 4;
    static constexpr size_t RawFrameSize = 128;
    static constexpr size_t RawPayloadSize = 244;
    static constexpr size_t QzDataSize = 50;
    static constexpr size_t VersionSize = 5;
    static constexpr size_t PortDataSize = 18;

    // The command's word on the wire and its display name; empty texts above LastCommand.
    static std::string CommandWord(uint8_t command);
    static std::string CommandName(uint8_t command);
    // How many data characters a port of that mode carries, and its character in the port-mode
    // field; modes 0 to 5, any other carries nothing and is written "F".
    static size_t PortModeDataCount(uint8_t mode);
    static char PortModeCharacter(uint8_t mode);

    TPelkoDataPacket();

    // Command, addresses, port modes and data, raw payload and CRC verdict back to empty; the
    // fields of particular commands (version, I/O address, channel, QZ, counters, raw frame) stay.
    void vClear();
    // Command 0 afterwards means the text was not recognised.
    void vParseFrame(const std::string& text);
    // Empty for command 0. Computes the length value anew.
    std::string strBuildFrame();

    uint8_t GetCommand() const { return FCommand; }
    // False, and the command unchanged, above LastCommand.
    bool SetCommand(uint8_t command);

    uint8_t GetPortMode(int port) const;
    void SetPortMode(int port, uint8_t mode);
    // The slot up to its first zero byte.
    std::string GetPortData(int port) const;
    void SetPortData(int port, const std::string& data);

    std::string GetVersion() const;
    std::string GetChannel1() const;  // one character
    std::string GetChannel2() const;  // two characters
    void SetChannel(const std::string& channel1, const std::string& channel2);
    // The QZ command: its length field (the data's length as two hex digits), data and trailer.
    std::string GetQzCommandLength() const;
    std::string GetQzCommandData() const;
    std::string GetQzCommandTrailer() const;
    // Sets the length field from the data.
    void SetQzCommand(const std::string& data, const std::string& trailer);
    std::string GetQzResponseHead() const;
    std::string GetQzResponseData() const;
    void SetQzResponse(const std::string& head, const std::string& data);

    int GetLengthValue() const { return FLengthValue; }
    std::string GetRawFrame() const;
    std::string GetRawPayload() const;
    std::string GetReceivedCRC() const;
    bool CrcOK() const { return FCrcOK; }

    // The I/O address of CFS frames.
    TMIOAddress IOAddress;
    // Counter values 1 and 2 (ICD frames) and 3 (IMC frames).
    int32_t CounterValue1 = 0;
    int32_t CounterValue2 = 0;
    int32_t CounterValue3 = 0;
    // Written as two upper-case hex digits each.
    int FirstAddress = 0;
    int SecondAddress = 0;

private:
    template <size_t N>
    using Store = std::array<char, N>;

    void ParseBody(const std::string& received);
    void ParseWord(const std::string& rest);
    void ReadPortModes(const std::string& rest);
    void ReadPortData(const std::string& rest);
    void ReadQzCommand(const std::string& payload);
    void ReadChannel(const std::string& payload);
    void ReadQzResponse(const std::string& payload);
    int ComputeLengthValue() const;
    size_t PortDataTotal() const;
    std::string PortModeCharacters() const;
    std::string PortDataText(int port) const;
    std::string AllPortsData() const;
    std::string QzCommandText() const;
    std::string QzResponseText() const;
    std::string ChannelText() const;

    uint8_t FCommand = 0;
    Store<VersionSize> FVersion{};
    Store<1> FChannel1{};
    Store<2> FChannel2{};
    Store<2> FQzCommandLength{};
    Store<QzDataSize> FQzCommandData{};
    Store<2> FQzCommandTrailer{};
    Store<2> FQzResponseHead{};
    Store<QzDataSize> FQzResponseData{};
    std::array<uint8_t, PortCount> FPortModes{};
    int FLengthValue = 0;
    Store<RawFrameSize> FRawFrame{};
    std::array<Store<PortDataSize>, PortCount> FPortData{};
    Store<4> FReceivedCRC{};
    Store<RawPayloadSize> FRawPayload{};
    bool FCrcOK = false;
};
