// The radio test thread against simulated modems on a TCP frame port, its reports delivered on
// this test's thread as the program's main thread.
#include "Mtestthread.h"

#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "MainThread.h"
#include "support/SimulatedNetwork.h"

#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <thread>

namespace {

// An upper limit for waits that normally end much sooner; reaching it means a thread or a reply is
// stuck.
constexpr int kEndWaitMs = 20000;

// Runs TMTestThread against the simulator and collects what it reports. NewThread hooks both
// callbacks to the fixture, RunToEnd starts the thread and waits, and afterwards Lines holds the
// reports in order and Ends the number of terminations.
class TestThreadTest : public testing::Test, public SimulatedNetwork {
protected:
    TestThreadTest()
    {
        // Registered before a test creates its first thread, since the reports are handed to the
        // registered main thread. The destructor undoes it, so the next test can register afresh.
        RegisterMainThread({});
        ConnectOverTcp();
        // Short enough to keep the unanswered pings quick, yet long enough for their reported time
        // to have three digits, which one test's pattern relies on.
        Network.GetCommModule()->Connection.Timeout = 300;
        // Requests to an address without a modem get no reply at all, which lets the tests provoke
        // a real time-out with address 9.
        Modems.SetUnknownAddressSilent(true);
    }
    ~TestThreadTest() override { UnregisterMainThread(); }

    const TKYVConnection& Connection() const { return Network.GetCommModule()->Connection; }
    // A thread of that type whose reports go to Lines, each checked to arrive on this thread.
    std::unique_ptr<TMTestThread> NewThread(uint8_t type)
    {
        auto thread = std::make_unique<TMTestThread>(type, Connection());
        // The callbacks capture the fixture, so the thread must not outlive it; each test holds
        // its thread in a local pointer that goes first.
        thread->SetOnReport([this](TMTestThread& reporting) {
            EXPECT_TRUE(IsMainThread());
            Lines.push_back(reporting.GetReport());
        });
        thread->SetOnTerminate([this](TMTestThread&) {
            EXPECT_TRUE(IsMainThread());
            ++Ends;
        });
        return thread;
    }
    void RunToEnd(TMTestThread& thread)
    {
        // The thread does nothing until resumed, which leaves time to set repeat count, address or
        // list. Its reports have to be delivered to this thread while it sits in WaitFor, as no
        // other call comes between the start and the checks.
        thread.Resume();
        ASSERT_TRUE(thread.WaitFor(kEndWaitMs));
    }
    TdModemConnectionInfo Entry(uint16_t address, const std::string& name) const
    {
        return TdModemConnectionInfo{Connection(), address, name};
    }

