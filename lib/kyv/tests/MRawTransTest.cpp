#include "MRawTrans.h"

#include "KYVCommModule.h"
#include "support/FramePortStandIn.h"
#include "support/IdentifierFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;
constexpr uint16_t kModemName = 0x128A;  // 1.650, STRING
constexpr uint16_t kStationName = 0x118B; // 1.395, STRING, writable
constexpr uint16_t kReadAll = 0x1C13;     // 1.3091, BOOLEAN
constexpr uint16_t kReadAllEnd = 0x0FFF;

// A module on a direct frame port served by the stand-in, with the sample identifier file.
class RawTransTest : public testing::Test {
protected:
    void SetUp() override
    {
        module.Connection.ConnectionStyle = csDirectPort;
        // The address settings must be in place before Connect uses them. The 300 ms time-out is
        // also what each test of a silent modem costs per request.
        module.Connection.IPPort = port.Port();
        module.Connection.Timeout = 300;
        ASSERT_TRUE(module.Connect(false));
    }
    void TearDown() override { module.Disconnect(); }

    // Answers every request with its value, as a modem that holds `value` everywhere.
    void AnswerWith(const std::string& value)
    {
        // The responder runs after this method has returned, so it keeps its own copy of the
        // value.
        port.SetResponder([value](const RecordedRequest& r) { return ValueReply(r.reqId + 1, r.id, value); });
    }

    // Gives back the message of the raised Exception, or a fixed text, so that a request that
    // wrongly succeeds shows up as a plain text mismatch. Other exception types pass through.
    std::string RaisedMessage(const std::function<void()>& request)
    {
        try {
            request();
        } catch (const Exception& e) {
            return e.Message;
        }
        return "(nothing raised)";
    }

    // Members are destroyed in reverse order, so the module goes before the port it talks to and
    // the identifier file.
    const ScopedIdentifierFile identifiers;
    FramePortStandIn port;
    TKYVCommModule module;
};

TEST_F(RawTransTest, RequestFramesAreAddressedByTheConnection)
{
    // In network mode the frame carries the address as dAddr and 1 as sAddr, but address 0 clears
    // both. Own mode sends zeros whatever address is passed. fType follows Online in both modes.
    const struct {
        TKYVConnectionMode mode;
        bool online;
        uint16_t address;
        uint16_t dAddr, sAddr;
        uint8_t fType;
    } cases[] = {
        {cmNetwork, false, 0, 0, 0, 0},
        {cmNetwork, false, 5, 5, 1, 0},
        {cmNetwork, true, 5, 5, 1, 1},
        {cmOwn, false, 5, 0, 0, 0},
        {cmOwn, true, 7, 0, 0, 1},
    };
    AnswerWith("x");
    size_t count = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(test.mode) << " address " << test.address);
        module.Connection.ConnectionMode = test.mode;
        module.Connection.Online = test.online;
        module.GetValue(test.address, kModemName);
        ASSERT_TRUE(port.WaitForRequests(++count, kWaitMs));
        const RecordedRequest request = port.Requests().back();
        EXPECT_EQ(request.type, ptGETVAL);
        EXPECT_EQ(request.id, kModemName);
        EXPECT_EQ(request.dAddr, test.dAddr);
        EXPECT_EQ(request.sAddr, test.sAddr);
        EXPECT_EQ(request.fType, test.fType);
    }
    const std::vector<RecordedRequest> requests = port.Requests();
    for (size_t i = 1; i < requests.size(); ++i) {
        // IDs step by two and stay even, which leaves the odd number after each one for its reply.
        // The cast makes the check hold across the wrap from 65534 to 0.
        EXPECT_EQ(requests[i].reqId, static_cast<uint16_t>(requests[i - 1].reqId + 2));
        EXPECT_EQ(requests[i].reqId % 2, 0);
    }
}

TEST_F(RawTransTest, SetSendsTheValueAndReturnsWhatTheModemReports)
{
    // Echoes the value that was sent, so SetValue finds its own text in the reply and returns
    // true.
    port.SetResponder([](const RecordedRequest& r) { return ValueReply(r.reqId + 1, r.id, r.value); });
    EXPECT_TRUE(module.SetValue(5, kStationName, "Mast 5"));
    EXPECT_EQ(port.Requests().back().type, ptSETVAL);
    EXPECT_EQ(port.Requests().back().value, "Mast 5");

    AnswerWith("Other");
    EXPECT_FALSE(module.SetValue(5, kStationName, "Mast 5"));
    // SetValueReply hands over the reported text itself, where SetValue only tells whether it
    // matches.
    EXPECT_EQ(module.SetValueReply(5, kStationName, "Mast 5"), "Other");
}

TEST_F(RawTransTest, SendWritesTheFrameAndReadsNothing)
{
    port.SetResponder([](const RecordedRequest&) { return std::string(); });
    module.SendValue(5, kStationName, "Mast 6");
    ASSERT_TRUE(port.WaitForRequests(1, kWaitMs));
    EXPECT_EQ(port.Requests()[0].type, ptSETVAL);
    EXPECT_EQ(port.Requests()[0].value, "Mast 6");
}

