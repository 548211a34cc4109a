/*
 * Checks the text frames that TPelkoDataPacket builds and parses. A table of commands is filled
 * through the setters, built with strBuildFrame, compared with a literal text and read back by
 * vParseFrame into a second packet; later tests feed the parser damaged, short, overlong and
 * random texts. WithCrc appends the check characters, so a test can alter a body and still get
 * past the CRC check. Command 0 means that a text was not recognised, but fields may have been
 * filled before that was decided, so several tests look at the command and the fields separately.
 */
#include "PelkoDataPacket.h"

#include "Exception.h"
#include "TiraxBase.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using TiraxBase::ETX;
using TiraxBase::STX;

// The CRC is four characters of text counted over the whole body, including an STX if the body
// starts with one.
std::string WithCrc(const std::string& body) { return body + TiraxBase::strCountCRCX25(body); }

// Addresses C1 and 07: 0xC1 is longer than any frame, so no frame here passes for a P2P SET.
constexpr int First = 0xC1;
constexpr int Second = 0x07;

// A null Fill leaves the packet with only its command and addresses. A null Check means that no
// field is compared beyond those the loop compares for each row.
struct RoundTrip {
    const char* Name;
    uint8_t Command;
    std::function<void(TPelkoDataPacket&)> Fill;
    const char* Body; // the built frame without its CRC
    std::function<void(const TPelkoDataPacket&)> Check; // the fields the parser fills
};

