#pragma once
// A built program run by a test: started with its arguments and environment, its standard output
// (and, when asked, its standard error) on a pipe that the test reads, killed and reaped at the
// end if it still runs.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// This process's environment ("NAME=value" entries) less the named variables.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);
// This process's environment as on a machine without a display: no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM (which the test main sets).
std::vector<std::string> EnvironmentWithoutDisplay();

// What of the program's output the test reads.
enum class TCapturedOutput { StandardOutput, StandardOutputAndError };

class TProgramRun {
public:
    // Starts the program; throws std::runtime_error when it cannot be started.
    TProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = EnvironmentWithout({}),
                TCapturedOutput captured = TCapturedOutput::StandardOutput);
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // Reads the output until it holds the text (true), or it ends or the time runs out (false).
    bool WaitForOutput(const std::string& text, int timeoutMs);
    // The next line of the output that no earlier call gave, without its line end; "" when no
    // whole line came within the time.
    std::string ReadLine(int timeoutMs);
    // False when the signal could not be sent, also once the program has been reaped.
    bool Signal(int signal);
    // Reads the rest of the output and reaps the program: its wait status when it ended within
    // the time, -1 when it still runs.
    int WaitForExit(int timeoutMs);
    // The program's process; -1 once reaped.
    pid_t Pid() const { return FPid; }
    // Everything read from the output so far.
    const std::string& Output() const { return FOutput; }

private:
    // Appends what the program wrote next; false at the end of the output or of the time.
    bool ReadOutput(std::chrono::steady_clock::time_point deadline);

    pid_t FPid = -1;
    int FPipe = -1;
    std::string FOutput;
    size_t FLinesGiven = 0; // bytes of FOutput that ReadLine has given
};

// How a program run to its end went: the exit status (-1 when it did not exit by itself within
// the time, or ended by a signal) and what it wrote.
struct TProgramExit {
    int ExitStatus;
    std::string Output;
};
// Runs the program on a machine without a display, its settings in a folder of their own, until
// it ends (killed after timeoutMs).
TProgramExit RunWithoutDisplay(const std::string& program, const std::vector<std::string>& arguments,
                               TCapturedOutput captured, int timeoutMs);

// Expects the program's command-line answers without a display: "--help" exits 0 with its usage
// line ("usage: <name>") and the texts the caller names on standard output, and an unknown option
// exits 2 with the refusal and the usage line.
void ExpectCommandLineAnswers(const std::string& program, const std::string& name,
                              const std::vector<std::string>& helpTexts);
