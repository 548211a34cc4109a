/*
 * Checks the to-do items of a modem network: the text each one shows and what its Execute asks of
 * the host, the user and the model. The fixture sets up one system with a chain of two modems, and
 * items are made from an object ID string, so a test can aim them at a live object or at an ID
 * that nothing carries. Host calls land in a log that is compared in order, while message and
 * input boxes are answered by hooks whose input is queued before Execute runs. The last tests hold
 * items across a rebuild of the list and check how long they live.
 */
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "MainThread.h"
#include "support/SystemScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Factory = std::function<std::shared_ptr<TMTodoItem>(const std::string&)>;

// The ID is passed when the factory is called, not when it is made, so a table can pair different
// item types with different targets.
template <typename Kind> Factory Make()
{
    return [](const std::string& id) { return std::make_shared<Kind>(id); };
}

class TodoItemTest : public testing::Test {
protected:
    // Must stay ahead of the members below: they are initialised from it in declaration order and
    // point into what it owns.
    SystemScope scope_;
    TMSystem& system_ = *scope_.System;
    TMNetwork* network_ = scope_.AddChain(2);
    TMModem* master_ = network_->GetModem(0);
    // Comes out of AddChain displayed as "Modem 3", which the expected texts rely on.
    TMModem* station_ = network_->GetModem(1);
    // A reference, so clearing it empties the very log the host writes to.
    CallLog& host_ = scope_.Host.Log;
    // A well-formed modem ID that no modem was given: looking it up finds nothing, yet its kind
    // can still be read from the ID itself.
    const std::string gone_ = MakeObjectID(otModem);
};

// A text that names its modem needs a lookup, so these items also run with an ID that finds none.
// "Add link to Modem 3" then shrinks to "Add link", while the terminal address item shows an error
// text instead.
TEST_F(TodoItemTest, TextsWithTheTargetAndWithoutIt)
{
    struct Case {
        const char* kind;
        Factory make;
        std::string target;
        std::string text;
    };
    const std::string modem = station_->GetID();
    const std::string network = network_->GetID();
    const std::string system = system_.GetID();
    // The settings item picks its wording by the kind of ID it holds. A modem ID that finds
    // nothing still gives the general modem wording, and a link ID, which has no settings page,
    // gives an empty text.
    const std::vector<Case> cases = {
        {"AddModem", Make<TMTodoAddModem>(), network, "Add the first modem"},
        {"NewModem", Make<TMTodoNewModem>(), network, "Add a new modem"},
        {"TerminalAddress", Make<TMTodoTerminalAddress>(), modem, "Set Terminal of Modem 3"},
        {"TerminalAddress gone", Make<TMTodoTerminalAddress>(), gone_, "error: modem not found"},
        {"Protocol", Make<TMTodoProtocol>(), network, "Select protocol"},
        {"FixAddress", Make<TMTodoFixAddress>(), modem, "Fix duplicate modem address"},
        {"Link", Make<TMTodoLink>(), modem, "Add link to Modem 3"},
        {"Link gone", Make<TMTodoLink>(), gone_, "Add link"},
        {"NameSystem", Make<TMTodoNameSystem>(), "", "Name the system"},
        {"NameNetwork", Make<TMTodoNameNetwork>(), network, "Name the network"},
        {"Sync", Make<TMTodoSync>(), modem, "Synchronize Modem 3"},
        {"Sync gone", Make<TMTodoSync>(), gone_, "Synchronize"},
        {"CheckRouting", Make<TMTodoCheckRouting>(), network, "Calculate Routes"},
        {"NetID", Make<TMTodoNetID>(), network, "Select Network ID"},
        {"SaveSystem", Make<TMTodoSaveSystem>(), system, "Save the system"},
        {"Settings of the system", Make<TMTodoShowSettingPage>(), system, "Choose monitoring settings"},
        {"Settings of a network", Make<TMTodoShowSettingPage>(), network, "Choose network settings"},
        {"Settings of a modem", Make<TMTodoShowSettingPage>(), modem, "Choose settings for Modem 3"},
        {"Settings of a modem gone", Make<TMTodoShowSettingPage>(), gone_, "Choose settings for modem"},
        {"Settings of a link", Make<TMTodoShowSettingPage>(), MakeObjectID(otLink), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.make(c.target)->GetText(), c.text);
    }
    // The flag is set after construction and takes effect when the text is asked for, so one item
    // type serves both kinds of duplicate address.
    TMTodoFixAddress terminal(modem);
    terminal.IsTerminal = true;
    EXPECT_EQ(terminal.GetText(), "Fix duplicate terminal address");
}

