/*
 * Tests the system object that holds the networks: its to-do list, lookups, modified mark,
 * background checks, and saving and loading. A fixture gives each test its own system through a
 * SystemScope. Changes signal a checker thread, which queues its check for the main thread, so
 * tests run that check themselves with CheckSynchronize. The file tests build a system, write it
 * to an XML document, often alter the text, read it into a second system and compare. SaveToXML
 * leaves the modified mark standing; MarkSaved is what clears it.
 */
#include "DateTime.h"
#include "IniFile.h"
#include "MFileContainer.h"
#include "MFileDamage.h"
#include "MLink.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MPollItem.h"
#include "MProperty.h"
#include "MShellAction.h"
#include "MSystem.h"
#include "MainThread.h"
#include "StringList.h"
#include "TestFolders.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"
#include "support/SystemScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Reduces the items to their texts, in list order, so that a whole to-do list can be compared at
// once.
std::vector<std::string> TextsOf(const std::vector<std::shared_ptr<TMTodoItem>>& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item->GetText());
    return texts;
}

class SystemTest : public testing::Test {
protected:
    SystemScope scope_;
    // Refers into scope_, so it has to be declared after it: members are initialized in
    // declaration order.
    TMSystem& system_ = *scope_.System;
};

TEST_F(SystemTest, SystemToDoItems)
{
    system_.Clear();
    EXPECT_TRUE(system_.IsModified()); // the reset monitoring settings count as modified
    EXPECT_EQ(TextsOf(system_.GetTodoList()), (std::vector<std::string>{"Name the system", "Save the system"}));

    // This is the same text a system without a name carries, yet giving it removes the naming
    // item: what counts is that a name was set, not what it says.
    system_.SetName("unnamed system");
    system_.MarkSaved();
    EXPECT_TRUE(TextsOf(system_.GetTodoList()).empty());
    system_.SetName("unnamed system"); // the same name still marks the system
    EXPECT_EQ(TextsOf(system_.GetTodoList()), std::vector<std::string>{"Save the system"});

    system_.MarkSaved();
    // Brings up the settings item with no save item beside it, so this flag alone does not ask for
    // saving.
    system_.SetSettingsShown(false);
    EXPECT_EQ(TextsOf(system_.GetTodoList()), std::vector<std::string>{"Choose monitoring settings"});

    // With notifications off nothing is built and the old items stay.
    system_.SetNotify(false);
    // Would remove the remaining item if the list were rebuilt; the count of 1 below shows that
    // BuildTodoList did nothing.
    system_.SetSettingsShown(true);
    system_.BuildTodoList();
    EXPECT_EQ(system_.TodoList.Count(), 1);
    system_.SetNotify(true);
}

TEST_F(SystemTest, NetworkListAndLookups)
{
    // An index below zero or past the end gives null, here with an empty list and further down
    // with index 2 of two networks.
    EXPECT_EQ(system_.GetNetwork(-1), nullptr);
    TMNetwork* first = scope_.AddChain(2);
    TMNetwork* second = scope_.AddChain(1);
    EXPECT_EQ(system_.GetNetwork(2), nullptr);
    EXPECT_EQ(system_.GetNetwork(1), second);
    EXPECT_EQ(system_.GetModemCount(), 3);

    second->SetID(first->GetID()); // two networks of one ID: the first is found
    EXPECT_EQ(system_.GetNetworkByID(first->GetID()), first);
    EXPECT_EQ(system_.IndexOfNetwork(first->GetID()), 0);
    EXPECT_EQ(system_.IndexOfNetwork("none"), -1);

    TMNetwork* found = nullptr;
    TMModem* defaultModem = second->GetDefaultModem();
    // The search covers a network's default modem too, not just the modems in its list.
    EXPECT_EQ(system_.FindModem(defaultModem->GetID(), &found), defaultModem);
    EXPECT_EQ(found, second);
    // Preset to the other network, so that a failed search writing to the output would be noticed.
    found = first;
    EXPECT_EQ(system_.FindModem("none", &found), nullptr);
    EXPECT_EQ(found, first); // untouched

    TMModem* holder = nullptr;
    TMProperty* property = second->GetModem(0)->GetProperty(0x118E);
    EXPECT_EQ(system_.FindProperty(property->GetID(), &found, &holder), property);
    EXPECT_EQ(found, second);
    EXPECT_EQ(holder, second->GetModem(0));
    EXPECT_EQ(system_.FindProperty("none", &found, &holder), nullptr);
}

