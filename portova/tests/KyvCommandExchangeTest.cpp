// The kyv commands against simulated modems on pseudo-terminals: COM3 and COM4 are two lines,
// each with modem 1 attached and modem 2 behind the radio.
#include "CommPortMuxer.h"

#include "KyvSimulator.h"
#include "VarovUzaValue.h"
#include "support/PortovaTestDoubles.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The part before the dot sits in the top four bits and the part after it in the low twelve: 1 *
// 4096 + 769 = 4865 = 0x1301.
constexpr uint16_t MODEM_NAME = 0x1301; // 1.769
constexpr int REPLY_TIMEOUT_MS = 400;

// The cast drops fractions, so 399.9 ms counts as 399 and would fail a check for at least 400.
int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// gtest builds a new fixture for each test, so stored values, faults and logs start afresh. Scope
// is declared first, so it exists before the simulators and outlives them.
class KyvExchange : public testing::Test {
protected:
    KyvExchange()
    {
        Modems3.SetRadioDelay(100);
        Modems3.SetValueText(1, MODEM_NAME, "Alpha");
        Modems3.SetValueText(2, MODEM_NAME, "Beta");
        Modems4.SetValueText(1, MODEM_NAME, "Gamma");
        // Each simulator names its device when it is started, so the map can be built only here.
        // It has to be installed before OpenPort looks for COM3 or COM4.
        const std::map<std::string, std::string> devices {{"COM3", Modems3.StartPty()}, {"COM4", Modems4.StartPty()}};
        InstallComDeviceMap(std::make_shared<TFixedComDeviceMap>(devices));
    }

    // The muxer gets the address of the client, so a caller declares the client first and lets it
    // outlive the muxer. EXPECT_TRUE is used because gtest's ASSERT macros do not work in a
    // function that returns a value.
    std::unique_ptr<TCommPortMuxer> OpenPort(const std::string& portName, TRecordingClient& client,
                                             int replyTimeoutMs = REPLY_TIMEOUT_MS)
    {
        auto muxer = std::make_unique<TCommPortMuxer>(portName, &client, replyTimeoutMs, 0);
        muxer->ApplySettings(portName + ",9600,8N1");
        EXPECT_TRUE(muxer->OpenShared());
        return muxer;
    }

    // The reply lines of one command on COM3.
    std::vector<std::string> Run(const std::vector<std::string>& words)
    {
        // Client and muxer last for one command, so the lines are that command's alone, while the
        // simulators' logs go on growing over the whole test.
        TRecordingClient client;
        auto muxer = OpenPort("COM3", client);
        muxer->RunKyvTextCommand(CommandWords(words));
        return client.Lines();
    }

    std::vector<TKyvSimLogEntry> Received(TKyvSimulator& modems) const
    {
        std::vector<TKyvSimLogEntry> received;
        for (const auto& entry : modems.Log().Entries()) {
            if (entry.Event == TKyvSimEvent::Received)
                received.push_back(entry);
        }
        return received;
    }

    static std::string FirstSent(TKyvSimulator& modems)
    {
        for (const auto& entry : modems.Log().Entries()) {
            if (entry.Event == TKyvSimEvent::Sent)
                return entry.Bytes;
        }
        return std::string();
    }

    // Parses raw bytes back into a packet, so that log text can be compared with what crossed the
    // line. Taking them by value keeps the caller's copy as it was.
    static std::string FrameText(std::string bytes)
    {
        TKYVPacket frame;
        EXPECT_EQ(frame.ParseData(bytes), prOK);
        return frame.GetText();
    }

    TServerScope Scope;
    TKyvSimulator Modems3;
    TKyvSimulator Modems4;
};

