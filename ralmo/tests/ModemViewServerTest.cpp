// The modem view's operations on the program's own road: the network's connection in the
// local-server style starts the real serial server hidden, which serves simulated modems on a
// pseudo-terminal as COM1.
#include "FrameModemView.h"

#include "KYVCommModule.h"
#include "KyvSimulator.h"
#include "Latin1.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "UiTestSupport.h"
#include "RequestLog.h"
#include "SimulatedNetwork.h"

#include <QComboBox>
#include <QTimer>

#include <algorithm>

namespace {

// Sends the modem view's commands through the real serial server to simulated modems, so a test
// can compare three things: the model's properties, the simulator's values and the log of request
// lines that reached it. The fixture starts the simulator, writes its terminal into the server's
// settings and aims the network's connection at that server. The two model modems carry the serial
// numbers of the simulated ones. Tests prepare values, faults and queued answers first, then call
// a button handler and look at the results.
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257
// The part after the dot is given in decimal here, so 0x1000 | 652 reads as 1.652.
constexpr uint16_t kSerialNumber = 0x1000 | 652;
constexpr uint16_t kSaveUserSettings = 0x1000 | 3072;
constexpr uint16_t kLinkCheck = 0x1000 | 3086;
constexpr uint16_t kTxPower = 0x1000 | 267;
constexpr uint16_t kPort1Function = 0x1000 | 512;
constexpr uint16_t kPort2Function = 0x1000 | 520;

class ModemViewServerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // After the application object, which installs the dialogs.
        Hooks = std::make_unique<ScopedUserInteraction>(User);
        // Without a radio delay the tests do not wait for simulated air time.
        Modems.SetRadioDelay(0);
        // The two simulated modems get different serial numbers, and AddModem below gives the same
        // ones to the model, so each model modem matches one of them.
        Modems.SetValueText(kSimAttached, KyvSimSerialNumber, "SN-ATTACHED");
        Modems.SetValueText(kSimRadio, KyvSimSerialNumber, "SN-RADIO");
        RegisterSystem(System.get());
        Network = System->AddNetwork(false);
        Road.AimAt(*Network->GetCommModule());
        // Broadcasts and silent modems: the server gives up after its reply time-out.
        Road.WriteSettings(Home.TiraxFolder(), "Timeout=300\n", Modems.StartPty());
        // Longer than the server's 300 ms, so the server's answer about a silent modem arrives
        // before the connection itself gives up.
        Network->GetCommModule()->Connection.Timeout = 2000;
        Master = AddModem("SN-ATTACHED", "Alpha", 1);
        Remote = AddModem("SN-RADIO", "Beta", 2);
        View = std::make_unique<TMModemView>();
        View->resize(800, 600);
        View->show();
        // The view starts on the attached modem with the basic page in front; the first
        // synchronisation test depends on that.
        View->SetSubject(Master->GetID());
    }
    void TearDown() override
    {
        // The system's checker thread hands its work to the main thread: it ends before the
        // application object.
        View.reset();
        // The system is unregistered before it is destroyed, so nothing can find it while it goes
        // down.
        RegisterSystem(nullptr);
        System.reset();
        Hooks.reset();
        UiTest::TearDown();
    }

    TMModem* AddModem(const std::string& serial, const std::string& name, uint16_t address)
    {
        TMModem* modem = Network->NewModem(true);
        modem->SetSerial(serial);
        modem->SetName(name);
        modem->SetAddress(address);
        // Called for its side effect: asking for a property the modem lacks creates it, without a
        // value, so the property list has a row for it.
        for (uint16_t id : {kTxFrequency, kRxFrequency, kSerialNumber, kSaveUserSettings, kLinkCheck})
            modem->GetProperty(id);
        return modem;
    }
    // Rebuilds the rows first and then sets every row's mark, so earlier selections never carry
    // over. An id without a row is ignored.
    void Select(std::initializer_list<uint16_t> ids)
    {
        View->MakePropertyList();
        for (TMPropertyInfo& row : View->GetRows())
            row.Selected = std::find(ids.begin(), ids.end(), row.Identifier) != ids.end();
    }
    // Searches all the recorded texts, since later messages may have followed the wanted one.
    bool Said(const std::string& text) const
    {
        const std::vector<std::string> texts = User->Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string Cell(uint16_t id, int column) const
    {
        for (const TMPropertyInfo& row : View->GetRows())
            if (row.Identifier == id)
                return PropertyCellText(row, column);
        // A text that no cell is expected to hold, so a missing row fails an equality check
        // instead of passing as an empty cell.
        return "<no row>";
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    std::shared_ptr<HookedUser> User = std::make_shared<HookedUser>();
    std::unique_ptr<ScopedUserInteraction> Hooks;
    RecordingHost Host;
    RecordingProgressWindow Progress;
    TKyvSimulator Modems;
    // Declared after the simulator and so destroyed before it.
    TLocalServerRoad Road;
    std::unique_ptr<TMSystem> System = std::make_unique<TMSystem>();
    TMNetwork* Network = nullptr;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
    std::unique_ptr<TMModemView> View;
};

// The attached modem is asked at address 0, although its address in the model is 1. Only the
// selected rows are fetched: the RX frequency keeps "Never" as its time.
TEST_F(ModemViewServerTest, GetSelectedFillsValuesAndTimes)
{
    Modems.SetValueText(kSimAttached, kTxFrequency, "458500000");
    Select({kTxFrequency, kSerialNumber});
    EXPECT_EQ(Cell(kTxFrequency, gcUpdated), "Never");
    View->ToolButtonGetSelectedClick();
    EXPECT_EQ(Master->GetProperty(kTxFrequency)->GetValue(), "458500000");
    EXPECT_EQ(Master->GetProperty(kSerialNumber)->GetValue(), Modems.GetValueText(kSimAttached, kSerialNumber));
    EXPECT_NE(Cell(kTxFrequency, gcUpdated), "Never");
    EXPECT_EQ(Cell(kRxFrequency, gcUpdated), "Never");
    // Exactly one request: the value is not fetched twice.
    EXPECT_EQ(RequestLinesStarting(Modems, "GET 0 1.256").size(), 1u);

    // Nothing selected: a message and no traffic.
    Select({});
    // Counted after the first fetch, so any further read of the attached modem would raise the
    // number.
    const size_t before = RequestLinesStarting(Modems, "GET 0 1.").size();
    View->ToolButtonGetSelectedClick();
    EXPECT_TRUE(Said("Please select a value first."));
    EXPECT_EQ(RequestLinesStarting(Modems, "GET 0 1.").size(), before);
}

TEST_F(ModemViewServerTest, SendSelectedWritesReadsTheSerialNumberBackAndDropsReadOnlyRows)
{
    // SetValue, unlike LoadValue, marks the property for synchronisation; the successful send has
    // to clear that mark.
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    Select({kTxFrequency, kSerialNumber});
    View->ToolButtonSendSelectedClick();
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), "468250000");
    EXPECT_FALSE(Master->GetProperty(kTxFrequency)->IsSyncNeeded());
    EXPECT_TRUE(Said("Selected Read-Only properties have been unselected and will not be sent"));
    EXPECT_TRUE(Said("Success. To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem"));
    // One write for two selected rows: the read-only serial number was dropped before sending.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), 1u);
    // The last request reads the serial number, after the write.
    EXPECT_EQ(RequestLines(Modems).back(), "GET 0 9.652");
    for (const TMPropertyInfo& row : View->GetRows())
        EXPECT_FALSE(row.Identifier == kSerialNumber && row.Selected);
}

