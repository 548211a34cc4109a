#pragma once
// Log lines for an output that nobody may be reading (standard output on a pipe whose reader is
// stuck, a stopped terminal): writing never waits. What cannot be written at once waits in a
// bounded buffer; lines that do not fit are dropped and counted, and the next line that fits is
// preceded by a line telling how many were dropped.
//
// Threads: one writer at a time (the console host's lock).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class TNonBlockingOutput {
public:
    // Bytes that may wait for the output.
    static constexpr size_t PendingLimit = 256 * 1024;

    // Writes to the descriptor without ever blocking: pipes and terminals are opened afresh,
    // non-blocking, so that the descriptor others share keeps its mode.
    explicit TNonBlockingOutput(int fd);
    ~TNonBlockingOutput();
    TNonBlockingOutput(const TNonBlockingOutput&) = delete;
    TNonBlockingOutput& operator=(const TNonBlockingOutput&) = delete;

    void WriteLines(const std::vector<std::string>& lines);
    // Gives what waits up to `bound` to get out (at the end of the program).
    void Drain(std::chrono::milliseconds bound);

    size_t PendingBytes() const { return FPending.size(); }

private:
    // Writes what the output takes now; false when some must wait.
    bool Flush();
    // Bytes the output took now; 0 when it takes none.
    size_t WriteSome(const char* bytes, size_t count);
    bool WaitWritable(int timeoutMs) const;

    int FFd = -1;
    bool FOwnFd = false;
    bool FSocket = false;
    // No non-blocking descriptor could be had: a write waits for room and gives one pipe buffer
    // at most.
    bool FPollFirst = false;
    bool FBroken = false;
    std::string FPending;
    size_t FDropped = 0;
};
