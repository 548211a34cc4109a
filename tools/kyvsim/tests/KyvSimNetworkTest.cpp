/*
 * Checks how a simulated network is described, without serving any line: XML text or a file
 * becomes modems with addresses, values, delays and faults, and command-line options are then laid
 * over that network. The tests load or build a TKyvSimNetwork and read it back through lookups
 * such as FindModem, RadioDelayOf, FaultsOf and GetValueText. The fixture holds the identifier
 * file scope for the length of each test and supplies the helpers that build small descriptions.
 * Refused input is recognised by the exception it raises and, for descriptions, by the words in
 * its message.
 */
#include "KyvSimAnswer.h"
#include "KyvSimCommandLine.h"
#include "KyvSimNetwork.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "KYVIdentifiers.h"
#include "VarovUzaBase.h"
#include "VarovUzaValue.h"

#include <gtest/gtest.h>

namespace {

// SampleFileLoads and CommandLine expect literal addresses, delays and faults from this file, so a
// change to it must be matched in both tests.
const std::string kSampleNetwork = std::string(TIRAX_TEST_DATA_DIR) + "/kyvsim-network.xml";

class KyvSimNetworkTest : public ::testing::Test {
protected:
    // Both helpers put the closing tag straight after the given text, so each line passed in must
    // bring its own newline. Wrapped(Modem("<Address>3</Address>\n")) gives five lines, from
    // <KyvSimNetwork> to </KyvSimNetwork>.
    static std::string Wrapped(const std::string& lines) { return "<KyvSimNetwork>\n" + lines + "</KyvSimNetwork>\n"; }
    static std::string Modem(const std::string& lines) { return "<Modem>\n" + lines + "</Modem>\n"; }

    // The message of the failure to load the text; empty when it loads.
    static std::string LoadFailure(const std::string& text)
    {
        // A new network for each text, so that nothing loaded by one case can affect the next.
        TKyvSimNetwork network;
        try {
            // The second argument is the name that messages give the text: the cases below expect
            // "net.xml: no modem".
            network.LoadFromText(text, "net.xml");
        } catch (const Exception& e) {
            return e.Message;
        }
        // A text accepted by mistake ends here. No expected problem is found in the empty string,
        // so the calling test fails.
        return std::string();
    }

