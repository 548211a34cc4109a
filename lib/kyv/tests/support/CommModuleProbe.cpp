/*
 * Records tracker reports as plain strings and offers helpers that let a test compare values and
 * search a module's log.
 */
#include "CommModuleProbe.h"

void ProgressLog::Step(const std::string& text)
{
    RecordStep("Step:" + text);
}

void ProgressLog::Step()
{
    RecordStep("Step");
}

void ProgressLog::SetPosition(int position, const std::string& text)
{
    Events.push_back("SetPosition:" + std::to_string(position) + ":" + text);
}

void ProgressLog::SetMax(int maximum)
{
    Events.push_back("SetMax:" + std::to_string(maximum));
}

void ProgressLog::RecordStep(const std::string& event)
{
    // The hook gets a zero-based index, 0 for the first step, and runs before the event is stored.
    // Steps advances only while a hook is set.
    if (BeforeStep)
        BeforeStep(Steps++);
    Events.push_back(event);
}

IdsAndTexts ContentOf(const TdKYVValues& values)
{
    IdsAndTexts content;
    for (const TKYVValue& value : values)
        content.emplace_back(value.Id, value.Value);
    return content;
}

bool LogHas(const TKYVCommModule& module, const std::string& text)
{
    for (const std::string& entry : module.TrafficLog) {
        if (entry.find(text) != std::string::npos)
            return true;
    }
    return false;
}
