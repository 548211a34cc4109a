// The connect and serve steps that the listener runs on each connection's own thread. A
// connection's local port decides its kind: a raw IP port of the port settings table carries
// frames for its serial port, every other port is a command connection.
#include "ServerCore.h"

#include "SysUtils.h"

namespace {

const std::string kLineEnd = "\r\n";

std::string PeerText(const TTcpConnection& connection)
{
    return connection.PeerAddress() + ":" + IntToStr(connection.PeerPort());
}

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

// Neither the command loop nor the raw relay is served yet: a command connection is told so,
// and either kind is closed as at its end.
void TServerCore::IdTCPServer1Execute(TTcpConnection& connection)
{
    const std::string peer = PeerText(connection);
    try {
        if (GetMappedPort(connection.LocalPort()).empty())
            connection.Write("error: commands are not served yet" + kLineEnd);
        connection.Write("Bye" + kLineEnd);
        LogLine("Connection from " + peer + " closed");
    } catch (const Exception& failure) {
        LogLine("Connection from " + peer + " closed: " + failure.Message);
    } catch (...) {
        LogLine("Connection from " + peer + " closed because of unknown exception");
    }
}
