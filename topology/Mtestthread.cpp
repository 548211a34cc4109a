/*
 * Runs one modem test on a worker thread and passes its result lines to callbacks on the main
 * thread. Execute is the thread's body: it picks the test through RunTest, keeps an escaping
 * exception as text, frees the module, makes the end callback and sets Finished last. The tests
 * send lines through Report, which stores the text and has CallBack carry the call over with
 * Synchronize. Lock guards the texts and callbacks, while two atomic flags signal stop and end.
 * The main thread has to serve CheckSynchronize, as WaitFor and the destructor do, or a worker
 * with a line to deliver stays blocked.
 */
#include "Mtestthread.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVOperations.h"
#include "KYVProgressTracker.h"
#include "MainThread.h"

#include <chrono>

namespace {

// The top four bits give the number before the point and the low twelve the one after it: 0x106F
// splits into 1 and 0x06F = 111, 0x928C into 9 and 0x28C = 652.
constexpr uint16_t kRssi = 0x106F;         // 1.111
constexpr uint16_t kSerialNumber = 0x928C; // 9.652
// What the local values test reads: serial number, name, temperature, voltage, address.
const uint16_t kLocalValues[] = {0x928C, 0x1301, 0x1053, 0x1050, 0x118E};
constexpr auto kIdlePause = std::chrono::milliseconds(25);
// How long the main thread waits for a hand-off call before it looks at the thread again.
constexpr int kServeSliceMs = 10;

} // namespace

TMTestThread::TMTestThread(uint8_t testType, const TKYVConnection& connection)
    : TestType(testType), CommModule(std::make_unique<TKYVCommModule>())
{
    CommModule->SetConnection(connection);
}

TMTestThread::~TMTestThread()
{
    {
        // Cleared first, so a hand-off served below finds empty slots. The block must end before
        // the loop, because a served CallBack takes Lock as well and would block on it.
        std::lock_guard<std::mutex> guard(Lock);
        OnReport = nullptr;
        OnTerminate = nullptr;
    }
    Terminate();
    if (!Thread.joinable())
        return;
    while (IsMainThread() && !Finished)
        CheckSynchronize(kServeSliceMs);
    // Needed even after the loop: the thread still has to notify and release Lock once Finished is
    // set.
    Thread.join();
}

void TMTestThread::SetOnReport(TThreadMethod method)
{
    std::lock_guard<std::mutex> guard(Lock);
    OnReport = std::move(method);
}

void TMTestThread::SetOnTerminate(TThreadMethod method)
{
    std::lock_guard<std::mutex> guard(Lock);
    OnTerminate = std::move(method);
}

void TMTestThread::Resume()
{
    std::lock_guard<std::mutex> guard(Lock);
    // A thread that has ended stays joinable until it is joined, so a finished test cannot be
    // started again either.
    if (!Thread.joinable())
        Thread = std::thread(&TMTestThread::Execute, this);
}

bool TMTestThread::WaitFor(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (IsMainThread()) {
        while (!Finished && std::chrono::steady_clock::now() < deadline)
            CheckSynchronize(kServeSliceMs);
        return Finished;
    }
    std::unique_lock<std::mutex> guard(Lock);
    // Finished is set under this same lock, so the end cannot slip in unseen between the check and
    // the wait.
    return Ended.wait_until(guard, deadline, [this] { return Finished.load(); });
}

std::string TMTestThread::GetReport() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return ReportText;
}

std::string TMTestThread::GetErrorText() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return ErrorText;
}

void TMTestThread::Execute()
{
    try {
        RunTest();
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> guard(Lock);
        ErrorText = e.what();
    }
    Terminate();
    // The module goes before the end callback and Finished is set after it, so CommModuleFreed
    // still returns false inside that callback.
    FreeCommModule();
    try {
        CallBack(&TMTestThread::OnTerminate);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> guard(Lock);
        ErrorText = e.what();
    }
    std::lock_guard<std::mutex> guard(Lock);
    Finished = true;
    Ended.notify_all();
}

void TMTestThread::RunTest()
{
    switch (TestType) {
    case ttPing: PingTest(); break;
    case ttLocalValues: LocalValuesTest(); break;
    case ttRadioPoll: PollTest("Polling modems through radio"); break;
    case ttCustomPoll: PollTest("Polling custom connection modems"); break;
    case ttIdle: std::this_thread::sleep_for(kIdlePause); break;
    default: throw Exception("MTestThread 106Test Type not set");
    }
}

void TMTestThread::Report(const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Stored before the callback, so GetReport called from within it returns this line.
        ReportText = text;
    }
    CallBack(&TMTestThread::OnReport);
}

void TMTestThread::CallBack(TThreadMethod TMTestThread::*slot)
{
    // The slot is read when the call runs, not when it is handed over, so a callback cleared
    // meanwhile is skipped. The copy is called without Lock, which lets the callback use GetReport
    // on the same non-recursive mutex.
    Synchronize([this, slot] {
        TThreadMethod method;
        {
            std::lock_guard<std::mutex> guard(Lock);
            method = this->*slot;
        }
        if (method)
            method(*this);
    });
}

void TMTestThread::PingTest()
{
    TKYVOperations operations(CommModule.get());
    const std::string address = std::to_string(TargetAddress);
    for (uint16_t i = 0; i < RepeatCount && !Terminated; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string line;
        try {
            // A failed read only changes the line, and the loop goes on. For address 7, a value of
            // -60 after 42 ms gives "Reply from 7: RSSI=-60 time=42ms".
            line = "Reply from " + address + ": RSSI=" + CommModule->GetValue(TargetAddress, kRssi);
        } catch (const Exception& e) {
            line = "No reply from " + address + ": " + e.Message;
        }
        // Taken before Report, so the wait for the main thread does not count as reply time.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        try {
            Report(line + " time=" + std::to_string(elapsed.count()) + "ms");
        } catch (const std::exception&) {
            // A window that failed to show one line does not end the pings.
        }
    }
}

void TMTestThread::LocalValuesTest()
{
    TKYVOperations operations(CommModule.get());
    TdKYVValues wanted;
    for (uint16_t id : kLocalValues)
        wanted.emplace_back(id, std::string());
    TKYVDummyProgress progress;
    for (const TKYVValue& value : operations.GetValues(0, wanted, progress))
        Report(TKYVIdentifiers::GetIdName(value.Id) + ": " + value.Value);
}

void TMTestThread::PollTest(const std::string& heading)
{
    if (ConnectionList.empty()) {
        Report("Poll list is empty");
        return;
    }
    Report(heading);
    PollModems(ConnectionList);
}

void TMTestThread::PollModems(const TdModemConnectionInfoVector& list)
{
    std::string result;
    for (const TdModemConnectionInfo& entry : list) {
        TKYVCommModule module;
        module.SetConnection(entry.ModemConnection);
        // Declared after the module and so destroyed before it. The pointer lets a failing
        // constructor be caught apart from a failing read, while the object outlives its try
        // block.
        std::unique_ptr<TKYVOperations> scope;
        try {
            scope = std::make_unique<TKYVOperations>(&module);
        } catch (const Exception& e) {
            Report(e.Message);
            continue;
        }
        std::string line;
        try {
            line = "Response from " + entry.ModemName + ": Serial number is " +
                   module.GetValue(entry.ModemAddress, kSerialNumber) + "\r\n";
        } catch (const Exception& e) {
            line = e.Message + " polling modem " + entry.ModemName + "\r\n";
            result = "One or more modems failed to respond";
        }
        Report(line);
    }
    if (result.empty())
        result = "All modems responded";
    Report("Radio Connection Test results: \r\n" + result + "\r\n");
}
