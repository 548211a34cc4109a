/*
 * Checks the identifier table that TKYVIdentifiers reads from an ID file, and the fixed name,
 * error and unit tables beside it. The first lookup loads the file the path names at that moment,
 * and later lookups use what was loaded. The functions are static, so a loaded table stays in
 * place between calls; a test that needs another file after a successful load calls
 * ResetForTesting first and sets the path afterwards. Messages and the request to end the program
 * go to a scripted user interaction, whose recorded calls show whether a load failed.
 */
#include "KYVIdentifiers.h"

#include "ProgramFolder.h"
#include "ScriptedUserInteraction.h"
#include "SysUtils.h"
#include "TestFolders.h"
#include "VarovUzaValue.h"
#include "support/IdentifierFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const std::string kShippedFile = std::string(TIRAX_TEST_DATA_DIR) + "/VarovUZA.ID";
// Compared as a whole, line break included, so a change of wording in the library has to be made
// here too.
const std::string kMissingFileMessage =
    "The file VarovUZA.ID was not found in the program directory.\r\nPlease re-install the software.";
// At 45 characters this fits the 49 that a record's name can hold, so it comes back uncut.
const std::string kUnknownName = "*** Unknown ID. Update your VAROVUZA.ID file.";

// An identifier or index that is not defined yields this record instead of an error, with 0xFFFF
// standing for no identifier. A failed lookup by name in a loaded table gives the same fields but
// carries kUnknownName, so it does not pass this check.
bool IsDefaultRecord(const _KyvParameterInfo& info)
{
    return info.name[0] == '\0' && info.id == 0xFFFF && !info.readable && !info.writable && info.type == vtNONE;
}

class KYVIdentifiersTest : public ::testing::Test {
protected:
    // Has to run before the lookup that is meant to read the text. Tests that have already loaded
    // a table call ResetForTesting first.
    void UseFixture(const std::string& text)
    {
        folder.WriteFile("VarovUZA.ID", text);
        TKYVIdentifiers::SetFilePathForTesting(folder.File("VarovUZA.ID"));
    }

    // Members are destroyed in reverse order, so the folder outlives the guards declared after it.
    // In the same way hooks has to stand before scopedHooks, which is initialised from it.
    TTestConfigHome folder;
    const ScopedIdentifierFile identifiers{kShippedFile};
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scopedHooks{hooks};
};

TEST_F(KYVIdentifiersTest, ShippedFileAnswersByIdentifierAndByName)
{
    // The rows cover read-only, write-only, read-write and neither, so a swap of the two flags
    // shows up.
    const struct {
        uint16_t id;
        const char* name;
        TKYVValueType type;
        bool readable;
        bool writable;
    } cases[] = {
        {0x0001, "Parameter Count", vtUINT16, true, false},
        {0x0FFF, "End Of Parameter List", vtSTRING, false, false},
        {0x1021, "Supply Voltage", vtUINT16, true, false},
        {0x1037, "RSSI", vtRSSI_RECORD_TYPE_2, true, false},
        {0x1039, "Alarm Status", vtALARM_BITS_1, true, false},
        {0x118B, "Network ID", vtSTRING, true, true},
        {0x1190, "Route Count", vtUINT8, true, true},
        {0x1301, "Modem Name", vtSTRING, true, true},
        {0x1863, "Source Route 100", vtSOURCE_ROUTE, true, true},
        {0x1BB8, "Packet Filter 001", vtPACKET_FILTER_HEADER, true, true},
        {0x1BDA, "Packet Filter Extension 005", vtPACKET_FILTER_EXTENSION, true, true},
        {0x1C00, "Save User Settings", vtBOOLEAN, false, true},
        {0x1C13, "Get All Values", vtBOOLEAN, false, true},
        {0x928C, "Serial Nbr RW", vtSTRING, true, true},
        {0x9C0C, "Factory Command 3084", vtBOOLEAN, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfo(c.id);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.readable, c.readable);
        EXPECT_EQ(info.writable, c.writable);
        EXPECT_EQ(TKYVIdentifiers::GetIdName(c.id), c.name);
        EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName(c.name).id, c.id);
        // Names are found regardless of case: "SUPPLY VOLTAGE" has to lead to 0x1021 just as
        // "Supply Voltage" does.
        EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName(UpperCase(c.name)).id, c.id);
    }
    // An empty call list means the load went through without a message and without ending the
    // program.
    EXPECT_TRUE(hooks->Calls().empty());
}

