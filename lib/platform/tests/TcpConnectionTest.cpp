#include "MainThread.h"
#include "MainThreadWait.h"
#include "TcpClient.h"
#include "TcpServer.h"
#include "support/ByteValues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono;

constexpr int kWait = 5000; // generous upper bound; every wait below ends as soon as data is there

// A server on a free port whose serve step the test supplies.
class LocalServer {
public:
    explicit LocalServer(TTcpServer::Handler serve)
    {
        server.SetOnExecute(std::move(serve));
        const auto failures = server.Start({0});
        if (!failures.empty())
            throw std::runtime_error(failures.front().Message);
        port = server.BoundPorts().at(0);
    }

    TTcpServer server;
    uint16_t port = 0;
};

void Echo(TTcpConnection& connection)
{
    for (;;)
        connection.Write(connection.ReadAvailable(-1));
}

milliseconds Since(steady_clock::time_point start)
{
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

// A read without limit on another thread, then a disconnect here: the read ends as closed.
testing::AssertionResult DisconnectEndsAReadOfAnotherThread(TTcpClient& client)
{
    auto reader = std::async(std::launch::async, [&client] {
        try {
            client.ReadLn(-1);
        } catch (const ETcpConnectionClosed&) {
            return true;
        }
        return false;
    });
    if (reader.wait_for(50ms) != std::future_status::timeout)
        return testing::AssertionFailure() << "the read ended before the disconnect";
    client.Disconnect();
    if (reader.wait_for(milliseconds(kWait)) != std::future_status::ready)
        return testing::AssertionFailure() << "the read still waits after the disconnect";
    if (!reader.get())
        return testing::AssertionFailure() << "the read did not end as closed";
    return testing::AssertionSuccess();
}

TEST(TcpConnection, EchoesTextAndEveryByteValue)
{
    LocalServer echo(Echo);
    TTcpClient client;
    client.Connect("", echo.port, kWait);
    ASSERT_TRUE(client.Connected());

    client.Write("hello\r\nworld\n");
    EXPECT_EQ(client.ReadLn(kWait), "hello");
    EXPECT_EQ(client.ReadLn(kWait), "world");

    const std::string bytes = AllByteValues();
    const std::string many = bytes + std::string(100000, '\0') + bytes;
    client.Write(many);
    std::string back;
    while (back.size() < many.size()) {
        const std::string part = client.ReadAvailable(kWait);
        ASSERT_FALSE(part.empty());
        back += part;
    }
    EXPECT_EQ(back, many);
}

TEST(TcpConnection, ReadsReturnAsSoonAsDataIsThereAndTimeOutOtherwise)
{
    // The server sends a line at once, then half a line, and the rest when the client asks.
    LocalServer talker([](TTcpConnection& connection) {
        connection.Write("first\n");
        connection.ReadLn(-1);
        connection.Write("sec");
        connection.ReadLn(-1);
        connection.Write("ond\r\nx");
        connection.ReadLn(-1);
    });
    TTcpClient client;
    client.Connect("localhost", talker.port, kWait);

    auto start = steady_clock::now();
    EXPECT_EQ(client.ReadLn(kWait), "first");
    EXPECT_LT(Since(start), milliseconds(kWait / 2));

    start = steady_clock::now();
    EXPECT_EQ(client.ReadLn(80), std::nullopt);
    EXPECT_GE(Since(start), 80ms);
    EXPECT_EQ(client.ReadByte(0), std::nullopt);
    EXPECT_EQ(client.ReadAvailable(0), "");

    client.Write("go\n");
    EXPECT_EQ(client.ReadLn(100), std::nullopt); // half a line stays buffered
    client.Write("go\n");
    EXPECT_EQ(client.ReadLn(kWait), "second");
    EXPECT_EQ(client.ReadByte(kWait), 'x');
}

TEST(TcpConnection, LinesEndAtAnyChosenTerminator)
{
    LocalServer talker([](TTcpConnection& connection) {
        connection.Write("reply\r\n> rest\r");
        connection.ReadLn(-1);
    });
    TTcpClient client;
    client.Connect("127.0.0.1", talker.port, kWait);
    EXPECT_EQ(client.ReadLn(kWait, '\r'), "reply");
    EXPECT_EQ(client.ReadByte(kWait), '\n');
    EXPECT_EQ(client.ReadLn(kWait, '>'), "");
    EXPECT_EQ(client.ReadLn(kWait, '\r'), " rest");
}

TEST(TcpConnection, PeerCloseIsSeenAfterTheLastUnreadByte)
{
    LocalServer closer([](TTcpConnection& connection) { connection.Write("partial"); });
    TTcpClient client;
    client.Connect("", closer.port, kWait);
    EXPECT_THROW(client.ReadLn(kWait), ETcpConnectionClosed);
    EXPECT_TRUE(client.Connected()); // "partial" is still to be read
    EXPECT_EQ(client.ReadAvailable(kWait), "partial");
    EXPECT_FALSE(client.Connected());
    EXPECT_THROW(client.ReadByte(kWait), ETcpConnectionClosed);
    // TCP accepts the first bytes for a peer that has gone; its reset makes the next write fail.
    const auto start = steady_clock::now();
    bool writeFailed = false;
    while (!writeFailed && Since(start) < milliseconds(kWait)) {
        try {
            client.Write("x");
        } catch (const ETcpConnectionClosed&) {
            writeFailed = true;
        }
    }
    EXPECT_TRUE(writeFailed);
}

TEST(TcpConnection, DisconnectFromAnotherThreadWakesABlockedRead)
{
    LocalServer silent([](TTcpConnection& connection) { connection.ReadLn(-1); });
    TTcpClient client;
    client.Connect("", silent.port, kWait);
    EXPECT_TRUE(DisconnectEndsAReadOfAnotherThread(client));
    EXPECT_FALSE(client.Connected());
    client.Disconnect(); // harmless when closed

    // The client can connect again.
    client.Connect("", silent.port, kWait);
    EXPECT_TRUE(client.Connected());
}

// A connect again while a read is inside the old socket: the read ends as closed, on its own
// socket, which is not closed (and its number not given to anything else) until the read is out.
// The main thread's wait hook runs the new connect in the middle of the read.
TEST(TcpConnection, ConnectingAgainDuringAReadLeavesTheReadItsSocket)
{
    LocalServer echo(Echo);
    TTcpClient client;
    client.Connect("", echo.port, kWait);
    RegisterMainThread({});
    bool attached = false;
    int reused[2] = {-1, -1};
    const auto previousHook = SetMainThreadWaitHook([&] {
        if (attached)
            return;
        attached = true;
        client.Connect("", echo.port, kWait);
        // Takes the lowest free numbers: the old socket's, had it been closed.
        ASSERT_EQ(pipe(reused), 0);
        ASSERT_EQ(write(reused[1], "x", 1), 1);
    });
    EXPECT_THROW(client.ReadByte(kWait), ETcpConnectionClosed);
    SetMainThreadWaitHook(previousHook);
    UnregisterMainThread();
    EXPECT_TRUE(attached);
    close(reused[0]);
    close(reused[1]);

    // The new socket is whole: it echoes, and a disconnect from another thread still wakes its read.
    client.Write("again\n");
    EXPECT_EQ(client.ReadLn(kWait), "again");
    EXPECT_TRUE(DisconnectEndsAReadOfAnotherThread(client));
}

TEST(TcpConnection, BothEndsKnowTheirAddresses)
{
    std::promise<std::string> seen;
    LocalServer reporter([&seen](TTcpConnection& connection) {
        seen.set_value(connection.PeerAddress() + " " + std::to_string(connection.PeerPort()) + " "
                       + std::to_string(connection.LocalPort()) + (connection.IsPeerLoopback() ? " loopback" : ""));
        connection.ReadLn(-1);
    });
    TTcpClient client;
    client.Connect("127.0.0.1", reporter.port, kWait);
    EXPECT_EQ(seen.get_future().get(),
              "127.0.0.1 " + std::to_string(client.LocalPort()) + " " + std::to_string(reporter.port) + " loopback");
    EXPECT_EQ(client.PeerPort(), reporter.port);
    EXPECT_TRUE(client.IsPeerLoopback());
}

TEST(TcpConnection, ConnectFailuresAreTold)
{
    uint16_t closedPort = 0;
    {
        LocalServer gone(Echo);
        closedPort = gone.port;
    }
    TTcpClient client;
    EXPECT_THROW(client.Connect("", closedPort, kWait), ETcpConnectionRefused);
    EXPECT_THROW(client.Connect("no-such-host.invalid", 80, kWait), ETcpHostNotFound);
    EXPECT_FALSE(client.Connected());
    EXPECT_THROW(client.Write("x"), ETcpConnectionClosed);
}

TEST(TcpConnection, ConnectGivesUpAtItsTimeLimit)
{
    // A listener whose backlog is full and never accepts drops further handshakes.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);

    std::vector<std::unique_ptr<TTcpClient>> fillers;
    bool timedOut = false;
    for (int i = 0; i < 8 && !timedOut; ++i) {
        auto client = std::make_unique<TTcpClient>();
        const auto start = steady_clock::now();
        try {
            client->Connect("127.0.0.1", port, 150);
            fillers.push_back(std::move(client));
        } catch (const ETcpTimeout&) {
            timedOut = true;
            EXPECT_GE(Since(start), 150ms);
            EXPECT_LT(Since(start), 2000ms);
        }
    }
    close(listener);
    EXPECT_TRUE(timedOut);
}

} // namespace
