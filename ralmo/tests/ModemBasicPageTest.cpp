// The modem view's basic settings and changes pages, on a modem of a registered system.
#include "AddTerminalAddressForm.h"
#include "FrameModemView.h"
#include "ModemBasicPage.h"

#include "KYVCommModule.h"
#include "KYVConnection.h"
#include "Led.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "StringList.h"
#include "TestFolders.h"
#include "UiTestSupport.h"
#include "SystemScope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

// Runs the basic settings page inside a real modem view, on the second modem of a two-modem chain
// whose first modem is the master. Tests load values into the model and call ViewUpdate to bring
// them into the page, or set a widget and call its handler to send a value the other way. The
// terminal address dialog is replaced by a function that records each request and hands out
// prepared answers; one test puts the program's dialog back. Messages and input prompts go through
// the scope's hooks, so their answers are queued before the handler runs.
constexpr uint16_t kTxPower = 0x110B;       // 1.267
constexpr uint16_t kPort1Function = 0x1200; // 1.512
// 0x1208 is 0x1000 plus 520, which reads as 1.520.
constexpr uint16_t kPort2Function = 0x1208; // 1.520
constexpr uint16_t kPort2Rate = 0x120A;     // 1.522
constexpr uint16_t kPort2Databits = 0x120B; // 1.523
constexpr uint16_t kCtsMode = 0x1210;       // 1.528

class ModemBasicPageTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        scope = std::make_unique<SystemScope>();
        network = scope->AddChain(2);
        master = network->GetModem(0);
        modem = network->GetModem(1);
        // The ports are loaded before the view exists, so its first display already shows them.
        SetPorts(modem, "KYV", "OFF");
        view = std::make_unique<TMModemView>();
        view->resize(760, 1100);
        view->show();
        view->SetSubject(modem->GetID());
        page = view->BasicPage;
        // Kept before it is replaced below, so that one test can run the program's dialog.
        programDialog = page->AskTerminalAddress;
        // Stands in for the dialog: records the request, then takes the next prepared address.
        // With no answer left it returns false, which the page treats as Cancel.
        page->AskTerminalAddress = [this](const TTerminalAddressRequest& request, uint32_t& address) {
            requests.push_back(request);
            if (answers.empty())
                return false;
            address = answers.front();
            answers.erase(answers.begin());
            return true;
        };
    }
    void TearDown() override
    {
        // The view shows modems that belong to the scope, so it goes first; page was taken from
        // the view and must not be used after this.
        view.reset();
        scope.reset();
        UiTest::TearDown();
    }

    // Changes the model only. Once the view exists, a ViewUpdate has to follow before the page
    // shows the new functions.
    static void SetPorts(TMModem* target, const std::string& port1, const std::string& port2)
    {
        target->GetProperty(kPort1Function)->LoadValue(port1);
        target->GetProperty(kPort2Function)->LoadValue(port2);
    }
    void Show(TMModem* shown)
    {
        view->SetSubject(shown->GetID());
    }
    std::vector<QComboBox*> DataPortLists() const
    {
        return {page->ComboBoxBps, page->ComboBoxDatabits, page->ComboBoxParity, page->ComboBoxStopbits,
                page->ComboBoxCTS, page->ComboBoxRTS,      page->ComboBoxCD};
    }
    // Moves the index without calling a page handler, so the tests call the handler themselves.
    static void Pick(QComboBox* list, int index) { list->setCurrentIndex(index); }
    std::vector<std::string> Said() const { return scope->Hooks->Texts(); }

    TTestConfigHome home;
    // Keeps the network that the plain pointers below lead to; they are valid until TearDown
    // resets it.
    std::unique_ptr<SystemScope> scope;
    TMNetwork* network = nullptr;
    TMModem* master = nullptr;
    TMModem* modem = nullptr;
    std::unique_ptr<TMModemView> view;
    TModemBasicPage* page = nullptr;
    std::vector<TTerminalAddressRequest> requests;
    // Used up from the front, one for each request; an empty list means Cancel.
    std::vector<uint32_t> answers;
    // The page's own seam: the program's terminal address dialog.
    std::function<bool(const TTerminalAddressRequest&, uint32_t&)> programDialog;
};

