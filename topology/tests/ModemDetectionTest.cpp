// Which model modem the hardware on the port is, and under which address an operation reaches a
// modem, against simulated modems on a TCP port. Swapping the hardware is changing the serial
// number of the simulated attached modem.
#include "Exception.h"
#include "KYVCommModule.h"
#include "MModem.h"
#include "MNetwork.h"
#include "ModalResult.h"
#include "VarovUzaValue.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Arrives in two ways: as the exception text of GetModemAddress, and after "Finish " in the
// progress log when DetectModem ends.
constexpr char kCancelled[] = "Operation cancelled by user";

// Models two modems with known serial numbers and one, Fresh, without. Their addresses 11 to 13
// differ from 0, the address of the modem on the port, so the returned number alone tells whether
// the port or the radio was chosen.
class ModemDetectionTest : public testing::Test, public SimulatedNetwork {
protected:
    ModemDetectionTest()
    {
        ConnectOverTcp();
        Alpha = ModelModem("SN-ALPHA", "Alpha", 11);
        Beta = ModelModem("SN-BETA", "Beta", 12);
        Fresh = ModelModem(UnknownModemSerial, "Fresh", 13);
    }

    // The address, or the text of the exception raised instead.
    std::string AddressOrError(TMModem* modem)
    {
        // Turning the exception into text lets a table hold addresses and refusals in one column,
        // such as "12" or "raised: Operation cancelled by user".
        try {
            return std::to_string(GetModemAddress(&Network, modem));
        } catch (const Exception& e) {
            return "raised: " + e.Message;
        }
    }
    bool ProgressHas(const std::string& line) const
    {
        return std::find(Progress.Log.begin(), Progress.Log.end(), line) != Progress.Log.end();
    }
    // Whether the progress window shows: started and not hidden since.
    bool ProgressShowing() const
    {
        // Reads from the newest entry back, so the last start or hide decides. A start followed by
        // steps gives true; with a hide after them it gives false, as does a log with neither.
        for (auto entry = Progress.Log.rbegin(); entry != Progress.Log.rend(); ++entry) {
            if (*entry == "HideProgress")
                return false;
            if (entry->starts_with("Start "))
                return true;
        }
        return false;
    }
    std::string AlreadyAssociated(TMModem* owner)
    {
        return "raised: Connected modem is already associated.\r\nModem name: " + owner->GetName() +
               "\r\nModem Serial Nbr: " + owner->GetSerial() + "\r\nOperation cancelled";
    }

    TMModem* Alpha = nullptr;
    TMModem* Beta = nullptr;
    TMModem* Fresh = nullptr;
};