    // A member rather than a local, so it is in place before the test body starts and lasts until
    // the body has ended.
    const ScopedIdentifierFile identifiers;
};

TEST_F(KyvSimNetworkTest, DefaultNetworkHasAnAttachedAndARemoteModem)
{
    TKyvSimNetwork network = TKyvSimNetwork::MakeDefault();
    // ASSERT stops the test here when the count is wrong; the indexes 0 and 1 below would
    // otherwise reach past the end.
    ASSERT_EQ(network.Modems.size(), 2u);
    EXPECT_EQ(network.Attached()->Address, 1);
    EXPECT_EQ(network.RadioDelayOf(network.Modems[0]), 0);
    EXPECT_EQ(network.RadioDelayOf(network.Modems[1]), 200);
    const TKyvSimModem& remote = network.Modems[1];
    EXPECT_EQ(remote.GetValueText(KyvSimModemName), "Modem 2");
    EXPECT_EQ(remote.GetValueText(KyvSimSerialNumber), "100002");
    EXPECT_EQ(remote.GetValueText(KyvSimSerialNumberRO), "100002");
    EXPECT_EQ(remote.GetValueText(StringToIdentifier("1.398")), "2");
    // Zeros by type for the rest: a choice shows as its description.
    EXPECT_EQ(remote.GetValueText(StringToIdentifier("1.399")), "OFF");
    // A value made of several parts also starts from zeros, and its text still shows each part
    // with its wording.
    EXPECT_EQ(remote.GetValueText(StringToIdentifier("1.55")), "0 dBm, From 0");
}

TEST_F(KyvSimNetworkTest, ReadAllCoversTheReadableParametersInFileOrder)
{
    const TKyvSimModem modem(5);
    const std::vector<uint16_t> ids = modem.ReadAllIdentifiers();
    int readable = 0;
    int previousIndex = -1;
    for (int32_t i = 0; i < TKYVIdentifiers::GetIdCount(); ++i) {
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(i);
        // The same filter the modem's list must follow: unreadable parameters and those of group 0
        // do not count and do not advance the position in ids.
        if (!info.readable || GetIdentifierGroup(info.id) == 0)
            continue;
        // Checked before indexing: a list that is too short stops the test instead of being read
        // past its end.
        ASSERT_LT(static_cast<size_t>(readable), ids.size());
        EXPECT_EQ(ids[static_cast<size_t>(readable)], info.id);
        EXPECT_GT(i, previousIndex);
        previousIndex = i;
        ++readable;
    }
    // The loop has matched the first entries one by one; equal sizes rule out extra identifiers
    // after them.
    EXPECT_EQ(ids.size(), static_cast<size_t>(readable));
}

TEST_F(KyvSimNetworkTest, SampleFileLoads)
{
    TKyvSimNetwork network;
    network.LoadFromFile(kSampleNetwork);
    ASSERT_EQ(network.Modems.size(), 4u);
    EXPECT_EQ(network.RadioDelayMs, 300);
    EXPECT_FALSE(network.UnknownAddressSilent);
    TKyvSimModem& attached = *network.Attached();
    EXPECT_EQ(attached.Address, 1);
    EXPECT_EQ(attached.GetValueText(KyvSimModemName), "Control room");
    EXPECT_EQ(attached.GetValueText(KyvSimSerialNumber), "200101");
    EXPECT_EQ(attached.GetValueText(StringToIdentifier("1.775")), "ON");

    TKyvSimModem& reservoir = *network.FindModem(13);
    // The network's delay is 300, so RadioDelayOf has to take the modem into account and cannot
    // just return RadioDelayMs.
    EXPECT_EQ(network.RadioDelayOf(reservoir), 600);
    EXPECT_EQ(reservoir.GetValueText(StringToIdentifier("1.399")), "Source Routing");
    EXPECT_EQ(reservoir.GetValueText(StringToIdentifier("1.2048")), "000C:00000001");
    EXPECT_EQ(network.FindModem(12)->GetValueText(StringToIdentifier("1.55")), "-87 dBm, From 1");

    TKyvSimModem& weak = *network.FindModem(14);
    EXPECT_EQ(network.FaultsOf(weak).LateReplyMs, 2500);
    EXPECT_EQ(network.FaultsOf(weak).BadChecksumEvery, 3);
    // Compares the whole set with a default one: the faults of modem 14 must not show up on its
    // neighbour.
    EXPECT_EQ(network.FaultsOf(reservoir), TKyvSimFaults());
}

// A modem's own faults replace the network's as a whole and are not merged with them. Modem 1 has
// none and takes garbage from the network; modem 2 has silent, so garbage is off for it.
TEST_F(KyvSimNetworkTest, NetworkFaultsServeModemsWithoutTheirOwn)
{
    TKyvSimNetwork network;
    network.LoadFromText(Wrapped("<Fault>garbage</Fault>\n<UnknownAddress>silent</UnknownAddress>\n"
                                 + Modem("<Address>1</Address>\n") + Modem("<Address>2</Address>\n<Fault>silent</Fault>\n")));
    EXPECT_TRUE(network.UnknownAddressSilent);
    EXPECT_TRUE(network.FaultsOf(network.Modems[0]).Garbage);
    EXPECT_TRUE(network.FaultsOf(network.Modems[1]).Silent);
    EXPECT_FALSE(network.FaultsOf(network.Modems[1]).Garbage);
}

TEST_F(KyvSimNetworkTest, BadDescriptionsAreRefusedWithTheProblemNamed)
{
    // Problem is only a part of the expected message. The <Router> and "drop" cases contain no
    // modem either, so they pass only if the bad element is reported ahead of the absent modem.
    const struct {
        const char* Name;
        std::string Text;
        const char* Problem;
    } cases[] = {
        {"no root", "<Other>\n</Other>\n", "net.xml: no KyvSimNetwork element"},
        {"no modem", Wrapped(""), "net.xml: no modem"},
        {"no address", Wrapped(Modem("<Name>x</Name>\n")), "needs an <Address> from 1 to 65534"},
        {"address 0", Wrapped(Modem("<Address>0</Address>\n")), "not \"0\""},
        {"address twice", Wrapped(Modem("<Address>3</Address>\n") + Modem("<Address>3</Address>\n")), "modem 3: address given twice"},
        {"unknown modem line", Wrapped(Modem("<Address>3</Address>\n<Colour>red</Colour>\n")), "modem 3: unknown line <Colour>"},
        {"unknown network line", Wrapped("<Speed>9600</Speed>\n" + Modem("<Address>3</Address>\n")), "unknown line <Speed>"},
        {"unknown element", Wrapped("<Router>\n</Router>\n"), "unknown element <Router>"},
        {"unknown parameter", Wrapped(Modem("<Address>3</Address>\n<Value>7.7=1</Value>\n")), "\"7.7\" is no parameter"},
        {"value without parameter", Wrapped(Modem("<Address>3</Address>\n<Value>17</Value>\n")), "parameter=value"},
        {"value out of range", Wrapped(Modem("<Address>3</Address>\n<Value>1.398=70000</Value>\n")), "\"70000\" is no value for 1.398"},
        {"bad fault", Wrapped(Modem("<Address>3</Address>\n<Fault>late</Fault>\n")), "modem 3: Fault \"late\": a value is needed"},
        {"bad delay", Wrapped("<RadioDelayMs>-1</RadioDelayMs>\n" + Modem("<Address>3</Address>\n")), "<RadioDelayMs>: \"-1\""},
        {"bad unknown address", Wrapped("<UnknownAddress>drop</UnknownAddress>\n"), "\"error\" or \"silent\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string failure = LoadFailure(c.Text);
        EXPECT_NE(failure.find(c.Problem), std::string::npos) << failure;
    }
}

TEST_F(KyvSimNetworkTest, FailedLoadKeepsTheNetwork)
{
    TKyvSimNetwork network = TKyvSimNetwork::MakeDefault();
    // The address is good and only the value after it fails, so a loader that changed the network
    // while reading would leave traces of modem 9. The checks below expect the two default modems
    // instead.
    EXPECT_THROW(network.LoadFromText(Wrapped(Modem("<Address>9</Address>\n<Value>1.398=x</Value>\n"))), Exception);
    EXPECT_THROW(network.LoadFromFile("/nonexistent/net.xml"), Exception);
    ASSERT_EQ(network.Modems.size(), 2u);
    EXPECT_EQ(network.Modems[1].Address, 2);
}

TEST_F(KyvSimNetworkTest, FaultTexts)
{
    // Fields not named in Expected keep their defaults, and the whole struct is compared, so a
    // text that sets one field too many fails as well. For identifiers, 1.769 becomes 0x1301: 769
    // is 0x301 and group 1 adds 0x1000. In the same way 1.256 becomes 0x1100. "split=4" takes a
    // gap of 50 ms, while "split=4:0" sets it to 0.
    const struct {
        const char* Text;
        TKyvSimFaults Expected;
    } good[] = {
        {"silent", {.Silent = true}},
        {"error=2", {.ErrorCode = 2}},
        {"error=4:1.769", {.ErrorCode = 4, .ErrorIdentifier = 0x1301}},
        {"error=4:Modem Name", {.ErrorCode = 4, .ErrorIdentifier = 0x1301}},
        {"bad-checksum", {.BadChecksumEvery = 1}},
        {"bad-checksum=3", {.BadChecksumEvery = 3}},
        {"garbage", {.Garbage = true}},
        {"split=4", {.SplitPieceSize = 4, .SplitGapMs = 50}},
        {"split=4:0", {.SplitPieceSize = 4, .SplitGapMs = 0}},
        {" Late = 250 ", {.LateReplyMs = 250}},
        {"wrong-reqid=2", {.WrongReqIDEvery = 2}},
        {"ack-first", {.AckBeforeValue = true}},
        {"unsolicited=1000", {.UnsolicitedIntervalMs = 1000}},
        {"read-all-cut=0", {.ReadAllCutAfter = 0}},
        {"read-all-cut=12:END", {.ReadAllCutAfter = 12, .ReadAllCutEnds = true}},
        {"refuse-value=1.256", {.RefuseValueOf = 0x1100}},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.Text);
        // ApplyKyvSimFault changes the set it is given, so each case starts from defaults.
        TKyvSimFaults faults;
        ApplyKyvSimFault(c.Text, faults);
        EXPECT_EQ(faults, c.Expected);
    }
    // Starts with two faults set, since on a default set "none" would pass even if it did nothing.
    TKyvSimFaults faults{.Silent = true, .LateReplyMs = 5};
    ApplyKyvSimFault("none", faults);
    EXPECT_EQ(faults, TKyvSimFaults());

    // Covers values given to faults that take none, needed values left out, numbers that are
    // negative, too large or not numeric, and names no parameter has.
    for (const char* bad : {"loud", "silent=1", "late", "late=-5", "late=x", "error=70000", "error=2:nosuchname", "split=", "garbage=2",
                             "read-all-cut", "read-all-cut=-1", "read-all-cut=3:more", "refuse-value",
                             "refuse-value=nosuchname"}) {
        SCOPED_TRACE(bad);
        TKyvSimFaults untouched;
        EXPECT_THROW(ApplyKyvSimFault(bad, untouched), Exception);
    }
}

// The codes the modems answer with are those the identifier file's error list gives the texts.
TEST_F(KyvSimNetworkTest, ErrorCodesMatchTheIdentifierFile)
{
    TKYVIdentifiers::Load();
    const TVarovUzaErrorList& errors = TKYVIdentifiers::GetBase()->Errors;
    const std::pair<uint16_t, std::string> codes[] = {{KyvErrorAccessDenied, "Access denied"},
                                                      {KyvErrorNoRoute, "No route to destination"},
                                                      {KyvErrorUnsupportedId, "Unsupported KYV ID"},
                                                      {KyvErrorProtocol, "Protocol Error"}};
    for (const auto& [code, text] : codes) {
        SCOPED_TRACE(text);
        // Each code is checked in two ways: through the lookup that turns a code into text, and
        // below in the list itself.
        EXPECT_EQ(ErrorCodeToString(code), text);
        bool listed = false;
        for (uint32_t i = 0; i < errors.u32GetCount(); ++i) {
            const TVarovUzaError& error = *errors.pGetAt(i);
            // The file holds the code as decimal text, hence to_string. Text and code must match
            // in the same entry; found in two different entries they do not count.
            listed = listed || (error.Text.strGetString() == text && error.Value.strGetString() == std::to_string(code));
        }
        EXPECT_TRUE(listed);
    }
}

TEST_F(KyvSimNetworkTest, CommandLine)
{
    // With no options the pseudo-terminal is served and no TCP port is.
    const TKyvSimSettings defaults = ParseKyvSimCommandLine({});
    EXPECT_TRUE(defaults.Pty);
    EXPECT_FALSE(defaults.TcpPort);

    // Naming only --tcp turns the pseudo-terminal off. The list also mixes the two ways to give a
    // value, as the next argument and after "=".
    const TKyvSimSettings settings = ParseKyvSimCommandLine(
        {"--tcp", "4001", "--network=" + kSampleNetwork, "--delay", "50", "--unknown", "silent", "--fault", "garbage",
         "--fault", "late=100@12", "--log", "/tmp/x.log", "--quiet"});
    EXPECT_FALSE(settings.Pty);
    EXPECT_EQ(settings.TcpPort, 4001);
    EXPECT_EQ(settings.LogFile, "/tmp/x.log");
    EXPECT_TRUE(settings.Quiet);
    ASSERT_EQ(settings.Faults.size(), 2u);
    // "late=100@12" is split at the "@": the fault text goes before it and the modem address after
    // it.
    EXPECT_EQ(settings.Faults[1].Address, 12);
    EXPECT_EQ(settings.Faults[1].Text, "late=100");

    // Options win over the file: its delay of 300 becomes 50. Modem 12 now has a fault of its own,
    // so the network's garbage no longer reaches it, while modem 14 keeps the 2500 from the file.
    TKyvSimNetwork network = KyvSimNetworkFor(settings);
    EXPECT_EQ(network.RadioDelayMs, 50);
    EXPECT_TRUE(network.UnknownAddressSilent);
    EXPECT_TRUE(network.Faults.Garbage);
    EXPECT_EQ(network.FaultsOf(*network.FindModem(12)).LateReplyMs, 100);
    EXPECT_FALSE(network.FaultsOf(*network.FindModem(12)).Garbage);
    EXPECT_EQ(network.FaultsOf(*network.FindModem(14)).LateReplyMs, 2500);
    // Both lines can be asked for together, and port 0 counts as a port given.
    EXPECT_TRUE(ParseKyvSimCommandLine({"--pty", "--tcp", "0"}).Pty);
    EXPECT_TRUE(ParseKyvSimCommandLine({"-h"}).Help);

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--tcp"}, {"--tcp", "70000"}, {"--delay", "soon"}, {"--unknown", "drop"}, {"--pty=1"}, {"--colour"}, {"--fault", "late=5@0"}}) {
        SCOPED_TRACE(bad.front());
        EXPECT_THROW(ParseKyvSimCommandLine(bad), Exception);
    }
    // 77 is a possible address, but no modem has it. Both calls stand inside the expectation, so a
    // refusal from either one satisfies it.
    EXPECT_THROW(KyvSimNetworkFor(ParseKyvSimCommandLine({"--fault", "silent@77"})), Exception);
}

} // namespace
