/*
 * Translates between the text of a Pelko frame and the fields of one record, in both directions.
 * Parsing starts in vParseFrame, which settles the forms told by the whole text, goes on to
 * ParseBody for addresses and CRC, and then to ParseWord, which picks the command by word and
 * position and passes the payload to that command's reader. Building starts from the command,
 * computes the length value and joins the fixed stores back into text. Both directions share the
 * port modes, which decide how many characters a port takes, so they must be set before port data
 * is read or written out.
 */
#include "PelkoDataPacket.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>

namespace {

struct CommandText {
    const char* Word;
    const char* Name;
};

// Indexed by command number.
constexpr CommandText Commands[] = {
    {"NONE", "None"},
    {"6", "ACK"},
    {"F", "NACK"},
    {"PNG", "PING"},
    {"SET", "Old SET"},
    {"SET", "SET"},
    {"GET", "GET"},
    {"SLC", "QZ Command"},
    {"SLR", "QZ Response"},
    {"CHC", "Change Channel"},
    {"CFS", "Get Safe-Mode Settings"},
    {"CFG", "Set Safe-Mode Settings"},
    {"VER", "Get Version"},
    {"VRS", "Set Version"},
    {"P2P_SET", "P2P Set"},
    {"P2P_ACK", "P2P Ack"},
    {"P2P_NACK", "P2P Nack"},
    {"GCD", "Get Counter Data"},
    {"SCD", "Set Counter Data"},
    {"ICD", "Initial Counter Data"},
    {"", "Set Auto Mode"}, // nothing on the wire
    {"SDV", "Set Divider Value"},
    {"GMD", "Get Tavrum Data"},
    {"SMD", "Set Tavrum Data"},
    {"IMC", "Initial Tavrum Data"},
    {"RST", "Reset Counter Ports"},
};
// Only the number of entries is checked here. Their order must be kept equal to the cmd constants
// below by hand, since CommandWord and CommandName index the table directly.
static_assert(std::size(Commands) == TPelkoDataPacket::LastCommand + 1);

struct PortMode {
    char Character;
    size_t DataCount;
};

// Modes 0, 1, 4 and 5 share the character 'F', so a character alone cannot give the mode back. The
// largest count, 18, equals PortDataSize; a larger one would make PortDataText read past the slot.
constexpr PortMode PortModes[] = {{'F', 0}, {'F', 7}, {'1', 7}, {'2', 2}, {'F', 18}, {'F', 9}};

// Commands 0 to 2 do not pass through the word table.
enum : uint8_t {
    cmdACK = 1, cmdNACK = 2, cmdPING = 3, cmdOLDSET = 4, cmdSET = 5, cmdGET = 6, cmdSLC = 7, cmdSLR = 8, cmdCHC = 9,
    cmdCFS = 10, cmdCFG = 11, cmdVER = 12, cmdVRS = 13, cmdP2PSET = 14, cmdP2PACK = 15, cmdP2PNACK = 16,
    cmdGCD = 17, cmdSCD = 18, cmdICD = 19, cmdAUTO = 20, cmdSDV = 21, cmdGMD = 22, cmdSMD = 23, cmdIMC = 24,
    cmdRST = 25
};

// The part of text from start on, at most count characters; empty past the end.
std::string Copy(const std::string& text, size_t start, size_t count = std::string::npos)
{
    return start >= text.size() ? std::string() : text.substr(start, count);
}

// Copies text into a zero-filled store and drops whatever exceeds N without notice, so callers
// check the length or cut the text first. A text of exactly N characters leaves no zero at the
// end.
template <size_t N>
void StoreText(std::array<char, N>& store, const std::string& text)
{
    store.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), N), store.begin());
}

// Reads up to the first zero byte, or the whole store when it is full, so a store needs no
// terminator.
template <size_t N>
std::string StoredText(const std::array<char, N>& store)
{
    return std::string(store.begin(), std::find(store.begin(), store.end(), '\0'));
}

// Setters of the record refuse what their store cannot hold.
void CheckFits(const std::string& text, size_t size, const char* field)
{
    if (text.size() > size)
        throw Exception(std::string("The Pelko ") + field + " \"" + text + "\" is longer than " +
                        IntToStr(static_cast<int64_t>(size)) + " characters");
}