TEST_F(ModemDetectionTest, ModemOnThePortIsReachedLocallyWithoutAQuestion)
{
    AttachHardware("SN-ALPHA");
    // Alpha's stored address is 11, but the modem on the port is addressed as 0.
    EXPECT_EQ(AddressOrError(Alpha), "0");
    EXPECT_TRUE(UserTexts().empty());
    EXPECT_TRUE(ProgressHas("Start 20 Detecting modem"));
    EXPECT_EQ(Progress.Log.back(), "HideProgress");
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

TEST_F(ModemDetectionTest, ModemElsewhereIsReachedByRadioOnlyWhenTheUserAgrees)
{
    AttachHardware("SN-ALPHA");
    // The answers are used in the order they were queued: yes lets the first call return Beta's
    // stored address 12, and no makes the second one raise.
    User->QueueYesNo(true);
    User->QueueYesNo(false);
    EXPECT_EQ(AddressOrError(Beta), "12");
    EXPECT_EQ(AddressOrError(Beta), "raised: Connect the modem locally and try again");
    EXPECT_EQ(UserTexts(), std::vector<std::string>(2, "Modem Beta is not locally connected. Do you want to perform "
                                                       "the operation remotely (radio connection)?"));
    EXPECT_EQ(User->Calls()[0].messageKind, UserInteraction::MessageKind::Confirmation);
    EXPECT_EQ(Progress.Log.back(), "HideProgress");
}

// A question stands alone: the progress window of the serial number's read has gone before it.
TEST_F(ModemDetectionTest, QuestionsShowWithoutTheProgressWindowBehindThem)
{
    const struct {
        const char* what;
        bool fresh; // the modem without a serial number, else one with another modem's
        const char* attached;
        const char* attachedAtTheDialog; // the user swaps the hardware while the dialog is open
        int button;                      // the three-button dialog's answer, 0 when it is not asked
        // Also fixes how many questions come up: cancelling the three-button dialog ends at one,
        // while OK with new hardware on the port leads on to the yes/no question and makes two.
        size_t questions;
    } cases[] = {
        {"radio connection", false, "SN-ALPHA", nullptr, 0, 1},
        {"unknown serial number", true, "SN-NEW", nullptr, 0, 1},
        {"another modem's hardware", true, "SN-ALPHA", nullptr, mrCancel, 1},
        {"hardware attached at the dialog", true, "SN-ALPHA", "SN-FRESH", mrOk, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case that ended in yes has given Fresh a serial number. Without this reset
        // the later cases would no longer treat it as a modem without hardware.
        Fresh->SetSerial(UnknownModemSerial);
        AttachHardware(c.attached);
        std::vector<bool> showing;
        // The hooks run when the question comes up, so they catch the window's state at that
        // moment; the log after the call could not tell.
        User->BeforeYesNo = [&] { showing.push_back(ProgressShowing()); };
        User->BeforeCustomButton = [&] {
            // Recorded before the swap, so that the entry describes the moment the dialog opened.
            showing.push_back(ProgressShowing());
            if (c.attachedAtTheDialog != nullptr)
                AttachHardware(c.attachedAtTheDialog);
        };
        // Only the answers a case will use are queued: the dialog's where it is asked, and a yes
        // unless cancelling the dialog ends the operation first.
        if (c.button != 0)
            User->QueueCustomButton(c.button);
        if (c.button != mrCancel)
            User->QueueYesNo(true);
        AddressOrError(c.fresh ? Fresh : Beta);
        // Compares number and state at once: two questions expect two entries, both false.
        EXPECT_EQ(showing, std::vector<bool>(c.questions, false));
        // Shows that a progress window was started, so that a false above means hidden and not
        // merely absent.
        EXPECT_TRUE(ProgressHas("Start 20 Detecting modem"));
        // The hooks refer to the local vector and to the case of this round, so they have to go
        // before those do.
        User->BeforeYesNo = nullptr;
        User->BeforeCustomButton = nullptr;
    }
}

// A stored address that is no modem's would reach another modem, or all of them.
TEST_F(ModemDetectionTest, StoredRadioAddressOutsideTheRangeIsRefused)
{
    AttachHardware("SN-ALPHA");
    for (const uint16_t address : {0, 65535}) {
        SCOPED_TRACE(address);
        Beta->SetAddress(address);
        // The user agrees to the radio connection, so the refusal can come only from the range
        // check on the stored address.
        User->QueueYesNo(true);
        EXPECT_EQ(AddressOrError(Beta),
                  "raised: \"" + std::to_string(address) + "\" is not a modem address (1 to 65534)");
    }
}

TEST_F(ModemDetectionTest, NewModemTakesHardwareNoModemHasAfterYes)
{
    AttachHardware("SN-NEW");
    const std::string question = "The serial number of this modem (Fresh) is unknown. This means a modem"
                                 "\r\nhardware is not associated with the modem settings yet. Do you want to associate"
                                 "\r\nthe connected modem hardware (Serial Nbr: SN-NEW) with this modem (Fresh)?";
    // No has to come first: it leaves the serial number unknown, so the same question can be put
    // again for the yes.
    User->QueueYesNo(false);
    EXPECT_EQ(AddressOrError(Fresh), std::string("raised: ") + kCancelled);
    EXPECT_EQ(Fresh->GetSerial(), UnknownModemSerial);

    User->QueueYesNo(true);
    EXPECT_EQ(AddressOrError(Fresh), "0");
    EXPECT_EQ(Fresh->GetSerial(), "SN-NEW");
    // The third call asks nothing, as Fresh now owns the hardware on the port; hence two questions
    // for three calls.
    EXPECT_EQ(AddressOrError(Fresh), "0");
    EXPECT_EQ(UserTexts(), std::vector<std::string>(2, question));
}

TEST_F(ModemDetectionTest, NewModemWhileAnotherModemsHardwareIsAttached)
{
    AttachHardware("SN-ALPHA");
    // OK with Alpha's hardware still on the port.
    User->QueueCustomButton(mrOk);
    // OK makes the operation read the port again. It finds Alpha's serial number there, and
    // hardware that a modem already has is not given to Fresh.
    EXPECT_EQ(AddressOrError(Fresh), AlreadyAssociated(Alpha));
    const auto dialog = User->Calls().back();
    EXPECT_EQ(dialog.caption, "Unknown modem address");
    EXPECT_EQ(dialog.customCaption, "Set Address...");
    EXPECT_EQ(dialog.text, "The modem hardware's serial number and address are unknown.\r\n"
                           "You should connect the modem hardware and click OK to continue.\r\n\r\n"
                           "If you need to connect to the modem remotely (radio connection), and know it's address, "
                           "click the Set Address button.");

    // The user attaches the right hardware while the dialog is open, then agrees or not.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Yes" : "No");
        // The round before left SN-FRESH on the port. No modem has that number after a no, so
        // without this the operation would ask about it directly and skip the dialog.
        AttachHardware("SN-ALPHA");
        User->BeforeCustomButton = [this] { AttachHardware("SN-FRESH"); };
        User->QueueCustomButton(mrOk);
        User->QueueYesNo(agree);
        // The no round leaves Fresh without a serial number, which is the state the yes round has
        // to start from.
        EXPECT_EQ(AddressOrError(Fresh), agree ? "0" : std::string("raised: ") + kCancelled);
        EXPECT_EQ(UserTexts().back(), "Detected modem Serial Nbr: SN-FRESH\r\nAssociate this hardware with Fresh ?");
        EXPECT_EQ(Fresh->GetSerial(), agree ? "SN-FRESH" : UnknownModemSerial);
    }
}

TEST_F(ModemDetectionTest, TypedRadioAddressMustBeAModemAddress)
{
    AttachHardware("SN-ALPHA");
    const struct {
        const char* what;
        // mrYes is the answer of the Set Address button, and just that one leads to the input of
        // an address.
        int button;
        // No value means the input was cancelled, which differs from an empty text: that counts as
        // entered and fails as a number.
        std::optional<std::string> typed;
        std::string expected;
    } cases[] = {
        {"address", mrYes, "42", "42"},
        {"highest address", mrYes, "65534", "65534"},
        {"past 16 bits", mrYes, "70000", "raised: \"70000\" is not a modem address (1 to 65534)"},
        {"broadcast", mrYes, "65535", "raised: \"65535\" is not a modem address (1 to 65534)"},
        {"zero", mrYes, "0", "raised: \"0\" is not a modem address (1 to 65534)"},
        {"negative", mrYes, "-1", "raised: \"-1\" is not a modem address (1 to 65534)"},
        {"no number", mrYes, "abc", "raised: 'abc' is not a valid integer value"},
        {"empty", mrYes, "", "raised: '' is not a valid integer value"},
        {"input cancelled", mrYes, std::nullopt, std::string("raised: ") + kCancelled},
        {"dialog cancelled", mrCancel, std::nullopt, std::string("raised: ") + kCancelled},
    };
    // The range has to be checked before the number is cut to 16 bits: 70000 would become 70000 -
    // 65536 = 4464 and -1 would become 65535.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        User->QueueCustomButton(c.button);
        // Cancelling the dialog asks for no input, so nothing is queued that a later question
        // could pick up.
        if (c.button == mrYes)
            User->QueueInput(c.typed);
        EXPECT_EQ(AddressOrError(Fresh), c.expected);
        // A typed address is used for this operation without tying any hardware to Fresh, so the
        // next case starts from the same state.
        EXPECT_EQ(Fresh->GetSerial(), UnknownModemSerial);
    }
    const auto calls = User->Calls();
    // Entry 0 is the first case's three-button dialog and entry 1 the input that followed it.
    EXPECT_EQ(calls[1].caption, "Please enter modem address in DECIMAL format\nNOTE route to modem must be valid.");
}

