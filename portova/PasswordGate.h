#pragma once
// Admits the password checks of command connections. A check is deliberately slow and
// memory-hungry, so a flood of wrong passwords must neither starve a right one nor hold up a
// stop: at most one check per processor runs at once, a peer address has one check at a time,
// and an address that gave a wrong password waits PenaltyMs before its next check.
//
// Threads: any; one lock guards everything. Close wakes every waiting check, which then gives
// false without running, so that stopping the server never waits for queued checks.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class TPasswordGate {
public:
    // slots: how many checks may run at once (at least 1).
    explicit TPasswordGate(unsigned slots);

    // Runs the check once admitted and gives its result; false without running it when the gate
    // is closed, or closes while waiting. A check that raises counts as false.
    bool Check(const std::string& peerAddress, const std::function<bool()>& check);
    void Close();
    void Open();
    // Whether checks are refused: a false result then says nothing of the password.
    bool IsClosed();

    std::chrono::milliseconds PenaltyMs{1000};

private:
    using Clock = std::chrono::steady_clock;
    struct TPeer {
        bool Busy = false;
        int Waiting = 0;
        Clock::time_point NotBefore;
    };
    // Forgets addresses that nothing waits for and whose penalty has passed.
    void ForgetIdlePeers(Clock::time_point now);

    std::mutex FLock;
    std::condition_variable FChanged;
    unsigned FFree;
    bool FClosed = false;
    std::map<std::string, TPeer> FPeers;
};