TEST_F(KyvExchange, GetReadsTheAttachedModemAndTheModemsOverTheRadio)
{
    EXPECT_EQ(Run({"kyv", "get", "1.769"}), (std::vector<std::string> {"value Alpha"}));
    EXPECT_EQ(Run({"kyv", "get", "-d1", "\"modem name\""}), (std::vector<std::string> {"value Alpha"}));
    EXPECT_EQ(Run({"kyv", "get", "-d2", "1.769"}), (std::vector<std::string> {"value Beta"}));

    const auto received = Received(Modems3);
    ASSERT_EQ(received.size(), 3u);
    // The address is two bytes, high byte first. The length is given because the first byte is
    // zero, where a plain C string would end.
    EXPECT_EQ(received[2].Bytes.substr(6, 2), std::string("\x00\x02", 2)); // DAddr
    std::vector<std::string> lines;
    for (const std::string& line : Scope.Log->Lines()) {
        if (line.find("KYV: ") != std::string::npos)
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6u);
    const std::string reply = FirstSent(Modems3);
    EXPECT_EQ(lines[0], "Send KYV: " + FrameText(received[0].Bytes));
    EXPECT_EQ(lines[1], "Got KYV: " + FrameText(reply));
    const auto details = Scope.Log->Details();
    ASSERT_EQ(details.size(), 6u);
    EXPECT_EQ(details[0], "COM3 SENT KYV DATA: " + TiraxBase::EncodeEscapedText(received[0].Bytes, 4, ""));
    EXPECT_EQ(details[1], "COM3 GOT KYV DATA: " + TiraxBase::EncodeEscapedText(reply, 4, ""));
}

TEST_F(KyvExchange, SetWritesOnlyValuesTheParameterTakes)
{
    EXPECT_EQ(Run({"kyv", "set", "1.769", "\"New modem 5\""}), (std::vector<std::string> {"value New modem 5"}));
    EXPECT_EQ(Modems3.GetValueText(1, MODEM_NAME), "New modem 5");
    EXPECT_EQ(Run({"kyv", "set", "-d2", "Modem Name", "\"-a\""}), (std::vector<std::string> {"value -a"}));
    EXPECT_EQ(Modems3.GetValueText(2, MODEM_NAME), "-a");
    EXPECT_EQ(Run({"kyv", "set", "1.398", "70"}), (std::vector<std::string> {"value 70"}));
    EXPECT_EQ(Modems3.GetValueText(1, 0x118E), "70");

    // A refused set must leave no trace on the line, so the request count is taken first and
    // compared afterwards. The modem also has to keep the 70 from the set above.
    const size_t before = Received(Modems3).size();
    EXPECT_EQ(Run({"kyv", "set", "1.398", "abc"}),
              (std::vector<std::string> {"error Invalid value \"abc\" for 1.398: not an integer from 0 to 65535"}));
    EXPECT_EQ(Received(Modems3).size(), before);
    EXPECT_EQ(Modems3.GetValueText(1, 0x118E), "70");
}

// Nobody answers the broadcast address: a set to it is answered with the value sent once its
// frame is on the line, and every modem takes it. A get to it still waits for a reply.
TEST_F(KyvExchange, ABroadcastSetIsAnsweredWithoutAReplyWait)
{
    // Waits says on which side of the 400 ms limit a command has to end: the sets return before
    // it, the get runs through it.
    const struct {
        std::vector<std::string> Words;
        std::string Line;
        bool Waits;
    } cases[] = {
        {{"kyv", "set", "-d65535", "1.256", "468250000"}, "value 468250000", false},
        {{"kyv", "set", "-d65535", "Modem Name", "\"All\""}, "value All", false},
        {{"kyv", "get", "-d65535", "1.769"}, "error Modem timeout", true},
    };
    // One client serves all the cases, so its lines pile up and back() is the latest answer. The
    // size check after the loop then shows that each command added one line.
    TRecordingClient client;
    auto muxer = OpenPort("COM3", client);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Words[1] + " " + each.Words[3]);
        const auto start = Clock::now();
        muxer->RunKyvTextCommand(CommandWords(each.Words));
        EXPECT_EQ(client.Lines().back(), each.Line);
        if (each.Waits)
            EXPECT_GE(MillisecondsSince(start), REPLY_TIMEOUT_MS);
        else
            EXPECT_LT(MillisecondsSince(start), REPLY_TIMEOUT_MS);
    }
    EXPECT_EQ(client.Lines().size(), 3u);
    muxer->RunKyvTextCommand(CommandWords({"kyv", "get", "-d2", "1.769"}));
    EXPECT_EQ(client.Lines().back(), "value All");
    for (const uint16_t modem : {1, 2}) {
        // 1.256 packs to 4096 + 256 = 0x1100. The simulator is asked directly because the line
        // "value 468250000" repeats the text sent and does not show what a modem stored.
        EXPECT_EQ(Modems3.GetValueText(modem, 0x1100), "468250000") << modem;
        EXPECT_EQ(Modems3.GetValueText(modem, MODEM_NAME), "All") << modem;
    }
}

