// The program without a window: started as a process, it listens on its configured ports, logs
// to standard output and stops on SIGTERM or SIGINT within a second.
#include "TcpClient.h"
#include "TestFolders.h"
#include "support/FreeTcpPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono;

constexpr int kStartWaitMs = 20000;
constexpr int kStopWaitMs = 1000;

std::string Port(uint16_t port) { return std::to_string(port); }

// One run of bin/portova with its standard output on a pipe; killed at the end if still alive.
class HiddenServer : public testing::Test {
protected:
    ~HiddenServer() override
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Output >= 0)
            close(Output);
    }

    void Start(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        Output = pipeEnds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        const std::string program = TIRAX_TEST_BIN_DIR "/portova";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int error = posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        ASSERT_EQ(error, 0) << program;
    }

    // Reads the output until it holds the text (true) or ends, or the time runs out (false).
    bool WaitForOutput(const std::string& text, int timeoutMs)
    {
        const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
        while (Text.find(text) == std::string::npos) {
            if (!ReadOutput(deadline))
                return false;
        }
        return true;
    }

    // The exit status when the process ended within the time, -1 otherwise. Only the process
    // holds the pipe's other end, so the output ends when the process does.
    int WaitForExit(int timeoutMs)
    {
        const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
        while (ReadOutput(deadline)) {
        }
        if (steady_clock::now() >= deadline)
            return -1;
        int status = 0;
        if (waitpid(Pid, &status, 0) != Pid)
            return -1;
        Pid = -1;
        return status;
    }

    // Appends what the process wrote next; false at the end of the output or of the time.
    bool ReadOutput(steady_clock::time_point deadline)
    {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd wait{Output, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(Output, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        Text.append(chunk, static_cast<size_t>(n));
        return true;
    }

    TTestConfigHome Home;
    pid_t Pid = -1;
    int Output = -1;
    std::string Text;
};

TEST_F(HiddenServer, ListensLogsAndStopsOnASignal)
{
    const struct {
        std::vector<std::string> Arguments;
        int Signal;
    } runs[] = {{{"--hidden"}, SIGTERM}, {{}, SIGINT}};
    for (const auto& run : runs) {
        const uint16_t commandPort = FreeTcpPort();
        const uint16_t rawPort = FreeTcpPort();
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + Port(commandPort) + "\nPorts=COM1\n[COM1]\nIPPort=" +
                          Port(rawPort) + "\n[Devices]\nCOM1=" + Home.File("no-such-device") + "\n");
        Text.clear();
        Start(run.Arguments);
        ASSERT_TRUE(WaitForOutput("Accepting Command connections on IP port " + Port(commandPort), kStartWaitMs))
            << Text;
        EXPECT_TRUE(Text.starts_with("TIRAX Serial Server ready.\n")) << Text;
        EXPECT_NE(Text.find(" KYV ID File Version: "), std::string::npos) << Text;
        EXPECT_NE(Text.find(" Accepting Raw KYV connections for COM1 on IP port " + Port(rawPort) + "\n"),
                  std::string::npos)
            << Text;

        TTcpClient client;
        client.Connect("127.0.0.1", commandPort, kStartWaitMs);
        EXPECT_EQ(client.ReadLn(kStartWaitMs), "Server ready. Type \"help\" or \"?\" for help. ");
        ASSERT_TRUE(WaitForOutput("Got Connection on port 127.0.0.1:" + Port(commandPort), kStartWaitMs)) << Text;

        ASSERT_EQ(kill(Pid, run.Signal), 0);
        const int status = WaitForExit(kStopWaitMs);
        ASSERT_NE(status, -1) << "still running after the signal " << run.Signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(Text.find(" Connection from 127.0.0.1:" + Port(client.LocalPort()) + " closed"), std::string::npos)
            << Text;
        close(Output);
        Output = -1;
    }
}

} // namespace
