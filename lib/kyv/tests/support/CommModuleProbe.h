#pragma once
// What the communication module and operations tests look at: the progress reported, the values
// read, and the module's log.
#include "KYVCommModule.h"
#include "KYVProgressTracker.h"
#include "KYVValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Every report of a tracker, in order: "Step:<text>", "Step", "SetPosition:<n>:<text>",
// "SetMax:<n>". BeforeStep runs ahead of each report of a step, so that a test can change the
// other side between two requests.
class ProgressLog : public TKYVProgressTracker {
public:
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;

    std::vector<std::string> Events;
    std::function<void(size_t step)> BeforeStep;

private:
    void RecordStep(const std::string& event);
    size_t Steps = 0;
};

// Identifiers and texts, so that a list of values compares as a whole.
using IdsAndTexts = std::vector<std::pair<uint16_t, std::string>>;
IdsAndTexts ContentOf(const TdKYVValues& values);

// Whether an entry of the module's traffic log contains the text.
bool LogHas(const TKYVCommModule& module, const std::string& text);
