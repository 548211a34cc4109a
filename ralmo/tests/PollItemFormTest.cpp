// The poll item dialog on the main window's system: how an item opens, the network choice, and
// what OK stores or refuses.
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MMLogEntry.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "PollItemForm.h"
#include "support/DialogFixture.h"
#include "support/RalmoFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each test places a TMPollItem in the dialog, opens it through RunDialog and acts as the user
// inside the callback; the stored result is read from the same PollItem after the dialog has
// closed. The item and the networks must be in place before the dialog opens, since its controls
// are filled from them. A refused OK leaves the dialog open, so one callback can try a wrong
// entry, correct it and go on.
class PollItemFormTest : public RalmoTest {
protected:
    TPollItemForm& Form() const { return *PollItemForm; }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to make the form react.
    void ChooseNetwork(int index) const
    {
        Form().ComboBoxTargetNetwork->setCurrentIndex(index);
        emit Form().ComboBoxTargetNetwork->activated(index);
    }
    static std::string Text(const QLineEdit* edit) { return ToStdString(edit->text()); }
};

TEST_F(PollItemFormTest, ANewItemOpensEmptyAndTakesTheChosenNetwork)
{
    TMNetwork& north = AddNetwork("North", 2);
    north.GetCommModule()->Connection.SetFromAddressText("10.0.0.5:4001:COM3");
    AddNetwork("South", 1);
    // The form is shared, so a default item replaces whatever an earlier use left in it.
    Form().PollItem = TMPollItem();
    RunDialog(&Form(), [&] {
        EXPECT_TRUE(Form().RadioGetVal->isChecked());
        EXPECT_FALSE(Form().EditValue->isEnabled());
        EXPECT_EQ(Text(Form().EditTimeout), "3000");
        EXPECT_EQ(Text(Form().EditCommPort), "");
        EXPECT_EQ(Text(Form().EditKYVID), "");
        // Index -1 means that no network is chosen yet, which is why the first OK below is
        // refused.
        EXPECT_EQ(Form().ComboBoxTargetNetwork->currentIndex(), -1);
        EXPECT_EQ(Form().ComboBoxTargetNetwork->toolTip(), "Network name");

        Form().ButtonOK->click();
        EXPECT_TRUE(Said("Invalid network"));
        EXPECT_TRUE(Form().isVisible()) << "a refused entry keeps the dialog open";

        // Choosing North fills in its port address, lists its two modems and selects the first, so
        // the user needs no further step to have a valid target.
        ChooseNetwork(0);
        EXPECT_EQ(Text(Form().EditCommPort), north.GetCommModule()->Connection.GetAddressText());
        EXPECT_EQ(Form().ComboBoxTargetModem->count(), 2);
        EXPECT_EQ(Form().ComboBoxTargetModem->currentIndex(), 0);
        Form().RadioSetVal->click();
        EXPECT_TRUE(Form().EditValue->isEnabled());
        Form().ButtonOK->click();
    });
    // The preselected modem is stored by its ID, together with the ID and name of its network.
    EXPECT_EQ(Form().PollItem.TargetID, north.GetModem(0)->GetID());
    EXPECT_EQ(Form().PollItem.NetworkID, north.GetNetID());
    EXPECT_EQ(Form().PollItem.NetworkName, "North");
    EXPECT_EQ(Form().PollItem.CommandType, 'E');
    EXPECT_EQ(Form().PollItem.Value, "") << "an empty SETVAL value is accepted";
    // An identifier edit left empty is stored as -1.
    EXPECT_EQ(Form().PollItem.KYVID, -1);
    EXPECT_TRUE(Form().PollItem.DirectIP);
}

TEST_F(PollItemFormTest, AnItemOfASecondNetworksModemOpensOnIt)
{
    AddNetwork("North", 2);
    TMNetwork& south = AddNetwork("South", 3);
    TMPollItem item;
    // Only the modem's ID is given. The dialog must find the network from it: South is at index 1,
    // and its third modem at index 2.
    item.TargetID = south.GetModem(2)->GetID();
    item.CommandType = 'E';
    item.Value = "7";
    item.KYVID = static_cast<int16_t>(VoltageKyvId);
    // A port stored in the item is shown as it is, not replaced by the address of the modem's
    // network.
    item.MasterPort = "host:1";
    Form().PollItem = item;
    const int result = RunDialog(&Form(), [&] {
        EXPECT_EQ(Form().ComboBoxTargetNetwork->currentIndex(), 1);
        EXPECT_EQ(Form().ComboBoxTargetModem->count(), 3);
        EXPECT_EQ(Form().ComboBoxTargetModem->currentIndex(), 2);
        EXPECT_TRUE(Form().EditValue->isEnabled());
        EXPECT_EQ(Text(Form().EditKYVID), TKYVIdentifiers::GetIdName(VoltageKyvId));
        EXPECT_EQ(Text(Form().EditCommPort), "host:1");
        Form().ButtonCancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(PollItemFormTest, TimeoutMustBeAWholeNumberOfAtLeastOne)
{
    TMNetwork& north = AddNetwork("North", 1);
    TMPollItem item;
    // A valid target leaves the timeout as the only entry that OK can refuse.
    item.TargetID = north.GetModem(0)->GetID();
    for (const char* typed : {"x", "0", "-5", "1.5", ""}) {
        SCOPED_TRACE(typed);
        // Puts the untouched item back for each text, so that no pass depends on the one before.
        Form().PollItem = item;
        RunDialog(
            &Form(),
            [&] {
                // Typed inside the callback, because opening the dialog fills the edit from the
                // item.
                Form().EditTimeout->setText(typed);
                Form().ButtonOK->click();
                EXPECT_TRUE(Form().isVisible());
            },
            false);
        EXPECT_TRUE(Said("Invalid timeout"));
    }
    Form().PollItem = item;
    RunDialog(&Form(), [&] {
        // The smallest accepted value, one above the refused 0.
        Form().EditTimeout->setText("1");
        Form().ButtonOK->click();
    });
    EXPECT_EQ(Form().PollItem.Timeout, 1);
}

TEST_F(PollItemFormTest, Picture)
{
    TMNetwork& north = AddNetwork("North", 2);
    TMPollItem item;
    // Target and identifier are set so that the picture shows the dialog with its fields filled.
    item.TargetID = north.GetModem(1)->GetID();
    item.KYVID = static_cast<int16_t>(VoltageKyvId);
    Form().PollItem = item;
    RunDialog(&Form(), [&] {
        SaveWidgetPicture(&Form(), "poll_item_form");
        Form().ButtonCancel->click();
    });
}

} // namespace
