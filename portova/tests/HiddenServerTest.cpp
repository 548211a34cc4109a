// The program without a window: started as a process, it listens on its configured ports, logs
// to standard output and stops on SIGTERM, SIGINT or SIGHUP within a second. Its log reaches a
// file whole at the rate clients drive it, and keeps being written while a stop waits for the
// last session.
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "PollUntil.h"
#include "ProgramRun.h"
#include "TcpClient.h"
#include "TestFolders.h"
#include "support/ServerClients.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {

constexpr int kStartWaitMs = 20000;
constexpr int kStopWaitMs = 1000;

std::string Port(uint16_t port) { return std::to_string(port); }

TEST(HiddenServer, ListensLogsAndStopsOnASignal)
{
    TTestConfigHome home;
    // With --hidden even where a display is; without arguments because none is.
    const struct {
        std::vector<std::string> Arguments;
        std::vector<std::string> Environment;
        int Signal;
    } runs[] = {{{"--hidden"}, EnvironmentWithout({}), SIGTERM},
                {{}, EnvironmentWithoutDisplay(), SIGINT},
                {{"--hidden"}, EnvironmentWithout({}), SIGHUP}};
    for (const auto& run : runs) {
        const uint16_t commandPort = FreeTcpPort();
        const uint16_t rawPort = FreeTcpPort();
        WriteTextFile(home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + Port(commandPort) + "\nPorts=COM1\n[COM1]\nIPPort=" +
                          Port(rawPort) + "\n[Devices]\nCOM1=" + home.File("no-such-device") + "\n");
        TProgramRun program(TIRAX_TEST_BIN_DIR "/portova", run.Arguments, run.Environment);
        const std::string& text = program.Output();
        ASSERT_TRUE(program.WaitForOutput("Accepting Command connections on IP port " + Port(commandPort),
                                          kStartWaitMs))
            << text;
        EXPECT_TRUE(text.starts_with("TIRAX Serial Server ready.\n")) << text;
        EXPECT_NE(text.find(" KYV ID File Version: "), std::string::npos) << text;
        EXPECT_NE(text.find(" Accepting Raw KYV connections for COM1 on IP port " + Port(rawPort) + "\n"),
                  std::string::npos)
            << text;

        TTcpClient client;
        client.Connect("127.0.0.1", commandPort, kStartWaitMs);
        EXPECT_EQ(client.ReadLn(kStartWaitMs), "Server ready. Type \"help\" or \"?\" for help. ");
        ASSERT_TRUE(program.WaitForOutput("Got Connection on port 127.0.0.1:" + Port(commandPort), kStartWaitMs))
            << text;

        ASSERT_TRUE(program.Signal(run.Signal));
        const int status = program.WaitForExit(kStopWaitMs);
        ASSERT_NE(status, -1) << "still running after the signal " << run.Signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(text.find(" Connection from 127.0.0.1:" + Port(client.LocalPort()) + " closed"), std::string::npos)
            << text;
    }
}

