// Changes of every modem of a network against simulated modems on a TCP frame port: one value in
// all modems (the order of the visits in the request log) and the frequency change by broadcast.
#include "Msetupoperations.h"

#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KYVValue.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

// In these constants the first hex digit is the part before the dot and the rest the part after
// it: 0x1190 is 1 and 0x190 = 400, 0x1800 is 1 and 0x800 = 2048.
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257
constexpr uint16_t kRouteCount = 0x1190;  // 1.400
constexpr uint16_t kRoute1 = 0x1800;      // 1.2048
constexpr uint16_t kProgramming = 0x130F; // 1.783
constexpr uint16_t kSimThird = 3;
constexpr uint16_t kSimFourth = 4;
constexpr char kNewFrequency[] = "468250000";
// The frequency the simulated modems start with, and so the one expected wherever a change is
// refused or taken back.
constexpr char kOldFrequency[] = "438000000";

// The progress window whose steps can make something happen on the line (a fault begins).
class HookedProgressWindow : public RecordingProgressWindow {
public:
    // The text is recorded before the hook runs, so the log has the step first and whatever the
    // hook changes takes effect for the requests after it.
    void Step(const std::string& text) override
    {
        RecordingProgressWindow::Step(text);
        if (OnStep)
            OnStep(text);
    }
    std::function<void(const std::string&)> OnStep;
};

// The four model modems carry the addresses of the four simulated ones, so the address in a logged
// request names the modem that was visited. The links are left to the tests.
class NetworkChangesTest : public testing::Test, public SimulatedNetwork {
protected:
    NetworkChangesTest()
    {
        Modems.AddModem(kSimThird);
        Modems.AddModem(kSimFourth);
        ConnectOverTcp();
        Master = ModelModem("SN-ATTACHED", "Master", kSimAttached);
        A = ModelModem("SN-A", "A", kSimRadio);
        B = ModelModem("SN-B", "B", kSimThird);
        C = ModelModem("SN-C", "C", kSimFourth);
    }

    // A failing ASSERT leaves this helper only; the test that called it goes on.
    void Link(TMModem* from, TMModem* to) { ASSERT_EQ(Network.AddLink(from, to, nullptr), TMNetwork::lrDone); }
    // A link the network's own checks would refuse, as a file may hold it.
    void ForcedLink(TMModem* from, TMModem* to)
    {
        // Setting both ends on a new link bypasses AddLink and its checks, which makes cycles and
        // second paths possible.
        TMLink* link = Network.NewLink();
        link->SetModem1(from);
        link->SetModem2(to);
    }
    std::vector<std::string> Sets() { return RequestLinesStarting(Modems, "SET"); }
    // The requests expected for visits in this order, two per modem: address 3 gives "SET 3 1.256
    // 468250000" and then "SET 3 1.3089 Yes".
    static std::vector<std::string> Visits(std::initializer_list<int> addresses)
    {
        std::vector<std::string> lines;
        for (int address : addresses) {
            lines.push_back("SET " + std::to_string(address) + " 1.256 " + kNewFrequency);
            lines.push_back("SET " + std::to_string(address) + " 1.3089 Yes");
        }
        return lines;
    }
    void Change() { ChangeValueInAllModems(&Network, TKYVValue(kTxFrequency, kNewFrequency)); }
    bool ElapsedTimeShown() const
    {
        // The elapsed time differs in each run, so only the start of the line is compared.
        return std::any_of(Progress.Log.begin(), Progress.Log.end(), [](const std::string& line) {
            return line.starts_with("Finish Elapsed time for operation: ");
        });
    }

    TMModem* Master = nullptr;
    TMModem* A = nullptr;
    TMModem* B = nullptr;
    TMModem* C = nullptr;
};

TEST_F(NetworkChangesTest, MasterAloneIsWrittenOnce)
{
    Change();
    // A master without links is still visited, and under its own address rather than 0.
    EXPECT_EQ(Sets(), Visits({kSimAttached}));
    EXPECT_EQ(Master->Distance, 0);
    EXPECT_EQ(Master->GetProperty(kTxFrequency)->GetValue(), kNewFrequency);
    EXPECT_TRUE(UserTexts().empty()); // the on/off word came back as sent
    EXPECT_EQ(Progress.Log.front(), "Start 1 Changing values");
    EXPECT_TRUE(ElapsedTimeShown());
}

