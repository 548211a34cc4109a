/*
 * ShowMessage raises a flag and wakes the waiting test before it hands the message to the main
 * thread, so WaitForMessageCall can return while the calling thread is still held up.
 * DeadlockGuard lets a second thread wait for a flag that its destructor sets, and that thread
 * ends the process if the flag does not come in time.
 */
#include "MainThreadHooks.h"

#include "MainThread.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

void MainThreadHooks::ShowMessage(MessageKind kind, const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        messageCalled_ = true;
    }
    called_.notify_all();
    // The mutex is free again here: if it were held, a main thread in WaitForMessageCall could not
    // get it and would never reach the hand-off.
    Synchronize([&] { ScriptedUserInteraction::ShowMessage(kind, text); });
}

// The flag is never lowered, so after the first message each later call returns at once.
void MainThreadHooks::WaitForMessageCall()
{
    std::unique_lock<std::mutex> lock(mutex_);
    called_.wait(lock, [this] { return messageCalled_; });
}

// The thread starts in the initializer and uses the mutex, the condition and the flag at once;
// watcher_ must therefore stay the last member declared.
DeadlockGuard::DeadlockGuard(const char* what)
    : watcher_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
              std::fprintf(stderr, "Deadlock: %s did not end\n", what);
              // Ends the process without running destructors, which could themselves wait for the
              // stuck threads.
              std::_Exit(1);
          }
      })
{
}

DeadlockGuard::~DeadlockGuard()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    watcher_.join();
}