std::string Hex2(int value) { return TiraxBase::IntToHexFixed(static_cast<uint32_t>(value), 2); }
// The cast keeps the bit pattern of a negative counter: -1 becomes 4294967295, written FFFFFFFF.
// Parsing an IMC frame casts the number back to int32_t.
std::string Hex8(int32_t value) { return TiraxBase::IntToHexFixed(static_cast<uint32_t>(value), 8); }

// Where a frame body's word must begin (counted from 0; 5 after the port-mode characters) for each
// command the parser knows, in the order the tests are made, and the mode it gives port 0.
struct WordRule {
    const char* Word;
    size_t Position;
    uint8_t Command;
    uint8_t Port0Mode;
};

// Position 2 leaves room for the two length digits, position 5 for three port-mode characters as
// well. "SET" is listed with both, and the position is what tells command 4 from command 5. A new
// rule whose command carries a payload also needs a case in ParseWord.
constexpr WordRule WordRules[] = {
    {"GET", 2, cmdGET, 0}, {"PNG", 2, cmdPING, 0}, {"CFG", 2, cmdCFG, 0}, {"SET", 2, cmdOLDSET, 0},
    {"SET", 5, cmdSET, 1}, {"SLC", 5, cmdSLC, 0},  {"SLR", 5, cmdSLR, 0}, {"CHC", 5, cmdCHC, 0},
    {"CFS", 5, cmdCFS, 1}, {"VRS", 5, cmdVRS, 0},  {"GCD", 2, cmdGCD, 0}, {"SCD", 5, cmdSCD, 4},
    {"SMD", 2, cmdSMD, 5}, {"GMD", 2, cmdGMD, 5},  {"IMC", 2, cmdIMC, 5}, {"RST", 2, cmdRST, 4},
};

} // namespace

std::string TPelkoDataPacket::CommandWord(uint8_t command)
{
    return command <= LastCommand ? Commands[command].Word : "";
}

std::string TPelkoDataPacket::CommandName(uint8_t command)
{
    return command <= LastCommand ? Commands[command].Name : "";
}

size_t TPelkoDataPacket::PortModeDataCount(uint8_t mode)
{
    return mode < std::size(PortModes) ? PortModes[mode].DataCount : 0;
}

char TPelkoDataPacket::PortModeCharacter(uint8_t mode)
{
    return mode < std::size(PortModes) ? PortModes[mode].Character : 'F';
}

TPelkoDataPacket::TPelkoDataPacket() { vClear(); }

// The received CRC text and the length value also keep what they held before.
void TPelkoDataPacket::vClear()
{
    FCommand = 0;
    FirstAddress = 0;
    SecondAddress = 0;
    for (auto& slot : FPortData)
        slot.fill(0);
    FPortModes.fill(0);
    FRawPayload.fill(0);
    ReadPortModes("FFF");
    FCrcOK = false;
}

bool TPelkoDataPacket::SetCommand(uint8_t command)
{
    if (command > LastCommand)
        return false;
    FCommand = command;
    return true;
}

void TPelkoDataPacket::vParseFrame(const std::string& text)
{
    vClear();
    // A text too long for the raw store is dropped whole: the command stays 0 from vClear, and the
    // raw frame is emptied so that it does not show the previous one.
    if (text.size() > RawFrameSize) {
        FRawFrame.fill(0);
        return;
    }
    StoreText(FRawFrame, text);
    // A bare "6" or "F" is a P2P acknowledgement. The same characters after two addresses become
    // ACK and NACK in ParseBody.
    if (text == "6") {
        FCommand = cmdP2PACK;
        return;
    }
    if (text == "F") {
        FCommand = cmdP2PNACK;
        return;
    }
    try {
        // The first two hex digits must equal the text's length less nine, so a text of 16
        // characters has to begin with "07" to be taken as P2P set. Nothing more of it is decoded;
        // its content is found only in the raw frame.
        if (text.size() >= 16) {
            const size_t withoutCrc = text.size() - 4;
            if (TiraxBase::StringHexToInt(text.substr(0, 2)) == withoutCrc - 5) {
                FCommand = cmdP2PSET;
                return;
            }
        }
        // ParseBody subtracts four from the size for its CRC check, which would wrap round on a
        // text shorter than that.
        if (text.size() >= 5)
            ParseBody(text);
    } catch (const Exception&) {
        // A number or kind that does not convert: not recognised, what was read stays.
        FCommand = 0;
    }
}