// The host log is compared whole, so both an extra call and a changed order fail. The order
// matters: the action works on what is selected, so the link item first selects the network's
// view, then makes the modem's icon active, and only then starts ModemAddLink. With a modem that
// is gone it makes no host call.
TEST_F(TodoItemTest, ItemsThatSelectAndRunAnAction)
{
    struct Case {
        const char* kind;
        Factory make;
        std::string target;
        CallLog host;
    };
    const std::string network = network_->GetID();
    const std::string modem = station_->GetID();
    const std::vector<Case> cases = {
        {"AddModem", Make<TMTodoAddModem>(), network,
         {"SelectSubject " + network + " MGraphicalNetworkView1", "ExecuteAction ModemAdd"}},
        {"NewModem", Make<TMTodoNewModem>(), network,
         {"SelectSubject " + network + " MGraphicalNetworkView1", "ExecuteAction ModemNew"}},
        {"Protocol", Make<TMTodoProtocol>(), network, {"ExecuteAction NetworkProtocol"}},
        {"Link", Make<TMTodoLink>(), modem,
         {"SelectSubject " + network + " MGraphicalNetworkView1", "SetActiveIcon " + modem,
          "ExecuteAction ModemAddLink"}},
        {"Link gone", Make<TMTodoLink>(), gone_, {}},
        {"NameSystem", Make<TMTodoNameSystem>(), "", {"ExecuteAction SystemName"}},
        {"NameNetwork", Make<TMTodoNameNetwork>(), network, {"ExecuteAction NetworkName"}},
        {"CheckRouting", Make<TMTodoCheckRouting>(), network, {"ExecuteAction NetworkCalculateRoutes"}},
        {"NetID", Make<TMTodoNetID>(), network, {"ExecuteAction NetworkChangeID"}},
        {"SaveSystem", Make<TMTodoSaveSystem>(), system_.GetID(), {"ExecuteAction FileSaveSystem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The log is shared by all rows; without this each row would also see the calls of the
        // rows before it.
        host_.clear();
        c.make(c.target)->Execute();
        EXPECT_EQ(host_, c.host);
    }
    // Checked once for the whole table: these items leave any dialog to the host action and open
    // none through the hooks.
    EXPECT_TRUE(scope_.Hooks->Calls().empty());
}

TEST_F(TodoItemTest, SavingSignalsAChangeSoThatTheItemGoes)
{
    // With a name given and the settings marked as shown, saving is the only item left, which the
    // first assertion makes sure of.
    system_.SetName("Plant");
    system_.SetSettingsShown(true);
    // The item only asks the host for the save action. This handler plays the part of the save by
    // marking the system as saved; otherwise the item would stay in the list.
    scope_.Host.OnAction = [this](const std::string&) { system_.MarkSaved(); };
    auto texts = [this] {
        std::vector<std::string> result;
        for (const auto& item : system_.GetTodoList())
            result.push_back(item->GetText());
        return result;
    };
    ASSERT_EQ(texts(), std::vector<std::string>{"Save the system"});
    TMTodoSaveSystem(system_.GetID()).Execute();
    // The result is true only if something queued for this thread was run, so an Execute that
    // signalled nothing fails here.
    EXPECT_TRUE(CheckSynchronize(5000)); // the check the signal asked for
    EXPECT_TRUE(texts().empty());
}

// The host supplies both the address and the OK or Cancel. The first run has 77 ready but is
// cancelled, so no terminal may be added; the second adds it. The log holds two entries because
// both runs ask.
TEST_F(TodoItemTest, TerminalAddressDialog)
{
    TMTodoTerminalAddress item(station_->GetID());
    scope_.Host.TerminalAddress = 77;
    scope_.Host.DialogOk = false;
    item.Execute();
    EXPECT_EQ(station_->GetTerminalCount(), 0);
    scope_.Host.DialogOk = true;
    item.Execute();
    ASSERT_EQ(station_->GetTerminalCount(), 1);
    EXPECT_EQ(station_->GetTerminal(0), 77u);
    EXPECT_EQ(host_, (CallLog{"AskTerminalAddress", "AskTerminalAddress"}));

    host_.clear();
    // The modem is looked up before the dialog opens, so without one the user is not asked at all.
    TMTodoTerminalAddress(gone_).Execute();
    EXPECT_TRUE(host_.empty());
}

TEST_F(TodoItemTest, FixModemAddress)
{
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        std::string address; // afterwards
        const char* raises;  // nullptr, "convert" or "range"
    };
    // Valid addresses run from 1 to 65534, and the rows try both ends and their neighbours. 70000
    // guards the order of check and narrowing: cut to 16 bits first it would be 70000 - 65536 =
    // 4464 and pass as valid.
    const std::vector<Case> cases = {
        {"accepted", "9", "9", nullptr},
        {"offer taken", "4", "4", nullptr},
        {"cancelled", std::nullopt, "3", nullptr},
        {"no number", "nine", "3", "convert"},
        {"zero", "0", "3", "range"},
        {"broadcast", "65535", "3", "range"},
        {"past 16 bits", "70000", "3", "range"},
        {"lowest", "1", "1", nullptr},
        {"highest", "65534", "65534", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted rows change the address, so each pass starts again from 3.
        station_->SetAddress(3);
        // New hooks in each pass, so the count of exactly two calls below covers this row alone.
        auto hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        // An empty optional is a cancelled input box, which must leave the address alone without
        // raising anything.
        hooks->QueueInput(c.typed);
        TMTodoFixAddress item(station_->GetID());
        item.UsedAddress = "3";
        item.NewAddress = "4";
        // The null check has to come first, as building a std::string from a null pointer is
        // undefined.
        if (c.raises == nullptr)
            item.Execute();
        else if (std::string(c.raises) == "convert")
            EXPECT_THROW(item.Execute(), EConvertError);
        else
            EXPECT_THROW(item.Execute(), Exception);
        EXPECT_EQ(std::to_string(station_->GetAddress()), c.address);
        const auto calls = hooks->Calls();
        // Holds for the rows that raise as well: the message and the input box both come before
        // the typed text is converted and checked.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, "The address 3 used by modem Modem 3 is already in use by another modem. "
                                 "Please use another one");
        EXPECT_EQ(calls[1].caption, "Enter address");
    }
}

// The terminal to replace is found by UsedTerminal, not by the text in UsedAddress. 0x1A is 26,
// held at index 1 in the first row, so 40 takes that place and the order of the others stays. When
// 26 is no longer held, 40 goes to the end.
TEST_F(TodoItemTest, FixTerminalAddressFindsTheNumberWhateverItsDisplay)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> before;
        std::optional<std::string> typed;
        std::vector<uint32_t> after;
    };
    const std::vector<Case> cases = {
        {"replaced in place", {5, 0x1A, 6}, "40", {5, 40, 6}},
        {"no longer held: appended", {5, 6}, "40", {5, 6, 40}},
        {"cancelled", {5, 0x1A}, std::nullopt, {5, 0x1A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Terminals stay on the station between rows, so the list is emptied before the row's own
        // ones are added.
        while (station_->GetTerminalCount() > 0)
            station_->RemoveTerminal(0);
        for (uint32_t terminal : c.before)
            station_->AddTerminal(terminal);
        auto hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        hooks->QueueInput(c.typed);
        TMTodoFixAddress item(station_->GetID());
        item.IsTerminal = true;
        item.UsedAddress = "0x1A"; // shown in hexadecimal; the number is what counts
        item.UsedTerminal = 0x1A;
        item.NewAddress = "0";
        item.Execute();
        std::vector<uint32_t> terminals;
        for (int i = 0; i < station_->GetTerminalCount(); ++i)
            terminals.push_back(station_->GetTerminal(i));
        EXPECT_EQ(terminals, c.after);
        const auto calls = hooks->Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, "The terminal address 0x1A used in modem Modem 3 is already in use in another "
                                 "modem. Please use another one");
        EXPECT_EQ(calls[1].caption, "Enter terminal address");
    }
    TMTodoFixAddress item(station_->GetID());
    item.IsTerminal = true;
    // The row's hooks are out of scope here, so the answer is queued on the fixture's. A negative
    // terminal address already fails as a number, with the conversion error and not a range error.
    scope_.Hooks->QueueInput("-1");
    EXPECT_THROW(item.Execute(), EConvertError);
}

