#include "CommModuleProbe.h"

bool LogHas(const TKYVCommModule& module, const std::string& text)
{
    for (const std::string& entry : module.TrafficLog) {
        if (entry.find(text) != std::string::npos)
            return true;
    }
    return false;
}
