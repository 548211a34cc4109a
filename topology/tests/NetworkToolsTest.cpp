// The network-wide commands that need no modem: duplicating a network and repairing duplicate
// modem IDs.
#include "MNetworkTools.h"

#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "SystemScope.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class NetworkToolsTest : public testing::Test {
protected:
    // Every ID of the network's modems, default modem, links and the network itself.
    static std::set<std::string> IDsOf(TMNetwork& network)
    {
        // A set drops repeats, so its size also tells whether the collected IDs all differ.
        std::set<std::string> ids{network.GetID(), network.GetDefaultModem()->GetID()};
        for (auto m = network.ModemsBegin(); m != network.ModemsEnd(); ++m)
            ids.insert((*m)->GetID());
        for (auto l = network.LinksBegin(); l != network.LinksEnd(); ++l)
            ids.insert((*l)->GetID());
        return ids;
    }
    // "name1>name2" per link, in list order, from the resolved ends.
    static std::vector<std::string> LinkNames(TMNetwork& network)
    {
        std::vector<std::string> names;
        for (auto l = network.LinksBegin(); l != network.LinksEnd(); ++l)
            names.push_back((*l)->GetModem1()->GetName() + ">" + (*l)->GetModem2()->GetName());
        return names;
    }

    // Must stay above System, whose reference is bound through this member when the fixture is
    // built.
    SystemScope Scope;
    TMSystem& System = *Scope.System;
};

TEST_F(NetworkToolsTest, DuplicateNetworkRenewsEveryID)
{
    TMNetwork* source = Scope.AddChain(3);
    source->SetName("North");
    // IDs, links and the default modem's name are recorded before copying, because they serve
    // twice: to compare the copy with the source and to show that the source itself did not
    // change.
    const std::set<std::string> sourceIDs = IDsOf(*source);
    const std::vector<std::string> sourceLinks = LinkNames(*source);
    const std::string defaultName = source->GetDefaultModem()->GetName();
    // Drops the calls logged while the source was built, so the exact comparison at the end sees
    // just what duplicating caused.
    Scope.Host.Log.clear();

    TMNetwork* copy = DuplicateNetwork(System, source);

    ASSERT_EQ(System.GetNetworkCount(), 2);
    EXPECT_EQ(copy->GetName(), "North");
    EXPECT_EQ(copy->GetModemCount(), 3);
    // Both ends of every link resolve to the copy's own modems.
    EXPECT_EQ(LinkNames(*copy), sourceLinks);
    for (auto l = copy->LinksBegin(); l != copy->LinksEnd(); ++l) {
        EXPECT_EQ((*l)->GetModem1()->GetNetwork(), copy);
        EXPECT_EQ((*l)->GetModem2()->GetNetwork(), copy);
    }
    EXPECT_EQ(copy->GetMaster(), copy->GetModem(0));
    for (const std::string& id : IDsOf(*copy))
        EXPECT_EQ(sourceIDs.count(id), 0u) << id;
    // The loop above shows that no ID is shared with the source; equal set sizes add that the copy
    // did not give one new ID to two of its own objects.
    EXPECT_EQ(IDsOf(*copy).size(), sourceIDs.size());
    // The source is untouched and its default modem is found by its own ID only.
    EXPECT_EQ(IDsOf(*source), sourceIDs);
    EXPECT_EQ(LinkNames(*source), sourceLinks);
    // If the copy's default modem were still tied to the source's, this rename would show in the
    // source's name below.
    copy->GetDefaultModem()->SetName("copy default");
    EXPECT_EQ(source->GetDefaultModem()->GetName(), defaultName);
    EXPECT_EQ(Scope.Host.Log,
              (CallLog{"SelectSubject " + copy->GetID() + " ", "ExecuteAction NetworkName"}));
}

TEST_F(NetworkToolsTest, DuplicateWithoutSourceAddsAnEmptyNamedNetwork)
{
    // A null source is accepted: a network without modems is still added to the system, and naming
    // it is still the last action requested.
    TMNetwork* copy = DuplicateNetwork(System, nullptr);
    EXPECT_EQ(System.GetNetworkCount(), 1);
    EXPECT_EQ(copy->GetModemCount(), 0);
    ASSERT_FALSE(Scope.Host.Log.empty());
    EXPECT_EQ(Scope.Host.Log.back(), "ExecuteAction NetworkName");
}

TEST_F(NetworkToolsTest, ThreeModemsSharingOneID)
{
    TMNetwork* first = Scope.AddChain(2);
    TMNetwork* second = Scope.AddChain(1);
    first->SetName("A");
    second->SetName("B");
    first->GetModem(0)->SetName("a0");
    first->GetModem(1)->SetName("a1");
    second->GetModem(0)->SetName("b0");
    const std::string shared = first->GetModem(1)->GetID();
    // a0, a1 and b0 now share the ID that was a1's. The first in order, a0, keeps it, while a1 and
    // b0 get new ones, even across networks. The report has one line for each renewed modem, with
    // the keeper named first.
    first->GetModem(0)->SetID(shared);
    second->GetModem(0)->SetID(shared);

    EXPECT_EQ(RepairDuplicateModemIDs(System),
              "A-a0 had the same ID as A-a1\r\nA-a0 had the same ID as B-b0\r\n");

    const std::set<std::string> ids{first->GetModem(0)->GetID(), first->GetModem(1)->GetID(),
                                    second->GetModem(0)->GetID()};
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(first->GetModem(0)->GetID(), shared);
    // The network's index follows the new IDs.
    EXPECT_EQ(first->GetModemByID(first->GetModem(1)->GetID()), first->GetModem(1));
    // Repaired once, nothing more to report.
    EXPECT_EQ(RepairDuplicateModemIDs(System), "");
}

TEST_F(NetworkToolsTest, DefaultModemsTakePartAndACleanSystemReportsNothing)
{
    TMNetwork* network = Scope.AddChain(1);
    network->SetName("N");
    EXPECT_EQ(RepairDuplicateModemIDs(System), "");
    // Gives the default modem the ID of m, so the clash lies between a listed modem and the
    // default modem of the same network. The report names m first.
    network->GetDefaultModem()->SetID(network->GetModem(0)->GetID());
    network->GetDefaultModem()->SetName("Default");
    network->GetModem(0)->SetName("m");
    EXPECT_EQ(RepairDuplicateModemIDs(System), "N-m had the same ID as N-Default\r\n");
    // Checks that the two IDs differ, and leaves open which modem received the new one.
    EXPECT_NE(network->GetDefaultModem()->GetID(), network->GetModem(0)->GetID());
}

} // namespace
