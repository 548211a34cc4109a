/*
 * Exercises a collection that keeps one property per identifier and hands them out in ascending
 * identifier order. Properties come into being by lookup, by value lists, by loading XML or by
 * copying another collection, and each test checks which of these create, overwrite or skip. The
 * save and sync marks live in the single properties; the collection reports whether they are set
 * and builds its sync text from them. The XML tests write to an element and read it back into a
 * second collection.
 */
#include "MPropertyCollection.h"
#include "MSubject.h"
#include "StringList.h"
#include "XMLFile.h"
#include "IdentifierFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kName = 0x1301;    // 1.769 STRING
constexpr uint16_t kAddress = 0x118E; // 1.398 UINT16
constexpr uint16_t kSerial = 0x928C;  // 9.652 STRING

class PropertyCollectionTest : public testing::Test {
protected:
    // Declared first, so it is set up before the subject and the collection and torn down after
    // them.
    ScopedIdentifierFile identifiers_;
    TMSubject modem_;
    TMPropertyCollection properties_{&modem_};
};

std::vector<uint16_t> IdsOf(const TMPropertyCollection& collection)
{
    std::vector<uint16_t> ids;
    for (TMProperty* property : collection.GetProperties())
        ids.push_back(property->GetKYVID());
    return ids;
}

TEST_F(PropertyCollectionTest, LookupsCreateOnlyWhereTheyShould)
{
    EXPECT_FALSE(properties_.HasProperty(kName));
    EXPECT_EQ(properties_.GetCount(), 0);
    // Identifier 0 means no parameter: the lookup gives null and adds nothing, whereas a real
    // identifier is created on first use.
    EXPECT_EQ(properties_.GetProperty(0), nullptr);
    EXPECT_EQ(properties_.GetCount(), 0);

    TMProperty* name = properties_.GetProperty(kName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetParent(), &modem_);
    EXPECT_EQ(properties_.GetProperty(kName), name);
    EXPECT_EQ(properties_.GetCount(), 1);
    EXPECT_TRUE(properties_.HasProperty(kName));

    EXPECT_EQ(properties_.GetPropertyByName("modem NAME"), name);
    // An unknown name still gives a property, under 0xFFFF, so the result can be used without a
    // null check. An unknown object ID gives null instead.
    EXPECT_EQ(properties_.GetPropertyByName("no such parameter")->GetKYVID(), 0xFFFF);
    EXPECT_EQ(properties_.GetPropertyByObjectID(name->GetID()), name);
    EXPECT_EQ(properties_.GetPropertyByObjectID("TYPE6 nothing"), nullptr);
}

TEST_F(PropertyCollectionTest, WalkGoesInIdentifierOrderAndWrapsAfterNull)
{
    EXPECT_EQ(properties_.First(), nullptr);
    EXPECT_EQ(properties_.Next(), nullptr);
    TMProperty* name = properties_.GetProperty(kName);
    TMProperty* address = properties_.GetProperty(kAddress);
    EXPECT_EQ(properties_.First(), address);
    EXPECT_EQ(properties_.Next(), name);
    EXPECT_EQ(properties_.Next(), nullptr);
    // After the null the walk goes on with the second property, not with address. A full new walk
    // therefore has to start with First.
    EXPECT_EQ(properties_.Next(), name);
}

