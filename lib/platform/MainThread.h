#pragma once
// The hand-off to the main (user-interface) thread, for threads of any kind. The main thread is
// the one that registers itself; a window program's application object does so with a wake-up
// that makes its event loop serve the queue. A call waits until the main thread has run it, so
// it must never be made while holding a lock that the main thread may wait for.
//
// Threads: every function may be called from any thread; one internal lock guards the queue and
// the registration, and is never held while a call runs.
#include <functional>

// Makes the calling thread the main thread. wakeUp is called, on the thread that queued a call,
// each time a call is queued, under the hand-off's lock; it must only ask the main thread to call
// ServeSynchronizeQueue soon (post an event), never wait or call back into the hand-off. An empty wakeUp leaves the serving to CheckSynchronize.
void RegisterMainThread(std::function<void()> wakeUp);
// Runs what is still queued, then forgets the main thread: later calls run in their caller.
// Only the registered main thread may unregister; from another thread it does nothing.
void UnregisterMainThread();

// True on the registered main thread; false when none is registered.
bool IsMainThread();

// Runs function on the main thread and returns when it has run; an exception it throws is thrown
// again in the caller. On the main thread, and when no main thread is registered (no
// user-interface thread to protect), it runs at once in the caller.
void Synchronize(const std::function<void()>& function);

// Runs the calls that other threads wait on in Synchronize, waiting up to timeoutMs for one to
// arrive when none is pending. The main thread serves them from its event loop anyway; it calls
// this while it waits for such a thread to end without running the loop (joining it), which
// would otherwise leave the thread waiting for ever. True when at least one call ran. Does
// nothing off the main thread.
bool CheckSynchronize(int timeoutMs = 0);

// For the event loop's wake-up: runs the pending calls, unless the main thread is already
// serving them further up its stack (a call that opened a dialog runs an event loop of its own;
// a second call then waits for the first to return instead of starting inside it).
void ServeSynchronizeQueue();
