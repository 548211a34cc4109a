#include "MObjectID.h"

#include "DateTime.h"

#include <cmath>
#include <mutex>
#include <numeric>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t kRandomNumbers = 32768;
constexpr double kSecondsPerDay = 86400.0;

// Hands out the numbers of one second in random order without repeats (a shuffle drawn one
// element at a time), and numbers above 32767 once they run out.
class IDNumbers {
public:
    IDNumbers() : generator_(std::random_device{}()), numbers_(kRandomNumbers) {}

    uint32_t Next(const std::string& timeText)
    {
        if (timeText != currentText_) {
            if (!usedTexts_.insert(timeText).second) {
                // The clock came back to a second already used: its numbers are unknown now.
                currentText_ = timeText;
                drawn_ = kRandomNumbers;
                return overflow_++;
            }
            currentText_ = timeText;
            drawn_ = 0;
            std::iota(numbers_.begin(), numbers_.end(), 0u);
        }
        if (drawn_ >= kRandomNumbers)
            return overflow_++;
        std::uniform_int_distribution<uint32_t> pick(drawn_, kRandomNumbers - 1);
        std::swap(numbers_[drawn_], numbers_[pick(generator_)]);
        return numbers_[drawn_++];
    }

private:
    std::mt19937 generator_;
    std::vector<uint32_t> numbers_;
    uint32_t drawn_ = kRandomNumbers;
    std::string currentText_;
    std::unordered_set<std::string> usedTexts_;
    uint32_t overflow_ = kRandomNumbers;
};

std::mutex numbersLock;

} // namespace

std::string MakeObjectID(TMObjectType kind)
{
    const TDateTime now = Now();
    std::string timeText;
    uint32_t number = 0;
    {
        std::lock_guard<std::mutex> guard(numbersLock);
        // The texts change once a second; a file load makes thousands of objects in one.
        static int64_t textSecond = -1;
        static std::string secondText;
        const auto second = static_cast<int64_t>(std::floor(now * kSecondsPerDay));
        if (second != textSecond) {
            secondText = DateToStr(now) + " " + TimeToStr(now);
            textSecond = second;
        }
        timeText = secondText;
        static IDNumbers numbers;
        number = numbers.Next(timeText);
    }
    return "TYPE" + std::to_string(static_cast<int>(kind)) + timeText + std::to_string(number);
}

bool IsIDOfType(const std::string& id, TMObjectType kind)
{
    return id.size() >= 5 && id.compare(0, 4, "TYPE") == 0 && id[4] == static_cast<char>('0' + kind);
}

int IDTypeOf(const std::string& id)
{
    if (id.size() < 5 || id[4] < '0' || id[4] > '9')
        return 0;
    return id[4] - '0';
}

std::string ObjectTypeName(int kind)
{
    static const char* const names[] = {"Modem",   "Network",  "System",  "Event",  "Link",
                                        "Command", "Property", "Trigger", "Action", "Log"};
    if (kind < 0 || kind > 9)
        return std::string();
    return names[kind];
}
