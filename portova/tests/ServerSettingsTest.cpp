/*
 * Checks how the server's settings and its port table travel to and from the INI file, and how the
 * typed texts become numbers and port names. The file tests run in a configuration folder of their
 * own with a scripted user. They prepare the file as plain text or through WriteServerSettings,
 * then look at what ReadServerSettings returns or at what is on disk. The last two tests need no
 * file, since they only convert texts.
 */
#include "ServerSettings.h"

#include "IniFile.h"
#include "PasswordHash.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

class ServerSettingsFile : public testing::Test {
protected:
    std::string IniPath() const { return Home.TiraxFolder() + "/Portova/1.0.ini"; }
    void WriteIni(const std::string& text) const { WriteTextFile(IniPath(), text); }
    // Opens the file anew at each call, so it sees what was really saved and not what a store
    // still holds in memory. The default tells a missing name from an empty value.
    std::string Value(const std::string& section, const std::string& name) const
    {
        return TMemIniFile(IniPath()).ReadString(section, name, "<missing>");
    }

    TTestConfigHome Home;
    std::shared_ptr<ScriptedUserInteraction> Ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction UiScope{Ui};
};

TEST_F(ServerSettingsFile, FirstStartGivesTheDefaultsAndNoPorts)
{
    TServerSettings settings;
    // The timeout and the row are leftovers that reading must replace: a file without values has
    // to reset the fields and empty the table, not leave them as they were.
    settings.Timeout = "x";
    std::vector<TPortRow> rows{TPortRow{"COM9"}};
    ReadServerSettings(TSettingsStore(PortovaSettingsKey), settings, rows);
    EXPECT_EQ(settings, TServerSettings{});
    EXPECT_EQ(settings.CommandModePort, "55555");
    EXPECT_FALSE(settings.ExtraLogs);
    EXPECT_FALSE(settings.InUseTesting);
    EXPECT_EQ(settings.Timeout, "3000");
    EXPECT_TRUE(settings.KeepOpen);
    EXPECT_EQ(settings.KeepOpenTime, "15");
    EXPECT_EQ(settings.LogSize, "2000");
    EXPECT_TRUE(rows.empty());
}

