// The server core where it binds no port: log queue and log, settings checks and saving.
#include "ServerCore.h"

#include "IniFile.h"
#include "KYVPacket.h"
#include "ServerLog.h"
#include "support/RecordingServerHost.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared, so the test's own folder, the scripted user
// and the recording host exist before the core is constructed, and they outlive it.
class ServerCoreFixture : public testing::Test {
protected:
    // Reads the file on disk and not the core's settings, so a change that was made but not saved
    // does not show here. The default tells an absent name from one saved with an empty value.
    std::string Saved(const std::string& name) const
    {
        return TMemIniFile(Home.TiraxFolder() + "/Portova/1.0.ini").ReadString("Settings", name, "<missing>");
    }

    TTestConfigHome Home;
    std::shared_ptr<ScriptedUserInteraction> Ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction UiScope{Ui};
    TRecordingServerHost Host;
    TServerCore Core{Host};
};

TEST(ServerLogQueue, LinesCarryTheShortDateAndLongTime)
{
    // The 250 milliseconds do not show in the stamp, which ends at the seconds.
    TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(14, 3, 7, 250);
    EXPECT_EQ(TimeStampedLogLine(when, "Com Port COM3 Closed"), "03/05/24 14:03:07 Com Port COM3 Closed");
}

// Log lines carry what clients typed: a line break or a terminal's control sequence must not
// start a line of its own in the log, nor reach the console that shows it.
TEST(ServerLogQueue, ControlBytesAreWrittenAsEscapes)
{
    TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(14, 3, 7, 250);
    using namespace std::string_literals;
    // The s suffix keeps the NUL byte as part of the text instead of ending it there. A control
    // byte becomes a backslash and two hexadecimal digits, so CR LF turns into \0D\0A, while the
    // byte E4 and a typed backslash pass unchanged.
    EXPECT_EQ(TimeStampedLogLine(when, "COM3,\"96\r\n01/01/24 Bye\x1b[2J\x7f\0\",M\xe4st 5\\01"s),
              "03/05/24 14:03:07 COM3,\"96\\0D\\0A01/01/24 Bye\\1B[2J\\7F\\00\",M\xe4st 5\\01");
}

TEST_F(ServerCoreFixture, LoggedLinesReachTheLogAtTheTickInTheirOrder)
{
    // The clock may reach the next second during the call, so the stamp may match either reading.
    const TDateTime loggedFrom = Now();
    Core.LogLine("first");
    const TDateTime loggedTo = Now();
    GetServerLog()->LogLine("second");
    Core.QueueLogLine("as it stands");
    // Extra logs are still off. That is decided when the line is logged, not at the tick, so
    // switching them on below does not bring this line back.
    Core.LogDetail("hidden detail");
    // Bytes that hold no good frame are dumped as they are.
    GetServerLog()->LogFrame("hidden wire ", "Got KYV: ", "\x02");
    TServerSettings settings;
    settings.ExtraLogs = true;
    Core.SetSettings(settings);
    GetServerLog()->LogDetail("shown detail");
    TKYVPacket frame;
    frame.SetType(ptGETVAL);
    frame.SetParameterID(0x1301);
    frame.SetDAddr(12);
    // With extra logs on, a frame gives two lines, its escaped wire bytes and its readable text.
    // With them off, as for the frame above, only the second kind is logged.
    GetServerLog()->LogFrame("COM3 SENT KYV DATA: ", "Send KYV: ", frame.GetData());
    EXPECT_EQ(Core.GetLogLines(), std::vector<std::string>{"TIRAX Serial Server ready."});

    Core.Timer1Timer();
    const auto log = Core.GetLogLines();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "TIRAX Serial Server ready.");
    // Written at the tick, stamped with the local time it was logged at.
    EXPECT_TRUE(log[1] == TimeStampedLogLine(loggedFrom, "first") || log[1] == TimeStampedLogLine(loggedTo, "first"))
        << log[1];
    EXPECT_TRUE(log[2].ends_with(" second"));
    EXPECT_EQ(log[3], "as it stands");
    EXPECT_TRUE(log[4].ends_with(" Got KYV: \\02")) << log[4];
    EXPECT_TRUE(log[5].ends_with(" shown detail"));
    EXPECT_TRUE(log[6].ends_with(" COM3 SENT KYV DATA: " + EscapedWire(frame.GetData()))) << log[6];
    EXPECT_TRUE(log[7].ends_with(" Send KYV: " + frame.GetText())) << log[7];
    // One tick makes one report however many lines it moves, here seven added and none removed.
    const auto changes = Host.LogChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Removed, 0u);
    EXPECT_EQ(changes[0].Added, std::vector<std::string>(log.begin() + 1, log.end()));

    // A tick with nothing to do tells the host nothing.
    Core.Timer1Timer();
    EXPECT_EQ(Host.LogChanges().size(), 1u);
}

