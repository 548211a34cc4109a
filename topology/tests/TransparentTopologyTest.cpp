/*
 * Runs the transparent topology's network check and route calculation on small networks and
 * compares what they leave behind: links, role parameters, the route table, report lines and the
 * progress log. The fixture chooses the topology once, before a test adds its modems through net_.
 * Tests then call Check, which returns the verdict and hands over the report as plain lines, or
 * CalculateRoutes, whose output lands in the recording progress window and the scripted user
 * hooks. Both verdict and side effects matter, since a failing check may still have changed the
 * network.
 */
#include "MLink.h"
#include "MRoute.h"
#include "MTransparentTopology.h"
#include "IdentifierFixture.h"
#include "ScriptedUserInteraction.h"
#include "StringList.h"
#include "TopologyNetwork.h"
#include "ModelFakes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kIsMaster = 0x1307;        // 1.775
constexpr uint16_t kRole = 0x1199;            // 1.409
constexpr uint16_t kPacketFiltering = 0x1198; // 1.408
const std::string CRLF = "\r\n";

// Members are built in the order they are declared, so the identifier file and the user hooks are
// in place before net_ creates its network, and they outlive it when the test ends.
class TransparentTopologyTest : public testing::Test {
protected:
    TransparentTopologyTest() { net_.network.SetTopology(tkTransparent); }

    // The cast relies on the constructor having set tkTransparent; a test that switches the
    // network to another topology cannot use this helper.
    TMTransparentTopology& Topology() { return *dynamic_cast<TMTransparentTopology*>(net_.network.GetTopology()); }
    bool Check(std::vector<std::string>& lines)
    {
        // A fresh report per call, and assign below replaces the old content, so a second Check
        // with the same vector shows only its own messages.
        TStringList report;
        TKYVDummyProgress progress;
        const bool passed = Topology().CheckNetwork(&report, progress);
        lines.assign(report.begin(), report.end());
        return passed;
    }

    ScopedIdentifierFile identifiers_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope_{hooks_};
    RecordingProgressWindow window_;
    TopologyNetwork net_;
};

TEST_F(TransparentTopologyTest, LinksBecomeAStarFromTheMaster)
{
    // The master is added second and stands at the far end of its only link, so the expected star
    // can come only from its role, not from its place in the network or in a link.
    TMModem* a = net_.Add("A", 2);
    TMModem* master = net_.Add("M", 1, mrMaster);
    TMModem* b = net_.Add("B", 3);
    TMModem* c = net_.Add("C", 4);
    net_.Link(a, b);
    net_.Link(c, master);
    net_.Link(b, c);
    TMModem* gone = net_.Add("Gone", 9);
    net_.Link(gone, a);
    net_.network.NewLink()->SetModem1(a); // a link with one end only
    // Deleting the modem after linking it makes the check cope with whatever the deletion leaves
    // of that link. LinkNames would show a leftover end as "?", and the expected list has none.
    net_.network.DeleteModem(gone->GetID());
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(net_.LinkNames(), std::vector<std::string>({"M->A", "M->B", "M->C"}));
}

TEST_F(TransparentTopologyTest, WithoutMasterEveryLinkGoesAndTheCheckFails)
{
    TMModem* a = net_.Add("A", 2);
    TMModem* b = net_.Add("B", 3);
    net_.Link(a, b);
    std::vector<std::string> lines;
    EXPECT_FALSE(Check(lines));
    // The links are gone although the check failed: a false result does not mean that the network
    // was left untouched.
    EXPECT_EQ(net_.network.GetLinkCount(), 0);
    EXPECT_EQ(lines, std::vector<std::string>({"ERROR: No Master Station defined!"}));
}

TEST_F(TransparentTopologyTest, TerminalsAndProtocolPlayNoPart)
{
    // M and A share terminal 0x10, B has no terminal and no protocol is given, yet the only line
    // expected is the one about the second master, and that line does not fail the check.
    TMModem* master = net_.Add("M", 1, mrMaster, {0x10});
    net_.Add("A", 2, mrSubstation, {0x10});
    net_.Add("B", 3, mrSubstation);
    net_.Add("Second", 4, mrMaster);
    std::vector<std::string> lines;
    EXPECT_TRUE(Check(lines));
    EXPECT_EQ(lines,
              std::vector<std::string>({"Only one master station allowed in a network. Master station is now M"}));
    EXPECT_EQ(master->GetTerminalCount(), 1);
    // Index 1 is A, the second modem added; its terminal is still there after the check.
    EXPECT_EQ(net_.network.GetModem(1)->GetTerminalCount(), 1);
}

