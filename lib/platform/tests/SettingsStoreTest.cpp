/*
 * Checks how settings addressed by registry-style keys end up in ini files below a config folder
 * that belongs to the test. Each test creates its TTestConfigHome first, because the folder is
 * looked up when a store is opened. It then writes through a store and compares either the raw
 * file text or what the store or a second one reads back. The later tests cover the fallback to
 * defaults and saves that fail, after which the file on disk must be as it was.
 */
#include "Exception.h"
#include "SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const char* const kRalmoKey = "Software\\Tirax\\VarovUZA\\1.0";
const char* const kPortovaKey = "Software\\Tirax\\Portova\\1.0";

TEST(SettingsStore, MapsRegistryKeysToFiles)
{
    TTestConfigHome home;
    struct Case {
        const char* key;
        const char* file;
    };
    // The last part of the key becomes the file name and the parts before it become folders, so a
    // single part such as Suite gives Suite.ini directly in the Tirax folder. The second case
    // shows that a leading backslash and the letter case of the prefix do not matter.
    for (const Case& c : {Case{kRalmoKey, "VarovUZA/1.0.ini"}, {"\\SOFTWARE\\tirax\\Portova\\1.0", "Portova/1.0.ini"},
                          {"Software\\Tirax\\Suite", "Suite.ini"}}) {
        EXPECT_EQ(SettingsFileForKey(c.key), home.TiraxFolder() + "/" + c.file) << c.key;
    }
    // Refused are another vendor, a prefix with nothing after it, a step to the parent folder, a
    // slash inside a part, an empty part and a missing Software root. Accepting ".." or "/" would
    // let a key reach a file that belongs to another key or lies outside the folder.
    for (const char* bad : {"Software\\Other\\X", "Software\\Tirax", "Software\\Tirax\\", "Software\\Tirax\\..\\x",
                            "Software\\Tirax\\a/b", "Software\\Tirax\\\\x", "Tirax\\X"}) {
        EXPECT_THROW(SettingsFileForKey(bad), Exception) << bad;
    }

    // The folder is looked up at each open: each test has its own.
    TTestConfigHome other;
    EXPECT_EQ(TSettingsStore(kRalmoKey).FileName(), other.TiraxFolder() + "/VarovUZA/1.0.ini");
}

TEST(SettingsStore, SubkeysAreSectionsOfOneFile)
{
    TTestConfigHome home;
    TSettingsStore portova(kPortovaKey);
    portova.WriteString("Settings", "Ports", "COM1,COM2");
    portova.WriteInteger("Settings", "Timeout", 3000);
    portova.WriteBool("Settings", "KeepOpen", true);
    portova.WriteString("COM1", "BPS", "9600");
    portova.WriteString("COM2", "Description", "Link to \"north\" mast");
    portova.WriteString("settings", "TIMEOUT", "4000");  // same value, other letter case

    // The last write replaced the value in place: the spelling and position of the first write
    // stay, and only 3000 becomes 4000. Quotes inside a value are written as they are, and true is
    // stored as 1.
    EXPECT_EQ(ReadTextFile(home.TiraxFolder() + "/Portova/1.0.ini"),
              "[Settings]\nPorts=COM1,COM2\nTimeout=4000\nKeepOpen=1\n\n"
              "[COM1]\nBPS=9600\n\n"
              "[COM2]\nDescription=Link to \"north\" mast\n\n");

    // A second store sees every write at once, as the registry would.
    const TSettingsStore reader(kPortovaKey);
    EXPECT_EQ(reader.ReadInteger("SETTINGS", "timeout", 0), 4000);
    EXPECT_TRUE(reader.ReadBool("Settings", "KeepOpen", false));
    TStringList list;
    reader.ReadSections(list);
    EXPECT_EQ(list.CommaText(), "Settings,COM1,COM2");
    // The list still holds the section names here, so the single expected entry also shows that
    // the old content is replaced, not appended to.
    reader.ReadSection("com2", list);
    EXPECT_EQ(list.CommaText(), "Description");
    EXPECT_TRUE(reader.SectionExists("com1"));
    EXPECT_TRUE(reader.ValueExists("COM1", "bps"));
    EXPECT_FALSE(reader.ValueExists("COM1", "IPPort"));

    // COM1 loses its only value but remains as an empty section, while erasing COM2 removes the
    // section itself.
    portova.DeleteKey("COM1", "BPS");
    portova.EraseSection("COM2");
    portova.CreateSection("COM3");
    reader.ReadSections(list);
    EXPECT_EQ(list.CommaText(), "Settings,COM1,COM3");
    EXPECT_FALSE(reader.ValueExists("COM1", "BPS"));
}