// Strips an optional STX and ETX, then takes two addresses of two hex digits each. "01026" gives
// addresses 1 and 2 and command 1 (ACK). With more than one character left, the last four are the
// CRC. When the addresses are not hex or the CRC differs, the command stays 0 from vClear.
void TPelkoDataPacket::ParseBody(const std::string& received)
{
    std::string rest = received;
    if (!rest.empty() && rest.front() == TiraxBase::STX[0])
        rest.erase(0, 1);
    if (!rest.empty() && rest.back() == TiraxBase::ETX[0])
        rest.pop_back();

    const std::string first = Copy(rest, 0, 2);
    const std::string second = Copy(rest, 2, 2);
    if (!TiraxBase::IsHexString(first) || !TiraxBase::IsHexString(second))
        return;
    FirstAddress = static_cast<int>(TiraxBase::StringHexToInt(first));
    SecondAddress = static_cast<int>(TiraxBase::StringHexToInt(second));
    rest = Copy(rest, 4);

    if (rest.size() == 1) {
        FCommand = rest == "6" ? cmdACK : rest == "F" ? cmdNACK : 0;
        return;
    }

    // The CRC covers the text as received, so a wrapped frame passes only when it covers the STX.
    const size_t crcLength = std::min<size_t>(rest.size(), 4);
    // With fewer than four characters left, all of them count as the CRC, so the start position
    // cannot wrap below zero.
    const std::string crc = rest.substr(rest.size() - crcLength);
    rest.erase(rest.size() - crcLength);
    // Stored before the comparison, so GetReceivedCRC also gives the CRC of a frame that fails the
    // check.
    StoreText(FReceivedCRC, crc);
    FCrcOK = TiraxBase::strCountCRCX25(received.substr(0, received.size() - 4)) == crc;
    if (FCrcOK)
        ParseWord(rest);
}

// Works on the text between the addresses and the CRC. In "FFF0ASET1234567" the word stands at 5,
// so the command is 5, port 0 gets mode 1, "FFF" sets ports 1 to 3 to mode 0, and "1234567"
// becomes the data of port 0. The length digits, here 0A, are not compared with the payload.
void TPelkoDataPacket::ParseWord(const std::string& rest)
{
    // find reports the first occurrence only, so a word that also turns up earlier in the text
    // does not match its rule.
    const WordRule* rule = std::find_if(std::begin(WordRules), std::end(WordRules),
                                        [&rest](const WordRule& r) { return rest.find(r.Word) == r.Position; });
    // No rule matched: the command stays 0 although CrcOK is true.
    if (rule == std::end(WordRules))
        return;
    FCommand = rule->Command;
    FPortModes[0] = rule->Port0Mode;
    // The three port-mode characters, two length digits and the word, or the length and the word.
    if (rule->Position == 5)
        ReadPortModes(rest);
    const std::string payload = Copy(rest, rule->Position + 3);

    switch (FCommand) {
    case cmdOLDSET:
    case cmdSET:
    case cmdSCD:
    case cmdSMD:
        ReadPortData(payload);
        break;
    case cmdSLC:
        ReadQzCommand(payload);
        break;
    case cmdSLR:
        ReadQzResponse(payload);
        break;
    case cmdCHC:
        ReadChannel(payload);
        break;
    case cmdCFS: {
        IOAddress.SetText(Copy(payload, 0, 5));
        const std::string data = Copy(payload, 5);
        // The CFS rule gives port 0 mode 1, which needs seven characters. With fewer the command
        // goes back to 0, though IOAddress has already been set.
        if (data.size() < 7)
            FCommand = 0;
        else
            ReadPortData(data);
        break;
    }
    case cmdVRS:
        if (payload.size() > VersionSize)
            FCommand = 0;
        else
            StoreText(FVersion, payload);
        break;
    case cmdIMC:
        // Only a counter of exactly eight digits is taken.
        if (payload.size() == 8)
            CounterValue3 = static_cast<int32_t>(TiraxBase::StringHexToInt(payload));
        break;
    default: // GET, PNG, CFG, GCD, GMD and RST carry nothing
        break;
    }
}

