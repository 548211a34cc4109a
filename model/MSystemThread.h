#pragma once
// The system's checker thread: it sleeps on the system's check event and, each time the event
// was signalled, has the system's network check run on the main thread and waits until it has
// run. Changes signalled before it wakes are coalesced into one check; a change signalled while
// a check runs causes exactly one more check after it.
//
// Threads: created, started and stopped by the system on the main thread, which owns it. The
// thread itself touches only the check event and the stop request, and reaches the model solely
// through the main-thread hand-off (Synchronize).
#include <atomic>
#include <thread>

class TMSystem;

class TMSystemThread {
public:
    // Not started yet.
    TMSystemThread() = default;
    // StopAndWait.
    ~TMSystemThread();
    TMSystemThread(const TMSystemThread&) = delete;
    TMSystemThread& operator=(const TMSystemThread&) = delete;

    // A null system is ignored.
    void SetSystem(TMSystem* system);
    // Starts the thread body; does nothing without a system or when already started.
    void Start();
    // Asks the body to stop, wakes it, and waits until it has ended. The caller, on the main
    // thread, keeps serving the hand-off meanwhile, so that a check the thread is waiting for
    // still runs (and must find the system's notifications off). Does nothing when not started.
    void StopAndWait();

    // Longest time one wait for the event lasts; bounds how late a stop request is noticed.
    static constexpr int WaitLimitMs = 1000;

private:
    void Execute();

    TMSystem* System = nullptr;
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> Finished{false};
    std::thread Thread;
};
