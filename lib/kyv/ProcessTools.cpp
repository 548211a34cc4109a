/*
 * Lists running programs from /proc and starts programs, documents and web addresses. The
 * ShellOpen functions split parameters where needed and go through OpenFile, which chooses between
 * running the file and handing it to xdg-open; both paths end in StartProgram. StartProgram forks
 * a short-lived go-between that spawns the program and sends the outcome back through a pipe, so
 * the caller learns of a failed start without becoming the program's parent. The replaceable
 * process list source is the one state shared between calls, guarded by sourceLock.
 */
#include "ProcessTools.h"

#include "Exception.h"
#include "KyvTools.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex sourceLock;
TProcessListSource processListSource;

bool IsProcessIdText(const char* name)
{
    // Without this check an empty name would pass, as the loop would find no wrong character.
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The executable's file name, or "" when the link cannot be read.
std::string ExecutableName(const std::string& processFolder)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink((processFolder + "/exe").c_str(), buffer, sizeof buffer);
    // readlink adds no terminating zero and cuts silently, so a result that fills the buffer may
    // be incomplete and counts as unreadable.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    // A program file replaced while it runs is reported with this suffix.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return ExtractFileName(path);
}

std::string CommandName(const std::string& processFolder)
{
    std::ifstream file(processFolder + "/comm");
    // A process that has ended leaves no file to open; name then stays empty.
    std::string name;
    std::getline(file, name);
    return name;
}

TProcessList CurrentProcessList()
{
    TProcessListSource source;
    {
        // The source is copied under the lock but called after its release, so a slow listing
        // blocks nobody and a source may itself call SetProcessListSource.
        std::lock_guard<std::mutex> guard(sourceLock);
        source = processListSource;
    }
    return source ? source() : ReadRunningProcesses();
}

