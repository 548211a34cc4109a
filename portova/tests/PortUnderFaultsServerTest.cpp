// The serial server as a process (`portova --hidden`) against simulated modems on a
// pseudo-terminal, under the faults that one client or one modem can cause: a request nobody
// answers among alarms, clients that never read, a device that goes away and comes back (also
// under queued commands), a line held off, a client that leaves in the middle of a read-all, a
// log nobody reads, and floods of logins. In each, the
// port's other clients must keep being served.
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "IniFile.h"
#include "VarovUzaValue.h"
#include "KyvSimulator.h"
#include "PasswordHash.h"
#include "ProgramRun.h"
#include "TestFolders.h"
#include "PollUntil.h"
#include "support/ServerClients.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartWaitMs = 20000;
constexpr int kWait = 10000;
constexpr int kReplyTimeoutMs = 1000;
constexpr uint16_t kAttached = 1;
const std::string kPrompt = "\r\n> ";
const std::string kOpened = "opened COM1,9600,8N1" + kPrompt;
const std::string kUnanswered = "kyv get -d77 1.769\r\n";

std::string Port(uint16_t port) { return std::to_string(port); }

int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The resident memory of a process in KiB; 0 when it cannot be read.
long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

uint16_t LocalPortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Figures a person compares with the targets; never asserted tightly.
void Report(const std::string& what, int64_t value)
{
    testing::Test::RecordProperty(what, std::to_string(value));
    std::printf("%s: %lld\n", what.c_str(), static_cast<long long>(value));
}

class PortUnderFaults : public testing::Test {
protected:
    PortUnderFaults()
    {
        Modems.SetRadioDelay(50);
        Modems.SetValueText(kAttached, KyvSimModemName, "Alpha");
        PointDeviceAtModems();
    }

    // COM1 is a link to the simulator's pseudo-terminal, so that the device comes back under the
    // same name when the simulator starts again.
    void PointDeviceAtModems()
    {
        const std::string pty = Modems.StartPty();
        const std::string fresh = Device + ".new";
        std::remove(fresh.c_str());
        ASSERT_EQ(symlink(pty.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(std::rename(fresh.c_str(), Device.c_str()), 0);
    }

    std::string IniPath() const { return Home.TiraxFolder() + "/Portova/1.0.ini"; }

    void WriteSettings(const std::string& settings)
    {
        WriteTextFile(IniPath(), "[Settings]\nCommandModePort=" + Port(CommandPort) + "\nTimeout=" +
                                     std::to_string(ReplyTimeoutMs) + "\n" + settings + "Ports=COM1\n[COM1]\nIPPort=" +
                                     Port(RawPort) + "\n[Devices]\nCOM1=" + Device + "\n");
    }

    void StartServer()
    {
        Server = std::make_unique<TProgramRun>(TIRAX_TEST_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
        ASSERT_TRUE(Server->WaitForOutput("Accepting Command connections on IP port " + Port(CommandPort),
                                          kStartWaitMs))
            << Server->Output();
    }

    void Start(const std::string& settings = "")
    {
        WriteSettings(settings);
        StartServer();
    }

    bool Logged(const std::string& text, int timeoutMs = kWait) { return Server->WaitForOutput(text, timeoutMs); }

    // Stops the server with SIGTERM: its wait status, -1 when it still runs after the time.
    int Stop(int timeoutMs = kWait)
    {
        if (!Server->Signal(SIGTERM))
            return -1;
        return Server->WaitForExit(timeoutMs);
    }

    // The server, and a client whose request to a modem that is not there holds the line for a
    // reply time-out.
    std::unique_ptr<TTerminal> StartWithAnUnansweredRequest()
    {
        Start();
        Modems.SetUnknownAddressSilent(true);
        auto waiting = OpenTerminal();
        waiting->Link.Write(kUnanswered);
        EXPECT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
        return waiting;
    }

    // Requests that reached the line after the time.
    size_t ReceivedSince(Clock::time_point since = Clock::time_point::min())
    {
        const auto entries = Modems.Log().Entries();
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const TKyvSimLogEntry& entry) {
            return entry.Event == TKyvSimEvent::Received && entry.Time > since;
        }));
    }

    bool LoggedClosed(uint16_t clientPort) { return Logged("Connection from 127.0.0.1:" + Port(clientPort) + " closed"); }

    // An open terminal on COM1.
    std::unique_ptr<TTerminal> OpenTerminal()
    {
        auto terminal = std::make_unique<TTerminal>(CommandPort);
        EXPECT_EQ(terminal->Send("open COM1"), kOpened);
        return terminal;
    }

