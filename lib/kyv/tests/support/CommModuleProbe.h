#pragma once
// What the communication module tests look at: the progress steps it reports and its log.
#include "KYVCommModule.h"
#include "KYVProgressTracker.h"

#include <string>
#include <vector>

class RecordingProgress : public TKYVProgressTracker {
public:
    void Step(const std::string& text) override { Steps.push_back(text); }
    void Step() override {}
    void SetPosition(int, const std::string&) override {}
    void SetMax(int) override {}
    std::vector<std::string> Steps;
};

// Whether an entry of the module's traffic log contains the text.
bool LogHas(const TKYVCommModule& module, const std::string& text);
