/*
 * Implements an event as a flag under a mutex: SetEvent raises it and wakes one waiter, and
 * WaitFor lowers it again before returning.
 */
#include "Sync.h"

#include <chrono>

void TAutoResetEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signaled_ = true;
    }
    changed_.notify_one();
}

void TAutoResetEvent::ResetEvent()
{
    std::lock_guard<std::mutex> guard(mutex_);
    signaled_ = false;
}

TWaitResult TAutoResetEvent::WaitFor(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // Covers a signal set before the wait as well as spurious wake-ups.
    const auto isSignaled = [this] { return signaled_; };
    if (timeoutMs < 0)
        changed_.wait(guard, isSignaled);
    else if (!changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), isSignaled))
        return TWaitResult::wrTimeout;
    signaled_ = false;
    return TWaitResult::wrSignaled;
}