TEST_F(ModemViewServerTest, ARefusedValueIsListedAndReadBack)
{
    TKyvSimFaults refuse;
    // Makes the attached modem refuse only the RX frequency, so one send contains both a success
    // and a failure.
    ApplyKyvSimFault("refuse-value=1.257", refuse);
    Modems.SetModemFaults(kSimAttached, refuse);
    // Taken before the send, because the refused value has to be replaced in the model by this
    // one.
    const std::string kept = Modems.GetValueText(kSimAttached, kRxFrequency);
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    Master->GetProperty(kRxFrequency)->SetValue("468250000");
    std::string details;
    // Replaces the notice window, which would otherwise wait for the user, and keeps its caption
    // and its list of failed settings.
    View->ShowNotice = [&details](const std::string& caption, const std::string&, const std::string& lines) {
        details = caption + "|" + lines;
    };
    Select({kTxFrequency, kRxFrequency});
    View->ToolButtonSendSelectedClick();
    EXPECT_EQ(details, "Notice|RX Frequency 468250000\r\n");
    EXPECT_EQ(Master->GetProperty(kRxFrequency)->GetValue(), kept);
    // The refusal of one value does not hold back the other.
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), "468250000");
    EXPECT_TRUE(Said("Problematic settings were fixed by downloading them from the modem."));
    EXPECT_FALSE(Said("Success. To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem"));
}