// Sets ports 1 to 3 from the first three characters; port 0 gets its mode from the word rule.
// "12F" gives modes 2, 3 and 0, which carry 7, 2 and 0 data characters. Characters after the third
// are ignored, so ParseWord can pass its whole text.
void TPelkoDataPacket::ReadPortModes(const std::string& rest)
{
    if (rest.size() < 3)
        throw Exception("Pelko port modes \"" + rest + "\" are shorter than three characters");
    for (int port = 1; port < PortCount; ++port) {
        switch (rest[static_cast<size_t>(port - 1)]) {
        case '0':
        case 'F':
            FPortModes[port] = 0;
            break;
        case '1':
            FPortModes[port] = 2;
            break;
        case '2':
            FPortModes[port] = 3;
            break;
        default: // unknown characters leave the mode as it was
            break;
        }
    }
}

// Deals out the payload in port order, each port taking its mode's count. With modes 1, 2, 3 and 0
// and a payload of ten characters, port 0 takes seven, port 1 the last three, and port 2 keeps the
// zeros from vClear.
void TPelkoDataPacket::ReadPortData(const std::string& rest)
{
    size_t next = 0;
    for (int port = 0; port < PortCount && next < rest.size(); ++port) {
        const size_t count = PortModeDataCount(FPortModes[port]);
        if (count == 0)
            continue;
        const std::string data = rest.substr(next, count);
        StoreText(FPortData[port], data);
        next += data.size();
    }
}

// Takes the last two characters as the trailer and everything before them as data, and derives the
// length field from the data: a payload of eight gives six characters of data and the length "06".
// The stores are emptied first, so a refused payload leaves nothing of an earlier frame. The
// channels are emptied too, just as ReadChannel empties the QZ command.
void TPelkoDataPacket::ReadQzCommand(const std::string& payload)
{
    FQzCommandLength.fill(0);
    FQzCommandData.fill(0);
    FQzCommandTrailer.fill(0);
    FChannel1.fill(0);
    FChannel2.fill(0);
    const size_t trailerLength = std::min<size_t>(payload.size(), 2);
    const std::string data = payload.substr(0, payload.size() - trailerLength);
    if (data.size() > QzDataSize || payload.size() > RawPayloadSize) {
        FCommand = 0;
        return;
    }
    StoreText(FQzCommandData, data);
    StoreText(FQzCommandLength, Hex2(static_cast<int>(data.size())));
    StoreText(FQzCommandTrailer, payload.substr(data.size()));
    StoreText(FRawPayload, payload);
}

void TPelkoDataPacket::ReadChannel(const std::string& payload)
{
    FQzCommandLength.fill(0);
    FQzCommandData.fill(0);
    FQzCommandTrailer.fill(0);
    if (payload.size() > RawPayloadSize) {
        FCommand = 0;
        return;
    }
    // Characters after the third are found only in the raw payload.
    StoreText(FChannel1, Copy(payload, 0, 1));
    StoreText(FChannel2, Copy(payload, 1, 2));
    StoreText(FRawPayload, payload);
}

// A payload shorter than two characters gives a short head and no data. More than 50 data
// characters set the command to 0 and leave both stores empty.
void TPelkoDataPacket::ReadQzResponse(const std::string& payload)
{
    FQzResponseHead.fill(0);
    FQzResponseData.fill(0);
    const std::string data = Copy(payload, 2);
    if (data.size() > QzDataSize) {
        FCommand = 0;
        return;
    }
    StoreText(FQzResponseHead, Copy(payload, 0, 2));
    StoreText(FQzResponseData, data);
}

