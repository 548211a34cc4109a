#pragma once
// Log lines for an output that may not be read (standard output on a pipe whose reader is stuck,
// a stopped terminal). An output that takes the bytes (a file, a reader that reads) gets every
// line; only what waits for a reader that does not read is bounded: lines that do not fit are
// dropped and counted, and a line telling how many follows them, also when no later line comes.
//
// Threads: one writer at a time (the console host's lock).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class TNonBlockingOutput {
public:
    // Bytes that may wait for the output (a single longer line may wait alone).
    static constexpr size_t PendingLimit = 256 * 1024;

    // Pipes and terminals are opened afresh, non-blocking, so that the descriptor others share
    // keeps its mode. A batch waits for a reader that reads up to `readerPatience`, and not at
    // all for one that read nothing the last time it was waited for.
    explicit TNonBlockingOutput(int fd, std::chrono::milliseconds readerPatience = std::chrono::milliseconds(500));
    ~TNonBlockingOutput();
    TNonBlockingOutput(const TNonBlockingOutput&) = delete;
    TNonBlockingOutput& operator=(const TNonBlockingOutput&) = delete;

    void WriteLines(const std::vector<std::string>& lines);
    // Gives what waits, with the notice of lines dropped, up to `bound` to get out (at the end of
    // the program).
    void Drain(std::chrono::milliseconds bound);

    size_t PendingBytes() const { return FPending.size(); }

private:
    struct TBatch {
        std::chrono::steady_clock::time_point Deadline;
        // The output took no more in this batch: what still fits waits, the rest is dropped.
        bool OutputHeld;
    };
    // Writes what waits until `bytes` more fit, waiting for a reader that reads until the
    // batch's deadline; false when they do not fit.
    bool MakeRoom(size_t bytes, TBatch& batch);
    // Puts the count of the lines dropped so far behind what waits, in one notice with a count
    // that still waits unwritten behind it.
    void NoteDropped();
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
    const std::chrono::milliseconds FReaderPatience;
    // The reader took nothing while it was last waited for: it is not waited for again until it
    // takes something.
    bool FReaderStuck = false;
    std::string FPending;
    // Lines dropped since the last notice.
    size_t FDropped = 0;
    // Where the last notice starts in FPending while nothing follows it and none of it is
    // written, and the count it tells.
    size_t FNoticeAt = std::string::npos;
    size_t FNoticeCount = 0;
};