// On and off are written as the parameters' own texts, which a synchronisation reads back alike.
TEST_F(TransparentTopologyTest, RoleParametersAreWrittenAsTheParametersOwnWords)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    const struct {
        const char* name;
        int roleChoice;
        int roleAfter; // -1: a value outside the list, kept
    } cases[] = {
        {"first choice kept", 0, 0}, {"second choice kept", 1, 1}, {"fourth becomes first", 3, 0},
        {"last becomes first", 4, 0}, {"a value outside the list kept", -1, -1},
    };
    std::vector<TMModem*> modems;
    for (const auto& c : cases) {
        // Addresses follow from the count so far: the first case gets 2 and the fifth gets 6,
        // which keeps them clear of the master's 1.
        TMModem* modem = net_.Add(c.name, static_cast<uint16_t>(modems.size() + 2));
        if (c.roleChoice >= 0)
            modem->GetProperty(kRole)->SetChoiceIndex(c.roleChoice);
        else
            modem->GetProperty(kRole)->LoadValue("200");
        modems.push_back(modem);
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(Check(lines));
    // Index 0 is the off text and index 1 the on text; the comparisons below use the parameter's
    // own choices, so they hold for exactly what a modem would report.
    const std::string on = master->GetProperty(kIsMaster)->GetChoices()[1];
    const std::string off = master->GetProperty(kIsMaster)->GetChoices()[0];
    EXPECT_EQ(on, "ON");
    EXPECT_EQ(off, "OFF");
    EXPECT_EQ(net_.Value(master, kIsMaster), on);
    EXPECT_EQ(net_.Value(master, kPacketFiltering), off);
    for (size_t i = 0; i < modems.size(); ++i) {
        TMModem* modem = modems[i];
        EXPECT_EQ(net_.Value(modem, kIsMaster), off) << cases[i].name;
        EXPECT_EQ(net_.Value(modem, kPacketFiltering), off) << cases[i].name;
        // Each substation learns the address of M, which is 1.
        EXPECT_EQ(net_.Value(modem, ModemParameter::MasterAddress), "1") << cases[i].name;
        if (cases[i].roleAfter >= 0)
            EXPECT_EQ(modem->GetProperty(kRole)->GetChoiceIndex(), cases[i].roleAfter) << cases[i].name;
        else
            EXPECT_EQ(net_.Value(modem, kRole), "200") << cases[i].name;
    }
    // A second check finds nothing to change: no word differs from what the modem shows.
    for (TMModem* modem : modems)
        for (TMProperty* property : modem->GetProperties().GetProperties())
            property->SetSyncNeeded(false);
    // Only the substations are in modems, so the master's flags are neither cleared before this
    // check nor looked at after it.
    ASSERT_TRUE(Check(lines));
    for (TMModem* modem : modems)
        EXPECT_FALSE(modem->GetProperties().IsSyncNeeded()) << modem->GetName();
}

TEST_F(TransparentTopologyTest, APassedCalculationEmptiesTheTableQuietly)
{
    TMModem* master = net_.Add("M", 1, mrMaster);
    net_.Add("A", 2);
    // A count of 3 stands for an old table, so that the calculation has something to empty and
    // must mark the change for synchronisation.
    master->GetProperty(RoutingTable::Count)->LoadValue("3");
    net_.network.SetRoutingOutOfDate(true);
    EXPECT_TRUE(Topology().CalculateRoutes());
    EXPECT_FALSE(net_.network.IsRoutingOutOfDate());
    EXPECT_EQ(net_.Value(master, RoutingTable::Count), "0");
    EXPECT_TRUE(master->GetProperty(RoutingTable::Count)->IsSyncNeeded());
    for (int entry = 0; entry < RoutingTable::Entries; ++entry) {
        TMProperty* property = master->GetProperty(static_cast<uint16_t>(RoutingTable::FirstEntry + entry));
        EXPECT_EQ(property->GetValue(), ":00000000") << entry;
        // Emptying the table goes through the count alone: the entries read as zero but are not
        // marked, so they cause no writes to the modem.
        EXPECT_FALSE(property->IsSyncNeeded()) << entry;
    }
    for (const std::string& line : window_.Log)
        EXPECT_NE(line.rfind("Finish", 0), 0u) << line;
    EXPECT_TRUE(hooks_->Calls().empty());
    // TopologyNetwork switched notifications on, and the calculation has to leave them so.
    EXPECT_TRUE(net_.network.IsNotifyEnabled());
}

TEST_F(TransparentTopologyTest, AFailedCalculationShowsTheReport)
{
    TMModem* a = net_.Add("A", 2);
    net_.network.SetRoutingOutOfDate(true);
    EXPECT_FALSE(Topology().CalculateRoutes());
    EXPECT_TRUE(net_.network.IsRoutingOutOfDate());
    // The failure comes before any route is written: the modem does not even have a route count.
    EXPECT_FALSE(a->GetProperties().HasProperty(RoutingTable::Count));
    // The window logs the whole closing text as one entry, so the five lines are compared as a
    // single string; Report holds only the last of them.
    const std::string expected = "Finish There were critical errors" + CRLF +
                                 "TIRAX KYV PC Setup encountered some problems while checking the network." + CRLF +
                                 "Please resolve these issues and" + CRLF + "click Calculate Routes again" + CRLF +
                                 "ERROR: No Master Station defined!" + CRLF;
    EXPECT_NE(std::find(window_.Log.begin(), window_.Log.end(), expected), window_.Log.end());
    EXPECT_EQ(Topology().Report, "ERROR: No Master Station defined!" + CRLF);
}

TEST_F(TransparentTopologyTest, NoModemWritesNothing)
{
    // A null modem counts as success, not as an error.
    EXPECT_TRUE(Topology().GenerateRoutes(nullptr));
}

} // namespace
