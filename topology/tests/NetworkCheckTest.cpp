/*
 * Builds small modem networks in memory, runs the source routing topology's network check on them
 * and compares the repairs it makes with the lines it reports. A test adds modems through
 * TopologyNetwork and links them, then mostly runs the check through the fixture's Check helper,
 * which hands back the verdict and the report lines. The order of adding matters: the first holder
 * of a usable address or terminal address keeps it, and later modems give way. A master also needs
 * GiveProtocol before the check, or the check fails.
 */
#include "MLink.h"
#include "MNetworkCheck.h"
#include "MSourceRoutingTopology.h"
#include "MTransparentTopology.h"
#include "IdentifierFixture.h"
#include "ScriptedUserInteraction.h"
#include "StringList.h"
#include "TopologyNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The dotted form takes the top four bits as its first number and the low twelve as its second:
// 0x1307 splits into 1 and 0x307, which is 775.
constexpr uint16_t kIsMaster = 0x1307;        // 1.775
constexpr uint16_t kRole = 0x1199;            // 1.409
constexpr uint16_t kPacketFiltering = 0x1198; // 1.408
using ModemParameter::Address;
using ModemParameter::MasterAddress;

// gtest builds a new fixture object for each test, so repairs made by one check cannot reach the
// network of another test.
class NetworkCheckTest : public testing::Test {
protected:
    // The check's lines and result.
    bool Check(std::vector<std::string>& lines)
    {
        TStringList report;
        TKYVDummyProgress progress;
        auto* topology = dynamic_cast<TMSourceRoutingTopology*>(net_.network.GetTopology());
        const bool passed = topology->CheckNetwork(&report, progress);
        // Replaces whatever lines held before, so a test that calls Check sees just this run's
        // report.
        lines.assign(report.begin(), report.end());
        return passed;
    }
    // Looks a choice up by position, so tests can compare a stored value without spelling out its
    // wording. The index must lie within the property's list of choices.
    std::string Choice(TMModem* modem, uint16_t id, int index)
    {
        return modem->GetProperty(id)->GetChoices()[index];
    }

    ScopedIdentifierFile identifiers_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    // Members are built in declaration order and destroyed in reverse: hooks_ must exist before
    // scope_ takes it, and net_ goes first, while the scripted user interaction is still in place.
    ScopedUserInteraction scope_{hooks_};
    TopologyNetwork net_;
};

// Addresses are settled in the order of adding, against the modems already settled. B's 3 collides
// with A and becomes 4, although C still holds 4; C then finds 4 taken and moves to 5.
TEST_F(NetworkCheckTest, DuplicateAddressesClimbToTheNextFreeOneAndAreReportedOnce)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* a = net_.Add("A", 3, mrRepeater);
    TMModem* b = net_.Add("B", 3, mrSubstation, {0x10});
    TMModem* c = net_.Add("C", 4, mrSubstation, {0x11});
    net_.Link(master, a);
    net_.Link(a, b);
    net_.Link(a, c);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_EQ(lines, std::vector<std::string>({"B: Address changed to 4", "C: Address changed to 5"}));
    EXPECT_EQ(a->GetAddress(), 3);
    EXPECT_EQ(b->GetAddress(), 4);
    EXPECT_EQ(c->GetAddress(), 5);
}

