/*
 * Checks the simulator from outside, over a pseudo-terminal and over TCP: request frames go in
 * through a client, and the reply frames, the stored values and the log are compared with what a
 * modem should do. A fixture test first changes Network where it needs other delays or rules, then
 * calls Start, which gives the network to the simulator and connects the client. Faults are set
 * afterwards, on the running simulator. Replies are read in the order they arrive, so a reply left
 * unread would be taken for the answer to the next request. Two tests at the end check the log
 * file without the fixture.
 */
#include "KyvSimAnswer.h"
#include "KyvSimulator.h"

#include "IdentifierFixture.h"
#include "StreamString.h"
#include "TestFolders.h"
#include "VarovUzaValue.h"
#include "support/SimClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// These are converted during static initialisation, before a test has put its ScopedIdentifierFile
// in place, so the texts here must not depend on that file.
const uint16_t kModemName = StringToIdentifier("1.769");
const uint16_t kSoftwareVersion = StringToIdentifier("1.650"); // read-only
const uint16_t kReset = StringToIdentifier("1.3090");          // write-only
const uint16_t kAddressParameter = StringToIdentifier("1.398"); // UINT16, writable
const uint16_t kUndefined = StringToIdentifier("7.7");
constexpr int kWait = 3000; // upper bound for anything that should come

// The type is tested first, so the parameter of an ERROR or ACK frame is not looked at.
bool IsEndOfList(const TKYVPacket& frame)
{
    return frame.Type == ptVALUE && frame.GetParameter()->GetID() == KyvSimEndOfList;
}

std::string ValueOf(const TKYVPacket& frame)
{
    return frame.GetParameter()->GetValue();
}

// The VALUE frame of a modem name that answers a GETVAL with the ReqID from address 0.
std::string ExpectedNameReply(uint16_t requestReqId, uint16_t modem, const std::string& name)
{
    // The sum is an int; the cast brings it back to 16 bits, so a request 0xFFFF would expect the
    // reply 0x0000. The reply goes to 0, the requester's address, and names the modem as its
    // source.
    return KyvSimValueFrame(static_cast<uint16_t>(requestReqId + 1), 0, modem, kModemName, name)->GetData();
}

// Each TEST_P body runs once per line kind with the same expectations. Simulator and Client are
// null until Start, so Ask, EntriesOf and ExpectNoAnswer may be used only after it.
class KyvSimulatorTest : public ::testing::TestWithParam<SimLineKind> {
protected:
    void SetUp() override
    {
        Network = TKyvSimNetwork::MakeDefault();
        // With no radio delay by default, only the tests that set their own delay spend time on
        // the radio.
        Network.RadioDelayMs = 0;
    }

    // Network is moved into the simulator, so changes to it must come before this call. Later
    // changes go through Simulator, as with SetFaults or SetValueText.
    void Start()
    {
        Simulator = std::make_unique<TKyvSimulator>(std::move(Network));
        Client = ConnectSimClient(*Simulator, GetParam());
    }

    // Sends the request and gives the first frame that comes back.
    std::unique_ptr<TKYVPacket> Ask(const std::string& request, int timeoutMs = kWait)
    {
        Client->Send(request);
        // Gives null after the time-out, which is why the tests assert the reply before they use
        // it. The ReqID is not compared here; where it matters the test checks it.
        return Client->NextFrame(timeoutMs);
    }

    // The entries are copies in log order, so the result stays valid while the simulator goes on
    // logging. It can be empty, so a test that takes front() waits for such an entry first.
    std::vector<TKyvSimLogEntry> EntriesOf(TKyvSimEvent event) const
    {
        std::vector<TKyvSimLogEntry> found;
        for (const TKyvSimLogEntry& entry : Simulator->Log().Entries()) {
            if (entry.Event == event)
                found.push_back(entry);
        }
        return found;
    }

