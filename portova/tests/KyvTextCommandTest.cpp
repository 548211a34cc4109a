/*
 * Checks the text side of the kyv command with no port and no modem. One half turns command words
 * into request packets and looks at the type, identifier, value and header fields they carry, or
 * at the error text given instead. The other half builds reply packets by hand and compares the
 * line made from them, which depends on the command's words as well as on the reply. The fixture
 * holds the request list that one Parse after another fills, so a test reads it before it parses
 * again.
 */
#include "KyvTextCommand.h"

#include "ServerLog.h"
#include "support/PortovaTestDoubles.h"
#include "VarovUzaValue.h"

#include <gtest/gtest.h>
#include <set>

namespace {

class KyvTextCommand : public testing::Test {
protected:
    // An empty result means no error, but not that there is something to send: the list can be
    // empty too, as for a bare "kyv". A caller has to look at both.
    std::string Parse(const std::vector<std::string>& texts)
    {
        return ParseKyvCommand(TTextCommandParser(CommandWords(texts)), Requests);
    }

    TServerScope Scope;
    TKyvRequestList Requests;
};

TEST_F(KyvTextCommand, ErrorsOfTheCommandWordsBuildNoRequest)
{
    // The error tells what is missing: "kyv set" alone lacks its parameter, "kyv set 1.650" its
    // value. 1.4000 is well formed, so it passes as an identifier, and the set is then refused as
    // Unknown ID.
    const struct {
        std::vector<std::string> Words;
        std::string Error;
    } cases[] = {
        {{"kyv", "get"}, "error Wrong number of parameters for kyv command"},
        {{"kyv", "set"}, "error Wrong number of parameters for kyv command"},
        {{"kyv", "info"}, "error Wrong number of parameters for kyv command"},
        {{"kyv", "set", "1.650"}, "error Wrong number of parameters for kyv set command"},
        {{"kyv", "set", "1.650", "5", "6"}, "error Wrong number of parameters for kyv set command"},
        {{"kyv", "GET", "1.650"}, "error Unknown KYV command GET"},
        {{"kyv", "mode", "raw"}, "error Unknown KYV command mode"},
        {{"kyv", "get", "nosuchname"}, "error Invalid KYV ID or value name"},
        {{"kyv", "set", "nosuchname", "5"}, "error Invalid KYV ID or value name"},
        {{"kyv", "get", "15.4095"}, "error Invalid KYV ID or value name"},
        {{"kyv", "get", "1.x"}, "error Invalid KYV ID or value name"},
        // A value the parameter's type cannot take would go out as a fallback (address 0).
        {{"kyv", "set", "1.398", "abc"}, "error Invalid value \"abc\" for 1.398: not an integer from 0 to 65535"},
        {{"kyv", "set", "Address", "70000"}, "error Invalid value \"70000\" for 1.398: not an integer from 0 to 65535"},
        {{"kyv", "set", "1.33", "-5"}, "error Invalid value \"-5\" for 1.33: not an integer from 0 to 65535"},
        {{"kyv", "set", "1.4000", "5"}, "error Invalid value \"5\" for 1.4000: Unknown ID"},
        // Unquoted, "-a" is a switch, and the set lacks its value.
        {{"kyv", "set", "Modem Name", "-a"}, "error Wrong number of parameters for kyv set command"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& word : c.Words)
            label += word + " ";
        EXPECT_EQ(Parse(c.Words), c.Error) << label;
        // An error must leave no request behind, or a refused command could still be sent.
        EXPECT_TRUE(Requests.empty()) << label;
    }
}

TEST_F(KyvTextCommand, BuildsOneRequestPerSubCommand)
{
    // Identifiers pack as 4 and 12 bits, so 1.650 is 0x1000 + 0x28A = 0x128A. RawValue is the
    // bytes sent: 258 becomes 01 02, high byte first, and -5 in one signed byte is 256 - 5 = 0xFB.
    // getall and list have no packet type of their own; they go out as a set of KYV_READ_ALL_ID
    // with an empty value.
    const struct {
        std::vector<std::string> Words;
        uint8_t Type;
        uint16_t Id;
        std::string RawValue;
    } cases[] = {
        {{"kyv", "get", "1.650"}, ptGETVAL, 0x128A, ""},
        {{"kyv", "get", "\"Modem Name\""}, ptGETVAL, 0x1301, ""},
        {{"kyv", "get", "modem name", "extra"}, ptGETVAL, 0x1301, ""},
        {{"kyv", "set", "1.398", "258"}, ptSETVAL, 0x118E, std::string("\x01\x02", 2)},
        // Quoted words are values even when they look like switches or negative numbers.
        {{"kyv", "set", "1.82", "\"-5\""}, ptSETVAL, 0x1052, "\xFB"},
        {{"kyv", "set", "1.82", "-5"}, ptSETVAL, 0x1052, "\xFB"},
        {{"kyv", "set", "\"Modem Name\"", "\"-a\""}, ptSETVAL, 0x1301, "-a"},
        // A route of no hops, as "kyv get" shows it, is written back as it was read.
        {{"kyv", "set", "1.2048", ":0000002A"}, ptSETVAL, 0x1800, std::string("\0\0\0\x2A\0", 5)},
        {{"kyv", "getall"}, ptSETVAL, KYV_READ_ALL_ID, ""},
        {{"kyv", "list", "whatever"}, ptSETVAL, KYV_READ_ALL_ID, ""},
    };
    for (const auto& c : cases) {
        const std::string label = c.Words[1] + " " + (c.Words.size() > 2 ? c.Words[2] : "");
        ASSERT_EQ(Parse(c.Words), "") << label;
        ASSERT_EQ(Requests.size(), 1u) << label;
        TKYVPacket& request = *Requests[0];
        EXPECT_EQ(request.Type, c.Type) << label;
        EXPECT_EQ(request.GetParameterID(), c.Id) << label;
        // Only a set carries a value here, so the RawValue of a get is not compared.
        if (c.Type == ptSETVAL) {
            EXPECT_EQ(request.GetParameter()->GetID(), c.Id) << label;
            EXPECT_EQ(request.GetParameter()->GetRawValue(), c.RawValue) << label;
        }
        EXPECT_EQ(request.GetDAddr(), 0) << label;
        EXPECT_EQ(request.GetSAddr(), 0) << label;
        EXPECT_EQ(request.FType, 0) << label;
        // The log dumps the request from the bytes sent, at its tick.
        EXPECT_EQ(FrameDumpText(request.GetData()), request.GetText()) << label;
    }
}

TEST_F(KyvTextCommand, NoSubCommandIsNoRequestAndNoError)
{
    EXPECT_EQ(Parse({"kyv"}), "");
    EXPECT_TRUE(Requests.empty());
    EXPECT_EQ(Parse({"kyv", "-a"}), "");
    EXPECT_TRUE(Requests.empty());
}

TEST_F(KyvTextCommand, SwitchesSetTheHeaderOfEveryRequest)
{
    // Switches may stand before, between or after the other words, and they apply to both requests
    // that "rssi" yields. -d and -s fill the two addresses, and -W sets FType to 1.
    ASSERT_EQ(Parse({"kyv", "-d5", "info", "-s7", "rssi", "-W"}), "");
    ASSERT_EQ(Requests.size(), 2u);
    for (const auto& request : Requests) {
        EXPECT_EQ(request->GetDAddr(), 5);
        EXPECT_EQ(request->GetSAddr(), 7);
        EXPECT_EQ(request->FType, 1);
        EXPECT_EQ(FrameDumpText(request->GetData()), request->GetText());
    }
    // Letter case counts for the address switches.
    ASSERT_EQ(Parse({"kyv", "get", "-D5", "1.650"}), "");
    // -D5 is passed over without an error, and the address stays at 0.
    EXPECT_EQ(Requests[0]->GetDAddr(), 0);
}

TEST_F(KyvTextCommand, InfoAsksForEveryParameterWhoseNameHoldsTheWord)
{
    ASSERT_EQ(Parse({"kyv", "info", "rSSi"}), "");
    ASSERT_EQ(Requests.size(), 2u);
    // The order is that of the numbers, 55 before 111; sorted as text, "1.111" would come first.
    EXPECT_EQ(IdentifierToString(Requests[0]->GetParameterID()), "1.55");   // RSSI
    EXPECT_EQ(IdentifierToString(Requests[1]->GetParameterID()), "1.111");  // Last Packet RSSI
    for (const auto& request : Requests)
        EXPECT_EQ(request->Type, ptGETVAL);

    // A packet left in the list shows that a parse clears it even when nothing matches, so an old
    // request cannot go out with a new command.
    Requests.push_back(std::make_unique<TKYVPacket>());
    EXPECT_EQ(Parse({"kyv", "info", "no parameter is named so"}), "");
    EXPECT_TRUE(Requests.empty());
    // Every name contains the empty text, yet the search returns nothing for it.
    EXPECT_TRUE(FindParameterInfos("").empty());
}

TEST_F(KyvTextCommand, RequestNumbersAreEvenAndDrawnForEachFrame)
{
    ASSERT_EQ(Parse({"kyv", "info", "e"}), "");
    ASSERT_GT(Requests.size(), 50u);
    std::set<uint16_t> numbers;
    for (const auto& request : Requests) {
        EXPECT_EQ(request->GetReqID() % 2, 0);
        EXPECT_LE(request->GetReqID(), 0xFFFC);
        numbers.insert(request->GetReqID());
    }
    // Numbers may repeat, so more than half have to differ, not all. One number shared by the
    // whole command would leave a single entry in the set.
    EXPECT_GT(numbers.size(), Requests.size() / 2);
}

TEST_F(KyvTextCommand, IdentifiersComeFromNumbersOrNames)
{
    EXPECT_EQ(IdentifierFromText("1.650"), 0x128A);
    EXPECT_EQ(IdentifierFromText("MODEM NAME"), 0x1301);
    // A number the file does not define still names an identifier.
    EXPECT_EQ(IdentifierFromText("1.4000"), 0x1FA0);
    // 0xFFFF is the result for text that gives no identifier. 15.4095 packs to that very value, 15
    // * 4096 + 4095 = 65535, and so cannot be told from an error.
    EXPECT_EQ(IdentifierFromText("15.4095"), 0xFFFF);
    EXPECT_EQ(IdentifierFromText("a.b"), 0xFFFF);
    EXPECT_EQ(IdentifierFromText(""), 0xFFFF);
}

// The identifier goes in before the value, so that the text is taken as that parameter's type: "1"
// for 0x1C00 is later shown as "Yes".
std::unique_ptr<TKYVPacket> ValueReply(uint16_t id, const std::string& value)
{
    auto reply = std::make_unique<TKYVPacket>();
    reply->SetType(ptVALUE);
    reply->SetParameterID(id);
    reply->GetParameter()->SetValue(value);
    return reply;
}

TEST_F(KyvTextCommand, ReplyLinesFollowTheSubCommand)
{
    auto errorReply = std::make_unique<TKYVPacket>();
    errorReply->SetType(ptERROR);
    errorReply->SetErrorCode(2);
    auto ack = std::make_unique<TKYVPacket>();
    ack->SetType(ptACK);
    ack->SetAckKind(3);
    auto getval = std::make_unique<TKYVPacket>();
    getval->SetType(ptGETVAL);
    const auto address = ValueReply(0x118E, "5");
    const auto count = ValueReply(0x0001, "7");
    const auto end = ValueReply(KYV_END_OF_LIST_ID, "");
    const auto command = ValueReply(0x1C0B, "1");

    // The table holds plain pointers; the unique_ptrs above own the packets and must outlive the
    // loop. An empty Line means nothing to print, as when "info" meets an error reply. The unknown
    // 0x1C0B is listed with type NONE, no access letters and no value, although "1" was set.
    const struct {
        std::vector<std::string> Words;
        TKYVPacket* Reply;
        std::string Line;
    } cases[] = {
        {{"kyv", "get", "1.398"}, address.get(), "value 5"},
        {{"kyv", "set", "1.398", "5"}, address.get(), "value 5"},
        {{"kyv", "getall"}, address.get(), "1.398 5"},
        {{"kyv", "list"}, address.get(), "1.398 \"Address\" \"UINT16\" RW VALUE: \"5\" "},
        {{"kyv", "info", "addr"}, count.get(), "0.1 \"Parameter Count\" \"UINT16\" R VALUE: \"7\" "},
        {{"kyv", "list"}, command.get(), "1.3083 \"Unknown ID\" \"NONE\"  VALUE: \"\" "},
        {{"kyv", "list"}, end.get(), "0.4095 \"End Of Parameter List\" \"STRING\"  VALUE: \"\" "},
        {{"kyv", "get", "1.398"}, errorReply.get(), "error Modem returned KYV Error: Access denied"},
        {{"kyv", "getall"}, errorReply.get(), "error Modem returned KYV Error: Access denied"},
        {{"kyv", "info", "addr"}, errorReply.get(), ""},
        {{"kyv", "get", "1.398"}, ack.get(), ""},
        {{"kyv", "get", "-A", "1.398"}, ack.get(), "ack " + ack->GetText()},
        {{"kyv", "get", "1.398"}, getval.get(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatKyvReply(*c.Reply, TTextCommandParser(CommandWords(c.Words))), c.Line) << c.Words[1];
    }
}

TEST_F(KyvTextCommand, WriteOnlyParametersShowW)
{
    const auto save = ValueReply(0x1C00, "1");
    EXPECT_EQ(FormatKyvReply(*save, TTextCommandParser(CommandWords({"kyv", "list"}))),
              "1.3072 \"Save User Settings\" \"BOOLEAN\" W VALUE: \"Yes\" ");
}

} // namespace
