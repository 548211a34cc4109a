#include "KYVFilterFile.h"

#include "Exception.h"
#include "FileSizeLimit.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "TraceCapture.h"
#include "support/FilterChecks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string kFixtures = std::string(TIRAX_TEST_SOURCE_DIR) + "/tests/fixtures/filters/";

TKYVFilterLine Line(const char* type, int number, uint8_t position, std::vector<uint8_t> values)
{
    TKYVFilterLine line;
    line.SetType(type, number);
    line.SetPosition(position);
    if (!values.empty())
        line.SetValue1(values[0]);
    if (values.size() > 1)
        line.SetValue2(values[1]);
    line.SetValueCount(static_cast<uint8_t>(values.size()));
    return line;
}

// A filter using every field, different for each seed.
std::unique_ptr<TKYVFilter> RichFilter(int seed)
{
    auto filter = std::make_unique<TKYVFilter>();
    filter->SetId(seed * 11);
    filter->SetName("F\xE9ltro #" + std::to_string(seed) + " <a&b>");
    filter->FrameLength = 20 + seed;
    filter->ClearAttributes();
    filter->SetAttribute(0x2, 1);
    filter->SetAttribute(static_cast<uint16_t>(0x100 << (seed % 2)), 1);
    filter->SetAttribute(0x8000, 1);
    filter->SetMaxLen(static_cast<uint16_t>(1000 + seed));
    filter->SetSendTo(static_cast<uint16_t>(0xFF00 + seed));
    filter->SetOffset(static_cast<int8_t>(-seed));
    filter->SetDiscard(static_cast<uint8_t>(250 - seed));
    filter->SetEndCharCount(2);
    filter->SetEndChar(0, 0x0D);
    filter->SetEndChar(1, static_cast<uint8_t>(0x80 + seed));
    filter->SetDiscardFromStart(static_cast<uint8_t>(seed));
    filter->Extension[5] = 0xFE;
    filter->AddLine(Line("length", 2, static_cast<uint8_t>(9 + seed), {}));
    filter->AddLine(Line("addr", 1, 3, {static_cast<uint8_t>(seed)}));
    filter->AddLine(Line("start", 1, 0, {0x02, 0xF0}));
    return filter;
}

std::unique_ptr<TKYVFilterSet> SetOf(const std::string& name, uint8_t kinds, std::vector<int> seeds)
{
    auto set = std::make_unique<TKYVFilterSet>();
    set->Name = name;
    set->EntryKind = kinds & 1;
    set->DisplayFormat = kinds % 3;
    for (int seed : seeds)
        set->AddFilter(RichFilter(seed));
    return set;
}

void ExpectSameFile(const TKYVFilterFile& actual, const TKYVFilterFile& expected)
{
    EXPECT_EQ(actual.Comment, expected.Comment);
    ASSERT_EQ(actual.GetSetCount(), expected.GetSetCount());
    for (int s = 0; s < expected.GetSetCount(); ++s)
        ExpectSameSet(*actual.GetSet(s), *expected.GetSet(s), TFrameLengths::Compared);
}

// Three sets (two, none and three filters) and a comment with characters XML reserves.
std::unique_ptr<TKYVFilterFile> SampleFile(const std::string& comment)
{
    auto file = std::make_unique<TKYVFilterFile>();
    file->Comment = comment;
    file->AddSet(SetOf("Modbus \"RTU\"", 0, {1, 2}));
    file->AddSet(SetOf("Empty", 1, {}));
    file->AddSet(SetOf("Pelko", 2, {3, 4, 5}));
    return file;
}

class FilterFiles : public testing::Test {
protected:
    std::shared_ptr<ScriptedUserInteraction> ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed{ui};
    TTempFolder folder;

    // Writes the file's text under name and loads it into a new file object.
    std::unique_ptr<TKYVFilterFile> WriteAndLoad(const TKYVFilterFile& file, const std::string& name)
    {
        folder.WriteFile(name, file.GetText());
        auto loaded = std::make_unique<TKYVFilterFile>();
        EXPECT_TRUE(loaded->LoadFromFile(folder.File(name)));
        return loaded;
    }
};