TEST_F(ServerCoreFixture, ALogOverItsLimitLosesATenthMoreThanItsExcess)
{
    for (int i = 1; i <= 2000; ++i)
        Core.QueueLogLine("line " + std::to_string(i));
    Core.Timer1Timer();
    EXPECT_EQ(Core.GetLogLines().size(), 2001u);

    Core.QueueLogLine("newest");
    Core.Timer1Timer();
    const auto log = Core.GetLogLines();
    ASSERT_EQ(log.size(), 1801u);
    EXPECT_EQ(log.front(), "line 201");
    EXPECT_EQ(log.back(), "newest");
    EXPECT_EQ(Host.LogChanges().back().Removed, 201u);
}

TEST_F(ServerCoreFixture, SavingCapsTheLogSizeAndAdvisesOnAShortTimeout)
{
    TServerSettings settings;
    settings.LogSize = "9000";
    // A short timeout only brings a message and is saved as typed, unlike the log size, which is
    // cut to its maximum.
    settings.Timeout = "1000";
    Core.SetSettings(settings);
    Core.CheckSettings();
    Core.SaveSettings();
    EXPECT_EQ(Core.GetSettings().LogSize, "5000");
    EXPECT_EQ(Saved("LogSize"), "5000");
    EXPECT_EQ(Saved("Timeout"), "1000");
    const auto messages = Ui->Calls();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].messageKind, UserInteraction::MessageKind::Information);
    EXPECT_EQ(messages[0].text, "Maximum log size is 5000 lines. The value is now 5000. Saving will proceed.");
    EXPECT_EQ(messages[1].messageKind, UserInteraction::MessageKind::Information);
    EXPECT_NE(messages[1].text.find("3000 ms"), std::string::npos);
}

TEST_F(ServerCoreFixture, AFieldWithoutNumberStopsTheSave)
{
    // Each pair has one bad field beside a good one, so either field must stop the save by itself.
    const std::pair<const char*, const char*> fields[] = {{"abc", "3000"}, {"2000", ""}};
    for (const auto& [logSize, timeout] : fields) {
        TServerSettings settings;
        settings.LogSize = logSize;
        settings.Timeout = timeout;
        Core.SetSettings(settings);
        // With a yes waiting, a refused question cannot be what stops the save.
        Ui->QueueYesNo(true);
        EXPECT_THROW(Core.ButtonSaveClick(), EConvertError) << logSize << " " << timeout;
    }
    EXPECT_EQ(Saved("LogSize"), "<missing>");
}

TEST_F(ServerCoreFixture, SavingOrCancellingNeedsTheUsersYes)
{
    TServerSettings settings;
    settings.LogSize = "100";
    Core.SetSettings(settings);
    Ui->QueueYesNo(false);
    Core.ButtonSaveClick();
    Ui->QueueYesNo(false);
    Core.ButtonCancelClick();
    EXPECT_EQ(Ui->Texts(), (std::vector<std::string>{"All connections will be terminated, Continue?",
                                                       "All connections will be terminated, Continue?"}));
    EXPECT_EQ(Saved("LogSize"), "<missing>");
    // The edited value stays in the core although it was neither saved nor cancelled.
    EXPECT_EQ(Core.GetSettings().LogSize, "100");
    EXPECT_TRUE(Host.PortGridRequests().empty());
}

} // namespace