// Writes the frame without STX or ETX. For addresses 1 and 2, ACK is "01026" with no CRC, and PING
// is "010203PNG" followed by the CRC over those nine characters. The length value is computed
// before the check for command 0, so GetLengthValue gives 0 in that case.
std::string TPelkoDataPacket::strBuildFrame()
{
    FLengthValue = ComputeLengthValue();
    if (FCommand == 0)
        return std::string();
    std::string frame = Hex2(FirstAddress) + Hex2(SecondAddress);
    const std::string length = Hex2(FLengthValue);
    const std::string word = CommandWord(FCommand);
    switch (FCommand) {
    case cmdACK:
    case cmdNACK:
        return frame + word;
    case cmdPING:
    case cmdGET:
    case cmdCFG:
    case cmdVER:
    case cmdGCD:
    case cmdGMD:
    case cmdRST:
        frame += length + word;
        break;
    case cmdOLDSET:
        frame += length + word + PortDataText(0);
        break;
    case cmdSET:
    case cmdSCD:
        frame += PortModeCharacters() + length + word + AllPortsData();
        break;
    case cmdSLC:
        frame += PortModeCharacters() + length + word + QzCommandText();
        break;
    case cmdSLR:
        frame += PortModeCharacters() + length + word + QzResponseText();
        break;
    case cmdCHC:
        frame += PortModeCharacters() + length + word + ChannelText();
        break;
    case cmdCFS:
        frame += PortModeCharacters() + length + word + IOAddress.GetText() + AllPortsData();
        break;
    case cmdICD:
        frame += PortModeCharacters() + length + word + Hex8(CounterValue1) + Hex8(CounterValue2) + AllPortsData();
        break;
    case cmdSMD:
        frame += length + word + AllPortsData();
        break;
    case cmdIMC:
        frame += length + word + Hex8(CounterValue3);
        break;
    default: // VRS, the P2P commands, auto mode and SDV: the addresses only
        return frame;
    }
    return frame + TiraxBase::strCountCRCX25(frame);
}

// For SET, SLC and CHC the value counts the three letters of the word plus the payload, but not
// the addresses, port-mode characters, length digits or CRC. SET with port modes 1, 2, 3 and 0
// gives 3 + 7 + 7 + 2 = 19, written "13"; CHC gives 3 + 1 + 2 = 6.
int TPelkoDataPacket::ComputeLengthValue() const
{
    switch (FCommand) {
    case cmdPING:
    case cmdGET:
    case cmdCFG:
    case cmdVER:
    case cmdGCD:
    case cmdGMD:
    case cmdRST:
        return 3;
    case cmdOLDSET:
        return 10;
    case cmdSET:
    case cmdSCD:
        return 3 + static_cast<int>(PortDataTotal());
    case cmdSLC:
        return 3 + static_cast<int>(QzCommandText().size());
    case cmdCHC:
        return 6;
    case cmdCFS:
        // The 8 is the word's three letters and the five characters that parsing takes as the I/O
        // address.
        return 8 + static_cast<int>(PortDataTotal());
    case cmdICD:
        return 16;
    case cmdSDV:
        return 4;
    case cmdSMD:
        // Three letters and the nine characters of port 0 in mode 5, the mode that parsing gives
        // it.
        return 12;
    default:
        return 0;
    }
}

size_t TPelkoDataPacket::PortDataTotal() const
{
    size_t total = 0;
    for (uint8_t mode : FPortModes)
        total += PortModeDataCount(mode);
    return total;
}

// Port 0 is passed over: the frame has no character for it, and on parsing its mode follows from
// the command.
std::string TPelkoDataPacket::PortModeCharacters() const
{
    std::string characters;
    for (int port = 1; port < PortCount; ++port)
        characters += PortModeCharacter(FPortModes[port]);
    return characters;
}

std::string TPelkoDataPacket::PortDataText(int port) const
{
    // Exactly the mode's count, zero bytes included when the slot holds less.
    const auto& slot = FPortData[port];
    return std::string(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(PortModeDataCount(FPortModes[port])));
}

std::string TPelkoDataPacket::AllPortsData() const
{
    std::string data;
    for (int port = 0; port < PortCount; ++port)
        data += PortDataText(port);
    return data;
}