// Bodies start with four hex digits for the two addresses. ACK and NACK add one character; the
// other rows add two hex length digits and a three-letter word, and SET, SCD, SLC, SLR, CHC and
// CFS put three port digits before the length. Where the length is counted, it covers the word and
// what follows it without the CRC, so GET gives 03; SLR and IMC carry 00.
const RoundTrip RoundTrips[] = {
    {"ACK", 1, nullptr, "C1076", nullptr},
    {"NACK", 2, nullptr, "C107F", nullptr},
    {"PING", 3, nullptr, "C10703PNG", nullptr},
    {"GET", 6, nullptr, "C10703GET", nullptr},
    {"CFG", 11, nullptr, "C10703CFG", nullptr},
    {"GCD", 17, nullptr, "C10703GCD", nullptr},
    {"GMD", 22, nullptr, "C10703GMD", [](const TPelkoDataPacket& p) { EXPECT_EQ(p.GetPortMode(0), 5); }},
    {"RST", 25, nullptr, "C10703RST", [](const TPelkoDataPacket& p) { EXPECT_EQ(p.GetPortMode(0), 4); }},
    {"Old SET", 4,
     [](TPelkoDataPacket& p) {
         // Mode 1 stands for seven data characters, so the length is 3 + 7 = 10, written 0A.
         p.SetPortMode(0, 1);
         p.SetPortData(0, "ABCDEFG");
     },
     "C1070ASETABCDEFG",
     // Port 0's mode does not travel, so the parser reads no data.
     [](const TPelkoDataPacket& p) { EXPECT_EQ(p.GetPortData(0), ""); }},
    {"SET", 5,
     [](TPelkoDataPacket& p) {
         // The three digits before the length belong to ports 1 to 3 and hold the mode less one,
         // with F for mode 0: modes 2, 3 and 0 give 12F. Modes 1 and 2 take seven characters and
         // mode 3 takes two, so the length is 3 + 7 + 7 + 2 = 19, written 13.
         p.SetPortMode(0, 1);
         p.SetPortMode(1, 2);
         p.SetPortMode(2, 3);
         p.SetPortData(0, "1234567");
         p.SetPortData(1, "ABCDEFG");
         p.SetPortData(2, "XY");
     },
     "C10712F13SET1234567ABCDEFGXY",
     [](const TPelkoDataPacket& p) {
         // The frame has no digit for port 0, so this mode follows from the word SET.
         EXPECT_EQ(p.GetPortMode(0), 1);
         EXPECT_EQ(p.GetPortMode(1), 2);
         EXPECT_EQ(p.GetPortMode(2), 3);
         EXPECT_EQ(p.GetPortMode(3), 0);
         EXPECT_EQ(p.GetPortData(0), "1234567");
         EXPECT_EQ(p.GetPortData(1), "ABCDEFG");
         EXPECT_EQ(p.GetPortData(2), "XY");
         EXPECT_EQ(p.GetPortData(3), "");
     }},
    {"SCD", 18,
     [](TPelkoDataPacket& p) {
         // Mode 4 takes 18 characters. Modes 3, 0 and 2 of ports 1 to 3 give the digits 2F1, and
         // the length is 3 + 18 + 2 + 7 = 30, written 1E. Port 2 is unused and adds nothing, so
         // port 3's data directly follows port 1's.
         p.SetPortMode(0, 4);
         p.SetPortMode(1, 3);
         p.SetPortMode(3, 2);
         p.SetPortData(0, "ABCDEFGHIJKLMNOPQR");
         p.SetPortData(1, "12");
         p.SetPortData(3, "7654321");
     },
     "C1072F11ESCDABCDEFGHIJKLMNOPQR127654321",
     [](const TPelkoDataPacket& p) {
         EXPECT_EQ(p.GetPortMode(0), 4);
         EXPECT_EQ(p.GetPortData(0), "ABCDEFGHIJKLMNOPQR");
         EXPECT_EQ(p.GetPortData(1), "12");
         EXPECT_EQ(p.GetPortData(3), "7654321");
     }},
    {"SLC", 7, [](TPelkoDataPacket& p) { p.SetQzCommand("HELLO", "ZZ"); }, "C107FFF0CSLC05HELLOZZ",
     // The parser counts the length digits as data.
     [](const TPelkoDataPacket& p) {
         // The last two characters are the trailer and the rest is data. The length is counted
         // anew from that data, so it reads 07 here although the frame says 05.
         EXPECT_EQ(p.GetQzCommandData(), "05HELLO");
         EXPECT_EQ(p.GetQzCommandLength(), "07");
         EXPECT_EQ(p.GetQzCommandTrailer(), "ZZ");
         EXPECT_EQ(p.GetRawPayload(), "05HELLOZZ");
     }},
    {"SLR", 8, [](TPelkoDataPacket& p) { p.SetQzResponse("OK", "WORLD"); }, "C107FFF00SLROKWORLD",
     [](const TPelkoDataPacket& p) {
         // Nothing separates the two parts: the first two characters are the head and the rest is
         // data.
         EXPECT_EQ(p.GetQzResponseHead(), "OK");
         EXPECT_EQ(p.GetQzResponseData(), "WORLD");
     }},
    {"CHC", 9, [](TPelkoDataPacket& p) { p.SetChannel("A", "12"); }, "C107FFF06CHCA12",
     [](const TPelkoDataPacket& p) {
         EXPECT_EQ(p.GetChannel1(), "A");
         EXPECT_EQ(p.GetChannel2(), "12");
         EXPECT_EQ(p.GetRawPayload(), "A12");
     }},
    {"CFS", 10,
     [](TPelkoDataPacket& p) {
         // The I/O address goes before the port data as one digit of kind and four hex digits of
         // number, so the length is 3 + 1 + 4 + 7 = 15, written 0F.
         p.SetPortMode(0, 1);
         p.SetPortData(0, "ABCDEFG");
         p.IOAddress.Kind = 3;
         p.IOAddress.Number = 0x1F2E;
     },
     "C107FFF0FCFS31F2EABCDEFG",
     [](const TPelkoDataPacket& p) {
         EXPECT_EQ(p.IOAddress.Kind, 3);
         EXPECT_EQ(p.IOAddress.Number, 0x1F2E);
         EXPECT_EQ(p.GetPortMode(0), 1);
         EXPECT_EQ(p.GetPortData(0), "ABCDEFG");
     }},
    {"SMD", 23,
     [](TPelkoDataPacket& p) {
         // Mode 5 takes nine characters, so the length is 3 + 9 = 12, written 0C. With no port
         // digits in this frame, the mode read back follows from the word.
         p.SetPortMode(0, 5);
         p.SetPortData(0, "123456789");
     },
     "C1070CSMD123456789",
     [](const TPelkoDataPacket& p) {
         EXPECT_EQ(p.GetPortMode(0), 5);
         EXPECT_EQ(p.GetPortData(0), "123456789");
     }},
    {"IMC", 24, [](TPelkoDataPacket& p) { p.CounterValue3 = 0x12AB34CD; }, "C10700IMC12AB34CD",
     [](const TPelkoDataPacket& p) { EXPECT_EQ(p.CounterValue3, 0x12AB34CD); }},
};

