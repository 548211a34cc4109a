/*
 * Blocks the stop signals and later collects them one at a time. Both steps take their set from
 * StopSignals, so they cannot disagree, and BlockStopSignals has to run before WaitForStopSignal.
 */
#include "StopSignals.h"

#include "Exception.h"

#include <cstring>
#include <pthread.h>
#include <string>

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    // pthread_sigmask returns its error number instead of setting errno.
    const int error = pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (error != 0)
        throw Exception(std::string("Cannot block the stop signals: ") + std::strerror(error));
    std::signal(SIGPIPE, SIG_IGN);
}

int WaitForStopSignal()
{
    const sigset_t signals = StopSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    return signal;
}
