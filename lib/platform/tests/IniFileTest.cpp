/*
 * Runs TMemIniFile through its whole life: a text is parsed, read back through the typed readers,
 * changed, written out again, and loaded from and saved to disk. Most tests get a fresh object
 * from ModemIni, so one test's changes never reach another. The tests that need real paths work
 * inside a temporary folder of their own. Reads answer bad or missing values with the caller's
 * default, while refused writes and failed file access throw Exception.
 */
#include "Exception.h"
#include "IniFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Nearly every line is a parser case: mixed CRLF and LF endings, a key before any section, blanks
// around a name and its value, a repeated key, a line without an equals sign, and a section that
// comes back in other letters. The tests below expect the exact order and spelling, so a line
// added here also changes their expected lists.
const char* const kModemText =
    "; written by hand\r\n"
    "stray=before any section\r\n"
    "[Modem]\r\n"
    "  Name = Master Station  \r\n"
    "Online=1\n"
    "Hex=$1F\n"
    "Hex2=0x10\n"
    "Bad=12abc\n"
    "Empty=\n"
    "Flag=True\n"
    "Float=7.5\n"
    "BadFloat=7,5\n"
    "name=second of that name\n"
    "no equals sign\n"
    "[ Other ]\n"
    "When=01/31/24 07:05:09\n"
    "[MODEM]\n"
    "Extra=continues the first section\n";

// Builds the object from lines in memory and gives it no file name, so these tests touch no disk.
TMemIniFile ModemIni()
{
    TStringList lines;
    lines.SetText(kModemText);
    TMemIniFile ini;
    ini.SetStrings(lines);
    return ini;
}

std::vector<std::string> ItemsOf(const TStringList& list) { return {list.begin(), list.end()}; }

TEST(IniFile, FindsSectionsAndKeysIgnoringCase)
{
    const TMemIniFile ini = ModemIni();
    // The line is "  Name = Master Station  ": blanks around both key and value are dropped. The
    // later "name=second of that name" does not replace the first entry.
    EXPECT_EQ(ini.ReadString("MODEM", "NAME", "-"), "Master Station");
    EXPECT_EQ(ini.ReadString("other", "when", "-"), "01/31/24 07:05:09");
    EXPECT_EQ(ini.ReadString("modem", "extra", "-"), "continues the first section");
    EXPECT_EQ(ini.ReadString("Modem", "Empty", "-"), "");  // present but empty is not missing
    EXPECT_EQ(ini.ReadString("Modem", "Missing", "-"), "-");
    EXPECT_EQ(ini.ReadString("Nowhere", "Name", "-"), "-");
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_TRUE(ini.ValueExists("modem", "hex2"));
    EXPECT_FALSE(ini.ValueExists("Modem", "no equals sign"));

    TStringList list;
    ini.ReadSections(list);
    // The stray key before the first header creates no section, and [MODEM] is merged into
    // [Modem], which keeps its first spelling.
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"Modem", "Other"}));
    ini.ReadSection("modem", list);
    // The same list is reused, so each read must replace the old contents. The second "name" is
    // not listed again, and Extra from the continued section comes last.
    EXPECT_EQ(list.CommaText(), "Name,Online,Hex,Hex2,Bad,Empty,Flag,Float,BadFloat,Extra");
    ini.ReadSectionValues("Other", list);
    // The quotes come from CommaText, because the item contains a blank.
    EXPECT_EQ(list.CommaText(), "\"When=01/31/24 07:05:09\"");
}

