/*
 * Checks how a single property moves its value, undo value, marks and reception data under each
 * kind of change. A table of actions runs against a fresh property holding 3 with nothing pending,
 * and the full state is compared afterwards. Further tests pin the XML form, the handling of odd
 * or missing stored values, names and definitions, choices, and copying. The rule behind most of
 * them is that the save mark stands for an edit not yet written, while the sync mark stands for a
 * value the modem has yet to get.
 */
#include "DateTime.h"
#include "MObjectID.h"
#include "MProperty.h"
#include "MSubject.h"
#include "StringList.h"
#include "XMLFile.h"
#include "IdentifierFixture.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint16_t kAddress = 0x118E;     // 1.398, UINT16
constexpr uint16_t kLinkQuality = 0x1037; // 1.55

class PropertyTest : public testing::Test {
protected:
    ScopedIdentifierFile identifiers_;
};

// Value 3 with nothing pending, as after loading.
std::unique_ptr<TMProperty> AddressThree()
{
    auto property = CreateProperty(kAddress);
    property->LoadValue("3");
    // Clearing the mark also commits the value: the undo value becomes 3, which is what the tables
    // expect where an action leaves it alone.
    property->SetSaveNeeded(false);
    return property;
}

// Gets the raw form by converting the text through a property of the same type, so the tests need
// not know the byte layout.
std::string BytesOf(const std::string& text)
{
    auto property = CreateProperty(kAddress);
    property->LoadValue(text);
    return property->GetRawBytes();
}

TEST_F(PropertyTest, MarksOfEveryWayAValueChanges)
{
    struct Case {
        const char* name;
        std::function<void(TMProperty&)> act;
        std::string value;
        // The last committed value. From 3, setting 5 and then 7 leaves 3 here; clearing the save
        // mark then moves it to 7. A received value empties it.
        std::string undo;
        bool save;
        bool sync;
        int received;
    };
    TXMLFile saved; // the element written by the "save" case, read by the "load" case
    // The order matters in one place: the "save" case has to run before the "load" case, which
    // reads the element it added to the shared file.
    const std::vector<Case> cases = {
        {"SetValue new", [](TMProperty& p) { p.SetValue("5"); }, "5", "3", true, true, 0},
        {"SetValue twice keeps the first undo", [](TMProperty& p) { p.SetValue("5"); p.SetValue("7"); }, "7", "3", true,
         true, 0},
        {"SetSaveNeeded false commits",
         [](TMProperty& p) { p.SetValue("5"); p.SetValue("7"); p.SetSaveNeeded(false); }, "7", "7", false, true, 0},
        {"SetValue equal changes nothing", [](TMProperty& p) { p.SetValue("3"); }, "3", "3", false, false, 0},
        {"received equal, nothing pending", [](TMProperty& p) { p.SetReceivedValue("3"); }, "3", "", false, false, 1},
        {"received equal to a pending edit keeps SaveNeeded",
         [](TMProperty& p) { p.SetValue("5"); p.SetReceivedValue("5"); }, "5", "", true, false, 1},
        {"received different", [](TMProperty& p) { p.SetReceivedValue("9"); }, "9", "", true, false, 1},
        {"LoadValue over a pending edit keeps the undo",
         [](TMProperty& p) { p.SetValue("5"); p.LoadValue("8"); }, "8", "3", true, true, 0},
        {"LoadValue with nothing pending moves no flag", [](TMProperty& p) { p.LoadValue("8"); }, "8", "3", false, false,
         0},
        {"SetRawBytes new", [](TMProperty& p) { p.SetRawBytes(BytesOf("9")); }, "9", "3", true, true, 0},
        {"SetRawBytes equal", [](TMProperty& p) { p.SetRawBytes(BytesOf("3")); }, "3", "3", false, false, 0},
        {"SetSyncNeeded only stores", [](TMProperty& p) { p.SetSyncNeeded(true); }, "3", "3", false, true, 0},
        {"save keeps the marks",
         [&saved](TMProperty& p) {
             p.SetValue("5");
             p.SaveToXML(saved.AddNode("Property"));
         },
         "5", "3", true, true, 0},
        {"commit once written",
         [](TMProperty& p) {
             p.SetValue("5");
             p.SetSaveNeeded(false);
         },
         "5", "5", false, true, 0},
        {"load of that element", [&saved](TMProperty& p) { p.LoadFromXML(saved["Property"]); }, "5", "3", false, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto property = AddressThree();
        // Taken before the action, so a reception during the action cannot be stamped earlier than
        // this.
        const TDateTime before = Now();
        c.act(*property);
        EXPECT_EQ(property->GetValue(), c.value);
        EXPECT_EQ(property->GetUndoValue(), c.undo);
        EXPECT_EQ(property->IsSaveNeeded(), c.save);
        EXPECT_EQ(property->IsSyncNeeded(), c.sync);
        EXPECT_EQ(property->ReceivedCount, c.received);
        if (c.received > 0)
            EXPECT_GE(property->LastSeen, before);
        else
            EXPECT_EQ(property->LastSeen, 0);
    }
    // The save mark is written as set, yet the "load" case ends without it: loading does not take
    // it over, since a value read from the file needs no saving.
    EXPECT_EQ(saved["Property"]->strGetAttribute("SaveNeeded", "?"), "1");
}

TEST_F(PropertyTest, ElementValuesInOrderAndWhatLoadingReadsBack)
{
    auto property = AddressThree();
    property->SetValue("12");
    // The modem confirms the pending edit: the sync mark goes, the save mark stays and the
    // reception count becomes 1.
    property->SetReceivedValue("12");
    // Replaces the time of the reception just made with a fixed one, so the stored text can be
    // compared exactly.
    property->LastSeen = EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 0, 0);
    TXMLFile file;
    TXMLNode* element = file.AddNode("Property");
    property->SaveToXML(element);

    EXPECT_EQ(ValueNamesOf(*element), (std::vector<std::string>{"ID", "KYVID", "Value", "SaveNeeded", "SyncNeeded",
                                                                "LastSeen", "UndoValue", "ReceivedCount"}));
    EXPECT_EQ(element->strGetAttribute("KYVID", ""), "1.398");
    EXPECT_EQ(element->strGetAttribute("LastSeen", ""), "20240131 12:30:00:000");

    auto loaded = CreateProperty(kAddress);
    loaded->LoadFromXML(element);
    EXPECT_EQ(loaded->GetID(), property->GetID());
    EXPECT_EQ(loaded->GetValue(), "12");
    EXPECT_EQ(loaded->ReceivedCount, 1);
    EXPECT_EQ(loaded->LastSeen, EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 0, 0));
    // The source still had its save mark when it was written.
    EXPECT_FALSE(loaded->IsSaveNeeded());
}