TEST_F(SystemTest, RemovingTheOnlyNetworkMarksAndSignals)
{
    TMNetwork* only = system_.AddNetwork(false);
    // Runs the checks that adding the network has queued, so they do not mix with what the removal
    // causes.
    while (CheckSynchronize(0)) {
    }
    system_.MarkSaved();
    CallLog log;
    RecordingObserver observer("system", log);
    system_.Attach(&observer);
    // An unknown ID is ignored: no exception and no notification.
    system_.RemoveNetwork("unknown");
    EXPECT_TRUE(log.empty());
    system_.RemoveNetwork(only->GetID());
    EXPECT_EQ(system_.GetNetworkCount(), 0);
    EXPECT_TRUE(system_.IsModified());
    EXPECT_EQ(log, CallLog{"system"});
    EXPECT_TRUE(CheckSynchronize(5000)); // the check it signalled
}

// Changes signalled while the checker thread waits for the main thread give one more check.
TEST_F(SystemTest, ChangesBeforeTheThreadWakesAgainGiveOneCheck)
{
    TMNetwork* network = system_.AddNetwork(false);
    CallLog checks;
    RecordingObserver observer("check", checks);
    network->Attach(&observer);

    system_.NetworkChanged();
    // Returns once the checker thread has queued its check and waits for the main thread. Without
    // this wait the three changes below could fall together with the first one, and a single check
    // would serve them all.
    ASSERT_TRUE(scope_.WaitForQueuedCheck(5000));
    system_.NetworkChanged();
    system_.NetworkChanged();
    system_.NetworkChanged();
    // The first call runs the check already queued, the second the one that the three later
    // changes share. The third call then finds nothing within its 300 ms, so four changes have
    // given two checks.
    EXPECT_TRUE(CheckSynchronize(5000));
    EXPECT_TRUE(CheckSynchronize(5000));
    EXPECT_FALSE(CheckSynchronize(300));
    EXPECT_EQ(checks.size(), 2u);
}

TEST_F(SystemTest, ChecksRebuildEachNetworksListAndNotifyIt)
{
    TMNetwork* network = system_.AddNetwork(false);
    CallLog log;
    RecordingObserver observer("network", log);
    network->Attach(&observer);
    // Called directly on the main thread, so the result needs no waiting for the checker thread.
    system_.vCheckNetworks();
    EXPECT_EQ(log, CallLog{"network"});
    EXPECT_EQ(network->GetTopology()->TodoList.Count(), 3);

    system_.SetNotify(false);
    network->GetTopology()->ClearTodoList();
    // With notifications off the check neither rebuilds nor notifies: the emptied list stays at 0
    // items and the log at the one entry from before.
    system_.vCheckNetworks();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(network->GetTopology()->TodoList.Count(), 0);
    system_.SetNotify(true);
}

