#include "RegEdit.h"

#include "SettingsStore.h"
#include "SysUtils.h"
#include "TestFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The settings of Portova/1.0.ini: the key "Software\Tirax\Portova\1.0" with the subkeys
// Settings, A and B.
const std::string Key = "Software\\Tirax\\Portova\\1.0";
const std::string Settings = Key + "\\Settings";

class RegEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteTextFile(home_.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\nCount=7\nName=Portova\nBroken=seven\n\n[A]\nPort=COM1\nSpeed=9600\n\n"
                      "[B]\nPort=COM2\nSpeed=115200\n\n[C]\n");
    }

    TTestConfigHome home_;
    TRegEdit reg_;
};

TEST_F(RegEditTest, KeysExistAsFilesOrSections)
{
    const struct {
        std::string Key;
        HKEY Root;
        bool Exists;
    } cases[] = {
        {Key, 0, true},                                   // the file Portova/1.0.ini
        {Settings, 0, true},                              // its section [Settings]
        {Key + "\\C", HKEY_CURRENT_USER, true},           // an empty section
        {"\\software\\TIRAX\\Portova\\1.0\\A\\", 0, true}, // leading and trailing backslash, letter case
        {Key + "\\Missing", 0, false},
        {"Software\\Tirax\\Portova\\2.0", 0, false},
        {Settings, HKEY_LOCAL_MACHINE, false},            // only the current user's settings
        {"Software\\Other\\Portova\\1.0\\Settings", 0, false},
        {"Software\\Tirax", 0, false},
        {"Software\\Tirax\\..\\1.0\\Settings", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg_.KeyExists(c.Key, c.Root), c.Exists) << c.Key << " root " << c.Root;
}

TEST_F(RegEditTest, ReadsIntegersAndValues)
{
    EXPECT_EQ(reg_.GetValueInt(Settings, "Count"), 7);
    EXPECT_TRUE(reg_.ValueExists(Settings, "count"));
    EXPECT_FALSE(reg_.ValueExists(Settings, "Missing"));
    EXPECT_FALSE(reg_.ValueExists(Key + "\\Missing", "Count"));
    EXPECT_FALSE(reg_.ValueExists(Settings, "Count", HKEY_LOCAL_MACHINE));

    // A key that does not exist reads as 0 without an error.
    EXPECT_EQ(reg_.GetValueInt(Key + "\\Missing", "Count"), 0);
    EXPECT_EQ(reg_.GetValueInt("Software\\Elsewhere\\Settings", "Count"), 0);
    EXPECT_EQ(reg_.GetValueInt(Settings, "Count", HKEY_USERS), 0);

    // A missing value or one that holds no integer raises.
    EXPECT_THROW(reg_.GetValueInt(Settings, "Missing"), ERegistryException);
    EXPECT_THROW(reg_.GetValueInt(Settings, "Broken"), ERegistryException);
    EXPECT_THROW(reg_.GetValueInt(Key, "Count"), ERegistryException); // the file itself holds no values
}

TEST_F(RegEditTest, WrittenValuesReadBackThroughTheStore)
{
    reg_.SetValueInt(Settings, "Count", -42);
    reg_.SetValueStr(Settings, "Title", "Serial server");
    reg_.SetValueBool(Settings, "Hidden", true);
    reg_.SetValueBool(Settings, "Minimized", false);

    const TSettingsStore store(Key);
    EXPECT_EQ(store.ReadInteger("Settings", "Count", 0), -42);
    EXPECT_EQ(store.ReadString("Settings", "Title", ""), "Serial server");
    EXPECT_EQ(store.ReadString("Settings", "Hidden", ""), "1");
    EXPECT_EQ(store.ReadString("Settings", "Minimized", ""), "0");
    EXPECT_TRUE(store.ReadBool("Settings", "Hidden", false));
    EXPECT_EQ(reg_.GetValueInt(Settings, "Hidden"), 1);
    // Other values of the file stay.
    EXPECT_EQ(store.ReadString("A", "Port", ""), "COM1");
}

TEST_F(RegEditTest, WritingIntoAKeyThatDoesNotExistRaisesAndCreatesNothing)
{
    const std::string before = ReadTextFile(home_.TiraxFolder() + "/Portova/1.0.ini");
    EXPECT_THROW(reg_.SetValueInt(Key + "\\Missing", "Count", 1), ERegistryException);
    EXPECT_THROW(reg_.SetValueStr(Settings, "Title", "x", HKEY_LOCAL_MACHINE), ERegistryException);
    EXPECT_THROW(reg_.SetValueBool("Software\\Other\\Settings", "On", true), ERegistryException);
    EXPECT_THROW(reg_.SetValueInt("Software\\Tirax\\Portova", "Count", 1), ERegistryException);
    EXPECT_EQ(ReadTextFile(home_.TiraxFolder() + "/Portova/1.0.ini"), before);
    EXPECT_FALSE(reg_.KeyExists(Key + "\\Missing"));
    EXPECT_EQ(FolderListing(home_.TiraxFolder()), "Portova");
}

TEST_F(RegEditTest, FindsTheFirstSubkeyHoldingAValue)
{
    const struct {
        const char* Name;
        const char* Wanted;
        bool Numeric;
        const char* Found;
    } cases[] = {
        {"Port", "COM2", false, "B"},
        {"Port", "com2", false, "0"}, // letter case counts
        {"Port", "COM1", false, "A"},
        {"Speed", "115200", true, "B"},
        {"Speed", "$2580", true, "A"}, // 9600 as an integer
        {"Speed", "09600", false, "0"},
        {"Missing", "1", true, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg_.GetKeyName(Key, c.Name, c.Wanted, c.Numeric), c.Found) << c.Name << " " << c.Wanted;

    EXPECT_EQ(reg_.GetKeyName(Key + "\\Missing", "Port", "COM1", false), "0");
    EXPECT_EQ(reg_.GetKeyName(Key, "Port", "COM1", false, HKEY_LOCAL_MACHINE), "0");
    // Compared as integers, a wanted text or a value that is no integer raises.
    EXPECT_THROW(reg_.GetKeyName(Key, "Speed", "fast", true), EConvertError);
    EXPECT_THROW(reg_.GetKeyName(Key, "Port", "1", true), ERegistryException);
}

TEST_F(RegEditTest, CreatesAndDeletesKeys)
{
    const TSettingsStore store(Key);
    EXPECT_TRUE(reg_.CreateKey(Key, "COM3"));
    EXPECT_TRUE(reg_.KeyExists(Key + "\\COM3"));
    EXPECT_TRUE(store.SectionExists("COM3"));
    reg_.SetValueInt(Key + "\\COM3", "Speed", 4800);

    // An existing key stays as it was.
    EXPECT_TRUE(reg_.CreateKey(Key, "A"));
    EXPECT_EQ(store.ReadString("A", "Port", ""), "COM1");

    // A new file for a new key path.
    EXPECT_TRUE(reg_.CreateKey("Software\\Tirax\\Ralmo\\2.0", "Preferences"));
    EXPECT_TRUE(reg_.KeyExists("Software\\Tirax\\Ralmo\\2.0\\Preferences"));
    EXPECT_TRUE(reg_.KeyExists("Software\\Tirax\\Ralmo\\2.0"));

    EXPECT_TRUE(reg_.DeleteKey(Key, "COM3"));
    EXPECT_FALSE(reg_.KeyExists(Key + "\\COM3"));
    EXPECT_FALSE(store.ValueExists("COM3", "Speed"));
    EXPECT_FALSE(reg_.DeleteKey(Key, "COM3"));

    const struct {
        std::string Key;
        std::string Subkey;
        HKEY Root;
    } refused[] = {
        {Key, "COM4", HKEY_LOCAL_MACHINE},
        {"Software\\Other", "COM4", 0},
        {"Software\\Tirax", "Portova", 0}, // no file holds it
        {Key, "a/b", 0},
        {Key, "..", 0},
        {Key, "line\nbreak", 0},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(reg_.CreateKey(r.Key, r.Subkey, r.Root)) << r.Subkey;
        EXPECT_FALSE(reg_.DeleteKey(r.Key, r.Subkey, r.Root)) << r.Subkey;
    }
    EXPECT_FALSE(reg_.DeleteKey(Settings, "A", HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(store.SectionExists("Settings"));
}

TEST_F(RegEditTest, DeletedKeyGoesWithItsSubkeys)
{
    // Key holds Settings, A, B and C; A has a subkey of its own one level further down.
    WriteTextFile(home_.TiraxFolder() + "/Portova.ini", "[1.0]\nInstalled=1\n");
    EXPECT_TRUE(reg_.CreateKey(Key + "\\A", "Deep"));
    reg_.SetValueInt(Key + "\\A\\Deep", "Speed", 4800);
    ASSERT_TRUE(reg_.KeyExists(Key + "\\A\\Deep"));

    const struct {
        std::string Parent;
        std::string Subkey;
    } cases[] = {
        {Key, "A"},                    // a section with a subkey in the folder beside the file
        {"Software\\Tirax\\Portova", "1.0"}, // a section of Portova.ini and the whole Portova/1.0.ini
    };
    for (const auto& c : cases) {
        const std::string deleted = c.Parent + "\\" + c.Subkey;
        EXPECT_TRUE(reg_.DeleteKey(c.Parent, c.Subkey)) << deleted;
        EXPECT_FALSE(reg_.KeyExists(deleted)) << deleted;
        EXPECT_FALSE(reg_.DeleteKey(c.Parent, c.Subkey)) << deleted;
    }
    EXPECT_FALSE(reg_.KeyExists(Key + "\\A\\Deep"));
    EXPECT_FALSE(reg_.KeyExists(Settings));
    EXPECT_FALSE(std::filesystem::exists(home_.TiraxFolder() + "/Portova/1.0"));
    EXPECT_TRUE(reg_.KeyExists("Software\\Tirax\\Portova"));
}

TEST_F(RegEditTest, DeletesValuesOfExistingKeys)
{
    EXPECT_TRUE(reg_.DeleteValue(Settings, "Name"));
    EXPECT_FALSE(reg_.ValueExists(Settings, "Name"));
    EXPECT_TRUE(reg_.ValueExists(Settings, "Count"));
    // A missing value in an existing key gives true; a missing key false.
    EXPECT_TRUE(reg_.DeleteValue(Settings, "Name"));
    EXPECT_FALSE(reg_.DeleteValue(Key + "\\Missing", "Name"));
    EXPECT_FALSE(reg_.DeleteValue(Settings, "Count", HKEY_CLASSES_ROOT));
    EXPECT_TRUE(reg_.ValueExists(Settings, "Count"));
}

TEST_F(RegEditTest, SettingsFileThatCannotBeReadRaises)
{
    const std::string file = home_.TiraxFolder() + "/Portova/1.0.ini";
    std::filesystem::remove(file);
    std::filesystem::create_directory(file); // exists, but no file can be read there
    // Never taken for a missing key: a later write could replace what is there.
    EXPECT_THROW(reg_.GetValueInt(Settings, "Count"), Exception);
    EXPECT_THROW(reg_.SetValueInt(Settings, "Count", 1), Exception);
    EXPECT_FALSE(reg_.CreateKey(Key, "COM5"));
}

} // namespace