// Every definition can be found back by its identifier and by its name, no type name is
// misspelt, and the file lists them sorted by identifier.
TEST_F(KYVIdentifiersTest, ShippedFileIsConsistent)
{
    ASSERT_EQ(TKYVIdentifiers::GetIdCount(), 217);
    // Starts below 0 and is wider than an identifier, so that even identifier 0x0000 would pass
    // the strict comparison on the first round.
    int previousId = -1;
    for (int32_t i = 0; i < TKYVIdentifiers::GetIdCount(); ++i) {
        const _KyvParameterInfo info = TKYVIdentifiers::IdInfoByIndex(i);
        SCOPED_TRACE(info.name);
        EXPECT_NE(info.type, vtNONE);
        // Strictly greater, so this rules out duplicate identifiers as well as wrong order.
        EXPECT_GT(static_cast<int>(info.id), previousId);
        // Two definitions sharing a name would fail here for one of them, since the name can lead
        // to only one identifier.
        EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName(info.name).id, info.id);
        EXPECT_STREQ(TKYVIdentifiers::GetIdInfo(info.id).name, info.name);
        previousId = info.id;
    }
    // With 217 entries the valid indexes are 0 to 216; one past either end gives the default
    // record and does not throw.
    EXPECT_TRUE(IsDefaultRecord(TKYVIdentifiers::GetIdInfoByIndex(217)));
    EXPECT_TRUE(IsDefaultRecord(TKYVIdentifiers::GetIdInfoByIndex(-1)));
}

TEST_F(KYVIdentifiersTest, ShippedChoices)
{
    // Each pair is the text shown and the value as text, and their order counts in the comparison.
    // An empty list means that the lookup offers no choices for that identifier.
    const struct {
        uint16_t id;
        StringPairVector choices;
    } cases[] = {
        {0x110B, {{"100 mW", "0"}, {"200 mW", "1"}, {"500 mW", "2"}, {"1000 mW", "3"}}},
        {0x130F, {{"OFF", "0"}, {"ON", "1"}}},
        {0x1C00, {{"No", "0"}, {"Yes", "1"}}},
        {0x1C11, {{"No", "0"}, {"Yes", "1"}}},
        {0x1C12, {{"No", "0"}, {"Yes", "1"}}},
        {0x118F, {}}, // 1.399 keeps its built-in list
        {0x1C13, {}}, // 1.3091 shows 1 as "True" through the BOOLEAN fallback
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TKYVIdentifiers::GetIdChoices(c.id), c.choices) << IdentifierToString(c.id);
    }
}

