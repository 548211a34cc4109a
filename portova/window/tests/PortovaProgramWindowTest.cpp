// The program chooses at its start: on a display it shows its window, with --hidden or without
// a display it serves without one and logs to standard output.
#include "FreeTcpPort.h"
#include "ProgramRun.h"
#include "TcpClient.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono;

constexpr int kStartWaitMs = 20000;

// The greeting of the command port, once the program listens there; "" when it never does.
std::string Greeting(uint16_t port)
{
    const auto deadline = steady_clock::now() + milliseconds(kStartWaitMs);
    while (steady_clock::now() < deadline) {
        TTcpClient client;
        try {
            client.Connect("127.0.0.1", port, kStartWaitMs);
            return client.ReadLn(kStartWaitMs).value_or("");
        } catch (const ETcpError&) {
            // Not listening yet: a start has no event to wait on from outside.
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    return "";
}

// Neither answer starts a server: the help run would otherwise run until it is killed.
TEST(PortovaProgram, AnswersHelpAndRefusesUnknownOptionsWithoutAServer)
{
    ExpectCommandLineAnswers(TIRAX_TEST_BIN_DIR "/portova", "portova", {"--hidden", "--minimized", "Portova/1.0.ini"});
}

TEST(PortovaProgram, ShowsItsWindowOnADisplayUnlessHidden)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool window;
    } runs[] = {
        {"no display", {}, {}, false},
        {"hidden on a display", {"--hidden"}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {"on a display", {}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {"minimised on a display", {"--minimized"}, {"QT_QPA_PLATFORM=offscreen"}, true},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        TTestConfigHome home;
        const uint16_t commandPort = FreeTcpPort();
        WriteTextFile(home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + std::to_string(commandPort) + "\n[Devices]\n");
        std::vector<std::string> environment = EnvironmentWithoutDisplay();
        environment.insert(environment.end(), run.environment.begin(), run.environment.end());
        TProgramRun program(TIRAX_TEST_BIN_DIR "/portova", run.arguments, environment);
        const std::string accepting = "Accepting Command connections on IP port " + std::to_string(commandPort);
        if (!run.window) {
            EXPECT_TRUE(program.WaitForOutput(accepting, kStartWaitMs));
        }
        EXPECT_EQ(Greeting(commandPort), "Server ready. Type \"help\" or \"?\" for help. ");
        program.Signal(SIGTERM);
        program.WaitForExit(kStartWaitMs);
        const std::string& output = program.Output();
        // The window keeps its log to itself.
        EXPECT_EQ(output.find(accepting) != std::string::npos, !run.window) << output;
    }
}

} // namespace