TEST_F(ServerSettingsFile, ReadsEveryValueAndTheListedPortsInListOrder)
{
    // The Ports list decides which ports are read, in which order and in which spelling. So COM3
    // comes first, com1 keeps its small letters yet finds the section COM1, and COM4 is left out
    // although it has a section. For the switches a number other than 0, such as 7, means on.
    WriteIni("[Settings]\nPorts=COM3,com1\nCommandModePort=4001\nExtraLogs=1\nInUseTesting=7\nTimeout=4500\n"
             "KeepOpen=0\nKeepOpenTime=30\nLogSize=100\n"
             "[COM1]\nBPS=19200\nSettings=8E1\nIPPort=4002\nDescription=Reserved to SCADA\n"
             "[COM3]\nBPS=9600\n"
             "[COM4]\nBPS=57600\n");
    TServerSettings settings;
    std::vector<TPortRow> rows;
    ReadServerSettings(TSettingsStore(PortovaSettingsKey), settings, rows);
    EXPECT_EQ(settings.CommandModePort, "4001");
    EXPECT_TRUE(settings.ExtraLogs);
    EXPECT_TRUE(settings.InUseTesting);
    EXPECT_EQ(settings.Timeout, "4500");
    EXPECT_FALSE(settings.KeepOpen);
    EXPECT_EQ(settings.KeepOpenTime, "30");
    EXPECT_EQ(settings.LogSize, "100");
    // COM3 has only its speed in the file, so its other cells are empty texts and not defaults.
    const std::vector<TPortRow> expected{{"COM3", "9600", "", "", ""},
                                         {"com1", "19200", "8E1", "4002", "Reserved to SCADA"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(ServerSettingsFile, ValuesThatAreNoNumberTakeTheirDefaults)
{
    // Switches are read as numbers too, so "yes" and "on" count as no number: ExtraLogs falls back
    // to off, but KeepOpen to on. "1e3" is not accepted as a whole number either.
    WriteIni("[Settings]\nExtraLogs=yes\nInUseTesting=\nTimeout=abc\nKeepOpen=on\nKeepOpenTime=\nLogSize=1e3\n");
    TServerSettings settings;
    std::vector<TPortRow> rows;
    ReadServerSettings(TSettingsStore(PortovaSettingsKey), settings, rows);
    EXPECT_EQ(settings, TServerSettings{});
}

TEST_F(ServerSettingsFile, SavesUnderTheirNamesWithDefaultsForFieldsWithoutNumber)
{
    TServerSettings settings;
    // The command port is saved as typed, while the timeout, keep-open time and log size below are
    // replaced by their defaults.
    settings.CommandModePort = "4001x";
    settings.ExtraLogs = true;
    settings.InUseTesting = true;
    settings.Timeout = "fast";
    settings.KeepOpen = false;
    settings.KeepOpenTime = "";
    settings.LogSize = "many";
    TSettingsStore store(PortovaSettingsKey);
    WriteServerSettings(store, settings, {});
    const std::pair<const char*, const char*> expected[] = {
        {"CommandModePort", "4001x"}, {"ExtraLogs", "1"}, {"InUseTesting", "1"}, {"Timeout", "3000"},
        {"KeepOpen", "0"}, {"KeepOpenTime", "15"}, {"LogSize", "2000"}, {"Ports", ""}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Value("Settings", name), value) << name;
}

TEST_F(ServerSettingsFile, SavesValidPortRowsAndRefusesInvalidNames)
{
    WriteIni("[COM7]\nBPS=4800\n");
    // The first name is saved as COM3, without its blanks and in capitals, and "7e2" becomes
    // "7E2". XYZ and COM are left out with a message each, the row with an empty name without one.
    const std::vector<TPortRow> rows{
        {" com3 ", "19200", "7e2", "4002", "Line \"A\""},
        {"XYZ", "9600", "", "", ""},
        {"", "9600", "", "", ""},
        {"COM12", "", "", "", ""},
        {"COM", "", "", "", ""},
    };
    TSettingsStore store(PortovaSettingsKey);
    WriteServerSettings(store, TServerSettings{}, rows);

    EXPECT_EQ(Value("Settings", "Ports"), "COM3,COM12");
    EXPECT_EQ(Value("COM3", "BPS"), "19200");
    EXPECT_EQ(Value("COM3", "Settings"), "7E2");
    EXPECT_EQ(Value("COM3", "IPPort"), "4002");
    EXPECT_EQ(Value("COM3", "Description"), "Line \"A\"");
    // An empty cell is written as an empty value, so the name is there and does not read as
    // missing.
    EXPECT_EQ(Value("COM12", "BPS"), "");
    EXPECT_FALSE(store.SectionExists("XYZ"));
    // A port that left the table keeps its section.
    EXPECT_EQ(Value("COM7", "BPS"), "4800");
    EXPECT_EQ(Ui->Texts(), (std::vector<std::string>{"Invalid Port name XYZ, use COMx or COMxx",
                                                       "Invalid Port name COM, use COMx or COMxx"}));

    TServerSettings settings;
    std::vector<TPortRow> readBack;
    ReadServerSettings(store, settings, readBack);
    // COM7 still has its section but is no longer in the Ports list, so it does not come back as a
    // row.
    ASSERT_EQ(readBack.size(), 2u);
    EXPECT_EQ(readBack[0], (TPortRow{"COM3", "19200", "7E2", "4002", "Line \"A\""}));
}

TEST_F(ServerSettingsFile, ASaveThatFailsLeavesTheWholeOldFile)
{
    const std::string old = "[Settings]\nPorts=COM7\nTimeout=4500\n\n[COM7]\nBPS=4800\n\n";
    WriteIni(old);
    TServerSettings settings;
    // The new timeout and the COM3 row are valid by themselves. They must still not reach the file
    // when the line break in the second row is refused, or new values would stand beside the old
    // port list.
    settings.Timeout = "9000";
    // A value that the file cannot hold fails the save after others were already taken.
    const std::vector<TPortRow> rows{{"COM3", "19200", "8N1", "", "first"}, {"COM4", "", "", "", "two\nlines"}};
    TSettingsStore store(PortovaSettingsKey);
    EXPECT_THROW(WriteServerSettings(store, settings, rows), Exception);
    EXPECT_EQ(ReadTextFile(IniPath()), old);
}

TEST_F(ServerSettingsFile, APasswordIsKeptOnlyAsItsHash)
{
    // Written by hand: taken as it stands until the next save replaces it by its hash.
    WriteIni("[Settings]\nPassword=open sesame\n");
    TServerSettings settings;
    std::vector<TPortRow> rows;
    TSettingsStore store(PortovaSettingsKey);
    ReadServerSettings(store, settings, rows);
    EXPECT_TRUE(settings.HasPassword());
    EXPECT_TRUE(settings.PasswordMatches("open sesame"));
    // The comparison is exact, so even a trailing blank makes another password.
    EXPECT_FALSE(settings.PasswordMatches("open sesame "));

    WriteServerSettings(store, settings, rows);
    const std::string hash = Value("Settings", "Password");
    EXPECT_TRUE(IsPasswordHash(hash)) << hash;
    EXPECT_EQ(ReadTextFile(IniPath()).find("open sesame"), std::string::npos);
    ReadServerSettings(store, settings, rows);
    // After reading back, the field holds the hash, and PasswordMatches has to work with both
    // forms.
    EXPECT_EQ(settings.Password, hash);
    EXPECT_TRUE(settings.PasswordMatches("open sesame"));
    EXPECT_FALSE(settings.PasswordMatches("open"));
    // The stored hash must not pass as the password, or reading the file would be enough to log
    // in.
    EXPECT_FALSE(settings.PasswordMatches(hash));

    // A hash is saved as it is, and no password stays none.
    WriteServerSettings(store, settings, rows);
    EXPECT_EQ(Value("Settings", "Password"), hash);
    // An empty password is written as an empty value and not as the hash of an empty text, which
    // would read back as a password being set.
    settings.Password.clear();
    WriteServerSettings(store, settings, rows);
    EXPECT_EQ(Value("Settings", "Password"), "");
    ReadServerSettings(store, settings, rows);
    EXPECT_FALSE(settings.HasPassword());
}

TEST(ServerSettings, NumbersOfTheFields)
{
    struct Case {
        std::string Text;
        int32_t Timeout;
        int32_t KeepOpenSeconds;
        int32_t LogSize;
        uint16_t CommandPort;
    };
    // Timeout, keep-open time and log size take zero, negative numbers and numbers above 65535 as
    // they are. The command port must lie between 1 and 65535, so "0", "-5" and "65536" give
    // 55555. A timeout without a number counts as 5000 here, not as the 3000 that reading or
    // saving puts in its place.
    const Case cases[] = {
        {"1000", 1000, 1000, 1000, 1000},
        {"0", 0, 0, 0, 55555},
        {"-5", -5, -5, -5, 55555},
        {"65535", 65535, 65535, 65535, 65535},
        {"65536", 65536, 65536, 65536, 55555},
        {"", 5000, 15, 2000, 55555},
        {"abc", 5000, 15, 2000, 55555},
    };
    for (const Case& c : cases) {
        TServerSettings settings;
        settings.Timeout = settings.KeepOpenTime = settings.LogSize = settings.CommandModePort = c.Text;
        EXPECT_EQ(settings.GetTimeout(), c.Timeout) << c.Text;
        EXPECT_EQ(settings.KeepOpenSeconds(), c.KeepOpenSeconds) << c.Text;
        EXPECT_EQ(settings.GetKeepOpenTime(), c.KeepOpenSeconds) << c.Text;
        EXPECT_EQ(settings.LogSizeLimit(), c.LogSize) << c.Text;
        EXPECT_EQ(settings.CommandPort(), c.CommandPort) << c.Text;
        // Switching keep-open off gives 0 whatever number the field holds. Until here the switch
        // was on by default, so both calls agreed.
        settings.KeepOpen = false;
        EXPECT_EQ(settings.GetKeepOpenTime(), 0) << c.Text;
    }
}

TEST(ServerSettings, SavedPortNames)
{
    // Blanks and tabs around the name are dropped and letters become capitals; then COM and digits
    // must be all there is. Other texts give an empty name. The name becomes a section heading in
    // the file, where a stray "]" would end the heading early.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "COM1"}, {" com3\t", "COM3"}, {"COM255", "COM255"}, {"COM123", "COM123"},
        {"XYZ", ""},      {"COM", ""},         {"COM1X", ""},         {"COM-1", ""},
        {"COM 1", ""},    {"", ""},            {"COM12]", ""},
    };
    for (const auto& [cell, name] : cases)
        EXPECT_EQ(SavedPortName(cell), name) << cell;
}

} // namespace
