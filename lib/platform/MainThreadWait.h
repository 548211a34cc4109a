#pragma once
// Waits of the main thread on sockets keep the program alive: a window program installs a hook
// that runs its pending events except user input (timers, painting, the main-thread hand-off),
// and every such wait calls it about every 20 ms. Off the main thread, or without a hook, a wait
// is a plain poll().
//
// Threads: the hook is installed and run on the main thread; waits may come from any thread.
#include <functional>
#include <poll.h>

// Installs the hook (empty: none); returns the previous one.
std::function<void()> SetMainThreadWaitHook(std::function<void()> hook);

// poll() with the same arguments and results; timeoutMs < 0 waits without limit. On the main
// thread with a hook installed it waits in slices of kMainThreadWaitSliceMs and runs the hook
// between them. EINTR is retried within the time.
constexpr int kMainThreadWaitSliceMs = 20;
int PollKeepingMainThreadAlive(pollfd* fds, nfds_t count, int timeoutMs);

// A pause of that many milliseconds that keeps the main thread alive in the same way; for the
// waits a protocol asks for, where there is nothing to wait on.
void PauseKeepingMainThreadAlive(int milliseconds);
