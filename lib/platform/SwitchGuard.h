#pragma once
// Sets a switch for the time of a scope and clears it at the end, also when a failure passes.
// Lives on the thread that owns the switch.

class TSwitchGuard {
public:
    explicit TSwitchGuard(bool& value) : FValue(value) { FValue = true; }
    ~TSwitchGuard() { FValue = false; }
    TSwitchGuard(const TSwitchGuard&) = delete;
    TSwitchGuard& operator=(const TSwitchGuard&) = delete;

private:
    bool& FValue;
};
