// The design page: the link rules and their messages, icons placed, moved and removed, the
// routing table panel, small icons, and the to-do step that starts drawing a link.
#include "DrawPanel.h"
#include "FormSetupMain.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameTreeSystemView.h"
#include "ImageList.h"
#include "Latin1.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "MTodoItem.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

// Checks the drawing page and the network model against each other. Changes to the model reach the
// panel through Notify(), while drawing or deleting a link and dragging an icon on the panel go
// the other way, into the model. SetUp builds a network and shows its page before each fixture
// test, because the view has to be the visible one. Icon positions are coordinates on a scrolled
// plane, so a mouse point is the position less the scroll offsets. The last test opens a sample
// system instead and checks the labels for overlaps.
class GraphicalNetworkViewTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        network = &AddNetwork("North", 4); // M1 is the master
        ShowPage(Main(), network->GetID(), "MGraphicalNetworkView1");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // hidden page.
        ASSERT_FALSE(View().isHidden());
    }
    // The modems apart from each other (new ones all start at the centre).
    void Spread() const
    {
        const TPoint places[] = {{300, 60}, {150, 200}, {450, 200}, {150, 360}};
        for (int i = 0; i < 4; ++i) {
            network->GetModem(i)->SetX(places[i].X);
            network->GetModem(i)->SetY(places[i].Y);
        }
        // One refresh after all four are placed; the setters alone are not relied on to move the
        // icons.
        network->Notify();
    }
    TMGraphicalNetworkView& View() const { return *Main().MGraphicalNetworkView1; }
    TDrawPanel& Panel() const { return *View().DrawPanel1; }
    std::string Id(int index) const { return network->GetModem(index)->GetID(); }
    // Draws a link on the panel as the user's release over the target does.
    void Draw(int source, int target) const { Panel().CreateLink(Id(source), Id(target), ""); }
    // The direction counts: a link from M2 to M3 is not found when asked for from M3 to M2. The
    // rules test needs this to recognise reversed links.
    bool ModelLink(int source, int target) const { return network->GetLinkBetween(Id(source), Id(target)) != nullptr; }
    bool DrawnLink(int source, int target) const { return Panel().LinkExists(Id(source), Id(target)); }
    // The point is in panel coordinates. Button and held buttons are separate in Qt: a drag move
    // has no button of its own but the left one held, and a plain move has neither.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) const
    {
        QMouseEvent event(type, QPointF(at), QPointF(Panel().mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&Panel(), &event);
    }

    TMNetwork* network = nullptr;
};

TEST_F(GraphicalNetworkViewTest, LinkRulesWithTheirMessages)
{
    struct Row {
        int source, target;
        const char* message; // "" for none
        bool forward, reverse; // the model links afterwards
    };
    // The rows build on one another, so their order matters. The first gives M2 to M3, the fourth
    // is turned into M1 to M2 and the fifth into M3 to M4, which ends in the chain M1, M2, M3, M4.
    // The third is refused because its reverse would be a second incoming link for M3.
    const Row rows[] = {
        {1, 2, "", true, false},                                   // allowed as drawn
        {2, 1, "Cannot create duplicate links!", false, true},     // the reverse exists
        {2, 0, "Master cannot have incoming links", false, false}, // M3 has its incoming link already
        {1, 0, "", false, true},                                   // into the master: reversed silently
        {3, 2, "", false, true},                                   // M3 has one: reversed (M4 has none)
        {1, 3, "Only one incoming link per modem allowed.", false, false}, // and M2 has one too
    };
    Spread();
    for (const Row& row : rows) {
        SCOPED_TRACE("M" + std::to_string(row.source + 1) + " to M" + std::to_string(row.target + 1));
        const size_t said = hooks->Texts().size();
        const int links = network->GetLinkCount();
        // Clears the flag before each attempt, so that what is read afterwards comes from this
        // link alone; a refused one has to leave the network unmodified.
        network->MarkSaved();
        Draw(row.source, row.target);
        EXPECT_EQ(network->IsModified(), *row.message == '\0'); // a new link is saved with the network
        EXPECT_EQ(ModelLink(row.source, row.target), row.forward);
        EXPECT_EQ(ModelLink(row.target, row.source), row.reverse);
        // The drawing has to follow the model in the reversed cases too, and not keep the
        // direction in which the user drew.
        EXPECT_EQ(DrawnLink(row.source, row.target), row.forward);
        EXPECT_EQ(DrawnLink(row.target, row.source), row.reverse);
        if (*row.message == '\0') {
            EXPECT_EQ(hooks->Texts().size(), said);
            EXPECT_EQ(network->GetLinkCount(), links + 1);
        } else {
            ASSERT_EQ(hooks->Texts().size(), said + 1);
            EXPECT_EQ(hooks->Texts().back(), row.message);
            EXPECT_EQ(network->GetLinkCount(), links);
        }
    }
    EXPECT_EQ(Panel().u32GetLinkCount(), network->GetLinkCount());
    SaveWidgetPicture(&View(), "ralmo-network-drawing-view");

    // Deleting a drawn link removes the model link.
    network->MarkSaved();
    // This link exists in this direction only because the fourth row was reversed.
    Panel().DelLink(Id(0), Id(1));
    EXPECT_TRUE(network->IsModified());
    EXPECT_FALSE(ModelLink(0, 1));
    EXPECT_FALSE(DrawnLink(0, 1));
}