TEST_F(KYVIdentifiersTest, UndefinedIdentifiersGiveDefaultsAndCreateNothing)
{
    // Taken before the lookups, so that a lookup which inserted an entry for an undefined
    // identifier would show up as a higher count below.
    const int32_t count = TKYVIdentifiers::GetIdCount();
    // 0xFFFF is also the identifier in the default record, and 0x1038 lies in a gap between the
    // defined 0x1037 and 0x1039.
    for (const uint16_t id : {0x1005, 0xFFFF, 0x0000, 0x1038}) {
        SCOPED_TRACE(IdentifierToString(id));
        EXPECT_TRUE(IsDefaultRecord(TKYVIdentifiers::GetIdInfo(id)));
        EXPECT_EQ(TKYVIdentifiers::GetIdName(id), "");
        EXPECT_TRUE(TKYVIdentifiers::GetIdChoices(id).empty());
    }
    const _KyvParameterInfo unknown = TKYVIdentifiers::GetIdInfoByName("No Such Parameter");
    EXPECT_EQ(unknown.name, kUnknownName);
    EXPECT_EQ(unknown.id, 0xFFFF);
    EXPECT_FALSE(unknown.readable);
    EXPECT_FALSE(unknown.writable);
    EXPECT_EQ(unknown.type, vtNONE);
    EXPECT_EQ(TKYVIdentifiers::GetIdCount(), count);
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(KYVIdentifiersTest, FixedTablesNeedNoFile)
{
    // The path leads to no file, so a lookup below that tried to load the table would leave calls
    // in hooks and fail the last check.
    TKYVIdentifiers::SetFilePathForTesting(folder.File("missing.ID"));

    const struct {
        char type;
        const char* name;
    } packetTypes[] = {{'"', "ACK"}, {'+', "ERROR"}, {':', "GETVAL"}, {'E', "SETVAL"}, {'M', "VALUE"}};
    for (const auto& c : packetTypes) {
        EXPECT_EQ(TKYVIdentifiers::PacketTypeName(c.type), c.name);
        EXPECT_EQ(TKYVIdentifiers::PacketTypeFromName(c.name), c.type);
    }
    EXPECT_EQ(TKYVIdentifiers::PacketTypeName(0x35), "UNKNOWN"); // the multi-frame type
    // Unlike parameter names, packet type names are matched by exact case. 0 means no match, and
    // "UNKNOWN" does not lead back to a type.
    EXPECT_EQ(TKYVIdentifiers::PacketTypeFromName("ack"), 0);
    EXPECT_EQ(TKYVIdentifiers::PacketTypeFromName("UNKNOWN"), 0);

    // 0 and 6 lie just outside the known range 1 to 5 and share one text, while 0xFFFF has a text
    // of its own.
    const struct {
        uint16_t code;
        const char* text;
    } errors[] = {{0, "Unknown KYV Error"},        {1, "Command was deleted"}, {2, "Access denied"},
                  {3, "No route to destination"},  {4, "Unsupported KYV ID"},  {5, "Protocol Error"},
                  {6, "Unknown KYV Error"},        {0xFFFF, "No error"}};
    for (const auto& c : errors) {
        EXPECT_EQ(ErrorCodeToString(c.code), c.text) << c.code;
    }

    // The unit hangs on the identifier alone; one without a unit gives an empty text, as 0x1038
    // does, which the shipped file does not define either.
    const struct {
        uint16_t id;
        const char* unit;
    } units[] = {{0x1020, "C"}, {0x1052, "C"},   {0x1053, "C"},   {0x1021, "V"}, {0x1050, "V"},
                 {0x1051, "V"}, {0x1037, "dBm"}, {0x106F, "dBm"}, {0x1038, ""},  {0x106C, ""}};
    for (const auto& c : units) {
        EXPECT_EQ(TKYVIdentifiers::GetIdUnit(c.id), c.unit) << IdentifierToString(c.id);
    }
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(KYVIdentifiersTest, FileInfoText)
{
    EXPECT_EQ(TKYVIdentifiers::GetIdFileInfoText(),
              "KYV ID File Version: v1.00 Number of ID:s217 Creation date:2025-06-01 Modification date:2025-06-01");

    // A declared count of 0 or none at all selects the other text, which gives the number of
    // entries actually loaded, here 2.
    for (const char* count : {"0", ""}) {
        SCOPED_TRACE(count);
        // Without this the table loaded by the previous lookup would still answer.
        TKYVIdentifiers::ResetForTesting();
        UseFixture(FixtureFile({{"1.400", "Route Count"}, {"1.401", "Other"}}, count));
        EXPECT_EQ(TKYVIdentifiers::GetIdFileInfoText(), "KYV ID File not found, using header. Number of values: 2");
    }
}

TEST_F(KYVIdentifiersTest, FixtureChoicesNamesAndDuplicates)
{
    const std::string longName(60, 'L');
    // Choice values are written as hex bytes, highest first: \00\05 becomes 5, four bytes of FF
    // become -1 as a signed 32-bit number, and five bytes are too many and give 0. Identifier 1.5
    // is 0x1005, with the 1 in the top four bits and the 5 in the lower twelve.
    UseFixture(FixtureFile({
        {"1.5", "First", "UINT16", "1", "1", "STATIC", {"\\00\\05", "\\01\\02\\03\\04\\05", "\\FF\\FF\\FF\\FF"}, {"five", "too long", "all ones"}},
        {"1.5", "Second"},
        {"1.6", longName},
    }));
    EXPECT_EQ(TKYVIdentifiers::GetIdChoices(0x1005),
              (StringPairVector{{"five", "5"}, {"too long", "0"}, {"all ones", "-1"}}));
    // For an identifier defined twice the first definition answers, yet the second stays reachable
    // by index and by name.
    EXPECT_STREQ(TKYVIdentifiers::GetIdInfo(0x1005).name, "First");
    EXPECT_STREQ(TKYVIdentifiers::GetIdInfoByIndex(1).name, "Second");
    EXPECT_EQ(TKYVIdentifiers::GetIdInfoByIndex(1).id, 0x1005);
    EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName("second").id, 0x1005);

    // A name longer than the record holds is cut to 49 characters, and found by that.
    EXPECT_EQ(std::strlen(TKYVIdentifiers::GetIdInfo(0x1006).name), 49u);
    EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName(longName.substr(0, 49)).id, 0x1006);
}