TEST_F(NetworkChangesTest, ChainIsWrittenFarthestFirst)
{
    Link(Master, A);
    Link(A, B);
    Change();
    // Sorted by falling distance, B at 2, A at 1 and the master at 0, so the modems that relay to
    // B still have their old value when B is written.
    EXPECT_EQ(Sets(), Visits({kSimThird, kSimRadio, kSimAttached}));
    EXPECT_EQ(B->Distance, 2);
    EXPECT_EQ(A->Distance, 1);
    EXPECT_EQ(Master->Distance, 0);
    EXPECT_EQ(Modems.GetValueText(kSimThird, kTxFrequency), kNewFrequency);
    EXPECT_TRUE(UserTexts().empty());
}

TEST_F(NetworkChangesTest, ModemOnTwoPathsIsWrittenOncePerPath)
{
    Link(Master, A);
    Link(Master, B);
    Link(A, C);
    ForcedLink(B, C);
    Change();
    // C is reached through A and through B, two links away on both paths, and gets one visit for
    // each. At distance 1, B comes before A although A was linked first.
    EXPECT_EQ(Sets(), Visits({kSimFourth, kSimFourth, kSimThird, kSimRadio, kSimAttached}));
    EXPECT_EQ(C->Distance, 2);
}

TEST_F(NetworkChangesTest, DirectedCycleEndsTheWalk)
{
    Link(Master, A);
    Link(A, B);
    // One link leads back from B to A and one from B to itself. The walk follows neither, so the
    // visits are those of the plain chain.
    ForcedLink(B, A);
    ForcedLink(B, B);
    Change();
    EXPECT_EQ(Sets(), Visits({kSimThird, kSimRadio, kSimAttached}));
}

TEST_F(NetworkChangesTest, DecliningAfterAFailureWritesNoOtherModem)
{
    Link(Master, A);
    Link(A, B);
    // Keeps the wait for the silent modem short; both writes to it have to run into this time-out.
    Network.GetCommModule()->Connection.Timeout = 200;
    TKyvSimFaults silent;
    silent.Silent = true;
    Modems.SetModemFaults(kSimThird, silent);
    // Gives the model a known value first, so that the comparison at the end can show that it was
    // left alone.
    B->GetProperty(kTxFrequency)->LoadValue(kOldFrequency);
    User->QueueYesNo(false);
    Change();
    // B is farthest away and so comes first. Both of its requests are sent although the first gets
    // no answer; then the question comes, and after the no neither A nor the master is written.
    EXPECT_EQ(Sets(), (std::vector<std::string>{std::string("SET 3 1.256 ") + kNewFrequency, "SET 3 1.3089 Yes"}));
    EXPECT_EQ(UserTexts(), std::vector<std::string>{"There was problem changing the setting to modem\r\nB\r\nDo you wish to continue?"});
    // The failed writes gave no value: the model keeps its own.
    EXPECT_EQ(B->GetProperty(kTxFrequency)->GetValue(), kOldFrequency);
    EXPECT_TRUE(ElapsedTimeShown());
}

TEST_F(NetworkChangesTest, RefusedValueAsksAndGoesOnWhenTheUserAgrees)
{
    Link(Master, A);
    TKyvSimFaults refuse;
    // Unlike a silent modem, this one answers, but with the value it kept. The operation takes
    // that for a failure and asks the user.
    ApplyKyvSimFault("refuse-value=1.256", refuse);
    Modems.SetModemFaults(kSimRadio, refuse);
    User->QueueYesNo(true);
    Change();
    // After the yes the walk goes on to the master; the refusing modem is not tried again.
    EXPECT_EQ(Sets(), Visits({kSimRadio, kSimAttached}));
    EXPECT_EQ(A->GetProperty(kTxFrequency)->GetValue(), kOldFrequency); // what the modem kept
    EXPECT_EQ(UserTexts().size(), 1u);
}

// --- Frequency change ---

class FrequencyChangeTest : public NetworkChangesTest {
protected:
    // Gives the master an address, a route count and a route that the operation has to put back,
    // each different from what the model would suggest or easy to recognise again.
    FrequencyChangeTest()
    {
        Modems.SetValueText(kSimAttached, ModemParameter::Address, "7");
        Modems.SetValueText(kSimAttached, kRouteCount, "3");
        Modems.SetValueText(kSimAttached, kRoute1, "0002:000000FF");
        // Broadcasts get no answer, so a complete run waits for this time-out again and again; a
        // short one keeps the tests quick.
        Network.GetCommModule()->Connection.Timeout = 300;
    }