// The kind of the target ID picks the view and the message. A network ID needs no live network:
// the view is selected and explained even when the lookup would find none. A link ID reaches
// neither host nor user, but a change is signalled all the same.
TEST_F(TodoItemTest, SettingsPages)
{
    ChangeCounter changes(*network_);
    struct Case {
        const char* name;
        std::string target;
        CallLog host;
        std::string message;
    };
    const std::string network = network_->GetID();
    const std::string modem = station_->GetID();
    const std::string goneNetwork = MakeObjectID(otNetwork);
    const std::vector<Case> cases = {
        {"system", system_.GetID(), {"SelectSubject " + system_.GetID() + " MMonitoringSystemView1"},
         "This is the System Monitoring Settings View. Please make sure all the settings are correct for your "
         "system"},
        {"network", network, {"SelectSubject " + network + " MPropertyNetworkView1"},
         "This is the Network Settings View. Please make sure all the settings are correct for your network"},
        {"modem", modem, {"ShowModemViewFirstPage", "SelectSubject " + modem + " MModemView1"}, ""},
        {"empty: a modem kind", "", {"ShowModemViewFirstPage", "SelectSubject  MModemView1"}, ""},
        {"gone network: selects and explains all the same", goneNetwork,
         {"SelectSubject " + goneNetwork + " MPropertyNetworkView1"},
         "This is the Network Settings View. Please make sure all the settings are correct for your network"},
        {"a link", MakeObjectID(otLink), {}, ""},
    };
    // Each flag starts as the opposite of what the pages leave behind, so the checks after the
    // loop can only pass if Execute really set it.
    system_.SetSettingsShown(false);
    network_->SetSettingsShown(true);
    station_->SetSettingsUnchanged(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.clear();
        auto hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        // The counter runs on through all rows, so each row is measured against its own start.
        const int before = changes.Signals;
        TMTodoShowSettingPage(c.target).Execute();
        EXPECT_EQ(host_, c.host);
        const auto texts = hooks->Texts();
        // Pages without a message compare as an empty string; front() on an empty vector is
        // undefined.
        EXPECT_EQ(texts.empty() ? std::string() : texts.front(), c.message);
        EXPECT_GE(changes.Signals, before + 1); // through the first network, in every case
    }
    EXPECT_TRUE(system_.GetSettingsShown());
    EXPECT_FALSE(network_->GetSettingsShown());
    EXPECT_FALSE(station_->GetSettingsUnchanged());
}