    // After the simulator has logged that it left the request unanswered, nothing is on the line.
    void ExpectNoAnswer(const std::string& request, const std::string& reason)
    {
        Client->Send(request);
        // The wait is for one NoAnswer entry since the log was last cleared, and the next line
        // looks at the first one. A second call in the same test therefore needs Log().Clear()
        // before it, or it would check the entry of the first call. A failed ASSERT leaves only
        // this helper; the test itself goes on.
        ASSERT_TRUE(Simulator->Log().WaitForCount(TKyvSimEvent::NoAnswer, 1, kWait));
        EXPECT_NE(EntriesOf(TKyvSimEvent::NoAnswer).front().Text.find(reason), std::string::npos);
        EXPECT_EQ(Client->ReadSome(100), "");
    }

    // The order of the members matters at the end of a test: they are destroyed in reverse, so the
    // client goes first, then the simulator, and the identifier file last, when nothing that may
    // need it is left.
    const ScopedIdentifierFile Identifiers;
    TKyvSimNetwork Network;
    std::unique_ptr<TKyvSimulator> Simulator;
    std::unique_ptr<SimClient> Client;
};

// The suffix becomes part of the test name, where googletest takes only letters, digits and
// underscores. The texts of PrintTo, "pseudo-terminal" and "TCP port", could not be used for it.
INSTANTIATE_TEST_SUITE_P(Lines, KyvSimulatorTest, ::testing::Values(SimLineKind::Pty, SimLineKind::Tcp),
                         [](const auto& info) { return info.param == SimLineKind::Pty ? "Pty" : "Tcp"; });

TEST_P(KyvSimulatorTest, AttachedModemAnswersAddressZeroAndItsOwnAtOnce)
{
    // The delay is longer than both the 2000 ms bound below and kWait, so an answer that wrongly
    // waited for the radio fails the test.
    Network.RadioDelayMs = 5000;
    Start();
    for (uint16_t address : {0, 1}) {
        SCOPED_TRACE(address);
        const auto start = Clock::now();
        const auto reply = Ask(GetValFrame(0x1234, address, 7, kModemName));
        ASSERT_TRUE(reply);
        EXPECT_LT(MillisecondsSince(start), 2000);
        EXPECT_EQ(reply->Type, ptVALUE);
        EXPECT_EQ(reply->GetReqID(), 0x1235);
        EXPECT_EQ(reply->GetDAddr(), 7);
        // The source is the modem's own address 1, also when the request went to address 0.
        EXPECT_EQ(reply->GetSAddr(), 1);
        EXPECT_EQ(reply->GetParameter()->GetID(), kModemName);
        EXPECT_EQ(ValueOf(*reply), "Modem 1");
    }
}

TEST_P(KyvSimulatorTest, RemoteModemAnswersAfterTheRadioDelay)
{
    Network.RadioDelayMs = 300;
    Start();
    const auto start = Clock::now();
    const auto reply = Ask(GetValFrame(0xFFFF, 2, 1, kModemName));
    ASSERT_TRUE(reply);
    // There is only a lower bound: the clock starts before the request is sent, so a correct
    // answer cannot measure less than the delay, while a busy machine may make it longer.
    EXPECT_GE(MillisecondsSince(start), 300);
    EXPECT_EQ(reply->GetReqID(), 0x0000); // ReqID + 1 wraps
    EXPECT_EQ(reply->GetSAddr(), 2);
    EXPECT_EQ(reply->GetDAddr(), 1);
    EXPECT_EQ(ValueOf(*reply), "Modem 2");
}

TEST_P(KyvSimulatorTest, UnknownAddressGetsNoRouteFromTheAttachedModem)
{
    Start();
    const auto reply = Ask(GetValFrame(10, 99, 0, kModemName));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptERROR);
    EXPECT_EQ(reply->GetErrorCode(), KyvErrorNoRoute);
    // The error comes from the attached modem, not from the address 99 that was asked. Its ReqID
    // follows the same rule as a value's: 10 gives 11.
    EXPECT_EQ(reply->GetSAddr(), 1);
    EXPECT_EQ(reply->GetReqID(), 11);
}

TEST_P(KyvSimulatorTest, UnknownAddressCanBeSilent)
{
    Network.UnknownAddressSilent = true;
    Start();
    ExpectNoAnswer(GetValFrame(10, 99, 0, kModemName), "no modem has the address 99");
}

struct RefusalCase {
    const char* Name;
    std::string Request;
    uint16_t Code;
};

