// The system tree and the observer frames' rules, on the main window's own views.
#include "FormSetupMain.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameInfoNetworkView.h"
#include "FrameListNetworkView.h"
#include "FrameModemView.h"
#include "FrameTreeSystemView.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "support/RalmoFixture.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Tests reach the main window's own tree through these helpers, which turn nodes into comma-joined
// texts so that one comparison covers both names and order.
class TreeSystemViewTest : public RalmoTest {
protected:
    TMTreeSystemView& Tree() const { return *Main().MTreeSystemView1; }
    QTreeWidget& Widget() const { return *Tree().TreeView1; }
    std::string TopTexts() const
    {
        std::string texts;
        for (int i = 0; i < Widget().topLevelItemCount(); ++i)
            texts += (i > 0 ? "," : "") + ToStdString(Widget().topLevelItem(i)->text(0));
        return texts;
    }
    // Index 0 of a settled tree is Monitoring, so network 0 sits at top-level item 1; child 2 is
    // Modems, after Settings and Design. Call it only once the tree has been built, since a
    // missing top-level item gives a null pointer here.
    QTreeWidgetItem* ModemsNode(int network) const
    {
        return Widget().topLevelItem(network + 1)->child(2);
    }
    static std::string Texts(const QTreeWidgetItem* node)
    {
        std::string texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts += (i > 0 ? "," : "") + ToStdString(node->child(i)->text(0));
        return texts;
    }
    // A tree without a current item gives a marker text instead of a null pointer, so a test can
    // compare it like a name.
    std::string Current() const
    {
        const QTreeWidgetItem* node = Widget().currentItem();
        return node == nullptr ? "<none>" : ToStdString(node->text(0));
    }
    int Page() const { return Main().PageControlFrames->currentIndex(); }
    // A new network's modem nodes come with the refresh after the one that adds the network.
    void Settle() const
    {
        Tree().Refresh();
        Tree().Refresh();
    }
};

TEST_F(TreeSystemViewTest, TwoNetworksOnAnEmptyTreeTakeTwoRefreshes)
{
    TMNetwork& north = AddNetwork("North", 2);
    AddNetwork("South", 1);
    TMTreeSystemView tree;
    // The first pass lists only the networks, so North is at index 0 and its Modems node is empty.
    // The second pass puts Monitoring in front, which moves North to 1 and South to 2, and fills
    // in the modems.
    tree.SetSystem(&System());
    EXPECT_EQ(ToStdString(tree.TreeView1->topLevelItem(0)->text(0)), "North");
    ASSERT_EQ(tree.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(tree.TreeView1->topLevelItem(0)->child(2)->childCount(), 0);
    const QTreeWidgetItem* root = tree.TreeView1->topLevelItem(0);
    EXPECT_EQ(Texts(root), "Settings,Design,Modems,CommLog");
    EXPECT_EQ(Texts(root->child(0)), "Default modem");
    EXPECT_TRUE(north.IsAttached(static_cast<TMObserverFrame*>(&tree)));

    tree.Refresh();
    ASSERT_EQ(tree.TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(ToStdString(tree.TreeView1->topLevelItem(0)->text(0)), "Monitoring");
    EXPECT_EQ(tree.DataOf(tree.TreeView1->topLevelItem(0))->SubjectID, System().GetID());
    EXPECT_EQ(Texts(tree.TreeView1->topLevelItem(1)->child(2)), "M1,M2");
    EXPECT_EQ(Texts(tree.TreeView1->topLevelItem(2)->child(2)), "M1");
    // The local view lets go of the system before it goes out of scope; the fixture's system lives
    // on.
    tree.SetSystem(nullptr);
}

TEST_F(TreeSystemViewTest, WithoutNetworksTheTreeStaysEmptyAndTheStartPageShows)
{
    Main().show();
    Settle();
    EXPECT_EQ(Widget().topLevelItemCount(), 0);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(ToStdString(Main().StatusBarPanel0->text()), "<no file>");
    // A result of 0 from rfind with start 0 means that the title begins with this text; what
    // follows it is left open.
    EXPECT_EQ(ToStdString(Main().windowTitle()).rfind(" - TIRAX KYV PC Setup ", 0), 0u);
    EXPECT_EQ(ToStdString(Tree().PanelSystemName->text()), "Unnamed system");
}

TEST_F(TreeSystemViewTest, RenamesInPlaceAndRebuildsModemNodesOnlyWhenTheCountChanges)
{
    TMNetwork& north = AddNetwork("North", 3);
    Settle();
    ASSERT_EQ(TopTexts(), "Monitoring,North");
    QTreeWidgetItem* modems = ModemsNode(0);
    modems->setExpanded(true);
    // The node pointer is kept so that a rename in place can be told from a rebuild that yields
    // the same texts.
    QTreeWidgetItem* second = modems->child(1);
    north.GetModem(1)->SetName("Hill");
    north.Notify();
    EXPECT_EQ(Texts(modems), "M1,M2,M3"); // the refresh comes with the next turn of the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(modems->child(1), second); // the same node, renamed
    EXPECT_EQ(Texts(modems), "M1,Hill,M3");

    north.SetName("North side");
    // Neither change is followed by an explicit Notify: the refresh is expected to come from the
    // model's own changes. The count goes from 3 to 4, so the modem nodes are rebuilt and the
    // expanded state has to be carried over.
    north.NewModem(true)->SetName("New");
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(modems), "M1,Hill,M3,New");
    EXPECT_TRUE(modems->isExpanded());
    EXPECT_EQ(TopTexts(), "Monitoring,North side");
    EXPECT_EQ(modems->child(0)->icon(0).cacheKey() == modems->child(2)->icon(0).cacheKey(), false)
        << "the master has its own picture";

    modems->setExpanded(false);
    // Index 3 is the modem just added, so the count falls from 4 to 3 and the folded state must
    // survive the rebuild in turn.
    north.DeleteModem(north.GetModem(3)->GetID());
    north.Notify();
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(modems), "M1,Hill,M3");
    EXPECT_FALSE(modems->isExpanded());
}