    std::vector<std::string> Lines;
    int Ends = 0;
};

TEST_F(TestThreadTest, PingsReportEachReplyWithItsTime)
{
    // This value of the simulated modem is the one that appears as RSSI in each reply line.
    Modems.SetValueText(kSimRadio, 0x106F, "-71");
    auto thread = NewThread(ttPing);
    thread->SetRepeatCount(3);
    thread->SetTargetAddress(kSimRadio);
    RunToEnd(*thread);
    ASSERT_EQ(Lines.size(), 3u);
    // A pattern rather than a fixed text, because the measured time differs from run to run.
    for (const std::string& line : Lines)
        EXPECT_TRUE(std::regex_match(line, std::regex("Reply from 2: RSSI=-71 time=[0-9]+ms"))) << line;
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(thread->CommModuleFreed());
    EXPECT_TRUE(thread->GetErrorText().empty());
}

TEST_F(TestThreadTest, PingsWithoutAnswerReportTheTimeOut)
{
    auto thread = NewThread(ttPing);
    thread->SetRepeatCount(2);
    thread->SetTargetAddress(9);
    RunToEnd(*thread);
    ASSERT_EQ(Lines.size(), 2u);
    for (const std::string& line : Lines)
        EXPECT_TRUE(std::regex_match(line, std::regex("No reply from 9: .+ time=[0-9]{3,}ms"))) << line;

    Lines.clear();
    // With neither count nor address set the thread must end at once and report nothing.
    auto none = NewThread(ttPing);
    RunToEnd(*none); // repeat count 0
    EXPECT_TRUE(Lines.empty());
}

TEST_F(TestThreadTest, PingLoopStoppedEarly)
{
    auto thread = NewThread(ttPing);
    // Far more pings than are wanted, so the loop can only end in time because of Terminate.
    thread->SetRepeatCount(1000);
    thread->SetTargetAddress(kSimAttached);
    // Replaces the fixture's callback. Terminate is called from inside the second report, and the
    // thread must notice it before sending a third.
    thread->SetOnReport([this](TMTestThread& reporting) {
        Lines.push_back(reporting.GetReport());
        if (Lines.size() == 2)
            reporting.Terminate();
    });
    RunToEnd(*thread);
    EXPECT_EQ(Lines.size(), 2u);
}

TEST_F(TestThreadTest, LocalValuesAreReadAtThePort)
{
    Modems.SetValueText(kSimAttached, 0x1053, "23");
    TKyvSimFaults noVoltage;
    // 1.80 is id 0x1050, the fourth value read. It shows as "[unsupported]" and the fifth is still
    // read, so one missing value does not end the test.
    ApplyKyvSimFault("error=4:1.80", noVoltage);
    Modems.SetModemFaults(kSimAttached, noVoltage);
    auto thread = NewThread(ttLocalValues);
    RunToEnd(*thread);
    // Takes the labels from the program's own table, so the test checks the order and the values,
    // not the wording of the names.
    const auto name = [](uint16_t id) { return TKYVIdentifiers::GetIdName(id) + ": "; };
    EXPECT_EQ(Lines, (std::vector<std::string>{name(0x928C) + "SN-ATTACHED", name(0x1301) + "Modem 1",
                                               name(0x1053) + "23", name(0x1050) + "[unsupported]",
                                               name(0x118E) + "1"}));
}

TEST_F(TestThreadTest, PollsReportEveryModemAndTheResult)
{
    const struct {
        const char* name;
        uint8_t type;
        std::vector<uint16_t> addresses;
        std::vector<std::string> lines;
    } cases[] = {
        {"all answer", ttRadioPoll, {kSimAttached, kSimRadio},
         {"Polling modems through radio", "Response from M1: Serial number is SN-ATTACHED\r\n",
          "Response from M2: Serial number is SN-RADIO\r\n",
          "Radio Connection Test results: \r\nAll modems responded\r\n"}},
        {"empty", ttRadioPoll, {}, {"Poll list is empty"}},
        {"custom", ttCustomPoll, {kSimRadio}, {"Polling custom connection modems",
                                              "Response from M2: Serial number is SN-RADIO\r\n",
                                              "Radio Connection Test results: \r\nAll modems responded\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines belongs to the fixture and would otherwise still hold the previous case's reports.
        Lines.clear();
        TdModemConnectionInfoVector list;
        for (uint16_t address : c.addresses)
            list.push_back(Entry(address, "M" + std::to_string(address)));
        auto thread = NewThread(c.type);
        thread->SetConnectionList(list);
        list.clear(); // the thread holds its own copy
        RunToEnd(*thread);
        EXPECT_EQ(Lines, c.lines);
    }
}

TEST_F(TestThreadTest, OneFailingModemDoesNotStopThePoll)
{
    TdModemConnectionInfo unusable = Entry(kSimRadio, "Broken");
    // With no serial port name and no IP port the entry has nothing to connect through, so it
    // fails before any request, unlike "Gone", which fails by time-out.
    unusable.ModemConnection.SerialPort.clear();
    unusable.ModemConnection.IPPort = 0;
    auto thread = NewThread(ttRadioPoll);
    thread->SetConnectionList({Entry(9, "Gone"), unusable, Entry(kSimRadio, "M2")});
    RunToEnd(*thread);
    // The heading, one line for each of the three entries and the result. The good modem comes
    // last on purpose: it shows that the poll goes on after both kinds of failure.
    ASSERT_EQ(Lines.size(), 5u);
    EXPECT_TRUE(std::regex_match(Lines[1], std::regex(".+ polling modem Gone\r\n"))) << Lines[1];
    EXPECT_EQ(Lines[2], "Connection settings are not valid"); // the message alone
    EXPECT_EQ(Lines[3], "Response from M2: Serial number is SN-RADIO\r\n");
    EXPECT_EQ(Lines[4], "Radio Connection Test results: \r\nOne or more modems failed to respond\r\n");
}

TEST_F(TestThreadTest, UnknownTestTypeEndsOnlyTheTest)
{
    // No test type has this number. The failure is kept as the thread's error text, not sent as a
    // report, and the application is not asked to end.
    auto thread = NewThread(9);
    RunToEnd(*thread);
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(thread->GetErrorText(), "MTestThread 106Test Type not set");
    EXPECT_EQ(Ends, 1);
    EXPECT_EQ(User->EndApplicationCount(), 0);

    // The idle type is a known one: it has nothing to do and leaves no error.
    auto idle = NewThread(ttIdle);
    RunToEnd(*idle);
    EXPECT_TRUE(idle->GetErrorText().empty());
}

// The owner goes while a report waits for the main thread: its callbacks are not called during
// or after its destruction, and the join does not wait for ever on the report.
TEST_F(TestThreadTest, OwnerDestroyedWhileItsThreadReports)
{
    struct Owner {
        explicit Owner(const TKYVConnection& connection)
        {
            Thread = std::make_unique<TMTestThread>(ttPing, connection);
            Thread->SetRepeatCount(1000);
            Thread->SetTargetAddress(kSimAttached);
            // Each callback holds its own reference to the flag, so the flag can still be read
            // after Owner is gone and a late call shows up as a failed check.
            Thread->SetOnReport([alive = Alive](TMTestThread&) { EXPECT_TRUE(*alive); });
            Thread->SetOnTerminate([alive = Alive](TMTestThread&) { EXPECT_TRUE(*alive); });
        }
        // The body runs before the members are destroyed, so the flag is already false while the
        // thread is being joined. Thread is declared after Alive and is therefore destroyed first.
        ~Owner() { *Alive = false; }
        std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
        std::unique_ptr<TMTestThread> Thread;
    };
    auto owner = std::make_unique<Owner>(Connection());
    owner->Thread->Resume();
    // The first reply went out: the thread is reporting, and nobody serves the hand-off yet.
    ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Sent, 1, kEndWaitMs));
    // Destroys the thread without this thread having served its report. If the join waited for the
    // report to be taken, the two would block each other here.
    owner.reset();
    // Fewer requests than the 1000 pings asked for: the destruction stopped the loop instead of
    // letting it run out.
    EXPECT_LT(RequestCount(), 1000u);
}

} // namespace
