// The program chooses at its start: on a display it shows its window, with --hidden or without
// a display it serves without one and logs to standard output.
#include "FreeTcpPort.h"
#include "TcpClient.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono;

constexpr int kStartWaitMs = 20000;

// This process's environment without anything that names a display, plus the extra entries.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& extra)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("QT_QPA_PLATFORM="))
            entries.push_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// One run of bin/portova with its standard output on a pipe; killed at the end if still alive.
class ProgramRun {
public:
    ProgramRun(std::vector<std::string> arguments, std::vector<std::string> environment)
    {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        FOutput = pipeEnds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        arguments.insert(arguments.begin(), TIRAX_TEST_BIN_DIR "/portova");
        const int error = posix_spawn(&FPid, arguments[0].c_str(), &actions, nullptr, Pointers(arguments).data(),
                                      Pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (error != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
    }

    ~ProgramRun()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        close(FOutput);
    }

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Reads the output until it holds the text (true), ends or the time runs out (false).
    bool WaitForOutput(const std::string& text)
    {
        const auto deadline = steady_clock::now() + milliseconds(kStartWaitMs);
        while (FText.find(text) == std::string::npos) {
            if (!ReadOutput(deadline))
                return false;
        }
        return true;
    }

    // Stops the program with SIGTERM; everything it wrote.
    std::string Stop()
    {
        kill(FPid, SIGTERM);
        const auto deadline = steady_clock::now() + milliseconds(kStartWaitMs);
        while (ReadOutput(deadline)) {
        }
        waitpid(FPid, nullptr, 0);
        FPid = -1;
        return FText;
    }

private:
    bool ReadOutput(steady_clock::time_point deadline)
    {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd wait{FOutput, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(FOutput, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        FText.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t FPid = -1;
    int FOutput = -1;
    std::string FText;
};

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
        ProgramRun program(run.arguments, EnvironmentWithout(run.environment));
        const std::string accepting = "Accepting Command connections on IP port " + std::to_string(commandPort);
        if (!run.window) {
            EXPECT_TRUE(program.WaitForOutput(accepting));
        }
        EXPECT_EQ(Greeting(commandPort), "Server ready. Type \"help\" or \"?\" for help. ");
        const std::string output = program.Stop();
        // The window keeps its log to itself.
        EXPECT_EQ(output.find(accepting) != std::string::npos, !run.window) << output;
    }
}

} // namespace
