/*
 * Builds small modem networks in memory and checks the routing table that route calculation stores
 * in the master's properties. Some tests call GenerateRoutes, which only works out and writes the
 * table or leaves a refusal text; others call CalculateRoutes, which runs its checks and
 * adjustments first, reports to the progress window and may ask to synchronise. Expected tables
 * are lists of texts: the count, then one "hop,hop:terminal" text for each route, in hexadecimal
 * and without the master's own address. Further tests save a network and read it back, to see
 * whether opening it recognises a table that no longer matches the links.
 */
#include "MLink.h"
#include "MRoute.h"
#include "MSourceRoutingTopology.h"
#include "IdentifierFixture.h"
#include "ScriptedUserInteraction.h"
#include "TopologyNetwork.h"
#include "ModelFakes.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Table = std::vector<std::string>;
const std::string CRLF = "\r\n";

// The network as its file holds it, read into opened.
void Reopen(TMNetwork& network, TMNetwork& opened)
{
    // Two file objects are used so that the second network receives only what survives as text.
    // State that lives only in memory, such as a flag that is not saved, cannot leak into the
    // reopened network.
    TXMLFile file;
    network.SaveToXML(file.AddNode("Network"));
    TXMLFile reread;
    reread.LoadFromText(file.strGetAsText());
    opened.LoadFromXML(reread["Network"]);
}

uint16_t Entry(int index)
{
    // The entries have consecutive property identifiers, so index 0 is the first route and the
    // last valid index is RoutingTable::Entries - 1.
    return static_cast<uint16_t>(RoutingTable::FirstEntry + index);
}

// Members are built in the order they are declared and destroyed in reverse. The identifier file,
// the scripted user and the window therefore exist before net_ and outlive it, and hooks_ must
// stay ahead of scope_, which takes it.
class RouteCalculationTest : public testing::Test {
protected:
    TMSourceRoutingTopology& Topology()
    {
        // This relies on a new network starting with source routing. With any other kind the cast
        // would give null and the dereference would be undefined.
        return *dynamic_cast<TMSourceRoutingTopology*>(net_.network.GetTopology());
    }
    // A master M (address 1) with a protocol.
    TMModem* AddMaster()
    {
        // GenerateRoutes also succeeds for masters without a protocol, as other tests show. The
        // tests in which CalculateRoutes gets past its checks all give their master one.
        TMModem* master = net_.Add("M", 1, mrMaster);
        net_.GiveProtocol(master);
        return master;
    }
    // Every entry from `from` up to the last is empty.
    bool EmptyFrom(TMModem* master, int from)
    {
        // Reads past the stored count on purpose, since text left over from a longer table would
        // sit there and Table alone would not be enough to prove it gone. The master may belong to
        // a network other than net_.
        for (int entry = from; entry < RoutingTable::Entries; ++entry)
            if (!net_.Value(master, Entry(entry)).empty())
                return false;
        return true;
    }
    std::vector<std::string> Finished() const
    {
        // Keeps the text after the seven characters of "Finish ", in the order logged. A test that
        // calculates twice has to clear the log in between to see only the second result.
        std::vector<std::string> finished;
        for (const std::string& line : window_.Log)
            if (line.rfind("Finish ", 0) == 0)
                finished.push_back(line.substr(7));
        return finished;
    }

    ScopedIdentifierFile identifiers_;
    // Shared with scope_, so that a test can still queue answers and read the recorded calls
    // through its own pointer.
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope_{hooks_};
    RecordingProgressWindow window_;
    TopologyNetwork net_;
};

TEST_F(RouteCalculationTest, NoTerminalsGiveAnEmptyTable)
{
    TMModem* master = AddMaster();
    // The neighbour is linked but has no terminal, and routes lead to terminals. The result is a
    // written count of "0", not a missing table.
    net_.Link(master, net_.Add("A", 2, mrRepeater));
    EXPECT_TRUE(Topology().GenerateRoutes(master));
    EXPECT_EQ(net_.Table(master), Table({"0"}));
    EXPECT_TRUE(EmptyFrom(master, 0));
    // Notification has to be on again when the call returns; the refused calculations further down
    // check the same.
    EXPECT_TRUE(net_.network.IsNotifyEnabled());
}