// A stop signal that comes while the settings load is taken once they are loaded.
TEST(HiddenServer, StopsOnASignalThatCameWhileLoading)
{
    TTestConfigHome home;
    const uint16_t commandPort = FreeTcpPort();
    WriteTextFile(home.TiraxFolder() + "/Portova/1.0.ini",
                  "[Settings]\nCommandModePort=" + Port(commandPort) + "\n[Devices]\n");
    for (const int signal : {SIGTERM, SIGHUP}) {
        TProgramRun program(TIRAX_TEST_BIN_DIR "/portova", {"--hidden"});
        ASSERT_TRUE(program.WaitForOutput("TIRAX Serial Server ready.\n", kStartWaitMs)) << program.Output();
        ASSERT_TRUE(program.Signal(signal));
        const int status = program.WaitForExit(kStartWaitMs);
        ASSERT_NE(status, -1) << "still running after the signal " << signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// The settings of a server on the simulated modems' pseudo-terminal as COM1.
class HiddenServerOnModems : public testing::Test {
protected:
    HiddenServerOnModems() { Modems.SetValueText(kAttached, KyvSimModemName, "Alpha"); }

    void WriteSettings(int replyTimeoutMs, const std::string& settings = "")
    {
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\n" + settings + "CommandModePort=" + Port(CommandPort) + "\nTimeout=" +
                          std::to_string(replyTimeoutMs) + "\nPorts=COM1\n[Devices]\nCOM1=" + Modems.StartPty() +
                          "\n");
    }

    void StartServer()
    {
        Server = std::make_unique<TProgramRun>(TIRAX_TEST_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
        ASSERT_TRUE(Server->WaitForOutput("Accepting Command connections on IP port " + Port(CommandPort),
                                          kStartWaitMs))
            << Server->Output();
    }

    // An open terminal on COM1.
    std::unique_ptr<TTerminal> OpenTerminal()
    {
        auto terminal = std::make_unique<TTerminal>(CommandPort);
        EXPECT_EQ(terminal->Send("open COM1"), "opened COM1,9600,8N1\r\n> ");
        return terminal;
    }

    // Stops the server with SIGTERM and expects it to exit with 0.
    void Stop()
    {
        ASSERT_TRUE(Server->Signal(SIGTERM));
        const int status = Server->WaitForExit(kStartWaitMs);
        ASSERT_NE(status, -1) << "still running after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    static constexpr uint16_t kAttached = 1;
    // Before the modems, which take their parameters from it.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TKyvSimulator Modems;
    const uint16_t CommandPort = FreeTcpPort();
    std::unique_ptr<TProgramRun> Server;
};

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Clients asking as fast as the server answers make far more log per second than a reader that
// does not read may keep waiting; a file takes it all, up to the last line before the exit.
TEST_F(HiddenServerOnModems, TheLogToAFileHoldsEveryRequestAtFullSpeed)
{
    // Detailed logs: more log per request, far beyond the bound even on a loaded machine.
    WriteSettings(2000, "ExtraLogs=1\n");
    const std::string logFile = Home.File("portova.log");
    WriteTextFile(logFile, "");
    TProgramRun program("/bin/sh", {"-c", "exec '" TIRAX_TEST_BIN_DIR "/portova' --hidden >'" + logFile + "'"});
    const std::string listening = "Accepting Command connections on IP port " + Port(CommandPort);
    ASSERT_TRUE(PollUntil([&] { return ReadTextFile(logFile).find(listening) != std::string::npos; }, kStartWaitMs))
        << ReadTextFile(logFile);

    constexpr int kClients = 4;
    constexpr auto kAsking = std::chrono::seconds(3);
    std::atomic<size_t> answered{0};
    std::atomic<size_t> wrong{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            TTerminal terminal(CommandPort);
            if (terminal.Send("open COM1").find("opened COM1") == std::string::npos) {
                ++wrong;
                return;
            }
            const auto end = std::chrono::steady_clock::now() + kAsking;
            while (std::chrono::steady_clock::now() < end) {
                if (terminal.Send("kyv get 1.769") == "value Alpha\r\n> ")
                    ++answered;
                else
                    ++wrong;
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    ASSERT_EQ(wrong.load(), 0u);
    ASSERT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitForExit(kStartWaitMs);
    ASSERT_NE(status, -1) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string log = ReadTextFile(logFile);
    std::printf("answered %zu, log %zu bytes\n", answered.load(), log.size());
    EXPECT_EQ(Occurrences(log, " Send KYV: "), answered.load());
    EXPECT_EQ(log.find("dropped"), std::string::npos);
    EXPECT_TRUE(log.ends_with("\n"));
}

// A stop waits for the exchange on the line; the sessions that end meanwhile are logged as they
// end, not only once the last one has.
TEST_F(HiddenServerOnModems, TheLogIsWrittenUntilTheLastSessionHasEnded)
{
    // A request nobody answers holds the line far longer than the test waits for the log.
    WriteSettings(600000);
    Modems.SetUnknownAddressSilent(true);
    StartServer();
    auto asking = OpenTerminal();
    asking->Link.Write("kyv get -d77 1.769\r\n");
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, kStartWaitMs));
    TTerminal idle(CommandPort);

    ASSERT_TRUE(Server->Signal(SIGTERM));
    EXPECT_TRUE(Server->WaitForOutput("Connection from 127.0.0.1:" + Port(idle.Link.LocalPort()) + " closed",
                                      kStartWaitMs))
        << Server->Output();
    // The device goes: the exchange ends, and with it the stop.
    Modems.Stop();
    const int status = Server->WaitForExit(kStartWaitMs);
    ASSERT_NE(status, -1) << "still running after the exchange ended";
    EXPECT_NE(Server->Output().find("Connection from 127.0.0.1:" + Port(asking->Link.LocalPort()) + " closed"),
              std::string::npos)
        << Server->Output();
}

// A port kept open for later clients is closed by the stop, and its closing is logged.
TEST_F(HiddenServerOnModems, TheStopLogsTheClosingOfAPortKeptOpen)
{
    WriteSettings(2000, "KeepOpen=1\nKeepOpenTime=600\n");
    StartServer();
    {
        auto terminal = OpenTerminal();
        EXPECT_EQ(terminal->Send("kyv get 1.769"), "value Alpha\r\n> ");
    }
    ASSERT_TRUE(Server->WaitForOutput("stopped using Port COM1", kStartWaitMs)) << Server->Output();
    Stop();
    EXPECT_TRUE(Server->Output().ends_with(" Com Port COM1 Closed\n")) << Server->Output();
}

} // namespace
