#pragma once
// A signal that wakes a thread waiting on a device handle (poll) together with it: Signal from
// any thread, Clear by the waiter once woken. Without a handle (the system gave none) a waiter
// falls back to its time-out.
class TWakeSignal {
public:
    TWakeSignal();
    ~TWakeSignal();
    TWakeSignal(const TWakeSignal&) = delete;
    TWakeSignal& operator=(const TWakeSignal&) = delete;

    void Signal();
    void Clear();
    // For poll: readable while signalled; -1 when none could be made.
    int Handle() const { return FHandle; }

private:
    int FHandle = -1;
};