TEST_F(TreeSystemViewTest, ADeletedNetworkLosesItsSubtreeTheOthersKeepTheirNodes)
{
    AddNetwork("North", 1);
    TMNetwork& south = AddNetwork("South", 1);
    Settle();
    ASSERT_EQ(TopTexts(), "Monitoring,North,South");
    // South's node moves from index 2 to 1 when North goes, and the pointer comparison below shows
    // that it is the same node and not a new one.
    QTreeWidgetItem* southRoot = Widget().topLevelItem(2);
    System().RemoveNetwork(System().GetNetwork(0)->GetID());
    Settle();
    EXPECT_EQ(TopTexts(), "Monitoring,South");
    EXPECT_EQ(Widget().topLevelItem(1), southRoot);
    EXPECT_EQ(Tree().DataOf(southRoot)->SubjectID, south.GetID());
}

TEST_F(TreeSystemViewTest, F5Refreshes)
{
    TMNetwork& north = AddNetwork("North", 1);
    Settle();
    // With notification off, the tree is not told of the rename, so the new name can only come
    // from the key press.
    north.SetNotify(false);
    north.GetModem(0)->SetName("Quiet");
    north.SetNotify(true);
    EXPECT_EQ(Texts(ModemsNode(0)), "M1");
    QTest::keyClick(&Widget(), Qt::Key_F5);
    EXPECT_EQ(Texts(ModemsNode(0)), "Quiet");
}

TEST_F(TreeSystemViewTest, SelectSubjectByFrameName)
{
    Main().show();
    TMNetwork& north = AddNetwork("North", 2);
    Settle();
    const std::string modemID = north.GetModem(0)->GetID();

    // A modem has no node of that frame name, so the ID and the name together match nothing and no
    // node becomes current.
    Tree().SelectSubject(modemID, "MGraphicalNetworkView1");
    EXPECT_EQ(Current(), "<none>");

    Tree().SelectSubject(north.GetID(), "MGraphicalNetworkView1");
    EXPECT_EQ(Current(), "Design");
    EXPECT_EQ(Tree().GetActiveFrame(), static_cast<TMObserverFrame*>(Main().MGraphicalNetworkView1));
    EXPECT_FALSE(Main().MGraphicalNetworkView1->isHidden());
    EXPECT_TRUE(Main().MListNetworkView1->isHidden());
    EXPECT_EQ(Main().PageControlFrames->currentWidget()->findChild<TMGraphicalNetworkView*>(),
              Main().MGraphicalNetworkView1);
    EXPECT_EQ(Main().MGraphicalNetworkView1->GetNetwork(), &north);
    EXPECT_TRUE(north.IsAttached(static_cast<TMObserverFrame*>(Main().MGraphicalNetworkView1)));

    // The empty frame name picks the network's own node; leaving the design page must also detach
    // that view from the network.
    Tree().SelectSubject(north.GetID(), "");
    EXPECT_EQ(Current(), "North");
    EXPECT_FALSE(north.IsAttached(static_cast<TMObserverFrame*>(Main().MGraphicalNetworkView1)));
    Tree().SelectSubject(modemID, "");
    EXPECT_EQ(Current(), "M1");
    EXPECT_EQ(Main().GetSelectedModemID(), modemID);
    EXPECT_EQ(Main().GetSelectedNetworkID(), north.GetID());
    // The model's seam reaches the same tree.
    GetMainWindowHost().SelectSubject(north.GetDefaultModem()->GetID(), "");
    EXPECT_EQ(Current(), "Default modem");
}