TEST_F(RouteCalculationTest, RoutesComeBreadthFirstWithBroadcastsAfterTheNeighbours)
{
    // A is one hop from the master and B two, so both terminals of A come before B's 0x12. With
    // the broadcast on, FFFF:000000FF lands between them: after the routes of one hop, before the
    // first route of two.
    const struct {
        const char* name;
        bool masterBroadcast;
        Table table;
    } cases[] = {
        {"one neighbour, two terminals", false, {"3", "0002:00000010", "0002:00000011", "0002,0004:00000012"}},
        {"the master's broadcast route after its neighbours", true,
         {"4", "0002:00000010", "0002:00000011", "FFFF:000000FF", "0002,0004:00000012"}},
    };
    for (const auto& c : cases) {
        TopologyNetwork net;
        TMModem* master = net.Add("M", 1, mrMaster, {0x99}); // the master's own terminals get no route
        TMModem* a = net.Add("A", 2, mrRepeater, {0x10, 0x11});
        TMModem* b = net.Add("B", 4, mrSubstation, {0x12});
        // Has no link, so its terminal 0x13 must not show up in either table.
        net.Add("Unreached", 5, mrSubstation, {0x13});
        net.Link(master, a);
        net.Link(a, b);
        master->SetBroadcastRoute(c.masterBroadcast);
        // The address is set in both cases, which shows that the flag alone decides whether the
        // broadcast route appears.
        master->SetBroadcastTerminalAddress(0xFF);
        EXPECT_TRUE(net.network.GetTopology()->GenerateRoutes(master)) << c.name;
        EXPECT_EQ(net.Table(master), c.table) << c.name;
    }
}

TEST_F(RouteCalculationTest, EntriesLeftFromALongerTableAreEmptiedWithoutMarks)
{
    TMModem* master = AddMaster();
    TMModem* a = net_.Add("A", 2, mrSubstation, {0x10, 0x11, 0x12});
    net_.Link(master, a);
    ASSERT_TRUE(Topology().GenerateRoutes(master));
    EXPECT_EQ(net_.Table(master).front(), "3");
    // Clears the marks left by the first calculation, so that those checked at the end can only
    // come from the second.
    for (int entry = 0; entry < 3; ++entry)
        master->GetProperty(Entry(entry))->SetSyncNeeded(false);
    // The higher index goes first, because removing terminal 1 first would leave no index 2. Only
    // 0x10 remains.
    a->RemoveTerminal(2);
    a->RemoveTerminal(1);
    ASSERT_TRUE(Topology().GenerateRoutes(master));
    EXPECT_EQ(net_.Table(master), Table({"1", "0002:00000010"}));
    EXPECT_TRUE(EmptyFrom(master, 1));
    // Entry 1 changed from a route to empty and still carries no mark, since a count of 1 already
    // puts it outside the table. The count went from 3 to 1 and has to be sent.
    EXPECT_FALSE(master->GetProperty(Entry(1))->IsSyncNeeded());
    EXPECT_TRUE(master->GetProperty(RoutingTable::Count)->IsSyncNeeded());
}

TEST_F(RouteCalculationTest, ALinkCycleEnds)
{
    TMModem* master = AddMaster();
    TMModem* a = net_.Add("A", 2, mrRepeater, {0x10});
    TMModem* b = net_.Add("B", 3, mrRepeater, {0x11});
    net_.Link(master, a);
    net_.Link(a, b);
    // Links now run both ways between A and B, and B also leads back to the master. A route must
    // not enter a modem it already contains, otherwise the search would go round for ever; what
    // remains is one route to each terminal.
    net_.Link(b, a);
    net_.Link(b, master);
    EXPECT_TRUE(Topology().GenerateRoutes(master));
    EXPECT_EQ(net_.Table(master), Table({"2", "0002:00000010", "0002,0003:00000011"}));
}