TEST_F(PropertyCollectionTest, ValueListsAndTheirMarks)
{
    properties_.GetProperty(kAddress)->LoadValue("3");
    properties_.GetProperty(kName)->LoadValue("Alpha");
    // Starts both properties without a save mark, so the marks checked below come from SetValues.
    properties_.GetProperty(kAddress)->SetSaveNeeded(false);
    properties_.GetProperty(kName)->SetSaveNeeded(false);

    // An equal value sets no mark, and the entry with identifier 0 is passed over instead of
    // creating a property.
    properties_.SetValues({{kAddress, "3"}, {0, "skipped"}});
    EXPECT_FALSE(properties_.IsSaveNeeded());
    EXPECT_FALSE(properties_.IsSyncNeeded());
    EXPECT_EQ(properties_.GetSyncText(), "");

    properties_.SetValues({{kName, "Beta"}});
    EXPECT_TRUE(properties_.IsSaveNeeded());
    EXPECT_TRUE(properties_.IsSyncNeeded());
    EXPECT_EQ(properties_.GetSyncText(), "Modem Name = Beta\r\n");
    properties_.GetProperty(kAddress)->SetSyncNeeded(true);
    // Address comes first because 0x118E is below 0x1301, although the name was marked earlier.
    EXPECT_EQ(properties_.GetSyncText(), "Address = 3\r\nModem Name = Beta\r\n");

    // The pending edit of the name stays; the others load without marks.
    properties_.LoadUnchangedValues({{kName, "Gamma"}, {kAddress, "9"}, {kSerial, "S-1"}, {0, "x"}});
    EXPECT_EQ(properties_.GetProperty(kName)->GetValue(), "Beta");
    // Address carries a sync mark at this point and is overwritten all the same; it is the unsaved
    // edit that protects a value, not the wait for synchronising.
    EXPECT_EQ(properties_.GetProperty(kAddress)->GetValue(), "9");
    EXPECT_FALSE(properties_.GetProperty(kSerial)->IsSaveNeeded());
    // Unlike LoadUnchangedValues, this replaces a pending edit as well.
    properties_.LoadValues({{kName, "Delta"}});
    EXPECT_EQ(properties_.GetProperty(kName)->GetValue(), "Delta");
    EXPECT_FALSE(properties_.HasProperty(0));

    const TdKYVValues values = properties_.GetValueList();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].Id, kAddress);
    EXPECT_EQ(values[0].Value, "9");
    EXPECT_EQ(values[1].Value, "Delta");
    EXPECT_EQ(values[2].Value, "S-1");
}

TEST_F(PropertyCollectionTest, CommandNamesUpToTheAccessLevel)
{
    for (uint16_t id : {uint16_t(0x1C12) /* 1.3090 Reset */, uint16_t(0x9C00) /* 9.3072 */, kName})
        properties_.GetProperty(id);
    TStringList names;
    names.Add("left over");
    properties_.GetCommandNames(&names, 1);
    // One entry shows three things: the old content of the list is cleared, 9.3072 needs a higher
    // level than 1, and the modem name is not taken for a command.
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], "Reset");
    properties_.GetCommandNames(&names, 9);
    EXPECT_EQ(names.Count(), 2);
    // A null list must be accepted; the call passes by returning.
    properties_.GetCommandNames(nullptr, 9);
}

