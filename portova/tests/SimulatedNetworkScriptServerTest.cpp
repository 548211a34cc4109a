// The script that starts a simulated network for people: kyvsim on a pseudo-terminal and a hidden
// serial server sharing it as COM1, with settings of its own; one SIGTERM stops both.
#include "FreeTcpPort.h"
#include "ProgramRun.h"
#include "ServerClients.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 30000;
const std::string kScript = std::string(TIRAX_TEST_DATA_DIR) + "/../tools/simnet";

// The number after "<what> (pid " in the script's output; 0 when it is not there.
pid_t PidOf(const std::string& output, const std::string& what)
{
    std::smatch match;
    const std::regex pattern(what + " \\(pid ([0-9]+)\\)");
    return std::regex_search(output, match, pattern) ? static_cast<pid_t>(std::stol(match[1])) : 0;
}

bool Runs(pid_t pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(SimulatedNetworkScript, ServesTheSampleModemsThroughItsServerAndStopsBothOnSigterm)
{
    // The script's server must leave the user's settings (here this folder) alone.
    TTestConfigHome userHome;
    const uint16_t port = FreeTcpPort();
    TProgramRun script(kScript, {"--bin", TIRAX_TEST_BIN_DIR, "--port", std::to_string(port)});
    ASSERT_TRUE(script.WaitForOutput("Ctrl+C stops both.", kWaitMs)) << script.Output();
    const pid_t simulator = PidOf(script.Output(), "kyvsim");
    const pid_t server = PidOf(script.Output(), "portova --hidden");
    ASSERT_GT(simulator, 0) << script.Output();
    ASSERT_GT(server, 0) << script.Output();
    std::smatch match;
    const std::string started = script.Output();
    ASSERT_TRUE(std::regex_search(started, match, std::regex("settings and log: (\\S+)"))) << started;
    const std::string settings = match[1].str();
    EXPECT_TRUE(std::filesystem::exists(settings + "/tirax/Portova/1.0.ini"));

    {
        TTerminal terminal(port);
        EXPECT_EQ(terminal.Send("open COM1"), "opened COM1,9600,8N1\r\n> ");
        // The modem behind the attached one, across the simulated radio.
        EXPECT_EQ(terminal.Send("kyv get -d12 1.769"), "value Pumping station\r\n> ");
        EXPECT_EQ(terminal.Send("kyv get 1.769"), "value Control room\r\n> ");
    }

    ASSERT_TRUE(script.Signal(SIGTERM));
    const int status = script.WaitForExit(kWaitMs);
    ASSERT_NE(status, -1) << script.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << script.Output();
    EXPECT_FALSE(Runs(simulator));
    EXPECT_FALSE(Runs(server));
    EXPECT_FALSE(std::filesystem::exists(settings));
    EXPECT_FALSE(std::filesystem::exists(userHome.TiraxFolder() + "/Portova"));
}

} // namespace
