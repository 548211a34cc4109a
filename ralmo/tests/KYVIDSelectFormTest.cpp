// The dialog that sets one predefined value in every modem of a network.
#include "KYVIDSelectForm.h"

#include "IdentifierFixture.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "ScriptedUserInteraction.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QCoreApplication>

#include <memory>

namespace {

// Drives the dialog through its own widgets and handlers, on a network of three modems whose
// properties the fixture loads beforehand. A test picks a parameter by id, picks a value and
// presses OK, then reads the modems' properties and marks. The dialog's questions go to scripted
// hooks, so an answer has to be queued before the click that asks for it. Where the dialog really
// runs, a timer queued in advance closes it.
constexpr uint16_t kPort1Function = 0x1200; // 1.512, choices OFF/Data/KYV/Back-to-Back
constexpr uint16_t kModemName = 0x1301;     // 1.769, no choices
// The upper hex digit is the number before the dot and the lower three are the number after it:
// 0x203 is 515, so 0x1203 is 1.515.
constexpr uint16_t kDataBits = 0x1203;      // 1.515, choices "7"/"8"

class KYVIDSelectFormTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // After the application object, which installs its own hooks.
        hooksScope = std::make_unique<ScopedUserInteraction>(hooks);
        form = std::make_unique<TKYVIDSelectForm>();
        for (int i = 0; i < 3; ++i) {
            TMModem* modem = network.CreateModem();
            modem->GetProperty(kModemName)->LoadValue("M" + std::to_string(i));
            // LoadValue leaves the sync mark clear, which the last check on the second modem
            // relies on.
            modem->GetProperty(kPort1Function)->LoadValue("KYV");
            modems.push_back(modem);
        }
        // Only the first modem has the data bits; the second already holds "Data".
        modems[0]->GetProperty(kDataBits)->LoadValue("8");
        modems[1]->GetProperty(kPort1Function)->LoadValue("Data");
        // The modems have to be set before FillParameters, which builds the parameter list from
        // the first of them.
        form->Modems = modems;
        form->FillParameters();
    }

    // Calls the change handler itself after moving the index. A name missing from the list gives
    // index -1; the ASSERT then leaves this helper but not the test that called it.
    void Choose(uint16_t id)
    {
        const int index = form->ComboBoxParameter->findText(ToQString(TKYVIdentifiers::GetIdName(id)));
        ASSERT_GE(index, 0);
        form->ComboBoxParameter->setCurrentIndex(index);
        form->ComboBoxParameterChange();
    }
    std::vector<std::string> ValueItems() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < form->ComboBoxValue->count(); ++i)
            items.push_back(ToStdString(form->ComboBoxValue->itemText(i)));
        return items;
    }

    ScopedIdentifierFile identifiers;
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    std::unique_ptr<ScopedUserInteraction> hooksScope;
    TMNetwork network;
    std::vector<TMModem*> modems;
    std::unique_ptr<TKYVIDSelectForm> form;

    void TearDown() override
    {
        // Members outlive TearDown, so the form is destroyed by hand while the hooks and the base
        // fixture's set-up are still in place.
        form.reset();
        hooksScope.reset();
        UiTest::TearDown();
    }
};

TEST_F(KYVIDSelectFormTest, ChoicesFollowTheChosenParameter)
{
    EXPECT_EQ(form->windowTitle(), "Select KYV ID");
    // The parameter list is the first modem's.
    EXPECT_EQ(form->ComboBoxParameter->count(), modems[0]->GetProperties().GetCount());
    Choose(kDataBits);
    EXPECT_EQ(ValueItems(), (std::vector<std::string>{"7", "8"}));
    // The preselected value is the first modem's: the others have no data bits at all.
    EXPECT_EQ(form->ComboBoxValue->currentText(), "8");
    Choose(kPort1Function);
    EXPECT_EQ(ValueItems(), (std::vector<std::string>{"OFF", "Data", "KYV", "Back-to-Back connection"}));
    EXPECT_EQ(form->ComboBoxValue->currentText(), "KYV");
    // Without choices the value list is empty and OK changes nothing.
    Choose(kModemName);
    EXPECT_TRUE(ValueItems().empty());
    // OK returns before the confirmation question, so the hooks record no call.
    form->Button1Click();
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(KYVIDSelectFormTest, OkSetsTheValueInEveryModem)
{
    Choose(kDataBits);
    // Index 0 is "7" while the first modem holds "8", so a write despite the refusal would show.
    form->ComboBoxValue->setCurrentIndex(0);
    hooks->QueueYesNo(false);
    form->Button1Click();
    EXPECT_EQ(modems[0]->GetProperty(kDataBits)->GetValue(), "8");

    // A modem that lacks the parameter gets it; the value goes into every listed modem.
    hooks->QueueYesNo(true);
    // The refused OK left both lists as they were, so the same choice is sent again without
    // choosing anew.
    form->Button1Click();
    EXPECT_EQ(hooks->Texts().back(), "Really set value to all selected modems?");
    for (TMModem* modem : modems) {
        EXPECT_EQ(modem->GetProperty(kDataBits)->GetValue(), "7");
        EXPECT_TRUE(modem->GetProperty(kDataBits)->IsSyncNeeded());
    }

    // A modem that already holds the value stays unmarked.
    Choose(kPort1Function);
    // Index 1 is "Data", which the second modem was loaded with and the other two were not.
    form->ComboBoxValue->setCurrentIndex(1);
    hooks->QueueYesNo(true);
    form->Button1Click();
    EXPECT_TRUE(modems[0]->GetProperty(kPort1Function)->IsSyncNeeded());
    EXPECT_FALSE(modems[1]->GetProperty(kPort1Function)->IsSyncNeeded());
    EXPECT_FALSE(modems[1]->GetProperty(kPort1Function)->IsSaveNeeded());
    EXPECT_EQ(modems[2]->GetProperty(kPort1Function)->GetValue(), "Data");
}

TEST_F(KYVIDSelectFormTest, ExecuteWithoutModemsShowsNothing)
{
    form->Modems.clear();
    bool shown = false;
    // Without modems Execute returns without running an event loop, so this timer is still pending
    // until processEvents fires it.
    QTimer::singleShot(0, form.get(), [&] { shown = form->isVisible(); });
    EXPECT_FALSE(form->Execute());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // With modems it shows until the close box; closing gives false.
    form->Modems = modems;
    // Has to be queued before Execute, which blocks until the form closes.
    QTimer::singleShot(0, form.get(), [&] {
        shown = form->isVisible();
        form->close();
    });
    EXPECT_FALSE(form->Execute());
    EXPECT_TRUE(shown);
}

// The command fills the form's modem list from the network, runs the dialog and then asks about
// synchronisation, even when the dialog was just closed. Without a network it empties the list and
// must return without showing the form, since no timer is queued to close it a second time.
TEST_F(KYVIDSelectFormTest, TheCommandAsksForSynchronisationAfterTheDialog)
{
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    ChangeSettingInAllModems(*form, &network);
    EXPECT_EQ(form->Modems, modems);
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>{"Sync all modems now?"});
    ChangeSettingInAllModems(*form, nullptr);
    EXPECT_TRUE(form->Modems.empty());
    EXPECT_EQ(hooks->Texts().back(), "No network selected");
    SaveWidgetPicture(form.get(), "KYVIDSelectForm");
}

} // namespace
