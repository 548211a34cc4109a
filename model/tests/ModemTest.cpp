/*
 * Tests a modem object together with the network that creates it: names, roles, terminals, filter
 * slots, cloning, received values, and saving and loading. Most settings live in properties found
 * by identifier, and GetProperty creates one that is missing, which several tests rely on and
 * others guard against. The flags for changed, save needed and sync needed run through nearly all
 * of it. Writing a modem to XML leaves them standing, and MarkSaved clears the save state once the
 * file is really written.
 */
#include "DebugTrace.h"
#include "Exception.h"
#include "KYVFilter.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "ScriptedUserInteraction.h"
#include "XMLFile.h"
#include "IdentifierFixture.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ModemParameter;

class ModemTest : public testing::Test {
protected:
    // The order of the members matters, since they are built from top to bottom: scope_ takes
    // hooks_ and changes_ takes network_. They are destroyed in reverse, so the counter is gone
    // before the network it watches. Modems from CreateModem belong to network_, and the tests do
    // not delete them.
    ScopedIdentifierFile identifiers_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope_{hooks_};
    TMNetwork network_;
    ChangeCounter changes_{network_};
};

// A set of `count` filters; filter i has Id 10 + i, its name, and header, line and extension
// bytes that tell the filters apart.
std::unique_ptr<TKYVFilterSet> FilterSetOf(int count)
{
    auto set = std::make_unique<TKYVFilterSet>();
    set->Name = "Set of " + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        auto filter = std::make_unique<TKYVFilter>();
        filter->SetId(10 + i);
        filter->SetName("F" + std::to_string(i));
        filter->Header[1] = static_cast<uint8_t>(0x20 + i);
        filter->Lines[0] = static_cast<uint8_t>(0x30 + i);
        filter->Extension.fill(static_cast<uint8_t>(0x40 + i));
        // The byte 0xFF cannot occur in UTF-8 text, so the round trip through XML succeeds only if
        // the extension is stored in a form that keeps raw bytes.
        filter->Extension[9] = 0xFF;
        set->AddFilter(std::move(filter));
    }
    return set;
}

std::string Bytes(TMModem& modem, uint16_t first, int slot)
{
    // The slots of one kind have consecutive identifiers, so slot 3 is first + 3. Reading a slot
    // the modem lacks creates its property.
    return modem.GetProperty(static_cast<uint16_t>(first + slot))->GetRawBytes();
}

// Through the text of a file, as saving and opening would.
std::unique_ptr<TXMLFile> SavedAsText(TMModem& modem)
{
    TXMLFile file;
    modem.SaveToXML(file.AddNode("Modem"));
    // Callers must hold on to the returned file while they use a node pointer taken from it.
    auto reread = std::make_unique<TXMLFile>();
    reread->LoadFromText(file.strGetAsText());
    return reread;
}

TEST_F(ModemTest, ANewModem)
{
    // The trace mode is shared by the whole process, so the old one is put back before the checks.
    // The capture spans the constructor alone, which lets the text be compared as a whole.
    const uint8_t mode = DebugTraceMode();
    SetDebugTraceMode(2);
    testing::internal::CaptureStderr();
    TMModem modem;
    const std::string trace = testing::internal::GetCapturedStderr();
    SetDebugTraceMode(mode);

    EXPECT_EQ(trace, "TMModem() constructor called. ID = " + modem.GetID() + "\n");
    EXPECT_TRUE(IsIDOfType(modem.GetID(), otModem));
    EXPECT_EQ(modem.X, -1);
    EXPECT_EQ(modem.Y, -1);
    EXPECT_EQ(modem.GetRoleText(), "Substation");
    EXPECT_TRUE(modem.GetSettingsUnchanged());
    EXPECT_TRUE(modem.IsSyncNeeded());
    // Address is the only property from the start; others appear when they are first asked for.
    EXPECT_EQ(modem.GetProperties().GetCount(), 1);
    EXPECT_TRUE(modem.GetProperties().HasProperty(Address));
    EXPECT_EQ(modem.GetAddress(), 0);
    EXPECT_EQ(modem.GetNetwork(), nullptr);
    EXPECT_EQ(modem.GetConnection(), nullptr); // mode 0 without a network
}