TEST_F(GraphicalNetworkViewTest, IconsArePlacedMovedAndRemoved)
{
    TMModem* added = network->NewModem(true);
    // The centre of the visible part in plane coordinates: the scroll offset plus half the panel's
    // size. The icon need only be near it, within 40 either way.
    const TPoint centre{Panel().HorzPosition() + Panel().width() / 2, Panel().VertPosition() + Panel().height() / 2};
    const TPoint placed = Panel().GetIconObject(added->GetID())->Position;
    EXPECT_NEAR(placed.X, centre.X, 40);
    EXPECT_NEAR(placed.Y, centre.Y, 40);
    EXPECT_EQ(added->X, -1) << "the place is the panel's until the user moves the icon";
    network->Notify();
    EXPECT_EQ(Panel().GetIconObject(added->GetID())->Position, placed) << "a refresh keeps the icon there";

    TMModem& first = *network->GetModem(0);
    first.SetX(100);
    first.SetY(120);
    network->Notify();
    ASSERT_EQ(Panel().GetIconObject(first.GetID())->Position.X, 100);
    // Takes the icon's place on the plane to a point on the panel. The press has to land on the
    // icon, or nothing would be dragged.
    const QPoint from(100 - Panel().HorzPosition(), 120 - Panel().VertPosition());
    QTest::mousePress(&Panel(), Qt::LeftButton, Qt::NoModifier, from);
    Send(QEvent::MouseMove, from + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&Panel(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 30));
    // Compared with the icon and not with 140, so the test asks that model and drawing agree
    // without fixing the exact distance moved.
    EXPECT_EQ(first.X, Panel().GetIconObject(first.GetID())->Position.X);
    EXPECT_EQ(first.Y, Panel().GetIconObject(first.GetID())->Position.Y);
    EXPECT_GT(first.X, 100) << "written after the drag";
    // Pressing the icon to drag it selects it as well.
    EXPECT_EQ(View().GetSelectedID(), first.GetID());

    // A deleted modem loses its icon and drawn links; the deletion events change nothing else.
    network->AddLink(network->GetModem(0), network->GetModem(1), nullptr);
    network->AddLink(network->GetModem(1), network->GetModem(2), nullptr);
    network->Notify();
    ASSERT_EQ(Panel().u32GetLinkCount(), 2u);
    // Taken before the deletion: afterwards index 2 is the next modem, and the deleted one can no
    // longer be asked.
    const std::string gone = Id(2);
    network->DeleteModem(gone);
    network->Notify();
    EXPECT_FALSE(Panel().IconExists(gone));
    // The link from M2 to M3 goes with M3, the one from M1 to M2 stays.
    EXPECT_EQ(Panel().u32GetLinkCount(), 1u);
    EXPECT_TRUE(ModelLink(0, 1));
    EXPECT_EQ(Panel().u32GetIconCount(), network->GetModemCount());
}

