#pragma once
// SIGINT, SIGTERM and SIGHUP stop the programs that run without a window. They are blocked and
// taken with sigwait, so no work ever runs inside a signal handler.
#include <csignal>

// SIGINT, SIGTERM and SIGHUP (a closed terminal).
sigset_t StopSignals();

// Blocks the stop signals in the calling thread, which must be the program's only thread so far,
// so that every thread started later leaves them to the one that waits for them. Also ignores
// SIGPIPE: a reader of the output that goes away must not end the program. Throws Exception
// when the signals cannot be blocked.
void BlockStopSignals();

// Waits until one of them arrives (blocked beforehand) and gives that signal.
int WaitForStopSignal();