std::string TPelkoDataPacket::QzCommandText() const
{
    return StoredText(FQzCommandLength) + StoredText(FQzCommandData) + StoredText(FQzCommandTrailer);
}

std::string TPelkoDataPacket::QzResponseText() const
{
    return StoredText(FQzResponseHead) + StoredText(FQzResponseData);
}

std::string TPelkoDataPacket::ChannelText() const { return StoredText(FChannel1) + StoredText(FChannel2); }

namespace {

void CheckPort(int port)
{
    if (port < 0 || port >= TPelkoDataPacket::PortCount)
        throw Exception("No Pelko port " + IntToStr(port));
}

} // namespace

uint8_t TPelkoDataPacket::GetPortMode(int port) const
{
    CheckPort(port);
    return FPortModes[static_cast<size_t>(port)];
}

// Accepts any mode number; one above 5 is stored but carries no data and is written 'F'. Changing
// the mode leaves the port's stored data alone and changes only how much of it is sent.
void TPelkoDataPacket::SetPortMode(int port, uint8_t mode)
{
    CheckPort(port);
    FPortModes[static_cast<size_t>(port)] = mode;
}

std::string TPelkoDataPacket::GetPortData(int port) const
{
    CheckPort(port);
    return StoredText(FPortData[static_cast<size_t>(port)]);
}

// Up to 18 characters are kept whatever the mode, but a frame that carries the port takes exactly
// the mode's count: "AB" in mode 1 goes out as two characters and five zero bytes.
void TPelkoDataPacket::SetPortData(int port, const std::string& data)
{
    CheckPort(port);
    CheckFits(data, PortDataSize, "port data");
    StoreText(FPortData[static_cast<size_t>(port)], data);
}

std::string TPelkoDataPacket::GetVersion() const { return StoredText(FVersion); }
std::string TPelkoDataPacket::GetChannel1() const { return StoredText(FChannel1); }
std::string TPelkoDataPacket::GetChannel2() const { return StoredText(FChannel2); }

void TPelkoDataPacket::SetChannel(const std::string& channel1, const std::string& channel2)
{
    // Both lengths are checked before either store changes, so a refused call leaves the old pair
    // whole.
    CheckFits(channel1, FChannel1.size(), "channel");
    CheckFits(channel2, FChannel2.size(), "channel");
    StoreText(FChannel1, channel1);
    StoreText(FChannel2, channel2);
}

std::string TPelkoDataPacket::GetQzCommandLength() const { return StoredText(FQzCommandLength); }
std::string TPelkoDataPacket::GetQzCommandData() const { return StoredText(FQzCommandData); }
std::string TPelkoDataPacket::GetQzCommandTrailer() const { return StoredText(FQzCommandTrailer); }

// Checks both texts before storing, as SetChannel does. Data of ten characters sets the length
// field to "0A".
void TPelkoDataPacket::SetQzCommand(const std::string& data, const std::string& trailer)
{
    CheckFits(data, QzDataSize, "QZ command data");
    CheckFits(trailer, FQzCommandTrailer.size(), "QZ command trailer");
    StoreText(FQzCommandLength, Hex2(static_cast<int>(data.size())));
    StoreText(FQzCommandData, data);
    StoreText(FQzCommandTrailer, trailer);
}

std::string TPelkoDataPacket::GetQzResponseHead() const { return StoredText(FQzResponseHead); }
std::string TPelkoDataPacket::GetQzResponseData() const { return StoredText(FQzResponseData); }

void TPelkoDataPacket::SetQzResponse(const std::string& head, const std::string& data)
{
    CheckFits(head, FQzResponseHead.size(), "QZ response head");
    CheckFits(data, QzDataSize, "QZ response data");
    StoreText(FQzResponseHead, head);
    StoreText(FQzResponseData, data);
}

std::string TPelkoDataPacket::GetRawFrame() const { return StoredText(FRawFrame); }
std::string TPelkoDataPacket::GetRawPayload() const { return StoredText(FRawPayload); }
std::string TPelkoDataPacket::GetReceivedCRC() const { return StoredText(FReceivedCRC); }
