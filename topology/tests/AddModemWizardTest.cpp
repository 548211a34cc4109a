// Adding real modems to a network with the wizard, against simulated modems on a TCP port. Each
// modem added is the simulated attached modem with another serial number.
#include "Msetupoperations.h"

#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVPacket.h"
#include "MModem.h"
#include "MProperty.h"
#include "ModalResult.h"
#include "VarovUzaValue.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

const uint16_t kRadioType = StringToIdentifier("9.261");   // common setting, compared as text
const uint16_t kRangeMin = StringToIdentifier("5.263");    // common setting, a number
const uint16_t kNetworkId = StringToIdentifier("1.395");   // compatibility setting
// An identifier that must never show up as a property: the tests check for its absence after a
// full download and after one that was cut short.
constexpr uint16_t kTimeOutPlaceholder = 0xFFFF;

// Each test gets a fresh fixture, and with it a network of its own. Tests that loop over cases
// which must not affect each other build a further SimulatedNetwork, called stage, in each pass
// and leave the fixture's own network alone.
class AddModemWizardTest : public testing::Test, public SimulatedNetwork {
protected:
    // Gives the attached modem known values for the two settings whose path the tests follow, so
    // the expected "Radio X" does not depend on the simulator's defaults.
    AddModemWizardTest()
    {
        ConnectOverTcp();
        Modems.SetValueText(kSimAttached, kRadioType, "Radio X");
        Modems.SetValueText(kSimAttached, kNetworkId, "SIMNET");
    }

    // The wizard with its prompt answered OK, for the hardware with that serial number.
    TMModem* Add(const std::string& serial)
    {
        AttachHardware(serial);
        // The answer has to be queued before the wizard starts, since the call returns only when
        // the wizard is through. For the same reason a test that expects a yes/no question queues
        // that answer before it calls Add.
        User->QueueCustomButton(mrOk);
        return AddModemWizard(&Network, false);
    }
    std::string Prompt() const
    {
        // Built from the connection in use, so the expected text follows the port the simulator
        // was given.
        return "Please connect your new modem to port " + Network.GetCommModule()->Connection.GetAddressText() +
               " or click Change Port to use another port.";
    }
    bool ProgressHas(const std::string& line) const
    {
        // Compares whole log lines, so the position number and the text must both match. It does
        // not tell when or how often a line was logged.
        return std::find(Progress.Log.begin(), Progress.Log.end(), line) != Progress.Log.end();
    }
    // The modem must hold the parameter, as the property is used without a check; the tests ask
    // HasProperty where it may be absent.
    std::string Value(TMModem* modem, uint16_t id) { return modem->GetProperty(id)->GetValue(); }
    void SetAttachedFault(const std::string& fault)
    {
        // The fault text is applied to a fresh set, so the modem gets this fault and none from an
        // earlier call.
        TKyvSimFaults faults;
        ApplyKyvSimFault(fault, faults);
        Modems.SetModemFaults(kSimAttached, faults);
    }
    // Counted on a temporary simulated modem, so the expected number follows the simulator's list
    // instead of being fixed here.
    static int ReadAllLength() { return static_cast<int>(TKyvSimModem(kSimAttached).ReadAllIdentifiers().size()); }
    // Every modem of the network, with the value of that parameter.
    std::vector<std::string> ValuesInAllModems(uint16_t id)
    {
        std::vector<std::string> values;
        for (auto m = Network.ModemsBegin(); m != Network.ModemsEnd(); ++m)
            values.push_back(Value(*m, id));
        return values;
    }
    // The default modem's value comes first and the new modem's second; a parameter the new modem
    // lacks is expected as "[unsupported]".
    std::string ConflictQuestion(uint16_t id, const std::string& inDefault, const std::string& inNew)
    {
        return "The new modem is not compatible with the network's Default modem settings: \r\nCONFLICT: " +
               TKYVIdentifiers::GetIdName(id) + " in default modem: " + inDefault + " in new modem: " + inNew +
               "\r\n\r\nDo you still want to add the modem?";
    }
};