TEST_F(RawTransTest, AcknowledgementsAreSkipped)
{
    port.SetResponder([](const RecordedRequest& r) {
        // The acknowledgements carry the same reply ID as the value, so only their type tells them
        // apart.
        return AckReply(r.reqId + 1) + AckReply(r.reqId + 1) + ValueReply(r.reqId + 1, r.id, "after ack");
    });
    EXPECT_EQ(module.GetValue(5, kModemName), "after ack");
}

TEST_F(RawTransTest, ErrorRepliesAndSilenceRaise)
{
    port.SetResponder([](const RecordedRequest& r) { return ErrorReply(r.reqId + 1, 2); });
    const std::string message = RaisedMessage([&] { module.GetValue(5, kModemName); });
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(message.rfind(" ERRORAccess denied (2)", 0), 0u) << message;
    EXPECT_EQ(RaisedMessage([&] { module.SetValue(5, kStationName, "x"); }).rfind(" ERROR", 0), 0u);

    port.SetResponder([](const RecordedRequest&) { return std::string(); });
    EXPECT_EQ(RaisedMessage([&] { module.GetValue(5, kModemName); }), "Timeout");
    EXPECT_EQ(RaisedMessage([&] { module.SetValue(5, kStationName, "x"); }), "Timeout");
}

// A reply that comes after its request timed out must never answer the next request.
TEST_F(RawTransTest, LateReplyIsNeverTakenAsTheNextAnswer)
{
    port.SetResponder([](const RecordedRequest&) { return std::string(); });
    EXPECT_EQ(RaisedMessage([&] { module.GetValue(5, kModemName); }), "Timeout");
    const uint16_t timedOut = port.Requests().back().reqId;

    // The late reply arrives just before the next request's own.
    port.SetResponder([timedOut](const RecordedRequest& r) {
        // If the timed-out request had ID 10, the stale reply has 11, while the new request has 12
        // and expects 13. Taking the first value to arrive would return "stale".
        return ValueReply(timedOut + 1, r.id, "stale") + ValueReply(r.reqId + 1, r.id, "fresh");
    });
    EXPECT_EQ(module.GetValue(5, kModemName), "fresh");

    // Only a reply of another request comes: the wait still ends with the time-out.
    port.SetResponder([](const RecordedRequest& r) { return ValueReply(r.reqId + 3, r.id, "other"); });
    EXPECT_EQ(RaisedMessage([&] { module.GetValue(5, kModemName); }), "Timeout");
}

// Builds the whole stream for one read-all: the answer to the start request, an acknowledgement,
// two values and the end frame, all under the same reply ID. The accepted text decides whether the
// read may begin.
std::string ReadAllReplies(const RecordedRequest& r, const std::string& accepted)
{
    const auto reply = static_cast<uint16_t>(r.reqId + 1);
    return ValueReply(reply, kReadAll, accepted) + AckReply(reply) + ValueReply(reply, kModemName, "Mast 5") +
           ValueReply(reply, kStationName, "North") + ValueReply(reply, kReadAllEnd, "");
}

TEST_F(RawTransTest, ReadAllCollectsValuesUpToTheEndFrame)
{
    port.SetResponder([](const RecordedRequest& r) { return ReadAllReplies(r, "True"); });
    const TdKYVValues values = module.GetAllValues(5, false);
    const RecordedRequest request = port.Requests().back();
    EXPECT_EQ(request.type, ptSETVAL);
    EXPECT_EQ(request.id, kReadAll);
    EXPECT_EQ(request.value, "True");
    // The start answer and the acknowledgement are left out, but the end frame is kept as the last
    // element, so a caller can tell a finished read from one that broke off.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].Id, kModemName);
    EXPECT_EQ(values[0].Value, "Mast 5");
    EXPECT_EQ(values[1].Value, "North");
    EXPECT_EQ(values[2].Id, kReadAllEnd);
}

TEST_F(RawTransTest, ReadAllStartOnlyThenValueByValue)
{
    port.SetResponder([](const RecordedRequest& r) { return ReadAllReplies(r, "True"); });
    EXPECT_TRUE(module.GetAllValues(5, true).empty());
    // The flag starts with the opposite of the expected result here and before the last read, so
    // the check fails if ReadNextValue leaves it untouched.
    bool end = true;
    EXPECT_EQ(module.ReadNextValue(end).Value, "Mast 5");
    EXPECT_FALSE(end);
    EXPECT_EQ(module.ReadNextValue(end).Value, "North");
    EXPECT_FALSE(end);
    EXPECT_EQ(module.ReadNextValue(end).Id, kReadAllEnd);
    EXPECT_TRUE(end);
    end = false;
    // Reading past the end finds nothing and gives a default value, whose identifier is 0xFFFF,
    // with the end flag set.
    const TKYVValue none = module.ReadNextValue(end);
    EXPECT_TRUE(end);
    EXPECT_EQ(none.Id, 0xFFFF);
}

TEST_F(RawTransTest, ReadAllRefusedRaisesWithTheReply)
{
    // The values follow even after the refusal, yet the "False" answer alone must stop the read.
    port.SetResponder([](const RecordedRequest& r) { return ReadAllReplies(r, "False"); });
    const std::string message = RaisedMessage([&] { module.GetAllValues(5, false); });
    EXPECT_EQ(message.rfind(" VALUE", 0), 0u) << message;
}

} // namespace