TEST_F(ModemViewServerTest, SendCommandShowsTheReplyAndRefusesABadArgument)
{
    View->ComboBoxCommands->setCurrentText("Save User Settings");
    ASSERT_EQ(ToStdString(View->ComboBoxCommands->currentText()), "Save User Settings");
    View->ComboBoxCommandsSelect();
    // Read after the command's handler has filled the value list, as this is the text the request
    // must carry.
    const std::string argument = ToStdString(View->ComboBoxCmdValue->currentText());
    EXPECT_EQ(View->ComboBoxCmdValue->currentIndex(), 1) << "a switch offers its second choice";
    View->SpeedButtonSendCommandClick();
    EXPECT_EQ(RequestLines(Modems).back(), "SET 0 1.3072 " + argument);
    EXPECT_TRUE(Said("The command completed succesfully.\r\nModem responded: " + argument))
        << testing::PrintToString(User->Texts());

    View->ComboBoxCommands->setCurrentText("Link Check");
    View->ComboBoxCmdValue->setCurrentText("high");
    // The count is taken before the second command: a bad argument has to be refused before
    // anything reaches the modem.
    const size_t sets = RequestLinesStarting(Modems, "SET").size();
    View->SpeedButtonSendCommandClick();
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), sets);
    EXPECT_NE(User->Texts().back().find("\"high\" cannot be sent"), std::string::npos) << User->Texts().back();
}

// A modem that does not answer cannot confirm its reset, so the view reports the reset anyway and
// goes on to offer synchronisation.
TEST_F(ModemViewServerTest, ResetOfASilentModemSaysResetAndOffersSynchronisation)
{
    TKyvSimFaults silent;
    ApplyKyvSimFault("silent", silent);
    Modems.SetModemFaults(kSimRadio, silent);
    View->SetSubject(Remote->GetID());
    // The answers are used in the order of the questions, so a new question in between would shift
    // them.
    User->QueueYesNo(true);  // really reset
    User->QueueYesNo(true);  // reach it over the radio
    User->QueueYesNo(false); // no synchronisation now
    View->ButtonResetClick();
    EXPECT_TRUE(Said("Modem reset")) << testing::PrintToString(User->Texts());
    EXPECT_TRUE(Said("You should synchronize this modem now.\r\nSynchronize?"));
    // The radio modem is addressed by its own number, 2, and the reset goes out once, without a
    // repeat for the missing reply.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET 2 1.3090").size(), 1u);
}

TEST_F(ModemViewServerTest, TheWindowKeepsRunningWhileASilentModemTimesOut)
{
    TKyvSimFaults silent;
    ApplyKyvSimFault("silent", silent);
    Modems.SetFaults(silent);
    Host.DialogOk = false;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // At 10 ms a wait of 300 ms leaves room for about 30 ticks. The test asks for 10, which allows
    // for a slow machine but not for a blocked event loop, which would give none.
    timer.start(10);
    Select({kTxFrequency});
    View->ToolButtonGetSelectedClick();
    // The serial server waited 300 ms for the modem: the timer went on meanwhile.
    EXPECT_GE(ticks, 10);
    // A time-out must not count as having seen the value.
    EXPECT_EQ(Master->GetProperty(kTxFrequency)->LastSeen, 0);
}

