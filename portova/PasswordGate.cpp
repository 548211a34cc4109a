/*
 * Runs password checks under two limits, the free slots and one check per peer address, with
 * blocked callers asleep on one condition variable. Check claims the address and a slot under
 * FLock, runs the callback unlocked, then gives both back and wakes the others. Close and Open
 * only flip a flag that the waiting loop reads.
 */
#include "PasswordGate.h"

#include <algorithm>

TPasswordGate::TPasswordGate(unsigned slots) : FFree(std::max(slots, 1u)) {}

bool TPasswordGate::Check(const std::string& peerAddress, const std::function<bool()>& check)
{
    std::unique_lock<std::mutex> lock(FLock);
    // Must come before the reference below is taken: from then on Waiting or Busy keeps the entry
    // from being erased by another caller's sweep while the lock is released.
    ForgetIdlePeers(Clock::now());
    TPeer& peer = FPeers[peerAddress];
    ++peer.Waiting;
    for (;;) {
        if (FClosed) {
            --peer.Waiting;
            return false;
        }
        if (!peer.Busy && FFree > 0 && Clock::now() >= peer.NotBefore)
            break;
        if (!peer.Busy && FFree > 0)
            FChanged.wait_until(lock, peer.NotBefore);
        else
            FChanged.wait(lock);
    }
    --peer.Waiting;
    peer.Busy = true;
    --FFree;
    lock.unlock();
    bool right = false;
    try {
        right = check();
    } catch (...) {
        right = false;
    }
    lock.lock();
    peer.Busy = false;
    ++FFree;
    if (!right)
        peer.NotBefore = Clock::now() + PenaltyMs;
    FChanged.notify_all();
    return right;
}

void TPasswordGate::ForgetIdlePeers(Clock::time_point now)
{
    std::erase_if(FPeers, [now](const auto& entry) {
        const TPeer& peer = entry.second;
        return !peer.Busy && peer.Waiting == 0 && peer.NotBefore <= now;
    });
}

void TPasswordGate::Close()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FClosed = true;
    }
    FChanged.notify_all();
}

bool TPasswordGate::IsClosed()
{
    std::lock_guard<std::mutex> guard(FLock);
    return FClosed;
}

void TPasswordGate::Open()
{
    std::lock_guard<std::mutex> guard(FLock);
    FClosed = false;
}
