#pragma once
// The class library's two synchronisation objects.
#include <condition_variable>
#include <mutex>

// Re-entrant like the operating-system critical section it stands for: the owning thread may
// enter again and must leave as often. Works with std::lock_guard through lock/unlock.
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

enum class TWaitResult { wrSignaled, wrTimeout };

// Starts clear. SetEvent releases exactly one waiter (or the next one to wait), and the event is
// clear again once that waiter has gone.
class TAutoResetEvent {
public:
    void SetEvent();
    void ResetEvent();
    // A negative timeout waits without limit.
    TWaitResult WaitFor(int timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signaled_ = false;
};