    // Before the modems, which take their parameters from it.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    const std::string Device = Home.File("ttyKYV");
    TKyvSimulator Modems;
    const uint16_t CommandPort = FreeTcpPort();
    const uint16_t RawPort = FreeTcpPort();
    int ReplyTimeoutMs = kReplyTimeoutMs;
    std::unique_ptr<TProgramRun> Server;
};

// Alarms every 50 ms used to restart the reply wait for ever, and the port stayed locked.
TEST_F(PortUnderFaults, ARequestNobodyAnswersEndsAmongAlarmsAndOthersAreServed)
{
    Start();
    Modems.SetUnknownAddressSilent(true);
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"unsolicited=50"}));
    auto asking = OpenTerminal();
    auto other = OpenTerminal();

    const auto start = Clock::now();
    asking->Link.Write("kyv get -d77 1.769\r\n");
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
    EXPECT_EQ(other->Send("kyv get 1.769"), "value Alpha" + kPrompt);
    EXPECT_EQ(asking->ReadUntil(kPrompt), "error Modem timeout" + kPrompt);
    const int64_t elapsed = MillisecondsSince(start);
    Report("silent_request_ms_with_reply_timeout_1000", elapsed);
    EXPECT_GE(elapsed, kReplyTimeoutMs);
    EXPECT_EQ(Modems.Log().CountOverlappingRequests(), 0u);
}

// A client whose send queue stays full holds the port no longer than one reply time-out at a
// time and is then disconnected; the other client is served throughout.
TEST_F(PortUnderFaults, ClientsThatNeverReadAreDisconnectedAndOthersAreServed)
{
    Start();
    auto other = OpenTerminal();
    const auto servedUntilLogged = [&](const std::string& text) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            // Generous: under a loaded machine the stalled client's exchanges may hold the port
            // for a while before its sends back up; being served at all is what counts.
            if (other->Send("kyv get 1.769", 30000) != "value Alpha" + kPrompt)
                return false;
            if (Logged(text, 50))
                return true;
        }
        return false;
    };

    TLoopbackSocket command("127.0.0.1", CommandPort, true);
    ASSERT_TRUE(command.Connected());
    std::string lines = "open COM1\r\n";
    for (int i = 0; i < 400; ++i)
        lines += "kyv getall\r\n";
    ASSERT_TRUE(command.Send(lines));
    EXPECT_TRUE(servedUntilLogged("Connection from 127.0.0.1:" + Port(LocalPortOf(command.Fd)) +
                                  " disconnected: it read nothing for " + std::to_string(kReplyTimeoutMs) + " ms"))
        << Server->Output();

    TLoopbackSocket raw("127.0.0.1", RawPort, true);
    ASSERT_TRUE(raw.Connected());
    std::string frames;
    for (uint16_t reqId = 0; reqId < 600; reqId += 2)
        frames += SetValFrame(reqId, 0, 0, KyvSimGetAllValues, "True");
    ASSERT_TRUE(raw.Send(frames));
    EXPECT_TRUE(servedUntilLogged("Connection from 127.0.0.1:" + Port(LocalPortOf(raw.Fd)) +
                                  " disconnected: it read nothing for " + std::to_string(kReplyTimeoutMs) + " ms"))
        << Server->Output();
    EXPECT_EQ(other->Send("kyv get 1.769"), "value Alpha" + kPrompt);
}

TEST_F(PortUnderFaults, ALostDeviceIsClosedForAllItsClientsAndOpensAfreshWhenItComesBack)
{
    Start();
    auto terminal = OpenTerminal();
    EXPECT_EQ(terminal->Send("kyv get 1.769"), "value Alpha" + kPrompt);
    TRawClient raw(RawPort);
    raw.Send(GetValFrame(10, 0, 0, KyvSimModemName));
    const auto reply = raw.NextFrame(kWait);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetParameter()->GetValue(), "Alpha");

    Modems.Stop();
    EXPECT_TRUE(Logged("Com Port COM1 lost: ")) << Server->Output();
    const std::string notice = terminal->ReadUntil("\r\n");
    EXPECT_TRUE(notice.starts_with("error Port COM1 closed: ")) << notice;
    raw.ReadToEnd();
    EXPECT_TRUE(raw.Closed);
    // The port use ended with the port.
    EXPECT_EQ(terminal->Send("kyv get 1.769"), "error4: Port not open" + kPrompt);

    PointDeviceAtModems();
    auto newcomer = OpenTerminal();
    EXPECT_EQ(newcomer->Send("kyv get 1.769"), "value Alpha" + kPrompt);
    EXPECT_EQ(terminal->Send("open COM1"), kOpened);
    EXPECT_EQ(terminal->Send("kyv get 1.769"), "value Alpha" + kPrompt);
}