// Neither 0 nor 0xFFFF may stay on a modem. 0xFFFF first becomes 1, with its own line, and is then
// treated as any duplicate: with 1 and 2 in use it climbs to 3 and is reported twice. Climbing
// from 0xFFFE skips both reserved values and lands on 1.
TEST_F(NetworkCheckTest, TheBroadcastAddressAndZeroAreReplaced)
{
    const struct {
        const char* name;
        std::vector<uint16_t> addresses;
        uint16_t last;
        std::vector<std::string> lines;
    } cases[] = {
        {"broadcast becomes 1", {2, 0xFFFF}, 1, {"X: Address changed to 1"}},
        {"broadcast then climbs past a used 1", {1, 2, 0xFFFF},
         3, {"X: Address changed to 1", "X: Address changed to 3"}},
        {"zero takes the first free address", {1, 0}, 2, {"X: Address changed to 2"}},
        {"a duplicate of 0xFFFE wraps to 1", {0xFFFE, 0xFFFE}, 1, {"X: Address changed to 1"}},
    };
    for (const auto& c : cases) {
        TopologyNetwork net;
        TMModem* master = net.Add("M", c.addresses.front(), mrMaster);
        net.GiveProtocol(master);
        TMModem* last = nullptr;
        for (size_t i = 1; i < c.addresses.size(); ++i) {
            // The master takes the first address and the modem under test, X, the last. For {1, 2,
            // 0xFFFF} this gives M 1, R1 2 and X 0xFFFF.
            last = net.Add(i + 1 == c.addresses.size() ? "X" : "R" + std::to_string(i), c.addresses[i], mrRepeater);
            net.Link(master, last);
        }
        TStringList report;
        TKYVDummyProgress progress;
        EXPECT_TRUE(dynamic_cast<TMSourceRoutingTopology*>(net.network.GetTopology())->CheckNetwork(&report, progress))
            << c.name;
        std::vector<std::string> lines;
        // The report can hold other lines too, such as a role change for a repeater without
        // outgoing links, so just X's address lines are compared.
        for (const std::string& line : report)
            if (line.rfind("X: Address", 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(last->GetAddress(), c.last) << c.name;
    }
}

TEST_F(NetworkCheckTest, AMasterThatMovesSpreadsOnlyItsFinalAddress)
{
    TMModem* a = net_.Add("A", 5, mrSubstation, {0x10});
    TMModem* b = net_.Add("B", 6, mrSubstation, {0x11});
    // Added last, so the master is the one to give way: 5 belongs to A and 6 to B, which leaves 7.
    TMModem* master = net_.Add("M", 5, mrMaster);
    net_.GiveProtocol(master);
    net_.Link(master, a);
    net_.Link(master, b);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_EQ(master->GetAddress(), 7);
    // An address passed on before the climb ended would show up here as 5 or 6. The default modem
    // and the connection keep the master's address too and must agree.
    for (TMModem* modem : {a, b, master, net_.network.GetDefaultModem()})
        EXPECT_EQ(net_.Value(modem, MasterAddress), "7") << modem->GetName();
    EXPECT_EQ(net_.network.GetCommModule()->Connection.MasterAddress, 7);
}

TEST_F(NetworkCheckTest, DuplicateTerminalAddressesAreDeletedFromLaterModems)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* a = net_.Add("A", 2, mrSubstation, {0x20, 0x21});
    // A already holds 0x20 and B lists it twice, so B loses both entries, with one line for each,
    // and keeps 0x22.
    TMModem* b = net_.Add("B", 3, mrSubstation, {0x20, 0x20, 0x22});
    TMModem* c = net_.Add("C", 4, mrSubstation, {0x20});
    for (TMModem* modem : {a, b, c})
        net_.Link(master, modem);
    std::vector<std::string> lines;
    // C loses its sole terminal address, which adds an ERROR line and makes the check fail.
    EXPECT_FALSE(Check(lines));
    const std::string shown = net_.network.GetFilterSet()->FormatValue(0x20, 3);
    EXPECT_EQ(lines, std::vector<std::string>({
                         "Deleted duplicate terminal address: " + shown + " from modem B",
                         "Deleted duplicate terminal address: " + shown + " from modem B",
                         "Deleted duplicate terminal address: " + shown + " from modem C",
                         "ERROR: No Terminal addresses defined in modem C !",
                     }));
    EXPECT_EQ(a->GetTerminalCount(), 2);
    ASSERT_EQ(b->GetTerminalCount(), 1);
    EXPECT_EQ(b->GetTerminal(0), 0x22u);
    EXPECT_EQ(c->GetTerminalCount(), 0);
}

TEST_F(NetworkCheckTest, ASecondMasterBecomesARepeaterWithANonMastersParameters)
{
    TMModem* first = net_.Add("First", 1, mrMaster);
    net_.GiveProtocol(first);
    TMModem* second = net_.Add("Second", 2, mrMaster, {0x30});
    net_.Link(first, second);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_EQ(net_.network.GetMaster(), first);
    EXPECT_EQ(second->GetRole(), mrSubstation); // repeater, then no outgoing link
    // For these three settings a non-master gets the choices at 0, 4 and 0, the master those at 1,
    // 3 and 1.
    EXPECT_EQ(net_.Value(second, kIsMaster), Choice(second, kIsMaster, 0));
    EXPECT_EQ(net_.Value(second, kRole), Choice(second, kRole, 4));
    EXPECT_EQ(net_.Value(second, kPacketFiltering), Choice(second, kPacketFiltering, 0));
    EXPECT_EQ(net_.Value(first, kIsMaster), Choice(first, kIsMaster, 1));
    EXPECT_EQ(net_.Value(first, kRole), Choice(first, kRole, 3));
    EXPECT_EQ(net_.Value(first, kPacketFiltering), Choice(first, kPacketFiltering, 1));
    EXPECT_EQ(net_.Value(second, MasterAddress), "1");
    EXPECT_EQ(lines, std::vector<std::string>({
                         "Second: Role changed to Substation due to No Outgoing Links",
                         "Only one master station allowed in a network. Master station is now First",
                     }));
}

TEST_F(NetworkCheckTest, LinksAreTurnedAwayFromTheMasterAndRolesFollow)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* sub = net_.Add("S", 2, mrSubstation, {0x10});
    TMModem* repeater = net_.Add("R", 3, mrRepeater, {0x11});
    TMModem* leaf = net_.Add("L", 4, mrSubstation, {0x12});
    TMModem* alone = net_.Add("Alone", 5, mrSubstation, {0x13});
    net_.Link(sub, master);      // towards the master: reversed
    net_.Link(leaf, repeater);   // away from the walk's reach: kept
    net_.Link(repeater, master); // reversed, then R has no outgoing link... but L -> R turns too
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    // Links are listed in the order they were added, so a turned link keeps its place. R is now
    // entered from M and leads on to L, which is why it stays a repeater.
    EXPECT_EQ(net_.LinkNames(), std::vector<std::string>({"M->S", "R->L", "M->R"}));
    EXPECT_EQ(sub->GetRole(), mrSubstation);
    EXPECT_EQ(repeater->GetRole(), mrRepeater);
    EXPECT_EQ(lines, std::vector<std::string>({"WARNING: Alone: No links defined!"}));
    (void)alone;
}