TEST_F(KYVIdentifiersTest, LoadsOnceAndThenLeavesTheFileAlone)
{
    UseFixture(FixtureFile({{"1.400", "Route Count"}}));
    // This lookup does the load; the rewritten and then deleted file must no longer matter.
    EXPECT_EQ(TKYVIdentifiers::GetIdName(0x1190), "Route Count");
    folder.WriteFile("VarovUZA.ID", FixtureFile({{"1.400", "Changed"}}));
    EXPECT_EQ(TKYVIdentifiers::GetIdName(0x1190), "Route Count");
    std::remove(folder.File("VarovUZA.ID").c_str());
    EXPECT_EQ(TKYVIdentifiers::GetIdCount(), 1);
}

TEST_F(KYVIdentifiersTest, MissingOrEmptyFileIsToldOnceAndEndsTheProgram)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty file" : "missing file");
        TKYVIdentifiers::ResetForTesting();
        // A new recorder for each pass, so that the two calls expected below belong to this pass
        // alone.
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scoped(hooks);
        if (empty)
            UseFixture("");
        else
            TKYVIdentifiers::SetFilePathForTesting(folder.File("missing.ID"));

        // Three lookups in a row fail to load, but the message and the end of the program may be
        // asked for only once.
        EXPECT_TRUE(IsDefaultRecord(TKYVIdentifiers::GetIdInfo(0x1190)));
        EXPECT_EQ(TKYVIdentifiers::GetIdCount(), 0);
        EXPECT_EQ(TKYVIdentifiers::GetIdInfoByName("Route Count").id, 0xFFFF);

        const auto calls = hooks->Calls();
        // Stops the test before calls is indexed if fewer were recorded.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, ScriptedUserInteraction::CallKind::ShowMessage);
        EXPECT_EQ(calls[0].messageKind, UserInteraction::MessageKind::Information);
        EXPECT_EQ(calls[0].text, kMissingFileMessage);
        EXPECT_EQ(calls[1].kind, ScriptedUserInteraction::CallKind::EndApplication);
    }

    // Until the program has ended, a file that turns up is still read.
    UseFixture(FixtureFile({{"1.400", "Route Count"}}));
    EXPECT_EQ(TKYVIdentifiers::GetIdName(0x1190), "Route Count");
    EXPECT_EQ(hooks->Calls().size(), 2u);
}

TEST_F(KYVIdentifiersTest, SimultaneousFirstLookupsLoadOnce)
{
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing file" : "shipped file");
        TKYVIdentifiers::ResetForTesting();
        TKYVIdentifiers::SetFilePathForTesting(missing ? folder.File("missing.ID") : kShippedFile);
        // Sized beforehand, so that each thread writes to its own element and needs no lock.
        std::vector<std::string> names(8);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        for (size_t i = 0; i < names.size(); ++i)
            threads.emplace_back([&names, i] { names[i] = TKYVIdentifiers::GetIdName(0x928C); });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& name : names) {
            EXPECT_EQ(name, missing ? "" : "Serial Nbr RW");
        }
        EXPECT_EQ(TKYVIdentifiers::GetIdCount(), missing ? 0 : 217);
        // The recorder is shared by both passes, so the shipped file has to come first: its 0
        // would not hold after the failed load has added 1.
        EXPECT_EQ(hooks->EndApplicationCount(), missing ? 1 : 0);
    }
}

TEST_F(KYVIdentifiersTest, ReadsTheCopyBesideThePrograms)
{
    TKYVIdentifiers::SetFilePathForTesting("");
    // The program folder is set for the whole process, so it is changed again at the end. The
    // check in between is an EXPECT, which does not leave the function, and that line is still
    // reached.
    SetProgramFolderForTests(TIRAX_TEST_BIN_DIR);
    EXPECT_EQ(TKYVIdentifiers::GetIdCount(), 217);
    SetProgramFolderForTests("");
}

} // namespace
