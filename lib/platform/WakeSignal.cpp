/*
 * Wraps a Linux eventfd counter as a wake-up flag: Signal adds one, which makes the handle
 * readable for poll, and Clear reads the counter back to zero.
 */
#include "WakeSignal.h"

#include "DebugTrace.h"
#include "SerialDevice.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeSignal::TWakeSignal() : FHandle(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FHandle < 0)
        DebugPrint("TWakeSignal: no handle (" + SystemErrorText(errno) + ")");
}

TWakeSignal::~TWakeSignal()
{
    if (FHandle >= 0)
        close(FHandle);
}

void TWakeSignal::Signal()
{
    const uint64_t one = 1;
    // EAGAIN means the counter is full: the handle is readable already.
    if (FHandle >= 0 && write(FHandle, &one, sizeof one) < 0 && errno != EAGAIN)
        DebugPrint("TWakeSignal: signal failed (" + SystemErrorText(errno) + ")");
}

void TWakeSignal::Clear()
{
    uint64_t count = 0;
    // One read takes all signals so far; EAGAIN means there were none.
    if (FHandle >= 0 && read(FHandle, &count, sizeof count) < 0 && errno != EAGAIN)
        DebugPrint("TWakeSignal: clearing failed (" + SystemErrorText(errno) + ")");
}
