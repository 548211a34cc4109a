/*
 * Loads the sample system files and checks that they survive a round trip, hold the expected
 * content and have action texts that expand fully. Open replaces whatever a system holds with a
 * file's content and returns the damage found on the way; Saved turns the system back into text.
 * The round trip compares that text with the file itself, so a change to the saved format shows up
 * here until the samples are brought in line.
 */
#include "KyvTools.h"
#include "MAction.h"
#include "MMLogEntry.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MShellAction.h"
#include "MSystem.h"
#include "MWriteToFileAction.h"
#include "TestFolders.h"
#include "XMLFile.h"
#include "support/SystemScope.h"

#include <gtest/gtest.h>

namespace {

std::string SamplePath(const std::string& name)
{
    return std::string(TIRAX_TEST_DATA_DIR) + "/" + name;
}

// The file as the running program writes it: only the program's version may differ.
std::string WithThisVersion(std::string text)
{
    const std::string open = "<ProgramVersion>";
    const size_t start = text.find(open) + open.size();
    const size_t end = text.find("</ProgramVersion>", start);
    return text.replace(start, end - start, GetProgramVersionText());
}

std::string Saved(TMSystem& system)
{
    TXMLFile document;
    system.SaveToXML(document);
    return document.strGetAsText();
}

// What the document told damaged, its lines or their meaning.
TXMLDamage Open(TMSystem& system, const std::string& path)
{
    TXMLFile document;
    document.LoadFromFile(path);
    // The old content goes first and the file name is set after that, so the name in place during
    // loading is the new one.
    system.Clear();
    system.SetFileName(path);
    system.LoadFromXML(document);
    // Read after LoadFromXML, because damage in the meaning of values is noticed while the system
    // interprets them, not while the lines are parsed.
    return document.Damage();
}

TEST(SampleSystemFiles, LoadAndSaveAgainAsTheyStand)
{
    for (const char* name : {"sample-system.vrx", "kyvsim-system.vrx"}) {
        SCOPED_TRACE(name);
        SystemScope scope;
        const TXMLDamage damage = Open(*scope.System, SamplePath(name));
        EXPECT_EQ(damage.Line, 0u) << damage.Text;
        // Loading must not count as a change, or a system just opened would already seem to need
        // saving.
        EXPECT_FALSE(scope.System->IsModified());
        const std::string saved = Saved(*scope.System);
        EXPECT_TRUE(saved == WithThisVersion(ReadTextFile(SamplePath(name)))) << saved;

        TTempFolder folder;
        TXMLFile document;
        document.LoadFromText(saved);
        document.SaveToFile(folder.File(name));
        // A second system reads the written file from another folder and must give the same text,
        // so neither writing to disk nor the path may alter the document.
        SystemScope again;
        Open(*again.System, folder.File(name));
        EXPECT_TRUE(Saved(*again.System) == saved);
    }
}

TEST(SampleSystemFiles, WhatTheSampleHolds)
{
    SystemScope scope;
    TMSystem& system = *scope.System;
    Open(system, SamplePath("sample-system.vrx"));
    EXPECT_EQ(system.GetName(), "Waterworks");
    ASSERT_EQ(system.GetNetworkCount(), 2);
    TMNetwork* harbour = system.GetNetwork(0);
    TMNetwork* inland = system.GetNetwork(1);
    EXPECT_EQ(harbour->GetTopology()->GetKind(), tkSourceRouting);
    EXPECT_EQ(inland->GetTopology()->GetKind(), tkTransparent);
    EXPECT_EQ(harbour->GetModemCount(), 4);
    EXPECT_EQ(harbour->GetMaster()->GetName(), "Harbour master");
    EXPECT_EQ(harbour->GetMaster()->GetProperty(0x1190)->GetValue(), "3"); // routes in the table
    EXPECT_EQ(harbour->GetModem(2)->GetTerminalCount(), 2);
    EXPECT_EQ((*harbour->LinksBegin())->GetLabel(), "124");
    EXPECT_EQ(inland->GetCommModule()->Connection.GetAddressText(), "192.168.10.20:4001");
    TMMonitoringSettings& settings = system.GetMonitoringSettings();
    EXPECT_EQ(settings.PolledIDs.size(), 2u);
    EXPECT_EQ(settings.PollList.size(), 14u);
    EXPECT_EQ(settings.TriggerList.size(), 2u);
    // The names come in one string, each followed by a colon, including the last.
    EXPECT_EQ(settings.GetTriggerActionNames("TYPE7LowVoltage"), "Alarm file:Pager:");
    // In volts, as the voltage is compared: a 12 V supply is not always below it.
    EXPECT_EQ(settings.TriggerList.front().GetID(), "TYPE7LowVoltage");
    EXPECT_DOUBLE_EQ(settings.TriggerList.front().ThresholdValue(), 11.0);

    SystemScope simulated;
    Open(*simulated.System, SamplePath("kyvsim-system.vrx"));
    TMNetwork* network = simulated.System->GetNetwork(0);
    ASSERT_EQ(network->GetModemCount(), 4);
    EXPECT_EQ(network->GetModemBySerial("200113")->GetAddress(), 13);
    EXPECT_EQ(network->GetCommModule()->Connection.GetAddressText(), "localhost:55555:COM1");
    EXPECT_EQ(network->GetCommModule()->Connection.ConnectionStyle, csLocalServer);
    // Voltage, temperature and last RSSI of every modem (the master's RSSI means nothing), and
    // the link checks of the three links both ways.
    const TMMonitoringSettings& watched = simulated.System->GetMonitoringSettings();
    EXPECT_EQ(watched.PollList.size(), 4u + 4u + 3u + 6u);
    EXPECT_EQ(watched.GetTriggerActionNames("TYPE7LowVoltage"), "Low voltage file:");
}

// The texts the sample actions write or pass on: every placeholder in them is one the actions
// know, so the modem, the parameter, its value and the trigger reach the file or the program.
TEST(SampleSystemFiles, ActionTextsExpandToTheRecordAndTheTrigger)
{
    for (const char* name : {"sample-system.vrx", "kyvsim-system.vrx"}) {
        SCOPED_TRACE(name);
        SystemScope scope;
        Open(*scope.System, SamplePath(name));
        TMMonitoringSettings& settings = scope.System->GetMonitoringSettings();
        ASSERT_FALSE(settings.ActionList.empty());
        ASSERT_FALSE(settings.TriggerList.empty());
        const TMTrigger& trigger = settings.TriggerList.front();
        TMMLogEntry record;
        record.Modem.Name = "Pump 9";
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(VoltageKyvId);
        record.Value = "108";
        // Both kinds of action keep their text under a different getter. An action of another kind
        // would leave the text empty and fail the checks for the modem name below.
        for (const auto& action : settings.ActionList) {
            SCOPED_TRACE(action->GetName());
            std::string text;
            if (const auto* file = dynamic_cast<const TMWriteToFileAction*>(action.get()))
                text = file->GetOutput();
            else if (const auto* shell = dynamic_cast<const TMShellAction*>(action.get()))
                text = shell->GetParameters();
            const std::string expanded = ExpandPlaceholders(text, *action, record, trigger);
            // A placeholder begins with a dollar sign, and one the actions do not know stays in
            // the text as it is.
            EXPECT_EQ(expanded.find('$'), std::string::npos) << expanded;
            // A placeholder between two spaces that expands to nothing leaves them side by side,
            // so the samples may not contain double spaces of their own.
            EXPECT_EQ(expanded.find("  "), std::string::npos) << "a placeholder expanded to nothing: " << expanded;
            EXPECT_NE(expanded.find("Pump 9"), std::string::npos) << expanded;
            EXPECT_NE(expanded.find(trigger.Name), std::string::npos) << expanded;
            // Looks for the first two digits of 108 alone, so the check holds with or without a
            // decimal point before the 8.
            EXPECT_NE(expanded.find("10"), std::string::npos) << expanded;
        }
    }
}

} // namespace