TEST_P(KyvSimulatorTest, RequestsTheModemRefuses)
{
    // The table is built inside the test, while the fixture's identifier file is in place. In the
    // last case a UINT16 parameter, which takes two bytes, gets three.
    const RefusalCase cases[] = {
        {"write to read-only", SetValFrame(2, 0, 0, kSoftwareVersion, "9.99"), KyvErrorAccessDenied},
        {"read of write-only", GetValFrame(4, 0, 0, kReset), KyvErrorAccessDenied},
        {"read of undefined", GetValFrame(6, 0, 0, kUndefined), KyvErrorUnsupportedId},
        {"write of undefined", SetValBytesFrame(8, 2, 0, kUndefined, "\x01"), KyvErrorUnsupportedId},
        {"value of the wrong length", SetValBytesFrame(10, 0, 0, kAddressParameter, std::string("\x01\x02\x03", 3)), KyvErrorProtocol},
    };
    Start();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto reply = Ask(c.Request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type, ptERROR);
        EXPECT_EQ(reply->GetErrorCode(), c.Code);
    }
    // The first case tried to write 9.99; an error reply alone would not show that the old value
    // was kept.
    EXPECT_EQ(Simulator->GetValueText(1, kSoftwareVersion), "2.00");
}

TEST_P(KyvSimulatorTest, SetValStoresTheValueAndAnswersWithIt)
{
    Start();
    const auto reply = Ask(SetValFrame(20, 2, 0, kModemName, "Hill top"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptVALUE);
    EXPECT_EQ(reply->GetReqID(), 21);
    EXPECT_EQ(reply->GetSAddr(), 2);
    EXPECT_EQ(ValueOf(*reply), "Hill top");

    // The first reply could be a mere echo of the request. Reading again, and looking into both
    // modems, shows that the value was stored, and in modem 2 alone.
    const auto read = Ask(GetValFrame(22, 2, 0, kModemName));
    ASSERT_TRUE(read);
    EXPECT_EQ(ValueOf(*read), "Hill top");
    EXPECT_EQ(Simulator->GetValueText(2, kModemName), "Hill top");
    EXPECT_EQ(Simulator->GetValueText(1, kModemName), "Modem 1");
}

TEST_P(KyvSimulatorTest, LinkCheckAnswersWithTheRssiRecordOfThePartner)
{
    Network.FindModem(2)->SetValueText(KyvSimLinkRssi, "-72 dBm, From 0");
    Start();
    // The value written is the partner's address: with "1", the stored "-72 dBm, From 0" comes
    // back as "-72 dBm, From 1". The answer carries the identifier of the RSSI record, not that of
    // the link check that was written.
    const auto reply = Ask(SetValFrame(30, 2, 0, KyvSimLinkCheck, "1"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptVALUE);
    EXPECT_EQ(reply->GetReqID(), 31);
    EXPECT_EQ(reply->GetParameter()->GetID(), KyvSimLinkRssi);
    EXPECT_EQ(ValueOf(*reply), "-72 dBm, From 1");
    // A modem that never measured reports 0 dBm.
    const auto fresh = Ask(SetValFrame(32, 1, 0, KyvSimLinkCheck, "2"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(ValueOf(*fresh), "0 dBm, From 2");
}

TEST_P(KyvSimulatorTest, ReadAllSendsTrueEveryReadableValueAndTheEndOfTheList)
{
    Start();
    const auto count = Ask(GetValFrame(30, 2, 0, KyvSimParameterCount));
    ASSERT_TRUE(count);
    const int announced = std::stoi(ValueOf(*count));
    // The expected list comes from a fresh modem 2, so the test follows the parameter table when
    // it changes. The announced count covers these identifiers only, not the start and the end of
    // the list.
    const std::vector<uint16_t> expected = TKyvSimModem(2).ReadAllIdentifiers();
    EXPECT_EQ(announced, static_cast<int>(expected.size()));
    EXPECT_GT(announced, 100);

    // The raw translator sends "True"; the serial server's text command sends no value at all.
    const std::string starts[] = {SetValFrame(32, 2, 0, KyvSimGetAllValues, "True"),
                                  SetValBytesFrame(32, 2, 0, KyvSimGetAllValues, "")};
    for (const std::string& start : starts) {
        Client->Send(start);
        const auto frames = Client->FramesUntil(IsEndOfList, 10000);
        // One start frame, one frame per identifier and the end of the list make the + 2.
        ASSERT_EQ(frames.size(), expected.size() + 2);
        EXPECT_EQ(frames.front()->GetParameter()->GetID(), KyvSimGetAllValues);
        EXPECT_EQ(ValueOf(*frames.front()), "True");
        EXPECT_TRUE(IsEndOfList(*frames.back()));
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i]->Type, ptVALUE);
            // The whole list answers one request, so each frame has the same ReqID, 32 + 1; it
            // does not count up.
            EXPECT_EQ(frames[i]->GetReqID(), 33);
            EXPECT_EQ(frames[i]->GetSAddr(), 2);
            // Frame 0 is the start, so frame i carries expected[i - 1]. The upper bound leaves out
            // the end of the list, at index expected.size() + 1.
            if (i > 0 && i <= expected.size()) {
                EXPECT_EQ(frames[i]->GetParameter()->GetID(), expected[i - 1]);
            }
            if (frames[i]->GetParameter()->GetID() == kModemName) {
                EXPECT_EQ(ValueOf(*frames[i]), "Modem 2");
            }
        }
    }
    // FramesUntil reads up to the end of the list before the next request goes out, so no request
    // was sent while an answer was still due.
    EXPECT_EQ(Simulator->Log().CountOverlappingRequests(), 0u);
}

// A read-all cut short sends the start and its count of values; the end of the list follows only
// when asked for. A later request shows that nothing else came in between.
TEST_P(KyvSimulatorTest, ReadAllCutShortStopsAfterItsCountOfValues)
{
    Start();
    const std::vector<uint16_t> all = TKyvSimModem(2).ReadAllIdentifiers();
    for (const bool withEnd : {false, true}) {
        SCOPED_TRACE(withEnd ? "with end" : "without end");
        TKyvSimFaults faults;
        ApplyKyvSimFault(withEnd ? "read-all-cut=3:end" : "read-all-cut=3", faults);
        Simulator->SetModemFaults(2, faults);
        Client->Send(SetValFrame(40, 2, 0, KyvSimGetAllValues, "True"));
        // This request is sent without waiting for the list. Its reply, ReqID 51, marks where to
        // stop reading, so a cut list without an end needs no time-out.
        Client->Send(GetValFrame(50, 1, 0, kModemName));
        const auto frames = Client->FramesUntil([](const TKYVPacket& f) { return f.GetReqID() == 51; }, kWait);
        // Start, three values and the reply to the second request make 5 frames; the end of the
        // list makes 6.
        ASSERT_EQ(frames.size(), withEnd ? 6u : 5u);
        EXPECT_EQ(frames[0]->GetParameter()->GetID(), KyvSimGetAllValues);
        for (size_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(frames[i]->GetParameter()->GetID(), all[i - 1]);
        }
        // Frame 4 follows the three values: it is the end of the list if that was asked for,
        // otherwise already the reply to the second request.
        EXPECT_EQ(IsEndOfList(*frames[4]), withEnd);
        EXPECT_EQ(ValueOf(*frames.back()), "Modem 1");
    }
}

TEST_P(KyvSimulatorTest, RefusedValueIsAnsweredWithTheValueKept)
{
    Start();
    TKyvSimFaults faults;
    ApplyKyvSimFault("refuse-value=1.769", faults);
    Simulator->SetModemFaults(2, faults);
    const auto reply = Ask(SetValFrame(20, 2, 0, kModemName, "Hill top"));
    ASSERT_TRUE(reply);
    // The refusal shows only in the value. The frame is a VALUE as after a successful write, so a
    // client has to compare what came back with what it wrote.
    EXPECT_EQ(reply->Type, ptVALUE);
    EXPECT_EQ(ValueOf(*reply), "Modem 2");
    EXPECT_EQ(Simulator->GetValueText(2, kModemName), "Modem 2");
    // Other parameters are taken as usual.
    const auto other = Ask(SetValFrame(22, 2, 0, kAddressParameter, "12"));
    ASSERT_TRUE(other);
    EXPECT_EQ(ValueOf(*other), "12");
}

TEST_P(KyvSimulatorTest, BroadcastIsStoredByEveryModemAndNeverAnswered)
{
    Start();
    ExpectNoAnswer(SetValFrame(30, KYV_BROADCAST_ADDRESS, 0, kModemName, "Everyone"), "broadcast");
    // No reply tells when the write is done. These checks rely on the value being stored before
    // the NoAnswer entry is logged, which ExpectNoAnswer has waited for.
    EXPECT_EQ(Simulator->GetValueText(1, kModemName), "Everyone");
    EXPECT_EQ(Simulator->GetValueText(2, kModemName), "Everyone");
    // ExpectNoAnswer looks at the first NoAnswer entry, so that of the broadcast write must go
    // before the broadcast read is checked.
    Simulator->Log().Clear();
    ExpectNoAnswer(GetValFrame(32, KYV_BROADCAST_ADDRESS, 0, kModemName), "broadcast");
}

TEST_P(KyvSimulatorTest, RadioModemsHearOnlyOnTheAttachedModemsFrequency)
{
    Network.SameFrequencyOnly = true;
    Start();
    const uint16_t tx = KyvSimTxFrequency;
    ASSERT_TRUE(Ask(GetValFrame(2, 2, 0, kModemName)));
    // A new frequency takes effect at Initialize Radio: until then modem 2 still hears.
    ASSERT_TRUE(Ask(SetValFrame(4, 2, 0, tx, "468250000")));
    ASSERT_TRUE(Ask(GetValFrame(6, 2, 0, kModemName)));
    ASSERT_TRUE(Ask(SetValFrame(8, 2, 0, KyvSimInitializeRadio, "Yes")));
    ExpectNoAnswer(GetValFrame(10, 2, 0, kModemName), "modem 2 is tuned to another frequency");
    // Nor does it take a broadcast; once the attached modem follows, it hears again.
    Simulator->Log().Clear();
    ExpectNoAnswer(SetValFrame(12, KYV_BROADCAST_ADDRESS, 0, kModemName, "Everyone"), "broadcast");
    EXPECT_EQ(Simulator->GetValueText(2, kModemName), "Modem 2");
    // This write goes straight into the simulator, not over the line, and takes effect without
    // Initialize Radio. Both modems are then on 468250000.
    Simulator->SetValueText(1, tx, "468250000");
    const auto reply = Ask(GetValFrame(14, 2, 0, kModemName));
    ASSERT_TRUE(reply);
    // The old name also shows that the broadcast missed earlier was not delivered afterwards.
    EXPECT_EQ(ValueOf(*reply), "Modem 2");
}

TEST_P(KyvSimulatorTest, SilentModemNeverAnswersWhileOthersDo)
{
    Start();
    TKyvSimFaults silent;
    silent.Silent = true;
    // The fault is set for modem 2 alone, so modem 1 has to go on answering.
    Simulator->SetModemFaults(2, silent);
    const auto attached = Ask(GetValFrame(1, 1, 0, kModemName));
    ASSERT_TRUE(attached);
    EXPECT_EQ(ValueOf(*attached), "Modem 1");
    ExpectNoAnswer(GetValFrame(3, 2, 0, kModemName), "modem 2 is silent");
}

TEST_P(KyvSimulatorTest, ErrorFaultForEveryRequestOrForOneParameter)
{
    Start();
    TKyvSimFaults faults;
    ApplyKyvSimFault("error=5", faults);
    Simulator->SetFaults(faults);
    auto reply = Ask(GetValFrame(2, 0, 0, kModemName));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptERROR);
    EXPECT_EQ(reply->GetErrorCode(), 5);

    // This goes into the same object: code 1 takes the place of 5, and the error now holds for
    // 1.769 alone. That is why the read of kSoftwareVersion below gets a value again.
    ApplyKyvSimFault("error=1:1.769", faults);
    Simulator->SetFaults(faults);
    reply = Ask(GetValFrame(4, 0, 0, kModemName));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetErrorCode(), 1);
    reply = Ask(GetValFrame(6, 0, 0, kSoftwareVersion));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptVALUE);
}