// Building and parsing use separate packets, so a field the parser leaves alone shows its starting
// value and not the one Fill set.
TEST(PelkoDataPacket, EveryCommandBuiltParsesBack)
{
    for (const RoundTrip& row : RoundTrips) {
        SCOPED_TRACE(row.Name);
        TPelkoDataPacket built;
        ASSERT_TRUE(built.SetCommand(row.Command));
        built.FirstAddress = First;
        built.SecondAddress = Second;
        if (row.Fill)
            row.Fill(built);
        const std::string frame = built.strBuildFrame();
        // Commands 1 and 2 are built without a CRC, so CrcOK stays false for them although they
        // are recognised. A false CrcOK alone therefore does not mean a rejected text.
        const bool acknowledgement = row.Command <= 2;
        EXPECT_EQ(frame, acknowledgement ? std::string(row.Body) : WithCrc(row.Body));

        TPelkoDataPacket parsed;
        parsed.vParseFrame(frame);
        EXPECT_EQ(parsed.GetCommand(), row.Command);
        EXPECT_EQ(parsed.FirstAddress, First);
        EXPECT_EQ(parsed.SecondAddress, Second);
        EXPECT_EQ(parsed.CrcOK(), !acknowledgement);
        EXPECT_EQ(parsed.GetRawFrame(), frame);
        if (row.Check)
            row.Check(parsed);
    }
}

TEST(PelkoDataPacket, LengthDigitsOfBuiltFrames)
{
    // Commands the parser does not read back; their layout and length value.
    const struct {
        uint8_t Command;
        const char* Built; // without the CRC, or the whole frame when it has none
        bool HasCrc;
        int LengthValue;
    } cases[] = {
        {12, "C10703VER", true, 3},
        {19, "C107FFF10ICD0000000AFFFFFFFEABCDEFG", true, 16},
        {13, "C107", false, 0},
        {14, "C107", false, 0},
        {15, "C107", false, 0},
        {16, "C107", false, 0},
        {20, "C107", false, 0},
        {21, "C107", false, 4},
    };
    // Each row gets the same counters and port data, so the built text shows which of them a
    // command uses. ICD writes each counter as eight hex digits, 10 as 0000000A and -2 in two's
    // complement as FFFFFFFE, and then port 0's seven characters.
    for (const auto& c : cases) {
        TPelkoDataPacket p;
        p.SetCommand(c.Command);
        p.FirstAddress = First;
        p.SecondAddress = Second;
        p.CounterValue1 = 10;
        p.CounterValue2 = -2;
        p.SetPortMode(0, 1);
        p.SetPortData(0, "ABCDEFG");
        EXPECT_EQ(p.strBuildFrame(), c.HasCrc ? WithCrc(c.Built) : std::string(c.Built)) << int(c.Command);
        EXPECT_EQ(p.GetLengthValue(), c.LengthValue) << int(c.Command);
    }

    // With command 0 nothing is built, even when an address is set.
    TPelkoDataPacket empty;
    empty.FirstAddress = First;
    EXPECT_EQ(empty.strBuildFrame(), "");
    // A number past the table is refused and leaves the command as it was.
    EXPECT_FALSE(empty.SetCommand(26));
    EXPECT_EQ(empty.GetCommand(), 0);

    // A slot holding less than its mode's count is written with zero bytes.
    TPelkoDataPacket shortData;
    shortData.SetCommand(4);
    shortData.SetPortMode(0, 2);
    shortData.SetPortData(0, "AB");
    // The explicit count of 16 is needed because a plain literal would end at its first zero byte.
    // It is made up of 4 address digits, 2 length digits, 3 letters and 7 data characters; the
    // length 0A counts the padding too.
    EXPECT_EQ(shortData.strBuildFrame(), WithCrc(std::string("00000ASETAB\0\0\0\0\0", 16)));
}

