// Raw frame transactions and the traffic dump of one port use, against simulated modems on a
// pseudo-terminal: what reaches the client, when a transaction ends, and that the port is held
// only while the exchange lasts.
#include "CommPortMuxer.h"

#include "KyvSimulator.h"
#include "SimClient.h"
#include "TiraxBase.h"
#include "support/PortovaTestDoubles.h"

#include <ctime>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kReplyTimeoutMs = 800;
constexpr int kWait = 5000;
constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;
const std::string kDumpStarted = "Dump started. No further commands possible. Exit your terminal to stop.";

std::unique_ptr<TKYVPacket> Frame(std::string bytes)
{
    auto frame = std::make_unique<TKYVPacket>();
    EXPECT_EQ(frame->ParseData(bytes), prOK);
    return frame;
}

// The frames of a relayed byte stream, which holds nothing else.
std::vector<std::unique_ptr<TKYVPacket>> Frames(std::string bytes)
{
    std::vector<std::unique_ptr<TKYVPacket>> frames;
    while (!bytes.empty()) {
        auto frame = std::make_unique<TKYVPacket>();
        if (frame->ParseData(bytes) != prOK) {
            ADD_FAILURE() << "not a frame: " << TiraxBase::EncodeEscapedText(bytes, 4, "");
            break;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string ValueOf(const TKYVPacket& frame) { return frame.GetParameter() ? frame.GetParameter()->GetValue() : ""; }

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

class RawRelay : public testing::Test {
protected:
    RawRelay()
    {
        Modems.SetValueText(kAttached, KyvSimModemName, "Alpha");
        Modems.SetValueText(kRadioModem, KyvSimModemName, "Beta");
        InstallComDeviceMap(std::make_shared<TFixedComDeviceMap>(std::map<std::string, std::string>{
            {"COM3", Modems.StartPty()}}));
    }

    std::unique_ptr<TCommPortMuxer> OpenPort(TRecordingClient& client, int replyTimeoutMs = kReplyTimeoutMs)
    {
        auto muxer = std::make_unique<TCommPortMuxer>("COM3", &client, replyTimeoutMs, 0);
        muxer->ApplySettings("COM3,9600,8N1");
        EXPECT_TRUE(muxer->OpenShared());
        return muxer;
    }
    // The milliseconds the transaction took.
    static int64_t Forward(TCommPortMuxer& muxer, const std::string& request)
    {
        const auto start = Clock::now();
        muxer.ForwardRawPacket(*Frame(request));
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
    // The frames the modems sent, in the order they went out.
    std::vector<std::string> SentFrames() const
    {
        std::vector<std::string> sent;
        for (const TKyvSimLogEntry& entry : Modems.Log().Entries()) {
            if (entry.Event == TKyvSimEvent::Sent)
                sent.push_back(entry.Bytes);
        }
        return sent;
    }
    // The log entry of a frame is written after its bytes: waits until the modems' log shows
    // exactly the bytes relayed.
    bool RelayedAllSent(const TRecordingClient& client) const
    {
        return Modems.Log().WaitFor(
            [&](const std::vector<TKyvSimLogEntry>& entries) {
                std::string sent;
                for (const TKyvSimLogEntry& entry : entries) {
                    if (entry.Event == TKyvSimEvent::Sent)
                        sent += entry.Bytes;
                }
                return sent == client.Output();
            },
            kWait);
    }

    TServerScope Scope;
    mutable TKyvSimulator Modems;
};

TEST_F(RawRelay, ATransactionRelaysEveryFrameAndEndsWithTheReplyToItsRequest)
{
    const struct {
        std::string Name;
        std::vector<std::string> Faults;
        std::string Request;
        std::vector<uint8_t> Types;
        bool EndsOnReply;
    } cases[] = {
        {"get answered by ACK and VALUE behind line noise", {"ack-first", "garbage"},
         GetValFrame(10, 0, 0, KyvSimModemName), {ptACK, ptVALUE}, true},
        {"set of a readable parameter", {}, SetValFrame(12, 0, 0, KyvSimModemName, "Mast 5"), {ptVALUE}, true},
        {"answered by an ERROR only", {"error=2"}, GetValFrame(16, 0, 0, KyvSimModemName), {ptERROR}, false},
        {"silent modem", {"silent"}, GetValFrame(18, 0, 0, KyvSimModemName), {}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        Modems.SetFaults(KyvSimFaultsFrom(each.Faults));
        Modems.Log().Clear();
        TRecordingClient client;
        auto muxer = OpenPort(client);
        const int64_t elapsed = Forward(*muxer, each.Request);

        EXPECT_TRUE(RelayedAllSent(client)) << TiraxBase::EncodeEscapedText(client.Output(), 4, "");
        std::vector<uint8_t> types;
        for (const auto& frame : Frames(client.Output()))
            types.push_back(frame->Type);
        EXPECT_EQ(types, each.Types);
        if (each.EndsOnReply) {
            EXPECT_LT(elapsed, kReplyTimeoutMs);
        } else {
            EXPECT_GE(elapsed, kReplyTimeoutMs);
        }
        // The handler goes with the exchange.
        EXPECT_FALSE(muxer->GetHolder()->GetPort()->OnRxChar);
    }
    EXPECT_EQ(Modems.GetValueText(kAttached, KyvSimModemName), "Mast 5");
}

// The modem confirms the start with a VALUE of the command itself, and the transaction goes on.
TEST_F(RawRelay, ACommandSetIsRelayedToTheEndOfTheList)
{
    TRecordingClient client;
    auto muxer = OpenPort(client);
    EXPECT_LT(Forward(*muxer, SetValFrame(20, 0, 0, KyvSimGetAllValues, "True")), kReplyTimeoutMs);
    ASSERT_TRUE(RelayedAllSent(client));
    const auto frames = Frames(client.Output());
    ASSERT_GT(frames.size(), 10u);
    EXPECT_EQ(ValueOf(*frames.front()), "True");
    EXPECT_EQ(frames.back()->GetParameter()->GetID(), KyvSimEndOfList);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame->GetReqID(), 21);
    }
}

// A late reply and unsolicited frames come while another request waits for the radio: they are
// relayed, and the transaction still ends with its own reply, so later replies stay in step.
TEST_F(RawRelay, FramesThatAnswerNoPendingRequestAreRelayedWithoutEndingIt)
{
    Modems.SetRadioDelay(600);
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"late=1300"}));
    TRecordingClient client;
    auto muxer = OpenPort(client, 1000);
    EXPECT_GE(Forward(*muxer, GetValFrame(30, 0, 0, KyvSimModemName)), 1000);
    EXPECT_EQ(client.Output(), "");

    EXPECT_LT(Forward(*muxer, GetValFrame(32, kRadioModem, 0, KyvSimModemName)), 1000);
    auto frames = Frames(client.Output());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->GetReqID(), 31);
    EXPECT_EQ(ValueOf(*frames[0]), "Alpha");
    EXPECT_EQ(frames[1]->GetReqID(), 33);
    EXPECT_EQ(ValueOf(*frames[1]), "Beta");

    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"unsolicited=100"}));
    TRecordingClient second;
    auto secondUse = OpenPort(second, 1000);
    EXPECT_LT(Forward(*secondUse, GetValFrame(34, kRadioModem, 0, KyvSimModemName)), 1000);
    frames = Frames(second.Output());
    ASSERT_GE(frames.size(), 3u);
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->GetReqID(), KyvSimUnsolicitedReqID);
    }
    EXPECT_EQ(frames.back()->GetReqID(), 35);
    EXPECT_EQ(ValueOf(*frames.back()), "Beta");
}