TEST_F(KyvExchange, CommandsThatSendNothingAnswerOneErrorLine)
{
    // The parser reports an error for four of these. For a bare "kyv" and a search without a match
    // it gives neither error nor request, and the exchange itself answers that there is nothing to
    // send.
    const struct {
        std::vector<std::string> Words;
        std::string Line;
    } cases[] = {
        {{"kyv", "info", "no such parameter"}, "error No packets to send"},
        {{"kyv", "get"}, "error Wrong number of parameters for kyv command"},
        {{"kyv", "Get", "1.769"}, "error Unknown KYV command Get"},
        {{"kyv", "get", "nosuchname"}, "error Invalid KYV ID or value name"},
        {{"kyv", "set", "1.769"}, "error Wrong number of parameters for kyv set command"},
        {{"kyv"}, "error No packets to send"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Words), (std::vector<std::string> {c.Line})) << c.Words.back();
    }
    EXPECT_TRUE(Received(Modems3).empty());
}

TEST_F(KyvExchange, RepliesAreAnsweredAsTheModemsBehave)
{
    // Lines holds the beginning of each expected answer. An empty list means the command ends
    // without a line: "info" passes over a modem's error reply, and an ACK is shown only with -a
    // or -A.
    const struct {
        std::vector<std::string> Faults;
        std::vector<std::string> Words;
        std::vector<std::string> Lines;
    } cases[] = {
        {{"silent"}, {"kyv", "get", "1.769"}, {"error Modem timeout"}},
        {{"error=2"}, {"kyv", "get", "1.769"}, {"error Modem returned KYV Error: Access denied"}},
        {{"error=2"}, {"kyv", "getall"}, {"error Modem returned KYV Error: Access denied"}},
        {{"error=2"}, {"kyv", "info", "modem name"}, {}},
        {{}, {"kyv", "get", "-d9", "1.769"}, {"error Modem returned KYV Error: No route to destination"}},
        // Frames of other requests are dropped, so only the time-out answers.
        {{"wrong-reqid"}, {"kyv", "get", "1.769"}, {"error Modem timeout"}},
        {{"bad-checksum"}, {"kyv", "get", "1.769"}, {"error Modem timeout"}},
        {{"garbage"}, {"kyv", "get", "1.769"}, {"value Alpha"}},
        // A reply in pieces is waited for as long as its pieces keep coming.
        {{"split=4:250"}, {"kyv", "get", "1.769"}, {"value Alpha"}},
        {{"ack-first"}, {"kyv", "get", "1.769"}, {"value Alpha"}},
        {{"ack-first"}, {"kyv", "set", "-A", "1.769", "Delta"}, {"ack ", "value Delta"}},
        // An ACK counts as the request's reply: no time-out line when the VALUE never comes.
        {{"ack-first", "late=2000"}, {"kyv", "get", "1.769"}, {}},
        {{"ack-first", "late=2000"}, {"kyv", "get", "-a", "1.769"}, {"ack "}},
    };
    for (const auto& c : cases) {
        Modems3.SetFaults(KyvSimFaultsFrom(c.Faults));
        const auto lines = Run(c.Words);
        // The counts must match before the loop, which indexes both lists. Beginnings are compared
        // because an ACK line goes on with the frame's text after "ack ".
        ASSERT_EQ(lines.size(), c.Lines.size()) << c.Words[1] << " " << c.Faults.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].substr(0, c.Lines[i].size()), c.Lines[i]) << c.Words[1];
        }
    }
}

