// The operations scope end to end over a raw TCP port of the simulated modems.
#include "CommModuleProbe.h"
#include "IdentifierFixture.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KyvSimulator.h"
#include "support/SimClient.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 500;
constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;
constexpr uint16_t kUnreadable = 0x1100; // answered with an error below

// Each test gets its own simulator and a module whose connection leads to it. A TKYVOperations
// made on the module changes its connection for as long as it lives, so tests that check the
// settings afterwards let it go out of scope first.
class SimOperationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        simulator = StartTcpSimulatorFor(module.Connection, kAttached, 20, kTimeoutMs);
        // Copied once the simulator has been started with this connection and before any
        // operations object exists: this is the state ExpectNetworkSettingsBack compares with.
        network = module.Connection;
    }
    // Ends the simulator ahead of the module. Left to the destructors it would go after the
    // module, because members are destroyed in reverse order of declaration.
    void TearDown() override { simulator.reset(); }

    // Call it only after the operations object is gone; while that lives, the module may still be
    // connected with other settings.
    void ExpectNetworkSettingsBack() const
    {
        EXPECT_FALSE(module.IsConnected());
        EXPECT_EQ(module.Connection.GetSettingsText(), network.GetSettingsText());
        EXPECT_TRUE(module.Connection.LinkOnly);
    }

    // Declared first, so it is built before the simulator and the module and outlives them both.
    const ScopedIdentifierFile identifiers;
    std::unique_ptr<TKyvSimulator> simulator;
    TKYVCommModule module;
    TKYVConnection network;
};

TEST_F(SimOperationsTest, SerialNumberOfTheAttachedModem)
{
    {
        TKYVOperations operations(&module);
        const TKYVValue serial = operations.GetSerialNumber();
        EXPECT_EQ(serial.Id, KyvSimSerialNumber);
        EXPECT_EQ(serial.Value, simulator->GetValueText(kAttached, KyvSimSerialNumber));
        // Two empty texts would also be equal, so the comparison above proves nothing without
        // this.
        EXPECT_FALSE(serial.Value.empty());
    }
    ExpectNetworkSettingsBack();
}

TEST_F(SimOperationsTest, SettingsComeBackWhenAnOperationRaised)
{
    TKyvSimFaults silent;
    silent.Silent = true;
    simulator->SetModemFaults(kAttached, silent);
    // The operations object lives inside the try block, so unwinding destroys it before the
    // handler runs. The check after the handler therefore sees what its destructor left behind on
    // the error path.
    try {
        TKYVOperations operations(&module);
        operations.GetSerialNumber();
        ADD_FAILURE() << "answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Timeout");
    }
    ExpectNetworkSettingsBack();
}

TEST_F(SimOperationsTest, GetValuesMarksAFailedReadUnsupportedAndGoesOn)
{
    // Address 0 in a request reaches the attached modem although its own address is 1, so the
    // address asked and the modem that supplies the expected texts are kept apart.
    const struct {
        const char* what;
        uint16_t address;
        uint16_t modem;
    } targets[] = {
        {"attached modem", 0, kAttached},
        {"radio modem", kRadioModem, kRadioModem},
    };
    TKyvSimFaults refusing;
    refusing.ErrorCode = 2;
    // Limits the error to this one parameter; the values read before and after it are answered
    // normally.
    refusing.ErrorIdentifier = kUnreadable;
    simulator->SetFaults(refusing);
    TKYVOperations operations(&module);
    for (const auto& target : targets) {
        SCOPED_TRACE(target.what);
        ProgressLog progress;
        const TdKYVValues values = operations.GetValues(
            target.address, {TKYVValue(KyvSimModemName, ""), TKYVValue(kUnreadable, ""), TKYVValue(KyvSimSerialNumber, "")},
            progress);
        EXPECT_EQ(ContentOf(values), (IdsAndTexts{{KyvSimModemName, simulator->GetValueText(target.modem, KyvSimModemName)},
                                                  {kUnreadable, "[unsupported]"},
                                                  {KyvSimSerialNumber, simulator->GetValueText(target.modem, KyvSimSerialNumber)}}));
        // The failed read counts as a step too: three values asked, three events.
        EXPECT_EQ(progress.Events, std::vector<std::string>(3, "Step:Getting values"));
    }
}

// The second write fails; the third is written all the same.
TEST_F(SimOperationsTest, SetValuesGivesEmptyForAFailedWriteAndGoesOn)
{
    TKyvSimFaults silent;
    silent.Silent = true;
    TKyvSimFaults refusing;
    refusing.ErrorCode = 2;
    const struct {
        const char* what;
        TKyvSimFaults fault;
    } cases[] = {
        {"no answer", silent},
        {"error answer", refusing},
    };
    TKYVOperations operations(&module);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ProgressLog progress;
        // Steps count from 0 and the callback runs ahead of the write it belongs to. Step 0 clears
        // the fault and "Mast 5" is stored, step 1 sets it and "Lost" fails, step 2 clears it
        // again and "Valley" goes through.
        progress.BeforeStep = [&](size_t step) {
            if (step == 1)
                simulator->SetModemFaults(kRadioModem, test.fault);
            else
                simulator->SetModemFaults(kRadioModem, std::nullopt);
        };
        const TdKYVValues replies = operations.SetValues(
            kRadioModem, 3, progress,
            {TKYVValue(KyvSimModemName, "Mast 5"), TKYVValue(KyvSimModemName, "Lost"), TKYVValue(KyvSimModemName, "Valley")});
        EXPECT_EQ(ContentOf(replies), (IdsAndTexts{{KyvSimModemName, "Mast 5"}, {KyvSimModemName, ""}, {KyvSimModemName, "Valley"}}));
        // Read from the simulator itself, so the last write is confirmed at the modem and not just
        // by its reply.
        EXPECT_EQ(simulator->GetValueText(kRadioModem, KyvSimModemName), "Valley");
        EXPECT_EQ(progress.Events, std::vector<std::string>(3, "Step"));
    }
}

TEST_F(SimOperationsTest, GetAllValuesAnnouncesTheCountAndStepsOncePerValue)
{
    TKYVOperations operations(&module);
    ProgressLog progress;
    // Starts below zero, so a call that never sets the count fails the next check.
    int count = -1;
    const TdKYVValues values = operations.GetAllValues(kRadioModem, progress, count);
    ASSERT_GT(count, 0);
    // The values announced, then the one that ends the read.
    ASSERT_EQ(values.size(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(values.back().Id, KyvSimEndOfList);
    std::vector<std::string> expected{"SetMax:" + std::to_string(count)};
    // One "Step" for each value after the "SetMax" entry, the closing value included. A count of
    // 10 means 11 values and 12 events.
    expected.resize(1 + values.size(), "Step");
    EXPECT_EQ(progress.Events, expected);
    // Without the flag, a read that left the name out would pass, since the comparison in the loop
    // would never run.
    bool foundName = false;
    for (const TKYVValue& value : values) {
        if (value.Id == KyvSimModemName) {
            foundName = true;
            EXPECT_EQ(value.Value, simulator->GetValueText(kRadioModem, KyvSimModemName));
        }
    }
    EXPECT_TRUE(foundName);
    // The scope goes on serving requests after the read.
    EXPECT_EQ(operations.GetSerialNumber().Value, simulator->GetValueText(kAttached, KyvSimSerialNumber));
}

} // namespace