// Routes that do not fit leave the old table whole and say why.
TEST_F(RouteCalculationTest, RoutesThatDoNotFitWriteNothing)
{
    // Each limit is tried at its last accepted value and one above it: 100 and 101 routes, 16 and
    // 17 hops. A case uses either terminals or chain and leaves the other at 0.
    const struct {
        const char* name;
        int terminals; // of one neighbour
        int chain;     // hops of a chain below the master
        bool fits;
        const char* why;
    } cases[] = {
        {"100 routes fit", 100, 0, true, ""},
        {"101 routes", 101, 0, false,
         "ERROR: More than 100 routes, the routing table holds 100! Routing tables not changed."},
        {"a chain of 16 hops fits", 0, 16, true, ""},
        {"a chain of 17 hops", 0, 17, false,
         "ERROR: Route 0002,0003,0004,0005,0006,0007,0008,0009,000A,000B,000C,000D,000E,000F,0010,0011,0012:00000077 "
         "has 17 "
         "hops, a route holds at most 16! Routing tables not changed."},
    };
    for (const auto& c : cases) {
        TopologyNetwork net;
        TMModem* master = net.Add("M", 1, mrMaster);
        // Gives the master a recognisable earlier table, "0050:00005000", that a refused
        // calculation has to leave alone.
        TMModem* old = net.Add("Old", 0x50, mrSubstation, {0x5000});
        net.Link(master, old);
        auto& topology = *dynamic_cast<TMSourceRoutingTopology*>(net.network.GetTopology());
        ASSERT_TRUE(topology.GenerateRoutes(master));
        // It is the only link at this point. Without it Old is out of reach, so its entry can be
        // in the table later only if nothing was written.
        net.network.RemoveLink((*net.network.LinksBegin())->GetID());
        if (c.terminals > 0) {
            TMModem* a = net.Add("A", 2, mrSubstation);
            for (int t = 0; t < c.terminals; ++t)
                a->AddTerminal(static_cast<uint32_t>(0x100 + t));
            net.Link(master, a);
        }
        TMModem* previous = master;
        // Hop n gets address n + 1, so 17 hops run from 0002 to 0012 in hexadecimal, as in the
        // expected refusal. Only the last modem has a terminal, which makes the whole chain a
        // single route.
        for (int hop = 1; hop <= c.chain; ++hop) {
            TMModem* next = net.Add("C" + std::to_string(hop), static_cast<uint16_t>(hop + 1), mrRepeater);
            if (hop == c.chain)
                next->AddTerminal(0x77);
            net.Link(previous, next);
            previous = next;
        }
        EXPECT_EQ(topology.GenerateRoutes(master), c.fits) << c.name;
        // After a success the refusal must be empty, so a text from an earlier call may not
        // linger.
        EXPECT_EQ(topology.GetRefusal(), c.why) << c.name;
        EXPECT_TRUE(net.network.IsNotifyEnabled()) << c.name;
        if (c.fits)
            continue;
        EXPECT_EQ(net.Table(master), Table({"1", "0050:00005000"})) << c.name;
        EXPECT_TRUE(EmptyFrom(master, 1)) << c.name;
    }
}

// The file keeps no mark of routes left uncalculated: opening it compares the master's stored
// table with the routes its links give.
TEST_F(RouteCalculationTest, OpeningMarksRoutesOutOfDateWhereTheStoredTableIsNotTheLinks)
{
    // Bundles the network with its modems so that a case can change any of them through one
    // argument. The pointers refer to modems of net and are valid only as long as it is.
    struct Network {
        TopologyNetwork net;
        TMModem* master;
        TMModem* a;
        TMModem* b;
    };
    const struct {
        const char* name;
        // Applied after the table is written and before the network is saved. Moving B from
        // address 3 to 9, for example, leaves "0002,0003:00000011" stored while the links now give
        // "0002,0009:00000011".
        std::function<void(Network&)> change; // after the routes were calculated
        bool outOfDate;
    } cases[] = {
        {"the routes as calculated", [](Network&) {}, false},
        {"a terminal added", [](Network& n) { n.b->AddTerminal(0x13); }, true},
        {"a link removed", [](Network& n) { n.net.network.RemoveLinkBetween(n.a->GetID(), n.b->GetID()); }, true},
        {"an address changed", [](Network& n) { n.b->SetAddress(9); }, true},
        {"a stored entry changed",
         [](Network& n) { n.master->GetProperty(Entry(1))->SetValue("0002:00000099"); }, true},
        {"a count one short", [](Network& n) { n.master->GetProperty(RoutingTable::Count)->SetValue("1"); }, true},
        {"no master", [](Network& n) { n.net.network.SetMaster(nullptr); }, false},
    };
    // Both sides of the comparison are covered: some cases change the links, terminals or
    // addresses, others the stored table itself. Without a master there is no table to compare, so
    // nothing is out of date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network n;
        n.master = n.net.Add("M", 1, mrMaster);
        n.a = n.net.Add("A", 2, mrRepeater, {0x10});
        n.b = n.net.Add("B", 3, mrSubstation, {0x11, 0x12});
        n.net.Link(n.master, n.a);
        n.net.Link(n.a, n.b);
        ASSERT_TRUE(n.net.network.GetTopology()->GenerateRoutes(n.master));
        c.change(n);
        TMNetwork opened;
        Reopen(n.net.network, opened);
        EXPECT_EQ(opened.IsRoutingOutOfDate(), c.outOfDate);
        // Finding the routes out of date must not make a network that was just opened count as
        // edited.
        EXPECT_FALSE(opened.IsChanged());
        opened.GetTopology()->BuildTodoList();
        // The to-do list has to agree with the flag in both directions, offering the calculation
        // when it is needed and not otherwise.
        bool offered = false;
        for (const auto& item : opened.GetTopology()->TodoList.Items())
            offered = offered || item->GetText() == "Calculate Routes";
        EXPECT_EQ(offered, c.outOfDate);
    }
}

