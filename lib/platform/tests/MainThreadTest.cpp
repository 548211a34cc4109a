/*
 * Checks how a worker thread hands a call to the main thread and waits for its result. Synchronize
 * queues the call, and the registered thread runs it when it serves the queue through
 * CheckSynchronize, ServeSynchronizeQueue or UnregisterMainThread. Registration is state of the
 * whole process, so each test that registers also unregisters, and the tests without the fixture
 * rely on starting with no main thread.
 */
#include "Exception.h"
#include "MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The test's own thread registers as the main thread and serves the queue itself, as a plain
// C++ main thread does while it joins its workers.
class MainThreadHandOff : public testing::Test {
protected:
    // No wake-up function is given, so the main thread has to look at the queue by itself.
    void SetUp() override { RegisterMainThread(nullptr); }
    void TearDown() override { UnregisterMainThread(); }

    // Serves calls until the worker has finished, then joins it.
    void ServeUntilDone(std::thread& worker, const std::atomic<bool>& done)
    {
        // Joining at once would deadlock, since the worker waits inside Synchronize for this
        // thread to serve it. The worker sets done only after its last call has returned, so
        // nothing is left in the queue when the loop ends.
        while (!done)
            CheckSynchronize(10);
        worker.join();
    }
};

TEST_F(MainThreadHandOff, PlainThreadsCallRunsOnTheServingMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        Synchronize([&] { ranOn = std::this_thread::get_id(); });
        try {
            // The exception is thrown on the main thread but must come out of Synchronize in the
            // worker, with its type and message kept.
            Synchronize([] { throw EConvertError("'x1' is not a valid integer value"); });
        } catch (const EConvertError& error) {
            caught = error.Message;
        }
        done = true;
    });
    ServeUntilDone(worker, done);
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(caught, "'x1' is not a valid integer value");
    EXPECT_FALSE(CheckSynchronize(0));
}

TEST_F(MainThreadHandOff, WakeUpIsCalledForEachQueuedCall)
{
    std::atomic<int> wakeUps{0};
    // Registering again from the same thread replaces the empty wake-up set in SetUp.
    RegisterMainThread([&wakeUps] { ++wakeUps; });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Synchronize([] {});
        Synchronize([] {});
        done = true;
    });
    ServeUntilDone(worker, done);
    EXPECT_EQ(wakeUps, 2);
}

TEST_F(MainThreadHandOff, ServingFromTheEventLoopIsNotReenteredByANestedWakeUp)
{
    std::vector<std::string> order; // main thread only
    std::atomic<bool> secondQueued{false};
    std::atomic<int> finished{0};
    std::thread second;
    std::thread first([&] {
        Synchronize([&] {
            order.push_back("first begins");
            second = std::thread([&] {
                secondQueued = true; // queued just after this, while the first call still runs
                Synchronize([&] { order.push_back("second"); });
                ++finished;
            });
            // Holds the first call open until the second thread is about to queue its own.
            while (!secondQueued)
                std::this_thread::yield();
            // A dialog's nested loop would call the wake-up's serving here.
            ServeSynchronizeQueue();
            order.push_back("first ends");
        });
        ++finished;
    });
    // The count reaches 2 only after both Synchronize calls have returned. By then the first call
    // has also assigned second, so both threads can be joined.
    while (finished < 2)
        ServeSynchronizeQueue();
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "second"}));
}

TEST(MainThreadHandOffUnregistered, CallRunsInTheCallerAndNothingIsServed)
{
    EXPECT_FALSE(IsMainThread());
    EXPECT_FALSE(CheckSynchronize(0));
    std::thread::id ranOn;
    std::thread worker([&] { Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
    // The id has to be taken before join, because a joined thread object no longer has one.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ranOn, workerId);
}

TEST(MainThreadHandOffUnregistered, UnregisteringServesWhatIsQueuedAndLaterCallsRunInTheirCaller)
{
    std::atomic<bool> queued{false};
    RegisterMainThread([&queued] { queued = true; });
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id firstRanOn;
    std::thread::id laterRanOn;
    std::thread worker([&] {
        Synchronize([&] { firstRanOn = std::this_thread::get_id(); });
        Synchronize([&] { laterRanOn = std::this_thread::get_id(); });
    });
    // The wake-up sets queued, so this waits until the first call is in the queue without serving
    // it.
    while (!queued)
        std::this_thread::yield();
    // Unregistering must run the waiting call here first, or the worker would wait forever. The
    // worker's next call then finds no main thread and runs in the worker itself.
    UnregisterMainThread();
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(firstRanOn, mainThread);
    EXPECT_EQ(laterRanOn, workerId);
    EXPECT_FALSE(IsMainThread());
}

TEST(MainThreadHandOffUnregistered, AnotherThreadCannotUnregisterTheMainThread)
{
    RegisterMainThread(nullptr);
    // From any thread but the registered one this must change nothing.
    std::thread([] { UnregisterMainThread(); }).join();
    EXPECT_TRUE(IsMainThread());
    UnregisterMainThread();
    EXPECT_FALSE(IsMainThread());
}

} // namespace
