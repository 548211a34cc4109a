/*
 * Collects standard error through GoogleTest with the debug trace in mode 2. A capture can be
 * ended only once, so the destructor ends it only if Take has not.
 */
#include "TraceCapture.h"

#include "DebugTrace.h"

#include <gtest/gtest.h>

TraceCapture::TraceCapture() : previousMode(DebugTraceMode())
{
    SetDebugTraceMode(2);
    testing::internal::CaptureStderr();
}

TraceCapture::~TraceCapture()
{
    if (!taken)
        testing::internal::GetCapturedStderr();
    SetDebugTraceMode(previousMode);
}

std::string TraceCapture::Take()
{
    taken = true;
    return testing::internal::GetCapturedStderr();
}
