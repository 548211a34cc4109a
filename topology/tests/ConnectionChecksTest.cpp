// The checks that a modem or a network answers through its connection, the connection dialogs
// they fall back to, and the parameter picker, against simulated modems on a TCP port.
#include "Msetupoperations.h"

#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KyvSimulator.h"
#include "MModem.h"
#include "StringList.h"
#include "TraceCapture.h"
#include "VarovUzaValue.h"
#include "support/SimulatedNetwork.h"

#include <gtest/gtest.h>

namespace {

// Starts each test with a network whose connection works over TCP, so that a test only has to
// break the part it is about: the settings, the modems' answers or the dialog's outcome.
class ConnectionChecksTest : public testing::Test, public SimulatedNetwork {
protected:
    ConnectionChecksTest()
    {
        ConnectOverTcp();
        // The lambda captures nothing; the counter reaches it through the void pointer registered
        // beside it, so that pointer has to stay an int's address.
        Network.SetChangeCallback([](TMNetwork*, void* count) { ++*static_cast<int*>(count); }, &ChangeSignals);
    }

    std::string AddressText() { return Network.GetCommModule()->Connection.GetAddressText(); }
    // An empty address is enough to make the TCP settings not valid, so a check can fail before it
    // sends a request.
    void MakeSettingsInvalid() { Network.GetCommModule()->Connection.Address.clear(); }
    void SilenceTheModems()
    {
        TKyvSimFaults silent;
        silent.Silent = true;
        Modems.SetFaults(silent);
    }