TEST_F(ModemBasicPageTest, WithoutDataPortTheGroupIsOffAndEmpty)
{
    EXPECT_EQ(page->LabelModemName2->text(), ToQString(modem->GetName()));
    EXPECT_EQ(page->ComboBoxPort1->currentText(), "KYV");
    // Neither "KYV" nor "OFF" makes a port the data port, and -1 stands for none.
    EXPECT_EQ(page->DataPortFromLists(), -1);
    EXPECT_FALSE(page->GroupBoxDataPort->isEnabled());
    EXPECT_FALSE(page->ComboBoxCD->isEnabled());
    for (QComboBox* list : DataPortLists())
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    EXPECT_EQ(view->LabelLastSync->text(), "Never Synchronized");
}

// The page offers the bit rates without the first two choices, so a list index is the choice index
// minus 2. Choice 4 shows as index 2, and picking index 0 stores choice 2.
TEST_F(ModemBasicPageTest, PortTwoAsDataPortAndTheBitRateIndex)
{
    SetPorts(modem, "KYV", "Data");
    const TStringList& rates = modem->GetProperty(kPort2Rate)->GetChoices();
    // The test uses rates[4], so there must be at least five choices.
    ASSERT_GT(rates.Count(), 4);
    modem->GetProperty(kPort2Rate)->LoadValue(rates[4]);
    view->ViewUpdate();

    // Ports are counted from 0 here, so 1 is the second port.
    EXPECT_EQ(page->DataPortFromLists(), 1);
    EXPECT_TRUE(page->GroupBoxDataPort->isEnabled());
    EXPECT_EQ(page->ComboBoxBps->count(), rates.Count() - 2);
    EXPECT_EQ(page->ComboBoxBps->itemText(0), ToQString(rates[2]));
    EXPECT_EQ(page->ComboBoxBps->currentIndex(), 2);

    Pick(page->ComboBoxBps, 0);
    page->DataPortListSelect(page->ComboBoxBps);
    EXPECT_EQ(modem->GetProperty(kPort2Rate)->GetChoiceIndex(), 2);
    EXPECT_TRUE(modem->GetProperty(kPort2Rate)->IsSyncNeeded());
    Pick(page->ComboBoxDatabits, 0);
    page->DataPortListSelect(page->ComboBoxDatabits);
    EXPECT_EQ(modem->GetProperty(kPort2Databits)->GetChoiceIndex(), 0);
    // Handshaking is the same parameter for either port.
    Pick(page->ComboBoxCTS, 1);
    page->DataPortListSelect(page->ComboBoxCTS);
    EXPECT_EQ(modem->GetProperty(kCtsMode)->GetChoiceIndex(), 1);
}

TEST_F(ModemBasicPageTest, SameFunctionOnBothPorts)
{
    struct Case {
        int port1;
        int chosen2;
        int expected2;
    };
    // The choices run OFF, Data, KYV, Back-to-Back from 0. Data on both ports turns port 2 into
    // KYV, and KYV on both turns it into Data; OFF and Back-to-Back may stand on both.
    for (const Case& c : {Case{1, 1, 2}, Case{2, 2, 1}, Case{0, 0, 0}, Case{3, 3, 3}}) {
        // Each case starts from OFF on both ports, so its result does not depend on the case
        // before.
        SetPorts(modem, "OFF", "OFF");
        view->ViewUpdate();
        Pick(page->ComboBoxPort1, c.port1);
        Pick(page->ComboBoxPort2, c.chosen2);
        // This one handler writes both ports: the list of port 1 was only moved, yet its value is
        // expected in the model below.
        page->ComboBoxPort2Select();
        EXPECT_EQ(page->ComboBoxPort2->currentIndex(), c.expected2) << c.port1;
        EXPECT_EQ(modem->GetProperty(kPort1Function)->GetChoiceIndex(), c.port1);
        EXPECT_EQ(modem->GetProperty(kPort2Function)->GetChoiceIndex(), c.expected2);
    }
    // Data on port 1 after the swap: the data port group follows.
    EXPECT_FALSE(page->GroupBoxDataPort->isEnabled());
    // The last case left both lists at 3, so no port was the data port. Port 1 now becomes Data
    // while port 2 stays at 3.
    Pick(page->ComboBoxPort1, 1);
    page->ComboBoxPort2Select();
    EXPECT_TRUE(page->GroupBoxDataPort->isEnabled());
}