// Whatever links route calculation accepts, the table it wrote is up to date when the file is
// opened again: also where a modem is reached along more than one path.
TEST_F(RouteCalculationTest, CalculatedRoutesAreUpToDateWhenReopened)
{
    // The routes field counts paths, not modems. In "two paths into one modem" the single terminal
    // of D gets both 0002,0004,0005 and 0003,0004,0005.
    const struct {
        const char* name;
        std::function<void(TopologyNetwork&, TMModem* master)> build;
        size_t routes;
    } cases[] = {
        {"a chain",
         [](TopologyNetwork& net, TMModem* master) {
             TMModem* a = net.Add("A", 2, mrRepeater, {0x10});
             TMModem* b = net.Add("B", 3, mrRepeater, {0x11});
             net.Link(master, a);
             net.Link(a, b);
             net.Link(b, net.Add("C", 4, mrSubstation, {0x12}));
         },
         3},
        {"a star",
         [](TopologyNetwork& net, TMModem* master) {
             // Each modem's address doubles as its terminal number, which keeps the four terminals
             // 2 to 5 distinct.
             for (uint16_t address = 2; address < 6; ++address)
                 net.Link(master, net.Add("S" + std::to_string(address), address, mrSubstation, {address}));
         },
         4},
        {"two paths into one modem",
         [](TopologyNetwork& net, TMModem* master) {
             TMModem* a = net.Add("A", 2, mrRepeater);
             TMModem* b = net.Add("B", 3, mrRepeater);
             TMModem* c = net.Add("C", 4, mrRepeater);
             net.Link(master, a);
             net.Link(master, b);
             net.Link(a, c);
             net.Link(b, c);
             net.Link(c, net.Add("D", 5, mrSubstation, {0x10}));
         },
         2},
        {"one modem reached along 32 paths",
         [](TopologyNetwork& net, TMModem* master) {
             // Each diamond splits and rejoins, doubling the paths: five of them give 2^5 = 32
             // routes to one terminal. Each adds two hops, so the routes have 10 hops and stay
             // under the limit of 16.
             TMModem* join = master;
             uint16_t address = 2;
             for (int diamond = 0; diamond < 5; ++diamond) {
                 TMModem* left = net.Add("L" + std::to_string(diamond), address++, mrRepeater);
                 TMModem* right = net.Add("R" + std::to_string(diamond), address++, mrRepeater);
                 TMModem* next = net.Add("J" + std::to_string(diamond), address++, mrRepeater);
                 net.Link(join, left);
                 net.Link(join, right);
                 net.Link(left, next);
                 net.Link(right, next);
                 join = next;
             }
             join->AddTerminal(0x10);
         },
         32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopologyNetwork net;
        TMModem* master = net.Add("M", 1, mrMaster);
        net.GiveProtocol(master);
        c.build(net, master);
        // CalculateRoutes asks whether to synchronise once the table has changed. Answering No
        // ends it there, with the table calculated but not sent.
        hooks_->QueueYesNo(false);
        auto& topology = *dynamic_cast<TMSourceRoutingTopology*>(net.network.GetTopology());
        ASSERT_TRUE(topology.CalculateRoutes()) << topology.Report;
        EXPECT_EQ(net.Table(master).front(), std::to_string(c.routes));
        TMNetwork opened;
        Reopen(net.network, opened);
        EXPECT_FALSE(opened.IsRoutingOutOfDate());
        opened.GetTopology()->BuildTodoList();
        for (const auto& item : opened.GetTopology()->TodoList.Items())
            EXPECT_NE(item->GetText(), "Calculate Routes");
    }
}

// Routes never calculated, and links of a damaged file that would give a route per path (2^30
// here), count as out of date; the check creates no property and does not walk every path.
TEST_F(RouteCalculationTest, OpeningANetworkWithoutATableOrWithTangledLinks)
{
    for (bool tangled : {false, true}) {
        SCOPED_TRACE(tangled ? "tangled links" : "never calculated");
        TopologyNetwork net;
        TMModem* master = net.Add("M", 1, mrMaster);
        std::vector<TMModem*> layer{master};
        // Every modem of a level is linked from both modems of the level above, so the number of
        // paths doubles with each level after the first. The untangled case has one level and
        // gives a single route.
        for (int level = 0; level < (tangled ? 30 : 1); ++level) {
            std::vector<TMModem*> next;
            for (int i = 0; i < 2; ++i) {
                next.push_back(net.Add("L" + std::to_string(level) + "_" + std::to_string(i),
                                       static_cast<uint16_t>(2 + 2 * level + i), mrRepeater));
                for (TMModem* above : layer)
                    net.Link(above, next.back());
            }
            layer = next;
        }
        layer.back()->AddTerminal(0x10);
        TMNetwork opened;
        Reopen(net.network, opened);
        EXPECT_TRUE(opened.IsRoutingOutOfDate());
        // Looking up a property through GetProperty could create it, so the test asks HasProperty,
        // which shows whether the check on opening left the master as it was.
        EXPECT_FALSE(opened.GetMaster()->GetProperties().HasProperty(RoutingTable::Count));
        EXPECT_FALSE(opened.GetMaster()->GetProperties().HasProperty(Entry(0)));

        // Calculating walks the links only as far as a table could lead them, then refuses.
        auto& topology = *dynamic_cast<TMSourceRoutingTopology*>(opened.GetTopology());
        // With one level the calculation succeeds and creates the count. With 30 it has to give up
        // early and leave the master without a table; this test would not finish in reasonable
        // time if every path were followed.
        EXPECT_EQ(topology.GenerateRoutes(opened.GetMaster()), !tangled);
        EXPECT_EQ(topology.GetRefusal().ends_with("paths (modems with more than one link into them)! Routing tables "
                                                  "not changed."),
                  tangled)
            << topology.GetRefusal();
        EXPECT_EQ(opened.GetMaster()->GetProperties().HasProperty(RoutingTable::Count), !tangled);
    }
}

TEST_F(RouteCalculationTest, CalculatingAsksToSynchroniseAChangedMaster)
{
    TMModem* master = AddMaster();
    net_.Link(master, net_.Add("A", 2, mrSubstation, {0x10}));
    hooks_->QueueYesNo(false);
    // Returns true although the user declines to synchronise: success means that the table was
    // calculated, not that the modem has received it.
    EXPECT_TRUE(Topology().CalculateRoutes());
    EXPECT_FALSE(net_.network.IsRoutingOutOfDate());
    EXPECT_EQ(net_.Table(master), Table({"1", "0002:00000010"}));
    EXPECT_EQ(Finished(), std::vector<std::string>({"Routing tables of the master modem (M) have been updated." + CRLF +
                                                    "The master modem must be Synchronized to apply the new settings." +
                                                    CRLF}));
    // The size is asserted first, because the next two lines index the first call.
    ASSERT_EQ(hooks_->Calls().size(), 1u);
    EXPECT_EQ(hooks_->Calls()[0].kind, ScriptedUserInteraction::CallKind::AskYesNo);
    EXPECT_EQ(hooks_->Calls()[0].text, "Do you wish Synchronize the master now?");
    const std::vector<std::string> steps = {"Start 5 Applying common settings", "Step Applying common settings",
                                            "Step Checking addresses", "Step Adjusting link direction",
                                            "Step Adjusting modem roles", "Step Generating routing tables"};
    // Keeps only the start and step lines, as the log also holds the finish text. The 5 in the
    // start line matches the five steps that follow.
    std::vector<std::string> shown;
    for (const std::string& line : window_.Log)
        if (line.rfind("Start", 0) == 0 || line.rfind("Step ", 0) == 0)
            shown.push_back(line);
    EXPECT_EQ(shown, steps);
}

TEST_F(RouteCalculationTest, AMasterInStepIsUpToDate)
{
    TMModem* master = AddMaster();
    net_.Link(master, net_.Add("A", 2, mrSubstation, {0x10}));
    hooks_->QueueYesNo(false);
    ASSERT_TRUE(Topology().CalculateRoutes());
    // Puts the model in the state it has after a real synchronisation, first for each property and
    // then for the modem as a whole. A mark left behind would make the second run ask again.
    for (TMProperty* property : master->GetProperties().GetProperties())
        property->SetSyncNeeded(false);
    master->MarkSynchronised();
    window_.Log.clear();
    // No second answer is queued. The recalculated table equals the stored one, so no question may
    // come up.
    EXPECT_TRUE(Topology().CalculateRoutes());
    EXPECT_EQ(Finished(), std::vector<std::string>({"Routing tables of the master modemM are up to date"}));
    EXPECT_EQ(hooks_->Calls().size(), 1u); // only the first calculation asked
}

// The recording window shows why routes that do not fit leave the old table whole.
TEST_F(RouteCalculationTest, AFailedCalculationKeepsTheOldTableAndShowsWhy)
{
    const std::string problems = "TIRAX KYV PC Setup encountered some problems while calculating routes." + CRLF +
                                 "Please resolve these issues and click Calculate Routes again" + CRLF;
    // The neighbour already has one terminal and is itself one hop, so 100 more terminals make 101
    // routes and 16 more modems make 17 hops.
    const struct {
        const char* name;
        int terminals; // more terminals of the master's neighbour
        int chain;     // a chain of repeaters below the neighbour
        const char* why;
    } cases[] = {
        {"101 routes", 100, 0, "ERROR: More than 100 routes, the routing table holds 100! Routing tables not changed."},
        {"a chain of 17 hops", 0, 16, "has 17 hops, a route holds at most 16! Routing tables not changed."},
    };
    for (const auto& c : cases) {
        TopologyNetwork net;
        TMModem* master = net.Add("M", 1, mrMaster);
        net.GiveProtocol(master);
        TMModem* a = net.Add("A", 2, mrSubstation, {0x10});
        net.Link(master, a);
        auto& topology = *dynamic_cast<TMSourceRoutingTopology*>(net.network.GetTopology());
        // One answer for the first calculation only; the second fails before it reaches the
        // question.
        hooks_->QueueYesNo(false);
        ASSERT_TRUE(topology.CalculateRoutes()) << c.name;
        // The successful calculation left the flag clear. It is set by hand here so that the test
        // can see a failed calculation leave it set.
        net.network.SetRoutingOutOfDate(true);
        window_.Log.clear();

        for (int t = 0; t < c.terminals; ++t)
            a->AddTerminal(static_cast<uint32_t>(0x100 + t));
        TMModem* previous = a;
        // A has address 2, so the chain starts at 3.
        for (int hop = 1; hop <= c.chain; ++hop) {
            TMModem* next = net.Add("C" + std::to_string(hop), static_cast<uint16_t>(hop + 2),
                                    hop == c.chain ? mrSubstation : mrRepeater);
            if (hop == c.chain)
                next->AddTerminal(0x77);
            net.Link(previous, next);
            previous = next;
        }
        EXPECT_FALSE(topology.CalculateRoutes()) << c.name;
        EXPECT_TRUE(net.network.IsRoutingOutOfDate()) << c.name;
        EXPECT_EQ(net.Table(master), Table({"1", "0002:00000010"})) << c.name;
        ASSERT_EQ(Finished().size(), 1u) << c.name;
        const std::string shown = Finished().front();
        // The problems text is expected twice, once as the opening and once under the critical
        // errors heading, before the reason itself.
        EXPECT_EQ(shown.rfind(problems + "There were critical errors:" + CRLF + problems + CRLF, 0), 0u) << c.name;
        EXPECT_NE(shown.find(std::string(c.why) + CRLF), std::string::npos) << c.name << ": " << shown;
        // The window's text has to end with the whole of Report, so both give the same details.
        EXPECT_EQ(topology.Report, shown.substr(shown.size() - topology.Report.size())) << c.name;
        EXPECT_TRUE(net.network.IsNotifyEnabled()) << c.name;
    }
}

TEST_F(RouteCalculationTest, AFailedCheckWritesNoTable)
{
    // There is neither a master nor a link. The missing master is the error that stops the
    // calculation, while the missing link only adds a warning to the report.
    TMModem* a = net_.Add("A", 2, mrSubstation, {0x10});
    EXPECT_FALSE(Topology().CalculateRoutes());
    // The checks run before any table is generated, so not even an empty count may be created.
    EXPECT_FALSE(a->GetProperties().HasProperty(RoutingTable::Count));
    ASSERT_EQ(Finished().size(), 1u);
    EXPECT_NE(Finished().front().find("ERROR: No Master Station defined!" + CRLF), std::string::npos);
    EXPECT_NE(Topology().Report.find("WARNING: A: No links defined!"), std::string::npos);
}

} // namespace