// Two settings travel in opposite directions. The radio type, which the test does not preset in
// the defaults, goes from the modem to them, while the network id preset as "KEPT" goes from the
// defaults to the modem and displaces its "SIMNET".
TEST_F(AddModemWizardTest, FirstModemBecomesTheMasterAndTheSourceOfTheDefaultSettings)
{
    // What the default modem held already stays, as an edit of both.
    Network.GetDefaultModem()->GetProperty(kNetworkId)->LoadValue("KEPT");

    TMModem* modem = Add("SN-1");
    ASSERT_NE(modem, nullptr);
    EXPECT_EQ(UserTexts(), std::vector<std::string>{Prompt()});
    const auto prompt = User->Calls()[0];
    EXPECT_EQ(prompt.caption, "Add modem");
    EXPECT_EQ(prompt.customCaption, "Change Port");

    EXPECT_EQ(Network.GetModemCount(), 1);
    EXPECT_EQ(modem->GetName(), "Master Station");
    EXPECT_EQ(modem->GetAddress(), 1);
    EXPECT_EQ(modem->GetSerial(), "SN-1");
    EXPECT_EQ(Network.GetMaster(), modem);
    EXPECT_EQ(Network.ModemNumber, 1);

    TMModem* defaults = Network.GetDefaultModem();
    EXPECT_TRUE(Network.SettingsImported);
    EXPECT_EQ(Value(modem, kRadioType), "Radio X");
    EXPECT_EQ(Value(defaults, kRadioType), "Radio X");
    EXPECT_EQ(Value(modem, kNetworkId), "KEPT");
    EXPECT_EQ(Value(defaults, kNetworkId), "KEPT");
    // The simulated hardware was set to "SIMNET" while the modem object now says "KEPT", so the
    // value is marked as still to be written.
    EXPECT_TRUE(modem->GetProperty(kNetworkId)->IsSyncNeeded());

    // The end of the list is no value of the modem.
    EXPECT_FALSE(modem->GetProperties().HasProperty(KYV_END_OF_LIST_ID));
    EXPECT_FALSE(modem->GetProperties().HasProperty(kTimeOutPlaceholder));

    EXPECT_TRUE(ProgressHas("Start 1 Detecting modem"));
    EXPECT_TRUE(ProgressHas("SetPosition 0 Downloading settings"));
    EXPECT_TRUE(ProgressHas("SetPosition 0 Configuring system"));
    // This step is absent for the first modem; the next test expects it once further modems are
    // added.
    EXPECT_FALSE(ProgressHas("SetPosition 0 Getting compatibility values"));
    EXPECT_EQ(Progress.Log.back(), "HideProgress");
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

TEST_F(AddModemWizardTest, LaterModemsTakeTheNextNumberAsNameAndAddress)
{
    ASSERT_NE(Add("SN-1"), nullptr);
    TMModem* second = Add("SN-2");
    TMModem* third = Add("SN-3");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->GetName(), "Modem 2");
    EXPECT_EQ(second->GetAddress(), 2);
    EXPECT_EQ(third->GetName(), "Modem 3");
    EXPECT_EQ(third->GetAddress(), 3);
    // Holds the last number given out, which is also the third modem's address and the number in
    // its name.
    EXPECT_EQ(Network.ModemNumber, 3);
    EXPECT_EQ(Network.GetModemCount(), 3);
    // Compatible modems are checked, and nobody is asked anything but to attach them.
    EXPECT_TRUE(ProgressHas("SetPosition 0 Getting compatibility values"));
    EXPECT_EQ(UserTexts(), std::vector<std::string>(3, Prompt()));
}

TEST_F(AddModemWizardTest, DuplicateSerialNumberIsOnlyCopiedAndTheCommonSettingsAreApplied)
{
    TMModem* first = Add("SN-1");
    ASSERT_NE(first, nullptr);
    const std::string question = "This modem has already been added to the network.\r\n\r\nModem name: Master Station"
                                 "\r\nModem Serial Number: SN-1\r\n\r\nThere cannot be two modems with the same serial "
                                 "number in the network, but\r\nyou can add a new modem and copy all values from this "
                                 "modem to the new modem\r\nCreate new modem and copy settings?";
    // The passes share one network, so their order counts: declining leaves one modem, then
    // copying makes two. Each pass uses its own network id, so values left by the pass before
    // cannot satisfy the check.
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "declined");
        const std::string networkId = copy ? "NET-B" : "NET-A";
        Network.GetDefaultModem()->GetProperty(kNetworkId)->LoadValue(networkId);
        const int before = Network.GetModemCount();
        User->QueueYesNo(copy);
        // The wizard returns null even when a copy is made, so the modem count is what tells the
        // two answers apart.
        EXPECT_EQ(Add("SN-1"), nullptr);
        EXPECT_EQ(UserTexts().back(), question);
        EXPECT_EQ(Network.GetModemCount(), before + (copy ? 1 : 0));
        // The new id must reach the modems whatever the answer: {"NET-A"} after declining,
        // {"NET-B", "NET-B"} after copying.
        EXPECT_EQ(ValuesInAllModems(kNetworkId), std::vector<std::string>(Network.GetModemCount(), networkId));
    }
    TMModem* copy = Network.GetModem(1);
    // Serial numbers are unique in a network, so the copy takes the placeholder serial and not
    // "SN-1".
    EXPECT_EQ(copy->GetSerial(), UnknownModemSerial);
    EXPECT_EQ(Value(copy, kRadioType), "Radio X");
    EXPECT_EQ(Value(copy, KyvSimModemName), Modems.GetValueText(kSimAttached, KyvSimModemName));
    EXPECT_FALSE(copy->GetProperties().HasProperty(KYV_END_OF_LIST_ID));
    EXPECT_TRUE(ProgressHas("Finish Download OK"));
}