TEST_F(ModemBasicPageTest, AddressChanges)
{
    const int old = modem->GetAddress();
    // 70000 is beyond 65535, the largest 16-bit number. The entry is refused with a message and
    // the old address stays.
    scope->Hooks->QueueInput(std::string("70000"));
    page->ButtonChangeAddressClick();
    EXPECT_EQ(modem->GetAddress(), old);
    EXPECT_EQ(Said().back(), "Illegal address entered");
    // The first recorded call is the input prompt; the refusal came after it.
    EXPECT_EQ(scope->Hooks->Calls().front().caption, "Change address");
    EXPECT_EQ(scope->Hooks->Calls().front().text, "Enter new  address in DECIMAL format");

    scope->Hooks->QueueInput(std::string("300"));
    page->ButtonChangeAddressClick();
    EXPECT_EQ(modem->GetAddress(), 300);
    EXPECT_EQ(page->LabeledEditAddress->text(), "300");

    // Cancel keeps the address; a text that is no number raises before anything changes.
    page->ButtonChangeAddressClick();
    EXPECT_EQ(modem->GetAddress(), 300);
    scope->Hooks->QueueInput(std::string("abc"));
    // The text is turned into a number before the address is touched, so the exception leaves 300
    // in place.
    EXPECT_ANY_THROW(page->ButtonChangeAddressClick());
    EXPECT_EQ(modem->GetAddress(), 300);
}

TEST_F(ModemBasicPageTest, TheMastersRoleIsRefused)
{
    Show(master);
    EXPECT_EQ(page->ComboBoxRole->currentText(), "Master Station");
    Pick(page->ComboBoxRole, page->ComboBoxRole->findText("Substation"));
    // The refusal has to undo the list as well, or the page would show a role the modem does not
    // have.
    page->ComboBoxRoleSelect();
    EXPECT_EQ(Said().back(), "Network must have master.\r\nChoose new master or create new system.");
    EXPECT_EQ(page->ComboBoxRole->currentText(), "Master Station");
    EXPECT_EQ(master->GetRoleText(), "Master Station");

    Show(modem);
    // The same handler accepts a change for a modem that is not the master.
    Pick(page->ComboBoxRole, page->ComboBoxRole->findText("Repeater"));
    page->ComboBoxRoleSelect();
    EXPECT_EQ(modem->GetRoleText(), "Repeater");
}

TEST_F(ModemBasicPageTest, TerminalAddressesThroughTheDialog)
{
    // One address for each of the two clicks below, in this order.
    answers = {100, 200};
    page->AddTerminalsButtonClick();
    page->AddTerminalsButtonClick();
    ASSERT_EQ(modem->GetTerminalCount(), 2);
    EXPECT_EQ(requests[0].Modem, modem);
    // A new address starts without a value; editing, further down, passes the old one.
    EXPECT_FALSE(requests[0].HasValue);
    view->ViewUpdate();
    EXPECT_EQ(page->TerminalsListBox->count(), 2);

    // Edit the second: the dialog gets it as value and as the edited address.
    answers = {250};
    page->TerminalsListBox->setCurrentRow(1);
    page->TerminalsListBoxDblClick();
    EXPECT_TRUE(requests.back().HasValue);
    EXPECT_EQ(requests.back().Value, 200u);
    // The edited address goes along separately from the start value, so that a duplicate check can
    // let an address repeat itself.
    EXPECT_EQ(requests.back().EditedAddress, 200);
    EXPECT_EQ(modem->GetTerminal(1), 250u);

    // Cancel changes nothing; nothing chosen edits or removes nothing.
    page->TerminalsListBox->setCurrentRow(0);
    // The answers are used up, so this edit is cancelled and 100 stays.
    page->TerminalsListBoxDblClick();
    EXPECT_EQ(modem->GetTerminal(0), 100u);
    // Row 0 is still chosen after the cancelled edit, so 100 is removed and 250 moves up to index
    // 0.
    page->RemoveTerminalsButtonClick();
    EXPECT_EQ(modem->GetTerminalCount(), 1);
    EXPECT_EQ(modem->GetTerminal(0), 250u);
    EXPECT_EQ(page->TerminalsListBox->count(), 1);
    // Row -1 means nothing is chosen, and the removal must then leave the last address alone.
    page->TerminalsListBox->setCurrentRow(-1);
    page->RemoveTerminalsButtonClick();
    EXPECT_EQ(modem->GetTerminalCount(), 1);
}