TEST_F(ModemDetectionTest, AddressOfNoModemOrWithoutAConnectionIsRefused)
{
    EXPECT_EQ(AddressOrError(nullptr), "raised: Program bug: p_modem is NULL in GetModemAddress()");
    // The settings are checked before the line is opened and before the window starts, so both the
    // request count and the progress log stay as they were.
    const size_t requests = RequestCount();
    Network.GetCommModule()->Connection.Address.clear();
    EXPECT_EQ(AddressOrError(Alpha), "raised: Connection settings are not valid");
    EXPECT_EQ(RequestCount(), requests);
    EXPECT_TRUE(Progress.Log.empty());
}

TEST_F(ModemDetectionTest, DetectModemFindsTheModelModemWithoutTheDialog)
{
    AttachHardware("SN-BETA");
    // An empty serial number makes detection read it from the modem on the port; the result is the
    // ID of the model modem that has it.
    EXPECT_EQ(Network.DetectModem(""), Beta->GetID());
    EXPECT_TRUE(Host.Log.empty());
    EXPECT_TRUE(ProgressHas("Start 20 Detecting modem"));
    EXPECT_TRUE(ProgressHas("Step Detected modem in port " + Network.GetCommModule()->Connection.GetAddressText() +
                            ".Modem Serial Nbr = SN-BETA"));
    EXPECT_TRUE(ProgressHas("Step Finished"));
    EXPECT_TRUE(ProgressHas("Finish Connected modem is Beta (Serial Nbr SN-BETA)"));
    EXPECT_EQ(Progress.Log.back(), "HideProgress");

    // A given serial number is not read again.
    const size_t requests = RequestCount();
    // The given number is taken as it stands: Alpha is found although Beta's hardware is on the
    // port.
    EXPECT_EQ(Network.DetectModem("SN-ALPHA"), Alpha->GetID());
    EXPECT_EQ(RequestCount(), requests);
}

