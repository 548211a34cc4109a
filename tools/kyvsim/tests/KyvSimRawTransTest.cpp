// The communication module's raw translator end to end against the simulated modems on a raw
// TCP port: the attached modem and a modem over the radio.
#include "IdentifierFixture.h"
#include "KYVCommModule.h"
#include "KyvSimulator.h"
#include "support/SimClient.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 1000;
constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;

class SimRawTransTest : public testing::Test {
protected:
    void SetUp() override
    {
        simulator = StartTcpSimulatorFor(module.Connection, kAttached, 50, kTimeoutMs);
        ASSERT_TRUE(module.Connect(false));
    }
    void TearDown() override
    {
        module.Disconnect();
        simulator.reset();
    }

    const ScopedIdentifierFile identifiers;
    std::unique_ptr<TKyvSimulator> simulator;
    TKYVCommModule module;
};

// Address 0 reaches the attached modem; the radio modem is reached by its own address.
struct Target {
    const char* what;
    uint16_t address;
    uint16_t modem;
};
const Target kTargets[] = {
    {"attached modem", 0, kAttached},
    {"radio modem", kRadioModem, kRadioModem},
};

TEST_F(SimRawTransTest, GetSetAndSendReachEachModem)
{
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.what);
        const std::string name = simulator->GetValueText(target.modem, KyvSimModemName);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(module.GetValue(target.address, KyvSimModemName), name);

        EXPECT_TRUE(module.SetValue(target.address, KyvSimModemName, "Mast 5"));
        EXPECT_EQ(simulator->GetValueText(target.modem, KyvSimModemName), "Mast 5");

        const size_t sent = simulator->Log().Entries().size();
        module.SendValue(target.address, KyvSimModemName, "Valley");
        // The modem's reply, unread, shows that the write has been done.
        EXPECT_TRUE(simulator->Log().WaitFor(
            [sent](const std::vector<TKyvSimLogEntry>& entries) {
                for (size_t i = sent; i < entries.size(); ++i) {
                    if (entries[i].Event == TKyvSimEvent::Sent)
                        return true;
                }
                return false;
            },
            5000));
        EXPECT_EQ(simulator->GetValueText(target.modem, KyvSimModemName), "Valley");
        // The reply to the send stays unread and must not answer the next request.
        EXPECT_EQ(module.GetValue(target.address, KyvSimSerialNumber),
                  simulator->GetValueText(target.modem, KyvSimSerialNumber));
    }
}

TEST_F(SimRawTransTest, ReadAllReturnsEveryReadableValueAndTheEnd)
{
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.what);
        const TdKYVValues values = module.GetAllValues(target.address, false);
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back().Id, KyvSimEndOfList);
        bool foundName = false;
        for (const TKYVValue& value : values) {
            if (value.Id == KyvSimModemName) {
                foundName = true;
                EXPECT_EQ(value.Value, simulator->GetValueText(target.modem, KyvSimModemName));
            }
        }
        EXPECT_TRUE(foundName);

        EXPECT_TRUE(module.GetAllValues(target.address, true).empty());
        size_t count = 0;
        for (bool end = false; !end;) {
            module.ReadNextValue(end);
            ++count;
        }
        EXPECT_EQ(count, values.size());
    }
}

TEST_F(SimRawTransTest, ErrorOfTheModemRaisesWithTheFrameDump)
{
    TKyvSimFaults faults;
    faults.ErrorCode = 2;
    simulator->SetModemFaults(kRadioModem, faults);
    try {
        module.GetValue(kRadioModem, KyvSimModemName);
        ADD_FAILURE() << "answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message.rfind(" ERRORAccess denied (2)", 0), 0u) << e.Message;
    }
}

// After a time-out, the late reply arrives while the next request waits; it is never taken.
TEST_F(SimRawTransTest, LateReplyAfterTimeoutIsNeverTheNextAnswer)
{
    TKyvSimFaults late;
    // Due 250 ms after the request gave up.
    late.LateReplyMs = kTimeoutMs + 200;
    simulator->SetModemFaults(kRadioModem, late);
    EXPECT_THROW(
        {
            try {
                module.GetValue(kRadioModem, KyvSimModemName);
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message, "Timeout");
                throw;
            }
        },
        Exception);

    // The next answer comes about 350 ms after the late one.
    simulator->SetModemFaults(kRadioModem, std::nullopt);
    simulator->SetRadioDelay(600);
    EXPECT_EQ(module.GetValue(kRadioModem, KyvSimSerialNumber), simulator->GetValueText(kRadioModem, KyvSimSerialNumber));
    EXPECT_TRUE(simulator->Log().WaitForCount(TKyvSimEvent::Sent, 2, 5000));
}

TEST_F(SimRawTransTest, ReplyWithAnotherRequestIdIsNotAnAnswer)
{
    TKyvSimFaults wrong;
    wrong.WrongReqIDEvery = 1;
    simulator->SetModemFaults(kAttached, wrong);
    try {
        module.GetValue(0, KyvSimModemName);
        ADD_FAILURE() << "answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Timeout");
    }
}

TEST_F(SimRawTransTest, AcknowledgementBeforeTheValueIsSkipped)
{
    TKyvSimFaults ackFirst;
    ackFirst.AckBeforeValue = true;
    simulator->SetFaults(ackFirst);
    EXPECT_EQ(module.GetValue(kRadioModem, KyvSimModemName), simulator->GetValueText(kRadioModem, KyvSimModemName));
}

} // namespace
