#pragma once
// Looking for running programs and starting programs and documents. Programs are started with an
// argument list, never through a shell, and are never waited for.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The executable file names (no folder) of the running processes.
using TProcessList = std::vector<std::string>;
using TProcessListSource = std::function<TProcessList()>;

// Reads /proc: each process's executable name, or its command name when the executable link
// cannot be read (kernel threads, other users' processes). Throws Exception when /proc cannot be
// listed.
TProcessList ReadRunningProcesses();
// Replaces the process list that IsProcessRunning looks at, for the whole process, and returns the
// previous source; an empty source returns to ReadRunningProcesses. Tests that run beside each
// other give their own list, so that none sees another's serial server.
TProcessListSource SetProcessListSource(TProcessListSource source);

// True when a running process's executable name is name, ignoring letter case; false for an
// empty name and when the process list cannot be read.
bool IsProcessRunning(const std::string& name);

// Starts program with the given arguments (argv[1..]) in workingFolder (empty: the current one).
// A program name without '/' is looked up in PATH. The started program runs in its own session
// with standard input from /dev/null and without our other open files; it is not waited for and
// leaves no zombie. True when it was started; its process id goes to startedPid when given.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, pid_t* startedPid = nullptr);

// Splits a parameter text into arguments as programs read a command line: blanks and tabs
// separate, double quotes group (a doubled quote inside quotes is one quote), a backslash escapes
// a quote and backslashes before a quote halve. No other character has a meaning.
std::vector<std::string> SplitParameterText(const std::string& parameters);

// Opens a program, document, folder or web address as the desktop does: an executable file is
// started with the parameters; a web address or any other existing file or folder opens through
// xdg-open; a bare name is looked up in PATH. True when it was started.
bool ShellOpen(const std::string& file, const std::string& parameters);
// The same with the arguments already split: each reaches the program exactly as given.
bool ShellOpenArguments(const std::string& file, const std::vector<std::string>& arguments);
// The same for a file in the program's folder, which becomes the working folder.
bool ShellOpenInProgramDir(const std::string& file, const std::string& parameters);
bool ShellOpenArgumentsInProgramDir(const std::string& file, const std::vector<std::string>& arguments);
// Starts a program of the program's folder without a window: `<folder>/<file> --hidden`.
bool ShellOpenHidden(const std::string& file);
