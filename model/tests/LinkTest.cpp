/*
 * Tests links between modems: setting, reversing, saving and loading their ends, and finding them
 * through the network. Each test starts with a fresh network of three modems, of which the first
 * two are named A and B. An end counts only while its modem is found in the link's own network,
 * and a link lacking either end is broken.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "ScriptedUserInteraction.h"
#include "XMLFile.h"
#include "IdentifierFixture.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order they are declared, so network_ must stay above the modem
// pointers made from it, and hooks_ above scope_.
class LinkTest : public testing::Test {
protected:
    LinkTest()
    {
        a_->SetName("A");
        b_->SetName("B");
    }

    ScopedIdentifierFile identifiers_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction scope_{hooks_};
    TMNetwork network_;
    TMModem* a_ = network_.CreateModem();
    TMModem* b_ = network_.CreateModem();
    TMModem* c_ = network_.CreateModem();
};

TEST_F(LinkTest, ANewLinkHasNoEnds)
{
    TMLink* link = network_.NewLink();
    EXPECT_TRUE(IsIDOfType(link->GetID(), otLink));
    EXPECT_EQ(link->GetModem1(), nullptr);
    EXPECT_EQ(link->GetModem2(), nullptr);
    EXPECT_TRUE(link->IsBroken());
    EXPECT_EQ(link->GetName(), "");
    EXPECT_EQ(link->GetParent(), nullptr);
    // The owner network is known from the start, although the parent is still null.
    EXPECT_EQ(link->GetOwnerNetwork(), &network_);
}

TEST_F(LinkTest, EndsNamesAndTheirNotifications)
{
    CallLog log;
    RecordingObserver observer("link observer", log);
    TMLink* link = network_.NewLink();
    link->Attach(&observer);

    link->SetModem1(a_);
    link->SetModem2(b_);
    link->SetModem1(a_); // unchanged, still notifies
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(link->GetName(), "LinkFromAToB");
    EXPECT_FALSE(link->IsBroken());
    EXPECT_EQ(link->GetOtherModem(a_), b_);
    EXPECT_EQ(link->GetOtherModem(b_), a_);
    EXPECT_EQ(link->GetOtherModem(c_), nullptr);

    link->Reverse();
    EXPECT_EQ(link->GetModem1(), b_);
    EXPECT_EQ(network_.GetLinks(b_->GetID(), ldOutgoing), std::vector<TMLink*>{link});
    link->Reverse();
    EXPECT_EQ(link->GetModem1(), a_);
    EXPECT_EQ(link->GetModem2(), b_);
    // Three setter calls and two reversals: each Reverse notifies once, not once for each end.
    EXPECT_EQ(log.size(), 5u);

    // One missing end is enough to break the link and empty its name, even though B is still set.
    link->SetModem1(nullptr);
    EXPECT_EQ(link->GetModem1ID(), "");
    EXPECT_TRUE(link->IsBroken());
    EXPECT_EQ(link->GetName(), "");
    link->SetModem2(nullptr);
    EXPECT_EQ(link->GetModem2ID(), "");
    EXPECT_TRUE(network_.GetLinks(b_->GetID(), ldAny).empty());

    // With the same modem at both ends, the other modem is that modem itself; null is kept for a
    // modem that is not on the link.
    link->SetModem1(c_);
    link->SetModem2(c_);
    EXPECT_EQ(link->GetOtherModem(c_), c_);
    // The link lives on in network_ after this local observer is gone, so it must be detached
    // first.
    link->Detach(&observer);
}

TEST_F(LinkTest, EndsResolveOnlyInTheOwnNetwork)
{
    TMNetwork other;
    TMModem* stranger = other.CreateModem();
    TMLink* foreign = network_.NewLink();
    // The first end is valid, so the foreign modem alone makes the link broken.
    foreign->SetModem1(a_);
    foreign->SetModem2(stranger);
    EXPECT_TRUE(foreign->IsBroken());
    EXPECT_EQ(foreign->GetModem2(), nullptr);

    // A link read from a file that still names a deleted modem.
    TXMLFile file;
    TXMLNode* element = file.AddNode("Link");
    element->AddAttribute("Modem1", a_->GetID());
    element->AddAttribute("Modem2", c_->GetID());
    TMLink* read = network_.NewLink();
    read->LoadFromXML(element);
    EXPECT_FALSE(read->IsBroken());
    // Copied beforehand, because deleting the modem removes the link too and the pointer must not
    // be used afterwards.
    const std::string readID = read->GetID();
    EXPECT_TRUE(network_.DeleteModem(c_->GetID()));
    EXPECT_EQ(network_.GetLinkByID(readID), nullptr); // its links go first

    TMLink* stale = network_.NewLink();
    // The same element loaded without trouble above; now its Modem2 names a modem that no longer
    // exists.
    stale->LoadFromXML(element);
    EXPECT_TRUE(stale->IsBroken());
}

TEST_F(LinkTest, LinkElementRoundTripAndMissingValues)
{
    TMLink* link = network_.NewLink();
    link->SetModem1(a_);
    link->SetModem2(b_);
    link->SetLabelPropertyID("TYPE6 label");
    TXMLFile file;
    TXMLNode* element = file.AddNode("Link");
    link->SaveToXML(element);
    EXPECT_EQ(ValueNamesOf(*element), (std::vector<std::string>{"ID", "Modem1", "Modem2", "LabelProperty"}));

    TMLink* loaded = network_.NewLink();
    loaded->LoadFromXML(element);
    // Loading takes over the stored ID, so two links of this network now share one.
    EXPECT_EQ(loaded->GetID(), link->GetID());
    EXPECT_EQ(network_.GetLinkByID(link->GetID()), link); // the first with that ID
    EXPECT_EQ(loaded->GetModem1(), a_);
    EXPECT_EQ(loaded->GetModem2(), b_);
    EXPECT_EQ(loaded->GetLabelPropertyID(), "TYPE6 label");

    TXMLNode* sparse = file.AddNode("Link");
    sparse->AddAttribute("Modem2", c_->GetID());
    TMLink* partial = network_.NewLink();
    partial->SetModem1(b_);
    partial->SetLabelPropertyID("old");
    const std::string id = partial->GetID();
    // Missing lines are not treated alike: the ID and Modem1 stay as they were, while the label
    // property is emptied.
    partial->LoadFromXML(sparse);
    EXPECT_EQ(partial->GetID(), id);
    EXPECT_EQ(partial->GetModem1(), b_);
    EXPECT_EQ(partial->GetModem2(), c_);
    EXPECT_EQ(partial->GetLabelPropertyID(), "");
    EXPECT_EQ(network_.GetLinkBetween(b_->GetID(), c_->GetID()), partial);

    // A null element is ignored in both directions and leaves the ends alone.
    partial->SaveToXML(nullptr);
    partial->LoadFromXML(nullptr);
    EXPECT_EQ(partial->GetModem2(), c_);
}

} // namespace