TEST(PelkoDataPacket, CommandWordsAndNames)
{
    EXPECT_EQ(TPelkoDataPacket::CommandWord(0), "NONE");
    EXPECT_EQ(TPelkoDataPacket::CommandName(4), "Old SET");
    EXPECT_EQ(TPelkoDataPacket::CommandWord(14), "P2P_SET");
    // Command 20 has a name but an empty word, so an empty word does not prove that a number lies
    // outside the table.
    EXPECT_EQ(TPelkoDataPacket::CommandWord(20), "");
    EXPECT_EQ(TPelkoDataPacket::CommandName(20), "Set Auto Mode");
    EXPECT_EQ(TPelkoDataPacket::CommandName(25), "Reset Counter Ports");
    EXPECT_EQ(TPelkoDataPacket::CommandName(26), "");
}

// An acknowledgement is accepted with STX and ETX around it. A frame with a word is accepted
// behind an STX only if the CRC covers that STX, and is refused with an ETX at its end. The word
// must also stand at its command's own place: GET follows the length directly after the addresses,
// not after port digits.
TEST(PelkoDataPacket, AcknowledgementsAndWrapping)
{
    const std::string get = "C10703GET";
    const struct {
        const char* Name;
        std::string Text;
        uint8_t Command;
    } cases[] = {
        {"P2P ack alone", "6", 15},
        {"P2P nack alone", "F", 16},
        {"ack with addresses", "C1076", 1},
        {"nack with addresses", "C107F", 2},
        {"other single character", "C107X", 0},
        {"lower-case nack", "C107f", 0},
        {"too short", "C107", 0},
        {"empty", "", 0},
        {"address not hex", "C1G76", 0},
        {"wrapped ack", STX + "C1076" + ETX, 1},
        {"ack with STX only", STX + "C107F", 2},
        {"frame", WithCrc(get), 6},
        {"wrapped frame, CRC of the frame", STX + WithCrc(get) + ETX, 0},
        {"STX, CRC covering it", WithCrc(STX + get), 6},
        {"wrapped, CRC covering the STX", WithCrc(STX + get) + ETX, 0},
        {"lower-case CRC", get + "e0b3", 0},
        {"wrong CRC", get + "0000", 0},
        {"CRC cut short", WithCrc(get).substr(0, 11), 0},
        {"no word", WithCrc("C10703XYZ"), 0},
        {"word elsewhere", WithCrc("C107FFF03GET"), 0},
    };
    for (const auto& c : cases) {
        TPelkoDataPacket p;
        p.vParseFrame(c.Text);
        EXPECT_EQ(p.GetCommand(), c.Command) << c.Name;
    }

    // The lower-case CRC is kept as received, and the verdict is false.
    const std::string upper = TiraxBase::strCountCRCX25(get);
    std::string lower = upper;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(lower, upper) << "pick a frame whose CRC has letters";
    TPelkoDataPacket p;
    p.vParseFrame(get + lower);
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_FALSE(p.CrcOK());
    EXPECT_EQ(p.GetReceivedCRC(), lower);
    // The address is filled in although the CRC check failed, so it says nothing about whether the
    // frame was accepted.
    EXPECT_EQ(p.FirstAddress, First);
}

