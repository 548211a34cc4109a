/*
 * Checks the to-do list of a network with transparent topology, which also contains steps for the
 * system as a whole. The fixture switches its network to that topology, Settle satisfies the
 * system and network steps, and Build marks the system as saved before it reads the list. Tests
 * then compare the lines in order; the last one also builds the list directly, because the save
 * item would not survive Build.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "MTransparentTopology.h"
#include "SystemScope.h"
#include "TodoLines.h"

#include <gtest/gtest.h>

namespace {

using namespace ModemParameter;

class TransparentTodoListTest : public testing::Test {
protected:
    // Uses network_, which is declared further down; that works because members are initialised
    // before the constructor body runs.
    TransparentTodoListTest() { network_->SetTopology(tkTransparent); }

    // A named system that is saved with its monitoring settings seen; a named network with its
    // NetID chosen and settings seen.
    void Settle()
    {
        scope_.System->SetName("Harbour system");
        // The system's flag and the network's have opposite senses: here true means seen, while on
        // the network false keeps the item away.
        scope_.System->SetSettingsShown(true);
        network_->SetName("Harbour");
        network_->NetIDSelected = true;
        network_->SetSettingsShown(false);
        // Comes after the changes above, so that they are covered by the save.
        scope_.System->MarkSaved();
    }
    TMModem* Add(const std::string& name, int address, TMModemRole role)
    {
        return AddSettledModem(*network_, name, address, role);
    }
    // With the system saved, so that only the steps a test sets up show.
    std::vector<std::string> Build()
    {
        scope_.System->MarkSaved();
        return BuildTodoLines(*network_->GetTopology());
    }

    SystemScope scope_;
    TMNetwork* network_ = scope_.System->AddNetwork(false);
};

TEST_F(TransparentTodoListTest, ANewSystemAndNetworkGetTheSystemStepsToo)
{
    scope_.System->SetSettingsShown(false);
    EXPECT_EQ(Build(), (std::vector<std::string>{"Name the system", "Select Network ID", "Name the network",
                                                 "Add the first modem"}));
}

TEST_F(TransparentTodoListTest, OneModemGetsOnlyAddANewModemAfterTheNetworkSteps)
{
    Settle();
    network_->SetSettingsShown(true);
    TMModem* only = Add("M", 0, mrMaster);
    // These two flags would ask for settings and synchronisation in a larger network; with a
    // single modem neither item may appear.
    only->SetSettingsUnchanged(true);
    only->SetForceSync(true);
    EXPECT_EQ(Build(), (std::vector<std::string>{"Choose network settings", "Add a new modem"}));
}

TEST_F(TransparentTodoListTest, AFullNetworkInTheOrderOfItsSteps)
{
    Settle();
    TMModem* m = Add("M", 2, mrMaster); // no protocol: no protocol item
    // Shares address 2 with M, and both are told to move: M to 3, A to 5, because 3 is then
    // promised and 4 belongs to B.
    TMModem* a = Add("A", 2, mrSubstation);
    TMModem* b = Add("B", 4, mrSubstation); // no terminal: no terminal item
    a->AddTerminal(9);
    m->AddTerminal(9); // a duplicate terminal: no item either
    ASSERT_EQ(network_->AddLink(m, a, nullptr), TMNetwork::lrDone);
    b->SetSettingsUnchanged(true);
    b->SetForceSync(true);
    a->SetForceSync(true);
    network_->SetRoutingOutOfDate(true);
    scope_.System->SetSettingsShown(false);
    std::vector<std::string> lines = Build();
    // Synchronisation comes first in this topology, ahead of the address fixes, and the monitoring
    // settings come last.
    EXPECT_EQ(lines, (std::vector<std::string>{"Synchronize A", "Synchronize B", "Fix duplicate modem address: 2 -> 3",
                                               "Fix duplicate modem address: 2 -> 5",
                                               "Choose settings for B", "Add link to B", "Calculate Routes",
                                               "Choose monitoring settings"}));
    // This name counts as not named at all. The change also leaves the system unsaved, so the list
    // is built directly here: Build would mark it as saved and hide the save item.
    scope_.System->SetName("Unnamed system");
    network_->GetTopology()->BuildTodoList();
    const TMTodoList& list = network_->GetTopology()->TodoList;
    EXPECT_EQ(list.Get(0)->GetText(), "Name the system");
    // Counted from the end, because the number of modem items before it does not matter here.
    EXPECT_EQ(list.Get(list.Count() - 2)->GetText(), "Save the system");
    EXPECT_EQ(list.Get(list.Count() - 2)->GetTargetID(), scope_.System->GetID());
}

} // namespace