TEST_F(ModemBasicPageTest, TheProgramsDialogStartsAtTheCurrentAddress)
{
    // Without the dialog the seam cancels.
    uint32_t address = 0;
    EXPECT_FALSE(programDialog(TTerminalAddressRequest{}, address));
    auto dialog = std::make_unique<TAddTerminalAddressForm>();
    // The program's function reaches the dialog through this global, so it has to be set before
    // the first button click.
    AddTerminalAddressForm = dialog.get();
    page->AskTerminalAddress = programDialog;
    modem->AddTerminal(100);
    modem->AddTerminal(200);
    // An address is refused when another modem of the network has it, which the answer "300" tries
    // later.
    master->AddTerminal(300);
    modem->BroadcastTerminalAddress = 7;
    view->ViewUpdate();
    // Shared, because the callbacks handed to the driver write into it while the test keeps it for
    // the comparison.
    auto shown = std::make_shared<std::vector<std::string>>();
    // Notes what the value field starts with and what the check says of it, then types text and
    // presses OK (when the text is taken) or Cancel.
    auto answer = [shown](const char* text) {
        return [shown, text](QWidget*) {
            shown->push_back(ToStdString(AddTerminalAddressForm->EditValue->text()) + " " +
                             AddTerminalAddressForm->Led1->LedText());
            AddTerminalAddressForm->EditValue->setText(text);
            // The OK button's enabled state tells whether the dialog took the text. A refused text
            // is left through Cancel, so the dialog closes either way.
            QPushButton* button = AddTerminalAddressForm->ButtonOK->isEnabled() ? AddTerminalAddressForm->ButtonOK
                                                                                : AddTerminalAddressForm->ButtonCancel;
            button->click();
        };
    };
    ModalDriver driver;
    // One answer for each dialog opened below, in the same order as the five handler calls.
    driver.Then(answer("400")).Then(answer("300")).Then(answer("250")).Then(answer("100")).Then(answer("4000"));
    page->AddTerminalsButtonClick(); // 400 is free
    page->AddTerminalsButtonClick(); // 300 is the master's: refused
    view->ViewUpdate();
    // After the first two clicks the list holds 100, 200 and 400, so row 1 is 200.
    page->TerminalsListBox->setCurrentRow(1);
    page->TerminalsListBoxDblClick(); // 200 becomes 250
    page->TerminalsListBox->setCurrentRow(0);
    page->TerminalsListBoxDblClick(); // the edited 100 may repeat itself
    page->ButtonBroadcastAddressClick();
    EXPECT_EQ(driver.Unexpected(), 0);
    // A new address starts with an empty field, hence the leading space. The edited 200 counts as
    // legal although the modem already has it.
    EXPECT_EQ(*shown, (std::vector<std::string>{" Please enter a value", " Please enter a value", "200 Legal Value",
                                                "100 Legal Value", "7 Legal Value"}));
    ASSERT_EQ(modem->GetTerminalCount(), 3);
    EXPECT_EQ(modem->GetTerminal(0), 100u);
    EXPECT_EQ(modem->GetTerminal(1), 250u);
    EXPECT_EQ(modem->GetTerminal(2), 400u);
    EXPECT_EQ(modem->BroadcastTerminalAddress, 4000u);
    // Once the dialog is done it reports -1 and not the 4000 entered last.
    EXPECT_EQ(dialog->GetTerminalAddress(), -1);
}