// What the started program gets besides its arguments: its own session, default signal handling,
// standard input from /dev/null and none of our other files.
class SpawnSettings {
public:
    explicit SpawnSettings(const std::string& workingFolder)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        // Descriptors from 3 up are closed; standard output and error remain shared with this
        // program.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_init(&attributes);
        sigset_t noSignals;
        sigemptyset(&noSignals);
        // A signal mask survives the start of a new program, so signals blocked in the calling
        // thread would stay blocked there.
        posix_spawnattr_setsigmask(&attributes, &noSignals);
        sigset_t defaultSignals;
        sigemptyset(&defaultSignals);
        // Ignored signals stay ignored across a program start, whereas handlers are reset anyway;
        // this list brings the ignored ones back to default.
        for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&defaultSignals, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
        // The mask and the default set take effect only when their flags are given here. SETSID
        // detaches the program from our terminal session.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Crosses the pipe as raw bytes, which works because both ends are the same program. An error of 0
// means started, and only then is pid valid.
struct SpawnResult {
    int error;
    pid_t pid;
};

// Runs in the forked go-between: starts the program and reports how that went. The go-between
// ends at once, so the program is adopted by the system and never becomes our zombie.
[[noreturn]] void SpawnAndReport(int reportFd, const std::string& program, char* const argv[], const SpawnSettings& settings)
{
    SpawnResult result{0, 0};
    // Both calls return the error number instead of setting errno. Only the variant for names
    // without a slash searches PATH.
    result.error = program.find('/') == std::string::npos
        ? posix_spawnp(&result.pid, program.c_str(), &settings.actions, &settings.attributes, argv, environ)
        : posix_spawn(&result.pid, program.c_str(), &settings.actions, &settings.attributes, argv, environ);
    // So small a write to a pipe is not split, so the reader gets the whole record or nothing.
    const ssize_t written = write(reportFd, &result, sizeof result);
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or be written twice.
    _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
}

bool ReadSpawnResult(int reportFd, SpawnResult& result)
{
    ssize_t got;
    // A signal may interrupt the wait, which is then repeated. If the go-between dies without
    // writing, read returns 0 and the size check fails.
    do {
        got = read(reportFd, &result, sizeof result);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof result);
}

void WaitForChild(pid_t child)
{
    // Collects the go-between, which would otherwise remain as a zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool IsWebAddress(const std::string& file)
{
    return file.find("://") != std::string::npos || CompareText(file.substr(0, 7), "mailto:") == 0;
}

bool OpenWithDesktop(const std::string& file, const std::string& workingFolder)
{
    return StartProgram("xdg-open", {file}, workingFolder);
}

// The order decides: web address first, then an existing path, then a bare name for PATH. A
// missing file with a slash in its name fails at once. The arguments reach only programs, not
// documents opened through xdg-open.
bool OpenFile(const std::string& file, const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    if (IsWebAddress(file))
        return OpenWithDesktop(file, workingFolder);
    struct stat info;
    if (stat(file.c_str(), &info) == 0) {
        // Folders usually carry the execute permission too, hence the test for a regular file.
        if (S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0)
            return StartProgram(file, arguments, workingFolder);
        return OpenWithDesktop(file, workingFolder);
    }
    if (file.find('/') == std::string::npos)
        return StartProgram(file, arguments, workingFolder);
    return false;
}

// One argument of a parameter text from pos on; pos ends after it.
std::string ReadArgument(const std::string& parameters, size_t& pos)
{
    const size_t length = parameters.size();
    std::string argument;
    bool quoted = false;
    // Blanks end the argument only outside quotes; an unclosed quote runs to the end of the text.
    while (pos < length && (quoted || (parameters[pos] != ' ' && parameters[pos] != '\t'))) {
        const char c = parameters[pos];
        if (c == '\\') {
            // A run of backslashes is taken as a whole, since its meaning depends on what follows.
            // Two before a quote give one backslash, and the quote then groups; three give one
            // backslash and a literal quote. Before anything else, as in C:\dir, they stay as they
            // are.
            const size_t end = std::min(parameters.find_first_not_of('\\', pos), length);
            const size_t run = end - pos;
            const bool beforeQuote = end < length && parameters[end] == '"';
            argument.append(beforeQuote ? run / 2 : run, '\\');
            pos = end;
            if (beforeQuote && run % 2 == 1) {
                argument += '"';
                ++pos;
            }
        } else if (c == '"' && quoted && pos + 1 < length && parameters[pos + 1] == '"') {
            // Inside quotes a doubled quote is a literal one: "a ""b""" gives a "b".
            argument += '"';
            pos += 2;
        } else if (c == '"') {
            // The grouping quote itself is dropped, so "" alone yields an empty argument.
            quoted = !quoted;
            ++pos;
        } else {
            argument += c;
            ++pos;
        }
    }
    return argument;
}

// The program's folder, or "" when the system cannot tell it.
std::string ProgramDirOrEmpty()
{
    try {
        return GetProgramDir();
    } catch (const Exception&) {
        return std::string();
    }
}

} // namespace

TProcessList ReadRunningProcesses()
{
    // The pointer closes the folder on every way out, including an exception from the loop.
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc)
        throw Exception(std::string("Cannot read the process list: ") + std::strerror(errno));
    TProcessList names;
    while (const dirent* entry = readdir(proc.get())) {
        if (!IsProcessIdText(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        std::string name = ExecutableName(folder);
        if (name.empty())
            name = CommandName(folder);
        // A process that ended meanwhile has neither.
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

TProcessListSource SetProcessListSource(TProcessListSource source)
{
    std::lock_guard<std::mutex> guard(sourceLock);
    // After the swap the parameter holds the previous source, which is handed back for a later
    // restore.
    std::swap(processListSource, source);
    return source;
}

bool IsProcessRunning(const std::string& name)
{
    if (name.empty())
        return false;
    // A list that cannot be read counts as not running.
    try {
        // The whole name: a test program called portova_ServerCoreTest is no serial server.
        for (const std::string& processName : CurrentProcessList()) {
            if (SameText(processName, name))
                return true;
        }
    } catch (const Exception&) {
    }
    return false;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, pid_t* startedPid)
{
    if (program.empty())
        return false;
    // Everything the go-between needs is made before the fork: it only spawns and writes.
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const SpawnSettings settings(workingFolder);

    int report[2];
    // O_CLOEXEC keeps the pipe out of programs started meanwhile by other threads; a write end
    // held open there could keep the read below waiting.
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // The child has only the calling thread. A lock held by another thread, such as the
    // allocator's, would never be released there, so the child must not allocate.
    const pid_t goBetween = fork();
    if (goBetween == 0) {
        close(report[0]);
        SpawnAndReport(report[1], program, argv.data(), settings);
    }
    // Our write end must be closed before reading, or the end of the pipe would never be seen if
    // the go-between died silently.
    close(report[1]);
    // The nonzero error stands until a report replaces it. When fork fails, nothing is read or
    // waited for and the start counts as failed.
    SpawnResult result{ENOEXEC, 0};
    const bool reported = goBetween > 0 && ReadSpawnResult(report[0], result);
    close(report[0]);
    if (goBetween > 0)
        WaitForChild(goBetween);
    if (!reported || result.error != 0)
        return false;
    // This is the program's own id, not the go-between's. The program is not our child, so waitpid
    // cannot be used on it.
    if (startedPid)
        *startedPid = result.pid;
    return true;
}

std::vector<std::string> SplitParameterText(const std::string& parameters)
{
    std::vector<std::string> arguments;
    size_t pos = 0;
    for (;;) {
        // Skips any run of separators, so leading and trailing blanks make no empty arguments: a
        // "b c" gives the two arguments a and b c.
        pos = parameters.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            return arguments;
        arguments.push_back(ReadArgument(parameters, pos));
    }
}

bool ShellOpen(const std::string& file, const std::string& parameters)
{
    return OpenFile(file, SplitParameterText(parameters), std::string());
}

bool ShellOpenArguments(const std::string& file, const std::vector<std::string>& arguments)
{
    return OpenFile(file, arguments, std::string());
}

bool ShellOpenInProgramDir(const std::string& file, const std::string& parameters)
{
    return ShellOpenArgumentsInProgramDir(file, SplitParameterText(parameters));
}

bool ShellOpenArgumentsInProgramDir(const std::string& file, const std::vector<std::string>& arguments)
{
    const std::string folder = ProgramDirOrEmpty();
    // An unknown folder must stop here: the bare file name left over could otherwise be found in
    // PATH. Folder and file are joined without adding a separator.
    return !folder.empty() && OpenFile(folder + file, arguments, folder);
}

bool ShellOpenHidden(const std::string& file)
{
    const std::string folder = ProgramDirOrEmpty();
    // Goes straight to StartProgram, so the file is run as a program and never handed to xdg-open.
    return !folder.empty() && StartProgram(folder + file, {"--hidden"}, folder);
}