TEST_F(ModemDetectionTest, UnknownHardwareIsAssociatedOrDetectionEndsCancelled)
{
    AttachHardware("SN-OTHER");
    const struct {
        const char* what;
        bool ok;
        TMModem* picked;
        bool detected;
    } cases[] = {
        {"dialog cancelled", false, nullptr, false},
        {"use selected without a modem", true, nullptr, false},
        {"modem picked", true, Fresh, true},
    };
    // The case that succeeds has to be last. It gives SN-OTHER to Fresh, and from then on
    // detection would find that modem without opening the dialog.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Progress.Log.clear();
        Host.Log.clear();
        Host.DialogOk = c.ok;
        Host.PickedModem = c.picked;
        // OK without a picked modem ends just like cancel: an empty ID, the cancelled text in the
        // window and Fresh unchanged.
        EXPECT_EQ(Network.DetectModem(""), c.detected ? Fresh->GetID() : "");
        EXPECT_EQ(Host.Log, std::vector<std::string>{"AskDetectedModem SN-OTHER"});
        EXPECT_TRUE(ProgressHas(c.detected ? "Finish Connected modem is Fresh (Serial Nbr SN-OTHER)"
                                           : std::string("Finish ") + kCancelled));
        EXPECT_EQ(Fresh->GetSerial(), c.detected ? "SN-OTHER" : UnknownModemSerial);
    }
    // Associating hardware uses a modem of the model and adds none.
    EXPECT_EQ(Network.GetModemCount(), 3);
}

TEST_F(ModemDetectionTest, DetectModemShowsAFailedReadAndGivesNothing)
{
    TKyvSimFaults silent;
    silent.Silent = true;
    Modems.SetFaults(silent);
    // A read that fails after connecting is reported in the progress window and gives an empty ID,
    // without an exception.
    EXPECT_EQ(Network.DetectModem(""), "");
    EXPECT_TRUE(ProgressHas("Finish Timeout"));
    EXPECT_EQ(Progress.Log.back(), "HideProgress");

    // Connecting is the caller's to show.
    Network.GetCommModule()->Connection.Address.clear();
    EXPECT_THROW(Network.DetectModem(""), Exception);
}

// Adding the hardware runs the wizard inside detection's own scope: one connection, one window.
TEST_F(ModemDetectionTest, UnknownHardwareAddedThroughTheWizard)
{
    AttachHardware("SN-ADDED");
    Host.AddToNetwork = true;
    const std::string id = Network.DetectModem("");
    TMModem* added = Network.GetModemByID(id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSerial(), "SN-ADDED");
    EXPECT_EQ(Network.GetModemCount(), 4);
    EXPECT_TRUE(ProgressHas("Finish Connected modem is " + added->GetName() + " (Serial Nbr SN-ADDED)"));
    // The wizard runs while detection still has its window open; a second start here would mean
    // that it opened another.
    EXPECT_EQ(std::count(Progress.Log.begin(), Progress.Log.end(), "Start 20 Detecting modem"), 1);
    // Requests of the wizard are in this log too, so the check covers both parts of the run.
    for (const TKyvSimLogEntry& entry : Modems.Log().Entries())
        EXPECT_EQ(entry.Line, 1);

    // The wizard refusing the modem cancels the detection.
    Progress.Log.clear();
    // Needs a new serial number, as SN-ADDED now belongs to a modem and would be found without the
    // wizard.
    AttachHardware("SN-REFUSED");
    Modems.SetValueText(kSimAttached, StringToIdentifier("9.261"), "Other radio");
    // The no answers the wizard's question. The count of 4 below shows that the refused modem is
    // not left behind in the network.
    User->QueueYesNo(false);
    EXPECT_EQ(Network.DetectModem(""), "");
    EXPECT_TRUE(ProgressHas(std::string("Finish ") + kCancelled));
    EXPECT_EQ(Network.GetModemCount(), 4);
}

} // namespace
