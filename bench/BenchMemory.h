#pragma once
// Memory figures of the long-running benchmarks: the process's resident size, the slope of a
// series of samples, and user-interaction hooks that answer every question with "no" and keep
// nothing (the test hooks record every call, which would grow over thousands of rounds).
#include "UserInteraction.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// VmRSS of this process in kB; 0 when it cannot be read.
inline long ResidentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kilobytes = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes;
}

// Least-squares slope of (x, y) samples; 0 with fewer than two distinct x.
inline double Slope(const std::vector<std::pair<double, double>>& samples)
{
    const double n = static_cast<double>(samples.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double spread = n * sxx - sx * sx;
    return samples.size() < 2 || spread <= 0 ? 0 : (n * sxy - sx * sy) / spread;
}

class SilentUserInteraction : public UserInteraction {
public:
    void ShowMessage(MessageKind, const std::string&) override {}
    bool AskYesNo(MessageKind, const std::string&) override { return false; }
    bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
    void EndApplication() override {}
};