TEST_F(ModemBasicPageTest, BroadcastRoute)
{
    // click() toggles the box and sends its signals, so the page's own wiring is tested here and
    // no handler is called by hand.
    page->CheckBoxBroadcast->click();
    EXPECT_TRUE(modem->BroadcastRoute);
    EXPECT_TRUE(page->ButtonBroadcastAddress->isEnabled());
    modem->BroadcastTerminalAddress = 7;
    answers = {4000};
    page->ButtonBroadcastAddressClick();
    EXPECT_EQ(requests.back().Network, network);
    // The current broadcast address is passed as the start value, so the dialog opens with 7 and
    // not empty.
    EXPECT_EQ(requests.back().Value, 7u);
    EXPECT_EQ(modem->BroadcastTerminalAddress, 4000u);
    EXPECT_EQ(page->EditBroadcastAddress->text(), "4000");
    page->CheckBoxBroadcast->click();
    EXPECT_FALSE(modem->BroadcastRoute);
    EXPECT_FALSE(page->EditBroadcastAddress->isEnabled());
}

TEST_F(ModemBasicPageTest, PowerAndTheChangesPageRefreshedOnEntry)
{
    const TStringList& powers = modem->GetProperty(kTxPower)->GetChoices();
    ASSERT_GT(powers.Count(), 1);
    Pick(page->ComboBoxPower, 1);
    // The handler stores the picked index as a choice, which makes powers[1] the value that the
    // next step changes away from.
    page->ComboBoxPowerCloseUp();
    EXPECT_EQ(modem->GetProperty(kTxPower)->GetValue(), powers[1]);

    // A change the view was not told about shows once the page is entered.
    modem->SetNotify(false);
    modem->GetProperty(kTxPower)->SetValue(powers[0]);
    modem->SetNotify(true);
    EXPECT_EQ(view->MemoChanges->toPlainText().toStdString().find(powers[0]), std::string::npos);
    // Entering the page rebuilds the memo; there is no ViewUpdate that could have done it instead.
    view->PageControl1->setCurrentWidget(view->TabSheetChanges);
    EXPECT_NE(view->MemoChanges->toPlainText().toStdString().find(
                  modem->GetProperty(kTxPower)->GetDisplayName() + " = " + powers[0]),
              std::string::npos)
        << view->MemoChanges->toPlainText().toStdString();
}

TEST_F(ModemBasicPageTest, ConnectionMode)
{
    EXPECT_EQ(page->ComboBoxConnection->currentIndex(), 0);
    EXPECT_FALSE(page->ButtonConnect->isEnabled());
    modem->GetOwnConnection().SerialPort = "COM7";
    // Setting the index is enough here, as the page reacts to the list's own signal. Index 1 is
    // the modem's own connection and index 0 the network's.
    page->ComboBoxConnection->setCurrentIndex(1);
    EXPECT_EQ(modem->GetOwnConnection().ConnectionMode, cmOwn);
    EXPECT_TRUE(page->ButtonConnect->isEnabled());
    EXPECT_EQ(page->EditConnection->text(), ToQString(modem->GetOwnConnection().GetAddressText()));
    page->ComboBoxConnection->setCurrentIndex(0);
    EXPECT_EQ(modem->GetOwnConnection().ConnectionMode, cmNetwork);
    // Back in network mode the field shows the address of the network's communication module and
    // cannot be edited; the modem's own port no longer appears.
    EXPECT_EQ(page->EditConnection->text(), ToQString(network->GetCommModule()->Connection.GetAddressText()));
    EXPECT_FALSE(page->EditConnection->isEnabled());
}

// Checks no values: it saves a picture of the page with the data port group on and one terminal
// listed.
TEST_F(ModemBasicPageTest, Picture)
{
    SetPorts(modem, "KYV", "Data");
    modem->AddTerminal(100);
    view->ViewUpdate();
    view->PageControl1->setCurrentIndex(0);
    SaveWidgetPicture(view.get(), "ModemBasicPage");
}

} // namespace