TEST_F(KyvExchange, InfoAsksForEachMatchingParameterInTurn)
{
    // The word matches two parameters, 1.55 and 1.111, and the fault makes modem 1 refuse the
    // second. "info" prints nothing for an error reply, so two requests give one line.
    Modems3.SetModemFaults(1, KyvSimFaultsFrom({"error=4:1.111"}));
    const auto lines = Run({"kyv", "info", "rssi"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("1.55 \"RSSI\" \"RSSI RECORD TYPE 2\" R VALUE: \"", 0), 0u) << lines[0];
    const auto received = Received(Modems3);
    ASSERT_EQ(received.size(), 2u);
    // Bytes 12 and 13 hold the parameter: 10 6F is 1.111, since 0x6F is 111.
    EXPECT_EQ(received[1].Bytes.substr(12, 2), std::string("\x10\x6F", 2));
}

TEST_F(KyvExchange, GetallAndListRunToTheEndOfTheList)
{
    // Both subcommands send one request of the same kind and get many replies. They differ in the
    // line made of each reply: bare for getall, with name, type and access for list.
    for (const std::string subCommand : {"getall", "list"}) {
        const auto lines = Run({"kyv", subCommand, "-d2"});
        ASSERT_GT(lines.size(), 10u) << subCommand;
        const std::string nameLine =
            subCommand == "getall" ? "1.769 Beta" : "1.769 \"Modem Name\" \"STRING\" RW VALUE: \"Beta\" ";
        EXPECT_NE(std::find(lines.begin(), lines.end(), nameLine), lines.end()) << subCommand;
        // 0.4095 (0x0FFF) marks the end of the list and is printed like the other replies. Finding
        // it last shows that the command read to the end instead of stopping at a time-out.
        EXPECT_EQ(lines.back().rfind("0.4095 ", 0), 0u) << lines.back();
        for (const auto& line : lines) {
            EXPECT_NE(line.rfind("error", 0), 0u) << line;
        }
    }
}

TEST_F(KyvExchange, ALateReplyIsDroppedByTheNextRequest)
{
    TRecordingClient client;
    auto muxer = OpenPort("COM3", client);
    // Modem 1 answers at 600, which is 200 after the first request gave up at 400. The second
    // request is then still waiting, as modem 2 needs 300 and answers at about 700.
    Modems3.SetModemFaults(1, KyvSimFaultsFrom({"late=600"}));
    Modems3.SetRadioDelay(300);
    muxer->RunKyvTextCommand(CommandWords({"kyv", "get", "1.769"}));
    // Modem 1's late reply arrives while this request waits for modem 2.
    muxer->RunKyvTextCommand(CommandWords({"kyv", "get", "-d2", "1.769"}));
    EXPECT_EQ(client.Lines(), (std::vector<std::string> {"error Modem timeout", "value Beta"}));
    const auto logged = Scope.Log->Lines();
    // Two requests but one "Got KYV" entry: the late reply is dropped without being logged as
    // received.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& line) { return line.rfind("Got KYV", 0) == 0; }), 1);
    ASSERT_EQ(Received(Modems3).size(), 2u);
}

TEST_F(KyvExchange, ClientsOfOnePortTakeTurnsOnTheLine)
{
    TRecordingClient first;
    TRecordingClient second;
    auto firstUse = OpenPort("COM3", first);
    auto secondUse = OpenPort("COM3", second);
    // std::async copies its arguments, so the muxers are passed with std::ref. Both futures are
    // waited for before the lines are read and before the muxers go away.
    auto runMany = [](TCommPortMuxer& muxer, const std::string& address) {
        for (int i = 0; i < 4; ++i)
            muxer.RunKyvTextCommand(CommandWords({"kyv", "get", address, "1.769"}));
    };
    auto firstRun = std::async(std::launch::async, runMany, std::ref(*firstUse), "-d2");
    auto secondRun = std::async(std::launch::async, runMany, std::ref(*secondUse), "-d1");
    firstRun.get();
    secondRun.get();
    EXPECT_EQ(first.Lines(), std::vector<std::string>(4, "value Beta"));
    EXPECT_EQ(second.Lines(), std::vector<std::string>(4, "value Alpha"));
    EXPECT_EQ(Received(Modems3).size(), 8u);
    EXPECT_EQ(Modems3.Log().CountOverlappingRequests(), 0u);
}

TEST_F(KyvExchange, ALongExchangeKeepsOnlyItsOwnPortBusy)
{
    Modems3.SetFaults(KyvSimFaultsFrom({"silent"}));
    TRecordingClient slow;
    // The 1500 ms must exceed the 1000 ms allowed below for the other two clients. Had either to
    // wait for the silent modem, the measured time would go beyond that.
    auto slowUse = OpenPort("COM3", slow, 1500);
    auto slowRun = std::async(std::launch::async, [&] { slowUse->RunKyvTextCommand(CommandWords({"kyv", "get", "1.769"})); });
    // Waiting until the modem has the request makes sure COM3 is busy before the clock starts;
    // without it the other clients might get in first.
    ASSERT_TRUE(Modems3.Log().WaitForCount(TKyvSimEvent::Received, 1, 2000));

    const auto start = Clock::now();
    TRecordingClient other;
    auto otherUse = OpenPort("COM4", other);
    otherUse->RunKyvTextCommand(CommandWords({"kyv", "get", "1.769"}));
    TRecordingClient joining;
    auto joiningUse = OpenPort("COM3", joining);
    EXPECT_EQ(joiningUse->GetHolder()->GetPortStatus().StatusText, "Open_x2");
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_EQ(other.Lines(), (std::vector<std::string> {"value Gamma"}));
    // This has to be checked before slowRun.get(): it shows that the slow request was still
    // pending when the others had finished.
    EXPECT_TRUE(slow.Lines().empty());
    slowRun.get();
    EXPECT_EQ(slow.Lines(), (std::vector<std::string> {"error Modem timeout"}));
}

// The request on the line keeps the port until its time-out, so that a late answer cannot reach
// the port's next client; the command's further requests are not sent.
TEST_F(KyvExchange, AClientThatLeavesKeepsThePortUntilItsRequestEnds)
{
    Modems3.SetFaults(KyvSimFaultsFrom({"silent"}));
    TRecordingClient client;
    auto muxer = OpenPort("COM3", client, 1000);
    const auto start = Clock::now();
    auto run = std::async(std::launch::async, [&] { muxer->RunKyvTextCommand(CommandWords({"kyv", "info", "rssi"})); });
    ASSERT_TRUE(Modems3.Log().WaitForCount(TKyvSimEvent::Received, 1, 2000));
    client.Disconnect();
    run.get();
    // The clock started before the request, so a run that ended at the disconnect would come in
    // below 1000 ms.
    EXPECT_GE(MillisecondsSince(start), 1000);
    EXPECT_TRUE(client.Lines().empty());
    // The second parameter's request never reaches the line.
    EXPECT_FALSE(Modems3.Log().WaitForCount(TKyvSimEvent::Received, 2, 300));
}

// Alarms keep coming, but only the request's own answer holds its end off.
TEST_F(KyvExchange, ARequestNobodyAnswersEndsAmongUnsolicitedFrames)
{
    // Without this the simulator answers a missing address with a "No route" error, as for -d9
    // above, and there would be no time-out to test.
    Modems3.SetUnknownAddressSilent(true);
    Modems3.SetModemFaults(1, KyvSimFaultsFrom({"unsolicited=20"}));
    TRecordingClient client;
    auto muxer = OpenPort("COM3", client, 300);
    auto run = std::async(std::launch::async,
                          [&] { muxer->RunKyvTextCommand(CommandWords({"kyv", "get", "-d77", "1.769"})); });
    // If each unsolicited frame restarted the 300 ms wait, the run would not be ready within the
    // 10 seconds allowed.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(client.Lines(), (std::vector<std::string>{"error Modem timeout"}));
}

// Replies are read when they arrive, not at the next tick of a 10 ms poll.
TEST_F(KyvExchange, RepliesAreTakenAsSoonAsTheyArrive)
{
    TRecordingClient client;
    auto muxer = OpenPort("COM3", client);
    const auto start = Clock::now();
    // More than 50 parameter names hold an "e", and each costs one exchange, so a small delay adds
    // up. With 100 requests the limit is 900 ms, while a 10 ms tick would need at least 1000.
    muxer->RunKyvTextCommand(CommandWords({"kyv", "info", "e"}));
    const int64_t elapsed = MillisecondsSince(start);
    const size_t requests = Received(Modems3).size();
    ASSERT_GT(requests, 50u);
    // A wait that sleeps a whole 10 ms tick before looking costs at least 10 ms per request;
    // 9 ms leaves room for a loaded machine under the sanitizers.
    EXPECT_LT(elapsed, static_cast<int64_t>(requests) * 9) << requests << " requests";
}

} // namespace
