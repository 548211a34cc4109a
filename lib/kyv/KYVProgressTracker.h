#pragma once
// How long operations report their steps; the configuration program's progress window implements
// it. Objects that take a tracker never own it.
#include <string>

class TKYVProgressTracker {
public:
    virtual ~TKYVProgressTracker() = default;
    // Advance by one step and show the text.
    virtual void Step(const std::string& text) = 0;
    // Advance by one step and keep the text shown.
    virtual void Step() = 0;
    virtual void SetPosition(int position, const std::string& text) = 0;
    // The number of steps of the whole operation.
    virtual void SetMax(int maximum) = 0;
};

// The tracker that shows nothing.
class TKYVDummyProgress : public TKYVProgressTracker {
public:
    TKYVDummyProgress() = default;
    void Step(const std::string&) override {}
    void Step() override {}
    void SetPosition(int, const std::string&) override {}
    void SetMax(int) override {}
};
