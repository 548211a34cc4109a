// The trigger dialog on the main window's system: scopes, conditions without a value, the
// parameter picker, the action list and when the trigger's action pairs are written.
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMLogEntry.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MShellAction.h"
#include "MSystem.h"
#include "TriggerForm.h"
#include "support/DialogFixture.h"
#include "support/RalmoFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The dialog is one global form shared by its runs, so each test puts its own trigger into it
// before running it.
class TriggerFormTest : public RalmoTest {
protected:
    TTriggerForm& Form() const { return *TriggerForm; }
    TMMonitoringSettings& Settings() const { return System().GetMonitoringSettings(); }
    static std::string Text(const QLineEdit* edit) { return ToStdString(edit->text()); }
    // Qt emits activated only for a choice by the user, so setCurrentIndex alone would not run
    // what hangs on that signal; it is sent by hand. A name that is not in the list gives index
    // -1.
    void ChooseType(const std::string& name) const
    {
        const int index = Form().ComboBoxType->findText(ToQString(name));
        Form().ComboBoxType->setCurrentIndex(index);
        emit Form().ComboBoxType->activated(index);
    }
    // The settings take ownership of the action; the pointer returned is for comparing and for its
    // ID, and is not to be deleted.
    TMAction* AddAction(const std::string& name)
    {
        auto action = std::make_unique<TMShellAction>();
        action->SetName(name);
        return Settings().AddAction(std::move(action));
    }
};

TEST_F(TriggerFormTest, ANewTriggerAppliesToTheWholeSystem)
{
    AddNetwork("North", 2);
    Form().Trigger = TMTrigger();
    RunDialog(&Form(), [&] {
        EXPECT_TRUE(Form().RadioScope[0]->isChecked());
        EXPECT_FALSE(Form().ComboBoxTargetNetwork->isEnabled());
        EXPECT_FALSE(Form().ComboBoxTargetModem->isEnabled());
        EXPECT_EQ(Form().ComboBoxType->count(), 7);
        EXPECT_EQ(ToStdString(Form().ComboBoxType->currentText()), "is less than");
        // The picker cancelled: no parameter.
        Form().EditKYVID->setText("x");
        // The x in the field makes the cancel visible: an empty field afterwards shows that it was
        // cleared and not merely left empty.
        Form().ButtonSelect->click();
        EXPECT_EQ(Text(Form().EditKYVID), "");
        Form().ButtonOK->click();
    });
    // The whole-system scope is stored as the system's own ID, and no parameter as -1.
    EXPECT_EQ(Form().Trigger.TargetID, System().GetID());
    EXPECT_EQ(Form().Trigger.KYVID, -1);
}

TEST_F(TriggerFormTest, ConditionsWithoutAValue)
{
    Form().Trigger = TMTrigger();
    // The trigger starts with a parameter, so the -1 after OK shows that choosing a link condition
    // dropped it.
    Form().Trigger.KYVID = static_cast<int16_t>(VoltageKyvId);
    RunDialog(&Form(), [&] {
        EXPECT_EQ(Text(Form().EditKYVID), TKYVIdentifiers::GetIdName(VoltageKyvId));
        ChooseType("link breaks");
        EXPECT_FALSE(Form().EditThreshold->isEnabled());
        EXPECT_FALSE(Form().ButtonSelect->isEnabled());
        EXPECT_EQ(Text(Form().EditKYVID), "<not applicable>");
        Form().ButtonOK->click();
    });
    EXPECT_EQ(Form().Trigger.Condition, acLinkBreaks);
    EXPECT_EQ(Form().Trigger.KYVID, -1);

    // A condition the list does not offer stays when none is chosen.
    Form().Trigger = TMTrigger();
    Form().Trigger.Condition = acEquals;
    RunDialog(&Form(), [&] {
        EXPECT_EQ(Form().ComboBoxType->currentIndex(), -1);
        Form().ButtonOK->click();
    });
    EXPECT_EQ(Form().Trigger.Condition, acEquals);
}

