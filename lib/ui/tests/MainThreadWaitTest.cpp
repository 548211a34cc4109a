// A socket wait on the main thread of a window program keeps timers running.
#include "MainThreadWait.h"
#include "TcpClient.h"
#include "support/UiTestSupport.h"

#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server that takes connections (the system's backlog does) and never says a word.
class SilentServer {
public:
    SilentServer()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int fd = -1;
    uint16_t port = 0;
};

using MainThreadWaitTest = UiTest;

TEST_F(MainThreadWaitTest, ATimerKeepsFiringWhileARequestWaitsForASilentServer)
{
    SilentServer server;
    TTcpClient client;
    client.Connect("127.0.0.1", server.port, 2000);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    EXPECT_FALSE(client.ReadLn(400).has_value());
    // Without the hook the loop would not run at all during the 400 ms.
    EXPECT_GE(ticks, 5);
}

TEST_F(MainThreadWaitTest, ATimerKeepsFiringDuringAProtocolPause)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    PauseKeepingMainThreadAlive(400);
    EXPECT_GE(ticks, 5);
}

TEST_F(MainThreadWaitTest, OffTheMainThreadTheHookIsNotCalled)
{
    int calls = 0;
    const auto previous = SetMainThreadWaitHook([&calls] { ++calls; });
    RunOnWorker([] {
        pollfd nothing{-1, POLLIN, 0};
        return PollKeepingMainThreadAlive(&nothing, 1, 60);
    });
    EXPECT_EQ(calls, 0);
    pollfd nothing{-1, POLLIN, 0};
    EXPECT_EQ(PollKeepingMainThreadAlive(&nothing, 1, 60), 0);
    EXPECT_GE(calls, 2);
    SetMainThreadWaitHook(previous);
}

} // namespace
