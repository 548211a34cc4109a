/*
 * Exercises a network in memory: who becomes master, how values spread to the modems, which links
 * are allowed, and which calls mark the network as changed or signal its observers. Most tests run
 * a table of cases, each on a fresh network so that no case sees another's leftovers, and many
 * start from FourModems, whose addresses and single link the expected numbers rely on. Setup
 * itself sets marks and sends signals, so tests that check these reset them just before the call
 * under test. AddLink and ReverseLink answer with number codes, 0 for success.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "ScriptedUserInteraction.h"
#include "IdentifierFixture.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ModemParameter;
constexpr uint16_t kNetID = 0x118B;       // 1.395
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257
constexpr uint16_t kFEC = 0x110E;         // 1.270
// The first hex digit is the number before the dot, the rest the number after it: 0x105 is 261.
constexpr uint16_t kHardware = 0x9105;    // 9.261

class NetworkTest : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. scope_ is initialised from hooks_,
    // so it must stay below it; the test keeps its own share of hooks_ to read the recorded texts
    // afterwards.
    ScopedIdentifierFile identifiers_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope_{hooks_};
};

// A master M (address 2) and substations A, B, C (3, 4, 5), with a link M -> A.
struct FourModems {
    // The initialisers run in declaration order, and that order is the setup: the network must
    // exist before the counter and the modems, and the first AddNewModem yields the master with
    // address 2, the next ones 3, 4 and 5. Swapping lines changes the master and the addresses
    // that tests expect.
    TMNetwork network;
    ChangeCounter changes{network};
    TMModem* M = network.AddNewModem();
    TMModem* A = network.AddNewModem();
    TMModem* B = network.AddNewModem();
    TMModem* C = network.AddNewModem();
    TMLink* MA = nullptr;

    FourModems() { network.AddLink(M, A, &MA); }
    std::string ValueIn(TMModem* modem, uint16_t id) { return modem->GetProperty(id)->GetValue(); }
};

TEST_F(NetworkTest, ANewNetwork)
{
    TMNetwork network;
    EXPECT_TRUE(IsIDOfType(network.GetID(), otNetwork));
    EXPECT_EQ(network.GetModemCount(), 0);
    EXPECT_EQ(network.GetLinkCount(), 0);
    EXPECT_EQ(network.GetMaster(), nullptr);
    EXPECT_EQ(network.GetName(), "Unnamed Network");
    EXPECT_EQ(network.ModemNumber, 1);
    EXPECT_EQ(network.IconSize, 1);
    EXPECT_TRUE(network.GetSettingsShown());
    EXPECT_EQ(network.GetDefaultModem()->GetNetwork(), &network);
    EXPECT_EQ(network.GetTopology()->GetKind(), tkSourceRouting);
    // StoreSettings makes the current connection settings the baseline. After that a plain
    // assignment to Timeout is enough to make IsModified true, with no setter of the network
    // involved.
    network.GetCommModule()->Connection.StoreSettings();
    EXPECT_FALSE(network.IsModified());
    network.GetCommModule()->Connection.Timeout = 5000;
    EXPECT_TRUE(network.IsModified());
}

TEST_F(NetworkTest, NewModemsAndTheMaster)
{
    struct Case {
        const char* name;
        std::function<void(TMNetwork&)> act;
        std::vector<std::string> names;
        std::vector<int> addresses;
        std::vector<std::string> roles;
        int master; // index, -1 none
        bool changed;
    };
    // AddNewModem gives a name and an address, whereas NewModem leaves them at "" and 0. Making a
    // master marks the network only when other modems were there already: NewModem(true) on an
    // empty network leaves it unchanged, but after a NewModem(false) it goes through SetMaster and
    // sets the mark.
    const std::vector<Case> cases = {
        {"the first new modem becomes master", [](TMNetwork& n) { n.AddNewModem(); }, {"Master Station"}, {2},
         {"Master Station"}, 0, true},
        {"the second is a numbered substation", [](TMNetwork& n) { n.AddNewModem(); n.AddNewModem(); },
         {"Master Station", "Modem 3"}, {2, 3}, {"Master Station", "Substation"}, 0, true},
        {"NewModem(true) on an empty network: first master, nothing marked",
         [](TMNetwork& n) { n.NewModem(true); }, {""}, {0}, {"Master Station"}, 0, false},
        {"NewModem(true) with modems and no master goes through SetMaster",
         [](TMNetwork& n) { n.NewModem(false); n.NewModem(true); }, {"", ""}, {0, 0},
         {"Substation", "Master Station"}, 1, true},
        {"NewModem(false) makes no master", [](TMNetwork& n) { n.NewModem(false); }, {""}, {0}, {"Substation"}, -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMNetwork network;
        c.act(network);
        ASSERT_EQ(network.GetModemCount(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            TMModem* modem = network.GetModem(static_cast<int>(i));
            EXPECT_EQ(modem->GetName(), c.names[i]);
            EXPECT_EQ(modem->GetAddress(), c.addresses[i]);
            EXPECT_EQ(modem->GetRoleText(), c.roles[i]);
            EXPECT_EQ(modem->GetNetwork(), &network);
        }
        EXPECT_EQ(network.GetMaster(), c.master < 0 ? nullptr : network.GetModem(c.master));
        EXPECT_EQ(network.IsChanged(), c.changed);
    }
}

TEST_F(NetworkTest, SetMasterSpreadsItsAddressAndSetFirstMasterTouchesNoOther)
{
    FourModems net;
    net.network.SetChanged(false);
    net.network.SetMaster(net.C);
    EXPECT_TRUE(net.network.IsChanged());
    EXPECT_EQ(net.network.GetMaster(), net.C);
    EXPECT_EQ(net.C->GetRole(), mrMaster);
    // C was added fourth, so its address is 5. SetMaster has to bring that number to the
    // connection and to each modem, the default modem included, and leave the property waiting to
    // be synchronised.
    EXPECT_EQ(net.network.GetCommModule()->Connection.MasterAddress, 5);
    for (TMModem* modem : {net.M, net.A, net.B, net.C, net.network.GetDefaultModem()}) {
        EXPECT_EQ(net.ValueIn(modem, MasterAddress), "5");
        EXPECT_TRUE(modem->GetProperty(MasterAddress)->IsSyncNeeded());
    }

    // The master's new address reaches every modem too.
    net.C->SetAddress(300);
    EXPECT_EQ(net.ValueIn(net.A, MasterAddress), "300");
    EXPECT_EQ(net.network.GetCommModule()->Connection.MasterAddress, 300);
    net.A->GetProperty(Address)->SetSaveNeeded(false);
    // The record is put out of step by hand, since otherwise 3 would be there already and the next
    // call could not be seen to write it.
    net.A->GetOwnConnection().MasterAddress = 0;
    net.A->SetAddress(3); // unchanged text: only the connection record
    EXPECT_FALSE(net.A->GetProperty(Address)->IsSaveNeeded());
    EXPECT_EQ(net.A->GetOwnConnection().MasterAddress, 3);

    TMNetwork loaded;
    TMModem* first = loaded.CreateModem();
    TMModem* second = loaded.CreateModem();
    first->SetAddress(9);
    first->GetProperty(Address)->SetSaveNeeded(false);
    loaded.SetChanged(false);
    // Unlike SetMaster, this writes the address only into the master itself and leaves no marks,
    // neither on the property nor on the network. The second modem does not even get the property,
    // and a null argument keeps the present master.
    loaded.SetFirstMaster(first);
    EXPECT_EQ(loaded.GetMaster(), first);
    EXPECT_EQ(first->GetProperty(MasterAddress)->GetValue(), "9");
    EXPECT_FALSE(first->GetProperty(MasterAddress)->IsSaveNeeded());
    EXPECT_FALSE(second->GetProperties().HasProperty(MasterAddress));
    EXPECT_FALSE(loaded.IsChanged());
    loaded.SetFirstMaster(nullptr);
    EXPECT_EQ(loaded.GetMaster(), first);
}

TEST_F(NetworkTest, NetIDAndFrequency)
{
    struct Case {
        const char* name;
        std::string before; // "" leaves the ID as new
        std::string text;
        bool selected;
        bool changed;
        int signals;
    };
    // Setting the present ID again normally returns without a signal and without touching
    // NetIDSelected. UoliaPlk is the exception: given again it still sets NetIDSelected and sends
    // one signal, but the network does not count as changed.
    const std::vector<Case> cases = {
        {"a new ID", "", "Net-1", true, true, 3},
        {"the same ID changes nothing", "Net-1", "Net-1", false, false, 0},
        {"UoliaPlk unchanged still counts as chosen", "UoliaPlk", "UoliaPlk", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FourModems net;
        if (!c.before.empty())
            net.network.SetNetID(c.before);
        net.network.SetChanged(false);
        net.network.NetIDSelected = false;
        net.changes.Signals = 0;
        net.network.SetNetID(c.text);
        EXPECT_EQ(net.network.NetIDSelected, c.selected);
        EXPECT_EQ(net.network.IsChanged(), c.changed);
        EXPECT_EQ(net.changes.Signals, c.signals); // SetAllModemsValue, SetChanged, SignalChange
        EXPECT_EQ(net.network.GetNetID(), c.text);
        EXPECT_EQ(net.ValueIn(net.B, kNetID), c.text);
    }

    FourModems net;
    // One frequency goes into both the transmit and the receive property of each modem, and into
    // the default modem.
    net.network.SetFrequency("458125000");
    for (TMModem* modem : {net.M, net.A, net.B, net.C, net.network.GetDefaultModem()}) {
        EXPECT_EQ(net.ValueIn(modem, kTxFrequency), "458125000");
        EXPECT_EQ(net.ValueIn(modem, kRxFrequency), "458125000");
    }
    EXPECT_EQ(net.network.GetFrequency(), "458125000");
    net.network.SetFEC(true);
    EXPECT_TRUE(net.network.GetFEC());
    net.network.SetNetIDLevel(false);
    EXPECT_FALSE(net.network.GetNetIDLevel());
}

TEST_F(NetworkTest, AddLinkCodes)
{
    struct Case {
        const char* name;
        std::function<uint8_t(FourModems&, TMLink**)> act;
        uint8_t code;
    };
    // The codes show the order of the checks. A to M is refused as the reverse of M to A (1)
    // although its target is also the master (2), and B to M gives 3 instead of 2 once the master
    // has an incoming link. Reordering the checks in AddLink would change these answers.
    const std::vector<Case> cases = {
        {"a new link", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.A, n.B, l); }, 0},
        {"by IDs", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.A->GetID(), n.B->GetID(), l); }, 0},
        {"the reverse of an existing link", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.A, n.M, l); },
         1},
        {"into the master", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.B, n.M, l); }, 2},
        {"a second incoming link", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.B, n.A, l); }, 3},
        {"into a master that has an incoming link",
         [](FourModems& n, TMLink** l) {
             // Built with NewLink and the setters because AddLink would refuse a link into the
             // master with code 2.
             TMLink* into = n.network.NewLink();
             into->SetModem1(n.C);
             into->SetModem2(n.M);
             return n.network.AddLink(n.B, n.M, l);
         },
         3},
        {"a missing end", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.A, nullptr, l); }, 4},
        {"an ID that names no modem", [](FourModems& n, TMLink** l) { return n.network.AddLink(n.A->GetID(), "x", l); },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FourModems net;
        net.network.RoutingOutOfDate = false;
        const int links = net.network.GetLinkCount();
        // Starts as a non-null value that is never dereferenced, so a null afterwards proves that
        // AddLink wrote the result on failure too.
        TMLink* link = reinterpret_cast<TMLink*>(1);
        EXPECT_EQ(c.act(net, &link), c.code);
        const int added = net.network.GetLinkCount() - links;
        if (c.code == 0) {
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->GetModem1(), net.A);
            EXPECT_EQ(link->GetModem2(), net.B);
            EXPECT_EQ(added, 1);
            EXPECT_TRUE(net.network.RoutingOutOfDate);
        } else {
            EXPECT_EQ(link, nullptr);
            EXPECT_LE(added, 1); // only a link the case itself made
            EXPECT_EQ(net.network.GetLinkBetween(net.A->GetID(), net.B->GetID()), nullptr);
            EXPECT_FALSE(net.network.RoutingOutOfDate);
        }
    }
}

TEST_F(NetworkTest, ReverseLinkCodes)
{
    struct Case {
        const char* name;
        std::function<TMLink*(FourModems&)> arrange;
        uint8_t code;
    };
    // Sets the ends directly, without AddLink's checks, so that cases can arrange links AddLink
    // would refuse, such as two opposite ones or one with a missing end.
    const auto linkFrom = [](FourModems& n, TMModem* from, TMModem* to) {
        TMLink* link = n.network.NewLink();
        link->SetModem1(from);
        link->SetModem2(to);
        return link;
    };
    // The codes match AddLink's, judged for the turned link: A to B turned would enter A, which
    // already has M to A, hence 3, and M to A turned would enter the master, hence 2. A null link
    // gives 255.
    const std::vector<Case> cases = {
        {"reversed", [&](FourModems& n) { return linkFrom(n, n.B, n.C); }, 0},
        {"a link back exists", [&](FourModems& n) { linkFrom(n, n.C, n.B); return linkFrom(n, n.B, n.C); }, 1},
        {"away from the master", [](FourModems& n) { return n.MA; }, 2},
        {"the new target has an incoming link", [&](FourModems& n) { return linkFrom(n, n.A, n.B); }, 3},
        {"an end that is gone", [&](FourModems& n) { return linkFrom(n, n.B, nullptr); }, 4},
        {"no link", [](FourModems&) { return static_cast<TMLink*>(nullptr); }, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FourModems net;
        TMLink* link = c.arrange(net);
        // The IDs are copied before the call because a successful reversal takes this link out of
        // the network and puts a new one with another ID in its place; the old pointer must not be
        // read after that.
        const std::string id = link != nullptr ? link->GetID() : "";
        const std::string first = link != nullptr ? link->GetModem1ID() : "";
        const std::string second = link != nullptr ? link->GetModem2ID() : "";
        const int links = net.network.GetLinkCount();
        EXPECT_EQ(net.network.ReverseLink(link), c.code);
        EXPECT_EQ(net.network.GetLinkCount(), links);
        if (c.code == 0) {
            EXPECT_EQ(net.network.GetLinkByID(id), nullptr);
            TMLink* reversed = net.network.GetLinkBetween(second, first);
            ASSERT_NE(reversed, nullptr);
            EXPECT_NE(reversed->GetID(), id);
        } else if (link != nullptr) {
            EXPECT_EQ(net.network.GetLinkByID(id), link);
            EXPECT_EQ(link->GetModem1ID(), first);
            EXPECT_EQ(link->GetModem2ID(), second);
        }
    }
}

TEST_F(NetworkTest, DeleteModem)
{
    FourModems net;
    TMLink* ab = nullptr;
    TMLink* ac = nullptr;
    net.network.AddLink(net.A, net.B, &ab);
    net.network.AddLink(net.A, net.C, &ac);
    CallLog log;
    RecordingFrame frame("network frame", log);
    net.network.Attach(&frame);

    EXPECT_TRUE(net.network.DeleteModem(net.A->GetID()));
    // M to A, A to B and A to C all touch A, so no link may remain once it is deleted.
    EXPECT_EQ(net.network.GetLinkCount(), 0);
    EXPECT_EQ(net.network.GetModemCount(), 3);
    EXPECT_EQ(log.size(), 4u); // each of the three links, then the modem
    EXPECT_TRUE(net.network.IsChanged());
    EXPECT_TRUE(hooks_->Texts().empty());

    const std::string masterID = net.M->GetID();
    EXPECT_FALSE(net.network.DeleteModem(masterID));
    EXPECT_EQ(hooks_->Texts(),
              std::vector<std::string>{
                  "Modem Master Station is the master modem.\n New master must be set before deleting this modem "});
    EXPECT_EQ(net.network.GetModemByID(masterID), net.M);

    // An unknown ID fails silently, while the refusal to delete the master tells the user; the
    // count of texts therefore stays at 1.
    EXPECT_FALSE(net.network.DeleteModem("TYPE0 nobody"));
    EXPECT_EQ(hooks_->Texts().size(), 1u);
    // The frame was declared after the network and is destroyed first, so it must be detached
    // before the network could call it again.
    net.network.Detach(&frame);
}

TEST_F(NetworkTest, ModemTimeouts)
{
    FourModems net;
    net.network.GetCommModule()->Connection.Timeout = 3000;
    net.network.GetCommModule()->Connection.OnlineTimeout = 10000;
    net.network.AddLink(net.A, net.B, nullptr);
    struct Case {
        const char* name;
        std::string modemID;
        bool online;
        int32_t timeout;
    };
    // Offline, the timeout is the base times the hops from the master: B lies behind M to A and A
    // to B, so 2 times 3000 is 6000. The master and modems without a path get the base once.
    // Online, the 10000 applies whatever the distance.
    std::vector<Case> cases = {
        {"the master", net.M->GetID(), false, 3000},
        {"one hop", net.A->GetID(), false, 3000},
        {"two hops", net.B->GetID(), false, 6000},
        {"no incoming link", net.C->GetID(), false, 3000},
        {"no such modem", "TYPE0 none", false, 3000},
        {"online", net.B->GetID(), true, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net.network.GetCommModule()->Connection.Online = c.online;
        EXPECT_EQ(net.network.GetModemTimeout(c.modemID), c.timeout);
    }

    // A cycle that never reaches the master.
    FourModems loop;
    TMLink* ring[3] = {loop.network.NewLink(), loop.network.NewLink(), loop.network.NewLink()};
    TMModem* order[3] = {loop.B, loop.C, loop.A};
    // A must lose its link from the master, or the walk back could end there. The loop then makes
    // B to C, C to A and A to B, so following incoming links from A returns to A; the search has
    // to stop and give the plain timeout.
    loop.network.RemoveLink(loop.MA->GetID());
    for (int i = 0; i < 3; ++i) {
        ring[i]->SetModem1(order[i]);
        ring[i]->SetModem2(order[(i + 1) % 3]);
    }
    EXPECT_EQ(loop.network.GetModemTimeout(loop.A->GetID()), loop.network.GetTimeout());
}

TEST_F(NetworkTest, LinkListsAndLookups)
{
    FourModems net;
    TMLink* ab = nullptr;
    net.network.AddLink(net.A, net.B, &ab);
    TMLink* broken = net.network.NewLink();
    broken->SetModem1(net.A);
    // The returned reference is to a list inside the network that the next GetLinkKeys call
    // refills: it holds three keys here and one after the query for B. Copy the keys if they must
    // outlast another query.
    TStringList& keys = net.network.GetLinkKeys(net.A->GetID(), ldAny);
    EXPECT_EQ(keys.Count(), 3); // by ID: a link whose other end is empty still names A
    EXPECT_EQ(keys[0], net.MA->GetID());
    EXPECT_EQ(&net.network.GetLinkKeys(net.B->GetID(), ldIncoming), &keys); // one list, refilled
    EXPECT_EQ(keys.Count(), 1);
    EXPECT_EQ(keys[0], ab->GetID());
    EXPECT_EQ(net.network.GetLinks(net.A->GetID(), ldAny), (std::vector<TMLink*>{net.MA, ab, broken}));
    EXPECT_EQ(net.network.GetLinks(net.A->GetID(), ldOutgoing), (std::vector<TMLink*>{ab, broken}));
    EXPECT_EQ(net.network.GetLinks(net.A->GetID(), ldIncoming), (std::vector<TMLink*>{net.MA}));
    EXPECT_EQ(net.network.GetLinkBetween(net.B->GetID(), net.A->GetID()), nullptr); // one direction only
    const std::string abID = ab->GetID();
    net.network.RemoveLinkBetween(net.A->GetID(), net.B->GetID());
    EXPECT_EQ(net.network.GetLinkByID(abID), nullptr);
    EXPECT_EQ(net.network.GetLinkByID(broken->GetID()), broken);

    EXPECT_EQ(net.network.IndexOfModem(net.B->GetID()), 2);
    // A missing modem gives the modem count, here 4, and not -1. GetModem answers null for both
    // numbers, so an index that was not found leads to no modem.
    EXPECT_EQ(net.network.IndexOfModem("none"), 4);
    EXPECT_EQ(net.network.GetModem(4), nullptr);
    EXPECT_EQ(net.network.GetModem(-1), nullptr);

    // A changed ID is found under the new one only.
    const std::string old = net.C->GetID();
    net.C->SetID("TYPE0 renamed");
    EXPECT_EQ(net.network.GetModemByID("TYPE0 renamed"), net.C);
    EXPECT_EQ(net.network.GetModemByID(old), nullptr);

    EXPECT_EQ(net.network.GetModemByValue(kHardware, "X-9"), nullptr);
    // After a search that finds nothing, each modem has the property, so HasProperty cannot tell
    // whether a hardware value was ever given.
    for (TMModem* modem : {net.M, net.A, net.B, net.C})
        EXPECT_TRUE(modem->GetProperties().HasProperty(kHardware));
    net.B->GetProperty(kHardware)->LoadValue("X-9");
    EXPECT_EQ(net.network.GetModemByValue(kHardware, "X-9"), net.B);
    net.B->SetSerial("S-2");
    EXPECT_EQ(net.network.GetModemBySerial("S-2"), net.B);
}

TEST_F(NetworkTest, CommonSettingsIntoEveryModemAndFromAModemIntoTheDefault)
{
    FourModems net;
    TMModem* defaults = net.network.GetDefaultModem();
    defaults->GetProperty(kTxFrequency)->LoadValue("458000000");
    defaults->GetProperty(kFEC)->LoadValue("1");
    net.network.ApplyCommonSettings();
    for (TMModem* modem : {net.M, net.A, net.B, net.C}) {
        EXPECT_EQ(net.ValueIn(modem, kTxFrequency), "458000000");
        EXPECT_EQ(net.ValueIn(modem, kFEC), net.ValueIn(defaults, kFEC));
    }

    // A pending edit of the default modem stays; everything else comes from the modem.
    defaults->GetProperty(kRxFrequency)->SetValue("459000000");
    // The save mark decides what counts as a pending edit. With it cleared, the transmit frequency
    // is taken from A (460000000), while the receive frequency, set just above and still marked,
    // keeps 459000000.
    defaults->GetProperty(kTxFrequency)->SetSaveNeeded(false);
    net.A->GetProperty(kTxFrequency)->LoadValue("460000000");
    net.A->GetProperty(kRxFrequency)->LoadValue("460000000");
    net.A->GetProperty(kHardware)->LoadValue("X-9");
    net.changes.Signals = 0;
    net.network.ImportDefaultSettings(net.A);
    EXPECT_EQ(net.ValueIn(defaults, kTxFrequency), "460000000");
    EXPECT_EQ(net.ValueIn(defaults, kRxFrequency), "459000000");
    EXPECT_EQ(net.ValueIn(defaults, kHardware), "X-9");
    EXPECT_TRUE(net.network.SettingsImported);
    EXPECT_EQ(net.changes.Signals, 0);
}

TEST_F(NetworkTest, OnlineNameAndOtherChangeSignals)
{
    // One network serves all these cases and keeps what earlier ones did, which is why the
    // unchanged cases pass back the current value instead of a fixed one.
    FourModems net;
    struct Case {
        const char* name;
        std::function<void(TMNetwork&)> act;
        int signals;
        bool changed;
    };
    // A signal and the changed mark are separate: setting the same name still signals once but
    // marks nothing, and SetSettingsShown does neither.
    const std::vector<Case> cases = {
        {"online", [](TMNetwork& n) { n.SetOnline(true); }, 1, true},
        {"online unchanged", [](TMNetwork& n) { n.SetOnline(n.GetOnline()); }, 0, false},
        {"name", [](TMNetwork& n) { n.SetName("North"); }, 1, true},
        {"name unchanged", [](TMNetwork& n) { n.SetName(n.GetName()); }, 1, false},
        {"routing out of date, even unchanged", [](TMNetwork& n) { n.SetRoutingOutOfDate(n.RoutingOutOfDate); }, 1,
         false},
        {"settings shown off", [](TMNetwork& n) { n.SetSettingsShown(false); }, 0, false},
        {"redundant partner", [](TMNetwork& n) { n.SetRedundantNetID("TYPE1 other"); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net.network.SetChanged(false);
        net.changes.Signals = 0;
        c.act(net.network);
        EXPECT_EQ(net.changes.Signals, c.signals);
        EXPECT_EQ(net.network.IsChanged(), c.changed);
    }
}

TEST_F(NetworkTest, TopologyAndFilterSet)
{
    FourModems net;
    // Moving away from source routing first makes the fallback below visible; on a new network an
    // ignored call would look the same.
    net.network.SetTopology(tkTransparent);
    EXPECT_EQ(net.network.GetTopology()->GetKind(), tkTransparent);
    net.network.SetTopology(static_cast<TMTopologyKind>(2)); // unknown: source routing
    ASSERT_NE(net.network.GetTopology(), nullptr);
    EXPECT_EQ(net.network.GetTopology()->GetKind(), tkSourceRouting);
    EXPECT_EQ(net.network.GetTopology()->Network, &net.network);

    TKYVFilterSet set;
    set.Name = "Modbus";
    set.AddFilter(std::make_unique<TKYVFilter>());
    net.network.SetChanged(false);
    net.network.SetFilterSet(&set);
    EXPECT_TRUE(net.network.IsChanged());
    // The set's name reaches the master, while A keeps the name Protocol.
    EXPECT_EQ(net.M->GetFilterName(), "Modbus");
    EXPECT_EQ(net.A->GetFilterName(), "Protocol");
    net.network.SetChanged(false);
    // Setting the same set again must not mark the network, or each repeated call would ask for a
    // save.
    net.network.SetFilterSet(&set);
    EXPECT_FALSE(net.network.IsChanged());
}

} // namespace