    // Tests compare this with a value taken just before the call, because setting up modems and
    // connections may raise signals of its own.
    int ChangeSignals = 0;
};

// Each case builds a network of its own inside the loop, so cleared settings, silent modems and
// logged requests do not carry over to the next case.
TEST(ConnectionChecks, CheckModemConnectionAnswersOrSaysWhyAndOffersTheDialog)
{
    enum Setup { Answering, InvalidSettings, Silent };
    const struct {
        const char* what;
        Setup setup;
        bool dialogOk;
        bool expected;
        // An empty text stands for success: then neither a message nor a dialog is expected.
        std::string message; // the address text follows
        // Tells a refusal before the line is used from a failure on it: settings that are not
        // valid cause no request, while a silent modem is asked and times out.
        bool traffic;
    } cases[] = {
        {"answering modem", Answering, false, true, "", true},
        {"settings not valid, dialog OK", InvalidSettings, true, true,
         "Connection could not be opened (Connection settings are not valid) : ", false},
        {"settings not valid, dialog cancelled", InvalidSettings, false, false,
         "Connection could not be opened (Connection settings are not valid) : ", false},
        {"silent modem", Silent, false, false, "Modem not detected (Timeout) : ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedNetwork stage;
        stage.ConnectOverTcp();
        TMModem* modem = stage.ModelModem("SN-ATTACHED", "Alpha", 1);
        TKYVConnection& connection = stage.Network.GetCommModule()->Connection;
        if (c.setup == InvalidSettings)
            connection.Address.clear();
        if (c.setup == Silent) {
            TKyvSimFaults silent;
            silent.Silent = true;
            stage.Modems.SetFaults(silent);
        }
        // After a failure the dialog's outcome becomes the result. In the second case the address
        // is still empty when OK gives true, and no request follows, so the check is not repeated
        // after the dialog.
        stage.Host.DialogOk = c.dialogOk;

        EXPECT_EQ(CheckModemConnection(modem), c.expected);
        if (c.message.empty()) {
            EXPECT_TRUE(stage.UserTexts().empty());
            EXPECT_TRUE(stage.Host.Log.empty());
        } else {
            EXPECT_EQ(stage.UserTexts(), std::vector<std::string>{c.message + connection.GetAddressText()});
            EXPECT_EQ(stage.User->Calls()[0].messageKind, UserInteraction::MessageKind::Error);
            EXPECT_EQ(stage.Host.Log, std::vector<std::string>{"EditConnection"});
        }
        EXPECT_EQ(stage.RequestCount() > 0, c.traffic);
        // The check closes what it opened, whether the modem answered or not.
        EXPECT_FALSE(stage.Network.GetCommModule()->IsConnected());
    }
}

TEST_F(ConnectionChecksTest, ModemOutsideAnyNetworkHasNoModuleToCheck)
{
    // A null modem gives false quietly. The single EditConnection entry expected further down also
    // shows that no dialog came up for it.
    EXPECT_FALSE(CheckModemConnection(nullptr));
    EXPECT_TRUE(UserTexts().empty());

    // This modem belongs to no network and so has no module to connect with; the user is told, and
    // the dialog's OK still makes the result true.
    TMModem lone;
    Host.DialogOk = true;
    EXPECT_TRUE(CheckModemConnection(&lone));
    EXPECT_EQ(UserTexts(), std::vector<std::string>{"Internal error: Comm is null"});
    EXPECT_EQ(Host.Log, std::vector<std::string>{"EditConnection"});
    EXPECT_EQ(RequestCount(), 0u);
}

// A modem with a connection of its own is checked through it, and its dialog edits a copy that
// OK stores in the modem's own record; the trace never shows the password.
TEST_F(ConnectionChecksTest, ModeOneModemGoesThroughItsOwnConnection)
{
    // A second simulator with its own port and log. Which of the two logs grows tells which
    // connection the check took.
    TKyvSimulator ownModems;
    ownModems.SetValueText(kSimAttached, KyvSimSerialNumber, "SN-OWN");
    TMModem* modem = ModelModem("SN-OWN", "Own line", 5);
    TKYVConnection& own = modem->GetOwnConnection();
    own.ConnectionStyle = csDirectPort;
    own.Address = "127.0.0.1";
    own.IPPort = ownModems.StartTcp(0);
    own.Timeout = 1000;
    own.Password = "own secret";
    modem->SetConnectionMode(cmOwn);
    MakeSettingsInvalid(); // the network's own connection could not answer
    // Taken after the address was cleared, so the later comparison shows that editing the modem's
    // connection left the network's settings as they were.
    const std::string networkSettings = Network.GetCommModule()->Connection.GetSettingsText();

    EXPECT_TRUE(CheckModemConnection(modem));
    EXPECT_TRUE(UserTexts().empty());
    EXPECT_GT(ownModems.Log().Entries().size(), 0u);
    EXPECT_EQ(RequestCount(), 0u);

    // Kept for comparing addresses only. The edited module is a copy that may be gone once the
    // call returns, so the pointer must not be followed afterwards.
    TKYVCommModule* edited = nullptr;
    Host.OnEditConnection = [&edited](TKYVCommModule& module) {
        edited = &module;
        EXPECT_EQ(module.Connection.Address, "127.0.0.1");
        module.Connection.Address = "10.1.2.3";
    };
    const int signalsBefore = ChangeSignals;
    TraceCapture trace;
    EXPECT_TRUE(EditModemConnection(modem));
    const std::string traced = trace.Take();
    EXPECT_NE(edited, Network.GetCommModule());
    EXPECT_EQ(modem->GetOwnConnection().Address, "10.1.2.3");
    EXPECT_EQ(modem->GetOwnConnection().Password, "own secret");
    EXPECT_EQ(Network.GetCommModule()->Connection.GetSettingsText(), networkSettings);
    EXPECT_EQ(ChangeSignals, signalsBefore + 1);
    EXPECT_NE(traced.find("Modem connection settings after setup : "), std::string::npos);
    EXPECT_NE(traced.find("Address=10.1.2.3"), std::string::npos);
    // Neither the password nor its sealed form.
    EXPECT_EQ(traced.find("own secret"), std::string::npos);
    // The line break directly after the equals sign shows that the trace writes the password field
    // with no value at all, rather than leaving it out.
    EXPECT_NE(traced.find("Password=\r\n"), std::string::npos) << traced;
}

TEST_F(ConnectionChecksTest, EditModemConnectionOfModeZeroStoresInTheNetworksModuleOnlyOnOk)
{
    TMModem* modem = ModelModem("SN-ATTACHED", "Alpha", 1);
    Host.OnEditConnection = [](TKYVCommModule& module) { module.Connection.SerialPort = "COM7"; };
    // Cancel has to come first: the network's port is still COM1 then, while after the OK round it
    // stays COM7.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "cancelled");
        Host.DialogOk = ok;
        const int signalsBefore = ChangeSignals;
        EXPECT_EQ(EditModemConnection(modem), ok);
        EXPECT_EQ(Network.GetCommModule()->Connection.SerialPort, ok ? "COM7" : "COM1");
        // In this mode the edit goes to the network's module, so the modem's own record keeps its
        // port after OK too.
        EXPECT_EQ(modem->GetOwnConnection().SerialPort, "COM1");
        // The change is signalled once per dialog, after a cancelled one as well.
        EXPECT_EQ(ChangeSignals, signalsBefore + 1);
    }
}

TEST_F(ConnectionChecksTest, CheckNetworkConnectionAppendsWhatFailed)
{
    // Text that is already there must survive, because the check appends: "before;" becomes
    // "before;Connection settings are not ready".
    std::string errors = "before;";
    EXPECT_TRUE(CheckNetworkConnection(&Network, errors));
    EXPECT_EQ(errors, "before;");

    EXPECT_FALSE(CheckNetworkConnection(nullptr, errors));
    EXPECT_EQ(errors, "before;Connection settings are not ready");

    const size_t requests = RequestCount();
    MakeSettingsInvalid();
    errors.clear();
    EXPECT_FALSE(CheckNetworkConnection(&Network, errors));
    EXPECT_EQ(errors, "Connection settings are not ready");
    EXPECT_EQ(RequestCount(), requests);

    // Gives the network a usable address again before the modems fall silent, so this failure
    // comes from the missing answer and not from the settings.
    ConnectOverTcp();
    SilenceTheModems();
    errors.clear();
    EXPECT_FALSE(CheckNetworkConnection(&Network, errors));
    // This message ends in a line break, which EnsureNetworkConnection drops before it shows the
    // text to the user.
    EXPECT_EQ(errors, "No modem detected on port " + AddressText() + "\n");
    EXPECT_TRUE(UserTexts().empty());
    EXPECT_TRUE(Host.Log.empty());
}

TEST_F(ConnectionChecksTest, EnsureNetworkConnectionShowsWhatFailedAndFallsBackToTheDialog)
{
    EXPECT_TRUE(EnsureNetworkConnection(&Network));
    EXPECT_TRUE(Host.Log.empty());

    MakeSettingsInvalid();
    // As with a single modem, the dialog decides the result: cancel gives false, and OK gives true
    // although the modems are still silent.
    Host.DialogOk = false;
    EXPECT_FALSE(EnsureNetworkConnection(&Network));
    ConnectOverTcp();
    SilenceTheModems();
    Host.DialogOk = true;
    EXPECT_TRUE(EnsureNetworkConnection(&Network));
    EXPECT_EQ(UserTexts(), (std::vector<std::string>{"Connection settings are not ready",
                                                     "No modem detected on port " + AddressText()}));
    // Here the failure is shown as information, whereas CheckModemConnection shows its failures as
    // errors.
    for (const auto& call : User->Calls())
        EXPECT_EQ(call.messageKind, UserInteraction::MessageKind::Information);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"EditConnection", "EditConnection"}));

    EXPECT_FALSE(EditNetworkConnection(nullptr));
}

