// The network's information page and its modem list page.
#include "ActionButton.h"
#include "FormSetupMain.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameInfoNetworkView.h"
#include "FrameListNetworkView.h"
#include "FrameTreeSystemView.h"
#include "Latin1.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Reaches both pages through the main window's own selection, so the tests also cover how a page
// gets its network. The list's texts are gathered into one string, which lets a single comparison
// check content, order and number of rows.
class NetworkPagesTest : public RalmoTest {
protected:
    void Show(TMNetwork& network, const char* frame) { ShowPage(Main(), network.GetID(), frame); }
    TMListNetworkView& List() const { return *Main().MListNetworkView1; }
    QTreeWidget& Rows() const { return *List().ListView1; }
    // Each row's texts from "Name" on, joined by "|", rows by "/".
    std::string RowTexts() const
    {
        // Column 0 is left out because it is hidden and holds the modem's ID, which the tests
        // compare on its own where they need it.
        std::string texts;
        for (int i = 0; i < Rows().topLevelItemCount(); ++i) {
            texts += i > 0 ? "/" : "";
            for (int column = 1; column < Rows().columnCount(); ++column)
                texts += (column > 1 ? "|" : "") + ToStdString(Rows().topLevelItem(i)->text(column));
        }
        return texts;
    }
    std::string Names() const
    {
        std::string names;
        for (int i = 0; i < Rows().topLevelItemCount(); ++i)
            names += (i > 0 ? "," : "") + ToStdString(Rows().topLevelItem(i)->text(1));
        return names;
    }
};

TEST_F(NetworkPagesTest, InformationCountsAndTheWayToTheDesign)
{
    TMNetwork& empty = AddNetwork("Empty", 0);
    Show(empty, "MInfoNetworkView1");
    TMInfoNetworkView& info = *Main().MInfoNetworkView1;
    ASSERT_FALSE(info.isHidden());
    EXPECT_EQ(ToStdString(info.LabelModemCount->text()), "0");
    EXPECT_EQ(ToStdString(info.LabelLinkCount->text()), "0");
    EXPECT_EQ(ToStdString(info.LabelNetID->text()), empty.GetNetID());
    // With no modem in the network, the page names the network itself as what is selected.
    EXPECT_EQ(info.GetSelectedID(), empty.GetID());
    EXPECT_TRUE(info.GroupBoxPostDeployment->isHidden());

    TMNetwork& north = AddNetwork("North", 3);
    // The third argument can hand back the new link. It is not needed here, so null is passed.
    north.AddLink(north.GetModem(0), north.GetModem(1), nullptr);
    north.SetNetID("Hill");
    Show(north, "MInfoNetworkView1");
    EXPECT_EQ(ToStdString(info.LabelModemCount->text()), "3");
    EXPECT_EQ(ToStdString(info.LabelLinkCount->text()), "1");
    EXPECT_EQ(ToStdString(info.LabelNetID->text()), "Hill");
    // The test buttons take their commands' captions when first shown, and at once show them whole.
    for (TActionButton* button : {info.Button1, info.Button7, info.Button2, info.Button8}) {
        // A caption that still equals the action's name would mean that the button had not yet
        // taken its command's text.
        EXPECT_NE(button->text(), ToQString(button->ActionName())) << button->ActionName();
        EXPECT_GE(button->width(), button->sizeHint().width()) << ToStdString(button->text());
    }
    SaveWidgetPicture(&info, "ralmo-network-info-view");

    // Sent as a real mouse click, so the button's own connection is tested. The change must show
    // in the active frame and in the tree's selected node, with the network still the same.
    QTest::mouseClick(info.Button3, Qt::LeftButton);
    EXPECT_EQ(Main().GetActiveFrame(), static_cast<TMObserverFrame*>(Main().MGraphicalNetworkView1));
    EXPECT_EQ(ToStdString(Main().MTreeSystemView1->TreeView1->currentItem()->text(0)), "Design");
    EXPECT_EQ(Main().GetSelectedNetworkID(), north.GetID());
}