TEST(PelkoDataPacket, PeerToPeerSetIsRecognisedByItsLength)
{
    // The first two digits give the length of the text without its CRC, minus 5.
    const std::string body = "0B" + std::string(14, 'x');
    TPelkoDataPacket p;
    p.vParseFrame(body + "ABCD");
    EXPECT_EQ(p.GetCommand(), 14);

    // 16 or more characters that do not start with hex digits are no frame at all.
    p.vParseFrame(WithCrc("ZZ07FFF06CHCA12"));
    // The packet still held command 14 from the parse before, so this also shows that a failed
    // parse resets the command.
    EXPECT_EQ(p.GetCommand(), 0);
    // The leading STX takes the place of the first hex digit, which makes this longer text no
    // frame. The shorter GET frame in the test above is accepted with an STX in front.
    p.vParseFrame(STX + WithCrc("C107FFF06CHCA12"));
    EXPECT_EQ(p.GetCommand(), 0);
}

TEST(PelkoDataPacket, ShortPayloadsFillWhatTheyHold)
{
    TPelkoDataPacket p;
    // Ports 0 (7), 1 (7) and 2 (2) wait for data; only ten characters come.
    p.vParseFrame(WithCrc("C10712F13SET1234567ABC"));
    // The length digits 13 announce 16 data characters, yet a frame with ten is recognised. The
    // ports are served in order until the text runs out, which leaves three characters for port 1
    // and none for port 2.
    EXPECT_EQ(p.GetCommand(), 5);
    EXPECT_EQ(p.GetPortData(0), "1234567");
    EXPECT_EQ(p.GetPortData(1), "ABC");
    EXPECT_EQ(p.GetPortData(2), "");

    // The trailer is served before the data: a single character goes to the trailer and the data
    // stays empty.
    p.vParseFrame(WithCrc("C107FFF0CSLCZ"));
    EXPECT_EQ(p.GetCommand(), 7);
    EXPECT_EQ(p.GetQzCommandData(), "");
    EXPECT_EQ(p.GetQzCommandLength(), "00");
    EXPECT_EQ(p.GetQzCommandTrailer(), "Z");

    p.vParseFrame(WithCrc("C107FFF06CHCA"));
    EXPECT_EQ(p.GetCommand(), 9);
    EXPECT_EQ(p.GetChannel1(), "A");
    EXPECT_EQ(p.GetChannel2(), "");

    p.vParseFrame(WithCrc("C107FFF00SLRO"));
    EXPECT_EQ(p.GetCommand(), 8);
    // Here the head is served first, unlike the trailer of SLC above.
    EXPECT_EQ(p.GetQzResponseHead(), "O");
    EXPECT_EQ(p.GetQzResponseData(), "");

    p.vParseFrame(WithCrc("C107FFF00VRS1.2"));
    EXPECT_EQ(p.GetCommand(), 13);
    EXPECT_EQ(p.GetVersion(), "1.2");

    // IMC takes its counter only from exactly eight characters.
    p.CounterValue3 = 5;
    p.vParseFrame(WithCrc("C10700IMC1234567"));
    EXPECT_EQ(p.GetCommand(), 24);
    EXPECT_EQ(p.CounterValue3, 5);
    // Seven digits still left the command recognised; eight characters with one that is not hex
    // lose the command as well. In both cases the counter keeps its old 5.
    p.vParseFrame(WithCrc("C10700IMC1234567G"));
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_EQ(p.CounterValue3, 5);
}

TEST(PelkoDataPacket, SafeModeFramesNeedTheirPortData)
{
    // One packet goes through all three parses on purpose of the checks below: parsing does not
    // clear the I/O address, so the later checks see values left by earlier frames.
    TPelkoDataPacket p;
    // Fewer than 7 characters after the I/O address: not recognised, but the address is taken.
    p.vParseFrame(WithCrc("C107FFF0FCFS31F2EABCDEF"));
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_EQ(p.IOAddress.Kind, 3);
    EXPECT_EQ(p.IOAddress.Number, 0x1F2E);

    // A kind that is no decimal digit, or a number that is no hex: not recognised, the kind read
    // before the failure stays.
    p.vParseFrame(WithCrc("C107FFF0FCFSX1F2EABCDEFG"));
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_EQ(p.IOAddress.Kind, 3);
    p.vParseFrame(WithCrc("C107FFF0FCFS21G2EABCDEFG"));
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_EQ(p.IOAddress.Kind, 2);
    // The number 1G2E was not stored, so this is still the value from the first frame.
    EXPECT_EQ(p.IOAddress.Number, 0x1F2E);
}

