#include "Exception.h"
#include "MainThread.h"
#include "support/UiTestSupport.h"

#include <QEventLoop>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using MainThreadTest = UiTest;

TEST_F(MainThreadTest, WorkerCallRunsOnTheMainThreadAndReturnsWhenDone)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    const int seenByWorker = RunOnWorker([&] {
        int value = 0;
        Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        return value;
    });
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(seenByWorker, 42);
}

TEST_F(MainThreadTest, ExceptionOfTheCallReachesTheWorkerWithItsTypeAndMessage)
{
    const std::string caught = RunOnWorker([] {
        try {
            Synchronize([] { throw EConvertError("'x1' is not a valid integer value"); });
        } catch (const EConvertError& error) {
            return error.Message;
        }
        return std::string("nothing thrown");
    });
    EXPECT_EQ(caught, "'x1' is not a valid integer value");
}

TEST_F(MainThreadTest, OnTheMainThreadTheCallRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE(IsMainThread());
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(MainThreadWithoutApplication, CallRunsInTheCaller)
{
    EXPECT_FALSE(IsMainThread());
    std::thread::id ranOn;
    std::thread worker([&] { Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ranOn, workerId);
}

// The owner of threads joins them on the main thread without running the event loop; serving
// their calls meanwhile is what keeps that from hanging.
TEST_F(MainThreadTest, JoiningWorkersWhileServingTheirCallsRunsEachCallOnce)
{
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 50;
    int counter = 0; // touched only on the main thread
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCallsEach; ++i)
                Synchronize([&] { ++counter; });
            ++finished;
        });
    }
    while (finished < kThreads)
        CheckSynchronize(10);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, kThreads * kCallsEach);
    EXPECT_FALSE(CheckSynchronize(0));
}

TEST_F(MainThreadTest, CheckSynchronizeOffTheMainThreadDoesNothing)
{
    EXPECT_FALSE(RunOnWorker([] { return CheckSynchronize(0); }));
}

// A call that opens a dialog runs an event loop of its own; a second thread's call must wait
// for the first to return rather than start inside it.
TEST_F(MainThreadTest, CallsFromTwoThreadsRunOneAfterAnother)
{
    std::vector<std::string> order; // written only on the main thread
    std::atomic<bool> secondStarted{false};
    std::thread second;
    const auto firstCall = [&] {
        order.push_back("first begins");
        second = std::thread([&] {
            secondStarted = true;
            Synchronize([&] { order.push_back("second"); });
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return secondStarted.load(); }, 5000));
        // The nested loop a dialog would run; the second call must not run inside it.
        QTest::qWait(100);
        order.push_back("first ends");
    };
    RunOnWorker([&] { Synchronize(firstCall); return 0; });
    while (second.joinable() && order.size() < 3)
        CheckSynchronize(10);
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "second"}));
}

} // namespace
