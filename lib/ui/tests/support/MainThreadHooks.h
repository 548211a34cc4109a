#pragma once
// Scripted user-interaction hooks that behave like the Qt ones where threads are concerned: a
// message is recorded on the main thread, through the main-thread hand-off, while the calling
// thread waits for it. Tests see when a caller has reached a message, so they can act on the main
// thread meanwhile.
#include "ScriptedUserInteraction.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class MainThreadHooks : public ScriptedUserInteraction {
public:
    void ShowMessage(MessageKind kind, const std::string& text) override;
    // Waits until some thread has called ShowMessage (without the event loop: the call only
    // needs the main thread after this has returned).
    void WaitForMessageCall();

private:
    std::mutex mutex_;
    std::condition_variable called_;
    bool messageCalled_ = false;
};

// Ends the test program with a message when the guarded scope has not ended within 20 s: a
// deadlock would otherwise hang the test until the CTest time-out.
class DeadlockGuard {
public:
    explicit DeadlockGuard(const char* what);
    ~DeadlockGuard();
    DeadlockGuard(const DeadlockGuard&) = delete;
    DeadlockGuard& operator=(const DeadlockGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};