TEST_F(AddModemWizardTest, ConflictingCommonSettingIsAddedOnlyWhenTheUserAgrees)
{
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "added anyway" : "refused");
        // A new network for each pass, so both answers start from a single modem whose "Radio X"
        // became the default.
        SimulatedNetwork stage;
        stage.ConnectOverTcp();
        stage.Modems.SetValueText(kSimAttached, kRadioType, "Radio X");
        stage.User->QueueCustomButton(mrOk);
        ASSERT_NE(AddModemWizard(&stage.Network, false), nullptr);

        stage.AttachHardware("SN-2");
        // Changed only after the first modem was added: the defaults keep "Radio X", and the
        // second modem brings the conflict.
        stage.Modems.SetValueText(kSimAttached, kRadioType, "Radio Y");
        // Set after the first modem was added, so that modem can hold "NET-C" at the end only if
        // the second run passed it on.
        stage.Network.GetDefaultModem()->GetProperty(kNetworkId)->LoadValue("NET-C");
        stage.User->QueueCustomButton(mrOk);
        stage.User->QueueYesNo(agree);
        TMModem* second = AddModemWizard(&stage.Network, false);
        EXPECT_EQ(second != nullptr, agree);
        EXPECT_EQ(stage.UserTexts().back(), ConflictQuestion(kRadioType, "Radio X", "Radio Y"));
        EXPECT_EQ(stage.Network.GetModemCount(), agree ? 2 : 1);
        // Refused or not, the existing modems take the default modem's compatibility values.
        EXPECT_EQ(stage.Network.GetModem(0)->GetProperty(kNetworkId)->GetValue(), "NET-C");
    }
}

TEST_F(AddModemWizardTest, ModemWithoutACommonSettingConflicts)
{
    ASSERT_NE(Add("SN-1"), nullptr);
    // Read after the first modem was added without a fault, so it is the value that modem supplied
    // or the defaults already had.
    const std::string inDefault = Value(Network.GetDefaultModem(), kRangeMin);
    // The fault names 5.263, the identifier behind kRangeMin, so the setting that fails to read is
    // the one the question must list.
    SetAttachedFault("error=4:5.263");
    User->QueueYesNo(false);
    EXPECT_EQ(Add("SN-2"), nullptr);
    EXPECT_EQ(UserTexts().back(), ConflictQuestion(kRangeMin, inDefault, "[unsupported]"));
    EXPECT_EQ(Network.GetModemCount(), 1);
}

TEST_F(AddModemWizardTest, ReadAllCutShortAsksToTryAgain)
{
    // The total comes from the simulated modem's own list, while the 5 matches the cut in the
    // fault texts below.
    const std::string question =
        "The modem reported " + std::to_string(ReadAllLength()) + " values, but only 5 were received.\r\n"
        "Do you want to try again?";
    const struct {
        const char* what;
        const char* fault;
        bool retry; // the modem has recovered when it is asked again
        bool complete;
    } cases[] = {
        {"broken off, taken as it is", "read-all-cut=5", false, false},
        {"ended early, taken as it is", "read-all-cut=5:end", false, false},
        {"broken off, read again", "read-all-cut=5", true, true},
    };
    const std::vector<uint16_t> ids = TKyvSimModem(kSimAttached).ReadAllIdentifiers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedNetwork stage;
        stage.ConnectOverTcp();
        TKyvSimFaults faults;
        ApplyKyvSimFault(c.fault, faults);
        stage.Modems.SetModemFaults(kSimAttached, faults);
        // The fault is lifted just as the question comes up. A retry then reads the full list,
        // while a refusal keeps the five values already received.
        stage.User->BeforeYesNo = [&stage] { stage.Modems.SetModemFaults(kSimAttached, std::nullopt); };
        stage.User->QueueCustomButton(mrOk);
        stage.User->QueueYesNo(c.retry);
        TMModem* modem = AddModemWizard(&stage.Network, false);
        ASSERT_NE(modem, nullptr);
        // One prompt and one question: the repeated read succeeds, so it must not ask again.
        EXPECT_EQ(stage.UserTexts().size(), 2u);
        EXPECT_EQ(stage.UserTexts().back(), question);
        // The values received, and no more.
        EXPECT_TRUE(modem->GetProperties().HasProperty(ids[4]));
        // With a cut at 5, ids[4] is the last identifier received and ids.back() lies beyond the
        // cut, so the latter is present only after the retry.
        EXPECT_EQ(modem->GetProperties().HasProperty(ids.back()), c.complete);
        EXPECT_FALSE(modem->GetProperties().HasProperty(kTimeOutPlaceholder));
        EXPECT_FALSE(modem->GetProperties().HasProperty(KYV_END_OF_LIST_ID));
    }
}