TEST_P(KyvSimulatorTest, BadChecksumOnEveryNthFrame)
{
    Start();
    TKyvSimFaults faults;
    faults.BadChecksumEvery = 2;
    Simulator->SetFaults(faults);
    // With 2, every second frame is broken. This exchange uses up the first, good frame, so the
    // next reply is the broken one.
    ASSERT_TRUE(Ask(GetValFrame(2, 0, 0, kModemName)));

    const std::string good = ExpectedNameReply(2, 1, "Modem 1");
    Client->Send(GetValFrame(2, 0, 0, kModemName));
    // Raw bytes are read here instead of a frame, so that the reply can be compared byte by byte:
    // all but the last byte must be as in the good frame.
    std::string broken = Client->ReadBytes(good.size(), kWait);
    ASSERT_EQ(broken.size(), good.size());
    EXPECT_EQ(broken.substr(0, good.size() - 1), good.substr(0, good.size() - 1));
    TKYVPacket parsed;
    EXPECT_EQ(parsed.ParseData(broken), prBadCRC);

    EXPECT_TRUE(Ask(GetValFrame(2, 0, 0, kModemName))); // the third is good again
}

TEST_P(KyvSimulatorTest, GarbageGoesBeforeEveryFrame)
{
    Start();
    TKyvSimFaults faults;
    faults.Garbage = true;
    Simulator->SetFaults(faults);
    const std::string expected = KyvSimGarbageBytes + ExpectedNameReply(2, 1, "Modem 1");
    Client->Send(GetValFrame(2, 0, 0, kModemName));
    EXPECT_EQ(Client->ReadBytes(expected.size(), kWait), expected);
    // A frame begins with the byte 02, so garbage that held it could be taken for the start of a
    // frame.
    EXPECT_EQ(KyvSimGarbageBytes.find('\x02'), std::string::npos);
}