    // Answers the confirmation first and the frequency input second, the order in which the
    // operation asks.
    void Run(const std::string& newFrequency = kNewFrequency)
    {
        User->QueueYesNo(true);
        User->QueueInput(newFrequency);
        ChangeNetworkFrequency(&Network);
    }
    // Holds after success and after failure alike: an operation that ends early has to restore
    // these three values too.
    void ExpectMasterRoutingAsBefore()
    {
        EXPECT_EQ(Modems.GetValueText(kSimAttached, ModemParameter::Address), "7");
        EXPECT_EQ(Modems.GetValueText(kSimAttached, kRouteCount), "3");
        EXPECT_EQ(Modems.GetValueText(kSimAttached, kRoute1), "0002:000000FF");
    }
    // Counts whole lines, so "SET 65535 1.256" without its value would match nothing.
    size_t Count(const std::string& line)
    {
        const std::vector<std::string> lines = RequestLines(Modems);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Lines of the hooked window, the one the operation used.
    bool StepsShow(const std::string& line) const
    {
        return std::find(Steps.Log.begin(), Steps.Log.end(), line) != Steps.Log.end();
    }

    HookedProgressWindow Steps; // installed after the base's window, so it is the one used
};

TEST_F(FrequencyChangeTest, CompleteRunMovesEveryModemAndLeavesTheMastersRouting)
{
    // Makes the simulated radios depend on a shared frequency, so a modem left behind on the old
    // one could not be reached afterwards.
    Modems.SetSameFrequencyOnly(true);
    Run();
    const std::string n = kNewFrequency;
    EXPECT_EQ(Count("SET 65535 1.256 " + n), 3u);
    EXPECT_EQ(Count("SET 65535 1.257 " + n), 3u);
    EXPECT_EQ(Count("SET 65535 1.3089 Yes"), 3u);
    EXPECT_EQ(Count("GET 65535 1.769"), 3u);
    EXPECT_EQ(Count("SET 65535 1.3072 Yes"), 3u);
    for (uint16_t address : {kSimAttached, kSimRadio, kSimThird, kSimFourth}) {
        EXPECT_EQ(Modems.GetValueText(address, kTxFrequency), n) << address;
        EXPECT_EQ(Modems.GetValueText(address, kRxFrequency), n) << address;
    }
    ExpectMasterRoutingAsBefore();
    // The run ends on a request to the master alone, at address 0, after the last broadcast.
    EXPECT_EQ(RequestLines(Modems).back(), "SET 0 1.3072 Yes");
    // The radios work on it: the modems still hear the master.
    {
        // The block ends the operations object before the log is read. Reading from the fourth
        // modem goes over the radio, which works only if both have moved.
        TKYVOperations operations(Network.GetCommModule());
        EXPECT_EQ(operations.GetCommModule().GetValue(kSimFourth, ModemParameter::Name), "Modem 4");
    }
    EXPECT_TRUE(StepsShow("Start 15 Starting..."));
    EXPECT_TRUE(StepsShow("Step Sending Save to remote EEPROM msg #3"));
    EXPECT_TRUE(Steps.Log[Steps.Log.size() - 4].starts_with("Finish Operation completed."));

    // Each broadcast write is followed by a pause before the next request (measured where the
    // frames arrive, which blurs the 50 ms by a few).
    const auto entries = Modems.Log().Entries();
    std::vector<std::chrono::steady_clock::time_point> received;
    std::vector<std::string> lines = RequestLines(Modems);
    for (const TKyvSimLogEntry& entry : entries) {
        if (entry.Event == TKyvSimEvent::Received)
            received.push_back(entry.Time);
    }
    // The pairing by index below is valid only while both lists have the same length.
    ASSERT_EQ(received.size(), lines.size());
    int paced = 0;
    // Stops one short of the end, because a pause can only be measured up to a following request.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].starts_with("SET 65535"))
            continue;
        EXPECT_GE(received[i + 1] - received[i], std::chrono::milliseconds(40)) << lines[i];
        ++paced;
    }
    // Four broadcast writes in each of three passes: 1.256, 1.257, 1.3089 and 1.3072. The
    // broadcast GET is not counted, as the loop takes only lines that start with SET. The count
    // also shows that the loop had something to measure.
    EXPECT_EQ(paced, 12);
}

