/*
 * Loads identifier definition files into a TVarovUzaBase and checks what its three parts,
 * FileInfo, Values and Errors, hold afterwards. Text made by the fixture helpers is written to the
 * test's folder and read through bLoadFile, so it takes the same path as a real file. Loading
 * needs the header, then the definitions, then the errors, and stops at the first broken place
 * while keeping what came before. The last tests pass the shipped file through the Protector
 * container and check where its key comes from.
 */
#include "VarovUzaBase.h"

#include "TestFolders.h"
#include "support/IdentifierFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kShippedFile = std::string(TIRAX_TEST_DATA_DIR) + "/VarovUZA.ID";

using Definition = FixtureDefinition;

const std::string kFileInfo = FixtureFileInfo("0");
const std::string kErrors = FixtureErrorList();

std::string IdList(const std::vector<Definition>& definitions) { return FixtureIdList(definitions); }
std::string Wrapped(const std::string& content) { return FixtureWrapped(content); }

// Later tests break single fields of this list by index: the second entry spells out its fields
// and choices, the others lean on the defaults, and the third is the one most cases damage.
const std::vector<Definition> kThree = {
    {"1.400", "Route Count"},
    {"1.3072", "Save User Settings", "BOOLEAN", "0", "1", "STATIC", {"\\00", "\\01"}, {"No", "Yes"}},
    {"9.652", "Serial Nbr RW", "STRING"},
};

// folder is declared before base, so it is constructed first and outlives it. That order counts
// because a TVarovUzaBase takes its key settings when it is constructed, as
// FileKeyComesFromTheSuiteSettings shows.
class VarovUzaBaseTest : public ::testing::Test {
protected:
    bool LoadText(const std::string& text)
    {
        folder.WriteFile("VarovUZA.ID", text);
        return base.bLoadFile(folder.File("VarovUZA.ID"));
    }

    // Lists the stored keys in list order, duplicates included, which pGet by name cannot show.
    std::vector<std::string> IdTexts() const
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < base.Values.u32GetCount(); ++i)
            texts.push_back(base.Values.pGetItem(i)->strName);
        return texts;
    }

    TTestConfigHome folder;
    TVarovUzaBase base;
};

TEST_F(VarovUzaBaseTest, ReadsDefinitionsErrorsAndHeader)
{
    ASSERT_TRUE(LoadText(Wrapped(kFileInfo + IdList(kThree) + kErrors)));
    EXPECT_EQ(IdTexts(), (std::vector<std::string>{"1.400", "1.3072", "9.652"}));
    const TVarovUzaValue* save = base.Values.pGet("1.3072");
    ASSERT_NE(save, nullptr);
    // 1.3072 is level 1 and number 3072: 0x1000 + 0x0C00.
    EXPECT_EQ(save->Id, 0x1C00);
    EXPECT_EQ(save->Name, "Save User Settings");
    EXPECT_EQ(save->Type, vtBOOLEAN);
    EXPECT_EQ(save->Kind, ckSTATIC);
    EXPECT_FALSE(save->Readable);
    EXPECT_TRUE(save->Writable);
    ASSERT_EQ(save->GetChoiseCount(), 2u);
    EXPECT_EQ(ChoiseDescriptionText(save->StaticChoises, 1), "Yes");
    EXPECT_EQ(save->StaticChoises.GetValue(1).strGetString(), "\x01");

    EXPECT_EQ(base.FileInfo.GetVersion(), "v2.01");
    EXPECT_EQ(base.FileInfo.ModificationDate, "");

    ASSERT_EQ(base.Errors.u32GetCount(), 2u);
    EXPECT_EQ(base.Errors.pGetAt(0)->Text.strGetString(), "E2: Access denied");
    // An error keeps the three characters \02 as they stand, while the choice value \01 above was
    // decoded to one byte.
    EXPECT_EQ(base.Errors.pGetAt(0)->Value.strGetString(), "\\02");
    EXPECT_EQ(base.Errors.pGetAt(1)->Text.strGetString(), ""); // every line may be missing
}

TEST_F(VarovUzaBaseTest, SectionsAtTopLevelOrOneLevelDown)
{
    EXPECT_TRUE(LoadText(kFileInfo + IdList(kThree) + kErrors));
    EXPECT_EQ(base.Values.u32GetCount(), 3u);

    TVarovUzaBase deeper;
    // The extra <A> pushes the sections down to the third level, where the loader does not look.
    folder.WriteFile("deep.ID", "<A>\r\n" + Wrapped(kFileInfo + IdList(kThree) + kErrors) + "</A>\r\n");
    EXPECT_FALSE(deeper.bLoadFile(folder.File("deep.ID")));
    EXPECT_EQ(deeper.Values.u32GetCount(), 0u);
}

