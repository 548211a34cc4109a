// The gate in front of the password checks: checks of one address one at a time with a pause
// after a wrong one, other addresses not held up by it, and closing that frees every waiter.
#include "PasswordGate.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PasswordGate, AWrongPasswordHoldsOnlyItsOwnAddressBack)
{
    TPasswordGate gate(4);
    gate.PenaltyMs = 400ms;
    EXPECT_FALSE(gate.Check("10.0.0.1", [] { return false; }));

    // Another address is checked at once; the same address only after the pause.
    auto other = std::async(std::launch::async, [&] { return gate.Check("10.0.0.2", [] { return true; }); });
    ASSERT_EQ(other.wait_for(200ms), std::future_status::ready);
    EXPECT_TRUE(other.get());
    const auto start = Clock::now();
    EXPECT_TRUE(gate.Check("10.0.0.1", [] { return true; }));
    EXPECT_GE(Clock::now() - start, 300ms);
}

TEST(PasswordGate, ChecksOfOneAddressRunOneAtATimeAndNoMoreThanTheSlots)
{
    TPasswordGate gate(2);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    const auto check = [&] {
        const int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(20ms);
        --running;
        return true;
    };
    std::vector<std::future<bool>> sameAddress;
    std::vector<std::future<bool>> manyAddresses;
    for (int i = 0; i < 4; ++i)
        sameAddress.push_back(std::async(std::launch::async, [&] { return gate.Check("10.0.0.1", check); }));
    for (auto& done : sameAddress)
        EXPECT_TRUE(done.get());
    EXPECT_EQ(most.load(), 1);
    for (int i = 0; i < 6; ++i) {
        const std::string address = "10.0.1." + std::to_string(i);
        manyAddresses.push_back(std::async(std::launch::async, [&, address] { return gate.Check(address, check); }));
    }
    for (auto& done : manyAddresses)
        EXPECT_TRUE(done.get());
    EXPECT_LE(most.load(), 2);
}

// Stopping the server must not wait for the queue of checks that a flood left.
TEST(PasswordGate, ClosingFreesEveryWaiterWithoutACheck)
{
    TPasswordGate gate(1);
    gate.PenaltyMs = 60s;
    EXPECT_FALSE(gate.Check("10.0.0.1", [] { return false; }));
    std::atomic<int> checked{0};
    std::vector<std::future<bool>> waiting;
    const auto check = [&] {
        ++checked;
        return true;
    };
    for (int i = 0; i < 10; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return gate.Check("10.0.0.1", check); }));
    std::this_thread::sleep_for(50ms);
    gate.Close();
    for (auto& done : waiting) {
        ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
        EXPECT_FALSE(done.get());
    }
    EXPECT_EQ(checked.load(), 0);
    EXPECT_TRUE(gate.IsClosed());
    EXPECT_FALSE(gate.Check("10.0.0.3", [] { return true; }));
    gate.Open();
    EXPECT_FALSE(gate.IsClosed());
    EXPECT_TRUE(gate.Check("10.0.0.3", [] { return true; }));
}

} // namespace