TEST_F(FrequencyChangeTest, ProgrammingModeWritesNothing)
{
    // The mode is found by reading, so requests are sent, but the operation ends before the first
    // write.
    Modems.SetValueText(kSimAttached, kProgramming, "ON");
    Run();
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET").empty());
    EXPECT_TRUE(StepsShow("Finish Master modem is in Programming mode, cannot proceed. Use the KYV port of the "
                            "modem in normal mode"));
}

TEST_F(FrequencyChangeTest, FrequencyTheMasterRefusesEndsBeforeAnyBroadcast)
{
    TKyvSimFaults refuse;
    ApplyKyvSimFault("refuse-value=1.256", refuse);
    Modems.SetModemFaults(kSimAttached, refuse);
    Run();
    // The new frequency is tried on the master at address 0 first. After its refusal the old value
    // is written back, 1.257 is not touched and no broadcast goes out, so the other modems stay as
    // they are.
    EXPECT_EQ(Sets(), (std::vector<std::string>{std::string("SET 0 1.256 ") + kNewFrequency,
                                                std::string("SET 0 1.256 ") + kOldFrequency}));
    EXPECT_TRUE(StepsShow("Finish Master does not support the new frequency, aborting operation"));
}

TEST_F(FrequencyChangeTest, RefusalInTheSecondPassRestoresTheMaster)
{
    // The hook gets the bare text, without the "Step " that the log puts in front. It waits for
    // the second pass, so the first one runs undisturbed.
    Steps.OnStep = [this](const std::string& text) {
        if (text != "Sending Change frequency msg #2")
            return;
        // Takes back what the first pass set, before the refusal begins; otherwise the master
        // would already hold the new value when it is asked to change.
        Modems.SetValueText(kSimAttached, kRxFrequency, kOldFrequency);
        TKyvSimFaults refuse;
        ApplyKyvSimFault("refuse-value=1.257", refuse);
        Modems.SetModemFaults(kSimAttached, refuse);
    };
    Run();
    // Two frequency broadcasts but a single 1.3072 broadcast place the failure inside the second
    // pass, after its first write and before its save.
    EXPECT_EQ(Count("SET 65535 1.256 " + std::string(kNewFrequency)), 2u);
    EXPECT_EQ(Count("SET 65535 1.3072 Yes"), 1u);
    EXPECT_FALSE(StepsShow("Step Sending Getval msg #2"));
    EXPECT_EQ(UserTexts().back(), "Master failed to change to the new frequency. Operation will be aborted.\r\nOld "
                                  "frequency will be restored automatically by the modems in one minute.");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), kOldFrequency);
    ExpectMasterRoutingAsBefore();
    // The master's refusal of 1.257 in pass 2, then the restore.
    const std::vector<std::string> lines = RequestLines(Modems);
    // The last eight lines are taken by stepping back from the end, which needs at least that
    // many.
    ASSERT_GE(lines.size(), 8u);
    // The restore order matters: both frequencies and 1.3089 first, then route count, route and
    // address, and the 1.3072 request last, once all the old values are back.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()),
              (std::vector<std::string>{"SET 0 1.257 " + std::string(kNewFrequency),
                                        std::string("SET 0 1.256 ") + kOldFrequency,
                                        std::string("SET 0 1.257 ") + kOldFrequency, "SET 0 1.3089 Yes",
                                        "SET 0 1.400 3", "SET 0 1.2048 0002:000000FF", "SET 0 1.398 7",
                                        "SET 0 1.3072 Yes"}));
}

TEST_F(FrequencyChangeTest, RefusedRoutingChangeIsShownAndUndone)
{
    TKyvSimFaults refuse;
    // The master refuses the route count, which the operation changes before it broadcasts. It
    // therefore stops with the master's old routing and without having reached any other modem.
    ApplyKyvSimFault("refuse-value=1.400", refuse);
    Modems.SetModemFaults(kSimAttached, refuse);
    Run();
    EXPECT_EQ(UserTexts().back(), "Cannot set master route count");
    ExpectMasterRoutingAsBefore();
    EXPECT_TRUE(RequestLinesStarting(Modems, "SET 65535").empty());
}

TEST_F(FrequencyChangeTest, NoAnswerEndsOnTheQuestion)
{
    // No input is queued, because a no to the confirmation ends the operation before it asks for a
    // frequency or sends a request.
    User->QueueYesNo(false);
    ChangeNetworkFrequency(&Network);
    EXPECT_EQ(RequestCount(), 0u);
}

} // namespace