TEST_F(PropertyTest, LoadingOddOrMissingValues)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
        TDateTime lastSeen;
        int received;
        bool sync;
    };
    // Each case starts from this time, a count of 4 and a set sync mark. None of these is a
    // default, so a value that loading resets by mistake would be noticed.
    const TDateTime kept = EncodeDate(2023, 5, 6) + EncodeTime(7, 8, 9, 10);
    const std::vector<Case> cases = {
        {"nothing stored keeps everything", {}, kept, 4, true},
        {"empty LastSeen is never", {{"LastSeen", ""}}, 0, 4, true},
        // Told as damage where the element was read from a file; no day 0 is made of it.
        {"LastSeen that is no time stamp keeps it", {{"LastSeen", "20241399 25:61:00:000"}}, kept, 4, true},
        {"count that is no number keeps the count", {{"ReceivedCount", "many"}}, kept, 4, true},
        {"SyncNeeded 0 and text", {{"SyncNeeded", "0"}}, kept, 4, false},
        {"SyncNeeded text is false", {{"SyncNeeded", "yes"}}, kept, 4, false},
        {"SyncNeeded 2 is true", {{"SyncNeeded", "2"}}, kept, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto property = AddressThree();
        property->SetSyncNeeded(true);
        property->LastSeen = kept;
        property->ReceivedCount = 4;
        // The elements carry no ID, and loading must then keep the one the property has.
        const std::string id = property->GetID();
        TXMLFile file;
        TXMLNode* element = file.AddNode("Property");
        for (const auto& [name, value] : c.values)
            element->AddAttribute(name, value);
        property->LoadFromXML(element);
        EXPECT_EQ(property->GetID(), id);
        EXPECT_EQ(property->GetValue(), "3");
        EXPECT_EQ(property->LastSeen, c.lastSeen);
        EXPECT_EQ(property->ReceivedCount, c.received);
        EXPECT_EQ(property->IsSyncNeeded(), c.sync);
    }
    auto property = AddressThree();
    // Both directions accept a null element and leave the property as it was.
    property->SaveToXML(nullptr);
    property->LoadFromXML(nullptr);
    EXPECT_EQ(property->GetValue(), "3");
}