// The device goes while one request waits for its reply and three commands and a raw frame wait
// for the port: each ends at once with the loss notice instead of spinning out its reply time-out,
// and nothing is logged as sent after the loss (a broadcast set was once answered as done).
TEST_F(PortUnderFaults, CommandsQueuedBehindALostDeviceEndAtOnceUnwritten)
{
    ReplyTimeoutMs = 10000;
    Start();
    Modems.SetUnknownAddressSilent(true);
    auto waiting = OpenTerminal();
    const std::string commands[] = {"kyv get 1.769", "kyv set 1.769 Beta", "kyv set -d65535 1.769 Gamma"};
    std::vector<std::unique_ptr<TTerminal>> queued;
    for (size_t i = 0; i < std::size(commands); ++i)
        queued.push_back(OpenTerminal());
    TRawClient raw(RawPort);

    waiting->Link.Write("kyv get -d77 1.769\r\n");
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
    for (size_t i = 0; i < queued.size(); ++i)
        queued[i]->Link.Write(commands[i] + "\r\n");
    raw.Send(GetValFrame(10, 0, 0, KyvSimModemName));
    // They wait for the port meanwhile.
    EXPECT_FALSE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 2, 300));

    const auto lost = Clock::now();
    Modems.Stop();
    const auto leftOfReplyTimeout = [&] { return static_cast<int>(std::max<int64_t>(0, ReplyTimeoutMs - MillisecondsSince(lost))); };
    const std::string notice = "error Port COM1 closed: ";
    EXPECT_TRUE(waiting->ReadUntil(kPrompt).starts_with(notice));
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        const std::string reply = queued[i]->ReadUntil(kPrompt, leftOfReplyTimeout());
        ASSERT_TRUE(reply.starts_with(notice)) << reply;
        // A command that only came after the loss finds its port use ended.
        const std::string rest = reply.substr(reply.find("\r\n") + 2);
        EXPECT_TRUE(rest == "> " || rest == "error4: Port not open" + kPrompt) << reply;
    }
    raw.ReadToEnd(leftOfReplyTimeout());
    EXPECT_TRUE(raw.Closed);

    // A connection logged now comes after everything the queued requests logged.
    TLoopbackSocket later("127.0.0.1", CommandPort);
    ASSERT_TRUE(Logged("Got Connection on port 127.0.0.1:" + Port(CommandPort) + " from 127.0.0.1:" +
                       Port(LocalPortOf(later.Fd))))
        << Server->Output();
    const std::string log = Server->Output();
    const size_t lossAt = log.find("Com Port COM1 lost: ");
    ASSERT_NE(lossAt, std::string::npos) << log;
    EXPECT_EQ(log.find("Send KYV", lossAt), std::string::npos) << log.substr(lossAt);
    EXPECT_EQ(log.find("Sent KYV", lossAt), std::string::npos) << log.substr(lossAt);
}

// The modem holds the line off and the line's buffer fills: broadcast sets are answered as done
// only while the line takes their frames, the first it does not take is answered with an error,
// and once the line moves again the modem gets every set answered as done.
TEST_F(PortUnderFaults, SetsToAHeldOffLineAreAnsweredAsDoneOnlyWhenTheModemGetsThem)
{
    Start();
    auto terminal = OpenTerminal();
    Modems.HoldPtyLine(true);
    std::vector<std::string> done;
    std::string refused;
    // Far more frames than a pseudo-terminal's buffer holds.
    for (int i = 0; i < 2000 && refused.empty(); ++i) {
        const std::string value = "Set" + std::to_string(i);
        const std::string reply = terminal->Send("kyv set -d65535 1.769 " + value, 30000);
        if (reply == "value " + value + kPrompt)
            done.push_back(value);
        else
            refused = reply;
    }
    EXPECT_EQ(refused, "error Modem timeout" + kPrompt);
    ASSERT_FALSE(done.empty());

    Modems.HoldPtyLine(false);
    EXPECT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, done.size(), kWait));
    EXPECT_TRUE(PollUntil([&] { return Modems.GetValueText(kAttached, KyvSimModemName) == done.back(); }, kWait));
}