TEST_F(ModemTest, NamesSerialsRolesAndPositions)
{
    TMModem* modem = network_.CreateModem();
    modem->SetName(" \t Pump 7 \r\n");
    EXPECT_EQ(modem->GetName(), "Pump 7");
    EXPECT_TRUE(modem->GetProperty(Name)->IsSaveNeeded());
    EXPECT_TRUE(modem->GetProperty(Name)->IsSyncNeeded());
    // Trimming, storing and marking the name together reach the network as one change signal.
    EXPECT_EQ(changes_.Signals, 1);

    modem->SetSerial("S-100");
    EXPECT_EQ(modem->GetSerial(), "S-100");
    EXPECT_FALSE(modem->GetProperty(Serial)->IsSaveNeeded());
    TMModem reported;
    EXPECT_EQ(reported.GetSerial(), "");
    // Asking for the serial looks at the reported one without creating it.
    EXPECT_FALSE(reported.GetProperties().HasProperty(ReportedSerial));
    reported.GetProperty(ReportedSerial)->LoadValue("R-5");
    EXPECT_EQ(reported.GetSerial(), "R-5"); // 9.652 empty: the serial the modem reported

    // Matching is exact, and other texts give Substation. The lower-case row follows Mobile, which
    // shows that an unknown text does not simply keep the role before it.
    const std::vector<std::pair<std::string, std::string>> roles = {
        {"Master Station", "Master Station"}, {"Repeater", "Repeater"}, {"Mobile", "Mobile"},
        {"master station", "Substation"}, {"", "Substation"}};
    for (const auto& [text, shown] : roles) {
        modem->SetRoleText(text);
        EXPECT_EQ(modem->GetRoleText(), shown) << text;
    }
    EXPECT_EQ(TMModem::GetRoleList(), "\"Master Station\",Substation,Repeater,Mobile");

    modem->SetChanged(false);
    // X is already -1, and setting the same value again does not count as a change.
    modem->SetX(-1);
    EXPECT_FALSE(modem->IsChanged());
    modem->SetX(40);
    EXPECT_TRUE(modem->IsChanged());
}

TEST_F(ModemTest, TerminalsAndTheirEdges)
{
    TMModem* modem = network_.CreateModem();
    // As a signed 32-bit number this would turn negative; the text below must read 2147483653,
    // which is 2147483648 + 5.
    const uint32_t high = 0x80000005u; // above 2^31
    modem->AddTerminal(12);
    modem->AddTerminal(high);
    EXPECT_TRUE(network_.RoutingOutOfDate);
    EXPECT_EQ(modem->GetTerminalCount(), 2);
    // An index outside the list gives 0 and no exception, so 0 cannot be told from a stored
    // terminal 0.
    EXPECT_EQ(modem->GetTerminal(2), 0u);
    EXPECT_EQ(modem->GetTerminal(-1), 0u);
    EXPECT_EQ(modem->FindTerminal(high), 1);
    EXPECT_EQ(modem->FindTerminal(99), -1);
    EXPECT_EQ(modem->GetTerminalsText(0), "12,2147483653");
    EXPECT_EQ(modem->GetTerminalsText(1), network_.GetFilterSet()->FormatValue(12, 1) + "," +
                                              network_.GetFilterSet()->FormatValue(high, 1));
    // The index comes first and the value second. Index 5 is past the end, so neither call changes
    // the list.
    modem->SetTerminal(5, 1);
    modem->RemoveTerminal(5);
    EXPECT_EQ(modem->GetTerminalCount(), 2);
    modem->SetTerminal(0, 13);
    modem->RemoveTerminal(1);
    EXPECT_EQ(modem->GetTerminalsText(0), "13");
    // Without a network the text is empty even though the modem has a terminal.
    TMModem alone;
    alone.AddTerminal(1);
    EXPECT_EQ(alone.GetTerminalsText(0), "");
}