// A change made through the model marks the system for saving, whichever command made it; the
// readers leave what they read unmarked.
TEST_F(SystemTest, ModelChangesMarkTheSystemAndLoadingDoesNot)
{
    using Change = std::function<void(TMNetwork&)>;
    // Each change runs on a fresh network of four modems, which GetModem counts from 0. "Link
    // added" therefore joins M1 and M3, and "link between removed" takes away M3 -> M4.
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"network name", [](TMNetwork& network) { network.SetName("South"); }},
        {"network ID chosen as it is", [](TMNetwork& network) { network.SetNetIDSelected(true); }},
        {"link added", [](TMNetwork& network) { network.AddLink(network.GetModem(0), network.GetModem(2), nullptr); }},
        {"link removed", [](TMNetwork& network) { network.RemoveLink((*network.LinksBegin())->GetID()); }},
        {"link between removed",
         [](TMNetwork& network) { network.RemoveLinkBetween(network.GetModem(2)->GetID(), network.GetModem(3)->GetID()); }},
        {"link reversed", [](TMNetwork& network) { ASSERT_EQ(network.ReverseLink(*++network.LinksBegin()), 0); }},
        {"copy to the default modem", [](TMNetwork& network) { network.CopyToDefaultModem(*network.GetModem(1)); }},
        {"modem read from a modem file",
         [](TMNetwork& network) {
             // Writes modem 1 out and reads it into a new modem, which gives two modems of one ID
             // in the network. TakeImportedModem settles that and marks the system.
             TXMLFile file;
             network.GetModem(1)->SaveToXML(file.AddNode("Modem"));
             TMModem* modem = network.NewModem(true);
             modem->LoadFromXML(file["Modem"]);
             network.TakeImportedModem(*modem);
             EXPECT_NE(modem->GetID(), network.GetModem(1)->GetID()) << "an ID the network holds is replaced";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system_.Clear();
        // M1 -> M2 and M3 -> M4, the ID not chosen yet.
        TMNetwork& network = *scope_.AddChain(4);
        // Cuts the chain M1 -> M2 -> M3 -> M4 in the middle, which leaves two links for the link
        // cases to work on.
        network.RemoveLinkBetween(network.GetModem(1)->GetID(), network.GetModem(2)->GetID());
        network.SetNetIDSelected(false);
        // The setup itself counts as a change. Clearing the mark here makes sure that the one seen
        // afterwards comes from the case.
        system_.MarkSaved();
        ASSERT_FALSE(system_.IsModified());
        c.change(network);
        EXPECT_TRUE(system_.IsModified());
    }
    {
        SCOPED_TRACE("network read from a network file");
        system_.Clear();
        TMNetwork* kept = scope_.AddChain(1);
        system_.MarkSaved();
        TXMLFile file;
        kept->SaveToXML(file.AddNode("Network"));
        // Neither this way of adding a network nor reading into it leaves the system marked.
        // TakeImportedNetwork is the step that makes the import a change and gives a new ID in
        // place of the duplicate.
        TMNetwork* read = system_.AddNetwork(false);
        read->LoadFromXML(file["Network"]);
        EXPECT_FALSE(system_.IsModified());
        system_.TakeImportedNetwork(*read);
        EXPECT_TRUE(system_.IsModified());
        EXPECT_NE(read->GetID(), kept->GetID()) << "an ID the system holds is replaced";
    }

    // A network with everything the marking operations touch, read back by each reader.
    system_.Clear();
    TMNetwork& north = *scope_.AddChain(3);
    north.SetName("North");
    north.SetNetID("Plant");
    north.SetNetIDSelected(true);
    north.CopyToDefaultModem(*north.GetModem(1));
    TXMLFile document;
    system_.SaveToXML(document);
    // Read into a second system, since the first is still marked by its own changes and could not
    // show whether loading marks.
    SystemScope other;
    other.System->LoadFromXML(document);
    EXPECT_EQ(other.System->GetNetwork(0)->GetLinkCount(), 2);
    EXPECT_FALSE(other.System->IsModified());
    // Belongs to no system, so the network's own reader is checked without a system that might
    // clear the mark after it.
    TMNetwork alone;
    alone.LoadFromXML(document["System"]->GetNode("Network", false));
    EXPECT_EQ(alone.GetName(), "North");
    EXPECT_FALSE(alone.IsModified());
    // A version 1.0 network: its lists hold quoted IDs.
    const std::string m1 = MakeObjectID(otModem);
    const std::string m2 = MakeObjectID(otModem);
    const std::string link = MakeObjectID(otLink);
    const auto quoted = [](const std::string& id) { return "\"" + id + "\""; };
    TMemIniFile ini;
    TStringList lines;
    // IDs are quoted in the Modems and Links lists but plain as section names and in Master,
    // Modem1 and Modem2. The section gives no name for the network, which takes its NetID "Old"
    // instead.
    lines.SetText("[NETWORK]\r\nNetID=Old\r\nModems=" + quoted(m1) + "," + quoted(m2) + "\r\nMaster=" + m1 +
                  "\r\nLinks=" + quoted(link) + "\r\n[" + m1 + "]\r\nName=One\r\n[" + m2 + "]\r\nName=Two\r\n[" + link +
                  "]\r\nModem1=" + m1 + "\r\nModem2=" + m2 + "\r\n");
    ini.SetStrings(lines);
    TMNetwork old;
    old.LoadFromIni(ini, "NETWORK");
    EXPECT_EQ(old.GetName(), "Old");
    EXPECT_FALSE(old.IsChanged()); // its master's address is written into the modems: those are marked
}

