/*
 * Starts a child program with its output going into a pipe and collects what it writes in FOutput.
 * WaitForOutput, ReadLine and WaitForExit share that buffer and fill it through ReadOutput, each
 * with one deadline fixed at entry, so repeated reads do not stretch the time limit. FPid is
 * positive while there is a child to signal or reap. The free functions at the end run a program
 * to its end on top of the class.
 */
#include "ProgramRun.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono;

// The pointers lead into the strings of texts, which must outlive them unchanged; the closing null
// marks the end of argv and envp for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int MillisecondsLeft(steady_clock::time_point deadline)
{
    // Cut off at 0 below, because poll takes a negative timeout as a wait without end.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// Whether the process ended by the deadline; it stays unreaped.
bool EndsBy(pid_t pid, steady_clock::time_point deadline)
{
    // A pidfd turns readable when the process ends, so poll can wait for that with a time limit,
    // which waitpid does not offer.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0)
        return false;
    pollfd wait{pidFd, POLLIN, 0};
    const bool ended = poll(&wait, 1, MillisecondsLeft(deadline)) > 0;
    close(pidFd);
    return ended;
}

} // namespace

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The '=' belongs to the comparison: leaving out "DISPLAY" drops "DISPLAY=:0" but keeps
        // "DISPLAY_MODE=x".
        const bool named = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& name) { return text.starts_with(name + "="); });
        if (!named)
            entries.push_back(text);
    }
    return entries;
}

std::vector<std::string> EnvironmentWithoutDisplay()
{
    return EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
}

TProgramRun::TProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, TCapturedOutput captured)
{
    int pipeEnds[2];
    // Both ends close on exec; the copies that adddup2 makes do not carry the flag and stay open
    // in the child.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for " + program);
    FPipe = pipeEnds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (captured == TCapturedOutput::StandardOutputAndError)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    const int error =
        posix_spawn(&FPid, program.c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading would never come to the end of the output.
    close(pipeEnds[1]);
    if (error != 0) {
        FPid = -1;
        // The destructor does not run when the constructor throws, so the pipe is closed here.
        close(FPipe);
        throw std::runtime_error("cannot start " + program);
    }
}

TProgramRun::~TProgramRun()
{
    if (FPid > 0) {
        // Without the kill, waitpid would block until the child ended by itself.
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
    close(FPipe);
}

bool TProgramRun::WaitForOutput(const std::string& text, int timeoutMs)
{
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // The search covers everything read so far, so a text that came during an earlier call is
    // found at once.
    while (FOutput.find(text) == std::string::npos) {
        if (!ReadOutput(deadline))
            return false;
    }
    return true;
}

std::string TProgramRun::ReadLine(int timeoutMs)
{
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // For "ab\ncd\n" the first call gives "ab" and sets FLinesGiven to 3, the second gives "cd"
    // and sets it to 6. A line still without its end stays in the buffer for a later call.
    size_t end = FOutput.find('\n', FLinesGiven);
    while (end == std::string::npos) {
        if (!ReadOutput(deadline))
            return std::string();
        end = FOutput.find('\n', FLinesGiven);
    }
    std::string line = FOutput.substr(FLinesGiven, end - FLinesGiven);
    FLinesGiven = end + 1;
    return line;
}

bool TProgramRun::Signal(int signal) { return FPid > 0 && kill(FPid, signal) == 0; }

int TProgramRun::WaitForExit(int timeoutMs)
{
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // Reading to the end first keeps a child that writes more than the pipe holds from blocking on
    // it and never ending.
    while (ReadOutput(deadline)) {
    }
    int status = 0;
    // The order matters: waitpid has no time limit, so it is called only after EndsBy has seen the
    // process end.
    if (FPid <= 0 || !EndsBy(FPid, deadline) || waitpid(FPid, &status, 0) != FPid)
        return -1;
    FPid = -1;
    return status;
}

bool TProgramRun::ReadOutput(steady_clock::time_point deadline)
{
    const int left = MillisecondsLeft(deadline);
    pollfd wait{FPipe, POLLIN, 0};
    if (left <= 0 || poll(&wait, 1, left) <= 0)
        return false;
    char chunk[4096];
    const ssize_t n = read(FPipe, chunk, sizeof chunk);
    // 0 means that every write end is closed, which is the end of the output.
    if (n <= 0)
        return false;
    FOutput.append(chunk, static_cast<size_t>(n));
    return true;
}

TProgramExit RunWithoutDisplay(const std::string& program, const std::vector<std::string>& arguments,
                               TCapturedOutput captured, int timeoutMs)
{
    // Has to come before the run: the child's environment is copied with XDG_CONFIG_HOME already
    // changed, and the folder is removed only after the program is gone.
    TTestConfigHome home;
    TProgramRun run(program, arguments, EnvironmentWithoutDisplay(), captured);
    const int status = run.WaitForExit(timeoutMs);
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, run.Output()};
}

void ExpectCommandLineAnswers(const std::string& program, const std::string& name,
                              const std::vector<std::string>& helpTexts)
{
    constexpr int kWaitMs = 20000;
    const TProgramExit help = RunWithoutDisplay(program, {"--help"}, TCapturedOutput::StandardOutput, kWaitMs);
    EXPECT_EQ(help.ExitStatus, 0) << help.Output;
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(help.Output.rfind("usage: " + name, 0), 0u) << help.Output;
    for (const std::string& text : helpTexts)
        EXPECT_NE(help.Output.find(text), std::string::npos) << text << "\n" << help.Output;

    const TProgramExit refused =
        RunWithoutDisplay(program, {"--no-such-option"}, TCapturedOutput::StandardOutputAndError, kWaitMs);
    EXPECT_EQ(refused.ExitStatus, 2) << refused.Output;
    EXPECT_EQ(refused.Output.rfind(name + ": unknown option '--no-such-option'\nusage: " + name, 0), 0u)
        << refused.Output;
}