TEST_F(TreeSystemViewTest, SelectionsReadFromTheTreeAndTheVisibleFrame)
{
    Main().show();
    TMNetwork& north = AddNetwork("North", 1);
    Settle();
    Tree().SelectSubject(north.GetDefaultModem()->GetID(), "");
    EXPECT_EQ(Tree().GetSelectedNetworkID(), north.GetID()); // through "Settings"
    EXPECT_EQ(Tree().GetSelectedModemID(), north.GetDefaultModem()->GetID()); // the visible modem view's
    EXPECT_EQ(Tree().GetSelectedID(), north.GetDefaultModem()->GetID());

    // Monitoring belongs to the system and has no network above it, so both selected IDs come back
    // empty although a modem was selected just before.
    Tree().SelectSubject(System().GetID(), "");
    EXPECT_EQ(Current(), "Monitoring");
    EXPECT_EQ(Tree().GetSelectedNetworkID(), "");
    EXPECT_EQ(Tree().GetSelectedModemID(), "");
    EXPECT_EQ(Page(), 2);
}

TEST_F(TreeSystemViewTest, ShowFrameWithoutAMatchHidesEveryFrameAndKeepsTheActiveFrame)
{
    Main().show();
    TMNetwork& north = AddNetwork("North", 1);
    Settle();
    Tree().SelectSubject(north.GetID(), "MListNetworkView1");
    ASSERT_EQ(Tree().GetActiveFrame(), static_cast<TMObserverFrame*>(Main().MListNetworkView1));
    for (const char* name : {"", "NoSuchFrame"}) {
        SCOPED_TRACE(name);
        // Selecting again in each pass gives ShowFrame a visible, attached frame to hide; without
        // it the second name would find the frame already hidden.
        Tree().SelectSubject(north.GetID(), "MListNetworkView1");
        Tree().ShowFrame(name, north.GetID());
        EXPECT_TRUE(Main().MListNetworkView1->isHidden());
        EXPECT_EQ(Main().MListNetworkView1->GetSubject(), "");
        EXPECT_FALSE(north.IsAttached(static_cast<TMObserverFrame*>(Main().MListNetworkView1)));
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(Tree().GetActiveFrame(), static_cast<TMObserverFrame*>(Main().MListNetworkView1));
    }

    TMTreeSystemView withoutFrames;
    withoutFrames.ShowFrame("MListNetworkView1", north.GetID()); // nothing before SetFrames
    EXPECT_EQ(withoutFrames.GetActiveFrame(), nullptr);
    EXPECT_TRUE(Main().MListNetworkView1->isHidden());
}

TEST_F(TreeSystemViewTest, NetworkViewsFindTheirNetworkAfresh)
{
    TMNetwork& north = AddNetwork("North", 1);
    TMInfoNetworkView view;
    view.SetSubject(north.GetID());
    EXPECT_EQ(view.GetNetwork(), &north);
    EXPECT_EQ(view.GetSubject(), north.GetID());
    view.SetNetwork(nullptr);
    EXPECT_EQ(view.GetNetwork(), nullptr);
    EXPECT_EQ(view.GetSubject(), "");
    EXPECT_FALSE(north.IsAttached(static_cast<TMObserverFrame*>(&view)));

    view.SetSubject(north.GetID());
    view.SetSubject("");
    EXPECT_EQ(view.GetNetwork(), nullptr);
    view.SetSubject("TYPE1 no such network");
    EXPECT_EQ(view.GetSubject(), "");

    view.SetSubject(north.GetID());
    // The view still has the network's ID as its subject when the network goes, so GetNetwork must
    // give null and no pointer to the removed object.
    System().RemoveNetwork(north.GetID());
    EXPECT_EQ(view.GetNetwork(), nullptr);

    // System views show the process's system, whatever they are given.
    Tree().SetSubject("anything");
    EXPECT_EQ(Tree().GetSubject(), "");
}

TEST_F(TreeSystemViewTest, ANetworkViewWithoutASystemRaises)
{
    TMNetwork& north = AddNetwork("North", 1);
    TMInfoNetworkView view;
    view.SetSubject(north.GetID());
    TMSystem* system = GetSystem();
    // The registered system is shared by the whole process, so it is put back after the catch
    // block, before the checks and TearDown use the model again. ADD_FAILURE does not leave the
    // test, so the restore also runs when nothing is thrown.
    RegisterSystem(nullptr);
    try {
        view.SetSubject("");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "TMNetworkView::SetSubject(ID) System is NULL");
    }
    RegisterSystem(system);
    EXPECT_EQ(view.GetNetwork(), &north); // unchanged
    // Detaches the local view before it is destroyed, as the network outlives it.
    view.SetNetwork(nullptr);
}

} // namespace