TEST_F(NetworkCheckTest, RolesFollowTheLinksAfterTheirDirectionIsSettled)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* sub = net_.Add("S", 2, mrSubstation, {0x10});
    TMModem* repeater = net_.Add("R", 3, mrRepeater, {0x11});
    net_.Link(master, sub);
    // This link points at S, which the master already reaches, so it is turned to lead from S on
    // to R. S gains an outgoing link and R loses its own, hence both roles change.
    net_.Link(repeater, sub);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_EQ(net_.LinkNames(), std::vector<std::string>({"M->S", "S->R"}));
    EXPECT_EQ(lines, std::vector<std::string>({"S: Role changed to Repeater due to Outgoing Links",
                                               "R: Role changed to Substation due to No Outgoing Links"}));
    // The parameters follow the role held before the change.
    EXPECT_EQ(net_.Value(sub, kRole), Choice(sub, kRole, 4));
    EXPECT_EQ(sub->GetRole(), mrRepeater);
    EXPECT_EQ(repeater->GetRole(), mrSubstation);
}

TEST_F(NetworkCheckTest, WithoutMasterNoLinkTurnsAndTheCheckFails)
{
    TMModem* a = net_.Add("A", 2, mrRepeater, {0x10});
    TMModem* b = net_.Add("B", 3, mrSubstation, {0x11});
    // Link directions are judged from the master outwards; with no master there is no starting
    // point, and B->A stays as it was added.
    net_.Link(b, a);
    std::vector<std::string> lines;
    EXPECT_FALSE(Check(lines));
    EXPECT_EQ(net_.LinkNames(), std::vector<std::string>({"B->A"}));
    EXPECT_EQ(lines.back(), "ERROR: No Master Station defined!");
}