TEST_F(PropertyCollectionTest, PropertiesElementRoundTripsInIdentifierOrder)
{
    properties_.GetProperty(kName)->SetValue("Alpha");
    properties_.GetProperty(kAddress)->SetValue("17");
    properties_.GetProperty(kSerial)->SetValue("S-9");
    TXMLFile file;
    TXMLNode* element = file.AddNode("Properties");
    properties_.SaveToXML(element);
    EXPECT_TRUE(properties_.IsSaveNeeded()); // until the file is written
    properties_.MarkSaved();
    EXPECT_FALSE(properties_.IsSaveNeeded());
    std::vector<std::string> order;
    for (uint32_t i = 0; i < element->Nodes.u32GetCount(); ++i) {
        EXPECT_EQ((*element)[i]->Name, "Property");
        order.push_back((*element)[i]->strGetAttribute("KYVID", ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1.398", "1.769", "9.652"}));

    // Read back through the text, as from a file.
    TXMLFile reread;
    reread.LoadFromText(file.strGetAsText());
    TMSubject otherModem;
    TMPropertyCollection loaded(&otherModem);
    loaded.LoadFromXML(reread["Properties"]);
    EXPECT_EQ(IdsOf(loaded), (std::vector<uint16_t>{kAddress, kName, kSerial}));
    EXPECT_EQ(loaded.GetProperty(kName)->GetValue(), "Alpha");
    // The object ID is read from the element, so references to a property by ID survive saving and
    // loading.
    EXPECT_EQ(loaded.GetProperty(kName)->GetID(), properties_.GetProperty(kName)->GetID());
    EXPECT_EQ(loaded.GetProperty(kName)->GetParent(), &otherModem);
    // The sync mark travels with the file because the modem still lacks the value. The save mark
    // does not: what was just read is already on disk.
    EXPECT_TRUE(loaded.IsSyncNeeded());
    EXPECT_FALSE(loaded.IsSaveNeeded());

    TXMLFile empty;
    TMPropertyCollection none(nullptr);
    none.SaveToXML(empty.AddNode("Properties"));
    EXPECT_EQ(empty["Properties"]->Nodes.u32GetCount(), 0u);
}

TEST_F(PropertyCollectionTest, LoadingAddsByKYVIDWithoutClearing)
{
    properties_.GetProperty(kSerial)->LoadValue("kept");
    TXMLFile file;
    TXMLNode* element = file.AddNode("Properties");
    TXMLNode* noId = element->AddNode("Property");
    noId->AddAttribute("Value", "x");
    TXMLNode* zero = element->AddNode("Anything");
    zero->AddAttribute("KYVID", "0.0");
    zero->AddAttribute("Value", "never");
    // Two elements with the same identifier end up in one property, and the later value wins.
    for (const char* value : {"first", "second"}) {
        TXMLNode* name = element->AddNode("Property");
        name->AddAttribute("KYVID", "1.769");
        name->AddAttribute("Value", value);
    }
    properties_.LoadFromXML(element);
    // The property without an identifier makes none (not 15.4095).
    EXPECT_EQ(IdsOf(properties_), (std::vector<uint16_t>{kName, kSerial}));
    EXPECT_EQ(properties_.GetProperty(kName)->GetValue(), "second");
    EXPECT_EQ(properties_.GetProperty(kSerial)->GetValue(), "kept");
}

TEST_F(PropertyCollectionTest, AssignReplacesWithCopiesUnderNewIDs)
{
    TMSubject otherModem;
    TMPropertyCollection source(&otherModem);
    source.GetProperty(kName)->SetValue("Alpha");
    source.GetProperty(kAddress)->LoadValue("5");
    // The three source properties differ in their marks: an edit sets save and sync, a load sets
    // neither, and a differing received value sets save and counts one reception.
    source.GetProperty(kSerial)->SetReceivedValue("S-2");
    // Five properties, more than the source has and one of them shared with it, so leftovers of
    // the old content would show in the identifier list.
    for (uint16_t id : {uint16_t(0x1001), uint16_t(0x1002), uint16_t(0x1003), uint16_t(0x1004), kName})
        properties_.GetProperty(id);

    properties_.Assign(source);
    EXPECT_EQ(IdsOf(properties_), IdsOf(source));
    for (TMProperty* copy : properties_.GetProperties()) {
        // This lookup would create a missing property in the source, which is why the identifier
        // lists are compared before the loop.
        TMProperty* original = source.GetProperty(copy->GetKYVID());
        EXPECT_EQ(copy->GetValue(), original->GetValue());
        EXPECT_EQ(copy->IsSaveNeeded(), original->IsSaveNeeded());
        EXPECT_EQ(copy->IsSyncNeeded(), original->IsSyncNeeded());
        EXPECT_EQ(copy->ReceivedCount, original->ReceivedCount);
        EXPECT_NE(copy->GetID(), original->GetID());
        EXPECT_EQ(copy->GetParent(), &modem_);
    }
    properties_.Clear();
    EXPECT_EQ(properties_.GetCount(), 0);
    EXPECT_EQ(properties_.First(), nullptr);
}

} // namespace