TEST_F(NetworkPagesTest, ModemListFollowsTheNetwork)
{
    TMNetwork& north = AddNetwork("North", 3);
    TMModem* m1 = north.GetModem(0);
    north.AddLink(m1, north.GetModem(1), nullptr);
    north.AddLink(m1, north.GetModem(2), nullptr);
    Show(north, "MListNetworkView1");
    ASSERT_FALSE(List().isHidden());
    EXPECT_TRUE(Rows().isColumnHidden(0));
    const std::string connection = north.GetCommModule()->Connection.GetAddressText();
    const std::string address1 = std::to_string(m1->GetAddress());
    // Takes the text up to the first slash, which is the first row. M1 has no incoming links, so
    // an empty text stands between the two bars that follow its role.
    EXPECT_EQ(RowTexts().substr(0, RowTexts().find('/')),
              "M1|" + m1->GetModel() + "|" + m1->GetSerial() + "|" + connection + "|" + address1 + "|" +
                  m1->GetRoleText() + "||M2,M3,")
        << "no incoming links; two outgoing ones, each followed by a comma";
    // Column 7 lists the incoming links and column 8 the outgoing ones. The link from M1 to M2
    // therefore shows M1 here and M2 in column 8 of the first row.
    EXPECT_EQ(ToStdString(Rows().topLevelItem(1)->text(7)), "M1,");

    QTreeWidgetItem* second = Rows().topLevelItem(1);
    // The list follows the change by itself, without a call to ViewUpdate. The row's item was
    // stored before so that an unchanged pointer can prove that the row was updated, not replaced.
    north.GetModem(1)->SetName("Hill");
    EXPECT_EQ(Rows().topLevelItem(1), second) << "renamed in place";
    EXPECT_EQ(Names(), "M1,Hill,M3");
    // The new name must also reach the rows of the modems linked to the renamed one.
    EXPECT_EQ(ToStdString(Rows().topLevelItem(0)->text(8)), "Hill,M3,");

    north.NewModem(true)->SetName("New");
    EXPECT_EQ(Names(), "M1,Hill,M3,New");
    north.DeleteModem(north.GetModem(2)->GetID());
    // The list is checked after this explicit notification, not directly after the deletion.
    north.Notify();
    EXPECT_EQ(Names(), "M1,Hill,New");
    // Repeated updates must change nothing: no rows are added, and no text grows by further lines.
    for (int i = 0; i < 3; ++i)
        List().ViewUpdate();
    for (int i = 0; i < Rows().topLevelItemCount(); ++i)
        for (int column = 0; column < Rows().columnCount(); ++column)
            EXPECT_EQ(Rows().topLevelItem(i)->text(column).count('\n'), 0);
    EXPECT_EQ(Rows().topLevelItemCount(), 3);
    SaveWidgetPicture(&List(), "ralmo-modem-list-view");
}

TEST_F(NetworkPagesTest, ModemListSelectionAndDoubleClick)
{
    TMNetwork& north = AddNetwork("North", 2);
    Show(north, "MListNetworkView1");
    std::vector<std::string> ran;
    // Registers an action that only records that it ran. The list refers to the local vector, so
    // the vector has to exist for as long as the action can be run.
    Main().ActionList1->Add({"ModemProperties", "Modem", "Properties", "", "", true, nullptr,
                             [&ran] { ran.push_back("ModemProperties"); }});
    EXPECT_EQ(List().GetSelectedID(), "");
    // The signal is emitted directly, without mouse events, so the row does not become selected.
    // The double click acts on the selection and not on the row it is given, hence nothing runs.
    emit Rows().itemDoubleClicked(Rows().topLevelItem(0), 1);
    EXPECT_TRUE(ran.empty()) << "nothing selected";

    Rows().topLevelItem(1)->setSelected(true);
    EXPECT_EQ(List().GetSelectedID(), north.GetModem(1)->GetID());
    emit Rows().itemDoubleClicked(Rows().topLevelItem(1), 1);
    EXPECT_EQ(ran.size(), 1u);

    // Another network's list replaces the rows.
    TMNetwork& south = AddNetwork("South", 1);
    Show(south, "MListNetworkView1");
    EXPECT_EQ(Names(), "M1");
    // Both networks have a modem called M1, so the name alone cannot show that the rows were
    // replaced. The ID in the hidden column can.
    EXPECT_EQ(ToStdString(Rows().topLevelItem(0)->text(0)), south.GetModem(0)->GetID());
}

} // namespace