TEST_P(KyvSimulatorTest, RepliesInPiecesWithGaps)
{
    Start();
    TKyvSimFaults faults;
    ApplyKyvSimFault("split=5:60", faults);
    Simulator->SetFaults(faults);
    const std::string expected = ExpectedNameReply(2, 1, "Modem 1"); // 24 bytes: 5 pieces
    Client->Send(GetValFrame(2, 0, 0, kModemName));
    // ReadBytes returns all that its last read brought, so asking for one byte can give the whole
    // first piece, but not more than its 5 bytes while the gap lasts.
    std::string bytes = Client->ReadBytes(1, kWait);
    const auto firstPiece = Clock::now();
    ASSERT_FALSE(bytes.empty());
    EXPECT_LE(bytes.size(), 5u);
    bytes += Client->ReadBytes(expected.size() - bytes.size(), kWait);
    // Five pieces have four gaps of 60 ms, 240 ms in all. The clock starts only after the first
    // piece was read, so 10 ms are allowed for that: at least 230 ms.
    EXPECT_GE(MillisecondsSince(firstPiece), 4 * 60 - 10);
    EXPECT_EQ(bytes, expected);
}

TEST_P(KyvSimulatorTest, LateRepliesComeAfterTheirTime)
{
    Start();
    TKyvSimFaults faults;
    // The attached modem has no radio delay, so the 300 ms measured below can only come from this
    // fault.
    faults.LateReplyMs = 300;
    Simulator->SetFaults(faults);
    const auto start = Clock::now();
    const auto reply = Ask(GetValFrame(2, 0, 0, kModemName));
    ASSERT_TRUE(reply);
    EXPECT_GE(MillisecondsSince(start), 300);
}