// The transaction of a client that left keeps the port until its answer came, and drops it: the
// port's next client gets only its own reply.
TEST_F(RawRelay, AClientThatLeavesKeepsThePortUntilItsAnswerCame)
{
    Modems.SetFaults(KyvSimFaultsFrom({"late=400"}));
    TRecordingClient leaving;
    auto leavingUse = OpenPort(leaving, 3000);
    auto run = std::async(std::launch::async,
                          [&] { return Forward(*leavingUse, GetValFrame(40, 0, 0, KyvSimModemName)); });
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
    leaving.Disconnect();
    EXPECT_GE(run.get(), 300);
    EXPECT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Sent, 1, kWait));
    EXPECT_EQ(leaving.Output(), "");

    Modems.SetFaults({});
    TRecordingClient other;
    auto otherUse = OpenPort(other);
    EXPECT_LT(Forward(*otherUse, GetValFrame(42, 0, 0, KyvSimModemName)), kReplyTimeoutMs);
    const auto frames = Frames(other.Output());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->GetReqID(), 43);
    EXPECT_EQ(ValueOf(*frames[0]), "Alpha");
}

// A late reply to a request that had timed out, then unsolicited frames, each behind line noise.
TEST_F(RawRelay, ADumpShowsEveryFrameThatReachesTheLineAndNothingElse)
{
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"late=400", "garbage"}));
    TRecordingClient asker;
    auto askerUse = OpenPort(asker, 200);
    askerUse->RunKyvTextCommand(CommandWords({"kyv", "get", "1.769"}));
    EXPECT_EQ(asker.Lines(), (std::vector<std::string>{"error Modem timeout"}));
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Sent, 1, kWait));
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"unsolicited=50", "garbage"}));

    TRecordingClient dumping;
    auto dumpingUse = OpenPort(dumping);
    auto dump = std::async(std::launch::async, [&] { dumpingUse->DumpPortTraffic(); });
    ASSERT_TRUE(dumping.WaitForLines(1 + 2 * 4, kWait));
    dumping.Disconnect();
    ASSERT_EQ(dump.wait_for(2s), std::future_status::ready);

    const std::vector<std::string> lines = dumping.Lines();
    EXPECT_EQ(lines[0], kDumpStarted);
    const std::vector<std::string> sent = SentFrames();
    const size_t shown = (lines.size() - 1) / 2;
    ASSERT_LE(shown, sent.size());
    for (size_t i = 0; i < shown; ++i) {
        EXPECT_EQ(lines[1 + 2 * i], "COM3 GOT KYV DATA: " + TiraxBase::EncodeEscapedText(sent[i], 4, ""));
        EXPECT_EQ(lines[2 + 2 * i], "Got KYV packet: " + Frame(sent[i])->GetText());
    }
    EXPECT_NE(Frame(sent[0])->GetReqID(), KyvSimUnsolicitedReqID);
    // Each byte as a backslash and two hexadecimal digits.
    EXPECT_EQ(lines[1].size(), std::string("COM3 GOT KYV DATA: ").size() + 3 * sent[0].size());

    const std::vector<std::string> logged = Scope.Log->Lines();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "COM3: Dumping port traffic"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Got KYV: " + Frame(sent[0])->GetText()), logged.end());
    const std::vector<std::string> details = Scope.Log->Details();
    EXPECT_NE(std::find(details.begin(), details.end(), lines[1]), details.end());
    EXPECT_FALSE(dumpingUse->GetHolder()->GetPort()->OnRxChar);
}

TEST_F(RawRelay, AnIdleDumpWaitsForTheLineInsteadOfSpinning)
{
    TRecordingClient dumping;
    auto dumpingUse = OpenPort(dumping);
    auto dump = std::async(std::launch::async, [&] { dumpingUse->DumpPortTraffic(); });
    ASSERT_TRUE(dumping.WaitForLines(1, kWait));
    const double cpuBefore = ProcessCpuMs();
    std::this_thread::sleep_for(500ms);
    const double cpuUsed = ProcessCpuMs() - cpuBefore;
    EXPECT_LT(cpuUsed, 50.0);

    // A frame is still shown as soon as it comes.
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"unsolicited=50"}));
    EXPECT_TRUE(dumping.WaitForLines(3, kWait));
    dumping.Disconnect();
    EXPECT_EQ(dump.wait_for(2s), std::future_status::ready);
}

} // namespace
