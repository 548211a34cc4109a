// The network settings page: the routing mode and its question, the protocol labels, the
// primary network, the transfer-mode lamps, the default modem and the filter editor.
#include "ActionButton.h"
#include "FormSetupMain.h"
#include "FramePropertyNetworkView.h"
#include "FrameTreeSystemView.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "Led.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "ModelFakes.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

// Operates the widgets of the network settings view and compares the TMNetwork behind it with what
// the view displays. A test adds its networks, calls Show to bring up the page for one of them,
// and then changes either a widget or the network. Widget changes are expected in the network at
// once, while a change made directly to the network is followed by ViewUpdate or another Show.
// Where a choice asks a question, the answer is queued in hooks beforehand.
class PropertyNetworkViewTest : public RalmoTest {
protected:
    void Show(TMNetwork& network)
    {
        // Goes through the main window's page selection, as the program does. The assertion below
        // leaves only this helper when it fails, not the calling test.
        ShowPage(Main(), network.GetID(), "MPropertyNetworkView1");
        ASSERT_FALSE(View().isHidden());
    }
    TMPropertyNetworkView& View() const { return *Main().MPropertyNetworkView1; }
    void ChooseRouting(int index) const
    {
        // setCurrentIndex does not emit activated, which Qt reserves for choices by the user, so
        // the signal is sent by hand.
        View().ComboBoxRouting->setCurrentIndex(index);
        emit View().ComboBoxRouting->activated(index);
    }
    std::string Routing() const { return ToStdString(View().ComboBoxRouting->currentText()); }
};

TEST_F(PropertyNetworkViewTest, TransparentRoutingAsksFirst)
{
    TMNetwork& north = AddNetwork("North", 2);
    Show(north);
    ChangeCounter changes(north);
    EXPECT_EQ(Routing(), "KYV Source Routing Topology");
    EXPECT_EQ(View().ComboBoxRouting->count(), 2);

    // The answer must be waiting before the choice, because the question is asked while activated
    // is being handled.
    hooks->QueueYesNo(false);
    ChooseRouting(1);
    ASSERT_EQ(CallsOf(ScriptedUserInteraction::CallKind::AskYesNo).size(), 1u);
    EXPECT_TRUE(hooks->Texts().back().starts_with("MORVASTEN Q7R KYV and VHF radio modems do not support\r\n"));
    // After a No the network is unchanged, and the combo box, already moved to index 1, has to
    // return to index 0.
    EXPECT_EQ(north.GetTopology()->GetKind(), tkSourceRouting);
    EXPECT_EQ(Routing(), "KYV Source Routing Topology") << "back on the network's kind";
    EXPECT_TRUE(View().SpeedButtonChangeProtocol->isEnabled());

    hooks->QueueYesNo(true);
    // Changing the kind installs a different topology object, so a pointer fetched earlier no
    // longer stands for the network's topology. It is only compared here, not followed.
    const TMNetworkTopology* before = north.GetTopology();
    ChooseRouting(1);
    EXPECT_EQ(north.GetTopology()->GetKind(), tkTransparent);
    EXPECT_NE(north.GetTopology(), before);
    EXPECT_EQ(Routing(), "Transparent Topology");
    EXPECT_FALSE(View().SpeedButtonChangeProtocol->isEnabled());
    EXPECT_FALSE(View().LabelFilter->isEnabled());
    EXPECT_GE(changes.Signals, 2);

    ChooseRouting(0);
    // The count stays at 2, one question for each of the two transparent choices above.
    EXPECT_EQ(CallsOf(ScriptedUserInteraction::CallKind::AskYesNo).size(), 2u) << "no question for source routing";
    EXPECT_EQ(north.GetTopology()->GetKind(), tkSourceRouting);
}

TEST_F(PropertyNetworkViewTest, FieldsWithAndWithoutMaster)
{
    TMNetwork& north = AddNetwork("North", 2);
    north.SetNetID("Hill");
    north.SetFrequency("457300000");
    Show(north);
    EXPECT_EQ(ToStdString(View().LabeledEditName->text()), "North");
    EXPECT_EQ(ToStdString(View().LabelNetID->text()), "Hill");
    // The frequency is stored as text in hertz: 457300000 is shown as 457.300000 MHz.
    EXPECT_EQ(ToStdString(View().LabelFrequency->text()), "457.300000 MHz");
    EXPECT_EQ(ToStdString(View().LabelFilter->text()), north.GetFilterSet()->Name);
    EXPECT_EQ(ToStdString(View().EditConnection->text()), north.GetCommModule()->Connection.GetAddressText());
    EXPECT_EQ(View().GetSelectedID(), north.GetID());
    SaveWidgetPicture(&View(), "ralmo-network-settings-view");

    // Created with no modems and then given one directly, which yields a network that has a modem
    // but no master.
    TMNetwork& lone = AddNetwork("Lone", 0);
    lone.AddModem(std::make_unique<TMModem>());
    ASSERT_EQ(lone.GetMaster(), nullptr);
    Show(lone);
    // Without a master these protocol labels are blank, while the buttons checked below stay
    // enabled.
    for (QLabel* label : {View().LabelFilter, View().LabelEntry, View().LabelFormat, View().LabelAddressLength})
        EXPECT_EQ(label->text(), "") << ToStdString(label->objectName());
    EXPECT_TRUE(View().RadioGroupNetIDLevel->isHidden());
    EXPECT_TRUE(View().SpeedButtonChangeProtocol->isEnabled());
    EXPECT_TRUE(View().ButtonFrequency->isEnabled());

    // A null network is accepted: the net ID is cleared, but the name of the last network remains.
    View().SetNetwork(nullptr);
    EXPECT_EQ(View().LabelNetID->text(), "");
    EXPECT_EQ(ToStdString(View().LabeledEditName->text()), "Lone") << "the rest keeps what it showed";
}