TEST(PelkoDataPacket, TextsLongerThanTheirStoresAreNotRecognised)
{
    // Each pair sits at a limit and one past it: 128 characters of raw frame with the CRC (12 +
    // 112 + 4), 50 of QZ data and 5 of version. An overlong text is refused as a whole and not cut
    // to fit.
    const struct {
        const char* Name;
        std::string Text;
        uint8_t Command;
    } cases[] = {
        // Characters after the ports' data are dropped; the raw frame holds 128.
        {"frame of 128", WithCrc("C10712F13SET" + std::string(112, 'a')), 5},
        {"frame of 129", WithCrc("C10712F13SET" + std::string(113, 'a')), 0},
        {"QZ command data of 50", WithCrc("C107FFF00SLC" + std::string(50, 'q') + "ZZ"), 7},
        {"QZ command data of 51", WithCrc("C107FFF00SLC" + std::string(51, 'q') + "ZZ"), 0},
        {"QZ response data of 50", WithCrc("C107FFF00SLROK" + std::string(50, 'r')), 8},
        {"QZ response data of 51", WithCrc("C107FFF00SLROK" + std::string(51, 'r')), 0},
        {"version of 5", WithCrc("C107FFF00VRS1.2.3"), 13},
        {"version of 6", WithCrc("C107FFF00VRS1.2.34"), 0},
    };
    for (const auto& c : cases) {
        TPelkoDataPacket p;
        p.vParseFrame(c.Text);
        EXPECT_EQ(p.GetCommand(), c.Command) << c.Name;
        EXPECT_LE(p.GetRawFrame().size(), TPelkoDataPacket::RawFrameSize) << c.Name;
    }
    TPelkoDataPacket p;
    p.vParseFrame(WithCrc("C107FFF00SLC" + std::string(50, 'q') + "ZZ"));
    EXPECT_EQ(p.GetQzCommandData(), std::string(50, 'q'));
    // The length is written in hex: 50 characters give 32.
    EXPECT_EQ(p.GetQzCommandLength(), "32");
    p.vParseFrame(WithCrc("C10712F13SET" + std::string(113, 'a')));
    // A text too long for the raw frame leaves it empty, not filled with its first 128 characters.
    EXPECT_EQ(p.GetRawFrame(), "");
    EXPECT_EQ(p.GetPortData(0), "");
}

TEST(PelkoDataPacket, SettersRefuseWhatTheirStoresCannotHold)
{
    // The stores hold 18 characters for each of ports 0 to 3, 50 for QZ command data, 2 for its
    // trailer, 2 for the response head, and 1 and 2 for the channels. The setters throw when given
    // more.
    TPelkoDataPacket p;
    EXPECT_THROW(p.SetPortData(0, std::string(19, 'x')), Exception);
    EXPECT_THROW(p.SetPortData(4, "x"), Exception);
    EXPECT_THROW(p.SetPortMode(-1, 1), Exception);
    EXPECT_THROW(p.SetQzCommand(std::string(51, 'x'), ""), Exception);
    EXPECT_THROW(p.SetQzCommand("", "xyz"), Exception);
    EXPECT_THROW(p.SetQzResponse("abc", ""), Exception);
    EXPECT_THROW(p.SetChannel("AB", ""), Exception);
    EXPECT_THROW(p.SetChannel("", "123"), Exception);
    p.SetPortData(0, std::string(18, 'x'));
    EXPECT_EQ(p.GetPortData(0), std::string(18, 'x'));
    // Mode 4 writes all 18 characters of the slot and no more.
    p.SetCommand(5);
    p.SetPortMode(0, 4);
    // The length is 3 + 18 = 21, written 15. FFF shows that ports 1 to 3 are unused.
    EXPECT_EQ(p.strBuildFrame(), WithCrc("0000FFF15SET" + std::string(18, 'x')));
}