// The read-all's remaining answer is the old exchange's: it keeps the port until the answer ends,
// and the next client's request reaches the line only then.
TEST_F(PortUnderFaults, AClientThatLeavesMidReadAllLeavesNothingForTheNext)
{
    Start();
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"split=8:2"}));
    auto leaving = OpenTerminal();
    leaving->Link.Write("kyv getall\r\n");
    const std::string firstValue = leaving->ReadUntil("\r\n");
    ASSERT_FALSE(firstValue.empty());
    leaving.reset();

    auto next = OpenTerminal();
    const uint16_t address = StringToIdentifier("1.398");
    EXPECT_EQ(next->Send("kyv get 1.398"), "value " + Modems.GetValueText(kAttached, address) + kPrompt);
    EXPECT_EQ(next->Send("kyv get 1.769"), "value Alpha" + kPrompt);
    EXPECT_EQ(Modems.Log().CountOverlappingRequests(), 0u);
}

// Clients that sent a request and left while it waited for the port: nothing of theirs reaches
// the line, their connections end, and the next client that stays is served as soon as the
// exchange on the line has ended.
TEST_F(PortUnderFaults, RequestsOfClientsThatLeftAreDroppedUnwritten)
{
    auto waiting = StartWithAnUnansweredRequest();
    std::vector<uint16_t> leftPorts;
    for (int i = 0; i < 3; ++i) {
        auto command = OpenTerminal();
        command->Link.Write(kUnanswered);
        TRawClient raw(RawPort);
        raw.Send(GetValFrame(static_cast<uint16_t>(20 + 2 * i), 77, 0, KyvSimModemName));
        leftPorts.push_back(command->Link.LocalPort());
        leftPorts.push_back(raw.Link.LocalPort());
        ASSERT_TRUE(PollUntil([&] { return ServerHasRead(CommandPort, leftPorts.end()[-2]); }, kWait));
        ASSERT_TRUE(PollUntil([&] { return ServerHasRead(RawPort, leftPorts.back()); }, kWait));
    }
    auto staying = OpenTerminal();
    EXPECT_EQ(staying->Send("kyv get 1.769", 2 * kReplyTimeoutMs), "value Alpha" + kPrompt);
    EXPECT_EQ(waiting->ReadUntil(kPrompt), "error Modem timeout" + kPrompt);
    for (const uint16_t port : leftPorts)
        EXPECT_TRUE(LoggedClosed(port)) << port;
    // The waiting client's request and the staying one's.
    EXPECT_EQ(ReceivedSince(), 2u);
}

// Two commands sent at once by a client that left while the first was on the line: the first
// runs to its end, the second never reaches the line.
TEST_F(PortUnderFaults, TheNextCommandOfAClientThatLeftIsNotRun)
{
    Start();
    Modems.SetUnknownAddressSilent(true);
    auto leaving = OpenTerminal();
    const uint16_t leftPort = leaving->Link.LocalPort();
    leaving->Link.Write(kUnanswered + "kyv get -d78 1.769\r\n");
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kWait));
    leaving.reset();
    EXPECT_TRUE(LoggedClosed(leftPort));
    auto next = OpenTerminal();
    EXPECT_EQ(next->Send("kyv get 1.769"), "value Alpha" + kPrompt);
    EXPECT_EQ(ReceivedSince(), 2u);
}

// A stop lets the exchange on the line end and writes nothing more: the commands waiting for the
// port are dropped, so the stop takes one reply time-out at most.
TEST_F(PortUnderFaults, AStopWritesNothingMoreAndWaitsOnlyForTheExchangeOnTheLine)
{
    auto waiting = StartWithAnUnansweredRequest();
    std::vector<std::unique_ptr<TTerminal>> queued;
    for (int i = 0; i < 4; ++i) {
        queued.push_back(OpenTerminal());
        queued.back()->Link.Write(kUnanswered);
        const uint16_t clientPort = queued.back()->Link.LocalPort();
        ASSERT_TRUE(PollUntil([&] { return ServerHasRead(CommandPort, clientPort); }, kWait));
    }

    const auto signalled = Clock::now();
    ASSERT_TRUE(Server->Signal(SIGTERM));
    const int status = Server->WaitForExit(2 * kReplyTimeoutMs);
    Report("stop_ms_with_1_waiting_4_queued_reply_timeout_1000", MillisecondsSince(signalled));
    EXPECT_NE(status, -1) << "still running two reply time-outs after SIGTERM";
    const int lateStatus = status != -1 ? status : Server->WaitForExit(10 * kWait);
    EXPECT_TRUE(WIFEXITED(lateStatus) && WEXITSTATUS(lateStatus) == 0) << lateStatus;
    EXPECT_EQ(ReceivedSince(signalled), 0u);
}

