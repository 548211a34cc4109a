// The connect and serve steps that the listener runs on each connection's own thread. A
// connection's local port decides its kind: a raw IP port of the port settings table carries
// frames for its serial port, every other port is a command connection.
#include "ServerCore.h"

#include "CommandConnection.h"
#include "SysUtils.h"

namespace {

const std::string kLineEnd = "\r\n";

} // namespace

void TServerCore::IdTCPServer1Connect(TTcpConnection& connection)
{
    std::string logText = "Got Connection on port " + connection.LocalAddress() + ":" +
                          IntToStr(connection.LocalPort()) + " from " + PeerText(connection);
    const std::string mappedPort = GetMappedPort(connection.LocalPort());
    if (!mappedPort.empty()) {
        logText += " mapped to " + mappedPort;
    } else {
        connection.Write("Server ready. Type \"help\" or \"?\" for help. " + kLineEnd +
                         "TELNET control codes must be disabled. (Set terminal type to 'raw')" + kLineEnd);
    }
    LogLine(logText);
}

// A connection that was refused (a wrong password, a raw peer from elsewhere) is closed without
// "Bye"; whatever ends a connection, the port use it still holds is released.
void TServerCore::IdTCPServer1Execute(TTcpConnection& connection)
{
    const std::string peer = PeerText(connection);
    TCommandConnection command(*this, connection);
    try {
        bool served = false;
        if (GetMappedPort(connection.LocalPort()).empty()) {
            served = command.LogIn();
            if (served)
                command.RunCommandLoop();
        } else if (AcceptsRawPeer(connection)) {
            ServeRawConnection(connection);
            served = true;
        } else {
            LogLine("Connection from " + peer + " refused: while a password is set, Raw KYV connections are "
                    "accepted from this machine only");
        }
        if (served) {
            connection.Write("Bye" + kLineEnd);
            LogLine("Connection from " + peer + " closed");
        }
    } catch (const Exception& failure) {
        LogLine("Connection from " + peer + " closed: " + failure.Message);
    } catch (...) {
        LogLine("Connection from " + peer + " closed because of unknown exception");
    }
    command.StopUsingPort();
    connection.Disconnect();
}

bool TServerCore::AcceptsRawPeer(const TTcpConnection& connection) const
{
    return !IsPasswordSet() || connection.IsPeerLoopback();
}

// Frames are not relayed yet: the connection ends at once.
void TServerCore::ServeRawConnection(TTcpConnection&) {}