TEST_F(PropertyTest, NamesAndDefinitions)
{
    // Declared before the properties, so the subjects outlive what is given a pointer to them.
    TMSubject network, modem;
    auto quality = CreateProperty(kLinkQuality);
    const std::string plain = quality->GetDisplayName();
    EXPECT_EQ(plain, "RSSI");
    quality->SetParent(&modem);
    EXPECT_EQ(quality->GetDisplayName(), "RSSI"); // a modem without a network
    // The suffix appears once the property's parent has a parent of its own; a parent alone was
    // not enough above.
    modem.SetParent(&network);
    EXPECT_EQ(quality->GetDisplayName(), "RSSI !");

    auto unknown = CreateProperty(0x1FFE);
    // An identifier without a definition gets a substitute that keeps the number asked for. The
    // brackets belong to the definition's name and are dropped for display.
    const _KyvParameterInfo definition = unknown->GetDefinition();
    EXPECT_EQ(definition.id, 0x1FFE);
    EXPECT_STREQ(definition.name, "[Unknown ID]");
    EXPECT_EQ(unknown->GetDisplayName(), "Unknown ID");

    // Identifier 0 makes no property, so callers that pass an unchecked identifier must expect
    // null.
    EXPECT_EQ(CreateProperty(0), nullptr);
    auto address = CreateProperty(0x118E);
    EXPECT_EQ(address->GetKYVID(), 0x118E);
    EXPECT_EQ(address->GetTypeName(), "UINT16");
    EXPECT_TRUE(address->IsAddress());
    EXPECT_FALSE(quality->IsAddress());
    EXPECT_TRUE(IsIDOfType(address->GetID(), otProperty));
}

TEST_F(PropertyTest, ChoicesByIndex)
{
    auto reset = CreateProperty(0x1C12); // 1.3090 Reset, BOOLEAN
    const int count = reset->GetChoices().Count();
    ASSERT_GT(count, 1);
    // Picks the last valid index, so that count, tried below, is the first one past the end.
    reset->SetChoiceIndex(count - 1);
    EXPECT_EQ(reset->GetValue(), reset->GetChoices()[count - 1]);
    EXPECT_EQ(reset->GetChoiceIndex(), count - 1);
    EXPECT_TRUE(reset->IsSaveNeeded());
    // An index outside the list is ignored: it neither clears the value nor moves to the nearest
    // choice.
    for (int outside : {-1, count}) {
        reset->SetChoiceIndex(outside);
        EXPECT_EQ(reset->GetChoiceIndex(), count - 1);
    }
}

TEST_F(PropertyTest, AssignCopiesValueAndFlagsUnderANewID)
{
    TMSubject modem, other;
    auto source = AddressThree();
    source->SetValue("44");
    source->ReceivedCount = 2;
    auto copy = CreateProperty(kAddress);
    copy->SetParent(&other);
    // Kept to show that copying gives the target a third ID, neither its former one nor the
    // source's. Two properties under one ID could not be told apart by an ID lookup.
    const std::string oldID = copy->GetID();
    copy->Assign(*source);
    EXPECT_EQ(copy->GetValue(), "44");
    EXPECT_EQ(copy->GetUndoValue(), "3");
    EXPECT_TRUE(copy->IsSaveNeeded());
    EXPECT_TRUE(copy->IsSyncNeeded());
    EXPECT_EQ(copy->ReceivedCount, 2);
    EXPECT_NE(copy->GetID(), oldID);
    EXPECT_NE(copy->GetID(), source->GetID());
    EXPECT_EQ(copy->GetParent(), &other);
}

} // namespace