TEST_F(TodoItemTest, SynchronisingAModemThatIsGoneDoesNothing)
{
    // Has to exist before Execute so that it would record a progress window being opened.
    RecordingProgressWindow progress;
    TMTodoSync(gone_).Execute();
    EXPECT_TRUE(progress.Log.empty());
    EXPECT_TRUE(scope_.Hooks->Calls().empty());
}

// A user-interaction stand-in that runs something while its input box is open, as the main
// thread does when it serves a check meanwhile.
class HooksThatRunMeanwhile : public ScriptedUserInteraction {
public:
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        // Runs before the queued answer is handed back, so the item goes on with its input only
        // after the rebuild. The test guards against an unset function, whose call would throw.
        if (Meanwhile)
            Meanwhile();
        return ScriptedUserInteraction::InputText(caption, prompt, value);
    }
    std::function<void()> Meanwhile;
};

// Rebuilding drops the list's own reference to the running item, so whoever runs an item must hold
// a shared pointer to it for the whole of Execute. Here that is picked; a bare pointer from the
// list would dangle once the input box returned.
TEST_F(TodoItemTest, AnItemSurvivesTheRebuildItsOwnExecuteCauses)
{
    TMModem* third = network_->AddNewModem();
    // The same terminal address on two modems is what puts a fix item into the list.
    station_->AddTerminal(7);
    third->AddTerminal(7);
    TMNetworkTopology* topology = network_->GetTopology();
    topology->BuildTodoList();
    std::shared_ptr<TMTodoItem> picked;
    for (int i = 0; i < topology->TodoList.Count() && !picked; ++i)
        if (topology->TodoList.Get(i)->GetText() == "Fix duplicate terminal address")
            picked = topology->TodoList.Get(i);
    ASSERT_TRUE(picked);
    // Observes the item without keeping it alive, so it can tell later whether anyone else still
    // does.
    std::weak_ptr<TMTodoItem> watch = picked;

    auto hooks = std::make_shared<HooksThatRunMeanwhile>();
    ScopedUserInteraction scope(hooks);
    hooks->Meanwhile = [topology] { topology->BuildTodoList(); };
    hooks->QueueInput("8");
    picked->Execute(); // the list that made it is rebuilt while the input box is open

    EXPECT_EQ(station_->GetTerminal(0), 8u);
    // Gives up the last reference the test holds; the item must end here unless the list kept it.
    picked.reset();
    EXPECT_TRUE(watch.expired()); // the rebuilt list no longer holds it
    for (int i = 0; i < topology->TodoList.Count(); ++i)
        EXPECT_NE(topology->TodoList.Get(i)->GetText(), "");
}

// Each call makes new items, and the caller's copies stay usable after the next one. Keeping the
// first list alive also makes the pointer comparison sound, since a freed item's address could be
// used again.
TEST_F(TodoItemTest, TheSystemsItemsOutliveTheNextRebuild)
{
    const auto first = system_.GetTodoList();
    ASSERT_FALSE(first.empty());
    const std::string text = first.front()->GetText();
    const auto second = system_.GetTodoList();
    EXPECT_NE(first.front(), second.front());
    EXPECT_EQ(first.front()->GetText(), text);
}

} // namespace