TEST_F(AddModemWizardTest, PromptAndConnectionDialogDecideWhetherItGoesOn)
{
    enum Settings { Valid, Invalid };
    // Each row gives the state of the settings and the user's answers, followed by the texts and
    // dialogs expected in order. After an accepted dialog the wizard goes straight on: no row
    // expects a second prompt.
    const struct {
        const char* what;
        Settings settings;
        int button; // the prompt's answer, when it is shown
        bool dialogOk;
        bool added;
        std::vector<std::string> texts;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"prompt cancelled", Valid, mrCancel, true, false, {"prompt"}, {}},
        {"port changed", Valid, mrYes, true, true, {"prompt"}, {"EditConnection"}},
        {"port change cancelled", Valid, mrYes, false, false, {"prompt"}, {"EditConnection"}},
        {"settings fixed", Invalid, mrOk, true, true, {"Communication settings must be configured"}, {"EditConnection"}},
        {"settings not fixed", Invalid, mrOk, false, false, {"Communication settings must be configured"}, {"EditConnection"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedNetwork stage;
        stage.ConnectOverTcp();
        // Copied before the address is cleared below, so the simulated dialog can put back a
        // connection that reaches the simulator.
        const TKYVConnection working = stage.Network.GetCommModule()->Connection;
        if (c.settings == Invalid)
            stage.Network.GetCommModule()->Connection.Address.clear();
        stage.Host.DialogOk = c.dialogOk;
        stage.Host.OnEditConnection = [&working](TKYVCommModule& module) { module.Connection = working; };
        stage.User->QueueCustomButton(c.button);
        const std::string prompt = "Please connect your new modem to port " + working.GetAddressText() +
                                   " or click Change Port to use another port.";

        EXPECT_EQ(AddModemWizard(&stage.Network, false) != nullptr, c.added);
        std::vector<std::string> texts = stage.UserTexts();
        // Swaps the full prompt for the word "prompt", so the table need not contain the port
        // text.
        std::replace(texts.begin(), texts.end(), prompt, std::string("prompt"));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(stage.Host.Log, c.dialogs);
        // When the wizard stops at the prompt or the dialog, not a single request may have reached
        // the simulated modems.
        EXPECT_EQ(stage.RequestCount() > 0, c.added);
    }
}

TEST_F(AddModemWizardTest, SkippedPromptAndNoModem)
{
    // A null network gives a null result; the fixture's network is not involved.
    EXPECT_EQ(AddModemWizard(nullptr, false), nullptr);

    TKyvSimFaults silent;
    silent.Silent = true;
    Modems.SetFaults(silent);
    EXPECT_EQ(AddModemWizard(&Network, true), nullptr);
    // With the prompt skipped, the failure message is the one text shown.
    EXPECT_EQ(UserTexts(), std::vector<std::string>{"No modem was detected. (Timeout)"});
    EXPECT_EQ(Network.GetModemCount(), 0);
    EXPECT_EQ(Progress.Log.back(), "HideProgress");

    // A default fault set makes the modems answer again, so the second run uses the same network
    // after a failed attempt.
    Modems.SetFaults(TKyvSimFaults());
    TMModem* modem = AddModemWizard(&Network, true);
    ASSERT_NE(modem, nullptr);
    // Still the single text from the failed run, so the successful one showed nothing.
    EXPECT_EQ(UserTexts().size(), 1u);
    // The failed attempt used up no number: the next modem still becomes the first one and gets
    // the master's name.
    EXPECT_EQ(modem->GetName(), "Master Station");
}

} // namespace