TEST(PelkoDataPacket, ParsingClearsTheFrameButKeepsOtherCommandsFields)
{
    TPelkoDataPacket p;
    p.vParseFrame(WithCrc("C107FFF00VRS1.2.3"));
    p.vParseFrame(WithCrc("C10712F13SET1234567ABC"));
    // Makes sure there was port data to clear; otherwise the empty values checked below would
    // prove nothing.
    ASSERT_EQ(p.GetCommand(), 5);
    p.vParseFrame("garbage text");
    EXPECT_EQ(p.GetCommand(), 0);
    EXPECT_EQ(p.FirstAddress, 0);
    EXPECT_EQ(p.GetPortData(0), "");
    EXPECT_EQ(p.GetPortMode(0), 0);
    EXPECT_EQ(p.GetPortMode(1), 0);
    EXPECT_FALSE(p.CrcOK());
    // The version came from the first frame and outlives two later parses. A field belonging to
    // another command may thus be old, and the current command tells which fields apply.
    EXPECT_EQ(p.GetVersion(), "1.2.3");
    EXPECT_EQ(p.GetRawFrame(), "garbage text");
}

// Random, truncated and mutated texts never read or write outside the record (the sanitizers
// watch), and what they leave is a command of the table.
TEST(PelkoDataPacket, HostileTextsParseSafely)
{
    // The fixed seed gives the same sequence on each run, so a failing text comes back.
    std::mt19937 random(20261217);
    std::vector<std::string> frames;
    for (const RoundTrip& row : RoundTrips) {
        TPelkoDataPacket built;
        built.SetCommand(row.Command);
        built.FirstAddress = First;
        built.SecondAddress = Second;
        if (row.Fill)
            row.Fill(built);
        frames.push_back(built.strBuildFrame());
    }
    // The zero byte is added as a counted string, since appending the literal "\0" would add
    // nothing.
    const std::string alphabet = "0123456789ABCDEFabcdefSETGCLRHIMPNVXYZ" + STX + ETX + std::string(1, '\0');
    TPelkoDataPacket p;
    // The packet is shared by all parses, so each text also meets what earlier ones left behind,
    // and building runs on that mixed state too.
    auto parse = [&p](const std::string& text) {
        p.vParseFrame(text);
        EXPECT_LE(p.GetCommand(), TPelkoDataPacket::LastCommand) << text;
        (void)p.strBuildFrame();
    };
    for (const std::string& frame : frames)
        for (size_t length = 0; length <= frame.size(); ++length) {
            // For each length from zero to the whole frame, this tries the beginning, the end and
            // the wrapped beginning.
            parse(frame.substr(0, length));
            parse(frame.substr(frame.size() - length));
            parse(STX + frame.substr(0, length) + ETX);
        }
    for (int i = 0; i < 4000; ++i) {
        std::string text = frames[random() % frames.size()];
        const int edits = static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e)
            text[random() % text.size()] = alphabet[random() % alphabet.size()];
        // About a third of the texts are replaced by random characters, 0 to 139 of them, which
        // goes past the 128 the raw frame holds.
        if (random() % 3 == 0) {
            text.clear();
            const size_t length = random() % 140;
            for (size_t k = 0; k < length; ++k)
                text += alphabet[random() % alphabet.size()];
        }
        // Four characters is the size of the CRC, so half of the longer texts lose it, or what
        // stands in its place.
        if (random() % 2 == 0 && text.size() > 4)
            text = text.substr(0, text.size() - 4);
        parse(text);
        // With a matching CRC, altered bodies get past the CRC check and reach the code that reads
        // the fields.
        parse(WithCrc(text));
    }
}

} // namespace
