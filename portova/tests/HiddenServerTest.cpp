// The program without a window: started as a process, it listens on its configured ports, logs
// to standard output and stops on SIGTERM, SIGINT or SIGHUP within a second.
#include "FreeTcpPort.h"
#include "ProgramRun.h"
#include "TcpClient.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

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

} // namespace