TEST_F(TriggerFormTest, ScopesOfNetworksAndModems)
{
    AddNetwork("North", 2);
    TMNetwork& south = AddNetwork("South", 3);
    TMLink* link = nullptr;
    // One link against South's three modems lets the length of the list tell which of the two it
    // holds: 3 in modem scope, 1 in network scope.
    south.AddLink(south.GetModem(0), south.GetModem(1), &link);
    Form().Trigger = TMTrigger();
    // The third modem of the second network must come back as network index 1 and modem index 2,
    // so the dialog has to work both out from the modem's ID alone.
    Form().Trigger.TargetID = south.GetModem(2)->GetID();
    RunDialog(&Form(), [&] {
        EXPECT_TRUE(Form().RadioScope[2]->isChecked());
        EXPECT_EQ(Form().ComboBoxTargetNetwork->currentIndex(), 1);
        EXPECT_EQ(Form().ComboBoxTargetModem->count(), 3);
        EXPECT_EQ(Form().ComboBoxTargetModem->currentIndex(), 2);
        // The network scope lists the chosen network's links in the disabled modem list.
        Form().RadioScope[1]->click();
        EXPECT_FALSE(Form().ComboBoxTargetModem->isEnabled());
        Form().ComboBoxTargetNetwork->setCurrentIndex(1);
        emit Form().ComboBoxTargetNetwork->activated(1);
        // A fatal assertion leaves only this lambda; RunDialog then finds the dialog still visible
        // and rejects it, so the test ends instead of waiting.
        ASSERT_EQ(Form().ComboBoxTargetModem->count(), 1);
        EXPECT_EQ(ToStdString(Form().ComboBoxTargetModem->itemText(0)), link->GetName());
        Form().ButtonOK->click();
    });
    EXPECT_EQ(Form().Trigger.TargetID, south.GetID());

    Form().Trigger.TargetID = south.GetID();
    RunDialog(&Form(), [&] {
        EXPECT_TRUE(Form().RadioScope[1]->isChecked());
        EXPECT_EQ(Form().ComboBoxTargetNetwork->currentIndex(), 1);
        Form().ButtonCancel->click();
    });
}

TEST_F(TriggerFormTest, ActionPairsAreWrittenOnlyWhenOKCloses)
{
    TMAction* first = AddAction("First");
    AddAction("Second");
    TMAction* third = AddAction("Third");
    TMTrigger trigger;
    // Pairs join a trigger and an action by their IDs. The copy given to the form keeps its ID, so
    // the dialog finds Third already checked at index 2.
    Settings().AddMapping(trigger.GetID(), third->GetID());
    Form().Trigger = trigger;
    // Scope 2 without networks is refused; cancelling then leaves the pairs as they were.
    RunDialog(
        &Form(),
        [&] {
            ASSERT_EQ(Form().CheckListBoxAction->count(), 3);
            EXPECT_EQ(Form().CheckListBoxAction->item(2)->checkState(), Qt::Checked);
            Form().CheckListBoxAction->item(0)->setCheckState(Qt::Checked);
            Form().CheckListBoxAction->item(2)->setCheckState(Qt::Unchecked);
            Form().RadioScope[2]->click();
            Form().ButtonOK->click();
            EXPECT_TRUE(Said("Invalid network"));
            EXPECT_TRUE(Form().isVisible());
            Form().ButtonCancel->click();
        },
        false);
    // Neither the checked First nor the unchecked Third reached the settings, since the pairs are
    // written only by an OK that is accepted.
    EXPECT_EQ(Settings().GetTriggerActions(trigger.GetID()), std::vector<TMAction*>{third});

    RunDialog(&Form(), [&] {
        // Third is checked before First, yet the names come out in the order of the action list.
        Form().CheckListBoxAction->item(2)->setCheckState(Qt::Checked);
        Form().CheckListBoxAction->item(0)->setCheckState(Qt::Checked);
        Form().ButtonOK->click();
    });
    EXPECT_EQ(Settings().GetTriggerActionNames(trigger.GetID()), "First:Third:");
    EXPECT_EQ(Settings().GetTriggerActions(trigger.GetID()).front(), first);
}

TEST_F(TriggerFormTest, Picture)
{
    TMNetwork& north = AddNetwork("North", 2);
    AddAction("Page the operator");
    AddAction("Write to the site log");
    Form().Trigger = TMTrigger();
    Form().Trigger.Name = "Low voltage";
    // Modem scope with the second modem brings both target lists into play, so the picture shows
    // the dialog with its fields in use.
    Form().Trigger.TargetID = north.GetModem(1)->GetID();
    Form().Trigger.KYVID = static_cast<int16_t>(VoltageKyvId);
    Form().Trigger.Threshold = "11.5";
    RunDialog(&Form(), [&] {
        SaveWidgetPicture(&Form(), "trigger_form");
        Form().ButtonCancel->click();
    });
}

} // namespace