TEST_P(KyvSimulatorTest, WrongReqIDMatchesNoRequest)
{
    Start();
    TKyvSimFaults faults;
    faults.WrongReqIDEvery = 1;
    Simulator->SetFaults(faults);
    const auto reply = Ask(GetValFrame(0x20, 0, 0, kModemName));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, ptVALUE);
    // The right answer would carry 0x21. The request's own 0x20 is ruled out as well, so a client
    // that compares with either finds no match.
    EXPECT_NE(reply->GetReqID(), 0x21);
    EXPECT_NE(reply->GetReqID(), 0x20);
}

TEST_P(KyvSimulatorTest, AckBeforeTheValue)
{
    Network.RadioDelayMs = 100;
    Start();
    TKyvSimFaults faults;
    faults.AckBeforeValue = true;
    Simulator->SetFaults(faults);
    // The ACK is the first frame back, so Ask returns it, and the value has to be read separately.
    // Both carry ReqID 0x41: a client that looked at the ReqID alone would take the ACK for the
    // answer.
    const auto ack = Ask(GetValFrame(0x40, 2, 0, kModemName));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->Type, ptACK);
    EXPECT_EQ(ack->GetReqID(), 0x41);
    const auto value = Client->NextFrame(kWait);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Type, ptVALUE);
    EXPECT_EQ(value->GetReqID(), 0x41);
}

