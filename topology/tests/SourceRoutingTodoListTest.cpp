/*
 * Checks which to-do items a network's topology suggests and in what order, from an empty network
 * to one whose addresses are all taken. The fixture builds one network in its own system; Settle
 * quiets the network-level items, Add and Link build the modems under test, and Build returns the
 * list as text lines. Most tests compare the complete list, so a step that is added, lost or moved
 * fails just like one that is worded differently.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSourceRoutingTopology.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "SystemScope.h"
#include "TodoLines.h"

#include <gtest/gtest.h>

namespace {

using namespace ModemParameter;

class SourceRoutingTodoListTest : public testing::Test {
protected:
    SystemScope scope_;
    // Created from scope_, so scope_ has to stay declared above it: members are initialised in
    // declaration order.
    TMNetwork* network_ = scope_.System->AddNetwork(false);

    // A named network with its NetID chosen, settings seen and a protocol in the master.
    void Settle()
    {
        network_->SetName("Harbour");
        network_->NetIDSelected = true;
        // The flag reads the other way round from its name: true brings up "Choose network
        // settings", false keeps it out of the list.
        network_->SetSettingsShown(false);
    }
    TMModem* Add(const std::string& name, int address, TMModemRole role)
    {
        return AddSettledModem(*network_, name, address, role);
    }
    std::vector<std::string> Build() { return BuildTodoLines(*network_->GetTopology()); }
    // The assertion returns from this helper only; a refused link is reported as a failure, but
    // the calling test runs on.
    void Link(TMModem* from, TMModem* to) { ASSERT_EQ(network_->AddLink(from, to, nullptr), TMNetwork::lrDone); }
};

TEST_F(SourceRoutingTodoListTest, ANewNetwork)
{
    EXPECT_EQ(Build(), (std::vector<std::string>{"Name the network", "Select Network ID", "Add the first modem"}));
}

TEST_F(SourceRoutingTodoListTest, OneModemEndsWithAddANewModem)
{
    Settle();
    network_->SetSettingsShown(true);
    TMModem* master = Add("M", 0, mrSubstation); // no address, no terminal, no link: not asked for
    master->SetSettingsUnchanged(true);
    master->SetForceSync(true);
    network_->SetFirstMaster(master);
    EXPECT_EQ(Build(), (std::vector<std::string>{"Choose network settings", "Select protocol", "Choose settings for M",
                                                 "Synchronize M", "Add a new modem"}));
}

TEST_F(SourceRoutingTodoListTest, AFullNetworkInTheOrderOfItsSteps)
{
    Settle();
    TMModem* m = Add("M", 2, mrMaster);
    TMModem* r = Add("R", 3, mrRepeater);
    TMModem* s = Add("S", 4, mrSubstation);
    TMModem* t = Add("T", 5, mrSubstation);
    t->AddTerminal(9);
    s->SetSettingsUnchanged(true);
    Link(m, r); // R is linked only as a target: no link item for it
    Link(r, t);
    network_->SetRoutingOutOfDate(true);
    t->SetForceSync(true);
    // Items are grouped by step, not by modem: S fills the settings, terminal and link steps
    // before T's synchronisation appears. M and R have no terminal either, yet only S, a
    // substation, is asked for one.
    EXPECT_EQ(Build(), (std::vector<std::string>{"Select protocol", "Choose settings for S", "Set Terminal of S",
                                                 "Add link to S", "Calculate Routes", "Synchronize T"}));
}

TEST_F(SourceRoutingTodoListTest, DuplicateAndReservedAddressesGetTheirOwnSuggestions)
{
    Settle();
    network_->GetFilterSet()->DisplayFormat = 1; // terminals shown in hexadecimal
    Add("M", 4, mrMaster)->AddTerminal(1);
    Add("A", 5, mrRepeater)->AddTerminal(26);
    Add("B", 5, mrRepeater)->AddTerminal(26);
    Add("C", 0, mrRepeater)->AddTerminal(2);
    Add("D", 0xFFFF, mrRepeater)->AddTerminal(3);
    const std::vector<std::string> lines = Build();
    // Keeps entries 1 to 6: the item before the address fixes and whatever follows them are not
    // under test here.
    const std::vector<std::string> fixes(lines.begin() + 1, lines.begin() + 7);
    // A suggested modem address is used up for the modems after it: with 4 and 5 taken, A gets 2,
    // B gets 3, C gets 6 and D gets 7. Terminal suggestions are not used up, so A and B are both
    // offered 0. Terminal 26 shows as 1A.
    EXPECT_EQ(fixes, (std::vector<std::string>{
                         "Fix duplicate modem address: 5 -> 2",
                         "Fix duplicate terminal address: 1A -> 0 (terminal 26)",
                         "Fix duplicate modem address: 5 -> 3",
                         "Fix duplicate terminal address: 1A -> 0 (terminal 26)",
                         "Fix duplicate modem address: 0 -> 6",
                         "Fix duplicate modem address: 65535 -> 7",
                     }));
}

TEST_F(SourceRoutingTodoListTest, NoFreeAddressEndsTheListWithWhatCameBefore)
{
    Settle();
    Add("M", 2, mrMaster)->SetSettingsUnchanged(true);
    Add("A", 7, mrRepeater);
    Add("B", 7, mrRepeater);
    // Together with M on 2 and the pair on 7, this occupies each address from 2 to 65534.
    for (uint32_t address = 3; address < 0xFFFF; ++address)
        if (address != 7)
            network_->CreateModem()->LoadPropertyValue(Address, std::to_string(address));
    // A needs a new address and none is left: nothing after it.
    EXPECT_EQ(Build(), (std::vector<std::string>{"Select protocol", "Choose settings for M"}));
}

} // namespace