TEST_F(ModemTest, FilterSlotsFromTwoAndFromSevenFilters)
{
    struct Case {
        int filters;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {2, {}},
        {7, {"Selected protocol filter set contains more than 5 filters. Only the first 5 will be used."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters);
        // A fresh script for each case keeps the messages of the earlier case out of the
        // comparison.
        auto hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        TMModem* modem = network_.CreateModem();
        // Slot 4 already holds zeros: it must stay unmarked.
        modem->SetFilterSet(FilterSetOf(0).get());
        for (TMProperty* property : modem->GetProperties().GetProperties()) {
            property->SetSaveNeeded(false);
            property->SetSyncNeeded(false);
        }

        // The temporary set is destroyed at the end of this statement, so the modem must have
        // taken over what the checks below read.
        modem->SetFilterSet(FilterSetOf(c.filters).get());
        EXPECT_EQ(hooks->Texts(), c.messages);
        EXPECT_EQ(modem->GetFilterName(), "Set of " + std::to_string(c.filters));
        for (int slot = 0; slot < FilterSlots; ++slot) {
            SCOPED_TRACE(slot);
            // With two filters, slot 1 holds header byte 0x21, line byte 0x31, nine extension
            // bytes 0x41 before the 0xFF, and the name 11:F1. Slots 2 to 4 hold zeros and the name
            // 0:.
            const bool used = slot < c.filters;
            EXPECT_EQ(Bytes(*modem, FilterHeader, slot)[1], used ? 0x20 + slot : 0);
            EXPECT_EQ(Bytes(*modem, FilterLines, slot)[0], used ? 0x30 + slot : 0);
            EXPECT_EQ(Bytes(*modem, FilterExtension, slot),
                      used ? std::string(9, static_cast<char>(0x40 + slot)) + "\xFF" : std::string(10, '\0'));
            EXPECT_EQ(modem->GetProperty(static_cast<uint16_t>(FilterName + slot))->GetValue(),
                      used ? std::to_string(10 + slot) + ":F" + std::to_string(slot) : "0:");
            // Only a slot whose bytes changed is marked, so unused slots are not sent to the modem
            // without need.
            for (uint16_t first : {FilterHeader, FilterLines, FilterExtension, FilterName})
                EXPECT_EQ(modem->GetProperty(static_cast<uint16_t>(first + slot))->IsSyncNeeded(), used);
        }

        // The extension bytes survive saving and loading.
        auto file = SavedAsText(*modem);
        TMModem* loaded = network_.CreateModem();
        loaded->LoadFromXML((*file)["Modem"]);
        for (int slot = 0; slot < FilterSlots; ++slot)
            EXPECT_EQ(Bytes(*loaded, FilterExtension, slot), Bytes(*modem, FilterExtension, slot)) << slot;
        // The set itself is saved whole: seven filters come back although the slots take only the
        // first five.
        EXPECT_EQ(loaded->GetFilterSet()->GetFilterCount(), c.filters);
        EXPECT_EQ(loaded->GetFilterName(), modem->GetFilterName());
    }
    // A null set is ignored and does not mark the modem as changed.
    TMModem modem;
    modem.SetFilterSet(nullptr);
    EXPECT_FALSE(modem.IsChanged());
}

TEST_F(ModemTest, SupportsFiltersCreatesNothing)
{
    TMModem modem;
    // GetProperty is called here just to create the properties. The extension slots are left out,
    // so support does not depend on them.
    for (int slot = 0; slot < FilterSlots; ++slot)
        for (uint16_t first : {FilterHeader, FilterLines, FilterName})
            modem.GetProperty(static_cast<uint16_t>(first + slot));
    EXPECT_TRUE(modem.SupportsFilters());

    TMModem lacking;
    // A single missing name, in slot 3, is enough for the answer no. The check must look without
    // creating, or its own first call would supply the property and a second call would answer
    // yes.
    for (int slot = 0; slot < FilterSlots; ++slot)
        for (uint16_t first : {FilterHeader, FilterLines, FilterName})
            if (!(slot == 3 && first == FilterName))
                lacking.GetProperty(static_cast<uint16_t>(first + slot));
    const int count = lacking.GetProperties().GetCount();
    EXPECT_FALSE(lacking.SupportsFilters());
    EXPECT_FALSE(lacking.GetProperties().HasProperty(FilterName + 3));
    EXPECT_EQ(lacking.GetProperties().GetCount(), count);
}

TEST_F(ModemTest, CloneCopiesSettingsButNotTerminals)
{
    TMModem* modem = network_.CreateModem();
    for (uint32_t terminal : {1u, 2u, 3u})
        modem->AddTerminal(terminal);
    // Adds properties until there are ten. Counting properties and not identifiers keeps the total
    // right if one of the identifiers is already present.
    for (uint16_t id = 0x1001; modem->GetProperties().GetCount() < 10; ++id)
        modem->GetProperty(id)->LoadValue("1");
    modem->X = 7;
    modem->SetRole(mrRepeater);
    modem->SetSettingsUnchanged(false);
    modem->SetFilterSet(FilterSetOf(1).get());
    const int count = modem->GetProperties().GetCount();

    std::unique_ptr<TMModem> clone = modem->Clone();
    EXPECT_EQ(clone->GetTerminalCount(), 0);
    EXPECT_EQ(clone->GetProperties().GetCount(), count);
    for (TMProperty* property : clone->GetProperties().GetProperties()) {
        // Properties are paired by identifier: the clone has its own objects with new IDs, and
        // their parent is the clone and not the source.
        EXPECT_NE(property->GetID(), modem->GetProperty(property->GetKYVID())->GetID());
        EXPECT_EQ(property->GetParent(), clone.get());
    }
    EXPECT_TRUE(IsIDOfType(clone->GetID(), otModem));
    EXPECT_NE(clone->GetID(), modem->GetID());
    // The source was set to false above, so this flag is reset and not copied.
    EXPECT_TRUE(clone->GetSettingsUnchanged());
    EXPECT_EQ(clone->X, 7);
    EXPECT_EQ(clone->GetRole(), mrRepeater);
    // The clone refers to the same network, yet the caller owns it through the unique_ptr.
    EXPECT_EQ(clone->GetNetwork(), &network_);
    EXPECT_EQ(clone->GetFilterSet()->GetFilterCount(), 1);
    EXPECT_EQ(clone->GetLastSync(), 0);
    EXPECT_FALSE(clone->IsChanged());
}

TEST_F(ModemTest, ReceivedValuesWithIdentifierZero)
{
    TMModem* modem = network_.CreateModem();
    // Caught by hand because the message text is checked as well as the type.
    try {
        modem->SetReceivedValues({{Name, "Tower"}, {0, "x"}});
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Unknown ID received from modem. Please update TIRAX KYV PC software!");
    }
    // Values ahead of the identifier 0 are already stored when the exception comes, but the time
    // of the last sync stays 0, so the modem does not pass for synchronised.
    EXPECT_EQ(modem->GetName(), "Tower");
    EXPECT_EQ(modem->GetLastSync(), 0);

    CallLog log;
    RecordingObserver observer("observer", log);
    modem->Attach(&observer);
    TdKYVValues values = {{Name, "Tower"}, {Address, "12"}};
    modem->SetReceivedValues(values);
    EXPECT_GT(modem->GetLastSync(), 0);
    EXPECT_FALSE(modem->IsSyncNeeded());
    // Two values arrive in one call and the observer is told once.
    EXPECT_EQ(log, CallLog{"observer"});
    // The observer is a local that ends before network_ and its modems do, so it has to be
    // detached or the modem would keep a dangling pointer.
    modem->Detach(&observer);
}

TEST_F(ModemTest, ModemElementRoundTrip)
{
    TMModem* modem = network_.CreateModem();
    modem->SetName("Tower");
    modem->SetSerial("S-9");
    // Written without a sign as 4294967280, which is 2^32 - 16.
    modem->AddTerminal(0xFFFFFFF0u);
    modem->AddTerminal(7);
    modem->SetBroadcastTerminalAddress(1234);
    modem->SetBroadcastRoute(true);
    modem->SetRole(mrRepeater);
    modem->SetX(10);
    modem->SetY(-3);
    modem->SyncState = 4;
    modem->SetConnectionMode(cmOwn);
    modem->GetOwnConnection().SerialPort = "COM7";
    modem->SetSettingsUnchanged(false);

    auto file = SavedAsText(*modem);
    EXPECT_TRUE(modem->IsSaveNeeded()); // until the file is written
    modem->MarkSaved();
    EXPECT_FALSE(modem->IsSaveNeeded());
    TXMLNode* element = (*file)["Modem"];
    // The comparison includes the order of the lines and not just their names.
    EXPECT_EQ(ValueNamesOf(*element),
              (std::vector<std::string>{"ID", "Name", "Model", "Role", "FilterName", "Serial", "X", "Y", "SyncState",
                                        "LastSync", "SyncNeeded", "FilterSet", "SettingsUnchanged",
                                        "BroadcastTerminalAddress", "BroadcastRoute", "Connection"}));
    EXPECT_EQ(element->GetNode("Terminals", false)->strGetAttribute("Terminal", ""), "4294967280");

    TMModem* loaded = network_.CreateModem();
    // Set beforehand so that the load has something to clear.
    loaded->SetForceSync(true);
    loaded->LoadFromXML(element);
    EXPECT_EQ(loaded->GetID(), modem->GetID());
    EXPECT_EQ(network_.GetModemByID(modem->GetID()), modem); // the first with that ID
    EXPECT_EQ(loaded->GetName(), "Tower");
    EXPECT_EQ(loaded->GetSerial(), "S-9");
    EXPECT_EQ(loaded->GetTerminalCount(), 2);
    EXPECT_EQ(loaded->GetTerminal(0), 0xFFFFFFF0u);
    EXPECT_EQ(loaded->BroadcastTerminalAddress, 1234u);
    EXPECT_TRUE(loaded->BroadcastRoute);
    EXPECT_EQ(loaded->GetRole(), mrRepeater);
    EXPECT_EQ(loaded->X, 10);
    EXPECT_EQ(loaded->Y, -3);
    EXPECT_EQ(loaded->SyncState, 4);
    EXPECT_FALSE(loaded->GetSettingsUnchanged());
    EXPECT_EQ(loaded->GetOwnConnection().SerialPort, "COM7");
    // The connection mode is restored too, otherwise this would be the connection of the network.
    EXPECT_EQ(loaded->GetConnection(), &loaded->GetOwnConnection());
    EXPECT_FALSE(loaded->IsChanged());
    // Loading ends with notifications on and the modem unchanged, although it has set nearly every
    // field.
    EXPECT_TRUE(loaded->IsNotifyEnabled());
    EXPECT_TRUE(loaded->IsSyncNeeded()); // never synchronised; ForceSync cleared
}

TEST_F(ModemTest, SparseOrBrokenModemElements)
{
    TXMLFile file;
    TXMLNode* bare = file.AddNode("Modem");
    // Not a number, so X keeps its 3, while the missing terminals empty the list and the
    // properties stay as they are.
    bare->AddAttribute("X", "here");
    TMModem* modem = network_.CreateModem();
    modem->AddTerminal(5);
    modem->SetX(3);
    const int count = modem->GetProperties().GetCount();
    modem->LoadFromXML(bare);
    EXPECT_EQ(modem->GetTerminalCount(), 0);
    EXPECT_EQ(modem->GetProperties().GetCount(), count);
    EXPECT_EQ(modem->X, 3);
    EXPECT_FALSE(modem->GetSettingsUnchanged()); // missing reads as "0"

    TXMLNode* broken = file.AddNode("Modem");
    broken->AddNode("Terminals")->AddAttribute("Terminal", "twelve");
    // Notifications must come back on even when loading raises, or the modem would stay silent
    // from then on.
    EXPECT_THROW(modem->LoadFromXML(broken), EConvertError);
    EXPECT_TRUE(modem->IsNotifyEnabled());

    modem->SetChanged(true);
    // A null node is accepted, and the changed flag stays set.
    modem->SaveToXML(nullptr);
    EXPECT_TRUE(modem->IsChanged()); // until the file is written
    modem->MarkSaved();
    EXPECT_FALSE(modem->IsChanged());
}

TEST_F(ModemTest, SaveStateFollowsTheConnectionInUse)
{
    TMModem* modem = network_.CreateModem();
    // These three lines clear the marks of the modem, of the connection in use and of the address,
    // so that what follows depends on the connection alone.
    modem->MarkSaved();
    network_.GetCommModule()->Connection.StoreSettings();
    modem->GetProperties().GetProperty(Address)->SetSaveNeeded(false);
    EXPECT_FALSE(modem->IsSaveNeeded());
    network_.GetCommModule()->Connection.Timeout = 1234; // mode 0: the network's connection
    EXPECT_TRUE(modem->IsSaveNeeded());
    modem->SetConnectionMode(cmOwn);
    // Clears the changed flag, which leaves the unstored settings of the own connection as the
    // reason to save.
    modem->SetChanged(false);
    EXPECT_TRUE(modem->IsSaveNeeded()); // the own record was never stored
    modem->GetOwnConnection().StoreSettings();
    EXPECT_FALSE(modem->IsSaveNeeded());
}

TEST_F(ModemTest, LoadPropertyValueKeepsTheValueOfARefusedText)
{
    TMModem modem;
    modem.LoadPropertyValue(Name, "  Tower ");
    EXPECT_EQ(modem.GetName(), "Tower");
    // The refusal raises nothing, so a caller learns of it only by reading the value back.
    modem.LoadPropertyValue(Name, std::string(300, 'x')); // longer than a value can be
    EXPECT_EQ(modem.GetName(), "Tower");
}

} // namespace