TEST_P(KyvSimulatorTest, UnsolicitedFramesAtAnInterval)
{
    Start();
    TKyvSimFaults faults;
    faults.UnsolicitedIntervalMs = 100;
    Simulator->SetModemFaults(2, faults);
    const auto start = Clock::now();
    // The test sends nothing; these frames come by themselves and carry a fixed ReqID instead of a
    // request's plus one.
    for (int i = 0; i < 2; ++i) {
        const auto frame = Client->NextFrame(kWait);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Type, ptVALUE);
        EXPECT_EQ(frame->GetReqID(), KyvSimUnsolicitedReqID);
        EXPECT_EQ(frame->GetSAddr(), 2);
        EXPECT_EQ(frame->GetParameter()->GetID(), KyvSimAlarmStatus);
    }
    // The first frame also waits for an interval, so the second is due about 200 ms after the
    // fault was set. Frames at 0 and 100 ms would fail, and 150 leaves room because the clock
    // starts a little after the fault.
    EXPECT_GE(MillisecondsSince(start), 150);
    EXPECT_TRUE(EntriesOf(TKyvSimEvent::Received).empty());
}

TEST_P(KyvSimulatorTest, LogShowsEachExchangeInOrder)
{
    Network.RadioDelayMs = 50;
    Start();
    ASSERT_TRUE(Ask(GetValFrame(2, 2, 0, kModemName)));
    ASSERT_TRUE(Ask(GetValFrame(4, 1, 0, kModemName)));
    // Having read the reply does not prove that its Sent entry is in the log already, so the test
    // waits for the second one before it takes the entries.
    ASSERT_TRUE(Simulator->Log().WaitForCount(TKyvSimEvent::Sent, 2, kWait));
    const auto entries = Simulator->Log().Entries();
    ASSERT_EQ(entries.size(), 4u);
    const TKyvSimEvent order[] = {TKyvSimEvent::Received, TKyvSimEvent::Sent, TKyvSimEvent::Received, TKyvSimEvent::Sent};
    const uint16_t reqIds[] = {2, 3, 4, 5};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Event, order[i]) << i;
        EXPECT_EQ(entries[i].ReqID, reqIds[i]) << i;
        // Each request went out after the previous reply had been read, so no answer is pending at
        // any entry.
        EXPECT_EQ(entries[i].PendingAnswers, 0) << i;
        if (i > 0) {
            // Two entries may fall on the same clock tick, so equal times are allowed.
            EXPECT_LE(entries[i - 1].Time, entries[i].Time);
        }
    }
    EXPECT_EQ(entries[0].Bytes, GetValFrame(2, 2, 0, kModemName));
    EXPECT_GE(entries[1].Time - entries[0].Time, std::chrono::milliseconds(50));
    EXPECT_EQ(entries[1].Modem, 2);
    EXPECT_EQ(entries[3].Modem, 1);
    EXPECT_EQ(Simulator->Log().CountOverlappingRequests(), 0u);
}