TEST_F(ModemViewServerTest, SynchronizeAndImport)
{
    Master->GetProperty(kTxFrequency)->SetValue("468250000");
    View->ButtonSyncClick();
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), "468250000");
    EXPECT_FALSE(Master->GetProperty(kTxFrequency)->IsSyncNeeded());

    // From a port: everything of the modem at address 0 into the default modem.
    TMModem* defaults = Network->GetDefaultModem();
    View->SetSubject(defaults->GetID());
    // Returning 1 takes the import from a port; returning 0, further down, takes it from a modem
    // of the network.
    View->ChooseItem = [](const std::string&, const std::string&, const std::vector<std::string>&) { return 1; };
    View->ButtonImportClick();
    EXPECT_TRUE(Said("Select the port where the modem is connected"));
    EXPECT_EQ(defaults->GetProperty(kTxFrequency)->GetValue(), "468250000");
    // Holds when the read-all's parameter was requested at least once, by either GET or SET.
    EXPECT_FALSE(RequestLinesStarting(Modems, "GET 0 1.3091").empty() && RequestLinesStarting(Modems, "SET 0 1.3091").empty());

    // From a modem of the network: copies of its values.
    Remote->GetProperty(kRxFrequency)->SetValue("401000000");
    View->ChooseItem = [](const std::string&, const std::string&, const std::vector<std::string>&) { return 0; };
    View->PickModem = [this](TMNetwork*) { return Remote; };
    View->ButtonImportClick();
    EXPECT_TRUE(Said("Settings copied"));
    EXPECT_EQ(defaults->GetProperty(kRxFrequency)->GetValue(), "401000000");
    // Picking Remote as the source must not turn the view to it.
    EXPECT_EQ(View->GetSubject(), defaults->GetID());
}

TEST_F(ModemViewServerTest, FirstSynchronisationAfterTheBasicPageSendsNothingEmpty)
{
    // Showing the basic page made these parameters, without a value, in a modem never synchronised.
    ASSERT_EQ(View->PageControl1->currentWidget(), View->TabSheetBasic);
    // The RX frequency was already created by AddModem; here too it has no value, so all four
    // would be written empty if the synchronisation did not skip them.
    for (uint16_t id : {kTxPower, kPort1Function, kPort2Function, kRxFrequency}) {
        ASSERT_TRUE(Master->GetProperties().HasProperty(id)) << id;
        ASSERT_EQ(Master->GetProperty(id)->GetValue(), "") << id;
    }
    View->ButtonSyncClick();

    // The model's edits were written, nothing empty, nothing of the page; the modem's values
    // came into the model.
    const std::vector<std::string> sets = RequestLinesStarting(Modems, "SET");
    EXPECT_GE(sets.size(), 2u) << "the read-all's start and the save";
    for (const std::string& set : sets) {
        if (set.rfind("SET 0 1.3091 ", 0) == 0)
            continue; // starts the read-all
        // A line that ends in a space would be a write with an empty value.
        EXPECT_NE(set.back(), ' ') << set;
        // The space at the end makes the whole id match, so a longer number with the same first
        // digits is not caught.
        for (const char* untouched : {"SET 0 1.267 ", "SET 0 1.512 ", "SET 0 1.520 ", "SET 0 1.257 "})
            EXPECT_NE(set.rfind(untouched, 0), 0u) << set;
    }
    for (const std::string& step : Progress.Log)
        EXPECT_EQ(step.find("problems"), std::string::npos) << step;
    EXPECT_NE(std::find(Progress.Log.begin(), Progress.Log.end(),
                        "Finish Settings were saved into modem EEPROM\r\n\r\nSynchronization succesful!"),
              Progress.Log.end());
    // Equal values alone would also hold if both sides were empty, so the value is checked for
    // content too. Values read from the modem must not be marked for sending back.
    for (uint16_t id : {kTxPower, kPort1Function, kPort2Function, kRxFrequency}) {
        EXPECT_EQ(Master->GetProperty(id)->GetValue(), Modems.GetValueText(kSimAttached, id)) << id;
        EXPECT_NE(Master->GetProperty(id)->GetValue(), "") << id;
        EXPECT_FALSE(Master->GetProperty(id)->IsSyncNeeded()) << id;
    }
    View->ViewUpdate();
    SaveWidgetPicture(View.get(), "ralmo-modem-basic-page-after-first-sync");
}

} // namespace