TEST_F(NetworkCheckTest, AMasterWithoutProtocolFails)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    // Everything but the protocol is in place, so the missing protocol must be the single line
    // reported.
    net_.Link(master, net_.Add("A", 2, mrSubstation, {0x10}));
    std::vector<std::string> lines;
    EXPECT_FALSE(Check(lines));
    EXPECT_EQ(lines, std::vector<std::string>({"ERROR: Network Protocol has not been selected!"}));
}

TEST_F(NetworkCheckTest, CommonSettingsReachEveryModem)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* a = net_.Add("A", 2, mrSubstation, {0x10});
    net_.Link(master, a);
    // Set on the default modem alone. Both modems are later compared with the default modem's own
    // value, so the test does not depend on how the property formats it.
    net_.network.GetDefaultModem()->GetProperty(0x1100)->LoadValue("433000000");
    std::vector<std::string> lines;
    Check(lines);
    EXPECT_EQ(net_.Value(a, 0x1100), net_.Value(net_.network.GetDefaultModem(), 0x1100));
    EXPECT_EQ(net_.Value(master, 0x1100), net_.Value(net_.network.GetDefaultModem(), 0x1100));
}

// Report lines go nowhere without a report; a report gets only lines that arose.
TEST_F(NetworkCheckTest, ReportIsOptionalAndKeepsWhatItHeld)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    net_.Link(master, net_.Add("A", 2, mrSubstation, {0x10}));
    auto* topology = dynamic_cast<TMSourceRoutingTopology*>(net_.network.GetTopology());
    TKYVDummyProgress progress;
    EXPECT_TRUE(topology->CheckNetwork(nullptr, progress));
    TStringList report;
    report.Add("earlier");
    EXPECT_TRUE(topology->CheckNetwork(&report, progress));
    EXPECT_EQ(report.Count(), 1);
}


// Arms the network's change signal to fail once the roles are being written.
class FailInRolesProgress : public TKYVDummyProgress {
public:
    // The flag latches: once the roles step has been announced, it stays set through later steps.
    void Step(const std::string& text) override { Armed = Armed || text == "Adjusting modem roles"; }
    bool Armed = false;
};

TEST_F(NetworkCheckTest, ModemsNotifyAgainWhenTheCheckFails)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.GiveProtocol(master);
    TMModem* a = net_.Add("A", 2, mrSubstation, {0x10});
    net_.Link(master, a);
    FailInRolesProgress progress;
    // The flag reaches the callback through its void pointer. Changes signalled before the roles
    // step pass, and the first one after it throws.
    net_.network.SetChangeCallback(
        [](TMNetwork*, void* armed) {
            if (*static_cast<bool*>(armed))
                throw std::runtime_error("signal failed");
        },
        &progress.Armed);
    auto* topology = dynamic_cast<TMSourceRoutingTopology*>(net_.network.GetTopology());
    EXPECT_THROW(topology->CheckNetwork(nullptr, progress), std::runtime_error);
    // The exception leaves the check halfway, so these hold only if notification is switched back
    // on during unwinding as well as at the normal end.
    EXPECT_TRUE(master->IsNotifyEnabled());
    EXPECT_TRUE(a->IsNotifyEnabled());
}

} // namespace
