/*
 * Runs a TTcpServer against clients on the same machine to check serving, stopping and the
 * handling of ports. Start binds the listed ports and returns the ones that failed. On each
 * connection the connect step runs before the execute step, and an exception from the connect step
 * ends that connection alone. Handlers are set before Start, and the tests then ask BoundPorts
 * where to connect.
 */
#include "TcpClient.h"
#include "TcpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono;

// Milliseconds. This is an upper bound for connects and reads, not a delay, as they return once
// they have their result.
constexpr int kWait = 5000;

// The loop has no exit of its own: when the connection closes, ReadLn throws, and the exception
// leaves the function.
void EchoLines(TTcpConnection& connection)
{
    for (;;) {
        const auto line = connection.ReadLn(-1);
        if (line)
            connection.Write(*line + "\n");
    }
}

// Port 0 lets the system pick a free port, so tests do not depend on a fixed number being unused.
// BoundPorts then tells the number chosen.
uint16_t StartOnFreePort(TTcpServer& server)
{
    const auto failures = server.Start({0});
    EXPECT_TRUE(failures.empty());
    return server.BoundPorts().at(0);
}

std::unique_ptr<TTcpClient> ConnectTo(uint16_t port)
{
    auto client = std::make_unique<TTcpClient>();
    client->Connect("", port, kWait);
    return client;
}

TEST(TcpServer, ServesManyClientsAtOnce)
{
    TTcpServer server;
    server.SetOnConnect([](TTcpConnection& connection) { connection.Write("ready\n"); });
    server.SetOnExecute(EchoLines);
    const uint16_t port = StartOnFreePort(server);

    // Every client stays connected while the others talk: one thread per connection.
    std::vector<std::unique_ptr<TTcpClient>> clients;
    // Earlier clients are still connected when the next one waits for its greeting, so a server
    // that handled one connection after another would time out at the second client.
    for (int i = 0; i < 24; ++i) {
        clients.push_back(ConnectTo(port));
        EXPECT_EQ(clients.back()->ReadLn(kWait), "ready");
    }
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i]->Write("client " + std::to_string(i) + "\n");
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(clients[i]->ReadLn(kWait), "client " + std::to_string(i));
}

TEST(TcpServer, StopEndsOpenConnectionsPromptly)
{
    // Atomic because five connection threads count it up, and declared before the server so that
    // it is destroyed after it.
    std::atomic<int> ended{0};
    TTcpServer server;
    server.SetOnExecute([&ended](TTcpConnection& connection) {
        connection.Write("hi\n");
        try {
            connection.ReadLn(-1);
        } catch (...) {
            ++ended;
            throw;
        }
    });
    const uint16_t port = StartOnFreePort(server);
    std::vector<std::unique_ptr<TTcpClient>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(ConnectTo(port));
        // Reading "hi" makes sure that this serve step has begun. Without it, Stop could come
        // before some steps had started, and the count of 5 would fall short.
        ASSERT_EQ(clients.back()->ReadLn(kWait), "hi");
    }

    const auto start = steady_clock::now();
    server.Stop();
    EXPECT_LT(steady_clock::now() - start, 2s);
    EXPECT_EQ(ended, 5); // every serve step has returned
    EXPECT_FALSE(server.Active());
    for (auto& client : clients)
        EXPECT_THROW(client->ReadLn(kWait), ETcpConnectionClosed);
    TTcpClient late;
    EXPECT_THROW(late.Connect("", port, kWait), ETcpConnectionRefused);

    // The same port can be bound again at once, though closed connections linger on it.
    ASSERT_TRUE(server.Start({port}).empty());
    EXPECT_EQ(ConnectTo(port)->ReadLn(kWait), "hi");
}

TEST(TcpServer, PortThatCannotBeBoundIsReportedWhileTheOthersServe)
{
    TTcpServer holder;
    // The holder lives to the end of the test, so its port stays taken while the second server
    // tries to bind it.
    const uint16_t taken = StartOnFreePort(holder);

    TTcpServer server;
    server.SetOnExecute(EchoLines);
    // Each 0 is a request of its own and gets its own port, so one failure and two different ports
    // are expected.
    const auto failures = server.Start({taken, 0, 0});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Port, taken);
    EXPECT_NE(failures[0].Message.find(std::to_string(taken)), std::string::npos) << failures[0].Message;

    EXPECT_TRUE(server.Active());
    const auto ports = server.BoundPorts();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_NE(ports[0], ports[1]);
    for (const uint16_t port : ports) {
        auto client = ConnectTo(port);
        client->Write("ping\n");
        EXPECT_EQ(client->ReadLn(kWait), "ping");
    }
}

TEST(TcpServer, PortNamedTwiceIsBoundOnce)
{
    // The first server only finds a free port number; it has to stop before the second can bind
    // it.
    TTcpServer first;
    const uint16_t port = StartOnFreePort(first);
    first.Stop();

    TTcpServer server;
    // Unlike a repeated 0, a repeated fixed port is bound once, and the repetition is not reported
    // as a failure.
    EXPECT_TRUE(server.Start({port, port}).empty());
    EXPECT_EQ(server.BoundPorts(), std::vector<uint16_t>{port});
    // Starting with an empty list gives up the port bound before and leaves the server inactive,
    // without counting as a failure.
    EXPECT_TRUE(server.Start({}).empty());
    EXPECT_FALSE(server.Active());
}

TEST(TcpServer, FailingStepEndsOnlyItsConnection)
{
    TTcpServer server;
    server.SetOnConnect([](TTcpConnection& connection) {
        const auto word = connection.ReadLn(kWait);
        // ReadLn gives an optional. An empty one, after a timeout, is unequal to "fail" and would
        // go on to the welcome.
        if (word == "fail")
            throw std::runtime_error("refused by the test");
        connection.Write("welcome\n");
    });
    server.SetOnExecute(EchoLines);
    const uint16_t port = StartOnFreePort(server);

    auto failing = ConnectTo(port);
    failing->Write("fail\n");
    EXPECT_THROW(failing->ReadLn(kWait), ETcpConnectionClosed);

    auto fine = ConnectTo(port);
    fine->Write("ok\n");
    EXPECT_EQ(fine->ReadLn(kWait), "welcome");
    fine->Write("echo\n");
    EXPECT_EQ(fine->ReadLn(kWait), "echo");
}

} // namespace