TEST_P(KyvSimulatorTest, LogMarksARequestSentBeforeTheLastAnswerCame)
{
    Network.RadioDelayMs = 200;
    Start();
    // Both requests leave in one write, so the second arrives while the answer to the first still
    // waits for its 200 ms.
    Client->Send(GetValFrame(2, 2, 0, kModemName) + GetValFrame(4, 2, 0, kModemName));
    ASSERT_TRUE(Client->NextFrame(kWait));
    ASSERT_TRUE(Client->NextFrame(kWait));
    // Only the second request counts as overlapping: nothing was pending when the first came, and
    // one answer was when the second did.
    EXPECT_EQ(Simulator->Log().CountOverlappingRequests(), 1u);
    const auto received = EntriesOf(TKyvSimEvent::Received);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].PendingAnswers, 1);
}

TEST_P(KyvSimulatorTest, BrokenRequestIsLoggedAndNotAnswered)
{
    Start();
    std::string broken = GetValFrame(2, 0, 0, kModemName);
    // XOR with a value other than zero always changes the byte, so the frame cannot stay valid by
    // chance.
    broken.back() ^= 0x11;
    Client->Send(broken);
    ASSERT_TRUE(Simulator->Log().WaitForCount(TKyvSimEvent::BadData, 1, kWait));
    EXPECT_EQ(EntriesOf(TKyvSimEvent::BadData).front().Text, "checksum mismatch");
    EXPECT_EQ(Client->ReadSome(100), "");
    EXPECT_TRUE(Ask(GetValFrame(4, 0, 0, kModemName))); // the line goes on
}

TEST_P(KyvSimulatorTest, StopIsPromptWhileAnswersWait)
{
    Start();
    TKyvSimFaults faults;
    faults.LateReplyMs = 60000;
    // The two faults make two different waits of a minute. The first request's answer is held back
    // as a whole; the second, sent once LateReplyMs is 0, gives out one byte and then waits in the
    // gap before its next piece. Stop has to end both.
    ApplyKyvSimFault("split=1:60000", faults);
    Simulator->SetFaults(faults);
    Client->Send(GetValFrame(2, 0, 0, kModemName));
    // The first request must have been received while the late reply was in force, since the fault
    // is changed right after this.
    ASSERT_TRUE(Simulator->Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
    faults.LateReplyMs = 0;
    Simulator->SetFaults(faults);
    Client->Send(GetValFrame(4, 0, 0, kModemName));
    ASSERT_EQ(Client->ReadBytes(1, kWait).size(), 1u); // the second answer's first piece is out
    const auto start = Clock::now();
    Simulator->Stop();
    EXPECT_LT(MillisecondsSince(start), 1000);
}

TEST(KyvSimulatorLogFile, WritesOneLinePerEntry)
{
    const ScopedIdentifierFile identifiers;
    const TTempFolder folder;
    const std::string path = folder.File("requests.log");
    {
        // The block ends the client and the simulator, and with it the log, before the file is
        // read.
        TKyvSimulator simulator;
        simulator.Log().WriteToFile(path);
        auto client = ConnectSimClient(simulator, SimLineKind::Pty);
        client->Send(GetValFrame(2, 0, 0, kModemName));
        ASSERT_TRUE(client->NextFrame(kWait));
        ASSERT_TRUE(simulator.Log().WaitForCount(TKyvSimEvent::Sent, 1, kWait));
    }
    TStreamString content;
    content.LoadFromFile(path);
    const std::string text = content.GetText();
    const size_t received = text.find(" line 0 RECEIVED GETVAL ");
    const size_t sent = text.find(" line 0 SENT modem 1 VALUE ");
    ASSERT_NE(received, std::string::npos) << text;
    ASSERT_NE(sent, std::string::npos) << text;
    EXPECT_LT(received, sent);
    // The doubled backslashes stand for single ones in the file: after the decoded text a line
    // shows the raw bytes of the frame as backslash and two hex digits.
    EXPECT_NE(text.find("Value: Modem 1 | \\02\\00\\13"), std::string::npos) << text;
    // One line for the request and one for the reply; a heading or an empty line would make more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(KyvSimulatorLogFile, UnwritableFileIsRefused)
{
    // A log works without a simulator. The error has to come from WriteToFile itself, not later
    // when an entry is written.
    TKyvSimLog log;
    EXPECT_THROW(log.WriteToFile("/nonexistent-folder/requests.log"), Exception);
}

} // namespace
