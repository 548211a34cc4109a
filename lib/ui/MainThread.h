#pragma once
// The hand-off to the main (user-interface) thread, for threads of any kind, Qt or plain C++.
// A call waits until the main thread has run it, so it must never be made while holding a lock
// that the main thread may wait for.
#include <functional>

// True on the thread of the application object; false when there is none.
bool IsMainThread();

// Runs function on the main thread and returns when it has run; an exception it throws is thrown
// again in the caller. On the main thread, and when there is no application object (no
// user-interface thread to protect), it runs at once in the caller.
void Synchronize(const std::function<void()>& function);

// Runs the calls that other threads wait on in Synchronize, waiting up to timeoutMs for one to
// arrive when none is pending. The main thread serves them from its event loop anyway; it calls
// this while it waits for such a thread to end without running the loop (joining it), which
// would otherwise leave the thread waiting for ever. True when at least one call ran. Does
// nothing off the main thread.
bool CheckSynchronize(int timeoutMs = 0);
