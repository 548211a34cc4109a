#pragma once
// One radio connection test in the background, for the radio test window: pings to one modem, a
// read of a few values of the modem on the port, or a poll of a list of modems each over its own
// connection. The thread talks to the modems through a communication module of its own (freed
// when the thread ends) and hands every result line to its creator on the main thread.
//
// Threads: the creator (on the main thread) builds the object, configures it, starts it with
// Resume, may ask it to stop with Terminate, and owns it: destroying it stops the thread and
// joins it while serving the main-thread hand-off, so a report the thread is waiting to deliver
// cannot block the join. The report and end callbacks run on the main thread (in the caller when
// no main thread is registered) and are never called once destruction began. ReportText and the
// callbacks are under one lock, never held while a callback runs. An exception that leaves a
// test is kept as the error text and ends only the test.
#include "KYVConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TKYVCommModule;

enum TMTestType : uint8_t { ttPing = 0, ttLocalValues = 1, ttRadioPoll = 2, ttCustomPoll = 3, ttIdle = 4 };

// One modem to poll: the settings that reach it, its address and its name for the report.
struct TdModemConnectionInfo {
    TKYVConnection ModemConnection;
    uint16_t ModemAddress = 0;
    std::string ModemName;
};
using TdModemConnectionInfoVector = std::vector<TdModemConnectionInfo>;

class TMTestThread {
public:
    // Called with the thread on the main thread: after each report, and once when the thread ended.
    using TThreadMethod = std::function<void(TMTestThread& thread)>;

    // Suspended; the module is made from a copy of the settings. The type is not checked until the
    // test runs.
    TMTestThread(uint8_t testType, const TKYVConnection& connection);
    ~TMTestThread();
    TMTestThread(const TMTestThread&) = delete;
    TMTestThread& operator=(const TMTestThread&) = delete;

    // Before Resume.
    void SetRepeatCount(uint16_t count) { RepeatCount = count; }
    void SetTargetAddress(uint16_t address) { TargetAddress = address; }
    // The poll list becomes a copy of the given one.
    void SetConnectionList(const TdModemConnectionInfoVector& list) { ConnectionList = list; }
    void SetOnReport(TThreadMethod method);
    void SetOnTerminate(TThreadMethod method);

    // Starts the test; a second call does nothing.
    void Resume();
    // Asks the thread to stop: the ping loop ends before its next ping, other tests run to their end.
    void Terminate() { Terminated = true; }
    bool IsTerminated() const { return Terminated; }
    // True once the thread has ended and its end callback ran.
    bool IsFinished() const { return Finished; }
    // On the main thread: serves the hand-off until the thread has ended or the time is over;
    // true when it ended. Elsewhere it only waits.
    bool WaitFor(int timeoutMs);

    // The last report line.
    std::string GetReport() const;
    // The message of the exception that ended the test; empty when none did.
    std::string GetErrorText() const;
    // Whether the thread has ended and freed its module.
    bool CommModuleFreed() const { return Finished && CommModule == nullptr; }

private:
    void Execute();
    void RunTest();
    void Report(const std::string& text);
    void FreeCommModule() { CommModule.reset(); }
    // Runs the callback of the slot on the main thread, unless destruction cleared it.
    void CallBack(TThreadMethod TMTestThread::*slot);

    void PingTest();
    void LocalValuesTest();
    void PollTest(const std::string& heading);
    void PollModems(const TdModemConnectionInfoVector& list);

    const uint8_t TestType;
    std::unique_ptr<TKYVCommModule> CommModule;
    TdModemConnectionInfoVector ConnectionList;
    uint16_t RepeatCount = 0;
    uint16_t TargetAddress = 0;

    mutable std::mutex Lock; // ReportText, ErrorText, the callbacks and the start
    std::condition_variable Ended;
    std::string ReportText;
    std::string ErrorText;
    TThreadMethod OnReport;
    TThreadMethod OnTerminate;

    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished{false};
    std::thread Thread;
};
