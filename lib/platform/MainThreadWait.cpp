/*
 * Waits on descriptors with poll, either in one piece or, when the caller is the main thread and a
 * hook is set, in short slices with the hook run between them. The hook has its own lock and is
 * copied out before use, so it runs with that lock free. Both waits measure against a steady-clock
 * deadline fixed at the start, so neither signals nor slices lengthen the requested time.
 */
#include "MainThreadWait.h"

#include "MainThread.h"

#include <cerrno>
#include <chrono>
#include <mutex>

namespace {

std::mutex hookLock;
std::function<void()> waitHook;

std::function<void()> CurrentHook()
{
    std::lock_guard<std::mutex> guard(hookLock);
    return waitHook;
}

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int waitMs = timeoutMs;
        if (timeoutMs > 0) {
            // Rounded up: with 0.4 ms left this polls for 1 ms instead of spinning on zero waits.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = poll(fds, count, waitMs);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

} // namespace

std::function<void()> SetMainThreadWaitHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(hookLock);
    std::swap(waitHook, hook);
    return hook;
}

int PollKeepingMainThreadAlive(pollfd* fds, nfds_t count, int timeoutMs)
{
    // Copied once per wait; a hook replaced meanwhile takes effect from the next wait.
    const std::function<void()> hook = IsMainThread() ? CurrentHook() : std::function<void()>();
    if (!hook)
        return PollRetrying(fds, count, timeoutMs);
    using Clock = std::chrono::steady_clock;
    const bool limited = timeoutMs >= 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        int sliceMs = kMainThreadWaitSliceMs;
        if (limited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < sliceMs)
                sliceMs = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = PollRetrying(fds, count, sliceMs);
        // The deadline is tested before the hook, so a timeout of 0 polls once and never runs it;
        // 50 ms gives slices of about 20, 20 and 10.
        if (ready != 0 || (limited && Clock::now() >= deadline))
            return ready;
        hook();
    }
}

void PauseKeepingMainThreadAlive(int milliseconds)
{
    if (milliseconds > 0)
        PollKeepingMainThreadAlive(nullptr, 0, milliseconds);
}
