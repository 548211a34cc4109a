#include "MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct PendingCall {
    const std::function<void()>* function;
    std::exception_ptr error;
    bool done = false;
};

// One lock over the registration, the queue and the done flags; one condition for "a call
// arrived" and "a call ran".
std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<PendingCall*> pendingCalls;
std::optional<std::thread::id> mainThread;
std::function<void()> wakeUpMainThread;
bool servingFromEventLoop = false;

void RunCall(PendingCall& call)
{
    try {
        (*call.function)();
    } catch (...) {
        call.error = std::current_exception();
    }
}

// Runs the pending calls in their order until none is left; the lock is held only between calls.
bool ServePendingCalls(std::unique_lock<std::mutex>& guard)
{
    bool ranAny = false;
    while (!pendingCalls.empty()) {
        PendingCall* call = pendingCalls.front();
        pendingCalls.pop_front();
        guard.unlock();
        RunCall(*call);
        guard.lock();
        call->done = true;
        ranAny = true;
        queueChanged.notify_all();
    }
    return ranAny;
}

bool OnMainThread(const std::unique_lock<std::mutex>&)
{
    return mainThread && *mainThread == std::this_thread::get_id();
}

} // namespace

void RegisterMainThread(std::function<void()> wakeUp)
{
    std::lock_guard<std::mutex> guard(queueLock);
    mainThread = std::this_thread::get_id();
    wakeUpMainThread = std::move(wakeUp);
}

void UnregisterMainThread()
{
    std::unique_lock<std::mutex> guard(queueLock);
    if (!OnMainThread(guard))
        return;
    ServePendingCalls(guard);
    mainThread.reset();
    wakeUpMainThread = nullptr;
}

bool IsMainThread()
{
    std::unique_lock<std::mutex> guard(queueLock);
    return OnMainThread(guard);
}

void Synchronize(const std::function<void()>& function)
{
    PendingCall call{&function, nullptr};
    std::unique_lock<std::mutex> guard(queueLock);
    if (!mainThread || OnMainThread(guard)) {
        guard.unlock();
        function();
        return;
    }
    pendingCalls.push_back(&call);
    queueChanged.notify_all();
    // Under the lock, so that the main thread cannot unregister (and its loop go away) between
    // the queueing and the wake-up.
    if (wakeUpMainThread)
        wakeUpMainThread();
    queueChanged.wait(guard, [&call] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

bool CheckSynchronize(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(queueLock);
    if (!OnMainThread(guard))
        return false;
    if (pendingCalls.empty() && timeoutMs > 0)
        queueChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [] { return !pendingCalls.empty(); });
    return ServePendingCalls(guard);
}

void ServeSynchronizeQueue()
{
    std::unique_lock<std::mutex> guard(queueLock);
    if (!OnMainThread(guard) || servingFromEventLoop)
        return; // the outer serving picks the call up when its current call returns
    servingFromEventLoop = true;
    ServePendingCalls(guard);
    servingFromEventLoop = false;
}