TEST_F(VarovUzaBaseTest, FailuresKeepWhatWasReadBefore)
{
    std::vector<Definition> brokenThird = kThree;
    brokenThird[2].withChoices = false;
    std::vector<Definition> wordyReadable = kThree;
    wordyReadable[2].readable = "yes";
    std::vector<Definition> missingLine = kThree;
    missingLine[2].type = "";

    // The two numbers are the counts that must survive. A broken third definition leaves two and
    // the error list unread, since errors come after definitions; without a header nothing is
    // read, although the definition list itself is whole.
    const struct {
        const char* label;
        std::string text;
        size_t definitions;
        size_t errors;
    } cases[] = {
        {"no error list", Wrapped(kFileInfo + IdList(kThree)), 3, 0},
        {"third definition without choices", Wrapped(kFileInfo + IdList(brokenThird) + kErrors), 2, 0},
        {"readable flag not a number", Wrapped(kFileInfo + IdList(wordyReadable) + kErrors), 2, 0},
        {"no header", Wrapped(IdList(kThree) + kErrors), 0, 0},
        {"no definition list", Wrapped(kFileInfo + kErrors), 0, 0},
        {"not line XML at all", "just some text\r\nand more", 0, 0},
        {"empty file", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TVarovUzaBase fresh;
        folder.WriteFile("case.ID", c.text);
        EXPECT_FALSE(fresh.bLoadFile(folder.File("case.ID")));
        EXPECT_EQ(fresh.Values.u32GetCount(), c.definitions);
        EXPECT_EQ(fresh.Errors.u32GetCount(), c.errors);
    }

    // Each required value line missing from the second definition: the first one stays.
    const struct {
        const char* tag;
        std::string value;
    } required[] = {
        {"KYV_ID", kThree[1].id},       {"KYV_DESCRIPTION", kThree[1].name},  {"KYV_TYPE", kThree[1].type},
        {"KYV_READABLE", kThree[1].readable}, {"KYV_WRITABLE", kThree[1].writable}, {"VALUE_TYPE", kThree[1].kind},
    };
    for (const auto& r : required) {
        SCOPED_TRACE(std::string("without ") + r.tag);
        std::string second = FixtureDefinitionText(kThree[1]);
        const std::string line = FixtureValueLine(r.tag, r.value);
        // Stops the test if the fixture text does not hold the line; erase at npos would throw
        // instead of telling which tag is at fault.
        ASSERT_NE(second.find(line), std::string::npos);
        second.erase(second.find(line), line.size());
        TVarovUzaBase fresh;
        folder.WriteFile("case.ID", Wrapped(kFileInfo + "<KYV_ID_LIST>\r\n" + FixtureDefinitionText(kThree[0]) + second +
                                            FixtureDefinitionText(kThree[2]) + "</KYV_ID_LIST>\r\n" + kErrors));
        EXPECT_FALSE(fresh.bLoadFile(folder.File("case.ID")));
        // Reading ends at the damaged second definition, so the intact third one is not taken up
        // either.
        ASSERT_EQ(fresh.Values.u32GetCount(), 1u);
        EXPECT_EQ(fresh.Values.pGetItem(0)->strName, kThree[0].id);
        EXPECT_EQ(fresh.Errors.u32GetCount(), 0u);
    }
}

TEST_F(VarovUzaBaseTest, MissingFileChangesNothing)
{
    ASSERT_TRUE(LoadText(Wrapped(kFileInfo + IdList(kThree) + kErrors)));
    // A missing file counts as success and leaves the loaded definitions in place, so true does
    // not prove that anything was read.
    EXPECT_TRUE(base.bLoadFile(folder.File("missing.ID")));
    EXPECT_EQ(base.Values.u32GetCount(), 3u);
}

TEST_F(VarovUzaBaseTest, LenientDefinitionContent)
{
    // Odd content is taken in instead of failing the load. "77" has no point and becomes 0xFFFF,
    // which reads back as 15.4095; the second 1.5 is stored too, but pGet finds the first; three
    // values with two descriptions give two choices; SOMETIMES falls back to ckDYNAMIC.
    const std::vector<Definition> definitions = {
        {"1.5", "First", "UINT8", "1", "0", "DYNAMIC", {"\\00", "\\01", "\\02"}, {"zero", "one"}},
        {"1.5", "Second"},
        {"77", "No point", "NO SUCH TYPE", "0", "0", "SOMETIMES"},
        {"1.6", "Other element name", "UINT16", "1", "1", "STATIC", {}, {}, true, "PARAMETER"},
        {"1.7", "Count ignored"},
    };
    ASSERT_TRUE(LoadText(Wrapped(kFileInfo + IdList(definitions) + kErrors)));
    EXPECT_EQ(IdTexts(), (std::vector<std::string>{"1.5", "1.5", "15.4095", "1.6", "1.7"}));
    EXPECT_EQ(base.Values.pGet("1.5")->Name, "First");
    EXPECT_EQ(base.Values.pGet("1.5")->GetChoiseCount(), 2u);
    const TVarovUzaValue* noPoint = base.Values.pGet("15.4095");
    EXPECT_EQ(noPoint->Id, 0xFFFF);
    EXPECT_EQ(noPoint->Type, vtNONE);
    EXPECT_EQ(noPoint->Kind, ckDYNAMIC);
    EXPECT_EQ(base.Values.pGet("1.6")->Kind, ckSTATIC);
}

// Everything a lookup can see, one line per definition.
std::vector<std::string> Describe(const TVarovUzaBase& base)
{
    // The header comes first, then definitions, then errors, each in list order, so comparing two
    // results also compares order and counts.
    std::vector<std::string> lines{base.FileInfo.Version + "|" + base.FileInfo.IdCount + "|" + base.FileInfo.ErrorCount};
    for (uint32_t i = 0; i < base.Values.u32GetCount(); ++i) {
        const TVarovUzaValue* v = base.Values.pGetAt(i);
        std::string line = base.Values.pGetItem(i)->strName + "|" + v->Name + "|" + std::to_string(v->Type) + "|"
                           + std::to_string(v->Readable) + std::to_string(v->Writable) + std::to_string(v->Kind);
        for (uint32_t c = 0; c < v->GetChoiseCount(); ++c)
            line += "|" + v->StaticChoises.GetValue(c).strGetString() + "=" + ChoiseDescriptionText(v->StaticChoises, c);
        lines.push_back(line);
    }
    for (uint32_t i = 0; i < base.Errors.u32GetCount(); ++i)
        lines.push_back(base.Errors.pGetAt(i)->Value.strGetString() + "|" + base.Errors.pGetAt(i)->Text.strGetString());
    return lines;
}

TEST_F(VarovUzaBaseTest, ProtectedCopyReadsLikeThePlainFile)
{
    TVarovUzaBase plain;
    ASSERT_TRUE(plain.bLoadFile(kShippedFile));
    EXPECT_FALSE(plain.Protector.ValidKeyFile());

    // The system has no writer of identifier files; the container writes one with the reader's
    // own settings.
    TProtector writer = plain.Protector;
    // writer is a copy of the reader's Protector, so both sides work with the same key and
    // options.
    writer.SaveToFile(folder.File("protected.ID"), ReadTextFile(kShippedFile));

    TVarovUzaBase protectedCopy;
    ASSERT_TRUE(protectedCopy.bLoadFile(folder.File("protected.ID")));
    EXPECT_TRUE(protectedCopy.Protector.ValidKeyFile());
    EXPECT_EQ(protectedCopy.Protector.Header().Compressed, 1u);
    EXPECT_EQ(Describe(protectedCopy), Describe(plain));
    // Guards the comparison above: two bases that read nothing would also describe alike.
    EXPECT_EQ(protectedCopy.Values.u32GetCount(), 217u);
}

TEST_F(VarovUzaBaseTest, FileKeyComesFromTheSuiteSettings)
{
    EXPECT_EQ(base.Protector.Key.size(), 22u);
    EXPECT_EQ(base.Protector.FileID, "Tirax KYV ID File");
    EXPECT_FALSE(base.Protector.UseFileID);
    EXPECT_TRUE(base.Protector.CompressData);

    // The settings have to be in place before the object is constructed, so this needs a new one
    // instead of the fixture's base.
    folder.WriteSuiteIni("[Keys]\nIdentifierFileKey=SITE_OWN_KEY_0001\n");
    const TVarovUzaBase configured;
    EXPECT_EQ(configured.Protector.Key, "SITE_OWN_KEY_0001");
}

} // namespace