// A system read apart takes the place of the open one whole; the object stays, and the networks'
// change signals reach it from then on.
TEST_F(SystemTest, TakeOverReplacesTheContentsInPlace)
{
    scope_.AddChain(2);
    system_.SetName("Old");
    SystemScope other;
    TMSystem& read = *other.System;
    read.SetName("New");
    read.SetFileName("/plant/new.vrx");
    TMNetwork* network = read.AddNetwork(false);
    network->NewModem(true);
    // Gives the source's settings something to hand over, so that the move of the monitoring
    // settings can be seen on both sides.
    read.GetMonitoringSettings().AddAction(std::make_unique<TMShellAction>());
    read.MarkSaved();
    const std::string id = read.GetID();

    system_.TakeOver(read);
    EXPECT_EQ(system_.GetID(), id);
    EXPECT_EQ(system_.GetName(), "New");
    EXPECT_EQ(system_.GetFileName(), "/plant/new.vrx");
    ASSERT_EQ(system_.GetNetworkCount(), 1);
    // The same object and not a copy: pointers to a network stay good across the takeover, and the
    // source is left without networks or actions.
    EXPECT_EQ(system_.GetNetwork(0), network);
    EXPECT_NE(system_.GetMonitoringSettings().GetAction(0), nullptr);
    EXPECT_FALSE(system_.IsModified());
    EXPECT_EQ(read.GetNetworkCount(), 0);
    EXPECT_EQ(read.GetMonitoringSettings().GetAction(0), nullptr);
    // Clears out the checks queued so far, so that the one awaited at the end belongs to the
    // rename.
    while (CheckSynchronize(0)) {
    }
    network->SetName("Moved");
    EXPECT_TRUE(system_.IsModified());
    EXPECT_TRUE(CheckSynchronize(5000)) << "the network's change reached this system's checker";
}

TEST(SystemLifetime, DestroyedWithACheckPending)
{
    // A plain test with its own scope instead of the fixture, because the system is destroyed
    // halfway and the fixture's reference would dangle.
    SystemScope scope;
    TMNetwork* network = scope.System->AddNetwork(false);
    CallLog checks;
    RecordingObserver observer("check", checks);
    network->Attach(&observer);
    scope.System->NetworkChanged();
    // Makes sure the check really is queued; otherwise the reset could happen before there was
    // anything pending.
    ASSERT_TRUE(scope.WaitForQueuedCheck(5000));
    // Done while the observer and its log still exist. Left to the end of the test, they would go
    // first, as they are declared after the scope.
    scope.System.reset(); // serves the pending check, which finds notifications off
    EXPECT_TRUE(checks.empty());
    EXPECT_FALSE(CheckSynchronize(0));
}

// ---- the system file ----

class SystemFileTest : public SystemTest {
protected:
    // Constructed after the base class and destroyed before it, so it sees the loads of a test but
    // is gone by the time the system ends.
    RecordingProgressWindow progress_;

    // Writes the system into a new document each time. It leaves the marks as they are, so it can
    // be called between a change and the check of that change.
    std::string SavedText()
    {
        TXMLFile document;
        system_.SaveToXML(document);
        return document.strGetAsText();
    }
};

TEST_F(SystemFileTest, TheTreeOfTheDocument)
{
    TMNetwork* first = scope_.AddChain(3);
    scope_.AddChain(2);
    TXMLFile document;
    system_.SaveToXML(document);
    // Two top nodes: the header with type and versions at index 0, then the System element.
    ASSERT_EQ(document.Nodes.u32GetCount(), 2u);
    EXPECT_EQ(ValueNamesOf(*document[0u]), (std::vector<std::string>{"FileType", "ProgramVersion", "FileVersion"}));
    EXPECT_EQ(document[0u]->strGetAttribute("FileType", ""), "TIRAX KYV SYSTEM FILE");
    TXMLNode* element = document["System"];
    ASSERT_TRUE(element);
    EXPECT_EQ(ValueNamesOf(*element),
              (std::vector<std::string>{"ID", "Name", "NetworkCount", "ModemCount", "SettingsShown"}));
    EXPECT_EQ(element->strGetAttribute("NetworkCount", ""), "2");
    // Counted over all networks: 3 modems in the first and 2 in the second.
    EXPECT_EQ(element->strGetAttribute("ModemCount", ""), "5");
    std::vector<std::string> children;
    for (uint32_t i = 0; i < element->Nodes.u32GetCount(); ++i)
        children.push_back((*element)[i]->Name);
    // The settings come before the networks, which is why the first network is found at index 1
    // below.
    EXPECT_EQ(children, (std::vector<std::string>{"MonitoringSettings", "Network", "Network"}));
    EXPECT_EQ((*element)[1]->strGetAttribute("ID", ""), first->GetID());
}