TEST_F(PropertyNetworkViewTest, PrimaryNetwork)
{
    TMNetwork& north = AddNetwork("North", 1);
    AddNetwork("South", 1);
    Show(north);
    EXPECT_EQ(ToStdString(View().ComboBoxRedundancy->currentText()), "none");
    // Index 0 is "none" and the networks follow in order, so North is 1 and South is 2.
    ASSERT_EQ(View().ComboBoxRedundancy->count(), 3);
    View().ComboBoxRedundancy->setCurrentIndex(1);
    emit View().ComboBoxRedundancy->activated(1);
    EXPECT_EQ(north.GetRedundantNetID(), north.GetID()) << "its own name stores its own ID";
    View().ComboBoxRedundancy->setCurrentIndex(2);
    emit View().ComboBoxRedundancy->activated(2);
    EXPECT_EQ(north.GetRedundantNetID(), System().GetNetwork(1)->GetID());
    View().ComboBoxRedundancy->setCurrentIndex(0);
    emit View().ComboBoxRedundancy->activated(0);
    // "none" is stored as an empty ID.
    EXPECT_EQ(north.GetRedundantNetID(), "");

    // An ID that matches no network is displayed as "none" and causes no failure.
    north.SetRedundantNetID("no such network");
    View().ViewUpdate();
    EXPECT_EQ(ToStdString(View().ComboBoxRedundancy->currentText()), "none");
}

TEST_F(PropertyNetworkViewTest, ExactlyOneLampIsLit)
{
    TMNetwork& north = AddNetwork("North", 1);
    north.SetOnline(false);
    Show(north);
    EXPECT_FALSE(View().LedOnline->bGetLedState());
    EXPECT_TRUE(View().LedOffline->bGetLedState());
    // Clicking the lamp that is already lit must not toggle it, or both lamps would be dark.
    View().LedOffline->Click();
    EXPECT_FALSE(north.GetOnline());
    EXPECT_NE(View().LedOnline->bGetLedState(), View().LedOffline->bGetLedState());
    View().LedOnline->Click();
    EXPECT_TRUE(north.GetOnline());
    EXPECT_TRUE(View().LedOnline->bGetLedState());
    EXPECT_FALSE(View().LedOffline->bGetLedState());
}

TEST_F(PropertyNetworkViewTest, SettingsOfAllModemsAndTheButtons)
{
    TMNetwork& north = AddNetwork("North", 2);
    Show(north);
    // The starting value is read, not assumed, so the test holds for either default.
    const bool fec = north.GetFEC();
    View().CheckBoxFEC->click();
    EXPECT_EQ(View().CheckBoxFEC->isChecked(), !fec);
    EXPECT_NE(north.GetFEC(), fec) << north.GetDefaultModem()->GetProperty(0x110E)->GetValue();

    View().ButtonEditDefaults->click();
    EXPECT_EQ(ToStdString(Main().MTreeSystemView1->TreeView1->currentItem()->text(0)), "Default modem");

    // The filter editor starts from the program's folder, without arguments, not waited for.
    const std::string started = programFolder->File("started");
    {
        std::ofstream script(programFolder->File("sivlet"));
        // The script records its argument count and working folder. Writing to started.tmp and
        // renaming it means that the file being waited for appears only when complete. The
        // relative names also make it land in the folder the script was started from.
        script << "#!/bin/sh\necho \"$# $(pwd)\" > started.tmp && mv started.tmp started\n";
    }
    // A file written through a stream is not executable, so the right to run it has to be added.
    std::filesystem::permissions(programFolder->File("sivlet"), std::filesystem::perms::owner_all);
    // ButtonEditDefaults moved the selection to the default modem, so the network page is brought
    // back first.
    Show(north);
    View().ButtonSivlet->click();
    // The click does not wait for the started program, so the test polls for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(started); }, 10000));
    std::ifstream note(started);
    std::string count, folder;
    note >> count >> folder;
    EXPECT_EQ(count, "0");
    // Both paths are resolved first, because a symbolic link could make one folder appear under
    // two spellings.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(programFolder->Path()));
}

} // namespace