TEST_F(ConnectionChecksTest, SelectKyvIdOffersTheSortedNamesAndGivesEmptyWhenCancelled)
{
    // Built from the names and then sorted, because the picker orders by name and not by the
    // number of the identifier.
    TStringList expected;
    for (const char* id : {"1.55", "1.80", "1.83", "1.111"})
        expected.Add(TKYVIdentifiers::GetIdName(StringToIdentifier(id)));
    expected.Sort();
    TStringList offered;
    std::string caption;
    // Keeps the caption and the lines the picker offers, then lets the recording host answer as
    // usual. The picker asks this host rather than the fixture's own.
    struct OfferingHost : RecordingHost {
        TStringList* Offered = nullptr;
        std::string* Caption = nullptr;
        bool SelectString(const std::string& c, const TStringList& lines, std::string& selected) override
        {
            *Caption = c;
            *Offered = lines;
            return RecordingHost::SelectString(c, lines, selected);
        }
    } host;
    host.Offered = &offered;
    host.Caption = &caption;
    host.SelectedLine = expected[2];

    std::string result = "old";
    SelectKyvId(result);
    EXPECT_EQ(result, expected[2]);
    EXPECT_EQ(caption, "Select KYV ID");
    EXPECT_EQ(offered.Text(), expected.Text());
    // Guards the comparison above: were the names all alike, equal lists would say nothing about
    // their order.
    EXPECT_NE(expected[0], expected[3]);

    // The result still holds the name picked before, so the empty text shows that cancelling
    // overwrites it.
    host.DialogOk = false;
    SelectKyvId(result);
    EXPECT_EQ(result, "");
}

} // namespace
