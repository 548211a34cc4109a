/*
 * Looks at the condition before the clock, so even a timeout of 0 tests it once; the sleep between
 * looks keeps the wait from spinning.
 */
#include "PollUntil.h"

#include <chrono>
#include <thread>

bool PollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