TEST_F(SystemFileTest, SavingAndLoadingKeepsTheSystem)
{
    system_.SetName("Harbour");
    system_.SetSettingsShown(false);
    const std::string a = scope_.AddChain(1)->GetID();
    const std::string b = scope_.AddChain(2)->GetID();
    TXMLFile document;
    system_.SaveToXML(document);

    SystemScope other;
    // Gives the target a name of its own and a modified mark, so the checks below show that
    // loading replaces the one and clears the other.
    other.System->SetName("changed during the load");
    other.System->LoadFromXML(document);
    EXPECT_EQ(other.System->GetID(), system_.GetID());
    EXPECT_EQ(other.System->GetName(), "Harbour");
    EXPECT_FALSE(other.System->GetSettingsShown());
    ASSERT_EQ(other.System->GetNetworkCount(), 2);
    EXPECT_EQ(other.System->GetNetwork(0)->GetID(), a);
    EXPECT_EQ(other.System->GetNetwork(1)->GetID(), b);
    EXPECT_EQ(other.System->GetModemCount(), 3);
    EXPECT_FALSE(other.System->IsModified());
}

TEST_F(SystemFileTest, ASystemElementWithoutItsValues)
{
    struct Case {
        const char* name;
        const char* text;
        std::string progress; // the progress window's first call
    };
    // The progress maximum is taken from ModemCount. If it is absent or no number, 10 is used; the
    // last case gives 3, and also shows that a System element is found below another element.
    const std::vector<Case> cases = {
        {"nothing", "<System>\n</System>\n", "Start 10 Loading system"},
        {"no number", "<System>\n<ModemCount>many</ModemCount>\n</System>\n", "Start 10 Loading system"},
        {"below a top element", "<Root>\n<System>\n<ModemCount>3</ModemCount>\n</System>\n</Root>\n",
         "Start 3 Loading system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, front() would still give the Start line of the previous case.
        progress_.Log.clear();
        system_.Clear();
        const std::string oldID = system_.GetID();
        TXMLFile document;
        document.LoadFromText(c.text);
        system_.LoadFromXML(document);
        // The text has no ID, so the load has to make a new one; keeping the one from Clear would
        // let two different files share an identity.
        EXPECT_NE(system_.GetID(), oldID);
        EXPECT_TRUE(IsIDOfType(system_.GetID(), otSystem));
        EXPECT_EQ(system_.GetName(), "unnamed system");
        EXPECT_FALSE(system_.GetSettingsShown());
        ASSERT_FALSE(progress_.Log.empty());
        EXPECT_EQ(progress_.Log.front(), c.progress);
        EXPECT_EQ(progress_.Log.back(), "HideProgress");
        // The name is the default one, yet a loaded system is not asked to be named.
        for (const auto& item : system_.GetTodoList())
            EXPECT_NE(item->GetText(), "Name the system");
    }
    // No "System" element at all: only the flag is cleared.
    system_.SetName("Kept");
    TXMLFile empty;
    empty.LoadFromText("<Other>\n</Other>\n");
    system_.LoadFromXML(empty);
    EXPECT_EQ(system_.GetName(), "Kept");
    // The settings carry a Modified flag of their own that counts towards IsModified. Clearing it
    // leaves the system's own flag to be checked.
    system_.GetMonitoringSettings().Modified = false;
    EXPECT_FALSE(system_.IsModified());
}

TEST_F(SystemFileTest, AReaderThatRaisesKeepsWhatWasRead)
{
    TXMLFile document;
    document.LoadFromText("<System>\n<Name>Broken</Name>\n<Network>\n<Name>Good</Name>\n</Network>\n"
                          "<Network>\n<Modem>\n<Terminals>\n<Terminal>twelve</Terminal>\n</Terminals>\n</Modem>\n"
                          "</Network>\n</System>\n");
    system_.MarkSaved();
    // The error tells the line of the element it was met in, and the network.
    try {
        system_.LoadFromXML(document);
        ADD_FAILURE() << "loaded";
    } catch (const EMElementError& error) {
        EXPECT_EQ(error.Line, 7u); // <Modem>
        EXPECT_EQ(error.Message, "network \"Unnamed Network\": 'twelve' is not a valid integer value");
    }
    // The network whose reading failed stays in the list beside the good one; a caller that wants
    // all or nothing has to discard the system itself.
    EXPECT_EQ(system_.GetNetworkCount(), 2);
    EXPECT_EQ(system_.GetNetwork(0)->GetName(), "Good");
    EXPECT_TRUE(system_.IsModified()); // SetName's mark stays: the load did not end
    // The progress window is closed although the load ended with an exception.
    EXPECT_EQ(progress_.Log.back(), "HideProgress");
}

// A network built offline has no frequency of its own: it saves an empty one, which must not
// reach the modems as frequency 0 when the file is opened again.
TEST_F(SystemFileTest, AnEmptyNetworkFrequencyLeavesEveryModemItsOwn)
{
    constexpr uint16_t kTxFrequency = 0x1100; // 1.256
    constexpr uint16_t kRxFrequency = 0x1101; // 1.257
    TMNetwork* network = scope_.AddChain(3);
    // The middle modem gets no frequency. It is the one that would show a made-up 0 after loading.
    const std::vector<std::string> frequencies = {"433100000", "", "433300000"};
    for (int i = 0; i < 3; ++i)
        if (!frequencies[static_cast<size_t>(i)].empty())
            for (uint16_t id : {kTxFrequency, kRxFrequency})
                network->GetModem(i)->GetProperty(id)->LoadValue(frequencies[static_cast<size_t>(i)]);
    const std::string saved = SavedText();
    // Makes sure the saved text holds the empty element at all; without it the rest of the test
    // would prove nothing.
    ASSERT_NE(saved.find("<Frequency></Frequency>"), std::string::npos);

    // Opens the text in that system and saves it again.
    auto reopened = [](TMSystem& system, const std::string& text) {
        TXMLFile document;
        document.LoadFromText(text);
        system.LoadFromXML(document);
        TXMLFile again;
        system.SaveToXML(again);
        return again.strGetAsText();
    };
    SystemScope first;
    SystemScope second;
    TMSystem& loaded = *first.System;
    const std::string secondSave = reopened(loaded, saved);
    EXPECT_FALSE(loaded.IsModified());
    for (int i = 0; i < 3; ++i) {
        TMModem* modem = loaded.FindModem(network->GetModem(i)->GetID());
        ASSERT_NE(modem, nullptr);
        for (uint16_t id : {kTxFrequency, kRxFrequency}) {
            SCOPED_TRACE(IdentifierToString(id) + " of " + modem->GetName());
            // Present exactly where a value was given: the middle modem must not gain the
            // property, not even an empty one.
            EXPECT_EQ(modem->GetProperties().HasProperty(id), !frequencies[static_cast<size_t>(i)].empty());
            if (!modem->GetProperties().HasProperty(id))
                continue;
            EXPECT_EQ(modem->GetProperty(id)->GetValue(), frequencies[static_cast<size_t>(i)]);
            // A value that was just read equals the one in the file, so it needs neither saving
            // nor synchronizing.
            EXPECT_FALSE(modem->GetProperty(id)->IsSaveNeeded());
            EXPECT_FALSE(modem->GetProperty(id)->IsSyncNeeded());
        }
    }
    // Compares the second save with a third made from it: once loaded and saved, a further round
    // must not change the text.
    EXPECT_EQ(reopened(*second.System, secondSave), secondSave);
}

TEST_F(SystemFileTest, AFailedWriteLeavesTheSystemModified)
{
    TMNetwork* network = scope_.AddChain(2);
    network->GetModem(1)->SetName("Edited");
    system_.SetName("Plant");
    ASSERT_TRUE(system_.IsModified());
    TTempFolder folder;
    // The folder does not exist, so opening the file for writing fails.
    const std::string blocked = folder.File("missing-folder/plant.vrx");

    TXMLFile document;
    system_.SaveToXML(document);
    const std::string attempted = document.strGetAsText();
    EXPECT_THROW(document.SaveToFile(blocked), Exception);
    // Writing to a document does not count as saving. The marks on the system and on the edited
    // modem stay until MarkSaved, which a caller therefore calls after SaveToFile has succeeded.
    EXPECT_TRUE(system_.IsModified());
    EXPECT_TRUE(network->GetModem(1)->IsSaveNeeded());
    EXPECT_TRUE(SavedText() == attempted); // the next attempt writes the same document

    TXMLFile again;
    system_.SaveToXML(again);
    again.SaveToFile(folder.File("plant.vrx"));
    system_.MarkSaved();
    EXPECT_FALSE(system_.IsModified());
    EXPECT_FALSE(network->GetModem(1)->IsSaveNeeded());
}

// A file damaged in its meaning is told as damaged structure is: the first damaged line, named in
// the same report; what cannot be read is left out rather than made up, and a whole file or an
// optional line simply absent is no damage.
TEST_F(SystemFileTest, DamageOfMeaningIsToldAtItsLineAndNothingIsInvented)
{
    constexpr uint16_t kRouteCount = 0x1190; // 1.400, an 8-bit number
    TMNetwork* network = scope_.AddChain(2);
    TMModem* master = network->GetModem(0);
    const std::string masterID = master->GetID();
    const std::string otherID = network->GetModem(1)->GetID();
    TMProperty* count = master->GetProperty(kRouteCount);
    count->SetValue("3");
    // Appears in the saved text as 20241104 14:25:09:481, which the cases below remove or damage.
    count->LastSeen = ComposeDateTime(EncodeDate(2024, 11, 4), EncodeTime(14, 25, 9, 481));
    TMMonitoringSettings& settings = system_.GetMonitoringSettings();
    settings.PolledIDs = {kRouteCount};
    TMPollItem poll;
    poll.TargetID = otherID;
    // The first hex digit goes before the dot, the other three after it: 0x1021 gives 1 and 0x021
    // = 33, written as 1.33. In the same way 0xFFFF would come out as 15.4095, a text the cases
    // expect not to find.
    poll.KYVID = 0x1021;
    settings.AddPollItem(poll);
    const std::string whole = SavedText();
    ASSERT_NE(network->GetMaster(), nullptr);
    ASSERT_EQ(network->GetLinkCount(), 1);

    // The text with the first `old` after `anchor` replaced.
    const auto replaced = [&whole](const std::string& anchor, const std::string& old, const std::string& by) {
        // Searching from the anchor picks the right element when the old text occurs several
        // times. If the anchor is missing, the inner find gives npos, the outer one then finds
        // nothing either, and the whole text is returned with both failures reported.
        const size_t at = whole.find(old, whole.find(anchor));
        EXPECT_NE(whole.find(anchor), std::string::npos) << anchor;
        EXPECT_NE(at, std::string::npos) << old;
        std::string text = whole;
        return at == std::string::npos ? text : text.replace(at, old.size(), by);
    };
    const std::string countID = "<KYVID>1.400</KYVID>";
    // The first and the last occurrence are the same, so there is just one. The polled identifier
    // is no second match, as it stands in a PolledID tag.
    ASSERT_EQ(whole.find(countID), whole.rfind(countID)); // one property to damage
    const struct {
        const char* name;
        std::string text;
        std::string anchor;  // text on the damaged line, or inside the damaged element
        std::string element; // the element whose line is told; empty: the anchor's own line
        std::string damage;
        // Texts that must be absent after saving again: damaged input that would have been carried
        // along, or values made up in its place.
        std::vector<std::string> notResaved;
        // Tells how much was lost: "3" means the property was untouched, an empty text that it was
        // kept without its value. The out-of-range 1000000 gives the empty text, neither cut down
        // to 8 bits nor limited to 255.
        std::string countValue; // the master's 1.400 as loaded ("-" when it has none)
    } cases[] = {
        {"the file as saved", whole, "", "", "", {"15.4095"}, "3"},
        {"an optional line absent", replaced(countID, "<LastSeen>20241104 14:25:09:481</LastSeen>", ""), "", "", "",
         {}, "3"},
        {"a property without <KYVID>", replaced(countID, countID, ""), "<Value>3</Value>", "Property",
         "the property has no <KYVID>", {"15.4095"}, "-"},
        {"a property identifier that is no identifier", replaced(countID, countID, "<KYVID>1000000.1000000</KYVID>"),
         "1000000.1000000", "Property", "the property's <KYVID>1000000.1000000 is no identifier",
         {"15.4095", "1000000"}, "-"},
        {"a polled identifier that is no identifier",
         replaced("<PolledIDs>", "<PolledID>1.400</PolledID>", "<PolledID>1000000.1000000</PolledID>"),
         "1000000.1000000", "PolledIDs", "the polled identifier <PolledID>1000000.1000000 is no identifier",
         {"15.4095", "<PolledID>"}, "3"},
        {"a poll item identifier that is no identifier",
         replaced("<PollItem>", "<KYVID>1.33</KYVID>", "<KYVID>1000000.1000000</KYVID>"), "1000000.1000000",
         "PollItem", "the poll item's <KYVID>1000000.1000000 is no identifier", {"15.4095", "<PollItem>"}, "3"},
        {"a number out of its type's range", replaced(countID, "<Value>3</Value>", "<Value>1000000</Value>"),
         "<Value>1000000</Value>", "Property",
         "the value <Value>1000000 of 1.400 is not an integer from 0 to 255", {"1000000"}, ""},
        {"a link without one of its ends", replaced("<Link>", "<Modem2>" + otherID + "</Modem2>", ""), "<Modem1>",
         "Link", "the link has no <Modem2>", {"<Link>"}, "3"},
        {"a link to a modem that is not there", replaced("<Link>", "<Modem2>" + otherID, "<Modem2>NoSuchModem"),
         "NoSuchModem", "Link", "the link's <Modem2>NoSuchModem names no modem of the network",
         {"<Link>", "NoSuchModem"}, "3"},
        {"a master that is not there", replaced("<Master>", "<Master>" + masterID, "<Master>NoSuchModem"),
         "NoSuchModem", "Network", "the network's <Master>NoSuchModem names no modem of the network",
         {"NoSuchModem"}, "3"},
        {"a value line without its end tag", replaced(countID, "<Value>3</Value>", "<Value>3"), "<Value>3", "",
         "the line <Value>3 is no tag, end line or value line", {}, ""},
        {"a value line with a damaged tag name", replaced(countID, "<Value>3</Value>", "<Vblue>3</Value>"),
         "<Vblue>", "", "the value line <Vblue>3</Value> does not end with its own name", {"<Vblue>"}, ""},
        {"stray bytes before a value line", replaced(countID, "<Value>3</Value>", "\x01<Value>3</Value>"), "\x01<Value>",
         "", "the line \x01<Value>3</Value> is no tag, end line or value line", {}, ""},
        {"a damaged date", replaced(countID, "20241104 14:25:09:481", "2024110X 14:25:09:481"), "2024110X", "Property",
         "the time stamp <LastSeen>2024110X 14:25:09:481 is no date and time", {"2024110X"}, "3"},
        {"a damaged date of a modem", replaced("<Modem>", "<LastSync>18991230", "<LastSync>1899123X"),
         "1899123X", "Modem", "the time stamp <LastSync>1899123X 00:00:00:000 is no date and time", {"1899123X"},
         "3"},
    };
    TTestConfigHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays 0 for the cases without damage, which then expect an empty report.
        uint32_t line = 0;
        if (!c.anchor.empty()) {
            const size_t anchor = c.text.find(c.anchor);
            ASSERT_NE(anchor, std::string::npos);
            // Searches backwards from the anchor to the nearest opening tag of that name, which is
            // the element around it. Damage of meaning is told at that tag, damage of the text
            // itself at its own line.
            const size_t at = c.element.empty() ? anchor : c.text.rfind("<" + c.element + ">", anchor);
            ASSERT_NE(at, std::string::npos);
            line = 1 + static_cast<uint32_t>(std::count(c.text.begin(), c.text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        }
        home.WriteFile("damaged.vrx", c.text);
        const std::string path = home.File("damaged.vrx");
        TXMLFile document;
        // Damage is collected in the document by both steps, reading the text and building the
        // system from it, so it can be judged only after LoadFromXML.
        ReadSystemDocument(path, document);
        SystemScope opened;
        opened.System->LoadFromXML(document);
        EXPECT_EQ(document.Damage().Line, line);
        EXPECT_EQ(FileDamageReport("system file", path, document.Damage()),
                  line == 0 ? "" : "The system file " + path + " is damaged at line " + std::to_string(line) + ": " +
                                       c.damage + ". Only part of it could be read.");

        TMModem* loadedMaster = opened.System->FindModem(masterID);
        // In each case the damage costs no more than the part it sits in: the master modem itself
        // is still loaded, even where the Master entry names another.
        ASSERT_NE(loadedMaster, nullptr);
        // Asked before the value is fetched, to tell a property that is not there ("-") from one
        // whose value is empty.
        const bool hasCount = loadedMaster->GetProperties().HasProperty(kRouteCount);
        EXPECT_EQ(hasCount ? loadedMaster->GetProperty(kRouteCount)->GetValue() : "-", c.countValue);
        // Saving what was loaded shows what a user would write back, including anything the loader
        // might have filled in silently.
        TXMLFile resaved;
        opened.System->SaveToXML(resaved);
        const std::string text = resaved.strGetAsText();
        for (const std::string& invented : c.notResaved)
            EXPECT_EQ(text.find(invented), std::string::npos) << invented;
    }
}

} // namespace