TEST_F(FilterFiles, SeveralSetsWrittenAndReadBackFieldByField)
{
    const auto written = SampleFile("Plant <3> & \xB5-controllers");
    const auto loaded = WriteAndLoad(*written, "plant.xml");
    ExpectSameFile(*loaded, *written);
    EXPECT_EQ(loaded->GetText(), written->GetText());
    EXPECT_FALSE(loaded->IsModified());
    EXPECT_EQ(loaded->GetPath(), folder.File("plant.xml"));
    EXPECT_EQ(loaded->GetDirectory(), folder.Path() + "/");
    EXPECT_EQ(loaded->GetCaption(), "plant.xml");
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(FilterFiles, FileText)
{
    TKYVFilterFile file;
    EXPECT_EQ(file.GetText(), "\r\n<PacketFilterFile>\r\n<Comment></Comment>\r\n\r\n</PacketFilterFile>");
    file.Comment = "a<b>&c \"d\"";
    file.AddSet(std::make_unique<TKYVFilterSet>());
    EXPECT_EQ(file.GetHeadText(), "\r\n<PacketFilterFile>\r\n<Comment>a&lt;b&gt;&amp;c \"d\"</Comment>\r\n");
    EXPECT_EQ(file.GetTailText(), "\r\n</PacketFilterFile>");
    EXPECT_EQ(file.GetText(), file.GetHeadText() + file.GetSet(0)->GetText() + file.GetTailText());
    // A file that was never loaded has nowhere to go.
    EXPECT_TRUE(file.IsModified());
    EXPECT_FALSE(file.SaveToFile());
    EXPECT_TRUE(file.IsModified());
}

TEST_F(FilterFiles, TextsReadBackUnchanged)
{
    for (const std::string text : {" padded ", "   ", "two\r\nlines\ttab", "caf\xE9", "", "x]]>y"}) {
        SCOPED_TRACE(text);
        TKYVFilterFile file;
        file.Comment = text;
        file.AddSet(SetOf(text, 0, {1}))->GetFilter(0)->SetName(text);
        TKYVFilterFile again;
        ASSERT_TRUE(again.LoadFromText(file.GetText()));
        ExpectSameFile(again, file);
        EXPECT_EQ(again.GetText(), file.GetText());
    }
}

TEST_F(FilterFiles, FolderIsLoadedListedChangedAndSaved)
{
    folder.WriteFile("b.xml", SampleFile("B")->GetText());
    folder.WriteFile("A.XML", SampleFile("A")->GetText());
    folder.WriteFile("notes.txt", SampleFile("not *.xml")->GetText());
    folder.WriteFile("broken.xml", "<PacketFilterFile><Comment>x</PacketFilterFile>");
    folder.WriteFile("other.xml", "<?xml version='1.0'?><Settings><PacketFilterFile/></Settings>");
    folder.WriteFile("bad.xml", "<PacketFilterFile><PacketFilterSet name='n' format='byte'/></PacketFilterFile>");
    std::filesystem::create_directory(folder.File("dir.xml"));

    TKYVFilterFileCollection collection;
    collection.LoadDirectory(folder.Path() + "/");
    ASSERT_EQ(collection.GetFileCount(), 2);
    EXPECT_EQ(collection.GetFile(0)->GetCaption(), "A.XML");
    EXPECT_EQ(collection.GetFile(1)->GetCaption(), "b.xml");
    EXPECT_EQ(collection.GetFile(2), nullptr);
    EXPECT_FALSE(collection.IsModified());
    // Only the filter file whose content cannot be read is reported.
    ASSERT_EQ(ui->Texts().size(), 1u);
    EXPECT_EQ(ui->Texts()[0], "Something wrong with the XML file: " + folder.File("bad.xml") + "\r\nAttribute entry is missing in PacketFilterSet");

    TKYVFilterFile& b = *collection.GetFile(1);
    b.GetSet(2)->GetFilter(1)->SetName("renamed");
    b.GetSet(0)->EntryKind = 1;
    b.RemoveSet(b.GetSet(1));
    b.Comment = "changed";
    EXPECT_TRUE(b.IsModified());
    EXPECT_TRUE(collection.IsModified());
    EXPECT_EQ(b.GetCaption(), "b.xml *");
    ASSERT_TRUE(b.SaveToFile());
    EXPECT_FALSE(collection.IsModified());
    EXPECT_EQ(b.GetCaption(), "b.xml");
    EXPECT_EQ(folder.ReadFile("b.xml"), b.GetText());

    TKYVFilterFileCollection reloaded;
    reloaded.LoadDirectory(folder.Path()); // a folder without its trailing '/' is taken too
    ASSERT_EQ(reloaded.GetFileCount(), 2);
    ExpectSameFile(*reloaded.GetFile(1), b);
    ExpectSameFile(*reloaded.GetFile(0), *collection.GetFile(0));
    EXPECT_EQ(FolderListing(folder.Path()), "A.XML b.xml bad.xml broken.xml dir.xml notes.txt other.xml");
}

// Loading a folder must never wait on an entry that is not a file: a FIFO would block for ever.
TEST_F(FilterFiles, FolderSkipsFifosAndFoldersNamedXmlWithATrace)
{
    folder.WriteFile("a.xml", SampleFile("A")->GetText());
    ASSERT_EQ(mkfifo(folder.File("b.xml").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("c.xml"));
    folder.WriteFile("d.xml", SampleFile("D")->GetText());

    TraceCapture trace;
    TKYVFilterFileCollection collection;
    collection.LoadDirectory(folder.Path() + "/");
    const std::string traced = trace.Take();
    ASSERT_EQ(collection.GetFileCount(), 2);
    EXPECT_EQ(collection.GetFile(0)->GetCaption(), "a.xml");
    EXPECT_EQ(collection.GetFile(1)->GetCaption(), "d.xml");
    EXPECT_NE(traced.find("Cannot read " + folder.File("b.xml") + ": not a regular file"), std::string::npos) << traced;
    EXPECT_NE(traced.find("Cannot read " + folder.File("c.xml") + ": it is a folder"), std::string::npos) << traced;
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(FilterFiles, FolderWithoutFilterFilesKeepsTheCollection)
{
    folder.WriteFile("a.xml", SampleFile("A")->GetText());
    TKYVFilterFileCollection collection;
    collection.LoadDirectory(folder.Path() + "/");
    ASSERT_EQ(collection.GetFileCount(), 1);

    TTempFolder other;
    other.WriteFile("readme.txt", "no filters here");
    collection.LoadDirectory(other.Path() + "/");
    collection.LoadDirectory(other.Path() + "/missing/");
    collection.LoadDirectory("");
    EXPECT_EQ(collection.GetFileCount(), 1);

    // A folder that has "*.xml" names but no filter file empties it.
    other.WriteFile("broken.xml", "<");
    collection.LoadDirectory(other.Path() + "\\");
    EXPECT_EQ(collection.GetFileCount(), 0);
    EXPECT_TRUE(ui->Calls().empty());
}

// A damaged file is left out of the collection and left alone on disk, but named with its first
// damage each time the folder is read; XML of another kind is no filter file and goes unnamed.
TEST_F(FilterFiles, FilesLeftOutAreNamedWithTheirFirstDamage)
{
    const std::string head = "<PacketFilterFile>\r\n<Comment>c</Comment>\r\n";
    const std::string set = "<PacketFilterSet name=\"a\" format=\"byte\" entry=\"decimal\">\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string reason; // "" when the file is not named
    };
    const std::vector<Case> cases = {
        {"a-cut-in-a-tag.xml", head + set + "<PacketFil",
         "line 4 of 4, where the file ends: Error parsing start element tag"},
        {"b-cut-after-a-set.xml", head + set + "</PacketFilterSet>\r\n",
         "line 4 of 4, where the file ends: Start-end tags mismatch"},
        {"c-cut-in-the-header.xml", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE PacketFilterFile [\r\n<!ELEMENT Com",
         "line 3 of 3, where the file ends: Error parsing document type declaration"},
        {"d-wrong-end-tag.xml", head + set + "</PacketFilterFile>\r\n</PacketFilterSet>",
         "line 4 of 5: Start-end tags mismatch"},
        {"e-empty.xml", "", "the file is empty"},
        {"f-no-entry.xml", head + "<PacketFilterSet name=\"a\" format=\"byte\"/>\r\n</PacketFilterFile>",
         "Attribute entry is missing in PacketFilterSet"},
        {"g-other-kind.xml", "<Settings><Value/></Settings>", ""},
        {"h-whole.xml", head + set + "</PacketFilterSet>\r\n</PacketFilterFile>", ""},
    };
    const auto named = [](const std::vector<TLeftOutFilterFile>& files) {
        std::vector<std::string> texts;
        for (const TLeftOutFilterFile& file : files)
            texts.push_back(file.FileName + ": " + file.Reason);
        return texts;
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        folder.WriteFile(c.name, c.text);
        if (!c.reason.empty())
            expected.push_back(std::string(c.name) + ": " + c.reason);
    }
    std::filesystem::create_directory(folder.File("i-folder.xml"));
    expected.push_back("i-folder.xml: Cannot read " + folder.File("i-folder.xml") + ": it is a folder");

    TKYVFilterFileCollection collection;
    for (int read = 0; read < 2; ++read) {
        collection.LoadDirectory(folder.Path() + "/");
        ASSERT_EQ(collection.GetFileCount(), 1);
        EXPECT_EQ(collection.GetFile(0)->GetFileName(), "h-whole.xml");
        EXPECT_EQ(named(collection.GetLeftOut()), expected);
    }
    for (const Case& c : cases)
        EXPECT_EQ(folder.ReadFile(c.name), c.text) << c.name;
    // The file whose content fails has its message box as well, once per reading.
    EXPECT_EQ(ui->Texts().size(), 2u);

    // Mended, a file is read; a folder without "*.xml" names leaves nothing named.
    folder.WriteFile("a-cut-in-a-tag.xml", cases.back().text);
    collection.LoadDirectory(folder.Path() + "/");
    EXPECT_EQ(collection.GetFileCount(), 2);
    EXPECT_EQ(named(collection.GetLeftOut()), std::vector<std::string>(expected.begin() + 1, expected.end()));
    TTempFolder empty;
    collection.LoadDirectory(empty.Path() + "/");
    EXPECT_TRUE(collection.GetLeftOut().empty());
}

TEST_F(FilterFiles, HeaderOfTheEditorTemplateIsDroppedOnWriting)
{
    TKYVFilterFile file;
    ASSERT_TRUE(file.LoadFromFile(kFixtures + "Serial.xml"));
    EXPECT_EQ(file.Comment, "Serial protocols of the plant");
    ASSERT_EQ(file.GetSetCount(), 1);
    ASSERT_EQ(file.GetSet(0)->GetFilterCount(), 1);
    EXPECT_EQ(file.GetSet(0)->GetFilter(0)->GetMaxLen(), 256);
    EXPECT_EQ(file.GetSet(0)->GetAddressLineCount(), 1);
    EXPECT_EQ(file.GetText().rfind("\r\n<PacketFilterFile>\r\n<Comment>Serial protocols of the plant</Comment>\r\n", 0), 0u);
    EXPECT_FALSE(file.IsModified());

    TKYVFilterFile fresh;
    ASSERT_TRUE(fresh.LoadFromFile(kFixtures + "NewFilterFile1.xml"));
    EXPECT_EQ(fresh.Comment, "");
    EXPECT_EQ(fresh.GetSetCount(), 0);
    EXPECT_EQ(fresh.GetText(), "\r\n<PacketFilterFile>\r\n<Comment></Comment>\r\n\r\n</PacketFilterFile>");
}

TEST_F(FilterFiles, FilesThatAreNoFilterFilesGiveFalseSilently)
{
    folder.WriteFile("broken.xml", "<PacketFilterFile>");
    folder.WriteFile("other.xml", "<Other/>");
    folder.WriteFile("empty.xml", "");
    for (const char* name : {"missing.xml", "broken.xml", "other.xml", "empty.xml"}) {
        SCOPED_TRACE(name);
        TKYVFilterFile file;
        EXPECT_FALSE(file.LoadFromFile(folder.File(name)));
        EXPECT_EQ(file.GetPath(), "");
    }
    EXPECT_TRUE(ui->Calls().empty());
    TKYVFilterFile file;
    EXPECT_THROW(file.LoadFromText("<PacketFilterFile>"), Exception);
    EXPECT_FALSE(file.LoadFromText("<Other/>"));
}

// Text inside elements is gathered from any depth without using the stack per level, so that a
// hostile file cannot overflow it.
TEST_F(FilterFiles, DeeplyNestedTextIsGatheredInDocumentOrder)
{
    constexpr int kDepth = 200000;
    std::string comment;
    for (int i = 0; i < kDepth; ++i)
        comment += "<i>" + std::string(i % 1000 == 0 ? "x" : "");
    comment += "<![CDATA[<mid>]]>";
    for (int i = 0; i < kDepth; ++i)
        comment += "</i>";
    TKYVFilterFile file;
    ASSERT_TRUE(file.LoadFromText("<PacketFilterFile><Comment>a" + comment + "<!--no-->b</Comment></PacketFilterFile>"));
    EXPECT_EQ(file.Comment, "a" + std::string(kDepth / 1000, 'x') + "<mid>b");
}

TEST_F(FilterFiles, AFailedSaveKeepsTheOldFileAndStaysModified)
{
    const auto loaded = WriteAndLoad(*SampleFile("old"), "a.xml");
    const std::string old = folder.ReadFile("a.xml");
    loaded->Comment = std::string(old.size() * 2, 'x');
    {
        const TFileSizeLimit fullDisk(old.size());
        EXPECT_FALSE(loaded->SaveToFile());
    }
    EXPECT_EQ(folder.ReadFile("a.xml"), old);
    EXPECT_TRUE(loaded->IsModified());
    EXPECT_EQ(FolderListing(folder.Path()), "a.xml");
    EXPECT_TRUE(ui->Calls().empty());

    chmod(folder.File("a.xml").c_str(), 0444);
    EXPECT_FALSE(loaded->SaveToFile());
    EXPECT_EQ(ui->Texts(), std::vector<std::string>{"File is write protected"});
    EXPECT_EQ(folder.ReadFile("a.xml"), old);
    EXPECT_TRUE(loaded->IsModified());
}

TEST_F(FilterFiles, RenameStaysInTheFolderAndReplacesNothing)
{
    const auto file = WriteAndLoad(*SampleFile("a"), "a.xml");
    folder.WriteFile("taken.xml", "keep me");
    for (const char* name : {"", ".", "..", "sub/b.xml", "../b.xml", "/tmp/b.xml", "taken.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(file->Rename(name));
        EXPECT_EQ(file->GetPath(), folder.File("a.xml"));
    }
    EXPECT_FALSE(file->Rename(std::string("b\0/x", 4)));
    EXPECT_EQ(folder.ReadFile("taken.xml"), "keep me");
    EXPECT_TRUE(file->Rename("a.xml"));
    EXPECT_TRUE(file->Rename("b.xml"));
    EXPECT_EQ(file->GetPath(), folder.File("b.xml"));
    EXPECT_EQ(FolderListing(folder.Path()), "b.xml taken.xml");
    file->Comment = "new";
    EXPECT_EQ(file->GetCaption(), "b.xml *");
    ASSERT_TRUE(file->SaveToFile());
    EXPECT_EQ(folder.ReadFile("b.xml"), file->GetText());
}

TEST_F(FilterFiles, SetsAreOwnedAndRemovedOnlyWhenPresent)
{
    TKYVFilterFile file;
    TKYVFilterSet* first = file.AddSet(std::make_unique<TKYVFilterSet>());
    file.AddSet(std::make_unique<TKYVFilterSet>())->Name = "second";
    const TKYVFilterSet stranger;
    file.RemoveSet(&stranger);
    EXPECT_EQ(file.GetSetCount(), 2);
    file.RemoveSet(first);
    ASSERT_EQ(file.GetSetCount(), 1);
    EXPECT_EQ(file.GetSet(0)->Name, "second");
    EXPECT_EQ(file.GetSet(1), nullptr);
    EXPECT_EQ(file.GetSet(-1), nullptr);
}

} // namespace
