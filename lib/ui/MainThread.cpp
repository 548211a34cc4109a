#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

struct PendingCall {
    const std::function<void()>* function;
    std::exception_ptr error;
    bool done = false;
};

// One lock over the queue and the done flags; one condition for "a call arrived" and "a call ran".
std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<PendingCall*> pendingCalls;
// Set while the event loop serves the queue, so that a call that opens a dialog does not let a
// second call start inside that dialog's loop: waiting calls then run one after another.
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

void ServeFromEventLoop()
{
    std::unique_lock<std::mutex> guard(queueLock);
    if (servingFromEventLoop)
        return; // the outer serving picks the call up when its current call returns
    servingFromEventLoop = true;
    ServePendingCalls(guard);
    servingFromEventLoop = false;
}

} // namespace

bool IsMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void Synchronize(const std::function<void()>& function)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        function();
        return;
    }
    PendingCall call{&function, nullptr};
    {
        std::lock_guard<std::mutex> guard(queueLock);
        pendingCalls.push_back(&call);
    }
    queueChanged.notify_all();
    QMetaObject::invokeMethod(application, &ServeFromEventLoop, Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(queueLock);
    queueChanged.wait(guard, [&call] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

bool CheckSynchronize(int timeoutMs)
{
    if (!IsMainThread())
        return false;
    std::unique_lock<std::mutex> guard(queueLock);
    if (pendingCalls.empty() && timeoutMs > 0)
        queueChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [] { return !pendingCalls.empty(); });
    return ServePendingCalls(guard);
}