TEST_F(GraphicalNetworkViewTest, ShowingTheDrawingChangesNothingOnlyAMoveIsWrittenBack)
{
    struct Row {
        const char* name;
        TPoint stored;
        TPoint shown; // {-1, -1}: the centre of the visible area
    };
    // Icons are kept this far inside the plane's edges. A stored 2,3 is therefore drawn at r,r and
    // 5000,2500 at 2000 - r in both directions, while the stored values stay as they are.
    const int r = Panel().GetMaxRadius();
    const Row rows[] = {
        {"no position yet", {-1, -1}, {-1, -1}},
        {"at the plane's corner", {2, 3}, {r, r}},
        {"beyond the plane", {5000, 2500}, {2000 - r, 2000 - r}},
        {"inside", {150, 120}, {150, 120}},
    };
    for (int i = 0; i < 4; ++i) {
        network->GetModem(i)->SetX(rows[i].stored.X);
        network->GetModem(i)->SetY(rows[i].stored.Y);
    }
    // Leaving the page first makes the later ShowPage a real showing with the new positions.
    Main().SelectSubject(network->GetID(), ""); // another page
    // Placing the modems has modified the system. The flag is cleared here, so that a change found
    // below can come only from showing the page.
    System().MarkSaved();
    ASSERT_FALSE(System().IsModified());

    // Shown, refreshed, resized and painted: nothing in the system changes.
    ShowPage(Main(), network->GetID(), "MGraphicalNetworkView1");
    network->Notify();
    Main().resize(Main().width() + 40, Main().height() + 30);
    // Lets the pending layout and paint events run. The centre is worked out only after this,
    // because the resize can change the visible area.
    QApplication::processEvents();
    Panel().Paint();
    const TPoint centre{Panel().HorzPosition() + Panel().width() / 2, Panel().VertPosition() + Panel().height() / 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const TMModem& modem = *network->GetModem(i);
        EXPECT_EQ(modem.X, rows[i].stored.X);
        EXPECT_EQ(modem.Y, rows[i].stored.Y);
        const TPoint shown = Panel().GetIconObject(modem.GetID())->Position;
        // A negative value marks the unplaced modem and is not a coordinate to compare with.
        if (rows[i].shown.X < 0) {
            EXPECT_NEAR(shown.X, centre.X, 40);
            EXPECT_NEAR(shown.Y, centre.Y, 40);
        } else {
            EXPECT_EQ(shown, rows[i].shown);
        }
    }
    EXPECT_FALSE(System().IsModified());
    SaveWidgetPicture(&View(), "ralmo-network-drawing-shown-unchanged");

    // The user drags the icon without a position: it, and only it, is written back.
    TMModem& unplaced = *network->GetModem(0);
    // Read from the icon, since the model still holds -1 for this modem.
    const TPoint from = Panel().GetIconObject(unplaced.GetID())->Position;
    const QPoint at(from.X - Panel().HorzPosition(), from.Y - Panel().VertPosition());
    QTest::mousePress(&Panel(), Qt::LeftButton, Qt::NoModifier, at);
    Send(QEvent::MouseMove, at + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&Panel(), Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
    EXPECT_EQ(unplaced.X, Panel().GetIconObject(unplaced.GetID())->Position.X);
    EXPECT_EQ(unplaced.Y, Panel().GetIconObject(unplaced.GetID())->Position.Y);
    EXPECT_GT(unplaced.X, from.X);
    EXPECT_TRUE(System().IsModified());
    // The icon of this modem is drawn at 2000 - r, yet the drag of another icon does not write
    // that place over the stored 5000.
    EXPECT_EQ(network->GetModem(2)->X, 5000);
}

TEST_F(GraphicalNetworkViewTest, RoutingTablePanel)
{
    Spread();
    View().CheckBoxShowRoutes->click();
    EXPECT_FALSE(View().PanelRoutingTables->isHidden());
    // The check box only opens the panel; list and caption wait for ViewUpdate().
    EXPECT_EQ(View().ListBoxRoutingTables->count(), 0);
    EXPECT_EQ(ToStdString(View().Label2->text()), " Routing Tables") << "filled by the next refresh";
    View().ViewUpdate();
    // No icon has been selected in this test, and the tables shown are the master's.
    EXPECT_EQ(ToStdString(View().Label2->text()), " Routing Tables of M1");
    EXPECT_EQ(View().ListBoxRoutingTables->count(), 0);

    TMModem& master = *network->GetMaster();
    master.LoadPropertyValue(0x1190, "2");
    master.LoadPropertyValue(0x1800, "0005,0012:000000FF");
    master.GetProperty(0x1801)->SetValue("0003:0000000A");
    View().ViewUpdate();
    ASSERT_EQ(View().ListBoxRoutingTables->count(), 2);
    // The part after the colon is hexadecimal and is shown first, in decimal: 000000FF becomes 255
    // and 0000000A becomes 10. The list before the colon is kept as it stands.
    EXPECT_EQ(ToStdString(View().ListBoxRoutingTables->item(0)->text()), "255:0005,0012");
    EXPECT_EQ(ToStdString(View().ListBoxRoutingTables->item(1)->text()), "10:0003");
    EXPECT_EQ(ToStdString(View().Label2->text()), " Routing Tables of M1 [changed]");
    SaveWidgetPicture(&View(), "ralmo-network-drawing-routes");

    View().CheckBoxShowRoutes->click();
    EXPECT_TRUE(View().PanelRoutingTables->isHidden());
}

TEST_F(GraphicalNetworkViewTest, SmallIconsAndLabels)
{
    EXPECT_EQ(View().ComboBoxIconSize->currentIndex(), 1);
    EXPECT_EQ(Panel().IconImageList->Width(), 32);
    EXPECT_EQ(Panel().LineWidth_Link(), 2);
    View().ComboBoxIconSize->setCurrentIndex(0);
    // As setCurrentIndex() does not send activated, the user's choice is completed by hand; the
    // size is then stored in the network.
    emit View().ComboBoxIconSize->activated(0);
    EXPECT_EQ(network->IconSize, 0);
    // The panel points to the view's own list and does not hold a copy.
    EXPECT_EQ(Panel().IconImageList, View().ImageListSmall.get());
    EXPECT_EQ(Panel().IconImageList->Width(), 10);
    EXPECT_EQ(Panel().LineWidth_Link(), 1);

    TMModem& first = *network->GetModem(0);
    first.SetAddress(7);
    // The click renews the labels, so the address set just before shows up without a Notify()
    // here.
    View().RadioButtonAll->click();
    const std::string label = Panel().GetIconObject(first.GetID())->Label;
    // The name, the address and the terminals' text are joined without spaces. The last part is
    // taken from the modem, so the test fixes the layout of the label but not that text.
    EXPECT_EQ(label, "M1[A:7][TAs:" + first.GetTerminalsText(3) + "]");
    View().RadioButtonAddresses->click();
    EXPECT_EQ(Panel().GetIconObject(first.GetID())->Label, "7");
    EXPECT_EQ(Panel().GetIconObject(first.GetID())->ImageIndex, 2) << "the master's picture";
    EXPECT_EQ(Panel().GetIconObject(Id(1))->ImageIndex, 0);
    SaveWidgetPicture(&View(), "ralmo-network-drawing-small-icons");
}

TEST_F(GraphicalNetworkViewTest, ToDoLinkStepActivatesTheIconAndStartsLinkDrawing)
{
    // The active frame is looked up when the action runs, not when it is added, so the link starts
    // on the page that the step has brought up by then. Without an active frame nothing happens.
    Main().ActionList1->Add({"ModemAddLink", "Modem", "Add link", "", "", true, nullptr, [] {
                                 if (TMObserverFrame* frame = SetupMainForm->GetActiveFrame())
                                     frame->AddLink();
                             }});
    Spread();
    // Starts from another page, so the check of the active frame proves that the step itself
    // switched to the drawing.
    Main().SelectSubject(network->GetID(), ""); // elsewhere first
    TMTodoLink step(Id(3));
    step.Execute();
    EXPECT_EQ(Main().GetActiveFrame(), static_cast<TMObserverFrame*>(&View()));
    // The link to be drawn starts at the one active icon, M4.
    EXPECT_EQ(Panel().ActiveIconsList.Count(), 1);
    EXPECT_EQ(View().GetSelectedID(), Id(3));
    EXPECT_TRUE(Panel().bDrawFreeLine);

    // Releasing over another icon draws the link, checked against the rules.
    const TPoint target = Panel().GetIconObject(Id(1))->Position;
    const QPoint at(target.X - Panel().HorzPosition(), target.Y - Panel().VertPosition());
    // No button is held: after the step the free line follows a plain move, and a click on the
    // target ends it.
    Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QTest::mousePress(&Panel(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&Panel(), Qt::LeftButton, Qt::NoModifier, at);
    // Neither M4 nor M2 has an incoming link yet, so the link stays as drawn.
    EXPECT_TRUE(ModelLink(3, 1));
    EXPECT_FALSE(Panel().bDrawFreeLine);
}

// The shipped simulated plant on the drawing page, with every label option: no label covers
// another, a link's label or a modem's picture.
TEST_F(RalmoTest, TheSamplePlantReadsOnTheDrawingPage)
{
    // A fixed window size, since the place available decides whether labels collide.
    Main().resize(1100, 826);
    Main().show();
    // Queued before the action runs, because FileOpen takes its file from the hooks.
    hooks->QueueFile(SamplePath("kyvsim-system.vrx"));
    Main().ActionList1->Execute("FileOpen");
    ASSERT_EQ(System().GetNetworkCount(), 1);
    ShowPage(Main(), System().GetNetwork(0)->GetID(), "MGraphicalNetworkView1");
    TMGraphicalNetworkView& view = *Main().MGraphicalNetworkView1;
    TDrawPanel& panel = *view.DrawPanel1;
    // On an empty panel the loops below would have nothing to compare and would pass, so the
    // counts are required first.
    ASSERT_EQ(panel.u32GetIconCount(), 4u);
    ASSERT_EQ(panel.u32GetLinkCount(), 3u);
    const int side = panel.IconImageList->Width();
    for (QRadioButton* option : {view.RadioButtonAll, view.RadioButtonAddresses, view.RadioButtonNames}) {
        QTest::mouseClick(option, Qt::LeftButton);
        // Lets the events caused by the click run before the labels are measured.
        QTest::qWait(0);
        std::vector<std::pair<std::string, QRect>> labels;
        std::vector<std::pair<std::string, QRect>> pictures;
        for (uint32_t i = 0; i < panel.u32GetIconCount(); ++i) {
            const TDPIconObject* icon = panel.GetIconObjectByIndex(i);
            labels.emplace_back(icon->Label, panel.IconLabelRect(*icon));
            // A square centred on the icon's position: with a side of 32, an icon at 100 covers 84
            // to 115.
            pictures.emplace_back(icon->Label, QRect(icon->Position.X - side / 2, icon->Position.Y - side / 2, side, side));
        }
        for (uint32_t i = 0; i < panel.u32GetLinkCount(); ++i) {
            const TDPLinkObject* link = panel.GetLinkObjectByIndex(i);
            labels.emplace_back(link->SourceName + " > " + link->TargetName, panel.LinkLabelRect(*link));
        }
        // Starting at i + 1 compares each pair once and no label with itself. Four icon labels and
        // three link labels make 21 pairs; each label is also held against all four pictures, an
        // icon's label against its own picture included.
        for (size_t i = 0; i < labels.size(); ++i) {
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].second.intersects(labels[j].second)) << labels[i].first << " / " << labels[j].first;
            for (const auto& [name, picture] : pictures)
                EXPECT_FALSE(labels[i].second.intersects(picture)) << labels[i].first << " on " << name;
        }
        if (option == view.RadioButtonAll)
            SaveWidgetPicture(&Main(), "ralmo-sample-plant-drawing-all");
    }
    SaveWidgetPicture(&Main(), "ralmo-sample-plant-drawing");
}

} // namespace