// Nobody reads the server's standard output for 10 s while a dump fills the log: the tick still
// closes a port kept open, and what cannot be written is dropped, not kept.
TEST_F(PortUnderFaults, TheTickRunsWhileNobodyReadsTheLog)
{
    Start("ExtraLogs=1\nKeepOpen=1\nKeepOpenTime=1\n");
    Modems.SetModemFaults(kAttached, KyvSimFaultsFrom({"unsolicited=5"}));
    auto dumping = OpenTerminal();
    dumping->Link.Write("dump\r\n");
    const pid_t pid = Server->Pid();
    long firstKiB = 0;
    const auto start = Clock::now();
    while (MillisecondsSince(start) < 10000) {
        dumping->ReadUntil("\n\n", 100);
        dumping->Pending.clear();
        if (firstKiB == 0 && MillisecondsSince(start) > 3000)
            firstKiB = ResidentKiB(pid);
    }
    const long lastKiB = ResidentKiB(pid);
    Report("rss_kib_after_3s", firstKiB);
    Report("rss_kib_after_10s", lastKiB);
    EXPECT_LT(lastKiB - firstKiB, 64 * 1024);

    dumping.reset();
    TTerminal probe(CommandPort);
    EXPECT_TRUE(PollUntil([&] { return probe.Send("portstatus -q").starts_with("COM1,unknown,"); }, kWait));
    const int status = Stop();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(Server->Output().find(" log lines were dropped: the output was not read)"), std::string::npos);
}

TEST_F(PortUnderFaults, APlainPasswordIsHashedAtStartAndFloodsDoNotKeepTheRightOneOut)
{
    WriteSettings("Password=road pass\n");
    ASSERT_EQ(chmod(IniPath().c_str(), 0600), 0);
    StartServer();
    const std::string stored = TMemIniFile(IniPath()).ReadString("Settings", "Password", "");
    EXPECT_TRUE(IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(VerifyPassword(stored, "road pass"));
    struct stat info{};
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // 100 connections from another address give wrong passwords again and again.
    std::atomic<bool> flooding{true};
    std::atomic<int> refused{0};
    std::vector<std::thread> flooders;
    for (int i = 0; i < 100; ++i) {
        flooders.emplace_back([&] {
            while (flooding) {
                TLoopbackSocket wrong("127.0.0.2", CommandPort);
                if (!wrong.ReadUntil("password: ", kWait) || !wrong.Send("wrong\r\n"))
                    continue;
                if (wrong.ReadUntil("error Wrong password", 60000))
                    ++refused;
            }
        });
    }
    ASSERT_TRUE(Logged("closed: wrong password", kWait));

    const auto start = Clock::now();
    TTerminal right(CommandPort, "password: ");
    right.Link.Write("road pass\r\n");
    EXPECT_EQ(right.ReadUntil("> "), "> ");
    Report("right_login_ms_under_flood", MillisecondsSince(start));
    EXPECT_EQ(right.Send("portlist").rfind("portlist ", 0), 0u);

    const auto stopping = Clock::now();
    const int status = Stop();
    Report("stop_ms_under_flood", MillisecondsSince(stopping));
    ASSERT_NE(status, -1) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    flooding = false;
    for (std::thread& flooder : flooders)
        flooder.join();
    EXPECT_GT(refused.load(), 0);
    EXPECT_EQ(Server->Output().find("road pass"), std::string::npos);
}

TEST_F(PortUnderFaults, AConnectionOverTheLimitIsClosed)
{
    Start("MaxConnections=2\n");
    auto first = std::make_unique<TTerminal>(CommandPort);
    TTerminal second(CommandPort);
    TLoopbackSocket over("127.0.0.1", CommandPort);
    EXPECT_TRUE(over.ClosedByServer(kWait));
    EXPECT_EQ(over.Received, "");
    EXPECT_TRUE(Logged("Connection from 127.0.0.1:" + Port(LocalPortOf(over.Fd)) +
                       " refused: 2 connections are served already"));

    first->Link.Write("exit\r\n");
    EXPECT_EQ(first->ReadUntil("Bye\r\n"), "Bye\r\n");
    first.reset();
    EXPECT_TRUE(PollUntil(
        [&] {
            TLoopbackSocket again("127.0.0.1", CommandPort);
            return again.ReadUntil("> ", kWait);
        },
        kWait));
}

} // namespace