TEST(IniFile, TypedReadsFallBackOnBadValues)
{
    const TMemIniFile ini = ModemIni();
    struct IntCase {
        const char* name;
        int32_t value;
    };
    // The default -5 appears nowhere in the text, so it shows clearly when a value was rejected.
    // $1F gives 1 * 16 + 15 = 31 and 0x10 gives 16, while 12abc is refused as a whole and not read
    // as 12.
    for (const IntCase& c : {IntCase{"Online", 1}, {"Hex", 31}, {"Hex2", 16}, {"Bad", -5}, {"Empty", -5},
                             {"Name", -5}, {"Missing", -5}}) {
        EXPECT_EQ(ini.ReadInteger("Modem", c.name, -5), c.value) << c.name;
    }
    struct BoolCase {
        const char* name;
        bool fallback;
        bool value;
    };
    // Booleans are read as numbers: $1F is not zero and so true. The word True is no number, so
    // Flag returns whichever default was passed, which is why it appears with both.
    for (const BoolCase& c : {BoolCase{"Online", false, true}, {"Hex", false, true}, {"Flag", false, false},
                              {"Flag", true, true}, {"Bad", true, true}, {"Empty", true, true}, {"Missing", false, false}}) {
        EXPECT_EQ(ini.ReadBool("Modem", c.name, c.fallback), c.value) << c.name << " default " << c.fallback;
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Modem", "Float", 0), 7.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Modem", "BadFloat", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Modem", "Empty", 7.0), 7.0);
    // The month comes first and the two-digit year 24 means 2024. A date-time is a day number plus
    // a fraction of a day, so date and time are simply added.
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("Other", "When", 0), EncodeDate(2024, 1, 31) + EncodeTime(7, 5, 9, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("Modem", "Name", 2.5), 2.5);
}

TEST(IniFile, WritesKeepOrderAndReplaceIgnoringCase)
{
    TMemIniFile ini = ModemIni();
    // Replacing a value keeps the key's place and its old spelling: the output below says When,
    // not WHEN.
    ini.WriteString("other", "WHEN", "later");
    ini.WriteInteger("Other", "Count", -3);
    ini.WriteBool("New", "On", true);
    ini.WriteFloat("New", "Days", 7.0);
    ini.DeleteKey("MODEM", "Flag");
    // Deleting a key or a section that does not exist is no error.
    ini.DeleteKey("Modem", "missing");
    ini.EraseSection("modem");
    ini.EraseSection("missing");
    TStringList lines;
    ini.GetStrings(lines);
    // A blank line follows each section, the last one too. True is written as 1 and 7.0 as 7,
    // which the typed readers can read back.
    EXPECT_EQ(lines.Text(), "[Other]\r\nWhen=later\r\nCount=-3\r\n\r\n[New]\r\nOn=1\r\nDays=7\r\n\r\n");
    EXPECT_FALSE(ini.SectionExists("Modem"));
}

TEST(IniFile, RefusesTextsThatWouldBreakTheFile)
{
    TMemIniFile ini;
    // Each row is section, key, value. A line break would start a new line in the file, an equals
    // sign in the key would move the split, and a key starting with ; or [ would be read back as a
    // comment or a header.
    const std::string bad[][3] = {
        {"S", "Key", "two\nlines"}, {"S", "Key", "cr\rhere"}, {"S\n[x]", "Key", "v"}, {"S", "a=b", "v"},
        {"S", "", "v"},             {"S", ";Key", "v"},       {"S", "[Key]", "v"},
    };
    for (const auto& b : bad) {
        EXPECT_THROW(ini.WriteString(b[0], b[1], b[2]), Exception) << b[1] << "=" << b[2];
    }
    TStringList sections;
    // A refused write must not leave an empty section S behind.
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
}

TEST(IniFile, LoadsAndSavesFiles)
{
    TTempFolder folder;
    const std::string path = folder.File("modem.ini");
    EXPECT_EQ(TMemIniFile(path).SectionExists("Modem"), false);  // a missing file is empty

    // A UTF-8 byte-order mark, as Windows editors write it, is no part of the first section.
    WriteTextFile(path, "\xEF\xBB\xBF" + std::string(kModemText));
    EXPECT_EQ(TMemIniFile(path).ReadString("Modem", "Name", ""), "Master Station");

    WriteTextFile(path, kModemText);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Modem", "Name", ""), "Master Station");
    ini.EraseSection("Modem");
    ini.WriteString("Other", "When", "now");
    ini.UpdateFile();
    // The saved file has plain LF line ends, unlike the CRLF that Text() gives for the lines of
    // GetStrings.
    EXPECT_EQ(ReadTextFile(path), "[Other]\nWhen=now\n\n");

    // An in-memory file named after an imported file never touches that file.
    TMemIniFile imported;
    imported.Rename(folder.File("imported.vrs"), false);
    TStringList lines;
    lines.SetText("[SYSTEM]\nName=Plant\n");
    imported.SetStrings(lines);
    EXPECT_EQ(imported.ReadString("system", "name", ""), "Plant");
    EXPECT_EQ(imported.FileName(), folder.File("imported.vrs"));
}

TEST(IniFile, ReportsFilesThatCannotBeReadOrSaved)
{
    TTempFolder folder;
    // A folder in the file's place makes both reading and saving fail even for root, whom
    // permission bits would not stop.
    mkdir(folder.File("folder.ini").c_str(), 0700);
    EXPECT_THROW(TMemIniFile{folder.File("folder.ini")}, Exception);

    TMemIniFile ini;
    ini.WriteString("A", "x", "1");
    EXPECT_THROW(ini.UpdateFile(), Exception);  // no file name
    // The rename itself must succeed although the name belongs to a folder; the error is due only
    // at UpdateFile.
    ini.Rename(folder.File("folder.ini"), false);
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message.find(folder.File("folder.ini")), std::string::npos) << error.Message;
    }
    // A failed save must leave no half-written or temporary file beside the target.
    EXPECT_EQ(FolderListing(folder.Path()), "folder.ini");
}

} // namespace
