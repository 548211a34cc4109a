// The sample system of the simulated plant as a user monitors it: the modems of the sample
// network on a pseudo-terminal behind a serial server started hidden, the sample file opened in
// the monitoring core as it is shipped (only its command port moved to this test's) and polled.
#include "MonitoringCore.h"

#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "MWriteToFileAction.h"
#include "PollUntil.h"
#include "ProcessTools.h"
#include "ProgramRun.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "VarovUzaValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

namespace {

constexpr int kWaitMs = 30000;
const std::string kShippedPort = "55555";

std::string DataFile(const std::string& name)
{
    return std::string(TIRAX_TEST_DATA_DIR) + "/" + name;
}

// The form the file gives connection settings in: each byte as a backslash and two hex digits.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const unsigned char byte : text) {
        char code[4];
        std::snprintf(code, sizeof code, "\\%02X", byte);
        escaped += code;
    }
    return escaped;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The shipped file with its command port, in the port texts and in the network's connection, moved.
std::string SampleOnPort(uint16_t port)
{
    const std::string moved = std::to_string(port);
    std::string text = ReadTextFile(DataFile("kyvsim-system.vrx"));
    text = ReplacedAll(text, "localhost:" + kShippedPort + ":", "localhost:" + moved + ":");
    return ReplacedAll(text, Escaped("IPPort=" + kShippedPort), Escaped("IPPort=" + moved));
}

class SampleSystemMonitoring : public testing::Test {
protected:
    SampleSystemMonitoring() : Hooks(std::make_shared<ScriptedUserInteraction>()), Scope(Hooks)
    {
        TKyvSimNetwork network;
        network.LoadFromFile(DataFile("kyvsim-network.xml"));
        Simulator = std::make_unique<TKyvSimulator>(network);
        Simulator->SetRadioDelay(20);
        // The faulty modem's faults have their own tests; here every modem answers.
        Simulator->SetModemFaults(14, TKyvSimFaults());
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCommandModePort=" + std::to_string(CommandPort) + "\n[Devices]\nCOM1=" +
                          Simulator->StartPty() + "\n");
        Server = std::make_unique<TProgramRun>(TIRAX_TEST_BIN_DIR "/portova", std::vector<std::string>{"--hidden"});
        PreviousSource = SetProcessListSource([] { return TProcessList{"portova"}; });
    }
    ~SampleSystemMonitoring() override
    {
        Core.SetMonitoring(false);
        Core.StopPolling();
        SetProcessListSource(PreviousSource);
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    ScopedUserInteraction Scope;
    std::unique_ptr<TKyvSimulator> Simulator;
    const uint16_t CommandPort = FreeTcpPort();
    std::unique_ptr<TProgramRun> Server;
    TProcessListSource PreviousSource;
    TMonitoringCore Core;
};

TEST_F(SampleSystemMonitoring, EveryPolledParameterOfEveryModemHasAValueAfterOneCycle)
{
    ASSERT_TRUE(
        Server->WaitForOutput("Accepting Command connections on IP port " + std::to_string(CommandPort), kWaitMs));
    Folder.WriteFile("plant.vrx", SampleOnPort(CommandPort));
    Core.OpenSystemFile(Folder.File("plant.vrx"));
    ASSERT_EQ(Core.Settings.PollList.size(), 17u);
    // Logs and the trigger's file in the test's folder; no second cycle within the test.
    Core.Settings.SetLogDir(Folder.Path() + "/");
    auto* lowVoltageFile = dynamic_cast<TMWriteToFileAction*>(Core.Settings.ActionList.at(0).get());
    ASSERT_NE(lowVoltageFile, nullptr);
    lowVoltageFile->SetFilename(Folder.File("low-voltage.txt"));
    Core.Settings.CycleDelay = 600;
    Core.Settings.MsgDelay = 0;

    // The series key of each poll item's answer: a link check answers with a link record.
    std::set<std::string> expected;
    for (const TMPollItem& item : Core.Settings.PollList)
        expected.insert(item.KYVID == LinkCheckKyvId ? item.TargetID + "linkaddr" + item.Value
                                                     : item.TargetID + IdentifierToString(static_cast<uint16_t>(item.KYVID)));
    ASSERT_EQ(expected.size(), 17u);

    Core.SetMonitoring(true);
    ASSERT_TRUE(Core.IsMonitoring());
    std::set<std::string> answered;
    const bool complete = PollUntil(
        [&] {
            Core.ProcessQueue();
            // Each key starts with a blank request; an answer or a failure replaces it.
            for (const auto& [key, record] : Core.StatusList) {
                if (expected.count(key) > 0 && record.Kind != ':' && record.Kind != 'E')
                    answered.insert(key);
            }
            return answered.size() == expected.size();
        },
        kWaitMs);
    Core.SetMonitoring(false);
    for (const std::string& key : expected)
        EXPECT_EQ(answered.count(key), 1u) << key << " unanswered";
    ASSERT_TRUE(complete);
    for (const std::string& key : expected) {
        const TMMLogEntry& record = Core.StatusList.at(key);
        EXPECT_EQ(record.Kind, 'M') << key << ": " << record.Value;
        EXPECT_FALSE(record.Value.empty()) << key;
    }
    EXPECT_EQ(Core.StatusList.at("TYPE0Kyvsim.Reservoir1.80").NumericValue(), 11.2);
    EXPECT_EQ(Core.StatusList.at("TYPE0Kyvsim.PumpingStationlinkaddr1").NumericValue(), -87);

    // The reservoir's 11.2 V is below the trigger's 11.5 V: its action wrote its line.
    const std::string written = ReadTextFile(Folder.File("low-voltage.txt"));
    EXPECT_NE(written.find("Reservoir"), std::string::npos) << written;
    EXPECT_NE(written.find("Low voltage"), std::string::npos) << written;
    EXPECT_EQ(written.find("Control room"), std::string::npos) << written;
}

} // namespace