TEST(SettingsStore, MissingOrBadValuesGiveTheDefaults)
{
    TTestConfigHome home;
    TSettingsStore ralmo(kRalmoKey);
    EXPECT_EQ(ralmo.ReadString("Preferences", "WorkingDir", "/opt/tirax"), "/opt/tirax");
    EXPECT_TRUE(ralmo.ReadBool("Preferences", "ShowModemNames", true));
    EXPECT_DOUBLE_EQ(ralmo.ReadFloat("Preferences", "LogDays", 7.0), 7.0);

    // The file changes behind the open store, which must pick up the new text at its next read.
    // "yes" is no valid boolean and "seven" no number, so both give the default, while 0x0F is
    // hexadecimal for 15.
    WriteTextFile(home.TiraxFolder() + "/VarovUZA/1.0.ini",
                  "[Preferences]\r\nShowModemNames=yes\r\nLogDays=seven\r\nKeepOpenTime=0x0F\r\n");
    // Asked with both defaults, since one call alone could not tell a parsed "yes" from the
    // fallback.
    EXPECT_TRUE(ralmo.ReadBool("Preferences", "ShowModemNames", true));
    EXPECT_FALSE(ralmo.ReadBool("Preferences", "ShowModemNames", false));
    EXPECT_DOUBLE_EQ(ralmo.ReadFloat("Preferences", "LogDays", 7.0), 7.0);
    EXPECT_EQ(ralmo.ReadInteger("preferences", "keepopentime", 0), 15);
    ralmo.WriteFloat("Preferences", "LogDays", 2.5);
    EXPECT_DOUBLE_EQ(ralmo.ReadFloat("Preferences", "LogDays", 7.0), 2.5);

    // Deleting what is not there creates no file.
    TSettingsStore empty("Software\\Tirax\\Nothing\\1.0");
    empty.DeleteKey("A", "b");
    empty.EraseSection("A");
    EXPECT_EQ(FolderListing(home.TiraxFolder()), "VarovUZA");
}

TEST(SettingsStore, FailedSavesKeepTheOldFile)
{
    TTestConfigHome home;
    TSettingsStore ralmo(kRalmoKey);
    ralmo.WriteString("Preferences", "WorkingDir", "/home/user/systems");
    const std::string path = ralmo.FileName();
    const std::string before = ReadTextFile(path);
    {
        // The limit holds for this block only, so it is gone before the file is compared.
        TFileSizeLimit limit(8);
        EXPECT_THROW(ralmo.WriteString("Preferences", "SystemFilename", "/home/user/systems/plant.xml"), Exception);
    }
    EXPECT_EQ(ReadTextFile(path), before);
    // A listing of just 1.0.ini shows that the failed save left no partial file beside it.
    EXPECT_EQ(FolderListing(home.TiraxFolder() + "/VarovUZA"), "1.0.ini");

    // The file holds one value per line, so a line break inside a value would split it; the write
    // is refused and the file stays unchanged.
    EXPECT_THROW(ralmo.WriteString("Preferences", "WorkingDir", "two\nlines"), Exception);
    EXPECT_EQ(ReadTextFile(path), before);

    // A settings path that is taken by a folder: the save fails with the path in its message.
    mkdir((home.TiraxFolder() + "/Portova").c_str(), 0700);
    mkdir((home.TiraxFolder() + "/Portova/1.0.ini").c_str(), 0700);
    try {
        TSettingsStore(kPortovaKey).WriteString("Settings", "Ports", "COM1");
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message.find("Portova/1.0.ini"), std::string::npos) << error.Message;
    }
    EXPECT_EQ(FolderListing(home.TiraxFolder() + "/Portova"), "1.0.ini");
}

} // namespace
